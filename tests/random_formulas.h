// Random formulas: the one generator that every randomized test and the
// differential runs of fuzz/differential.py (through tests/sepnf_formulas.cpp)
// draw from. A formula is drawn as a tree over the operators of the operator
// table that a syntax spells and the syntax's derived ones, then written in
// any syntax (syntaxes.h) with its spellings, brackets, blanks and comments.
// The same seed and settings give the same formulas.
#ifndef SEPNF_TESTS_RANDOM_FORMULAS_H
#define SEPNF_TESTS_RANDOM_FORMULAS_H

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "sepnf.h"
#include "syntaxes.h"

// A formula drawn, before it is written.
struct drawn_formula {
  uint32_t op;       // CONSTANT, PROPOSITION, an operator code or a derived one
  std::string name;  // PROPOSITION: its name; CONSTANT: "true" or "false"
  std::vector<drawn_formula> operands;  // TAND and TOR: two or more
};

drawn_formula named(const std::string &name);
drawn_formula node(uint32_t op, std::vector<drawn_formula> operands);
// The formula of a tree of the store; names as the symbol table has them.
drawn_formula drawn_of(const tree *t);

// How formulas are drawn.
struct drawing {
  std::string syntax = "native";  // whose operators: the table's that it spells, and its own
  std::vector<std::string> names = {"a", "b", "c"};
  int deepest = 5;       // a formula has from 1 to this many levels
  int atoms = 10;        // percent of inner places that hold an atom
  int constants = 12;    // percent of atoms that are constants
  int repeats = 15;      // percent of inner places that repeat an earlier
                         // subformula, negated half the time
  int past = 0;          // percent of compound places that hold a past-time operator
  bool finite = false;   // for -finite: weak next, which only finite traces
                         // read, among the future-time operators
  bool long_shapes = false;  // also chains of dozens of prefix operators,
                             // nested chains of one or two binary operators,
                             // flat lists of up to 60 operands and long lists
                             // of small formulas over constants
};

// How a formula is written.
struct writing {
  bool spellings = true;    // every spelling of each token (else its first)
  bool mixed_case = true;   // words in any mixture of case, where the syntax allows it
  int extra_brackets = 10;  // percent of operands bracketed beyond need
  bool blanks = false;      // any blank or line end between tokens, or none
                            // where no word would run into another (else a space)
  bool layout = false;      // comments before and after, a final stop
  bool one_line = false;    // as a line of a formula list: blanks of a line
                            // alone, and no comment before the formula
  bool define = false;      // derived operators written as -define reads them
};

class formula_generator {
 public:
  explicit formula_generator(uint32_t seed, drawing settings = {});

  drawn_formula draw();
  std::string write(const drawn_formula &f, const syntax_facts &syntax, const writing &how);
  // A formula drawn and written in the drawing's syntax.
  std::string next(const writing &how = {});
  // The text with a stray token put in at a random place.
  std::string with_syntax_error(const std::string &text, const syntax_facts &syntax);

  int below(int n);
  bool chance(int percent);
  const drawing &settings() const { return settings_; }

 private:
  drawn_formula atom();
  drawn_formula formula(int depth);
  drawn_formula compound(int depth);
  drawn_formula operator_node(uint32_t op, int depth);
  drawn_formula shaped(int depth);
  drawn_formula prefix_chain(int depth);
  drawn_formula nested_chain(int depth);
  drawn_formula flat_list(int depth);
  drawn_formula constant_list();
  drawn_formula as_written(const drawn_formula &f, const syntax_facts &syntax, const writing &how);
  std::string spelled(const std::string &word, const syntax_facts &syntax, const writing &how);
  void tokens(const drawn_formula &f, const syntax_facts &syntax, const writing &how,
              std::vector<std::string> &out);
  void operand_tokens(const drawn_formula &operand, bool bracket, const syntax_facts &syntax,
                      const writing &how, std::vector<std::string> &out);
  std::string joined(const std::vector<std::string> &tokens, const syntax_facts &syntax,
                     const writing &how);
  std::string laid_out(const std::string &text, const syntax_facts &syntax, const writing &how);

  std::mt19937 rng_;
  drawing settings_;
  const syntax_facts *syntax_;
  std::vector<uint32_t> future_unary_, past_unary_, future_binary_, past_binary_;
  std::vector<drawn_formula> seen_;
};

#endif

// What the tests know of each input syntax beyond the translator's tables:
// the operator table gives every operator's spellings in each syntax, the
// syntax table its name, blanks and comment openers; the rows here add what
// a writer of formulas in the syntax needs besides (constants, brackets,
// precedence, the operators it reads as formulas of others, comments and
// stops, case and quoting). A test holds the rows to the syntax table and
// every spelling to the scanners, and the random formulas of every
// randomized test are written from them.
#ifndef SEPNF_TESTS_SYNTAXES_H
#define SEPNF_TESTS_SYNTAXES_H

#include <cstdint>
#include <string>
#include <vector>

#include "sepnf.h"

// Operators that a syntax reads as formulas of the table's operators, with
// codes of the tests' own after the table's.
enum : uint32_t {
  XOR = LAST_OPERATOR + 1,  // a ^ b: !(a <-> b)
  RELEASE,                  // a R b: b W (a & b), under -define !(!a U !b)
  STRONG_RELEASE,           // a M b: b U (a & b), under -define !(!a W !b)
};

struct derived_operator {
  uint32_t code;
  const char *word;       // its name, as the table's `word`
  const char *spellings;  // separated by blanks
  bool copies;            // its reading writes an operand twice
};

// Binary operators of one binding strength, and how a chain of them groups.
struct precedence_level {
  std::vector<uint32_t> operators;
  bool groups_right;
};

struct syntax_facts {
  const char *name;                        // its row of the syntax table
  const char *operator_facts::*spellings;  // its column of the operator table
  const char *truth;                       // spellings of the constants,
  const char *falsity;                     // separated by blanks
  const char *brackets;                    // pairs of opening and closing brackets
  bool any_case;     // names and words of two or more letters in any mixture of case
  bool quotes;       // a name may stand in double quotes
  const char *prefix_letters;  // capitals of prefix operators that join a following word
  const char *block_comment[2];  // opener and closer, or null
  const char *stops;             // a final full stop, spellings separated by blanks
  std::vector<derived_operator> derived;
  std::vector<precedence_level> levels;  // binary operators, loosest first; prefix
                                         // operators bind tighter than all
};

// One row for each row of the syntax table, in its order.
const std::vector<syntax_facts> &syntaxes();
const syntax_facts &syntax_named(const std::string &name);
// The syntax table's row.
const syntax_reader &reader_of(const syntax_facts &syntax);

// The words of a text of spellings separated by blanks.
std::vector<std::string> words_of(const char *text);
// The spellings of an operator code (the table's or a derived one) in the
// syntax; none where it has none.
std::vector<std::string> spellings_of(uint32_t op, const syntax_facts &syntax);
// The operator's arity; a derived one is binary.
operator_arity arity_of_any(uint32_t op);
// Whether the operator's reading writes an operand twice.
bool copies_any(uint32_t op);
// The derived operator of that code in the syntax, or null.
const derived_operator *derived_in(uint32_t op, const syntax_facts &syntax);

#endif

// The writer's clause-set text read back, for the tests that check what a
// translation wrote:
//   "and([" clause {"," clause} "])", then "." where the text is a whole
//   output file
// where a clause is "or([" [literal {"," literal}] "])" or "always(" that
// ")", and a literal is a name (letters, digits and "_", constants among
// them) or "not(", "next(" or "sometime(" around a literal. Each test holds
// what it reads to its own further rules.
#ifndef SEPNF_TESTS_CLAUSE_TEXT_H
#define SEPNF_TESTS_CLAUSE_TEXT_H

#include <string>
#include <vector>

struct written_literal {
  enum wrapper { NOT, NEXT, SOMETIME };
  std::vector<wrapper> around;  // outermost first
  std::string name;
};

struct written_clause {
  bool always = false;
  std::vector<written_literal> literals;  // none for "or([])"
  std::string text;                       // the clause as written
};

// Throws std::runtime_error, saying what it expected at which offset, for a
// text of any other shape.
std::vector<written_clause> read_clause_text(const std::string &text, bool full_stop);

#endif

// The model checker of the tests: a clause set as the writer writes it, read
// back into clauses over symbols, and decided on ultimately periodic words,
// either for one word (whether the word of the input names extends to a
// model) or for every word (whether the clause set has a model at all).
#ifndef SEPNF_TESTS_CLAUSE_SETS_H
#define SEPNF_TESTS_CLAUSE_SETS_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "evaluate.h"

// A literal as the writer spells it: a name or constant, under not, next
// and sometime as written.
struct literal {
  enum kind_t { ATOM, NOT, NEXT, SOMETIME } kind = ATOM;
  uint32_t symbol = 0;           // ATOM: a symbol index, or a constant's
  bool constant = false;         // ATOM: symbol is TRUE_INDEX or FALSE_INDEX
  std::vector<literal> operand;  // the one operand of the others
};

struct clause {
  bool always;  // a global clause; else the initial clause, read at the first position
  std::vector<literal> literals;
  std::string text;  // as written
};

// The symbol of each name of a clause set.
using symbol_namer = std::function<uint32_t(const std::string &name)>;
// Numbers the names from 0 in the order in which they first occur.
symbol_namer numbered_by_appearance();

// Reads the writer's text back (clause_text.h), with the symbols `symbol_of`
// gives; every clause has a literal. Throws std::runtime_error, naming the
// text, for any other shape.
std::vector<clause> read_clauses(const std::string &text, bool full_stop,
                                 const symbol_namer &symbol_of);

// The proposition or constant under the literal's not, next and sometime.
const literal &atom_of(const literal &l);
// Whether the literal holds where its proposition is false.
bool is_negative(const literal &l);

// ---------------------------------------------------------------- on one word

// The values of every symbol on one word.
struct valuation {
  const word_bits &w;
  std::vector<bits> values;  // by symbol

  bits of(const literal &l) const;
  // Positions where the clause holds; an initial clause is read at position
  // 0 alone and holds, or not, at every position.
  bits holds(const clause &c) const;
};

// Whether a word of the input names extends, by values of the fresh
// propositions (the symbols from `fresh` on), to a model of the clause set
// is decided exactly for clause sets of one shape: every clause is
// □(¬x ∨ body), □(○¬x ∨ body) or □(body), x the one fresh proposition in it
// that occurs negated, and fresh propositions occur only positively in
// bodies. The assignments of the fresh propositions that satisfy every
// □-clause are then closed under union, so there is a greatest one: start
// with every fresh proposition true everywhere and make x false where a
// clause □(¬x ∨ body) fails, or at the position after one where
// □(○¬x ∨ body) fails, until nothing changes. The word extends exactly when
// the initial clauses hold under that assignment. Symbols with fixed values
// (the start proposition, true at the first position alone, and others the
// caller fixes) are no fresh proposition to search for.

// The fresh proposition of a clause whose falsity at a position (shift 0)
// or at the position after (shift 1) lets the clause hold there: the one
// that occurs negated, unless it has fixed values; symbol -1 when there is
// none.
struct antecedent_of {
  int symbol;
  int shift;
};

// A fresh proposition that occurs negated in a clause: not(x) itself, x
// under next (next(not(x))), or deeper (under sometime, or negated twice).
struct negated_fresh {
  uint32_t symbol;
  int shift;  // 0 for not(x), 1 for next(not(x)), -1 deeper
};

// The fresh propositions without fixed values that occur negated in the
// clause.
std::vector<negated_fresh> negated_in(const clause &c, uint32_t fresh,
                                      const std::vector<bool> &fixed);
// The clause's antecedent; throws std::runtime_error for a clause of another
// shape.
antecedent_of antecedent(const clause &c, uint32_t fresh, const std::vector<bool> &fixed);

// The outcome of the search for an extension of one word.
struct extension {
  bool found;
  std::string failing;  // when not found: the clause that fails, and why
};

// Decides whether the word of `v` extends to a model of the clauses. Fixed
// symbols keep the values given in `v`; every other fresh proposition is
// searched for, and `v` ends with the greatest extension. `antecedents` are
// those of the clauses under `fixed`.
extension extend(const std::vector<clause> &clauses, uint32_t fresh, valuation &v,
                 const std::vector<bool> &fixed, const std::vector<antecedent_of> &antecedents);

// ---------------------------------------------------------------- on every word

// Whether some ultimately periodic word satisfies the clauses, whatever
// their shape, provided every literal has at most one next or sometime and
// no not around a sometime. Exponential in the propositions that cannot be
// resolved away: throws std::runtime_error where there are too many.
bool satisfiable(const std::vector<clause> &clauses);

#endif

// -define keeps satisfiability: formulas whose answer is known by hand are
// translated with and without it, under several option sets, and each
// clause set is decided by the model checker of clause sets (clause_sets.h).
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "clause_sets.h"
#include "cli.h"

namespace {

bool clause_set_satisfiable(const std::string &text) {
  return satisfiable(read_clauses(text, true, numbered_by_appearance()));
}

// Whole outputs: a definition only where it pays; the definitions take the
// fresh propositions after the start proposition, in the order made, under
// the fresh-name rule; the statistics count them with the renamings.
TEST(Define, ClauseSets) {
  struct Case {
    std::vector<std::string> args;
    std::string file;
    std::string out;
  };
  const Case cases[] = {
      // too small for a definition to pay: as without -define
      {{"-syntax", "common", "-f", "a ^ b ^ c"},
       "and([always(or([b,not(a),not(nnv2)])),always(or([a,not(b),not(nnv2)])),"
       "always(or([nnv2,not(c),not(nnv0)])),always(or([not(a),not(b),not(nnv1)])),"
       "always(or([a,b,not(nnv1)])),always(or([c,nnv1,not(nnv0)])),or([nnv0])]).",
       ""},
      // the negated until's right operand, an until over a conjunction: e W (e & !a)
      // with [](e -> !(b U (c & d)))
      {{"-f", "!(a U !(b U (c & d)))"},
       "and([always(or([c,not(nnv7)])),always(or([d,not(nnv7)])),"
       "always(or([not(nnv8),next(nnv7),next(nnv8)])),always(or([not(nnv8),next(b),next(nnv7)])),"
       "always(or([nnv7,nnv8,not(nnv4)])),always(or([b,nnv7,not(nnv4)])),"
       "always(or([not(nnv4),sometime(nnv7)])),always(or([nnv4,not(nnv1),not(nnv6)])),"
       "always(or([not(nnv5),next(nnv6)])),always(or([not(nnv5),next(nnv5)])),"
       "always(or([nnv5,not(nnv0)])),always(or([nnv4,not(nnv0),not(nnv1)])),"
       "always(or([nnv1,not(nnv2)])),always(or([not(a),not(nnv2)])),"
       "always(or([not(nnv3),next(nnv2),next(nnv3)])),"
       "always(or([not(nnv3),next(nnv1),next(nnv2)])),always(or([nnv2,nnv3,not(nnv0)])),"
       "always(or([nnv1,nnv2,not(nnv0)])),or([nnv0])]).",
       ""},
      // anti-prenex: (a U x) & (b U x) & (c U x) with [](x -> O (d & e & f & g))
      {{"-f", "(a & b & c) U O (d & e & f & g)", "-aprenex"},
       "and([always(or([not(nnv5),next(d)])),always(or([not(nnv5),next(e)])),"
       "always(or([not(nnv5),next(f)])),always(or([not(nnv5),next(g)])),"
       "always(or([nnv5,not(nnv1),not(nnv7)])),always(or([not(nnv6),next(nnv7)])),"
       "always(or([not(nnv6),next(nnv6)])),always(or([nnv6,not(nnv0)])),"
       "always(or([nnv5,not(nnv0),not(nnv1)])),always(or([not(nnv4),next(nnv1),next(nnv4)])),"
       "always(or([not(nnv4),next(a),next(nnv1)])),always(or([nnv1,nnv4,not(nnv0)])),"
       "always(or([a,nnv1,not(nnv0)])),always(or([not(nnv0),sometime(nnv1)])),"
       "always(or([not(nnv3),next(nnv1),next(nnv3)])),always(or([not(nnv3),next(b),next(nnv1)])),"
       "always(or([nnv1,nnv3,not(nnv0)])),always(or([b,nnv1,not(nnv0)])),"
       "always(or([not(nnv0),sometime(nnv1)])),always(or([not(nnv2),next(nnv1),next(nnv2)])),"
       "always(or([not(nnv2),next(c),next(nnv1)])),always(or([nnv1,nnv2,not(nnv0)])),"
       "always(or([c,nnv1,not(nnv0)])),always(or([not(nnv0),sometime(nnv1)])),or([nnv0])]).",
       ""},
      // an input name like a fresh one: the definition (of the double
      // implication that the exclusive or copies) moves aside with the rest
      {{"-syntax", "common", "-f", "nnv0 ^ (a <-> (b <-> (c <-> (d & e & f & g))))"},
       "and([always(or([not(a),not(nnv_1),not(nnv_17)])),always(or([a,nnv_1,not(nnv_17)])),"
       "always(or([nnv_17,not(nnv0),not(nnv_0)])),always(or([nnv_1,not(a),not(nnv_16)])),"
       "always(or([a,not(nnv_1),not(nnv_16)])),always(or([nnv0,nnv_16,not(nnv_0)])),"
       "always(or([not(c),not(d),not(e),not(f),not(g),not(nnv_14)])),always(or([d,not(nnv_15)])),"
       "always(or([e,not(nnv_15)])),always(or([f,not(nnv_15)])),always(or([g,not(nnv_15)])),"
       "always(or([c,nnv_15,not(nnv_14)])),always(or([b,nnv_14,not(nnv_10)])),"
       "always(or([not(d),not(e),not(f),not(g),not(nnv_13)])),always(or([c,nnv_13,not(nnv_11)])),"
       "always(or([d,not(nnv_12)])),always(or([e,not(nnv_12)])),always(or([f,not(nnv_12)])),"
       "always(or([g,not(nnv_12)])),always(or([nnv_12,not(c),not(nnv_11)])),"
       "always(or([nnv_11,not(b),not(nnv_10)])),always(or([nnv_10,not(nnv_1),not(nnv_2)])),"
       "always(or([not(c),not(d),not(e),not(f),not(g),not(nnv_8)])),always(or([d,not(nnv_9)])),"
       "always(or([e,not(nnv_9)])),always(or([f,not(nnv_9)])),always(or([g,not(nnv_9)])),"
       "always(or([c,nnv_9,not(nnv_8)])),always(or([nnv_8,not(b),not(nnv_4)])),"
       "always(or([not(d),not(e),not(f),not(g),not(nnv_7)])),always(or([c,nnv_7,not(nnv_5)])),"
       "always(or([d,not(nnv_6)])),always(or([e,not(nnv_6)])),always(or([f,not(nnv_6)])),"
       "always(or([g,not(nnv_6)])),always(or([nnv_6,not(c),not(nnv_5)])),"
       "always(or([b,nnv_5,not(nnv_4)])),always(or([nnv_1,nnv_4,not(nnv_2)])),"
       "always(or([not(nnv_3),next(nnv_2)])),always(or([not(nnv_3),next(nnv_3)])),"
       "always(or([nnv_3,not(nnv_0)])),always(or([nnv_2,not(nnv_0)])),or([nnv_0])]).",
       ""},
      // release read as !(!a U !(b U (c & d))); one definition and the renamings
      {{"-syntax", "common", "-f", "a R (b U (c & d))", "-isnf", "-v", "1"},
       "and([always(or([c,not(nnv5)])),always(or([d,not(nnv5)])),"
       "always(or([not(nnv6),next(nnv5),next(nnv6)])),always(or([not(nnv6),next(b),next(nnv5)])),"
       "always(or([nnv5,nnv6,not(nnv4)])),always(or([b,nnv5,not(nnv4)])),"
       "always(or([not(nnv4),sometime(nnv5)])),always(or([nnv4,not(nnv1)])),"
       "always(or([nnv1,not(nnv2)])),always(or([a,not(nnv2)])),"
       "always(or([not(nnv3),next(nnv2),next(nnv3)])),"
       "always(or([not(nnv3),next(nnv1),next(nnv2)])),always(or([nnv2,nnv3,not(nnv0)])),"
       "always(or([nnv1,nnv2,not(nnv0)])),or([nnv0])]).",
       "Stats: 4, 4, 7, 0, 0\n"},
  };
  for (const Case &c : cases) {
    CliRun run{c.args, "", ""};
    run.args.insert(run.args.end(), {"-define", "-o", "@out"});
    SCOPED_TRACE(c.args[c.args.size() > 2 && c.args[0] == "-syntax" ? 3 : 1]);
    expect_run(run_cli(run), {.out = c.out, .err = "", .status = 0, .file = c.file});
  }
}

// The fresh names of a clause set numbered again in order of first
// appearance: a definition that went leaves its number unused.
std::string renumbered(const std::string &text) {
  static const std::regex fresh("nnv[0-9]+");
  std::map<std::string, size_t> numbers;
  std::string out;
  auto from = text.cbegin();
  for (std::sregex_iterator it(text.begin(), text.end(), fresh), end; it != end; ++it) {
    out.append(from, text.cbegin() + it->position());
    const size_t number = numbers.emplace(it->str(), numbers.size()).first->second;
    out += "nnv" + std::to_string(number);
    from = text.cbegin() + it->position() + it->length();
  }
  return out.append(from, text.cend());
}

// The translations of a formula under the options, without and with
// -define, the clause sets to files.
struct DefineRuns {
  CliResult without;
  CliResult with;
};
DefineRuns without_and_with_define(std::vector<std::string> args) {
  CliRun run{std::move(args), "", ""};
  run.args.insert(run.args.end(), {"-o", "@out"});
  DefineRuns runs{run_cli(run), {}};
  run.args.push_back("-define");
  runs.with = run_cli(run);
  return runs;
}

// With -simp, a definition that simplification leaves unused, false, a
// literal or a small formula goes, and what simplification folds gives the
// clause set it gives without -define (up to the numbers of fresh names).
TEST(Define, WhatSimplificationFoldsIsNotDefined) {
  const char *const formulas[] = {
      // the negated until's right operand becomes false
      "!(a U !(X X (c & d & e & f & g & h) & (b & !b)))",
      // ... a literal
      "!(a U ((b & !b & X X (c & d & e & f & g & h)) | c))",
      // ... a small formula, copied once
      "!(a U ((b & !b & X X (c & d & e & f & g & h)) | (c & d)))",
      // ... with one use left: it moves there
      "!((x & !x) U (X X (c & d & e & f & g & h) | y))",
      // the definition's use is folded away
      "q | (b & !b & !(a U X X (c & d & e & f & g & h)))",
      // a double implication's operand becomes a literal, false, or a small
      // formula whose negation simplification writes out
      "p <-> ((q & !q & (r U (s <-> t)) & X X X v) | u)",
      "p <-> ((q & !q & (r U (s <-> t)) & X X X v) | !u)",
      "p <-> (q & !q & (r U (s <-> t)) & X X X v)",
      "G(p <-> ((q & !q & (r U (s <-> t)) & X X X v) | (u & X w & F z)))",
      "(p & !p) <-> (q U r)",
      // a nested double implication's operand, of whose definition
      // simplification leaves one direction in use; the other direction's
      // clause is told by its negation through past operators, next, until
      // and unless (whose negation holds the negations of a disjunction's
      // operands in one conjunction)
      "(r & !r) <-> ((O p & Y q & (a U (b | c)) & X X X (d & e)) <-> (s & !s))",
      "(r | !r) <-> ((H p & (a W (b & X c)) & X X X (d & e)) <-> (s & !s))",
      "(r | !r) <-> (((p S q) & (a U (b & X c)) & X X X (d & e)) <-> (s | !s))",
  };
  for (const char *formula : formulas) {
    SCOPED_TRACE(formula);
    const auto [without, with] = without_and_with_define({"-syntax", "common", "-simp", "-f", formula});
    ASSERT_EQ(without.status, 0);
    ASSERT_EQ(with.status, 0);
    EXPECT_EQ(renumbered(with.file), renumbered(without.file));
  }
}

// A double implication written once writes each operand once for each
// polarity, as its definition would: only one that stands in an operand of
// another double implication, and is copied with it, has its operands
// defined.
TEST(Define, OnlyCopiedDoubleImplicationsAreDefined) {
  struct Case {
    const char *formula;  // in the common syntax
    bool defined;
  };
  const Case cases[] = {
      {"a <-> ((b U (c <-> d)) & X X X (e & f))", false},
      {"G(a <-> ((b U (c <-> d)) & X X X (e & f)))", false},
      {"p | X(a <-> ((b U (c <-> d)) & X X X (e & f)))", false},
      {"x <-> (a <-> ((b U (c <-> d)) & X X X (e & f)))", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.formula);
    const auto [without, with] = without_and_with_define({"-syntax", "common", "-f", c.formula});
    ASSERT_EQ(without.status, 0);
    ASSERT_EQ(with.status, 0);
    EXPECT_EQ(with.file != without.file, c.defined);
    if (c.defined) {
      EXPECT_LT(with.file.size(), without.file.size());
    }
  }
}

TEST(Define, KeepsSatisfiability) {
  struct Case {
    const char *formula;  // in the common syntax
    bool satisfiable;
  };
  const Case cases[] = {
      {"x ^ x", false},
      {"x ^ y", true},
      {"(a ^ b) & (a <-> b)", false},
      {"(a & b) ^ (a & b)", false},
      {"(a & b) ^ (a | b)", true},
      {"(p ^ q ^ r) & !(p ^ (q ^ r))", false},
      {"(x0 ^ x1 ^ x2 ^ x3) & x0 & x1 & x2 & x3", false},
      {"(x0 ^ x1 ^ x2 ^ x3) & x0 & x1 & x2 & !x3", true},
      {"(a U b) ^ (a U b)", false},
      {"(a U b) ^ (a W b)", true},
      {"a <-> (b <-> (a <-> b))", true},
      {"a <-> (b <-> (a <-> !b))", false},
      {"(p <-> X !p) & (p <-> X p)", false},
      {"G(p <-> X !p) & G F !p & G F p", true},
      {"G(p <-> X !p) & F p", true},
      {"G((a ^ b) <-> X (a ^ b)) & (a ^ b) & F (a <-> b)", false},
      {"!(a U (b & c)) & (a U (b & c))", false},
      {"!(a U (b & c)) & F (b & c)", true},
      {"!(a W X (b | c)) & (a W X (b | c))", false},
      {"(a R (b & c)) & !((b & c) W (a & b & c))", false},
      {"(a M (b | c)) & !((b | c) U (a & (b | c)))", false},
      {"(a R (b & c)) & F !b", true},
      {"(X a U (b | c)) & G !b & G !c", false},
      {"(X a U (b | c)) & G !b", true},
      {"((a & b) U X c) & G !c", false},
      {"((a & b) U X c) & G !a", true},
  };
  const std::vector<std::vector<std::string>> option_sets = {
      {},
      {"-simp"},
      {"-ple"},
      {"-aprenex"},
      {"-prenex"},
      {"-isnf", "-reuse_renaming"},
      {"-strong_renaming"},
      {"-simp", "-ple", "-aprenex", "-prenex", "-isnf"},
  };
  for (const Case &c : cases) {
    for (const std::vector<std::string> &options : option_sets) {
      for (bool define : {false, true}) {
        CliRun run{{"-syntax", "common", "-f", c.formula, "-o", "@out"}, "", ""};
        run.args.insert(run.args.end(), options.begin(), options.end());
        if (define) run.args.push_back("-define");
        const CliResult result = run_cli(run);
        std::string shown;
        for (const std::string &arg : run.args) shown += arg + " ";
        SCOPED_TRACE(shown);
        ASSERT_EQ(result.status, 0);
        bool answer = false;
        ASSERT_NO_THROW(answer = clause_set_satisfiable(result.file)) << result.file;
        EXPECT_EQ(answer, c.satisfiable) << result.file;
      }
    }
  }
}

}  // namespace

// Whole runs of the translator: the clause set written with "-o" for small
// formulas in every renaming mode, with and without "-isnf", and the
// statistics line of "-v 1". Each expected file was worked out by hand from
// the translation rules: clauses listed newest first, the initial clause last,
// each disjunction in operand order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli.h"
#include "expected_texts.h"

namespace {

class SnfRun : public CliCaseTest {};

TEST_P(SnfRun, WritesTheClauseSet) { expect_case(GetParam()); }

const std::string PUQ_CLAUSES =
    "always(or([not(nnv1),next(q),next(nnv1)])),always(or([not(nnv1),next(p),next(q)])),"
    "always(or([q,nnv1,not(nnv0)])),always(or([p,q,not(nnv0)]))";

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, SnfRun,
    ::testing::Values(
        writes_clause_set("", "p U q", {},
                          "and([" + PUQ_CLAUSES +
                              ",always(or([not(nnv0),sometime(q)])),or([nnv0])])."),
        writes_clause_set("", "p W q", {}, "and([" + PUQ_CLAUSES + ",or([nnv0])])."),
        writes_clause_set("", "[] p", {},
                          "and([always(or([not(nnv1),next(p)])),always(or([not(nnv1),next(nnv1)])),"
                          "always(or([nnv1,not(nnv0)])),always(or([p,not(nnv0)])),or([nnv0])])."),
        writes_clause_set("", "[] p", {"-isnf"}, "and([always(or([p])),or([nnv0])])."),
        writes_clause_set("", "O (p & q)", {},
                          "and([always(or([p,not(nnv1)])),always(or([q,not(nnv1)])),"
                          "always(or([not(nnv0),next(nnv1)])),or([nnv0])])."),
        writes_clause_set("", "p | <>(q & r)", {},
                          "and([always(or([q,not(nnv1)])),always(or([r,not(nnv1)])),"
                          "always(or([p,not(nnv0),sometime(nnv1)])),or([nnv0])])."),
        writes_clause_set("", "<>p | <>q", {},
                          "and([always(or([not(nnv1),sometime(q)])),"
                          "always(or([nnv1,not(nnv0),sometime(p)])),or([nnv0])])."),
        writes_clause_set("", "true", {}, "and([or([nnv0])])."),
        writes_clause_set("", "false", {}, "and([or([nnv0]),always(or([not(nnv0)]))])."),
        writes_clause_set("", "p", {}, "and([always(or([p,not(nnv0)])),or([nnv0])]).")));

INSTANTIATE_TEST_SUITE_P(
    Rules, SnfRun,
    ::testing::Values(
        // The conjuncts are pushed in list order, so the last is translated first.
        writes_clause_set("", "p & q & r", {},
                          "and([always(or([p,not(nnv0)])),always(or([q,not(nnv0)])),"
                          "always(or([r,not(nnv0)])),or([nnv0])])."),
        // A next operand in the list: the sometime operand is renamed whole.
        writes_clause_set("", "O p | <> q", {},
                          "and([always(or([not(nnv1),sometime(q)])),"
                          "always(or([nnv1,not(nnv0),next(p)])),or([nnv0])])."),
        // The operand of always is renamed before the auxiliary is taken.
        writes_clause_set("", "[] O p", {},
                          "and([always(or([not(nnv1),next(p)])),always(or([not(nnv2),next(nnv1)])),"
                          "always(or([not(nnv2),next(nnv2)])),always(or([nnv2,not(nnv0)])),"
                          "always(or([nnv1,not(nnv0)])),or([nnv0])])."),
        // A complementary pair makes the clause trivially true; the writer
        // leaves it out.
        writes_clause_set("", "p | ~p", {}, "and([or([nnv0])])."),
        // □(s → □false) becomes □(true → false): a clause with false alone,
        // which the writer writes as the negated start proposition.
        writes_clause_set("", "[] false", {"-isnf"}, "and([always(or([not(nnv0)])),or([nnv0])])."),
        writes_clause_set("", "[]p & []q", {"-isnf"},
                          "and([always(or([p])),always(or([q])),or([nnv0])])."),
        // Under any antecedent other than the start proposition, always is
        // translated by its rule even with "-isnf".
        writes_clause_set("", "O [] p", {"-isnf"},
                          "and([always(or([not(nnv2),next(p)])),always(or([not(nnv2),next(nnv2)])),"
                          "always(or([nnv2,not(nnv1)])),always(or([p,not(nnv1)])),"
                          "always(or([not(nnv0),next(nnv1)])),or([nnv0])]).")));

const std::string SHARED_FORMULA = "O (p & q) & <> (p & q)";

INSTANTIATE_TEST_SUITE_P(
    RenamingModes, SnfRun,
    ::testing::Values(
        writes_clause_set(
            "", SHARED_FORMULA, {"-v", "1"},
            "and([always(or([p,not(nnv2)])),always(or([q,not(nnv2)])),"
            "always(or([not(nnv0),next(nnv2)])),always(or([p,not(nnv1)])),"
            "always(or([q,not(nnv1)])),always(or([not(nnv0),sometime(nnv1)])),or([nnv0])]).",
            "Stats: 2, 2, 3, 0, 0\n"),
        writes_clause_set(
            "", SHARED_FORMULA, {"-reuse_renaming", "-v", "1"},
            "and([always(or([not(nnv0),next(nnv1)])),always(or([p,not(nnv1)])),"
            "always(or([q,not(nnv1)])),always(or([not(nnv0),sometime(nnv1)])),or([nnv0])]).",
            "Stats: 2, 2, 2, 0, 0\n"),
        writes_clause_set(
            "", SHARED_FORMULA, {"-strong_renaming", "-v", "1"},
            "and([always(or([not(nnv0),next(nnv1)])),always(or([p,not(nnv1)])),"
            "always(or([q,not(nnv1)])),always(or([not(nnv0),sometime(nnv1)])),or([nnv0])]).",
            "Stats: 2, 2, 2, 0, 0\n"),
        // In strong mode p & q is registered under the negation of the
        // proposition that renames ~p | ~q; it cannot be reused for a positive
        // occurrence, so it gets a proposition and a definition of its own.
        writes_clause_set(
            "", "O (p & q) & <> (~p | ~q)", {"-strong_renaming", "-v", "1"},
            "and([always(or([p,not(nnv2)])),always(or([q,not(nnv2)])),"
            "always(or([not(nnv0),next(nnv2)])),always(or([not(p),not(q),not(nnv1)])),"
            "always(or([not(nnv0),sometime(nnv1)])),or([nnv0])]).",
            "Stats: 2, 2, 3, 0, 0\n"),
        writes_clause_set("", "p U q", {"-v", "1"},
                          "and([" + PUQ_CLAUSES +
                              ",always(or([not(nnv0),sometime(q)])),or([nnv0])]).",
                          "Stats: 2, 2, 2, 0, 0\n"),
        writes_clause_set("", "p | ~p", {"-v", "1"}, "and([or([nnv0])]).",
                          "Stats: 1, 1, 1, 0, 1\n")));

// Until in strong mode: the negation chain of a renamed until formula is
// bounded, and the renamed formula still gets exactly one definition.
TEST(SnfStrongUntil, RenamedUntilIsDefinedOnce) {
  // nnv1 renames p U q, nnv2 is the auxiliary of its until rule.
  expect_case(writes_clause_set("", "O (p U q) & <> (p U q)", {"-strong_renaming"},
                                "and([always(or([not(nnv0),next(nnv1)])),"
                                "always(or([not(nnv2),next(q),next(nnv2)])),"
                                "always(or([not(nnv2),next(p),next(q)])),"
                                "always(or([q,nnv2,not(nnv1)])),always(or([p,q,not(nnv1)])),"
                                "always(or([not(nnv1),sometime(q)])),"
                                "always(or([not(nnv0),sometime(nnv1)])),or([nnv0])])."));
}

// Deep nesting translates without exhausting the stack and without quadratic
// work.
std::string nested_next(int depth) { return repeated("O(", depth) + "p" + std::string(depth, ')'); }

TEST(SnfLarge, DeeplyNestedNextTranslates) {
  CliResult r = run_cli(CliRun{{"-i", "@in", "-o", "@out", "-v", "1"}, "", nested_next(1000000)});
  EXPECT_EQ(r.status, 0);
  // One renaming per next above the innermost one, plus the start proposition.
  EXPECT_EQ(r.out, "Stats: 1, 1, 1000000, 0, 0\n");
  const std::string newest = "and([always(or([not(nnv999999),next(p)]))";
  EXPECT_EQ(r.file.substr(0, newest.size()), newest);
}

// Reuse and strong renaming keep the translation of a deep formula linear:
// the table refers to the renamed formulas instead of copying them, and the
// negations that strong renaming registers are paid from a budget.
TEST(SnfLarge, DeeplyNestedNextInTableModes) {
  for (const char *mode : {"-reuse_renaming", "-strong_renaming"}) {
    CliResult r =
        run_cli(CliRun{{"-i", "@in", "-o", "@out", "-v", "1", mode}, "", nested_next(200000)});
    EXPECT_EQ(r.status, 0) << mode;
    EXPECT_EQ(r.out, "Stats: 1, 1, 200000, 0, 0\n") << mode;
    const std::string newest = "and([always(or([not(nnv199999),next(p)]))";
    EXPECT_EQ(r.file.substr(0, newest.size()), newest) << mode;
  }
}

// Below verbosity 5 the clauses are kept in a compact form as they are made;
// at verbosity 5 and 6 they stay trees until the whole set is written. Both
// must write the same file, for every shape of literal and clause (negated,
// next and sometime literals, constants, trivially true clauses, renamings)
// in every renaming mode and start.
TEST(SnfCompactClauses, SameFileAsTheFullTrees) {
  const std::vector<std::string> formulas = {
      "p",
      "p U q",
      "p W !q",
      "[] p",
      "<> !p",
      "O !p",
      "[](p -> O !q) & <>(r U !s)",
      "!p | O !q | <> !r | <> s",
      "p | !p",
      "(O true | p) & (<> false | q) & (r | false)",
      "O (p & q) & <> (p | O q) & [] (p | <> q | O r)",
      "(p U q) W (r & O s) & [] <> p & !(p -> (q U !r))",
      "[] (p & q) & [] O (p | !q) & (p <-> O q)",
  };
  const std::vector<std::vector<std::string>> option_sets = {
      {}, {"-simp"}, {"-reuse_renaming"}, {"-strong_renaming"}, {"-isnf"},
      {"-aprenex", "-isnf", "-strong_renaming"}, {"-prenex", "-ple"}};
  for (const std::string &formula : formulas) {
    for (const std::vector<std::string> &options : option_sets) {
      auto file_at = [&](const char *verbosity) {
        std::vector<std::string> args = {"-f", formula, "-o", "@out", "-v", verbosity};
        args.insert(args.end(), options.begin(), options.end());
        return run_cli(CliRun{args, "", ""}).file;
      };
      const std::string full = file_at("5");
      ASSERT_FALSE(full.empty()) << formula;
      for (const char *verbosity : {"0", "4"})
        EXPECT_EQ(file_at(verbosity), full) << formula << " -v " << verbosity << ' ' << options.size();
    }
  }
}

// A clause set larger than one block of compact words.
TEST(SnfCompactClauses, ManyBlocksSameFileAsTheFullTrees) {
  auto file_at = [](const char *verbosity) {
    return run_cli(CliRun{{"-i", "@in", "-o", "@out", "-v", verbosity}, "", nested_next(100000)})
        .file;
  };
  const std::string full = file_at("5");
  ASSERT_FALSE(full.empty());
  EXPECT_EQ(file_at("0"), full);
}

}  // namespace

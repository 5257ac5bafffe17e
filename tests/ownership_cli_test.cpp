// Runs in which the translation and the reader drop records that they built:
// stand-ins for renamed subformulas (fresh propositions, next and sometime
// over them, the disjunctions of the always, until and disjunction rules), a
// negation that strong renaming finds registered already, and the partial
// formulas that a syntax error leaves on the reader's stack, shallow, deep
// and wide. Under the sanitizer build each run also shows that no record is
// left unreachable, since a leak report changes the exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli.h"
#include "expected_texts.h"

namespace {

class OwnershipRun : public CliCaseTest {};

TEST_P(OwnershipRun, EndsCleanWithItsResult) { expect_case(GetParam()); }

std::string deep_negations_then_stray_bracket() { return repeated("! ", 100000) + "p )"; }

std::string wide_conjunction_then_open_bracket() {
  std::string text = "p0";
  for (int i = 1; i < 20000; i++) text += " & p" + std::to_string(i);
  return text + " | (q";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, OwnershipRun,
    ::testing::Values(
        // The always rule renames its operand: the fresh proposition that
        // stands for <> p goes once the clauses hold their copies.
        writes_clause_set(
            "", "[] <> p", {},
            "and([always(or([not(nnv1),sometime(p)])),always(or([not(nnv2),next(nnv1)])),"
            "always(or([not(nnv2),next(nnv2)])),always(or([nnv2,not(nnv0)])),"
            "always(or([nnv1,not(nnv0)])),or([nnv0])])."),
        // Strong renaming under anti-prenex: the always rule over a
        // disjunction, and negations the table already holds.
        writes_clause_set(
            "", "[](p -> <> q)", {"-aprenex", "-strong_renaming"},
            "and([always(or([not(p),not(nnv2),sometime(q)])),always(or([not(nnv1),next(nnv2)])),"
            "always(or([not(nnv1),next(nnv1)])),always(or([nnv1,not(nnv0)])),"
            "always(or([not(p),not(nnv0),sometime(q)])),or([nnv0])])."),
        // The second renaming of p & q finds it and its negation registered.
        writes_clause_set(
            "", "O (p & q) & <> (p & q)", {"-strong_renaming"},
            "and([always(or([not(nnv0),next(nnv1)])),always(or([p,not(nnv1)])),"
            "always(or([q,not(nnv1)])),always(or([not(nnv0),sometime(nnv1)])),or([nnv0])])."),
        // The disjunction rule: a next over a renamed operand, a sometime
        // kept over one, and operands renamed whole.
        writes_clause_set(
            "", "p | <> (q & r) | <> (q | O r) | O (r & s)", {},
            "and([always(or([r,not(nnv1)])),always(or([s,not(nnv1)])),always(or([q,not(nnv5)])),"
            "always(or([r,not(nnv5)])),always(or([not(nnv2),sometime(nnv5)])),"
            "always(or([q,not(nnv4),next(r)])),always(or([not(nnv3),sometime(nnv4)])),"
            "always(or([p,nnv2,nnv3,not(nnv0),next(nnv1)])),or([nnv0])])."),
        // The until rule renames both operands.
        writes_clause_set(
            "", "(p & q) U (r | O s)", {},
            "and([always(or([p,not(nnv1)])),always(or([q,not(nnv1)])),"
            "always(or([r,not(nnv2),next(s)])),always(or([not(nnv3),next(nnv2),next(nnv3)])),"
            "always(or([not(nnv3),next(nnv1),next(nnv2)])),always(or([nnv2,nnv3,not(nnv0)])),"
            "always(or([nnv1,nnv2,not(nnv0)])),always(or([not(nnv0),sometime(nnv2)])),"
            "or([nnv0])])."),
        // Reuse: the always rule over a disjunction whose renamed operand is
        // shared with an earlier renaming.
        writes_clause_set(
            "", "[] (p | <> (q & r)) & O [] (p | <> (q & r))", {"-reuse_renaming"},
            "and([always(or([not(nnv5),next(nnv3)])),always(or([not(nnv5),next(nnv5)])),"
            "always(or([nnv5,not(nnv4)])),always(or([p,not(nnv4),sometime(nnv1)])),"
            "always(or([not(nnv0),next(nnv4)])),always(or([q,not(nnv1)])),"
            "always(or([r,not(nnv1)])),always(or([p,not(nnv3),sometime(nnv1)])),"
            "always(or([not(nnv2),next(nnv3)])),always(or([not(nnv2),next(nnv2)])),"
            "always(or([nnv2,not(nnv0)])),always(or([p,not(nnv0),sometime(nnv1)])),"
            "or([nnv0])])."),
        // With a renaming table the formula read stays whole while the
        // translated formulas go: the input's conjunction, and the always
        // rule's next over a disjunction, renamed the first time and found
        // defined the second.
        writes_clause_set(
            "", "(p | q) & q", {"-reuse_renaming"},
            "and([always(or([q,not(nnv0)])),always(or([p,q,not(nnv0)])),or([nnv0])])."),
        writes_clause_set(
            "", "[](p | q) & O [](p | q)", {"-reuse_renaming"},
            "and([always(or([not(nnv4),next(nnv2)])),always(or([not(nnv4),next(nnv4)])),"
            "always(or([nnv4,not(nnv3)])),always(or([p,q,not(nnv3)])),"
            "always(or([not(nnv0),next(nnv3)])),always(or([p,q,not(nnv2)])),"
            "always(or([not(nnv1),next(nnv2)])),always(or([not(nnv1),next(nnv1)])),"
            "always(or([nnv1,not(nnv0)])),always(or([p,q,not(nnv0)])),or([nnv0])])."),
        // Syntax errors: partial formulas, an and chain still open, a stray
        // character; nothing is written.
        CliCase{"",
                {{"-f", "p & (q U", "-o", "@out"}},
                {.err = syntax_error("unexpected $end", 1, 9), .status = 3, .file_exists = false}},
        CliCase{"",
                {{"-f", "p & q & r )", "-o", "@out"}},
                {.err = syntax_error("unexpected RIGHT_BRACKET, expecting $end", 1, 12),
                 .status = 3,
                 .file_exists = false}},
        CliCase{"",
                {{"-f", "[] (p -> q) @", "-o", "@out"}},
                {.err = unexpected_character("@", 1, 14), .status = 3, .file_exists = false}},
        CliCase{"",
                {{"-i", "@in", "-o", "@out"}, "", deep_negations_then_stray_bracket()},
                {.err = syntax_error("unexpected RIGHT_BRACKET, expecting $end", 1, 200004),
                 .status = 3,
                 .file_exists = false}},
        CliCase{"",
                {{"-i", "@in", "-o", "@out"}, "", wide_conjunction_then_open_bracket()},
                {.err = syntax_error("unexpected $end", 1, 168893),
                 .status = 3,
                 .file_exists = false}}));

}  // namespace

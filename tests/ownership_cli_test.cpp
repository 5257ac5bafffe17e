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

namespace {

struct OwnershipCase {
  std::vector<std::string> args;  // "@out" and "@in" as run_cli reads them
  std::string file_input;
  int status;
  std::string err;
  std::string file;  // the clause set; empty when no file is to be written
};

void PrintTo(const OwnershipCase &c, std::ostream *os) {
  for (const std::string &arg : c.args) *os << (arg.size() > 60 ? arg.substr(0, 60) + "..." : arg) << ' ';
}

class OwnershipRun : public ::testing::TestWithParam<OwnershipCase> {};

TEST_P(OwnershipRun, EndsCleanWithItsResult) {
  const OwnershipCase &c = GetParam();
  CliRun run{c.args, "", c.file_input};
  expect_run(run_cli(run), {.out = "", .err = c.err, .status = c.status,
                            .file_exists = !c.file.empty(), .file = c.file});
}

std::string deep_negations_then_stray_bracket() {
  std::string text;
  for (int i = 0; i < 100000; i++) text += "! ";
  return text + "p )";
}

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
        OwnershipCase{{"-f", "[] <> p", "-o", "@out"}, "", 0, "",
                      "and([always(or([not(nnv1),sometime(p)])),always(or([not(nnv2),next(nnv1)])),"
                      "always(or([not(nnv2),next(nnv2)])),always(or([nnv2,not(nnv0)])),"
                      "always(or([nnv1,not(nnv0)])),or([nnv0])])."},
        // Strong renaming under anti-prenex: the always rule over a
        // disjunction, and negations the table already holds.
        OwnershipCase{{"-aprenex", "-strong_renaming", "-f", "[](p -> <> q)", "-o", "@out"}, "", 0, "",
                      "and([always(or([not(p),not(nnv2),sometime(q)])),always(or([not(nnv1),next(nnv2)])),"
                      "always(or([not(nnv1),next(nnv1)])),always(or([nnv1,not(nnv0)])),"
                      "always(or([not(p),not(nnv0),sometime(q)])),or([nnv0])])."},
        // The second renaming of p & q finds it and its negation registered.
        OwnershipCase{{"-strong_renaming", "-f", "O (p & q) & <> (p & q)", "-o", "@out"}, "", 0, "",
                      "and([always(or([not(nnv0),next(nnv1)])),always(or([p,not(nnv1)])),"
                      "always(or([q,not(nnv1)])),always(or([not(nnv0),sometime(nnv1)])),or([nnv0])])."},
        // The disjunction rule: a next over a renamed operand, a sometime
        // kept over one, and operands renamed whole.
        OwnershipCase{{"-f", "p | <> (q & r) | <> (q | O r) | O (r & s)", "-o", "@out"}, "", 0, "",
                      "and([always(or([r,not(nnv1)])),always(or([s,not(nnv1)])),always(or([q,not(nnv5)])),"
                      "always(or([r,not(nnv5)])),always(or([not(nnv2),sometime(nnv5)])),"
                      "always(or([q,not(nnv4),next(r)])),always(or([not(nnv3),sometime(nnv4)])),"
                      "always(or([p,nnv2,nnv3,not(nnv0),next(nnv1)])),or([nnv0])])."},
        // The until rule renames both operands.
        OwnershipCase{{"-f", "(p & q) U (r | O s)", "-o", "@out"}, "", 0, "",
                      "and([always(or([p,not(nnv1)])),always(or([q,not(nnv1)])),"
                      "always(or([r,not(nnv2),next(s)])),always(or([not(nnv3),next(nnv2),next(nnv3)])),"
                      "always(or([not(nnv3),next(nnv1),next(nnv2)])),always(or([nnv2,nnv3,not(nnv0)])),"
                      "always(or([nnv1,nnv2,not(nnv0)])),always(or([not(nnv0),sometime(nnv2)])),"
                      "or([nnv0])])."},
        // Reuse: the always rule over a disjunction whose renamed operand is
        // shared with an earlier renaming.
        OwnershipCase{{"-reuse_renaming", "-f", "[] (p | <> (q & r)) & O [] (p | <> (q & r))", "-o",
                       "@out"},
                      "", 0, "",
                      "and([always(or([not(nnv5),next(nnv3)])),always(or([not(nnv5),next(nnv5)])),"
                      "always(or([nnv5,not(nnv4)])),always(or([p,not(nnv4),sometime(nnv1)])),"
                      "always(or([not(nnv0),next(nnv4)])),always(or([q,not(nnv1)])),"
                      "always(or([r,not(nnv1)])),always(or([p,not(nnv3),sometime(nnv1)])),"
                      "always(or([not(nnv2),next(nnv3)])),always(or([not(nnv2),next(nnv2)])),"
                      "always(or([nnv2,not(nnv0)])),always(or([p,not(nnv0),sometime(nnv1)])),"
                      "or([nnv0])])."},
        // With a renaming table the formula read stays whole while the
        // translated formulas go: the input's conjunction, and the always
        // rule's next over a disjunction, renamed the first time and found
        // defined the second.
        OwnershipCase{{"-reuse_renaming", "-f", "(p | q) & q", "-o", "@out"}, "", 0, "",
                      "and([always(or([q,not(nnv0)])),always(or([p,q,not(nnv0)])),or([nnv0])])."},
        OwnershipCase{{"-reuse_renaming", "-f", "[](p | q) & O [](p | q)", "-o", "@out"}, "", 0, "",
                      "and([always(or([not(nnv4),next(nnv2)])),always(or([not(nnv4),next(nnv4)])),"
                      "always(or([nnv4,not(nnv3)])),always(or([p,q,not(nnv3)])),"
                      "always(or([not(nnv0),next(nnv3)])),always(or([p,q,not(nnv2)])),"
                      "always(or([not(nnv1),next(nnv2)])),always(or([not(nnv1),next(nnv1)])),"
                      "always(or([nnv1,not(nnv0)])),always(or([p,q,not(nnv0)])),or([nnv0])])."},
        // Syntax errors: partial formulas, an and chain still open, a stray
        // character; nothing is written.
        OwnershipCase{{"-f", "p & (q U", "-o", "@out"}, "", 3,
                      "\n Error: syntax error, unexpected $end, line 1, column 9\n", ""},
        OwnershipCase{{"-f", "p & q & r )", "-o", "@out"}, "", 3,
                      "\n Error: syntax error, unexpected RIGHT_BRACKET, expecting $end, line 1, column 12\n",
                      ""},
        OwnershipCase{{"-f", "[] (p -> q) @", "-o", "@out"}, "", 3,
                      "\n Error: syntax error, unexpected character '@', line 1, column 14\n", ""},
        OwnershipCase{{"-i", "@in", "-o", "@out"}, deep_negations_then_stray_bracket(), 3,
                      "\n Error: syntax error, unexpected RIGHT_BRACKET, expecting $end, line 1, column "
                      "200004\n",
                      ""},
        OwnershipCase{{"-i", "@in", "-o", "@out"}, wide_conjunction_then_open_bracket(), 3,
                      "\n Error: syntax error, unexpected $end, line 1, column 168893\n", ""}));

}  // namespace

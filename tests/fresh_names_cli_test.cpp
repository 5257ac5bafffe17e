// Fresh propositions beside input names that look like them: the prefix of
// the fresh names grows by underscores until no input name is that prefix
// followed by digits alone, and every printout of a fresh name uses it. Each
// expected file is today's translation of the same formula over other names,
// with the names put back and the fresh names moved to the new prefix.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli.h"

namespace {

class FreshNamesCliTest : public CliCaseTest {};

TEST_P(FreshNamesCliTest, WritesTheClauseSet) { expect_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Lookalikes, FreshNamesCliTest,
    ::testing::Values(
        // The input nnv0 stays apart from the start proposition: still
        // satisfiable, with nnv0 false.
        writes_clause_set("NegatedStartName", "!nnv0", {},
                          "and([always(or([not(nnv0),not(nnv_0)])),or([nnv_0])])."),
        // The inputs nnv1 and nnv2 next to the fresh nnv_1 and nnv_2.
        writes_clause_set(
            "UntilOverOwnRenaming", "nnv1 U q", {},
            "and([always(or([not(nnv_1),next(q),next(nnv_1)])),"
            "always(or([not(nnv_1),next(nnv1),next(q)])),always(or([q,nnv_1,not(nnv_0)])),"
            "always(or([nnv1,q,not(nnv_0)])),always(or([not(nnv_0),sometime(q)])),"
            "or([nnv_0])])."),
        writes_clause_set(
            "AlwaysOverOwnRenamings", "[](nnv1 -> <> nnv2)", {},
            "and([always(or([not(nnv1),not(nnv_2),sometime(nnv2)])),"
            "always(or([not(nnv_1),next(nnv_2)])),always(or([not(nnv_1),next(nnv_1)])),"
            "always(or([nnv_1,not(nnv_0)])),"
            "always(or([not(nnv1),not(nnv_0),sometime(nnv2)])),or([nnv_0])])."),
        writes_clause_set("NoAndOneUnderscoreTaken", "nnv0 & nnv_0", {},
                          "and([always(or([nnv0,not(nnv__0)])),always(or([nnv_0,not(nnv__0)])),"
                          "or([nnv__0])])."),
        writes_clause_set("ThreeCountsTaken", "nnv12 & nnv_0 & nnv__345", {},
                          "and([always(or([nnv12,not(nnv___0)])),always(or([nnv_0,not(nnv___0)])),"
                          "always(or([nnv__345,not(nnv___0)])),or([nnv___0])])."),
        // The fewest free count, not one past the largest taken.
        writes_clause_set("GapInCounts", "nnv0 & nnv__7", {},
                          "and([always(or([nnv0,not(nnv_0)])),always(or([nnv__7,not(nnv_0)])),"
                          "or([nnv_0])])."),
        // Names are written in lower case, so NNV0 is written as nnv0.
        writes_clause_set(
            "UpperCaseName", "NNV0 & p", {},
            "and([always(or([nnv0,not(nnv_0)])),always(or([p,not(nnv_0)])),or([nnv_0])]).")),
    case_name);

// Names that are not the prefix followed by digits alone leave it as it is.
TEST(FreshNamesCli, NearMissesKeepThePrefix) {
  for (const char *name : {"nnv", "nnv_", "nnv__", "nnvx1", "nnv0a", "nnv_x1", "xnnv0", "nnv0_1",
                           "nnv_0_", "nv0"}) {
    expect_case(writes_clause_set(
        name, name, {}, "and([always(or([" + std::string(name) + ",not(nnv0)])),or([nnv0])])."));
  }
}

// The syntactic trees, the symbol tables and the renaming tables of every
// stage: the input nnv0 keeps its name, the start proposition is nnv_0.
TEST(FreshNamesCli, ReportsUseThePrefix) {
  CliResult r = run_cli(CliRun{{"-v", "6", "-f", "!nnv0", "-o", "@out"}, "", ""});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.file, "and([always(or([not(nnv0),not(nnv_0)])),or([nnv_0])]).");
  const std::string report =
    "\n"
    " Starting Parsing\n"
    " Syntactic Tree:\n"
    " NEGATION (index:2064896614,pol:0,pos:PTR)\n"
    "     PROPOSITION: nnv0 (index:3,pol:0,pos:PTR,parent position:PTR)\n"
    "\n"
    " Symbol Table:\n"
    " Propositional symbol: nnv0, Index: 3, Occurrences: 1, Positive: 0, Negative : 0, "
    "hashval:3062821092\n"
    " Positive occurrences: \n"
    " Negative occurrences: \n"
    "\n"
    " HASH TABLE\n"
    "\n"
    "\n"
    " Statistics:\n"
    "\n"
    " Number of propositional symbols (original): 1\n"
    " Number of propositional symbols (after simplification): 0\n"
    " Number of simplification steps: 0\n"
    " Occurrences of pure literals removed by early PLE: 0\n"
    "\n"
    " Finished Parsing\n"
    " Starting Linearise\n"
    " Syntactic Tree:\n"
    " NEGATION (index:2064896614,pol:1,pos:PTR)\n"
    "     PROPOSITION: nnv0 (index:3,pol:-1,pos:PTR,parent position:PTR)\n"
    "\n"
    " Symbol Table:\n"
    " Propositional symbol: nnv0, Index: 3, Occurrences: 1, Positive: 0, Negative : 1, "
    "hashval:3062821092\n"
    " Positive occurrences: \n"
    " Negative occurrences: PTR. \n"
    "\n"
    " HASH TABLE\n"
    "\n"
    "\n"
    " Statistics:\n"
    "\n"
    " Number of propositional symbols (original): 1\n"
    " Number of propositional symbols (after simplification): 0\n"
    " Number of simplification steps: 0\n"
    " Occurrences of pure literals removed by early PLE: 0\n"
    "\n"
    " Finished Linearise\n"
    " Starting NNF\n"
    " Syntactic Tree:\n"
    " NEGATION (index:2064896614,pol:1,pos:PTR)\n"
    "     PROPOSITION: nnv0 (index:3,pol:-1,pos:PTR,parent position:PTR)\n"
    "\n"
    " Symbol Table:\n"
    " Propositional symbol: nnv0, Index: 3, Occurrences: 1, Positive: 0, Negative : 1, "
    "hashval:3062821092\n"
    " Positive occurrences: \n"
    " Negative occurrences: PTR. \n"
    "\n"
    " HASH TABLE\n"
    "\n"
    "\n"
    " Statistics:\n"
    "\n"
    " Number of propositional symbols (original): 1\n"
    " Number of propositional symbols (after simplification): 0\n"
    " Number of simplification steps: 0\n"
    " Occurrences of pure literals removed by early PLE: 0\n"
    "\n"
    " Finished NNF\n"
    " Starting SNF\n"
    " Syntactic Tree:\n"
    " CONJUNCTION (index:1813559733,pol:0,pos:PTR)\n"
    "     ALWAYS (index:3227990770,pol:0,pos:PTR,parent position:PTR)\n"
    "         DISJUNCTION (index:832032571,pol:0,pos:PTR,parent position:PTR)\n"
    "             NEGATION (index:2064896614,pol:1,pos:PTR,parent position:PTR)\n"
    "                 PROPOSITION: nnv0 (index:3,pol:-1,pos:PTR,parent position:PTR)\n"
    "             NEGATION (index:2064896615,pol:0,pos:PTR,parent position:PTR)\n"
    "                 PROPOSITION: nnv_0 (index:4,pol:1,pos:PTR,parent position:PTR)\n"
    "     DISJUNCTION (index:4,pol:1,pos:PTR,parent position:PTR)\n"
    "         PROPOSITION: nnv_0 (index:4,pol:1,pos:PTR,parent position:PTR)\n"
    "\n"
    " Symbol Table:\n"
    " Propositional symbol: nnv0, Index: 3, Occurrences: 2, Positive: 0, Negative : 2, "
    "hashval:3062821092\n"
    " Positive occurrences: \n"
    " Negative occurrences: PTR. PTR. \n"
    " Propositional symbol: nnv_0, Index: 4, Occurrences: 3, Positive: 2, Negative : 0, "
    "hashval:229882085\n"
    " Positive occurrences: PTR. PTR. \n"
    " Negative occurrences: \n"
    "\n"
    " HASH TABLE\n"
    "\n"
    "\n"
    " Statistics:\n"
    "\n"
    " Number of propositional symbols (original): 1\n"
    " Number of propositional symbols (after simplification): 1\n"
    " Number of propositional symbols (introduced by renaming) 1\n"
    " Number of simplification steps: 0\n"
    " Occurrences of pure literals removed by early PLE: 0\n"
    "\n"
    " Finished SNF";
  EXPECT_EQ(normalise_pointers(r.out), report);
}

}  // namespace

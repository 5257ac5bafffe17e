// -define keeps satisfiability: formulas whose answer is known by hand are
// translated with and without it, under several option sets, and each
// clause set is decided by the model checker of clause sets (clause_sets.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clause_sets.h"
#include "cli.h"

namespace {

bool clause_set_satisfiable(const std::string &text) {
  return satisfiable(read_clauses(text, true, numbered_by_appearance()));
}

// Whole outputs: the definitions take the fresh propositions after the start
// proposition, in the order made, under the fresh-name rule; the statistics
// count them with the renamings.
TEST(Define, ClauseSets) {
  struct Case {
    std::vector<std::string> args;
    std::string file;
    std::string out;
  };
  const Case cases[] = {
      {{"-syntax", "common", "-f", "a ^ b ^ c"},
       "and([always(or([not(c),not(nnv0),not(nnv1)])),always(or([c,nnv1,not(nnv0)])),"
       "always(or([not(a),not(b),not(nnv5)])),always(or([a,b,not(nnv5)])),"
       "always(or([nnv5,not(nnv1),not(nnv2)])),always(or([b,not(a),not(nnv4)])),"
       "always(or([a,not(b),not(nnv4)])),always(or([nnv1,nnv4,not(nnv2)])),"
       "always(or([not(nnv3),next(nnv2)])),always(or([not(nnv3),next(nnv3)])),"
       "always(or([nnv3,not(nnv0)])),always(or([nnv2,not(nnv0)])),or([nnv0])]).",
       ""},
      // the negated until's right operand: e W (e & !a) with [](e -> !(b & c))
      {{"-f", "!(a U (b & c))"},
       "and([always(or([not(b),not(c),not(nnv4)])),always(or([nnv4,not(nnv1),not(nnv6)])),"
       "always(or([not(nnv5),next(nnv6)])),always(or([not(nnv5),next(nnv5)])),"
       "always(or([nnv5,not(nnv0)])),always(or([nnv4,not(nnv0),not(nnv1)])),"
       "always(or([nnv1,not(nnv2)])),always(or([not(a),not(nnv2)])),"
       "always(or([not(nnv3),next(nnv2),next(nnv3)])),always(or([not(nnv3),next(nnv1),next(nnv2)])),"
       "always(or([nnv2,nnv3,not(nnv0)])),always(or([nnv1,nnv2,not(nnv0)])),or([nnv0])]).",
       ""},
      // anti-prenex: (a U d) & (b U d) with [](d -> X c)
      {{"-f", "(a & b) U O c", "-aprenex"},
       "and([always(or([not(nnv1),not(nnv5),next(c)])),always(or([not(nnv4),next(nnv5)])),"
       "always(or([not(nnv4),next(nnv4)])),always(or([nnv4,not(nnv0)])),"
       "always(or([not(nnv0),not(nnv1),next(c)])),always(or([not(nnv3),next(nnv1),next(nnv3)])),"
       "always(or([not(nnv3),next(a),next(nnv1)])),always(or([nnv1,nnv3,not(nnv0)])),"
       "always(or([a,nnv1,not(nnv0)])),always(or([not(nnv0),sometime(nnv1)])),"
       "always(or([not(nnv2),next(nnv1),next(nnv2)])),always(or([not(nnv2),next(b),next(nnv1)])),"
       "always(or([nnv1,nnv2,not(nnv0)])),always(or([b,nnv1,not(nnv0)])),"
       "always(or([not(nnv0),sometime(nnv1)])),or([nnv0])]).",
       ""},
      // an input name like a fresh one: the definitions move aside with the rest
      {{"-syntax", "common", "-f", "nnv0 ^ (a & b)"},
       "and([always(or([not(nnv0),not(nnv_0),not(nnv_1)])),always(or([nnv0,nnv_1,not(nnv_0)])),"
       "always(or([not(a),not(b),not(nnv_5)])),always(or([nnv_1,nnv_5,not(nnv_2)])),"
       "always(or([a,not(nnv_4)])),always(or([b,not(nnv_4)])),"
       "always(or([nnv_4,not(nnv_1),not(nnv_2)])),always(or([not(nnv_3),next(nnv_2)])),"
       "always(or([not(nnv_3),next(nnv_3)])),always(or([nnv_3,not(nnv_0)])),"
       "always(or([nnv_2,not(nnv_0)])),or([nnv_0])]).",
       ""},
      // release read as !(!a U !(b | c)); one definition and three renamings
      {{"-syntax", "common", "-f", "a R (b | c)", "-isnf", "-v", "1"},
       "and([always(or([b,c,not(nnv4)])),always(or([nnv4,not(nnv1)])),always(or([nnv1,not(nnv2)])),"
       "always(or([a,not(nnv2)])),always(or([not(nnv3),next(nnv2),next(nnv3)])),"
       "always(or([not(nnv3),next(nnv1),next(nnv2)])),always(or([nnv2,nnv3,not(nnv0)])),"
       "always(or([nnv1,nnv2,not(nnv0)])),or([nnv0])]).",
       "Stats: 3, 3, 5, 0, 0\n"},
  };
  for (const Case &c : cases) {
    CliRun run{c.args, "", ""};
    run.args.insert(run.args.end(), {"-define", "-o", "@out"});
    SCOPED_TRACE(c.args[c.args.size() > 2 && c.args[0] == "-syntax" ? 3 : 1]);
    expect_run(run_cli(run), {.out = c.out, .err = "", .status = 0, .file = c.file});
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

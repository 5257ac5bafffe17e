// Command-line cases of the prenex and anti-prenex transformations: the
// stages reported and the shape of the formula after preprocessing.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "expected_texts.h"

namespace {

// The last tree printed by the most detailed reports, one line per node with
// its indentation, label and polarity (hashes and addresses left out).
std::string final_tree_shape(const std::string &out) {
  size_t start = out.rfind(" Syntactic Tree:\n");
  if (start == std::string::npos) return "";
  start += std::string(" Syntactic Tree:\n").size();
  size_t end = out.find("\n Symbol Table:", start);
  std::istringstream lines(out.substr(start, end - start));
  static const std::regex details(R"( \(index:\d+,pol:(-?\d+),pos:[^)]*\))");
  std::string shape;
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) shape += std::regex_replace(line, details, " $1") + "\n";
  return shape;
}

std::string stages(const std::string &out) {
  static const std::regex finished(R"(\n Finished ([A-Za-z ]+))");
  std::string names;
  for (std::sregex_iterator it(out.begin(), out.end(), finished), end; it != end; ++it)
    names += (*it)[1].str() + ";";
  return names;
}

struct Case {
  const char *formula;
  std::vector<std::string> options;
  const char *stages;
  const char *shape;
};

const Case cases[] = {
    {"[]a & []b & d", {"-prenex"}, "Parsing;Linearise;NNF;PRENEX;PRENEX;",
     " CONJUNCTION 1\n"
     "     PROPOSITION: d 1\n"
     "     ALWAYS 0\n"
     "         CONJUNCTION 0\n"
     "             PROPOSITION: a 1\n"
     "             PROPOSITION: b 1\n"},
    {"[]a & []b", {"-prenex"}, "Parsing;Linearise;NNF;PRENEX;PRENEX;",
     " ALWAYS 0\n"
     "     CONJUNCTION 0\n"
     "         PROPOSITION: a 1\n"
     "         PROPOSITION: b 1\n"},
    {"<>a | <>b", {"-prenex"}, "Parsing;Linearise;NNF;PRENEX;PRENEX;",
     " SOMETIME 0\n"
     "     DISJUNCTION 0\n"
     "         PROPOSITION: a 1\n"
     "         PROPOSITION: b 1\n"},
    {"(a U b) & (d U b)", {"-prenex"}, "Parsing;Linearise;NNF;PRENEX;PRENEX;",
     " UNTIL 1\n"
     "     CONJUNCTION 0\n"
     "         PROPOSITION: a 1\n"
     "         PROPOSITION: d 1\n"
     "     PROPOSITION: b 1\n"},
    {"(a U b) | (a U d)", {"-prenex"}, "Parsing;Linearise;NNF;PRENEX;PRENEX;",
     " UNTIL 1\n"
     "     PROPOSITION: a 1\n"
     "     DISJUNCTION 0\n"
     "         PROPOSITION: b 1\n"
     "         PROPOSITION: d 1\n"},
    {"(a W b) & (d W b)", {"-prenex"}, "Parsing;Linearise;NNF;PRENEX;PRENEX;",
     " UNLESS 1\n"
     "     CONJUNCTION 0\n"
     "         PROPOSITION: a 1\n"
     "         PROPOSITION: d 1\n"
     "     PROPOSITION: b 1\n"},
    // Pulling a next out of an until does not count as a step, so one pass ends the loop.
    {"O a U O b", {"-prenex"}, "Parsing;Linearise;NNF;PRENEX;",
     " NEXT 1\n"
     "     UNTIL 0\n"
     "         PROPOSITION: a 1\n"
     "         PROPOSITION: b 1\n"},
    {"~a", {"-prenex"}, "Parsing;Linearise;NNF;PRENEX;",
     " NEGATION 1\n"
     "     PROPOSITION: a -1\n"},
    {"[](a & b)", {"-aprenex"}, "Parsing;Linearise;NNF;ANTIPRENEX;",
     " CONJUNCTION 1\n"
     "     ALWAYS 0\n"
     "         PROPOSITION: a 1\n"
     "     ALWAYS 0\n"
     "         PROPOSITION: b 1\n"},
    {"<>(a | b)", {"-aprenex"}, "Parsing;Linearise;NNF;ANTIPRENEX;",
     " DISJUNCTION 1\n"
     "     SOMETIME 0\n"
     "         PROPOSITION: a 1\n"
     "     SOMETIME 0\n"
     "         PROPOSITION: b 1\n"},
    {"O [] a", {"-aprenex"}, "Parsing;Linearise;NNF;ANTIPRENEX;",
     " ALWAYS 1\n"
     "     NEXT 1\n"
     "         PROPOSITION: a 1\n"},
    {"O (a U b)", {"-aprenex"}, "Parsing;Linearise;NNF;ANTIPRENEX;",
     " UNTIL 1\n"
     "     NEXT 0\n"
     "         PROPOSITION: a 1\n"
     "     NEXT 0\n"
     "         PROPOSITION: b 1\n"},
    {"(a & d) U b", {"-aprenex"}, "Parsing;Linearise;NNF;ANTIPRENEX;",
     " CONJUNCTION 1\n"
     "     UNTIL 0\n"
     "         PROPOSITION: a 1\n"
     "         PROPOSITION: b 1\n"
     "     UNTIL 0\n"
     "         PROPOSITION: d 1\n"
     "         PROPOSITION: b 1\n"},
    {"a W (b | d)", {"-aprenex"}, "Parsing;Linearise;NNF;ANTIPRENEX;",
     " DISJUNCTION 1\n"
     "     UNLESS 0\n"
     "         PROPOSITION: a 1\n"
     "         PROPOSITION: b 1\n"
     "     UNLESS 0\n"
     "         PROPOSITION: a 1\n"
     "         PROPOSITION: d 1\n"},
    // The inner next is distributed first, then the outer one.
    {"O O (a & b)", {"-aprenex"}, "Parsing;Linearise;NNF;ANTIPRENEX;",
     " CONJUNCTION 1\n"
     "     NEXT 0\n"
     "         NEXT 0\n"
     "             PROPOSITION: a 1\n"
     "     NEXT 0\n"
     "         NEXT 0\n"
     "             PROPOSITION: b 1\n"},
    // Anti-prenex does not flatten the conjunction it creates.
    {"[](a & b) & d", {"-aprenex"}, "Parsing;Linearise;NNF;ANTIPRENEX;",
     " CONJUNCTION 1\n"
     "     PROPOSITION: d 1\n"
     "     CONJUNCTION 1\n"
     "         ALWAYS 0\n"
     "             PROPOSITION: a 1\n"
     "         ALWAYS 0\n"
     "             PROPOSITION: b 1\n"},
    // Anti-prenex runs once, before the prenex loop.
    {"[](a & b)", {"-prenex", "-aprenex"}, "Parsing;Linearise;NNF;ANTIPRENEX;PRENEX;PRENEX;",
     " ALWAYS 0\n"
     "     CONJUNCTION 0\n"
     "         PROPOSITION: a 1\n"
     "         PROPOSITION: b 1\n"},
    // A chain of implications over literals is gathered and sorted as a whole;
    // equal literals keep their order, and the bottom's merge stays its own.
    {"a -> (b -> (a -> (d -> ([]p & []q))))", {"-prenex"}, "Parsing;Linearise;NNF;PRENEX;PRENEX;",
     " DISJUNCTION 1\n"
     "     NEGATION 1\n"
     "         PROPOSITION: a -1\n"
     "     NEGATION 1\n"
     "         PROPOSITION: a -1\n"
     "     NEGATION 1\n"
     "         PROPOSITION: b -1\n"
     "     NEGATION 1\n"
     "         PROPOSITION: d -1\n"
     "     ALWAYS 0\n"
     "         CONJUNCTION 0\n"
     "             PROPOSITION: p 1\n"
     "             PROPOSITION: q 1\n"},
    // Until operands from the bottom of a chain, where constants occur.
    {"a -> (b -> (c -> ((p U true) | (p U d) | d)))", {"-prenex"}, "Parsing;Linearise;NNF;PRENEX;PRENEX;",
     " DISJUNCTION 1\n"
     "     PROPOSITION: d 1\n"
     "     NEGATION 1\n"
     "         PROPOSITION: a -1\n"
     "     NEGATION 1\n"
     "         PROPOSITION: b -1\n"
     "     NEGATION 1\n"
     "         PROPOSITION: c -1\n"
     "     UNTIL 1\n"
     "         PROPOSITION: p 1\n"
     "         DISJUNCTION 0\n"
     "             TRUE 1\n"
     "             PROPOSITION: d 1\n"},
    // Double negations make a chain of conjunctions.
    {"x & !!(y & !!(x & ([]p & []q & (r W s))))", {"-prenex"}, "Parsing;Linearise;NNF;PRENEX;PRENEX;",
     " CONJUNCTION 1\n"
     "     PROPOSITION: x 1\n"
     "     PROPOSITION: x 1\n"
     "     PROPOSITION: y 1\n"
     "     ALWAYS 0\n"
     "         CONJUNCTION 0\n"
     "             PROPOSITION: p 1\n"
     "             PROPOSITION: q 1\n"
     "     UNLESS 1\n"
     "         PROPOSITION: r 1\n"
     "         PROPOSITION: s 1\n"},
    // Chains whose levels hold temporal operators over literals: the modal
    // operands of every level merge into one over the sorted literals, as
    // level after level would merge them; the other modal operator, untils
    // and unlesses without a partner keep their places.
    {"[]a -> ([]b -> ([]a -> <>y))", {"-prenex"}, "Parsing;Linearise;NNF;PRENEX;PRENEX;",
     " SOMETIME 0\n"
     "     DISJUNCTION 0\n"
     "         PROPOSITION: y 1\n"
     "         NEGATION 1\n"
     "             PROPOSITION: a -1\n"
     "         NEGATION 1\n"
     "             PROPOSITION: a -1\n"
     "         NEGATION 1\n"
     "             PROPOSITION: b -1\n"},
    {"[]a & !!(<>c & !!((r U s) & !!([]b & (p W s) & ([]p & []q))))", {"-prenex"},
     "Parsing;Linearise;NNF;PRENEX;PRENEX;",
     " CONJUNCTION 1\n"
     "     ALWAYS 0\n"
     "         CONJUNCTION 0\n"
     "             PROPOSITION: a 1\n"
     "             PROPOSITION: b 1\n"
     "             PROPOSITION: p 1\n"
     "             PROPOSITION: q 1\n"
     "     SOMETIME 1\n"
     "         PROPOSITION: c 1\n"
     "     UNTIL 1\n"
     "         PROPOSITION: r 1\n"
     "         PROPOSITION: s 1\n"
     "     UNLESS 1\n"
     "         PROPOSITION: p 1\n"
     "         PROPOSITION: s 1\n"},
    // Untils of two levels share their right operand: merged where they meet.
    {"(a U b) & !!((c U d) & !!((e U b) & []f))", {"-prenex"}, "Parsing;Linearise;NNF;PRENEX;PRENEX;",
     " CONJUNCTION 1\n"
     "     ALWAYS 1\n"
     "         PROPOSITION: f 1\n"
     "     UNTIL 1\n"
     "         CONJUNCTION 0\n"
     "             PROPOSITION: a 1\n"
     "             PROPOSITION: e 1\n"
     "         PROPOSITION: b 1\n"
     "     UNTIL 1\n"
     "         PROPOSITION: c 1\n"
     "         PROPOSITION: d 1\n"},
    // Negated untils share their left operand ¬b at three levels.
    {"(a U b) -> ((c U b) -> ((f U b) -> (d U e)))", {"-prenex"}, "Parsing;Linearise;NNF;PRENEX;PRENEX;",
     " DISJUNCTION 1\n"
     "     UNTIL 1\n"
     "         PROPOSITION: d 1\n"
     "         PROPOSITION: e 1\n"
     "     UNLESS 1\n"
     "         NEGATION 1\n"
     "             PROPOSITION: b -1\n"
     "         DISJUNCTION 0\n"
     "             CONJUNCTION 1\n"
     "                 NEGATION 1\n"
     "                     PROPOSITION: a -1\n"
     "                 NEGATION 1\n"
     "                     PROPOSITION: b -1\n"
     "             CONJUNCTION 1\n"
     "                 NEGATION 1\n"
     "                     PROPOSITION: b -1\n"
     "                 NEGATION 1\n"
     "                     PROPOSITION: c -1\n"
     "             CONJUNCTION 1\n"
     "                 NEGATION 1\n"
     "                     PROPOSITION: b -1\n"
     "                 NEGATION 1\n"
     "                     PROPOSITION: f -1\n"},
    // The bottom's always holds more than literals.
    {"[]a & !!([]b & !!([](c | d) & []e))", {"-prenex"}, "Parsing;Linearise;NNF;PRENEX;PRENEX;",
     " ALWAYS 0\n"
     "     CONJUNCTION 0\n"
     "         PROPOSITION: a 1\n"
     "         PROPOSITION: b 1\n"
     "         PROPOSITION: e 1\n"
     "         DISJUNCTION 1\n"
     "             PROPOSITION: c 1\n"
     "             PROPOSITION: d 1\n"},
};

TEST(PrenexCli, StagesAndResultingFormula) {
  for (const Case &c : cases) {
    std::vector<std::string> args{"-ppi_only", "-v", "6", "-f", c.formula};
    args.insert(args.end(), c.options.begin(), c.options.end());
    CliResult result = run_cli({args, "", ""});
    EXPECT_EQ(result.status, 0) << c.formula;
    EXPECT_EQ(result.err, "") << c.formula;
    EXPECT_EQ(stages(result.out), c.stages) << c.formula;
    EXPECT_EQ(final_tree_shape(result.out), c.shape) << c.formula;
  }
}

// A million nested nexts over a conjunction: anti-prenex distributes each
// next over a two-operand conjunction, so the work stays linear.
TEST(PrenexCli, DeepFormulaGoesThroughBothTransformations) {
  const std::string formula = repeated("O ", 1000000) + "(a & b)";
  CliResult result = run_cli({{"-ppi_only", "-v", "2", "-prenex", "-aprenex", "-i", "@in"}, "", formula});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "\n Finished Parsing\n Finished Linearise\n Finished NNF\n Finished ANTIPRENEX"
            "\n Finished PRENEX");
}

// A conjunction of 100,000 always-formulas over conjunctions: anti-prenex
// splits each, prenex merges all 200,000 into one.
TEST(PrenexCli, WideConjunctionGoesThroughBothTransformations) {
  std::string formula = "[](p0 & q0)";
  for (int i = 1; i < 100000; i++)
    formula += " & [](p" + std::to_string(i) + " & q" + std::to_string(i) + ")";
  CliResult result = run_cli({{"-ppi_only", "-v", "2", "-prenex", "-aprenex", "-i", "@in"}, "", formula});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "\n Finished Parsing\n Finished Linearise\n Finished NNF\n Finished ANTIPRENEX"
            "\n Finished PRENEX\n Finished PRENEX");
}

}  // namespace

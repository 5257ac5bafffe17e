// Command-line cases of the preprocessing pipeline: the order of its stage
// reports under each flag set, pure-literal elimination and constant
// propagation as the statistics show them, and very deep formulas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli.h"
#include "expected_texts.h"

namespace {

struct Stage {
  const char *name;
  unsigned steps;  // numsimp after the stage
  unsigned pure;   // numple after the stage
};

// Reports at verbosity 2: the closing lines.
std::string closing_lines(const std::vector<Stage> &stages) {
  std::string text;
  for (const Stage &s : stages) text += finished(s.name);
  return text;
}

// Reports at verbosity 3: statistics block, then the closing line.
std::string with_statistics(const std::vector<Stage> &stages, unsigned symbols) {
  std::string text;
  for (const Stage &s : stages)
    text += statistics({.original = symbols, .steps = s.steps, .pure = s.pure}) + finished(s.name);
  return text;
}

CliResult run(std::vector<std::string> args, const std::string &formula) {
  args.insert(args.end(), {"-ppi_only", "-f", formula});
  return run_cli(CliRun{args, "", ""});
}

// Formulas too long for one command-line argument are read from a file.
CliResult run_file(std::vector<std::string> args, const std::string &formula) {
  args.insert(args.end(), {"-ppi_only", "-i", "@in"});
  return run_cli(CliRun{args, "", formula});
}

struct OrderCase {
  std::vector<std::string> flags;
  const char *formula;
  std::vector<const char *> stages;
};

// Formulas that no pass changes, so only the flags decide the stages.
const OrderCase order_cases[] = {
    {{}, "a", {"NNF"}},
    {{"-prenex", "-aprenex"}, "a", {"NNF", "ANTIPRENEX", "PRENEX"}},
    {{"-simp"},
     "a",
     {"CONSTANT PROPAGATION", "NNF", "SIMPLIFICATION", "CONSTANT PROPAGATION", "SIMPLIFICATION",
      "CONSTANT PROPAGATION"}},
    {{"-simp", "-aprenex", "-prenex"},
     "a",
     {"CONSTANT PROPAGATION", "NNF", "SIMPLIFICATION", "CONSTANT PROPAGATION", "ANTIPRENEX", "SIMPLIFICATION",
      "CONSTANT PROPAGATION", "PRENEX", "SIMPLIFICATION", "CONSTANT PROPAGATION", "SIMPLIFICATION",
      "CONSTANT PROPAGATION"}},
    {{"-ple"}, "a | !a", {"PLE", "CONSTANT PROPAGATION", "NNF"}},
    // a step in the first cycle brings on a second one, without PLE
    {{"-simp"},
     "a & true",
     {"TRUTH PROPAGATION", "CONSTANT PROPAGATION", "NNF", "SIMPLIFICATION", "CONSTANT PROPAGATION",
      "SIMPLIFICATION", "CONSTANT PROPAGATION", "CONSTANT PROPAGATION", "SIMPLIFICATION",
      "CONSTANT PROPAGATION"}},
};

TEST(PreprocessingCli, StageOrderFollowsTheFlags) {
  for (const OrderCase &c : order_cases) {
    std::vector<Stage> stages{{"Parsing", 0, 0}, {"Linearise", 0, 0}};
    for (const char *name : c.stages) stages.push_back({name, 0, 0});
    CliResult r = run([&] { auto a = c.flags; a.insert(a.end(), {"-v", "2"}); return a; }(), c.formula);
    EXPECT_EQ(r.out, closing_lines(stages)) << c.formula;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

TEST(PreprocessingCli, PureLiteralsBecomeConstantsThatPropagationRemoves) {
  // a turns into true, b into false; the conjunction loses true and becomes
  // the negation, which turns true in place. A second cycle changes nothing.
  CliResult r = run({"-ple", "-v", "3"}, "a & !b");
  EXPECT_EQ(r.out, with_statistics({{"Parsing", 0, 0},
                                    {"Linearise", 0, 0},
                                    {"PLE", 0, 2},
                                    {"TRUTH PROPAGATION", 2, 2},
                                    {"FALSITY PROPAGATION", 3, 2},
                                    {"CONSTANT PROPAGATION", 3, 2},
                                    {"PLE", 3, 2},
                                    {"TRUTH PROPAGATION", 3, 2},
                                    {"CONSTANT PROPAGATION", 3, 2},
                                    {"NNF", 3, 2}},
                                   2));
  EXPECT_EQ(r.status, 0);
}

TEST(PreprocessingCli, TwiceOccurringPureLiteralCountsTwice) {
  // Both a become true, the later-made one newest; each is first in the
  // conjunction when visited, and the second removal leaves the disjunction
  // alone, which takes the conjunction's place.
  CliResult r = run({"-ple", "-v", "3"}, "a & (b | !b) & a");
  EXPECT_EQ(r.out, with_statistics({{"Parsing", 0, 0},
                                    {"Linearise", 0, 0},
                                    {"PLE", 0, 2},
                                    {"TRUTH PROPAGATION", 1, 2},
                                    {"TRUTH PROPAGATION", 3, 2},
                                    {"CONSTANT PROPAGATION", 3, 2},
                                    {"PLE", 3, 2},
                                    {"CONSTANT PROPAGATION", 3, 2},
                                    {"NNF", 3, 2}},
                                   2));
  EXPECT_EQ(r.status, 0);
}

TEST(PreprocessingCli, MillionNestedNegationsOfTrue) {
  // Each negation turns into a constant in place, one after the other, in a
  // single upward propagation; the root ends as true.
  std::string formula(1000000, '!');
  formula += "true";
  CliResult r = run_file({"-ple", "-v", "3"}, formula);
  EXPECT_EQ(r.out, with_statistics({{"Parsing", 0, 0},
                                    {"Linearise", 0, 0},
                                    {"PLE", 0, 0},
                                    {"TRUTH PROPAGATION", 1000000, 0},
                                    {"CONSTANT PROPAGATION", 1000000, 0},
                                    {"PLE", 1000000, 0},
                                    {"TRUTH PROPAGATION", 1000000, 0},
                                    {"CONSTANT PROPAGATION", 1000000, 0},
                                    {"NNF", 1000000, 0}},
                                   0));
  EXPECT_EQ(r.status, 0);
}

TEST(PreprocessingCli, DoubleImplicationUnderAMillionNextOperators) {
  const std::string formula = repeated("next ", 1000000) + "(a <-> b)";
  CliResult r = run_file({"-v", "2"}, formula);
  EXPECT_EQ(r.out, closing_lines({{"Parsing", 0, 0}, {"Linearise", 0, 0}, {"NNF", 0, 0}}));
  EXPECT_EQ(r.status, 0);
}

}  // namespace

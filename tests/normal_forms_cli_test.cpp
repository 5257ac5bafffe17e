// Normal forms through the command line: the count of simplification steps
// that the reports show after each stage, for small, deep and wide formulas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli.h"
#include "expected_texts.h"

namespace {

// One progress report at verbosity 3 during preprocessing: the count of
// symbols after simplification is only taken once preprocessing is over.
std::string report(const std::string &stage, unsigned names, unsigned steps) {
  return statistics({.original = names, .steps = steps}) + finished(stage);
}

// The reports of "-simp -ppi_only": a first cycle with normal form and two
// simplifications; a second cycle only when the first counted steps.
std::string simp_reports(unsigned names, unsigned steps) {
  std::string out = report("Parsing", names, 0) + report("Linearise", names, 0) +
                    report("CONSTANT PROPAGATION", names, 0) + report("NNF", names, 0);
  std::vector<std::string> rest = {"SIMPLIFICATION", "CONSTANT PROPAGATION", "SIMPLIFICATION",
                                   "CONSTANT PROPAGATION"};
  if (steps > 0)
    rest.insert(rest.end(), {"CONSTANT PROPAGATION", "SIMPLIFICATION", "CONSTANT PROPAGATION"});
  for (const std::string &stage : rest) out += report(stage, names, steps);
  return out;
}

// Joins operands into a balanced nest of binary operators.
std::string balanced(std::vector<std::string> items, const std::string &op) {
  while (items.size() > 1) {
    std::vector<std::string> next;
    for (size_t i = 0; i < items.size(); i += 2)
      next.push_back(i + 1 < items.size() ? "(" + items[i] + op + items[i + 1] + ")" : items[i]);
    items = next;
  }
  return items[0];
}

struct Case {
  const char *name;
  std::string formula;
  unsigned names;
  unsigned steps;
};

std::vector<Case> cases() {
  const int wide = 20000;
  std::vector<std::string> operands;
  for (int i = 0; i < wide; i++) operands.push_back("p" + std::to_string(i));
  for (int i = 0; i < wide; i++) operands.push_back("~(q" + std::to_string(i) + " & r)");
  return {
      {"nothing to do", "a U b", 2, 0},
      {"sometime of sometime", "<><>a & b", 2, 1},
      {"conjunction from De Morgan flattened", "a & ~(b | d)", 3, 1},
      {"until under sometime", "<>(a U b) | c", 3, 2},
      {"duplicate after flattening", "a & ~(b | ~a)", 2, 2},
      // A million nested operators through both passes.
      {"deep sometime", repeated("<>", 1000000) + "a", 1, 999999},
      {"deep negation", repeated("~", 1000001) + "a", 1, 0},
      {"deep next", repeated("O ", 1000000) + "[]a", 1, 0},
      // Each disjunction from De Morgan is flattened; ~r repeats.
      {"wide disjunction", balanced(operands, " | "), 2 * wide + 1, wide + wide - 1},
  };
}

TEST(NormalFormsCli, StepCountsOfTheSimplificationCycles) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    expect_run(run_cli(CliRun{{"-simp", "-ppi_only", "-v", "3", "-i", "@in"}, "", c.formula}),
               {.out = simp_reports(c.names, c.steps), .err = "", .status = 0, .file_exists = false});
  }
}

}  // namespace

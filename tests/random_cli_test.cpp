// Random formulas (random_formulas.h), written with every spelling of every
// operator, go through the whole translator under many option sets. Every
// run must end quietly with status 0 and leave a clause set that a prover
// can read back: one line of prefix text in separated normal form. Seeds are
// fixed, so a failure repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "clause_text.h"
#include "cli.h"
#include "options.h"
#include "random_formulas.h"

namespace {

// Formulas in the native syntax with every spelling, over names that are
// one when their case differs and a name that looks like a fresh one.
drawing formulas_drawn() {
  return {.names = {"p", "q", "r", "s", "P", "Q", "long_name_2", "nnv1"},
          .deepest = 6,
          .atoms = 15,
          .constants = 8,
          .past = 15,
          .long_shapes = true};
}

// ---------------------------------------------------------------------------
// The output file

// Reads the file (clause_text.h) and checks the shapes of separated normal
// form: exactly one initial clause, the start proposition alone; in every
// global clause at most one sometime-literal and never a sometime-literal
// next to a next-literal. No clause is empty or holds a constant, and every name is in lower
// case, as the native syntax reads names. The start proposition is nnv0, or
// nnv_0 when the input has a name nnv1.
std::string check_clause_set(const std::string &text, const std::string &start = "nnv0") {
  std::vector<written_clause> clauses;
  try {
    clauses = read_clause_text(text, true);
  } catch (const std::runtime_error &error) {
    return error.what();
  }
  int initial = 0;
  for (const written_clause &clause : clauses) {
    if (clause.literals.empty()) return "empty clause " + clause.text;
    int next = 0;
    int sometime = 0;
    for (const written_literal &literal : clause.literals) {
      for (char c : literal.name)
        if (isupper(static_cast<unsigned char>(c))) return "name not in lower case: " + literal.name;
      if (literal.name == "true" || literal.name == "false") return "a constant in " + clause.text;
      next += std::count(literal.around.begin(), literal.around.end(), written_literal::NEXT);
      sometime += std::count(literal.around.begin(), literal.around.end(), written_literal::SOMETIME);
    }
    if (!clause.always) {
      initial++;
      if (clause.text != "or([" + start + "])") return "initial clause " + clause.text;
    } else if (sometime > 1 || (sometime == 1 && next > 0)) {
      return "not a clause of separated normal form: " + clause.text;
    }
  }
  if (initial != 1) return std::to_string(initial) + " initial clauses";
  return "";
}

TEST(ClauseSetReader, AcceptsAndRejects) {
  struct Case {
    const char *text;
    bool good;
  };
  const Case cases[] = {
      {"and([or([nnv0])]).", true},
      {"and([or([nnv0]),always(or([not(nnv0)]))]).", true},
      {"and([always(or([not(nnv1),next(q),next(nnv1)])),always(or([not(nnv0),sometime(q)])),"
       "or([nnv0])]).",
       true},
      {"and([always(or([p_1,next(not(q))])),or([nnv0])]).", true},
      {"and([or([nnv0])])", false},                       // no full stop
      {"and([or([nnv0])]).\n", false},                    // line break
      {"and([or([nnv0]), always(or([p]))]).", false},     // blank
      {"and([or([nnv0]),or([nnv0])]).", false},           // two initial clauses
      {"and([or([p])]).", false},                         // initial clause without nnv0
      {"and([always(or([p]))]).", false},                 // no initial clause
      {"and([always(or([next(p),sometime(q)])),or([nnv0])]).", false},
      {"and([always(or([sometime(p),sometime(q)])),or([nnv0])]).", false},
      {"and([always(or([and(p)])),or([nnv0])]).", false},  // operator no clause has
      {"and([always(or([])),or([nnv0])]).", false},
      {"and([always(or([p,])),or([nnv0])]).", false},
      {"and([always(or([p])),or([nnv0])]).x", false},
      {"and([always(or([not(p])),or([nnv0])]).", false},
      {"and([always(or([next(P)])),or([nnv0])]).", false},  // a capital
  };
  for (const Case &c : cases)
    EXPECT_EQ(check_clause_set(c.text).empty(), c.good) << c.text;
}

// ---------------------------------------------------------------------------
// Runs

// Every subset of the flags that the table draws in any subset, with every
// renaming mode.
const int kCombinations = drawn_option_set_count();
constexpr int kFormulasPerSeed = 20;
constexpr int kRunsPerFormula = 6;

std::string describe(const CliRun &run) {
  std::string text;
  for (const std::string &arg : run.args) text += arg + " ";
  return text + "| stdin: " + run.stdin_text + " | file: " + run.file_input;
}

class RandomFormulas : public testing::TestWithParam<unsigned> {};

// A run under -finite takes a formula of its own, with weak next among its
// operators.
TEST_P(RandomFormulas, TranslateToWellFormedClauseSets) {
  const unsigned seed = GetParam();
  formula_generator gen(seed, formulas_drawn());
  drawing finite_drawn = formulas_drawn();
  finite_drawn.finite = true;
  formula_generator finite_gen(seed + 1000, finite_drawn);
  for (int f = 0; f < kFormulasPerSeed; f++) {
    const std::string infinite_formula = gen.next({.blanks = true, .layout = true});
    const std::string finite_formula = finite_gen.next({.blanks = true, .layout = true});
    for (int k = 0; k < kRunsPerFormula; k++) {
      // Walks through all option sets in turn across the formulas of a seed,
      // starting each seed elsewhere.
      const int combination = (seed * 37 + f * kRunsPerFormula + k) % kCombinations;
      CliRun run;
      run.args = drawn_option_set(combination);
      const bool finite = std::find(run.args.begin(), run.args.end(), "-finite") != run.args.end();
      const std::string &formula = finite ? finite_formula : infinite_formula;
      const bool ppi_only = gen.chance(10);
      const bool verbose = gen.chance(10);  // exercises the trace printers
      if (ppi_only) run.args.push_back("-ppi_only");
      if (verbose) run.args.insert(run.args.end(), {"-v", std::to_string(2 + gen.below(5))});
      switch (gen.below(3)) {
        case 0: run.args.insert(run.args.end(), {"-f", formula}); break;
        case 1: run.args.insert(run.args.end(), {"-i", "@in"}), run.file_input = formula; break;
        default: run.stdin_text = formula; break;
      }
      run.args.insert(run.args.end(), {"-o", "@out"});

      const CliResult result = run_cli(run);
      SCOPED_TRACE(describe(run));
      ASSERT_EQ(result.status, 0);
      ASSERT_EQ(result.err, "");
      if (!verbose) {
        ASSERT_EQ(result.out, "");
      }
      ASSERT_TRUE(result.file_exists);
      if (ppi_only) {
        ASSERT_EQ(result.file, "");
      } else {
        std::string lower = formula;
        for (char &c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        const bool capture = lower.find("nnv1") != std::string::npos;
        ASSERT_EQ(check_clause_set(result.file, capture ? "nnv_0" : "nnv0"), "") << result.file;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomFormulas, testing::Range(1u, 1u + SEPNF_RANDOM_SEEDS));

}  // namespace

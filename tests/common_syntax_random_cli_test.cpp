// Random formulas (random_formulas.h) written in the common syntax, with
// every spelling, the fewest brackets its precedence allows (sometimes
// more), and F, G, X run together with what follows them, each paired with
// the same formula written in the native syntax: both must give the same
// streams, status and clause set under every option set. Seeds are fixed,
// so a failure repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli.h"
#include "options.h"
#include "random_formulas.h"

namespace {

// Formulas over the operators the common syntax spells and its own.
drawing formulas_drawn() {
  return {.syntax = "common",
          .names = {"p", "q", "r", "s", "long_name_2"},
          .deepest = 6,
          .atoms = 15,
          .constants = 10,
          .repeats = 0,
          .past = 15};
}

// Every subset of the flags that the table draws in any subset, with every
// renaming mode.
const int kCombinations = drawn_option_set_count();
constexpr int kFormulasPerSeed = 20;
constexpr int kRunsPerFormula = 6;

class RandomCommonFormulas : public testing::TestWithParam<unsigned> {};

// A formula in the common syntax and its native twins, without and with
// -define.
struct twins {
  std::string common, native, native_defining;
};

// A run under -finite takes a formula of its own, with weak next among its
// operators.
TEST_P(RandomCommonFormulas, ReadAsTheirNativeTwins) {
  const unsigned seed = GetParam();
  formula_generator gen(seed, formulas_drawn());
  drawing finite_drawn = formulas_drawn();
  finite_drawn.finite = true;
  formula_generator finite_gen(seed + 1000, finite_drawn);
  // A first disjunction names the propositions in the same order in both
  // texts, whichever operand of a release the native text writes first.
  std::vector<drawn_formula> names;
  for (const std::string &name : formulas_drawn().names) names.push_back(named(name));
  auto written = [&](formula_generator &drawer) {
    const drawn_formula formula = node(TAND, {node(TOR, names), drawer.draw()});
    return twins{gen.write(formula, syntax_named("common"), {.blanks = true, .layout = true}),
                 gen.write(formula, syntax_named("native"), {}),
                 gen.write(formula, syntax_named("native"), {.define = true})};
  };
  for (int f = 0; f < kFormulasPerSeed; f++) {
    const twins infinite = written(gen);
    const twins finite = written(finite_gen);

    for (int k = 0; k < kRunsPerFormula; k++) {
      const int combination = (seed * 37 + f * kRunsPerFormula + k) % kCombinations;
      std::vector<std::string> options = drawn_option_set(combination);
      const bool define = std::find(options.begin(), options.end(), "-define") != options.end();
      const bool over_traces = std::find(options.begin(), options.end(), "-finite") != options.end();
      const twins &texts = over_traces ? finite : infinite;
      const std::string &common = texts.common;
      const std::string &twin = define ? texts.native_defining : texts.native;
      if (gen.chance(10)) options.push_back("-ppi_only");
      if (gen.chance(20)) options.insert(options.end(), {"-v", "1"});
      options.insert(options.end(), {"-o", "@out"});
      CliRun common_run{{"-syntax", "common"}, "", ""};
      CliRun native_run{{}, "", ""};
      switch (gen.below(3)) {
        case 0:
          common_run.args.insert(common_run.args.end(), {"-f", common});
          native_run.args.insert(native_run.args.end(), {"-f", twin});
          break;
        case 1:
          common_run.args.insert(common_run.args.end(), {"-i", "@in"});
          native_run.args.insert(native_run.args.end(), {"-i", "@in"});
          common_run.file_input = common;
          native_run.file_input = twin;
          break;
        default:
          common_run.stdin_text = common;
          native_run.stdin_text = twin;
          break;
      }
      common_run.args.insert(common_run.args.end(), options.begin(), options.end());
      native_run.args.insert(native_run.args.end(), options.begin(), options.end());
      const CliResult from_common = run_cli(common_run);
      const CliResult from_native = run_cli(native_run);
      std::string shown;
      for (const std::string &option : options) shown += option + " ";
      SCOPED_TRACE(shown + "| common: " + common + " | native: " + twin);
      ASSERT_EQ(from_native.status, 0);
      ASSERT_EQ(from_native.err, "");
      ASSERT_EQ(from_common.status, from_native.status);
      ASSERT_EQ(from_common.err, from_native.err);
      ASSERT_EQ(from_common.out, from_native.out);
      ASSERT_EQ(from_common.file, from_native.file);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomCommonFormulas, testing::Range(1u, 1u + SEPNF_RANDOM_SEEDS));

}  // namespace

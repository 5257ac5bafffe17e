// Every preprocessing pass must keep the meaning of the formula: random
// formulas are evaluated on many random ultimately periodic words before and
// after a pass, and the two must agree at every position of every word.
// Pure-literal elimination is the one pass allowed to weaken the formula: its
// result must hold wherever its input holds. Seeds are fixed, so a failure
// repeats, and its report names the formula, the pass and a word.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "evaluate.h"
#include "formulas.h"
#include "random_formulas.h"
#include "sepnf.h"

namespace {

// ---------------------------------------------------------------- the evaluator itself

// A word written as the letters true at each position ("ab" is a and b) with
// the position where the loop starts. The symbol table must know the names.
lasso word_of(const std::vector<std::string> &positions, size_t loop_start) {
  lasso word;
  word.loop_start = loop_start;
  for (const std::string &letters : positions) {
    std::vector<bool> row(numprops, false);
    for (char name : letters) row.at(st_InsertEntry(std::string(1, name).c_str())) = true;
    word.letters.push_back(row);
  }
  return word;
}

std::string truth_text(const std::vector<bool> &values) {
  std::string text;
  for (bool value : values) text += value ? 'T' : 'F';
  return text;
}

using Evaluator = RunStateTest;

TEST_F(Evaluator, ValuesAtEveryPositionOfALasso) {
  struct Case {
    const char *formula;
    std::vector<std::string> positions;
    size_t loop_start;
    const char *expected;
  };
  const Case cases[] = {
      {"true", {"", "a"}, 1, "TT"},
      {"false", {"", "a"}, 0, "FF"},
      {"a", {"", "a", "b"}, 1, "FTF"},
      {"!a", {"", "a", "b"}, 1, "TFT"},
      {"a & b & c", {"abc", "ab", "c"}, 0, "TFF"},
      {"a | b | c", {"", "b", "c"}, 0, "FTT"},
      {"a -> b", {"", "a", "ab", "b"}, 0, "TFTT"},
      {"a <- b", {"", "a", "ab", "b"}, 0, "TTTF"},
      {"a <-> b", {"", "a", "ab", "b"}, 0, "TFTF"},
      // next wraps from the last position to the loop start
      {"O a", {"", "a", ""}, 1, "TFT"},
      {"O O a", {"a", "", ""}, 1, "FFF"},
      {"<> a", {"a", ""}, 1, "TF"},
      {"<> a", {"", "", "a", ""}, 1, "TTTT"},
      {"[] a", {"", "a"}, 1, "FT"},
      {"[] a", {"a", "a", ""}, 1, "FFF"},
      {"[] <> b", {"", "b", ""}, 1, "TTT"},
      {"<> [] b", {"", "b", ""}, 1, "FFF"},
      {"<> [] b", {"", "b"}, 1, "TT"},
      // until needs its right operand some time; unless does not
      {"a U b", {"a", "a", "b"}, 2, "TTT"},
      {"a U b", {"a", "", "b"}, 2, "FFT"},
      {"a U b", {"a"}, 0, "F"},
      {"a W b", {"a"}, 0, "T"},
      {"a W b", {"a", "", "b"}, 2, "FFT"},
      {"a U b", {"b", "a", "a"}, 1, "TFF"},
      {"a W b", {"b", "a", "a"}, 1, "TTT"},
      {"a U (b & O a)", {"a", "ab", ""}, 0, "FFF"},
      {"a U (b & O a)", {"a", "b", "a"}, 0, "TTT"},
      // past operators look back to the first position, which has no
      // position before it
      {"yesterday a", {"a", "", "a"}, 1, "FTF"},
      {"wyesterday a", {"", "a", ""}, 1, "TFT"},
      {"once a", {"", "a", ""}, 1, "FTT"},
      {"historically a", {"a", "", "a"}, 1, "TFF"},
      {"a since b", {"b", "a", "a"}, 1, "TTT"},
      {"a since b", {"b", "a", ""}, 2, "TTF"},
      {"a triggered b", {"b", "ab", "b"}, 2, "TTT"},
      {"a triggered b", {"b", "", "b"}, 2, "TFF"},
  };
  for (const Case &c : cases) {
    reset_run_state();
    for (const char *name : {"a", "b", "c"}) st_InsertEntry(name);
    tree *t = parse_formula(c.formula);
    ASSERT_EQ(numerrors, 0u) << c.formula;
    lasso word = word_of(c.positions, c.loop_start);
    EXPECT_EQ(truth_text(evaluate(t, word)), c.expected) << c.formula << " on " << lasso_text(word);
    release_tree(t);
  }
}

// A past value repeats with the loop only once the word is unrolled far
// enough; on a word that is not, the evaluator says so rather than answer.
TEST_F(Evaluator, PastOperatorsNeedTheLoopUnrolled) {
  st_InsertEntry("a");
  tree *t = parse_formula("once yesterday a");
  const lasso word = word_of({"a"}, 0);
  EXPECT_THROW(evaluate(t, word), std::logic_error);
  const lasso longer = unrolled_for(t, word);
  EXPECT_GE(longer.loop_start, 1u);
  EXPECT_EQ(truth_text(evaluate(t, longer)).substr(0, 2), "FT");
  release_tree(t);
}

// ---------------------------------------------------------------- random formulas and words

// ---------------------------------------------------------------- passes

using step = std::function<tree *(tree *)>;

tree *linearised(tree *t) { return linearise(t, 1); }
tree *nnf(tree *t) { return get_nnf(linearise(t, 1), 1); }
tree *simplified(tree *t) { return get_simp(nnf(t), 1); }

// Constant-propagation sweeps while they make progress.
tree *propagated(tree *t) {
  root = t;
  for (uint32_t before = numsimp - 1; numsimp != before;) {
    before = numsimp;
    do_constant_propagation();
  }
  return t;
}

// Prenex passes while they make progress, as the pipeline runs them.
tree *prenexed(tree *t) {
  for (uint32_t before = numprenex - 1; numprenex != before;) {
    before = numprenex;
    t = get_prenex(t);
  }
  return t;
}

tree *pure_literals(tree *t) {
  do_ple();
  return t;
}

// The whole pipeline on a linearised formula under one option set.
step pipeline(bool with_ple, bool with_simp, bool with_prenex, bool with_antiprenex) {
  return [=](tree *t) {
    ple = with_ple;
    simp = with_simp;
    prenex = with_prenex;
    antiprenex = with_antiprenex;
    return input_preprocessing(t);
  };
}

struct check {
  std::string name;
  step prepare;  // from the parsed formula to the pass's input
  step pass;
  bool weakens;  // the result need only hold where the input holds
  uint32_t first_seed = 0;
};

std::vector<check> checks() {
  std::vector<check> list = {
      {"Linearisation", [](tree *t) { return t; }, linearised, false},
      {"NegationNormalForm", linearised, [](tree *t) { return get_nnf(t, 1); }, false},
      {"SimplificationOfLinearised", linearised, [](tree *t) { return get_simp(t, 1); }, false},
      {"SimplificationOfNnf", nnf, [](tree *t) { return get_simp(t, 1); }, false},
      {"ConstantPropagationOfLinearised", linearised, propagated, false},
      {"ConstantPropagationOfSimplified", simplified, propagated, false},
      {"PrenexOfNnf", nnf, prenexed, false},
      {"PrenexOfSimplified", [](tree *t) { return propagated(simplified(t)); }, prenexed, false},
      {"AntiprenexOfNnf", nnf, get_antiprenex, false},
      {"AntiprenexOfSimplified", [](tree *t) { return propagated(simplified(t)); }, get_antiprenex,
       false},
      {"PureLiterals", linearised, pure_literals, true},
  };
  for (int flags = 0; flags < 16; flags++) {
    bool p = flags & 1, s = flags & 2, pre = flags & 4, anti = flags & 8;
    std::string name = "Pipeline";
    name += p ? "Ple" : "";
    name += s ? "Simp" : "";
    name += pre ? "Prenex" : "";
    name += anti ? "Antiprenex" : "";
    list.push_back({name, linearised, pipeline(p, s, pre, anti), p});
  }
  // Each check draws formulas of its own.
  for (size_t i = 0; i < list.size(); i++) list[i].first_seed = static_cast<uint32_t>(100 * (i + 1));
  return list;
}

// ---------------------------------------------------------------- the test

// The last seed draws formulas with past-time operators.
const uint32_t kSeedsPerCheck = 4;
const int kFormulasPerSeed = 60;
const int kWordsPerFormula = 100;

// The first disagreement between the formula before and after the pass on
// the words, or an empty string.
std::string first_disagreement(const check &c, const std::string &input, tree *t,
                               const std::string &before_text, const std::vector<lasso> &words,
                               const std::vector<std::vector<bool>> &before) {
  for (size_t w = 0; w < words.size(); w++) {
    const std::vector<bool> after = evaluate(t, words[w]);
    for (size_t i = 0; i < after.size(); i++) {
      if (after[i] == before[w][i] || (c.weakens && after[i])) continue;
      return "input:  " + input + "\nbefore: " + before_text + "\nafter:  " + formula_text(t) +
             "\nword:   " + lasso_text(words[w]) + "\nat position " + std::to_string(i) + ": before " +
             (before[w][i] ? "true" : "false") + ", after " + (after[i] ? "true" : "false");
    }
  }
  return "";
}

// Runs one check on one formula. Returns an empty string when the pass kept
// the meaning on every word, or else a report of the first disagreement.
std::string disagreement(const check &c, const std::string &input, std::mt19937 &rng) {
  reset_run_state();
  parse_formula(input);
  if (numerrors) return "syntax error in " + input;
  tree *t = c.prepare(root);
  root = t;
  std::vector<lasso> words;
  std::vector<std::vector<bool>> before;
  for (int n = 0; n < kWordsPerFormula; n++) {
    words.push_back(unrolled_for(t, random_word(rng)));
    before.push_back(evaluate(t, words.back()));
  }
  const std::string before_text = formula_text(t);
  t = c.pass(t);
  std::string report = first_disagreement(c, input, t, before_text, words, before);
  release_tree(t);
  return report;
}

void PrintTo(const check &c, std::ostream *out) { *out << c.name; }

class Meaning : public RunStateTestWithParam<check> {};

TEST_P(Meaning, KeptOnRandomFormulasAndWords) {
  const check &c = GetParam();
  for (uint32_t seed = c.first_seed; seed < c.first_seed + kSeedsPerCheck; seed++) {
    formula_generator formulas(seed, {.past = seed == c.first_seed + kSeedsPerCheck - 1 ? 30 : 0});
    std::mt19937 rng(seed);
    for (int n = 0; n < kFormulasPerSeed; n++) {
      const std::string report = disagreement(c, formulas.next(), rng);
      // One report is enough to reproduce a fault; the rest would repeat it.
      if (!report.empty()) FAIL() << c.name << ", seed " << seed << ", formula " << n << "\n" << report;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Passes, Meaning, ::testing::ValuesIn(checks()),
                         [](const ::testing::TestParamInfo<check> &info) { return info.param.name; });

}  // namespace

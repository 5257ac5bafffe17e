// Random formulas written in the common syntax, with every spelling, the
// fewest brackets its precedence allows (sometimes more), and F, G, X run
// together with what follows them, each paired with the same formula written
// fully bracketed in the native syntax: both must give the same streams,
// status and clause set under every option set. Seeds are fixed, so a
// failure repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cli.h"
#include "options.h"

namespace {

struct Node {
  std::string op;  // "" for an atom
  std::string atom;  // a name, "true" or "false"
  std::vector<Node> operands;
};

const std::vector<std::string> kNames = {"p", "q", "r", "s", "long_name_2"};
const std::vector<std::string> kPrefix = {"!", "X", "F", "G"};
const std::vector<std::string> kBinary = {"->", "<->", "|", "^", "&", "U", "W", "R", "M"};

const std::map<std::string, std::vector<std::string>> kSpellings = {
    {"true", {"true", "True", "TRUE", "1"}}, {"false", {"false", "False", "FALSE", "0"}},
    {"!", {"!", "~"}},  {"X", {"X"}},  {"F", {"F", "<>"}},  {"G", {"G", "[]"}},
    {"->", {"->", "=>", "-->"}},  {"<->", {"<->", "<=>", "<-->"}},  {"|", {"|", "||", "\\/"}},
    {"^", {"^", "xor"}},  {"&", {"&", "&&", "/\\"}},  {"U", {"U"}},  {"W", {"W"}},
    {"R", {"R", "V"}},  {"M", {"M"}}};

// Binding strength in the common syntax; higher binds tighter.
int level(const Node &node) {
  if (node.op.empty()) return 6;
  if (node.operands.size() == 1) return 5;
  if (node.op == "->" || node.op == "<->") return 0;
  if (node.op == "|") return 1;
  if (node.op == "^") return 2;
  if (node.op == "&") return 3;
  return 4;
}

bool groups_from_right(const Node &node) { return level(node) == 0 || level(node) == 4; }

bool word_char(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; }

struct Generator {
  std::mt19937 rng;

  explicit Generator(unsigned seed) : rng(seed) {}

  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  bool chance(int percent) { return below(100) < percent; }
  template <typename T>
  const T &pick(const std::vector<T> &items) { return items[below(items.size())]; }

  Node formula(int depth) {
    if (depth == 0 || chance(15)) {
      Node atom;
      atom.atom = chance(90) ? pick(kNames) : (chance(50) ? "true" : "false");
      return atom;
    }
    Node node;
    if (chance(35)) {
      node.op = pick(kPrefix);
      node.operands.push_back(formula(depth - 1));
    } else {
      node.op = pick(kBinary);
      node.operands.push_back(formula(depth - 1));
      node.operands.push_back(formula(depth - 1));
    }
    return node;
  }

  // Tokens of the common text: brackets only where precedence needs them,
  // and now and then where it does not.
  void common_tokens(const Node &node, std::vector<std::string> &tokens) {
    if (node.op.empty()) {
      if (node.atom == "true" || node.atom == "false") tokens.push_back(pick(kSpellings.at(node.atom)));
      else tokens.push_back(chance(15) ? "\"" + node.atom + "\"" : node.atom);
      return;
    }
    auto operand = [&](const Node &child, bool bracket) {
      bracket = bracket || chance(10);
      if (bracket) tokens.push_back("(");
      common_tokens(child, tokens);
      if (bracket) tokens.push_back(")");
    };
    if (node.operands.size() == 1) {
      tokens.push_back(pick(kSpellings.at(node.op)));
      operand(node.operands[0], level(node.operands[0]) < 5);
      return;
    }
    const Node &left = node.operands[0];
    const Node &right = node.operands[1];
    operand(left, level(left) < level(node) || (level(left) == level(node) && groups_from_right(node)));
    tokens.push_back(pick(kSpellings.at(node.op)));
    operand(right,
            level(right) < level(node) || (level(right) == level(node) && !groups_from_right(node)));
  }

  // Joins tokens with blanks where two words would run together, and
  // sometimes elsewhere; F, G or X runs into a following letter or `_` now
  // and then, which reads the same.
  std::string join(const std::vector<std::string> &tokens) {
    std::string text;
    for (size_t i = 0; i < tokens.size(); ++i) {
      const std::string &token = tokens[i];
      if (!text.empty()) {
        const bool words_meet = word_char(text.back()) && word_char(token[0]);
        const bool prefix_letter = i > 0 && (tokens[i - 1] == "F" || tokens[i - 1] == "G" ||
                                             tokens[i - 1] == "X");
        const bool may_glue = prefix_letter && (isalpha(static_cast<unsigned char>(token[0])) ||
                                                token[0] == '_');
        if (words_meet ? !(may_glue && chance(60)) : chance(50))
          text += pick(std::vector<std::string>{" ", " ", "\t", "\n", "\r\n"});
      }
      text += token;
    }
    return text;
  }
};

bool is_literal(const Node &node) {
  return node.op.empty() || (node.op == "!" && is_literal(node.operands[0]));
}

// The native twin. A release or strong release whose right operand is not a
// literal is read under -define as the negation of the dual operator over
// the negated operands (`a R b` as `!(!a U !b)`), which does not write `b`
// twice; `define` asks for that reading.
std::string native_text(const Node &node, bool define) {
  if (node.op.empty()) return node.atom;
  if (node.operands.size() == 1) {
    const std::map<std::string, std::string> prefix = {{"!", "~"}, {"X", "O"}, {"F", "<>"}, {"G", "[]"}};
    return "(" + prefix.at(node.op) + " " + native_text(node.operands[0], define) + ")";
  }
  const std::string left = native_text(node.operands[0], define);
  const std::string right = native_text(node.operands[1], define);
  if (node.op == "^") return "(~(" + left + " <-> " + right + "))";
  if ((node.op == "R" || node.op == "M") && define && !is_literal(node.operands[1])) {
    const char *dual = node.op == "R" ? " U " : " W ";
    return "(~((~" + left + ")" + dual + "(~" + right + ")))";
  }
  if (node.op == "R") return "(" + right + " W (" + left + " & " + right + "))";
  if (node.op == "M") return "(" + right + " U (" + left + " & " + right + "))";
  return "(" + left + " " + node.op + " " + right + ")";
}

// Every subset of the flags that the table draws in any subset, with every
// renaming mode.
const int kCombinations = drawn_option_set_count();
constexpr int kFormulasPerSeed = 20;
constexpr int kRunsPerFormula = 6;

class RandomCommonFormulas : public testing::TestWithParam<unsigned> {};

TEST_P(RandomCommonFormulas, ReadAsTheirNativeTwins) {
  const unsigned seed = GetParam();
  Generator gen(seed);
  // A first disjunction names the propositions in the same order in both
  // texts, whichever operand of a release the native text writes first.
  const std::string names = "(p | q | r | s | long_name_2) & ";
  for (int f = 0; f < kFormulasPerSeed; f++) {
    const Node formula = gen.formula(1 + gen.below(6));
    std::vector<std::string> tokens = {"(", "p", "|", "q", "||", "r", "\\/", "s", "|", "long_name_2",
                                       ")", "&&", "("};
    gen.common_tokens(formula, tokens);
    tokens.push_back(")");
    std::string common = gen.join(tokens);
    if (gen.chance(20)) common = "# a formula\n" + common;
    if (gen.chance(30)) common += gen.chance(50) ? " ." : ";";
    if (gen.chance(20)) common += " # to the end of the line\n";
    const std::string native = names + "(" + native_text(formula, false) + ")";
    const std::string native_defining = names + "(" + native_text(formula, true) + ")";

    for (int k = 0; k < kRunsPerFormula; k++) {
      const int combination = (seed * 37 + f * kRunsPerFormula + k) % kCombinations;
      std::vector<std::string> options = drawn_option_set(combination);
      const bool define = std::find(options.begin(), options.end(), "-define") != options.end();
      const std::string &twin = define ? native_defining : native;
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

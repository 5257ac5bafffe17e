// Unit tests of constant propagation on its own (the command line always runs
// it together with pure-literal elimination or simplification) and of the
// store invariants the rewrites must keep: parent links, and a position cell
// for every leaf and for no freed node.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "formulas.h"
#include "sepnf.h"

namespace {

using Propagation = RunStateTest;

size_t live_constant_cells(uint32_t constant) {
  const p_node *entry = find_prop(constant);
  size_t live = 0;
  for (const position *cell = entry ? entry->constant_positions : nullptr; cell; cell = cell->next) {
    if (cell->node) {
      EXPECT_EQ(cell->node->op, CONSTANT);
      live++;
    }
  }
  return live;
}

// The tree is consistent and no live constant cell refers to a node outside it.
void expect_consistent(const tree *t) {
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->parent, nullptr);
  size_t constants = 0;
  link_checks checks;
  checks.hashes = checks.owners = checks.polarities = false;
  checks.positions = true;
  checks.constant_leaves = &constants;
  EXPECT_TRUE(consistent_tree(t, 1, checks));
  EXPECT_EQ(constants, live_constant_cells(TRUE_INDEX) + live_constant_cells(FALSE_INDEX));
}

struct SweepCase {
  const char *formula;
  int sweeps;
  const char *expected;
  uint32_t steps;
};

const SweepCase sweep_cases[] = {
    // conjunction with true, disjunction with false: list removal
    {"a & true", 1, "a", 2},
    {"true & a & b", 1, "and(a,b)", 1},
    {"a | false", 1, "a", 2},
    {"false | a | b", 1, "or(a,b)", 1},
    // the newer true sorts second and waits; the conjunction becomes that true
    {"true & true", 1, "true", 2},
    {"true & true & a", 1, "and(true,a)", 1},
    {"true & true & a", 2, "a", 3},
    {"!(true & true)", 1, "not(true)", 2},
    {"!(true & true)", 2, "false", 3},
    // absorbing constants take their parent's place
    {"false & a", 1, "false", 1},
    {"true | a", 1, "true", 1},
    {"next true", 1, "true", 1},
    {"[] false", 1, "false", 1},
    {"<> true", 1, "true", 1},
    {"a W true", 1, "true", 1},
    // negation in place, then further up
    {"!true", 1, "false", 1},
    {"a | !false", 1, "true", 2},
    {"!!true", 1, "true", 2},
    // temporal binary operators
    {"true U b", 1, "sometime(b)", 1},
    {"a U true", 1, "true", 1},
    {"a U false", 1, "false", 1},
    {"false U b", 1, "b", 1},
    {"a W false", 1, "always(a)", 1},
    {"false W b", 1, "b", 1},
    // past operators: no law holds for yesterday true or weak yesterday
    // false, which differ at the first position
    {"yesterday true", 1, "yesterday(true)", 0},
    {"yesterday false", 1, "false", 1},
    {"wyesterday true", 1, "true", 1},
    {"wyesterday false", 1, "wyesterday(false)", 0},
    {"once true", 1, "true", 1},
    {"once false", 1, "false", 1},
    {"historically true", 1, "true", 1},
    {"historically false", 1, "false", 1},
    {"a since true", 1, "true", 1},
    {"a since false", 1, "false", 1},
    {"true since b", 1, "once(b)", 1},
    {"false since b", 1, "b", 1},
    {"a triggered true", 1, "true", 1},
    {"a triggered false", 1, "false", 1},
    {"true triggered b", 1, "b", 1},
    {"false triggered b", 1, "historically(b)", 1},
    // implication
    {"a -> false", 1, "not(a)", 1},
    {"(a & b) -> false", 1, "not(and(a,b))", 1},
    {"false -> b", 1, "true", 1},
    {"true -> b", 1, "b", 1},
    {"a -> true", 1, "true", 1},
    // propagation upwards through records that are replaced on the way
    {"(a | true) & b", 1, "b", 3},
    {"next (a | true) | c", 1, "true", 3},
    {"[] (false & a) -> c", 1, "true", 3},
    {"c & !(a -> true)", 1, "false", 3},
    {"<> (true U b)", 1, "sometime(sometime(b))", 1},
    // a constant that is the whole formula stays
    {"true", 1, "true", 0},
    {"false", 2, "false", 0},
};

TEST_F(Propagation, SweepsRewriteByTheParentsOperator) {
  for (const SweepCase &c : sweep_cases) {
    SetUp();
    tree *t = linearised(c.formula);
    for (int i = 0; i < c.sweeps; i++) do_constant_propagation();
    EXPECT_EQ(formula_text(t), c.expected) << c.formula;
    EXPECT_EQ(numsimp, c.steps) << c.formula;
    expect_consistent(t);
    release_tree(t);
  }
}

TEST_F(Propagation, DeletedOperandsLeaveTheSymbolTable) {
  tree *t = linearised("false -> (b & c)");
  do_constant_propagation();
  EXPECT_EQ(formula_text(t), "true");
  for (uint32_t index : {3u, 4u}) {
    const p_node *entry = find_prop(index);
    EXPECT_EQ(entry->occurrences, 0u);
    EXPECT_EQ(entry->positive, 0u);
    EXPECT_EQ(entry->positive_positions, nullptr);
  }
  release_tree(t);
}

TEST_F(Propagation, NegatedAntecedentKeepsItsSubtree) {
  tree *t = linearised("(a U b) -> false");
  do_constant_propagation();
  ASSERT_EQ(formula_text(t), "not(until(a,b))");
  EXPECT_EQ(t->polarity, 0);  // a new negation has no polarity yet
  EXPECT_EQ(find_prop(3)->negative, 1u);
  EXPECT_EQ(find_prop(4)->negative, 1u);
  expect_consistent(t);
  release_tree(t);
}

TEST_F(Propagation, OccurrencesOfTheTwoConstantsInOneFormula) {
  tree *t = linearised("(true & a) | (false & b) | c");
  do_constant_propagation();
  EXPECT_EQ(formula_text(t), "or(a,c)");  // the conjunction with false became false and left the list
  EXPECT_EQ(numsimp, 4u);
  expect_consistent(t);
  release_tree(t);
}

TEST_F(Propagation, UnknownParentIsReportedAndLeftAlone) {
  st_InsertEntry("true");
  st_InsertEntry("b");
  tree *occurrence = tree_op(new_tree(), CONSTANT);
  tree *b = tree_op(new_tree(), PROPOSITION);
  b->index = 3;
  tree *parent = create_tree(TIFF, occurrence, b, nullptr);
  char expected[128];
  for (bool truth : {true, false}) {
    occurrence->index = truth ? 0 : 1;
    testing::internal::CaptureStdout();
    if (truth) do_truth_propagation(occurrence, parent);
    else do_falsity_propagation(occurrence, parent);
    fflush(stdout);
    snprintf(expected, sizeof expected, "\n Unknow operator: %s propagation, %p, 265",
             truth ? "truth" : "falsity", static_cast<void *>(parent));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    EXPECT_EQ(parent->op, TIFF);
    EXPECT_EQ(parent->first, occurrence);
  }
  EXPECT_EQ(numsimp, 0u);
  release_tree(parent);
}

TEST_F(Propagation, MissingOccurrenceOrParentDoesNothing) {
  tree *t = linearised("a U b");
  do_truth_propagation(nullptr, t);
  do_falsity_propagation(t->first, nullptr);
  // a parent link that does not lead back to the occurrence changes nothing
  tree *stray = tree_op(new_tree(), CONSTANT);
  do_truth_propagation(stray, t);
  do_falsity_propagation(stray, t);
  EXPECT_EQ(formula_text(t), "until(a,b)");
  EXPECT_EQ(numsimp, 0u);
  free_node(stray);
  release_tree(t);
}

TEST_F(Propagation, LongConjunctionOfTruthsEmptiesOneCellPerSweep) {
  std::string text = "a";
  const int n = 2000;
  for (int i = 0; i < n; i++) text += " & true";
  tree *t = linearised(text);
  int sweeps = 0;
  while (t->op != PROPOSITION && sweeps <= n) {
    do_constant_propagation();
    sweeps++;
  }
  EXPECT_EQ(sweeps, n);
  EXPECT_EQ(numsimp, static_cast<uint32_t>(n + 1));
  expect_consistent(t);
  release_tree(t);
}

// ---------------------------------------------------------------- rounds

// Conjuncts or disjuncts joined by `op`, numbered from 1 to n through `item`.
std::string joined(int n, const char *op, const std::function<std::string(int)> &item) {
  std::string text;
  for (int i = 1; i <= n; i++) text += (i > 1 ? std::string(" ") + op + " " : "") + item(i);
  return text;
}

std::string numbered(const char *name, int i) { return name + std::to_string(i); }

// Operands that no round touches, to make a list long.
std::string untouched(int n) {
  return joined(n, "&", [](int i) { return "(" + numbered("z", i) + " U !" + numbered("z", i) + ")"; });
}

struct RoundCase {
  const char *name;
  std::string formula;
};

// Long lists, where the sweeps keep what they know about the order from one
// round to the next: operands that turn into constants one round after the
// other, many at once, behind constants that wait, and in disjunctions.
std::vector<RoundCase> round_cases() {
  return {
      {"chain", "x0 & " + joined(40, "&", [](int i) {
         return "(!" + numbered("x", i - 1) + " | " + numbered("x", i) + ")";
       })},
      {"chain behind truths", "true & true & x0 & " + joined(30, "&", [](int i) {
         return "(!" + numbered("x", i - 1) + " | " + numbered("x", i) + ")";
       })},
      {"responses", joined(24, "&", [](int i) {
         return "[](" + numbered("a", i) + " -> <> " + numbered("b", i) + ")";
       })},
      {"waiting truths", "p & " + joined(24, "&", [](int) { return std::string("true"); })},
      {"turns true behind truths", "true & true & (x | y) & " + untouched(16)},
      {"leaf turns true behind a literal", "q & p & (!p | x) & (r U !q) & " + untouched(16)},
      {"turns true and leaves first", "(x | y) & " + untouched(16) + " & (w -> r)"},
      {"truths and falsities", "(u | true) & (false -> r) & (w & false) & " + untouched(16)},
      {"falsities in a disjunction", "!(false | false | (x & q) | " + joined(16, "|", [](int i) {
         return "(" + numbered("z", i) + " U !" + numbered("z", i) + ")";
       }) + ")"},
      {"nested long lists", "(" + untouched(16) + " & (x | y)) | (" + joined(18, "|", [](int i) {
         return "!" + numbered("c", i);
       }) + ")"},
      // Rounds that change an operand of a long list in place, so that the
      // simplification of the next round has to look at the list again.
      {"operand rewritten in place", "(m U (k & n)) & (!n | w) & " + untouched(16)},
      {"operand to flatten", "(b | (t & (c | d))) & (!t | e) & " + untouched(16)},
      {"operand turns into a duplicate", "b & (b | (t & b)) & (!t | e) & " + untouched(16)},
      {"waiting truths behind a chain", joined(20, "&", [](int) { return std::string("true"); }) +
                                            " & x0 & (!x0 | x1) & (!x1 | x2) & " + untouched(16)},
      // Operands of a long list rewritten into other formulas, which find
      // their places by key, and one whose new key another operand has.
      {"operands rewritten into other formulas", joined(16, "&", [](int i) {
         const std::string z = numbered("z", i);
         const std::string kinds[] = {"(true -> O " + z + ")", "(" + z + " & true)", "<>(" + z + " | false)",
                                      "(false W " + z + ")", "(" + z + " U true)", "[](" + z + " | false)"};
         return kinds[i % 6];
       }) + " & " + untouched(16)},
      {"operand rewritten into a duplicate", "(z1 & true) & z1 & (true -> O z2) & " + untouched(16)},
      // Several rewritten into one formula that operands at their places
      // already are, before, between and after them: a stable sort keeps
      // them in the order they stood.
      {"operands rewritten into duplicates", "(true -> O z1) & O z1 & (O z1 | false) & O z1 & (true -> O z1) & " +
                                                 untouched(16) + " & (false W O z1) & O z1 & (true -> O z1)"},
      // Rewritten into another formula, then into a constant before the list
      // is sorted again.
      {"operand rewritten, then true", "(true -> (z3 U true)) & (true -> [](x | true)) & (true -> O z4) & " +
                                           untouched(16)},
      // ○□a appears only once the operand is simplified, after the rule of ○
      // was looked at: the node must not be marked settled.
      {"rule that applies once its operand is simplified",
       "O([]a & []a) & <>!a & (!p | x) & " + untouched(16)},
  };
}

// The option sets and verbosities the rounds run with: without reports a
// sweep sets waiting constants aside, and with -simp each round simplifies.
struct RoundSetting {
  bool simplifying;
  int32_t verbosity;
};

const RoundSetting kRoundSettings[] = {{false, 3}, {false, 0}, {true, 3}, {true, 0}};

struct RoundResult {
  std::string formula;
  uint32_t steps;
  uint32_t removed;
  std::string reports;
  std::vector<uint32_t> hashes;
};

// The stored hash of every node and operand list, in print order.
std::vector<uint32_t> stored_hashes(const tree *t) {
  std::vector<uint32_t> hashes;
  std::vector<const tree *> pending{t};
  while (!pending.empty()) {
    const tree *node = pending.back();
    pending.pop_back();
    if (!node) continue;
    hashes.push_back(node->index);
    if (node->operands) hashes.push_back(node->operands->hash);
    pending.push_back(node->second);
    pending.push_back(node->first);
    for (const formulalist *cell = node->operands; cell; cell = cell->next) pending.push_back(cell->formula);
  }
  return hashes;
}

RoundResult round_result() {
  return RoundResult{formula_text(root), numsimp, numple, testing::internal::GetCapturedStdout(),
                     stored_hashes(root)};
}

// Reads TEXT into a fresh run under SETTING, with the reports captured.
void start_rounds(const std::string &text, RoundSetting setting) {
  reset_run_state();
  linearised(text);
  ple = 1;
  simp = setting.simplifying;
  verbose = setting.verbosity;
  testing::internal::CaptureStdout();
}

RoundResult pipeline_rounds(const std::string &text, RoundSetting setting) {
  start_rounds(text, setting);
  root = input_preprocessing(root);
  RoundResult result = round_result();
  release_tree(root);
  return result;
}

// The same rounds through the public passes, which start afresh each time.
void sweep_afresh() {
  do_constant_propagation();
  print_out("CONSTANT PROPAGATION");
}

void simplify_afresh() {
  root = get_simp(root, 1);
  print_out("SIMPLIFICATION");
}

RoundResult fresh_rounds(const std::string &text, RoundSetting setting) {
  start_rounds(text, setting);
  uint32_t baseline = numsimp;
  bool first_cycle = true;
  do_ple();
  print_out("PLE");
  for (;;) {
    sweep_afresh();
    if (setting.simplifying) {
      if (first_cycle) {
        root = get_nnf(root, 1);
        print_out("NNF");
        simplify_afresh();
        sweep_afresh();
      }
      simplify_afresh();
      sweep_afresh();
      first_cycle = false;
    }
    if (numsimp <= baseline) break;
    baseline = numsimp;
    do_ple();
    print_out("PLE");
  }
  if (!setting.simplifying) {
    root = get_nnf(root, 1);
    print_out("NNF");
  }
  RoundResult result = round_result();
  release_tree(root);
  return result;
}

TEST_F(Propagation, RoundsThatRememberListOrderMatchRoundsThatStartAfresh) {
  for (const RoundSetting setting : kRoundSettings) {
    for (const RoundCase &c : round_cases()) {
      const std::string name = std::string(c.name) + (setting.simplifying ? ", -simp" : "") +
                               ", -v " + std::to_string(setting.verbosity);
      const RoundResult remembered = pipeline_rounds(c.formula, setting);
      const RoundResult fresh = fresh_rounds(c.formula, setting);
      EXPECT_EQ(remembered.formula, fresh.formula) << name;
      EXPECT_EQ(remembered.steps, fresh.steps) << name;
      EXPECT_EQ(remembered.removed, fresh.removed) << name;
      EXPECT_EQ(remembered.reports, fresh.reports) << name;
      EXPECT_EQ(remembered.hashes, fresh.hashes) << name;
      EXPECT_GT(remembered.steps, 0u) << name;
    }
  }
}

// A long list keeps its order from one sort to the next, and each sort
// leaves it as a stable sort of it would: operands rewritten into other
// keys, many of them one key (as where structural hashes collide), one or
// more into constants, some rewritten twice, between two sorts.
TEST_F(Propagation, KeptListOrderIsThatOfAStableSort) {
  std::mt19937 random(36);
  auto below = [&random](uint32_t n) { return uint32_t(random() % n); };
  for (int trial = 0; trial < 300; trial++) {
    reset_run_state();
    linearised(joined(40, "&", [](int i) { return "O " + numbered("a", i); }));
    std::vector<tree *> operands;
    for (formulalist *cell = root->operands; cell; cell = cell->next) operands.push_back(cell->formula);
    for (tree *operand : operands) operand->index = below(6);
    sort_operands(root);
    for (int sort = 0; sort < 6; sort++) {
      const uint32_t changes = 1 + below(trial % 3 ? 4 : 12);
      for (uint32_t change = 0; change < changes; change++) {
        tree *operand = operands[below(uint32_t(operands.size()))];
        if (operand->op == CONSTANT) continue;
        if (below(8) == 0) become_constant(operand, below(2) ? TRUE_INDEX : FALSE_INDEX);
        else operand->index = below(6);
        rewritten(operand);
      }
      std::vector<tree *> expected;
      for (formulalist *cell = root->operands; cell; cell = cell->next) expected.push_back(cell->formula);
      std::stable_sort(expected.begin(), expected.end(),
                       [](const tree *a, const tree *b) { return order_key(a) < order_key(b); });
      sort_operands(root);
      std::vector<tree *> sorted;
      for (formulalist *cell = root->operands; cell; cell = cell->next) sorted.push_back(cell->formula);
      ASSERT_EQ(sorted, expected) << "trial " << trial << ", sort " << sort;
    }
    release_tree(root);
    root = nullptr;
  }
}

// Prenex over nested lists of one operator, as negation normal form leaves
// x0 -> (x1 -> ...) or x0 & ~~(x1 & ~~...) (the reader makes a & (b & c) one
// list): the levels that have nothing to merge are gathered into one list,
// and a merge of always, sometime, until or unless operands still happens at
// the level where the operands first meet, counted there, with or without
// constants in the formula.
TEST_F(Propagation, PrenexOfChainsMergesWhereOperandsMeet) {
  struct Case {
    const char *formula;
    const char *expected;
    uint32_t steps;
  };
  const Case cases[] = {
      {"a -> (b -> (c -> d))", "or(d,not(a),not(b),not(c))", 0},
      {"a & ~~(b & ~~(c & d))", "and(a,b,c,d)", 0},
      {"a & ~~([]b & ~~(c & []d))", "and(a,c,always(and(b,d)))", 1},
      {"[]a & ~~([]b & ~~([]c & d))", "and(d,always(and(a,b,c)))", 2},
      {"<>a | ~~(<>b | ~~(c | ~~(<>d | e)))", "or(c,e,sometime(or(a,b,d)))", 2},
      {"(a U e) & ~~(b & ~~((c U e) & d))", "and(b,d,until(and(a,c),e))", 1},
      {"(e U a) | ~~(b | ~~(d | (e U c)))", "or(b,d,until(e,or(a,c)))", 1},
      {"(a U e) & ~~(b & ~~((c W e) & d))", "and(b,d,until(a,e),unless(c,e))", 0},
      {"a & ~~(b & ~~(c & ~~(true & []d)))", "and(true,a,b,c,always(d))", 0},
      {"(true U e) & ~~(b & ~~(c & (a U e)))", "and(b,c,until(and(true,a),e))", 1},
  };
  for (const Case &c : cases) {
    SetUp();
    tree *t = get_nnf(linearised(c.formula), 1);
    const uint32_t before = numprenex;
    t = get_prenex(t);
    EXPECT_EQ(formula_text(t), c.expected) << c.formula;
    EXPECT_EQ(numprenex - before, c.steps) << c.formula;
    expect_consistent(t);
    EXPECT_EQ(t->operands->hash, hash_list(t->operands)) << c.formula;
    release_tree(t);
  }
}

}  // namespace

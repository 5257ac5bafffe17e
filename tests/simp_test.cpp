// Simplification: every rule with its count of steps, which operand the list
// simplifier keeps, the complement test in both orders, symbol-table effects,
// and long operand lists.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "formulas.h"
#include "sepnf.h"

namespace {

class Simp : public RunStateTest {
 protected:
  // Parses and linearises, optionally puts the formula into negation normal
  // form, simplifies it and returns it with the number of steps counted.
  tree *simplify(const char *formula, bool nnf, uint32_t *steps) {
    tree *t = linearised(formula);
    if (nnf) t = get_nnf(t, 1);
    uint32_t before = numsimp;
    t = get_simp(t, 1);
    *steps = numsimp - before;
    return t;
  }
};

TEST_F(Simp, RulesAndTheirStepCounts) {
  struct Case {
    const char *input;
    bool nnf;
    const char *expected;
    uint32_t steps;
  };
  const Case cases[] = {
      {"a", true, "a", 0},
      {"true", true, "true", 0},
      {"a & a", true, "a", 2},
      {"a & ~a", true, "false", 2},
      {"a | ~a | b", true, "true", 2},
      {"a & b & a", true, "and(a,b)", 1},
      {"a & ~(b | d)", true, "and(a,not(b),not(d))", 1},
      {"a & ~(b | ~a)", true, "and(a,not(b))", 2},
      {"O a & O ~a", true, "false", 2},
      {"O ~a | O a", true, "true", 2},
      {"[][]a", true, "always(a)", 1},
      {"<><>a", true, "sometime(a)", 1},
      {"[]<>[]a", true, "sometime(always(a))", 1},
      {"<>[]<>a", true, "always(sometime(a))", 1},
      {"<>(a U b)", true, "sometime(b)", 2},
      {"[](a W b)", true, "always(or(a,b))", 1},
      {"O[]a", true, "always(next(a))", 0},
      {"O O []a", true, "next(always(next(a)))", 0},
      {"a U a", true, "a", 1},
      {"a U ~a", true, "sometime(not(a))", 1},
      {"~a U a", true, "sometime(a)", 1},
      {"a U <>b", true, "sometime(b)", 1},
      {"a W a", true, "a", 1},
      {"a W ~a", true, "true", 1},
      {"~a W a", true, "true", 1},
      {"[]a W b", true, "or(b,always(a))", 1},
      {"[][][]a U [][]a", true, "always(a)", 4},
      {"once once a", true, "once(a)", 1},
      {"once historically once a", true, "historically(once(a))", 1},
      {"once (a since b)", true, "once(b)", 2},
      {"historically historically a", true, "historically(a)", 1},
      {"historically once historically a", true, "once(historically(a))", 1},
      {"a since a", true, "a", 1},
      {"a since once b", true, "once(b)", 1},
      {"a since ~a", true, "once(not(a))", 1},
      {"~a since a", true, "once(a)", 1},
      {"a triggered a", true, "a", 1},
      {"a triggered historically b", true, "historically(b)", 1},
      {"a triggered ~a", true, "historically(not(a))", 1},
      // No law of next holds for yesterday at the first position.
      {"yesterday yesterday a", true, "yesterday(yesterday(a))", 0},
      {"~yesterday a", true, "wyesterday(not(a))", 0},
      {"a -> a", false, "true", 1},
      {"a -> b", false, "imply(a,b)", 0},
      {"~~a", false, "a", 0},
      {"~true", false, "false", 0},
      // The negation is looked at before its operand collapses.
      {"~(a & ~a)", false, "not(false)", 2},
  };
  for (const Case &c : cases) {
    SetUp();
    uint32_t steps = 0;
    tree *result = simplify(c.input, c.nnf, &steps);
    EXPECT_EQ(formula_text(result), c.expected) << c.input;
    EXPECT_EQ(steps, c.steps) << c.input;
    EXPECT_TRUE(consistent_tree(result, 1)) << c.input;
    release_tree(result);
  }
}

// Every rule of every operator's table has a case, keyed by the rule's
// name, whose root it is the first rule to apply to: the settled test then
// does not settle the root, and simplifying rewrites it. A rule without a
// case fails, named, so that a new rule comes with one. Where no rule
// applies (no name), the settled test settles the node.
TEST_F(Simp, EveryRuleKeepsTheNodeItAppliesToUnsettled) {
  struct Case {
    uint32_t op;       // the operator at the root
    const char *rule;  // the rule that applies first; null where none does
    const char *input;
  };
  const Case cases[] = {
      {TNOT, "double negation", "~~a"},
      {TNOT, "negated constant", "~true"},
      {TNOT, "negated constant", "~false"},
      {TNOT, nullptr, "~a"},
      {TNOT, nullptr, "~(a & b)"},
      {TIMPLY, "implication of itself", "(a & b) -> (a & b)"},
      {TIMPLY, nullptr, "a -> b"},
      {TNEXT, "next of always", "O[]a"},
      {TNEXT, nullptr, "O<>a"},
      {TALWAYS, "always of always", "[][]a"},
      {TALWAYS, "always sometime always", "[]<>[]a"},
      {TALWAYS, "always of unless", "[](a W b)"},
      {TALWAYS, nullptr, "[]<>a"},
      {TALWAYS, nullptr, "[](a U b)"},
      {TSOMETIME, "sometime of sometime", "<><>a"},
      {TSOMETIME, "sometime always sometime", "<>[]<>a"},
      {TSOMETIME, "sometime of until", "<>(a U b)"},
      {TSOMETIME, nullptr, "<>[]a"},
      {TSOMETIME, nullptr, "<>(a W b)"},
      {TUNTIL, "until of equals", "a U a"},
      {TUNTIL, "until of equals", "<>a U <>a"},
      {TUNTIL, "until of sometime", "a U <>b"},
      {TUNTIL, "until of complements", "a U ~a"},
      {TUNTIL, "until of complements", "~a U a"},
      {TUNTIL, nullptr, "a U b"},
      {TUNTIL, nullptr, "[]a U ~b"},
      {TUNLESS, "unless of equals", "a W a"},
      {TUNLESS, "unless of complements", "a W ~a"},
      {TUNLESS, "unless of complements", "~a W a"},
      {TUNLESS, "unless of always", "[]a W b"},
      {TUNLESS, nullptr, "a W b"},
      {TUNLESS, nullptr, "a W []b"},
      {TONCE, "once of once", "once once a"},
      {TONCE, "once historically once", "once historically once a"},
      {TONCE, "once of since", "once (a since b)"},
      {TONCE, nullptr, "once historically a"},
      {THISTORICALLY, "historically of historically", "historically historically a"},
      {THISTORICALLY, "historically once historically", "historically once historically a"},
      {THISTORICALLY, nullptr, "historically once a"},
      {TSINCE, "since of equals", "a since a"},
      {TSINCE, "since of once", "a since once b"},
      {TSINCE, "since of complements", "a since ~a"},
      {TSINCE, "since of complements", "~a since a"},
      {TSINCE, nullptr, "a since b"},
      {TTRIGGERED, "triggered of equals", "a triggered a"},
      {TTRIGGERED, "triggered of historically", "a triggered historically b"},
      {TTRIGGERED, "triggered of complements", "a triggered ~a"},
      {TTRIGGERED, nullptr, "a triggered b"},
      {TYESTERDAY, nullptr, "yesterday yesterday a"},
      {TWEAK_YESTERDAY, nullptr, "wyesterday a"},
  };
  std::set<std::string> seen;
  for (const Case &c : cases) {
    SetUp();
    tree *t = linearised(c.input);
    ASSERT_EQ(t->op, c.op) << c.input;
    const std::span<const simp_rule> rules = simp_rules_of(t->op);
    size_t first = 0;
    while (first < rules.size() && !rules[first].applies(t)) first++;
    const bool applies = c.rule != nullptr;
    EXPECT_STREQ(first < rules.size() ? rules[first].name : "no rule", applies ? c.rule : "no rule")
        << c.input;
    EXPECT_EQ(rules_done(t), !applies) << c.input;
    if (applies) seen.insert(c.rule);
    const std::string before = formula_text(t);
    tree *result = get_simp(t, 1);
    EXPECT_EQ(formula_text(result) != before, applies) << c.input;
    release_tree(result);
  }
  std::set<std::string> names;
  for (const operator_facts &row : operator_table)
    for (const simp_rule &rule : simp_rules_of(row.code)) {
      EXPECT_TRUE(names.insert(rule.name).second) << "two rules named " << rule.name;
      EXPECT_TRUE(seen.count(rule.name))
          << "rule \"" << rule.name << "\" of " << row.word << " has no case";
    }
  EXPECT_EQ(seen.size(), names.size()) << "a case names a rule no table has";
}

TEST_F(Simp, ComplementaryPairRemovesItsPositions) {
  uint32_t steps;
  tree *result = simplify("a & ~a & b", true, &steps);
  EXPECT_EQ(formula_text(result), "false");
  for (const char *name : {"a", "b"}) {
    p_node *entry = entry_named(name);
    EXPECT_EQ(entry->occurrences, 0u) << name;
    EXPECT_EQ(entry->positive + entry->negative, 0u) << name;
    EXPECT_EQ(entry->positive_positions, nullptr) << name;
    EXPECT_EQ(entry->negative_positions, nullptr) << name;
  }
  EXPECT_EQ(countprops(), 0u);
  p_node *falsity = find_prop(FALSE_INDEX);
  ASSERT_NE(falsity, nullptr);
  ASSERT_EQ(live_cells(falsity->constant_positions), 1u);
  EXPECT_EQ(falsity->constant_positions->node, result);
  release_tree(result);
}

TEST_F(Simp, ConstantTurnedIntoTheOtherConstantLeavesItsOldList) {
  tree *falsity = registered_constant(1);
  tree *negation = unary(TNOT, registered_constant(1));
  formulalist *result = simplify_list(list_of({falsity, negation}), TOR);
  ASSERT_EQ(formulas_of(result), std::vector<tree *>{falsity});
  EXPECT_EQ(formula_text(falsity), "true");
  EXPECT_EQ(live_cells(find_prop(FALSE_INDEX)->constant_positions), 0u);
  ASSERT_EQ(live_cells(find_prop(TRUE_INDEX)->constant_positions), 1u);
  EXPECT_EQ(find_prop(TRUE_INDEX)->constant_positions->node, falsity);
  release_list(result);
}

TEST_F(Simp, ImplicationOfEqualsLeavesNoPositions) {
  uint32_t steps;
  tree *result = simplify("a -> a", false, &steps);
  EXPECT_EQ(entry_named("a")->occurrences, 0u);
  EXPECT_EQ(live_cells(find_prop(TRUE_INDEX)->constant_positions), 1u);
  release_tree(result);
}

TEST_F(Simp, TheLaterOfTwoEqualOperandsIsKept) {
  tree *t = linearised("a & a & b");
  tree *second_a = t->operands->next->formula;
  get_simp(t, 1);
  ASSERT_EQ(formula_text(t), "and(a,b)");
  EXPECT_EQ(t->operands->formula, second_a);
  release_tree(t);
}

TEST_F(Simp, FlattenedOperandsComeBeforeWaitingOperandsWithTheSameKey) {
  // and(a1, c) flattened in front of a2: a1 is compared first and dropped.
  tree *a1 = named_prop("a");
  tree *a2 = named_prop("a");
  tree *nested = list_node(TAND, {a1, named_prop("c")});
  uint32_t before = numsimp;
  formulalist *result = simplify_list(list_of({nested, a2}), TAND);
  EXPECT_EQ(numsimp - before, 2u);
  std::vector<tree *> kept = formulas_of(result);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0], a2);
  EXPECT_EQ(formula_text(kept[1]), "c");
  EXPECT_EQ(result->hash, hash_list(result));
  release_list(result);
}

TEST_F(Simp, OperandsBeforeTheFirstNestedNodeKeepTheirOrder) {
  // a1 and b keep their places ahead of the flattened operands, so a1 is
  // compared last and is the duplicate that goes.
  tree *a1 = named_prop("a");
  tree *a2 = named_prop("a");
  tree *nested = list_node(TOR, {named_prop("d"), a2});
  uint32_t before = numsimp;
  formulalist *result = simplify_list(list_of({a1, named_prop("b"), nested}), TOR);
  EXPECT_EQ(numsimp - before, 2u);
  std::vector<tree *> kept = formulas_of(result);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0], a2);
  EXPECT_EQ(formula_text(kept[1]), "d");
  EXPECT_EQ(formula_text(kept[2]), "b");
  release_list(result);
}

TEST_F(Simp, NextComplementsAreFoundInEitherOrder) {
  for (bool negated_first : {false, true}) {
    SetUp();
    tree *plain = unary(TNEXT, named_prop("a"));
    tree *negated = unary(TNEXT, unary(TNOT, named_prop("a")));
    formulalist *of_negated = list_of({negated});
    formulalist *of_plain = list_of({plain});
    EXPECT_EQ(complement_occurs_in(plain, of_negated), 1);
    EXPECT_EQ(complement_occurs_in(negated, of_plain), 1);
    free_cell(of_negated);
    free_cell(of_plain);
    std::vector<tree *> order =
        negated_first ? std::vector<tree *>{negated, plain} : std::vector<tree *>{plain, negated};
    uint32_t before = numsimp;
    formulalist *result = simplify_list(list_of(order), TAND);
    EXPECT_EQ(numsimp - before, 1u);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->next, nullptr);
    EXPECT_EQ(formula_text(result->formula), "false");
    release_list(result);
  }
}

TEST_F(Simp, ComplementAndMembershipTests) {
  tree *a = named_prop("a");
  tree *not_a = unary(TNOT, named_prop("a"));
  tree *b = named_prop("b");
  tree *next_b = unary(TNEXT, named_prop("b"));
  formulalist *list = list_of({b, not_a});
  // Probes, and the list of a next over b.
  tree *other_b = named_prop("b");
  tree *not_b = unary(TNOT, named_prop("b"));
  tree *not_next_b = unary(TNOT, next_b);
  formulalist *of_next_b = list_of({unary(TNEXT, named_prop("b"))});
  tree *not_a_again = unary(TNOT, named_prop("a"));
  EXPECT_EQ(complement_occurs_in(a, list), 1);
  EXPECT_EQ(complement_occurs_in(other_b, list), 0);
  EXPECT_EQ(complement_occurs_in(not_b, list), 1);
  EXPECT_EQ(complement_occurs_in(next_b, list), 0);
  EXPECT_EQ(complement_occurs_in(not_next_b, of_next_b), 1);
  EXPECT_EQ(occurs_in(other_b, list), 1);
  EXPECT_EQ(occurs_in(not_a_again, list), 1);
  EXPECT_EQ(occurs_in(a, list), 0);
  EXPECT_EQ(occurs_in(a, nullptr), 0);
  EXPECT_EQ(next_b->first->parent, next_b);
  for (tree *t : {a, other_b, not_b, not_next_b, not_a_again}) release_tree(t);
  release_list(list);
  release_list(of_next_b);
}

TEST_F(Simp, FlattenSplicesSortsAndCounts) {
  tree *owner = list_node(TAND, {list_node(TAND, {named_prop("b"), unary(TNOT, named_prop("a"))}),
                                named_prop("a")});
  uint32_t before = numsimp;
  formulalist *result = flatten(owner->operands, TAND);
  EXPECT_EQ(numsimp - before, 1u);
  std::vector<tree *> formulas = formulas_of(result);
  ASSERT_EQ(formulas.size(), 3u);
  EXPECT_EQ(formula_text(formulas[0]), "b");
  EXPECT_EQ(formula_text(formulas[1]), "a");
  EXPECT_EQ(formula_text(formulas[2]), "not(a)");
  EXPECT_EQ(formulas[0]->parent, owner);
  EXPECT_EQ(result->hash, hash_list(result));
  EXPECT_EQ(simplify_list(nullptr, TAND), nullptr);
  owner->operands = result;
  release_tree(owner);
}

// Nested lists of one operator, as negation normal form leaves x0 -> (x1 ->
// ...) or x0 & ~~(x1 & ~~...) (the reader makes a & (b & c) one list), are
// simplified down the chain and back up: levels that only add new operands
// (one flattening each), and levels whose operands meet an equal or
// complementary one gathered below, at the top, in the middle and at the
// bottom.
TEST_F(Simp, ChainsCountOneFlatteningPerLevel) {
  struct Case {
    const char *input;
    const char *expected;
    uint32_t steps;
  };
  const Case cases[] = {
      {"a -> (b -> (c -> d))", "or(d,not(a),not(b),not(c))", 2},
      {"a & ~~(b & ~~(c & d))", "and(a,b,c,d)", 2},
      {"a -> (b -> (a -> c))", "or(c,not(a),not(b))", 3},
      {"a -> (a -> (b -> c))", "or(c,not(a),not(b))", 3},
      {"a -> (b -> (c -> a))", "true", 4},
      {"a & ~~(b & ~~(c & ~~(b & d)))", "and(a,b,c,d)", 4},
      {"a & ~~(b & ~~(c & ~~(d & ~d)))", "and(false,a,b,c)", 4},
      {"O a & ~~(b & ~~(c & O ~a))", "and(false,b,c)", 3},
      {"(a | b) & ~~(c & ~~(d & (b | a)))", "and(c,d,or(a,b))", 3},
      {"a & ~~(b | ~~(c & ~~(a | d)))", "and(a,or(b,and(c,or(a,d))))", 0},
      {"a & ~~(b & ~~(c & ~~(d -> (e -> f))))", "and(a,b,c,or(f,not(d),not(e)))", 3},
  };
  for (const Case &c : cases) {
    SetUp();
    uint32_t steps = 0;
    tree *result = simplify(c.input, true, &steps);
    EXPECT_EQ(formula_text(result), c.expected) << c.input;
    EXPECT_EQ(steps, c.steps) << c.input;
    EXPECT_TRUE(consistent_tree(result, 1)) << c.input;
    if (result->operands) {
      EXPECT_EQ(result->operands->hash, hash_list(result->operands)) << c.input;
    }
    release_tree(result);
  }
}

// Distinct operands that share one structural hash, as crafted inputs make
// them: the list simplifier must still tell each from the others, drop
// only true duplicates and find a complement among them.
TEST_F(Simp, OperandsWithOneHashAreToldApartByStructure) {
  const uint32_t shared_hash = 4242;
  auto until = [&](int i, int j) {
    tree *t = create_tree(TUNTIL, named_prop(("a" + std::to_string(i)).c_str()),
                          named_prop(("b" + std::to_string(j)).c_str()), nullptr);
    t->index = shared_hash;
    return t;
  };
  std::vector<tree *> operands;
  for (int i = 0; i < 8; i++)
    for (int j = 0; j < 5; j++) operands.push_back(until(i, j));
  for (int i = 0; i < 8; i += 3) operands.push_back(until(i, i % 5));  // duplicates
  uint32_t before = numsimp;
  formulalist *result = simplify_list(list_of(operands), TAND);
  EXPECT_EQ(numsimp - before, 3u);
  std::vector<tree *> kept = formulas_of(result);
  ASSERT_EQ(kept.size(), 40u);
  std::set<std::string> texts;
  for (tree *t : kept) texts.insert(formula_text(t));
  EXPECT_EQ(texts.size(), 40u);
  release_list(result);

  // The negation of one of them, first in the list, collapses the list.
  operands.clear();
  operands.push_back(unary(TNOT, until(5, 2)));
  for (int i = 0; i < 8; i++)
    for (int j = 0; j < 5; j++) operands.push_back(until(i, j));
  before = numsimp;
  result = simplify_list(list_of(operands), TAND);
  EXPECT_EQ(numsimp - before, 1u);
  EXPECT_EQ(formula_text(result->formula), "false");
  release_list(result);
}

TEST_F(Simp, LongListsStayNearLinear) {
  const int n = 100000;
  std::vector<std::string> names;
  for (int i = 0; i < n; i++) names.push_back("p" + std::to_string(i));
  // Every name twice, the second copy nested one level deeper.
  std::vector<tree *> outer;
  std::vector<tree *> second_copies;
  for (int i = 0; i < n; i++) outer.push_back(named_prop(names[i].c_str()));
  for (int i = 0; i < n; i += 2) {
    tree *x = named_prop(names[i].c_str());
    tree *y = named_prop(names[i + 1].c_str());
    second_copies.push_back(x);
    second_copies.push_back(y);
    outer.push_back(list_node(TOR, {x, y}));
  }
  uint32_t before = numsimp;
  formulalist *result = simplify_list(list_of(outer), TOR);
  EXPECT_EQ(numsimp - before, uint32_t(n / 2 + n));
  std::vector<tree *> kept = formulas_of(result);
  ASSERT_EQ(kept.size(), size_t(n));
  for (int i = 0; i < n; i++) ASSERT_EQ(kept[i], second_copies[i]) << i;
  release_list(result);

  // The complement of the first operand, far at the back, collapses it all.
  outer.clear();
  for (int i = 0; i < n; i++) outer.push_back(named_prop(names[i].c_str()));
  outer.push_back(unary(TNOT, named_prop("p0")));
  before = numsimp;
  result = simplify_list(list_of(outer), TAND);
  EXPECT_EQ(numsimp - before, 1u);
  ASSERT_EQ(formulas_of(result).size(), 1u);
  EXPECT_EQ(formula_text(result->formula), "false");
  release_list(result);
}

}  // namespace

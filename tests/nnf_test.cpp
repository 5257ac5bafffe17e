// Negation normal form: the rewrite of every operator, the order of operands,
// the symbol-table effects of negated constants and of the until copy, and
// the consistency of the links and hashes it leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "formulas.h"
#include "sepnf.h"

namespace {

class Nnf : public RunStateTest {
 protected:
  tree *normalise(const char *formula) {
    tree *t = linearised(formula);
    return get_nnf(t, 1);
  }
};

TEST_F(Nnf, RewritesAsTheTablesSay) {
  struct Case {
    const char *input;
    const char *expected;
  };
  const Case cases[] = {
      {"a", "a"},
      {"true", "true"},
      {"~~~q", "not(q)"},
      {"~true", "false"},
      {"~false", "true"},
      {"~O(a | b)", "next(and(not(a),not(b)))"},
      {"O(a | b)", "or(next(a),next(b))"},
      {"O~(a & b)", "next(or(not(a),not(b)))"},
      {"~[]<>a", "sometime(always(not(a)))"},
      // The conjunction is built sorted: ¬a hashes below ¬b.
      {"~(a U b)", "unless(not(b),and(not(a),not(b)))"},
      {"~(a W b)", "until(not(b),and(not(a),not(b)))"},
      // Joined lists are sorted: propositions come before negations.
      {"a -> b", "or(b,not(a))"},
      {"~(a -> b)", "and(a,not(b))"},
      {"a -> (b | d)", "or(b,d,not(a))"},
      {"~(a & b & d)", "or(not(a),not(b),not(d))"},
      // De Morgan keeps the old order even where it is no longer sorted.
      {"~([]x & <>y)", "or(sometime(not(x)),always(not(y)))"},
      // A conjunction produced inside a conjunction is not flattened here.
      {"a & ~(b | d)", "and(a,and(not(b),not(d)))"},
      {"~~(a & ~~b)", "and(a,b)"},
      {"O O (a | b)", "next(or(next(a),next(b)))"},
  };
  for (const Case &c : cases) {
    SetUp();
    tree *result = normalise(c.input);
    EXPECT_EQ(formula_text(result), c.expected) << c.input;
    EXPECT_TRUE(consistent_tree(result, 1)) << c.input;
    EXPECT_EQ(result->parent, nullptr) << c.input;
    release_tree(result);
  }
}

TEST_F(Nnf, NegatedConstantMovesBetweenConstantLists) {
  tree *result = normalise("a & ~true");
  ASSERT_EQ(formula_text(result), "and(a,false)");
  p_node *truth = find_prop(TRUE_INDEX);
  ASSERT_NE(truth, nullptr);
  EXPECT_NE(truth->constant_positions, nullptr);  // the cleared cell stays
  EXPECT_EQ(live_cells(truth->constant_positions), 0u);
  p_node *falsity = find_prop(FALSE_INDEX);
  ASSERT_NE(falsity, nullptr);
  ASSERT_EQ(live_cells(falsity->constant_positions), 1u);
  EXPECT_EQ(falsity->constant_positions->node, result->operands->next->formula);
  release_tree(result);
}

TEST_F(Nnf, NegatedUntilRegistersTheCopyOfItsRightOperand) {
  tree *result = normalise("~(a U b)");
  p_node *a = entry_named("a");
  p_node *b = entry_named("b");
  EXPECT_EQ(a->occurrences, 1u);
  EXPECT_EQ(a->negative, 1u);
  EXPECT_EQ(b->occurrences, 2u);
  EXPECT_EQ(b->negative, 2u);
  EXPECT_EQ(b->positive, 0u);
  EXPECT_EQ(live_cells(b->negative_positions), 2u);
  release_tree(result);
}

TEST_F(Nnf, DoubleNegationHandsBackTheInnerRecord) {
  tree *t = linearised("~~a");
  tree *inner = t->first->first;
  EXPECT_EQ(get_nnf(t, 1), inner);
  EXPECT_EQ(inner->polarity, 1);
  release_tree(inner);
}

TEST_F(Nnf, NegatedPropositionTakesTheOppositePolarity) {
  tree *result = normalise("~a");
  EXPECT_EQ(result->polarity, 1);
  EXPECT_EQ(result->first->polarity, -1);
  EXPECT_EQ(get_nnf(nullptr, 1), nullptr);
  release_tree(result);
}

TEST_F(Nnf, UnknownOperatorIsReportedAndLeftInPlace) {
  tree *a = parse_formula("a");
  tree *b = parse_formula("b");
  tree *iff = create_tree(TIFF, a, b, nullptr);
  tree *negation = unary(TNOT, iff);
  ::testing::internal::CaptureStdout();
  tree *result = get_nnf(negation, 1);
  fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\n Unknow Operator. In NNF. 265");
  EXPECT_EQ(formula_text(result), "not(iff(a,b))");
  EXPECT_EQ(iff->polarity, -1);
  EXPECT_EQ(a->polarity, 0);  // operands of the unknown node are not visited
  release_tree(result);
}

TEST(NegOp, DualOperators) {
  const uint32_t pairs[][2] = {{TAND, TOR},       {TOR, TAND},         {TNEXT, TNEXT},
                               {TALWAYS, TSOMETIME}, {TSOMETIME, TALWAYS}, {TUNTIL, TUNLESS},
                               {TUNLESS, TUNTIL}, {TNOT, 0},          {TIMPLY, 0},
                               {PROPOSITION, 0},  {CONSTANT, 0},      {TIFF, 0}};
  for (const auto &pair : pairs) EXPECT_EQ(neg_op(pair[0]), pair[1]) << pair[0];
}

}  // namespace

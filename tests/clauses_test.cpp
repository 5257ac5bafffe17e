// Clause shapes, the clause-list operations, the clean-up of constants in a
// disjunction, the full structural hash, and the translation's handling of
// pending formulas it cannot translate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli.h"
#include "formulas.h"
#include "sepnf.h"

namespace {

// Walks the list without changing or freeing it, so the caller still has to release it; a null
// list gives an empty vector.
std::vector<std::string> texts_of(formulalist *list) {
  std::vector<std::string> result;
  for (; list; list = list->next) result.push_back(formula_text(list->formula));
  return result;
}

// ---------------------------------------------------------------- shapes

using CheckClause = RunStateTest;
using ClauseList = RunStateTest;
using CreateClause = RunStateTest;
using FullHash = RunStateTest;
using RemoveConstantsClause = RunStateTest;
using ShapesByHand = RunStateTest;
using SimplifyConstantsClause = RunStateTest;
using Snf = RunStateTest;
using SnfList = RunStateTest;

// The numbers are the predicates' exact return values. is_clause has no column, since the test
// derives it: "O ~~p" has literal 0 and disjunction 1, so it must count as a clause, while "<> ~p"
// has 0 and 0 and must not.
struct ShapeCase {
  std::string formula;
  int literal, next_literal, sometime, disjunction, in_form;
};

void PrintTo(const ShapeCase &c, std::ostream *os) { *os << c.formula; }

class Shapes : public RunStateTestWithParam<ShapeCase> {};

TEST_P(Shapes, TestsAgreeWithTheClauseForms) {
  const ShapeCase &c = GetParam();
  tree *t = parse_formula(c.formula);
  EXPECT_EQ(is_literal(t), c.literal);
  EXPECT_EQ(is_next_literal(t), c.next_literal);
  EXPECT_EQ(is_sometime_clause(t), c.sometime);
  EXPECT_EQ(is_disjunction_literal_next(t), c.disjunction);
  EXPECT_EQ(is_clause(t), c.literal || c.disjunction);
  EXPECT_EQ(in_form(t), c.in_form);
  release_tree(t);
}

// The same right side can be in form under an always implication and not on its own: compare "<>
// ~p" with "[] (x -> <> p)". The left side need not be a literal, as "[] ((a U b) -> p)" shows,
// but "[] (p | q)" fails for want of an implication.
INSTANTIATE_TEST_SUITE_P(
    Formulas, Shapes,
    ::testing::Values(
        ShapeCase{"p", 1, 0, 0, 1, 1}, ShapeCase{"false", 1, 0, 0, 1, 1},
        ShapeCase{"~~p", 1, 0, 0, 1, 1}, ShapeCase{"~true", 1, 0, 0, 1, 1},
        ShapeCase{"~(p & q)", 0, 0, 0, 0, 0}, ShapeCase{"O ~~p", 0, 1, 0, 1, 1},
        ShapeCase{"O (p & q)", 0, 0, 0, 0, 0}, ShapeCase{"<> ~p", 0, 0, 1, 0, 0},
        ShapeCase{"p | O ~q | false", 0, 0, 0, 1, 1}, ShapeCase{"p | <> q", 0, 0, 0, 0, 0},
        ShapeCase{"p | O (q | r)", 0, 0, 0, 0, 0}, ShapeCase{"[] (x -> ~p)", 0, 0, 0, 0, 1},
        ShapeCase{"[] (x -> O p)", 0, 0, 0, 0, 1}, ShapeCase{"[] (x -> p | O q)", 0, 0, 0, 0, 1},
        ShapeCase{"[] (x -> <> p)", 0, 0, 0, 0, 1},
        ShapeCase{"[] (x -> <> (p | q))", 0, 0, 0, 0, 0},
        ShapeCase{"[] (x -> p | <> q)", 0, 0, 0, 0, 0},
        ShapeCase{"[] (x -> O (p | q))", 0, 0, 0, 0, 0},
        ShapeCase{"[] (x -> [] p)", 0, 0, 0, 0, 0},
        ShapeCase{"[] (x -> ~(p & q))", 0, 0, 0, 0, 0},
        ShapeCase{"[] ((a U b) -> p)", 0, 0, 0, 0, 1}, ShapeCase{"[] (p | q)", 0, 0, 0, 0, 0}));

// A disjunction directly inside another is refused although its leaves are all literals, so
// operands have to be flattened first. With no operands nothing can fail the check, so the empty
// disjunction passes.
TEST_F(ShapesByHand, NestedAndEmptyDisjunctions) {
  tree *nested = list_node(TOR, {prop(3), list_node(TOR, {prop(4), prop(5)})});
  EXPECT_EQ(is_disjunction_literal_next(nested), 0);
  tree *empty = unary(TOR, nullptr);
  EXPECT_EQ(is_disjunction_literal_next(empty), 1);
  EXPECT_EQ(in_form(empty), 1);
  release_tree(nested);
  release_tree(empty);
}

// The right side "b U c" is no clause and still passes, since the outer shape is what counts here.
// The number in a message is the op of the node found instead, so it follows the operator codes:
// 269 for "<>", 263 for "|".
TEST_F(CheckClause, ReportsWhatIsNotAnAlwaysImplication) {
  struct {
    std::string formula;
    int result;
    std::string message;
  } cases[] = {
      {"<> p", 0, "\n Error in SNF. Expecting [] phi, got formula->op 269\n"},
      {"[] (p | q)", 0, "\n Error in SNF. Expecting phi => psi, got formula->op 263"},
      {"[] (a -> b U c)", 1, ""},
  };
  for (const auto &c : cases) {
    reset_run_state();
    tree *t = parse_formula(c.formula);
    testing::internal::CaptureStdout();
    EXPECT_EQ(check_clause(t), c.result) << c.formula;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.formula;
    release_tree(t);
  }
}

// ---------------------------------------------------------------- building

TEST_F(CreateClause, CopiesAndRegistersBothSides) {
  tree *t = parse_formula("a & b");
  tree *a = t->operands->formula;
  tree *b = t->operands->next->formula;
  // Set before create_clause runs, as the checks below count positive occurrences: proposition 4
  // has 1 after the first clause and 2 after the second. The 2 occurrences of proposition 3 are
  // the parsed one and the first clause's copy.
  a->polarity = b->polarity = 1;
  tree *next = create_clause(a, TNEXT, b);
  ASSERT_EQ(next->op, TALWAYS);
  ASSERT_EQ(next->first->op, TIMPLY);
  EXPECT_NE(next->first->first, a);
  EXPECT_EQ(next->first->first->index, 3u);
  ASSERT_EQ(next->first->second->op, TNEXT);
  EXPECT_EQ(next->first->second->first->index, 4u);
  EXPECT_EQ(find_prop(3)->occurrences, 2u);
  EXPECT_EQ(find_prop(4)->positive, 1u);

  // With TOR the right side stays a bare proposition, where TNEXT wrapped it. Each call copied its
  // operands, which is why all three trees are released separately.
  tree *bare = create_clause(a, TOR, b);
  EXPECT_EQ(bare->first->second->op, PROPOSITION);
  EXPECT_EQ(bare->first->second->index, 4u);
  EXPECT_EQ(find_prop(4)->positive, 2u);
  for (tree *made : {t, next, bare}) release_tree(made);
}

// Each formula has one holder at a time: the move hands q to target, and remove_clause_list gives
// p back to the caller and leaves the list null. So q goes with target and p needs its own
// release.
TEST_F(ClauseList, InsertRemoveAndMoveWorkAtTheFront) {
  tree *p = prop(3);
  tree *q = prop(4);
  formulalist *list = insert_clause_list(p, nullptr);
  list = insert_clause_list(q, list);
  EXPECT_EQ(list->formula, q);
  formulalist *target = nullptr;
  target = move_clause_list(&list, target);
  EXPECT_EQ(target->formula, q);
  EXPECT_EQ(target->next, nullptr);
  EXPECT_EQ(list->formula, p);
  EXPECT_EQ(remove_clause_list(&list), p);
  EXPECT_EQ(list, nullptr);
  release_list(target);
  release_tree(p);
}

// ---------------------------------------------------------------- constants

TEST_F(SimplifyConstantsClause, UnwrapsTemporalConstants) {
  // False at the next moment is false and true at some moment is true, so both wrappers go, while
  // the one around p3 stays. The list is rewritten in place and keeps its head.
  formulalist *list = list_of({unary(TNEXT, constant(FALSE_INDEX)),
                               unary(TSOMETIME, constant(TRUE_INDEX)),
                               unary(TNEXT, prop(3))});
  EXPECT_EQ(simplify_constants_clause(list), list);
  EXPECT_EQ(texts_of(list), (std::vector<std::string>{"false", "true", "next(p3)"}));
  release_list(list);
}

// One true stands for the whole disjunction, while false adds nothing and is dropped, repeated or
// not. Where false is all there is, it is kept, so the result is not an empty list.
TEST_F(RemoveConstantsClause, KeepsTruthOrDropsFalsity) {
  struct {
    std::vector<tree *> list;
    std::vector<std::string> expected;
  } cases[] = {
      {{constant(TRUE_INDEX), prop(3), unary(TNOT, prop(4))}, {"true"}},
      {{constant(FALSE_INDEX), constant(FALSE_INDEX), prop(3)}, {"p3"}},
      {{constant(FALSE_INDEX), unary(TNOT, prop(7))}, {"not(p7)"}},
      {{constant(FALSE_INDEX)}, {"false"}},
      {{prop(3), prop(4)}, {"p3", "p4"}},
  };
  for (auto &c : cases) {
    // The trees of all cases were built before the loop; the reset renews only the run state, and
    // the propositions they use are entered after it. list_of takes the trees over, so a case can
    // run only once.
    reset_run_state();
    for (uint32_t index : {3u, 4u, 7u}) insert_pnew_node(index);
    formulalist *result = remove_constants_clause(list_of(c.list));
    EXPECT_EQ(texts_of(result), c.expected);
    release_list(result);
  }
}

// ---------------------------------------------------------------- hash

TEST_F(FullHash, RecomputesEveryOperatorNodeFromTheLeavesUp) {
  tree *t = parse_formula("[] (a -> O (b | ~c)) & (a U b)");
  tree *u = copy_tree(t, 0);
  // Spoil every stored hash of the copy; the leaves keep their indexes.
  std::vector<tree *> stack = {u};
  while (!stack.empty()) {
    tree *n = stack.back();
    stack.pop_back();
    // Operator codes lie above PROPOSITION, so this spares the propositions, whose indexes the
    // hashes are computed from.
    if (n->op > PROPOSITION) n->index = 12345;
    if (n->first) stack.push_back(n->first);
    if (n->second) stack.push_back(n->second);
    for (formulalist *c = n->operands; c; c = c->next) stack.push_back(c->formula);
  }
  EXPECT_EQ(hash_whole_tree(u), u);
  EXPECT_EQ(u->index, t->index);
  EXPECT_TRUE(same_tree(u, t));

  tree *leaf = prop(4);
  EXPECT_EQ(hash_whole_tree(leaf)->index, 4u);
  EXPECT_EQ(hash_whole_tree(nullptr), nullptr);

  // a U b over propositions 3 and 4.
  tree *until = create_tree(TUNTIL, prop(3), prop(4), nullptr);
  // Cleared so that the value checked next must come from hash_whole_tree. The order of operands
  // counts: 3 then 4 adds 3 * 31 + 4 = 97 to the operator's share, while 4 then 3 would add 127.
  until->index = 0;
  EXPECT_EQ(hash_whole_tree(until)->index, (op_hash(TUNTIL) * 31u + 3u) * 31u + 4u);
  for (tree *made : {t, u, leaf, until}) release_tree(made);
}

// ---------------------------------------------------------------- translation

tree *pending_formula(tree *antecedent, tree *consequent) {
  return unary(TALWAYS, create_tree(TIMPLY, antecedent, consequent, nullptr));
}

// The messages come in list order: no [] at the top, an implication (264) as the right side, no
// implication under []. The last formula is reported too, but still becomes a clause.
TEST_F(SnfList, ReportsAndDropsWhatItCannotTranslate) {
  tree *names = parse_formula("p & q");
  // p and q hold 3 and 4, so numprops is 5, the left side of the pending formulas. Fresh names
  // would start at 6; numtemp staying there shows that none was taken.
  insert_pnew_node(numprops);
  numtemp = numprops + 1;
  tree *emitted_as_is = pending_formula(prop(5), unary(TNOT, create_tree(TAND, nullptr, nullptr,
                                                                         list_of({prop(3), prop(4)}))));
  // The emitted formula gets a copy of its consequent; the rest are dropped.
  tree *replaced_consequent = emitted_as_is->first->second;
  std::vector<tree *> dropped = {
      unary(TSOMETIME, prop(3)),
      pending_formula(prop(5), create_tree(TIMPLY, prop(3), prop(4), nullptr)),
      unary(TALWAYS, list_node(TOR, {prop(3), prop(4)})),
  };
  formulalist *list = list_of({dropped[0], dropped[1], dropped[2], emitted_as_is});
  testing::internal::CaptureStdout();
  get_snf_list(list);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n Error in SNF. Expecting [] phi, got formula->op 269\n"
            "\n Unknown operator, SNF, 264"
            "\n Error in SNF. Expecting phi => psi, got formula->op 263"
            "\n It shouldn't be here because this is already in form.");
  ASSERT_NE(clauses, nullptr);
  EXPECT_EQ(clauses->formula, emitted_as_is);
  EXPECT_EQ(clauses->next, nullptr);
  EXPECT_EQ(numtemp, numprops + 1);
  for (tree *made : dropped) release_tree(made);
  release_tree(replaced_consequent);
  release_list(clauses);
  release_tree(names);
}

TEST_F(Snf, ConstantInputsNeedOnlyTheStartProposition) {
  for (uint32_t value : {0u, 1u}) {
    reset_run_state();
    tree *t = parse_formula(value == 0 ? "true" : "false");
    // The start proposition takes numprops itself, so fresh names begin one above it. This must
    // follow parsing, which settles numprops.
    numtemp = numprops + 1;
    tree *result = get_snf(t);
    EXPECT_EQ(numtemp, numprops + 1);
    ASSERT_EQ(result->op, TAND);
    // The result shares the global clause list, so releasing the result releases the clauses, and
    // they must not be released again.
    EXPECT_EQ(result->operands, clauses);
    size_t n = 0;
    for (formulalist *c = clauses; c; c = c->next) n++;
    EXPECT_EQ(n, value == 0 ? 1u : 2u);
    EXPECT_EQ(formula_text(clauses->formula->operands->formula), "p" + std::to_string(numprops));
    release_tree(result);
    release_tree(t);
  }
}

// □(s → ◇a0 ∨ … ∨ ◇a(n-1)): the first eventuality keeps its ◇, every other
// one is renamed, and one definition clause is made for each.
TEST_F(Snf, LongDisjunctionIsTranslatedInOnePass) {
  const uint32_t n = 100000;
  numprops = FIRST_INPUT_INDEX + n;
  formulalist *operands = nullptr;
  // The list grows at the front, so counting down leaves it in ascending order: n = 3 makes cells
  // for 2, 1, 0, which read a0, a1, a2. The test before the decrement ends the unsigned counter at
  // 0.
  for (uint32_t i = n; i-- > 0;) {
    insert_pnew_node(FIRST_INPUT_INDEX + i);
    operands = new_cell(unary(TSOMETIME, prop(FIRST_INPUT_INDEX + i)), operands);
  }
  tree *t = create_tree(TOR, nullptr, nullptr, operands);
  numtemp = numprops + 1;
  tree *result = get_snf(t);
  // numtemp began one above numprops and n − 1 eventualities were renamed: 1 + 99999 = 100000.
  EXPECT_EQ(numtemp - numprops, n);
  size_t count = 0;
  for (formulalist *c = result->operands; c; c = c->next) count++;
  // n − 1 definitions, the big clause and the initial clause.
  EXPECT_EQ(count, n + 1);
  // The clauses own copies; what stays of the translation is the input and
  // the first pending formula □(s′ → input), which only the start
  // proposition's position list still holds once the clauses are gone.
  release_tree(result);
  for (position *cell = find_prop(numprops)->positive_positions; cell; cell = cell->next) {
    if (!cell->node) continue;
    // The start proposition is the implication's left side, so two steps up lead to the [] node.
    // The input is unhooked first because it is released on its own below, and the walk stops here
    // because the release may change the list.
    tree *pending = cell->node->parent->parent;
    pending->first->second = nullptr;
    release_tree(pending);
    break;
  }
  release_tree(t);
}

}  // namespace

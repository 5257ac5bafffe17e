// Renaming of subformulas in the normal, reuse and strong modes: which
// proposition stands for a formula, which definitions are made, what the
// renaming table holds and prints.
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "cli.h"
#include "formulas.h"
#include "sepnf.h"

namespace {

enum Mode { NORMAL, REUSE, STRONG };

void use_mode(Mode mode) {
  normal_renaming = mode == NORMAL;
  reuse_renaming = mode == REUSE;
  strong_renaming = mode == STRONG;
}

// Parses and linearises a conjunction of the formulas to rename, as the
// driver does, then enters the start proposition and sets up numtemp.
tree *formulas(const std::string &text) {
  linearised(text);
  insert_pnew_node(numprops);
  numtemp = numprops + 1;
  return root;
}

tree *operand(tree *conjunction, int n) {
  formulalist *cell = conjunction->operands;
  while (n-- > 0) cell = cell->next;
  return cell->formula;
}

size_t entries() { return renaming_table.size(); }

size_t records() {
  size_t n = 0;
  for (const ren_entry &entry : renaming_table)
    for (renamed_formula *r = entry.renamings; r; r = r->next) n++;
  return n;
}

std::string table_text() {
  testing::internal::CaptureStdout();
  print_ren_hash();
  return normalise_pointers(testing::internal::GetCapturedStdout());
}

// The definition □(x → φ) at the front of a list.
void expect_definition(formulalist *list, uint32_t x, tree *formula) {
  ASSERT_NE(list, nullptr);
  tree *d = list->formula;
  ASSERT_EQ(d->op, TALWAYS);
  ASSERT_EQ(d->first->op, TIMPLY);
  EXPECT_EQ(d->first->first->op, PROPOSITION);
  EXPECT_EQ(d->first->first->index, x);
  EXPECT_EQ(d->first->first->polarity, 0);
  EXPECT_TRUE(same_tree(d->first->second, formula));
}

void collect_nodes(tree *t, std::unordered_set<tree *> *nodes) {
  if (!t) return;
  nodes->insert(t);
  collect_nodes(t->first, nodes);
  collect_nodes(t->second, nodes);
  for (formulalist *cell = t->operands; cell; cell = cell->next) collect_nodes(cell->formula, nodes);
}

// Frees what a test made: the renaming table, whose records point into the
// rest, the definitions on the list, each with its formula unless that lies
// in `t` (a negation that the table registered goes with its definition),
// then `t`.
void release_definitions_and(formulalist *list, tree *t) {
  clean_ren_hash();
  std::unordered_set<tree *> in_t;
  collect_nodes(t, &in_t);
  while (list) {
    formulalist *next = list->next;
    tree *implication = list->formula->first;
    if (implication && in_t.count(implication->second)) implication->second = nullptr;
    if (!in_t.count(list->formula)) release_tree(list->formula);
    free_cell(list);
    list = next;
  }
  release_tree(t);
}

using AddDefinition = RunStateTest;
using NormalRenaming = RunStateTest;
using ReuseRenaming = RunStateTest;
using StrongRenaming = RunStateTest;
using HashFromStoredParts = RunStateTest;

const uint32_t AND_PQ = op_hash(TAND) * 31u + 97u;  // p ∧ q over indexes 3 and 4

TEST_F(NormalRenaming, EveryCallTakesAFreshPropositionAndDefinition) {
  use_mode(NORMAL);
  tree *t = formulas("O (p & q) & <> (p & q)");
  tree *first = operand(t, 0)->first;
  tree *pq = copy_tree(first, 0);
  formulalist *list = nullptr;
  EXPECT_EQ(rename_formula(first, &list), 6);
  EXPECT_EQ(rename_formula(operand(t, 1)->first, &list), 7);
  EXPECT_EQ(numtemp, 8u);
  EXPECT_EQ(length(list), 2u);
  expect_definition(list, 7, pq);
  expect_definition(list->next, 6, pq);
  EXPECT_NE(find_prop(7), nullptr);
  EXPECT_EQ(table_text(), "\n HASH TABLE\n");
  release_tree(pq);
  release_definitions_and(list, t);
}

TEST_F(ReuseRenaming, EqualFormulaSharesPropositionAndDefinition) {
  use_mode(REUSE);
  tree *t = formulas("O (p & q) & <> (p & q)");
  tree *pq = copy_tree(operand(t, 0)->first, 0);
  formulalist *list = nullptr;
  EXPECT_EQ(rename_formula(operand(t, 0)->first, &list), 6);
  EXPECT_EQ(rename_formula(operand(t, 1)->first, &list), 6);
  EXPECT_EQ(numtemp, 7u);
  EXPECT_EQ(length(list), 1u);
  expect_definition(list, 6, pq);
  EXPECT_EQ(table_text(),
            "\n HASH TABLE\n"
            "\n Operator: 262, Index: " + std::to_string(AND_PQ) +
                "\n Renamed by: 6\n"
                " CONJUNCTION (index:" + std::to_string(AND_PQ) +
                ",pol:1,pos:PTR,parent position:PTR)\n"
                "     PROPOSITION: p (index:3,pol:1,pos:PTR,parent position:PTR)\n"
                "     PROPOSITION: q (index:4,pol:1,pos:PTR,parent position:PTR)\n");
  clean_ren_hash();
  EXPECT_TRUE(renaming_table.empty());
  release_tree(pq);
  release_definitions_and(list, t);
}

TEST_F(ReuseRenaming, SameKeyDifferentStructureGivesTwoRecords) {
  use_mode(REUSE);
  tree *t = formulas("O (p & q) & <> (p & r)");
  tree *pr = operand(t, 1)->first;
  pr->index = AND_PQ;  // a collision with p ∧ q
  formulalist *list = nullptr;
  EXPECT_EQ(rename_formula(operand(t, 0)->first, &list), 7);
  EXPECT_EQ(rename_formula(pr, &list), 8);
  EXPECT_EQ(entries(), 1u);
  std::string text = table_text();
  size_t newer = text.find("Renamed by: 8");
  size_t older = text.find("Renamed by: 7");
  ASSERT_NE(newer, std::string::npos);
  ASSERT_NE(older, std::string::npos);
  EXPECT_LT(newer, older);
  release_definitions_and(list, t);
}

TEST_F(ReuseRenaming, EqualStructureWithDifferentStoredHashIsNotShared) {
  use_mode(REUSE);
  tree *t = formulas("O (p & q) & <> (p & q)");
  operand(t, 1)->first->index += 1;
  formulalist *list = nullptr;
  EXPECT_EQ(rename_formula(operand(t, 0)->first, &list), 6);
  EXPECT_EQ(rename_formula(operand(t, 1)->first, &list), 7);
  EXPECT_EQ(length(list), 2u);
  release_definitions_and(list, t);
}

TEST_F(StrongRenaming, NegationIsRegisteredUnderTheNegatedSymbol) {
  use_mode(STRONG);
  tree *t = formulas("O (p & q) & <> (p & q)");
  formulalist *list = nullptr;
  EXPECT_EQ(rename_formula(operand(t, 0)->first, &list), 6);
  // p ∧ q under 6 and ¬p ∨ ¬q under −6; the chain ends at p ∧ q again.
  EXPECT_EQ(entries(), 2u);
  uint32_t negation = op_hash(TNOT) * 31u;
  uint32_t or_hash = op_hash(TOR) * 31u + ((negation + 3u) * 31u + negation + 4u);
  const uint32_t key[2] = {TOR, or_hash};
  ren_entry *entry = find_ren_entry(key[0], key[1]);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->renamings->symbol, -6);
  EXPECT_EQ(entry->renamings->defined, 0);
  EXPECT_NE(table_text().find("\n Renamed by: 4294967290\n DISJUNCTION"), std::string::npos);

  EXPECT_EQ(rename_formula(operand(t, 1)->first, &list), 6);
  EXPECT_EQ(length(list), 1u);
  EXPECT_EQ(numtemp, 7u);
  release_definitions_and(list, t);
}

// A formula met under a negative symbol only: its positive occurrence needs a
// proposition of its own, with a definition.
TEST_F(StrongRenaming, FormulaKnownOnlyAsANegationGetsItsOwnProposition) {
  use_mode(STRONG);
  tree *t = formulas("O (~p | ~q) & <> (p & q)");
  tree *pq = copy_tree(operand(t, 1)->first, 0);
  formulalist *list = nullptr;
  EXPECT_EQ(rename_formula(operand(t, 0)->first, &list), 6);
  EXPECT_EQ(rename_formula(operand(t, 1)->first, &list), 7);
  EXPECT_EQ(length(list), 2u);
  expect_definition(list, 7, pq);
  EXPECT_EQ(numtemp, 8u);
  release_tree(pq);
  release_definitions_and(list, t);
}

// The negation normal form of a negated until never returns to the formula,
// so the chain is cut after the negation has been registered.
// The negation of an until formula is not registered: its negation normal
// form never leads back to the formula, and over nested untils it grows
// exponentially.
TEST_F(StrongRenaming, UntilFormulaIsRenamedWithoutItsNegation) {
  use_mode(STRONG);
  tree *t = formulas("O (p U q) & <> (p U q)");
  formulalist *list = nullptr;
  EXPECT_EQ(rename_formula(operand(t, 0)->first, &list), 6);
  EXPECT_EQ(entries(), 1u);
  EXPECT_EQ(rename_formula(operand(t, 1)->first, &list), 6);
  EXPECT_EQ(entries(), 1u);
  EXPECT_EQ(length(list), 1u);
  release_definitions_and(list, t);
}

// Where the chain φ, NNF(¬φ), NNF(¬NNF(¬φ)), ... ends. The negations get
// current hashes, so a renamed formula in negation normal form with current
// hashes is met again after one step; a stale hash anywhere in it, or a
// formula outside negation normal form, takes the chain one step further,
// to the negation of the negation.
enum Stale { NONE, ROOT, OPERAND };

struct ChainCase {
  const char *formula;
  Stale stale;
  size_t entries;
};

class NegationChain : public RunStateTestWithParam<ChainCase> {};

TEST_P(NegationChain, EndsAtTheFirstFormulaMetAgain) {
  use_mode(STRONG);
  const ChainCase &c = GetParam();
  tree *t = formulas(c.formula);
  if (c.stale == ROOT) t->index += 1;
  if (c.stale == OPERAND) {
    tree *operand = t->first;
    for (formulalist *cell = t->operands; cell; cell = cell->next) operand = cell->formula;
    operand->index += 1;
    hash_tree(t);  // the root agrees with its stale operand
  }
  std::string text = formula_text(t);
  formulalist *list = nullptr;
  EXPECT_EQ(rename_formula(t, &list), static_cast<int>(numprops) + 1) << text;
  EXPECT_EQ(entries(), c.entries) << text;
  EXPECT_EQ(records(), c.entries) << text;
  EXPECT_EQ(length(list), 1u);
  release_definitions_and(list, t);
}

INSTANTIATE_TEST_SUITE_P(
    StrongRenaming, NegationChain,
    testing::Values(ChainCase{"O (p & q)", NONE, 2}, ChainCase{"O (p & q)", ROOT, 3},
                    ChainCase{"O (p & q)", OPERAND, 3}, ChainCase{"p & (q | ~r)", NONE, 2},
                    ChainCase{"p & (q | ~r)", OPERAND, 3}, ChainCase{"[] <> ~p", NONE, 2},
                    ChainCase{"[] <> ~p", OPERAND, 3}, ChainCase{"O (p & true)", NONE, 2},
                    ChainCase{"p -> q", NONE, 3}));

// Two formulas that are each other's negation share their records: the
// second is found as the registered negation of the first (and renamed
// afresh, having no proposition of its own), and its own negation is found
// as the first.
struct PairCase {
  const char *formulas;  // O (first) & <> (second)
  size_t entries;
  size_t records;
};

class NegationPair : public RunStateTestWithParam<PairCase> {};

TEST_P(NegationPair, MeetInTheTable) {
  use_mode(STRONG);
  const PairCase &c = GetParam();
  tree *t = formulas(c.formulas);
  formulalist *list = nullptr;
  EXPECT_EQ(rename_formula(operand(t, 0)->first, &list), 6) << c.formulas;
  EXPECT_EQ(rename_formula(operand(t, 1)->first, &list), 7) << c.formulas;
  EXPECT_EQ(entries(), c.entries) << c.formulas;
  EXPECT_EQ(records(), c.records) << c.formulas;
  EXPECT_EQ(length(list), 2u);
  release_definitions_and(list, t);
}

INSTANTIATE_TEST_SUITE_P(StrongRenaming, NegationPair,
                         testing::Values(PairCase{"O (p & q) & <> (~p | ~q)", 2, 3},
                                         PairCase{"O (~p | ~q) & <> (p & q)", 2, 3},
                                         PairCase{"O (O p & [] ~q) & <> (O ~p | <> q)", 2, 3},
                                         PairCase{"O (p & q) & <> (~p | q)", 4, 4}));

// A registered negation is found again both by an equal formula's own
// negation and by the negation itself.
TEST_F(StrongRenaming, RegisteredNegationIsFoundInEitherForm) {
  use_mode(STRONG);
  tree *t = formulas("O (p & q) & [] (~p | ~q) & <> (p & q)");
  formulalist *list = nullptr;
  EXPECT_EQ(rename_formula(operand(t, 0)->first, &list), 6);
  EXPECT_EQ(rename_formula(operand(t, 2)->first, &list), 6);
  EXPECT_EQ(entries(), 2u);
  EXPECT_EQ(records(), 2u);
  EXPECT_EQ(add_renaming(-6, operand(t, 1)->first, &list), 1);
  EXPECT_EQ(records(), 2u);
  EXPECT_EQ(length(list), 1u);
  release_definitions_and(list, t);
}

// The budget pays for each formula and for its negation, by their sizes: a
// negated proposition is one node in the negation of a disjunction, a
// proposition two. Over the proposition p (budget 8 + 1024), the disjunction
// of 300 negated propositions and its negation cost 601 + 301, and leave
// 130: a disjunction of 128 propositions (129 nodes) is still negated, one
// of 129 is not.
struct BudgetCase {
  int disjuncts;
  size_t entries;
};

class NegationBudget : public RunStateTestWithParam<BudgetCase> {};

std::string disjunction(const char *prefix, int n) {
  std::string text;
  for (int i = 1; i <= n; i++) text += (i > 1 ? " | " : "") + std::string(prefix) + std::to_string(i);
  return "(" + text + ")";
}

TEST_P(NegationBudget, PaysForFormulasAndNegationsBySize) {
  use_mode(STRONG);
  const BudgetCase &c = GetParam();
  tree *t = formulas("p & O " + disjunction("~a", 300) + " & <> " + disjunction("b", c.disjuncts));
  root = operand(t, 0);
  ASSERT_EQ(root->op, PROPOSITION);
  formulalist *list = nullptr;
  rename_formula(operand(t, 1)->first, &list);
  EXPECT_EQ(entries(), 2u);
  rename_formula(operand(t, 2)->first, &list);
  EXPECT_EQ(entries(), c.entries) << c.disjuncts;
  root = t;
  release_definitions_and(list, t);
}

INSTANTIATE_TEST_SUITE_P(StrongRenaming, NegationBudget,
                         testing::Values(BudgetCase{128, 4}, BudgetCase{129, 3}));

// A formula registered by the chain but not yet defined gets its definition
// when it is renamed, over the registered formula itself.
TEST_F(StrongRenaming, RegisteredFormulaIsDefinedOnFirstUse) {
  use_mode(STRONG);
  tree *t = formulas("O (p & q) & <> (p & q)");
  tree *stale = operand(t, 0)->first;
  stale->index += 1;  // as after an in-place change below it
  formulalist *list = nullptr;
  EXPECT_EQ(rename_formula(stale, &list), 6);
  // p ∧ q with a current hash came back through the chain under 6.
  EXPECT_EQ(entries(), 3u);
  tree *fresh = operand(t, 1)->first;
  tree *pq = copy_tree(fresh, 0);
  EXPECT_EQ(rename_formula(fresh, &list), 6);
  EXPECT_EQ(length(list), 2u);
  expect_definition(list, 6, pq);
  const uint32_t key[2] = {TAND, AND_PQ};
  ren_entry *entry = find_ren_entry(key[0], key[1]);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->renamings->defined, 1);
  EXPECT_EQ(entry->renamings->formula, list->formula->first->second);
  EXPECT_EQ(numtemp, 7u);
  release_tree(pq);
  release_definitions_and(list, t);
}

TEST_F(HashFromStoredParts, RecomputesTheRootFromStoredOperandValues) {
  tree *t = formulas("~p & (p | q)");
  tree *negation = operand(t, 0);
  negation->index = 0;
  EXPECT_EQ(hash_from_stored_parts(negation)->index, op_hash(TNOT) * 31u + 3u);
  tree *disjunction = operand(t, 1);
  disjunction->operands->hash = 5;  // taken as stored
  EXPECT_EQ(hash_from_stored_parts(disjunction)->index, op_hash(TOR) * 31u + 5u);
  tree *p = negation->first;
  EXPECT_EQ(hash_from_stored_parts(p)->index, op_hash(PROPOSITION));
  EXPECT_EQ(hash_from_stored_parts(nullptr), nullptr);
  release_tree(t);
}

TEST_F(AddDefinition, PutsTheDefinitionInFront) {
  tree *t = formulas("p & q");
  formulalist *list = new_cell(operand(t, 1), nullptr);
  add_definition(5, operand(t, 0), &list);
  expect_definition(list, 5, operand(t, 0));
  EXPECT_EQ(length(list), 2u);
  release_definitions_and(list, t);
}

}  // namespace

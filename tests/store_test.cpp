// Unit tests of the formula store: hashing, operand order, joining lists,
// copying and deleting with occurrence registration, in-place replacement,
// and the symbol table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli.h"
#include "formulas.h"
#include "sepnf.h"

namespace {

using Store = RunStateTest;

// Registers every leaf of a tree the way linearisation does.
void register_leaves(tree *t) {
  // Unused links are null, so this test ends the walk and leaves need no case of their own.
  // Operands are followed both ways they can hang on a node: through first and second, and through
  // the operand list.
  if (!t) return;
  // The polarity stored in the leaf decides whether it is filed under the positive or the negative
  // positions. The callers enter the names with st_InsertEntry first, so that find_prop has an
  // entry to return.
  if (t->op == PROPOSITION) insert_prop_position(t->polarity, find_prop(t->index), t);
  if (t->op == CONSTANT) insert_constant_position(find_prop(t->index), t);
  register_leaves(t->first);
  register_leaves(t->second);
  for (formulalist *cell = t->operands; cell; cell = cell->next) register_leaves(cell->formula);
}

// Pins the exact hash arithmetic: a node starts from its operator hash, and for each operand
// multiplies by 31 and adds the operand's index, in unsigned arithmetic that wraps. Operand order
// therefore matters.
TEST_F(Store, HashesFollowTheOperatorHashAndOperandIndexes) {
  uint32_t not_hash = op_hash(TNOT);
  unsigned jen = 0;
  uint32_t code = TNOT;
  HASH_JEN(&code, 4, jen);
  EXPECT_EQ(not_hash, jen);

  // The empty list hashes to 0, which is also the starting value of the fold: for indexes 3 and 4
  // it gives 0 * 31 + 3 = 3, then 3 * 31 + 4 = 97.
  EXPECT_EQ(hash_list(nullptr), 0u);
  formulalist *pq = list_of({prop(3), prop(4)});
  EXPECT_EQ(hash_list(pq), 97u);

  tree *negation = unary(TNOT, prop(3));
  EXPECT_EQ(negation->index, op_hash(TNOT) * 31u + 3u);

  tree *conjunction = create_tree(TAND, nullptr, nullptr, pq);
  // A list enters its node's hash as one number, 97, and not operand by operand; the first cell
  // keeps that same number.
  EXPECT_EQ(conjunction->index, op_hash(TAND) * 31u + 97u);
  EXPECT_EQ(conjunction->operands->hash, 97u);

  tree *until = create_tree(TUNTIL, prop(3), prop(4), nullptr);
  EXPECT_EQ(until->index, (op_hash(TUNTIL) * 31u + 3u) * 31u + 4u);

  tree *leaf = prop(7);
  EXPECT_EQ(hash_tree(leaf), 7u);
  EXPECT_EQ(leaf->index, 7u);
  // The list pq has no release of its own because it now hangs on the conjunction.
  for (tree *t : {negation, conjunction, until, leaf}) release_tree(t);
}

TEST_F(Store, SortOrdersByOperatorThenUnsignedIndexStably) {
  tree *disjunction = formula_leaf(TOR, 5);
  tree *p4 = prop(4);
  tree *falsity = constant(FALSE_INDEX);
  tree *p3 = prop(3);
  formulalist *list = list_of({disjunction, p4, falsity, p3});
  sort_formulalist(&list);
  // The comparison is by address, so it shows that the very same nodes were relinked, not only
  // that equal ones came out.
  EXPECT_EQ(formulas_of(list), (std::vector<tree *>{falsity, p3, p4, disjunction}));
  release_list(list);

  // These two indexes lie on either side of the sign bit. A signed comparison would read
  // 0x80000000 as negative and put big before small.
  tree *big = formula_leaf(TNOT, 0x80000000u);
  tree *small = formula_leaf(TNOT, 0x7fffffffu);
  tree *first_twin = prop(3);
  tree *second_twin = prop(3);
  list = list_of({big, first_twin, small, second_twin});
  sort_formulalist(&list);
  // The twins have equal keys, so only a stable sort is sure to keep first_twin ahead.
  EXPECT_EQ(formulas_of(list), (std::vector<tree *>{first_twin, second_twin, small, big}));
  release_list(list);

  tree *from_a = prop(4);
  tree *from_b = prop(4);
  // On equal keys the merge must take from its first argument. That is what makes the whole sort
  // stable: from_a comes before from_b although both have index 4.
  formulalist *merged = sorted_merge_formulalist(list_of({prop(3), from_a}), list_of({from_b}));
  std::vector<tree *> order = formulas_of(merged);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[1], from_a);
  EXPECT_EQ(order[2], from_b);
  release_list(merged);
}

TEST_F(Store, SplitGivesTheFrontTheLargerHalf) {
  // The front gets n / 2 rounded up, so 5 cells split into 3 and 2, and a single cell leaves the
  // back empty.
  const std::vector<std::pair<size_t, size_t>> sizes{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {5, 3}, {6, 3}};
  for (auto [n, front_size] : sizes) {
    std::vector<tree *> formulas;
    for (size_t i = 0; i < n; i++) formulas.push_back(prop(3));
    // Both pointers start out unset, so the split has to write them even for the empty list; they
    // are read straight afterwards.
    formulalist *front;
    formulalist *back;
    split_formulalist(list_of(formulas), &front, &back);
    EXPECT_EQ(formulas_of(front).size(), front_size) << n;
    EXPECT_EQ(formulas_of(back).size(), n - front_size) << n;
    release_list(front);
    release_list(back);
  }
}

TEST_F(Store, LongListsSortWithoutDeepRecursion) {
  std::vector<tree *> formulas;
  // Indexes run down from 200000 to 1, the exact reverse of the sorted order. A merge that called
  // itself once per cell would need a stack about as deep as the list is long.
  for (uint32_t i = 0; i < 200000; i++) formulas.push_back(prop(200000 - i));
  formulalist *list = list_of(formulas);
  sort_formulalist(&list);
  uint32_t expected = 1;
  for (formulalist *cell = list; cell; cell = cell->next) EXPECT_EQ(cell->formula->index, expected++);
  release_list(list);
}

TEST_F(Store, TreeToListJoinsOperandsOfTheSameOperator) {
  tree *p = prop(3);
  // A missing second operand is allowed and gives a list with one cell.
  formulalist *single = tree_to_list(p, nullptr, TOR);
  EXPECT_EQ(formulas_of(single), (std::vector<tree *>{p}));
  release_list(single);

  tree *q = prop(4);
  tree *r = prop(5);
  tree *a = prop(3);
  tree *conjunction = list_node(TAND, {a, r});
  // The conjunction has the operator asked for, so its operands 3 and 5 are joined in place of the
  // node itself, and q with index 4 is sorted between them.
  formulalist *joined = tree_to_list(conjunction, q, TAND);
  EXPECT_EQ(formulas_of(joined), (std::vector<tree *>{a, q, r}));
  release_list(joined);

  tree *p1 = prop(3);
  tree *p2 = prop(3);
  // Joining does not remove duplicates: both nodes stay, in argument order.
  formulalist *pair = tree_to_list(p1, p2, TAND);
  EXPECT_EQ(formulas_of(pair), (std::vector<tree *>{p1, p2}));
  release_list(pair);
}

TEST_F(Store, SameTreeComparesStoredHashesAndStructure) {
  tree *p = prop(3, 1);
  tree *not_p = prop(3, -1);
  EXPECT_TRUE(same_tree(nullptr, nullptr));
  EXPECT_FALSE(same_tree(p, nullptr));
  // Polarity is no part of the comparison, so p with polarity 1 equals p with polarity -1.
  EXPECT_TRUE(same_tree(p, not_p));
  tree *a = list_node(TAND, {prop(3), prop(4)});
  tree *b = list_node(TAND, {prop(3), prop(4)});
  EXPECT_TRUE(same_tree(a, b));
  // Only the stored hash changes here, the structure stays equal. The trees now count as
  // different, so code that alters a tree in place must also renew its index or later comparisons
  // will miss.
  b->index++;
  EXPECT_FALSE(same_tree(a, b));
  // One list is a prefix of the other, so the comparison must also notice that one ends early.
  formulalist *shorter = list_of({prop(3)});
  formulalist *longer = list_of({prop(3), prop(4)});
  EXPECT_FALSE(same_list(shorter, longer));
  for (tree *t : {p, not_p, a, b}) release_tree(t);
  release_list(shorter);
  release_list(longer);
}

TEST_F(Store, CopiesRegisterOccurrencesOnlyWhenAsked) {
  uint32_t a = st_InsertEntry("a");
  uint32_t b = st_InsertEntry("b");
  tree *conjunction = list_node(TAND, {prop(a, 1), prop(b, -1)});
  tree *negation = unary(TNOT, conjunction);
  tree *holder = unary(TALWAYS, negation);

  tree *unregistered = copy_tree(negation, 0);
  // The count of 1 comes from st_InsertEntry alone; the leaves of the original were never
  // registered, so every position found below belongs to a copy.
  EXPECT_EQ(find_prop(a)->occurrences, 1u);
  EXPECT_EQ(find_prop(a)->positive_positions, nullptr);

  tree *copy = copy_tree(negation, 1);
  // The top of the copy inherits the original's parent, while the parent links below it point
  // inside the copy.
  EXPECT_EQ(copy->parent, holder);
  EXPECT_EQ(copy->first->parent, copy);
  EXPECT_EQ(copy->first->operands->formula->parent, copy->first);
  EXPECT_EQ(find_prop(a)->occurrences, 2u);
  EXPECT_EQ(find_prop(b)->occurrences, 2u);
  EXPECT_EQ(length(find_prop(a)->positive_positions), 1u);
  EXPECT_EQ(length(find_prop(b)->negative_positions), 1u);
  EXPECT_EQ(find_prop(a)->positive_positions->node, copy->first->operands->formula);

  EXPECT_EQ(copy_tree(nullptr, 1), nullptr);
  EXPECT_EQ(copy_list(nullptr, 1), nullptr);
  delete_tree(unregistered);
  release_tree(copy);
  release_tree(holder);
}

TEST_F(Store, DeletingUnregistersAndClearsConstantCells) {
  uint32_t a = st_InsertEntry("a");
  st_InsertEntry("true");
  tree *t = list_node(TOR, {constant(TRUE_INDEX), prop(a, -1)});
  // Registering adds positions and the counts by sign; the occurrence itself was already counted
  // by st_InsertEntry. One entry call per leaf therefore lets deletion bring occurrences from 1 to
  // 0.
  register_leaves(t);
  tree *truth = t->operands->formula;
  EXPECT_EQ(find_prop(TRUE_INDEX)->constant_positions->node, truth);

  delete_tree(t);
  // Constants differ from propositions here: the cell stays in the list with a null node, so
  // whoever walks constant_positions must expect null. The proposition's cell is unlinked
  // altogether.
  ASSERT_NE(find_prop(TRUE_INDEX)->constant_positions, nullptr);
  EXPECT_EQ(find_prop(TRUE_INDEX)->constant_positions->node, nullptr);
  EXPECT_EQ(find_prop(a)->occurrences, 0u);
  EXPECT_EQ(find_prop(a)->negative, 0u);
  EXPECT_EQ(find_prop(a)->negative_positions, nullptr);
  EXPECT_EQ(delete_tree(nullptr), nullptr);
  EXPECT_EQ(delete_list(nullptr), nullptr);
}

TEST_F(Store, DeletingANodeWhosePolarityChangedRemovesItsOwnCell) {
  uint32_t a = st_InsertEntry("a");
  st_InsertEntry("a");
  tree *first = prop(a, 1);
  tree *second = prop(a, 1);
  insert_prop_position(1, find_prop(a), first);
  insert_prop_position(1, find_prop(a), second);
  // From here the node's polarity disagrees with the list it was filed in. Deletion must find the
  // cell through the node and not through its sign, while the counter follows the present sign:
  // positive stays 2, and negative goes from 0 to 0 - 1, which wraps to UINT32_MAX.
  first->polarity = -1;
  delete_tree(first);
  p_node *entry = find_prop(a);
  EXPECT_EQ(entry->positive, 2u);
  EXPECT_EQ(entry->negative, UINT32_MAX);
  ASSERT_EQ(length(entry->positive_positions), 1u);
  EXPECT_EQ(entry->positive_positions->node, second);
  release_tree(second);
}

TEST_F(Store, ReplaceParentKeepsTheRecordAndMovesTheOccurrence) {
  uint32_t a = st_InsertEntry("a");
  uint32_t b = st_InsertEntry("b");
  tree *left = unary(TNOT, prop(a, -1));
  tree *until = create_tree(TUNTIL, left, prop(b, 1), nullptr);
  tree *holder = unary(TALWAYS, until);
  register_leaves(holder);

  // The until record takes over the content of its own operand and keeps its address and parent,
  // so the link from holder stays valid. The other operand is dropped and its occurrence of b
  // unregistered.
  tree *result = replace_parent(until, left);
  EXPECT_EQ(result, until);
  EXPECT_EQ(until->op, TNOT);
  EXPECT_EQ(until->parent, holder);
  EXPECT_EQ(until->second, nullptr);
  EXPECT_EQ(until->first->parent, until);
  EXPECT_EQ(find_prop(b)->occurrences, 0u);
  EXPECT_EQ(find_prop(b)->positive_positions, nullptr);

  tree *inner = until->first;
  // Now the replacement is itself a registered leaf. Its occurrence is moved, not counted again:
  // occurrences stays 1, and the position must name until, since inner no longer stands in the
  // tree.
  replace_parent(until, inner);
  EXPECT_EQ(until->op, PROPOSITION);
  EXPECT_EQ(find_prop(a)->occurrences, 1u);
  ASSERT_EQ(length(find_prop(a)->negative_positions), 1u);
  EXPECT_EQ(find_prop(a)->negative_positions->node, until);
  EXPECT_EQ(holder->first, until);

  tree *plain = unary(TNEXT, prop(a));
  // A node without an operand list must pass through with the list still null.
  update_parent(plain);
  EXPECT_EQ(plain->operands, nullptr);
  release_tree(plain);
  release_tree(holder);
}

TEST_F(Store, SymbolTableNumbersNamesAndCountsOccurrences) {
  // Constants have fixed indexes but no entry until first used. Other names are numbered from 3,
  // and names are case-sensitive, so "True" is an ordinary proposition.
  EXPECT_EQ(find_prop(TRUE_INDEX), nullptr);
  EXPECT_EQ(st_InsertEntry("p"), 3u);
  EXPECT_EQ(st_InsertEntry("q"), 4u);
  EXPECT_EQ(st_InsertEntry("p"), 3u);
  EXPECT_EQ(st_InsertEntry("true"), 0u);
  EXPECT_EQ(st_InsertEntry("false"), 1u);
  EXPECT_EQ(st_InsertEntry("True"), 5u);
  // Constants do not advance numprops: p, q and True took 3, 4 and 5, so the next free index is 6.
  EXPECT_EQ(numprops, 6u);
  EXPECT_EQ(find_prop(3)->occurrences, 2u);
  EXPECT_EQ(find_prop(4)->occurrences, 1u);
  // Constants are left out of this count, and so is a name whose occurrences have dropped to 0.
  EXPECT_EQ(countprops(), 3u);
  find_prop(4)->occurrences = 0;
  EXPECT_EQ(countprops(), 2u);

  tree *fresh = prop(3);
  tree *negative = prop(3);
  // Polarity 0 is counted with the negatives, which is why two calls give 2 below.
  insert_prop_position(0, find_prop(3), fresh);
  insert_prop_position(-1, find_prop(3), negative);
  EXPECT_EQ(find_prop(3)->negative, 2u);
  release_tree(fresh);
  release_tree(negative);
}

TEST_F(Store, InsertConstantPositionCreatesTheMissingEntry) {
  tree *falsity = constant(FALSE_INDEX);
  // With no entry passed in, one is made from the node's own index, with its occurrence counted;
  // numprops keeps its starting value 3.
  insert_constant_position(nullptr, falsity);
  ASSERT_NE(find_prop(FALSE_INDEX), nullptr);
  EXPECT_EQ(find_prop(FALSE_INDEX)->occurrences, 1u);
  EXPECT_EQ(find_prop(FALSE_INDEX)->constant_positions->node, falsity);
  EXPECT_EQ(numprops, 3u);
  release_tree(falsity);
}

// Takes a plain function without arguments, so anything to be printed must be reached through
// globals. The flush pushes buffered output into the capture before it is read.
std::string capture(void (*print)()) {
  testing::internal::CaptureStdout();
  print();
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

TEST_F(Store, PrintsTheTableAndFreshNames) {
  st_InsertEntry("p");
  st_InsertEntry("true");
  // Fresh names are numbered from numprops, so it must be set before they are inserted: index 5
  // becomes nnv0 and index 7 becomes nnv2.
  numprops = 5;
  insert_pnew_node(5);
  insert_pnew_node(7);
  unsigned h3 = 0, h0 = 0, h5 = 0, h7 = 0;
  uint32_t k3 = 3, k0 = 0, k5 = 5, k7 = 7;
  // The report shows each entry's table hash, taken over the four bytes of its index, so the
  // expected values are computed the same way.
  HASH_JEN(&k3, 4, h3);
  HASH_JEN(&k0, 4, h0);
  HASH_JEN(&k5, 4, h5);
  HASH_JEN(&k7, 4, h7);
  std::string expected =
      " Propositional symbol: p, Index: 3, Occurrences: 1, Positive: 0, Negative : 0, hashval:" +
      std::to_string(h3) + "\n Positive occurrences: \n Negative occurrences: \n" +
      " Constant symbol: true, Index: 0, Occurrences: 1, Positive: 0, Negative : 0, hashval:" +
      std::to_string(h0) + "\n Occurrences: \n" +
      " Propositional symbol: nnv0, Index: 5, Occurrences: 1, Positive: 0, Negative : 0, hashval:" +
      std::to_string(h5) + "\n Positive occurrences: \n Negative occurrences: \n" +
      " Propositional symbol: nnv2, Index: 7, Occurrences: 1, Positive: 0, Negative : 0, hashval:" +
      std::to_string(h7) + "\n Positive occurrences: \n Negative occurrences: \n";
  EXPECT_EQ(capture(st_Print), expected);
}

// The report lists entries in the order they were made; constants are made
// on first use, also after fresh propositions.
TEST_F(Store, PrintsConstantsWhereTheyWereMade) {
  st_InsertEntry("false");
  st_InsertEntry("p");
  numprops = 4;
  insert_pnew_node(4);
  insert_pnew_node(5);
  st_InsertEntry("true");
  std::string report = capture(st_Print), symbols;
  // Cuts out the text between "symbol: ", eight characters long, and the next comma. The phrase
  // occurs in the lines of constants and propositions alike.
  for (size_t at = report.find("symbol: "); at != std::string::npos;
       at = report.find("symbol: ", at + 1))
    symbols += report.substr(at + 8, report.find(',', at) - at - 8) + " ";
  // Sorted by index, true would come first, as its index is 0.
  EXPECT_EQ(symbols, "false p nnv0 nnv1 true ");
}

tree *printed_root;
// The callback cannot return a value, so the node count from print_tree is left in the root's
// index, overwriting its hash.
void print_root() { printed_root->index = print_tree(printed_root); }

TEST_F(Store, PrintsTheTreeIndented) {
  uint32_t p = st_InsertEntry("p");
  tree *negation = unary(TNOT, prop(p, -1));
  negation->polarity = 1;
  // Saved now because print_root replaces the index with the node count, 2 for this tree.
  uint32_t hash = negation->index;
  printed_root = negation;
  std::string text = normalise_pointers(capture(print_root));
  EXPECT_EQ(text, " NEGATION (index:" + std::to_string(hash) +
                      ",pol:1,pos:PTR)\n     PROPOSITION: p (index:3,pol:-1,pos:PTR,parent position:PTR)\n");
  EXPECT_EQ(negation->index, 2u);
  // The indentation level outlives the call, so printing must bring it back or the next tree would
  // start shifted.
  EXPECT_EQ(indentation, 1);

  // A constant whose index is neither true nor false prints no name, just the closing text.
  tree *odd = constant(5);
  printed_root = odd;
  EXPECT_EQ(capture(print_root), " )\n");
  // An operator the printer does not know is reported in the output, and printing goes on: the
  // sibling p must still appear after the message.
  tree *broken = formula_leaf(TONLYIF, 0);
  printed_root = list_node(TAND, {broken, prop(p)});
  std::string listed = normalise_pointers(capture(print_root));
  EXPECT_NE(listed.find("     Operator not found while printing the syntactic tree. PTR, 266\n     PROPOSITION: p"),
            std::string::npos);
  EXPECT_EQ(print_tree(nullptr), 0u);
  // By now printed_root is the conjunction, which holds broken, so broken is not listed
  // separately.
  for (tree *t : {negation, odd, printed_root}) release_tree(t);
}

}  // namespace

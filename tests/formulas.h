// Building formulas for unit tests: through the reader, or cell by cell.
#ifndef SEPNF_TESTS_FORMULAS_H
#define SEPNF_TESTS_FORMULAS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sepnf.h"

// Puts every setting, counter and table back as a run starts, so that each
// test reads as a run of its own.
void reset_run_state();

// The fixtures of the unit tests: each test starts from a fresh run state,
// so the tests pass in any order.
class RunStateTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_run_state(); }
};

template <class Param>
class RunStateTestWithParam : public RunStateTest, public ::testing::WithParamInterface<Param> {};

// Parses a formula as the reader builds it (no linearisation) and returns
// the tree it leaves in `root`; a syntax error fails the test.
tree *parse_formula(const std::string &text);
// The same, linearised as the driver does, and left in `root`.
tree *linearised(const std::string &text);

// Formulas built node by node, in no position list: a proposition of a
// symbol index (with the polarity given), a proposition of a name that the
// symbol table enters, a constant, a constant registered in its constant's
// position list, and operator nodes over their operands.
tree *prop(uint32_t index, int polarity = 0);
tree *named_prop(const char *name);
tree *constant(uint32_t index);
tree *registered_constant(uint32_t index);
tree *unary(uint32_t op, tree *operand);
tree *list_node(uint32_t op, const std::vector<tree *> &operands);

// The symbol-table entry of an input name, or null.
p_node *entry_named(const char *name);

// The number of cells of a list (formula list or position list).
template <class Cell>
size_t length(const Cell *list) {
  size_t n = 0;
  for (; list; list = list->next) n++;
  return n;
}

// Frees a list that a test built or got back, with its formulas, leaving the
// symbol table's counts alone.
void release_list(formulalist *list);

// A list of the formulas, in order, and back.
formulalist *list_of(const std::vector<tree *> &formulas);
std::vector<tree *> formulas_of(formulalist *list);

// Prefix text of a tree: names, true/false, and op(operands...) with the
// operator's word (not, and, or, imply, iff, next, always, sometime, until,
// unless). A proposition without a name (a fresh one) shows as p and its
// index.
std::string formula_text(const tree *t);

// What consistent_tree checks besides the parent links, which it always
// checks.
struct link_checks {
  bool hashes = true;      // every operator node's stored hash is current
  bool owners = true;      // every operand list's head cell names its node
  bool polarities = true;  // the polarity is the root's, flipped under a
                           // negation and in the antecedent of an implication
  bool positions = false;  // every leaf sits in its own position cell
  size_t *constant_leaves = nullptr;  // when set, receives their number
};

// Every operand points back at its node, and the checks asked for hold; the
// root has polarity `p`.
::testing::AssertionResult consistent_tree(const tree *t, int p, const link_checks &checks = {});

// Cells of a position list that still hold a node.
size_t live_cells(const position *list);

#endif

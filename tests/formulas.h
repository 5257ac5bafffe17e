// Building formulas for unit tests: through the reader, or cell by cell.
#ifndef SEPNF_TESTS_FORMULAS_H
#define SEPNF_TESTS_FORMULAS_H

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sepnf.h"

// Puts every flag, counter and table back as a run starts, so that each test
// reads as a run of its own.
void reset_run_state();

// Parses a formula as the reader builds it (no linearisation) and returns
// the tree it leaves in `root`.
tree *parse_formula(const std::string &text);

// Frees a list that a test built or got back, with its formulas, leaving the
// symbol table's counts alone.
void release_list(formulalist *list);

// A list of the formulas, in order, and back.
formulalist *list_of(const std::vector<tree *> &formulas);
std::vector<tree *> formulas_of(formulalist *list);

// Prefix text of a tree: names, true/false, and op(operands...).
std::string formula_text(tree *t);

// Every operand points back at its node, every head cell names its owner,
// every stored hash is current, and the polarity is `p`, flipped under a
// negation and in the antecedent of an implication.
::testing::AssertionResult consistent_tree(tree *t, int p);

// Cells of a position list that still hold a node.
size_t live_cells(const position *list);

#endif

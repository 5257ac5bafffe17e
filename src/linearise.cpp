// Linearisation: double implications removed, every node given its
// polarity, and every occurrence of a proposition or constant registered in
// the symbol table's position lists.
#include "sepnf.h"

// Rewrites the double implication held in `node` as a conjunction of two
// implications (p > 0) or a disjunction of two conjunctions (p <= 0). The
// copies register nothing: the walk of linearise registers them later, with
// the polarity they get in their new place. Out of line, as is
// register_leaf: linearise takes a stack frame per level of the formula, and
// what is inlined into it widens every one.
[[gnu::noinline]] static void expand_iff(tree *node, int p) {
  tree *phi = node->first;
  tree *psi = node->second;
  tree *phi_copy = copy_tree(phi, 0);
  tree *psi_copy = copy_tree(psi, 0);
  node->first = nullptr;
  node->second = nullptr;
  tree *left;
  tree *right;
  if (p > 0) {
    node->op = TAND;
    left = create_tree(TIMPLY, phi, psi, nullptr);
    right = create_tree(TIMPLY, psi_copy, phi_copy, nullptr);
  } else {
    node->op = TOR;
    left = create_tree(TAND, nullptr, nullptr, tree_to_list(phi, psi, TAND));
    tree *not_phi = create_tree(TNOT, phi_copy, nullptr, nullptr);
    tree *not_psi = create_tree(TNOT, psi_copy, nullptr, nullptr);
    right = create_tree(TAND, nullptr, nullptr, tree_to_list(not_phi, not_psi, TAND));
    // tree_to_list may hand over the list of a freed conjunction: point the
    // head cells back at their new owners.
    update_parent(left);
    update_parent(right);
  }
  node->operands = tree_to_list(left, right, node->op);
  sort_formulalist(&node->operands);
  update_parent(node);
  node->index = hash_tree(node);
  node->polarity = p;
}

[[gnu::noinline]] static void register_leaf(tree *node, int p) {
  if (node->op == CONSTANT) {
    insert_constant_position(find_prop(node->index), node);
  } else if (p > 0) {
    insert_prop_position(1, find_prop(node->index), node);
  } else if (p < 0) {
    insert_prop_position(-1, find_prop(node->index), node);
  }
}

tree *linearise(tree *node, int polarity) {
  if (!node) return nullptr;
  node->polarity = polarity;
  switch (node->op) {
    case PROPOSITION:
    case CONSTANT:
      register_leaf(node, polarity);
      break;
    case TIFF:
      expand_iff(node, polarity);
      break;
    default:
      node->first = linearise(node->first, first_polarity(node->op, polarity));
      break;
  }
  node->second = linearise(node->second, polarity);
  for (formulalist *cell = node->operands; cell; cell = cell->next) {
    cell->formula = linearise(cell->formula, polarity);
  }
  return node;
}

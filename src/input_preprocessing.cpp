// Linearisation, the preprocessing pipeline, constant propagation and
// pure-literal elimination.
#include <unordered_set>

#include "sepnf.h"

// ---------------------------------------------------------------- linearise

// Rewrites the double implication held in `node` as a conjunction of two
// implications (p > 0) or a disjunction of two conjunctions (p <= 0). The
// copies register nothing: the walk of linearise registers them later, with
// the polarity they get in their new place.
static void expand_iff(tree *node, int p) {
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

static void register_leaf(tree *node, int p) {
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
    case TNOT:
    case TIMPLY:
      node->first = linearise(node->first, -polarity);
      break;
    default:
      node->first = linearise(node->first, polarity);
      break;
  }
  node->second = linearise(node->second, polarity);
  for (formulalist *cell = node->operands; cell; cell = cell->next) {
    cell->formula = linearise(cell->formula, polarity);
  }
  return node;
}

// ---------------------------------------------------------------- constant propagation

enum : uint32_t { TRUE_INDEX = 0, FALSE_INDEX = 1 };

// Operand lists found sorted during the current sweep. A long list that
// holds many waiting constants is then checked once per sweep instead of
// being sorted again at every visit. A record leaves the set when it or one
// of its operands is rewritten; the set is emptied between sweeps, since the
// other passes change the tree without telling it.
static std::unordered_set<const tree *> sorted_lists;
static bool sweeping = false;

static void rewritten(tree *node) {
  sorted_lists.erase(node);
  sorted_lists.erase(node->parent);
}

static bool is_sorted(const formulalist *list) {
  for (; list && list->next; list = list->next) {
    if (!formula_precedes(list->formula, list->next->formula)) return false;
  }
  return true;
}

// Sorting a sorted list changes nothing (the sort is stable), so known
// sorted lists are left as they are.
static void sort_operands(tree *parent) {
  if (sorted_lists.count(parent)) return;
  if (!is_sorted(parent->operands)) sort_formulalist(&parent->operands);
  if (sweeping) sorted_lists.insert(parent);
}

static void propagate(uint32_t constant, tree *occurrence, tree *parent) {
  if (constant == TRUE_INDEX) {
    do_truth_propagation(occurrence, parent);
  } else {
    do_falsity_propagation(occurrence, parent);
  }
}

// The parent takes the place of the constant occurrence (its record now
// holds the constant and is registered) and propagation goes on above it.
static void constant_by_replacement(tree *occurrence, tree *parent) {
  const uint32_t constant = occurrence->index;
  replace_parent(parent, occurrence);
  rewritten(parent);
  numsimp++;
  propagate(constant, parent, parent->parent);
}

// The parent loses every operand and turns into the constant itself.
static void constant_in_place(tree *parent, uint32_t constant) {
  become_constant(parent, constant);
  rewritten(parent);
  numsimp++;
  propagate(constant, parent, parent->parent);
}

// The occurrence is deleted and the parent is replaced by its other operand.
static void replace_by_second(tree *occurrence, tree *parent) {
  if (!parent->second) return;
  parent->first = delete_tree(occurrence);
  replace_parent(parent, parent->second);
  rewritten(parent);
  numsimp++;
}

// The neutral constant of a conjunction (true) or a disjunction (false)
// leaves the list once it sorts first; a later sweep comes back for any
// other occurrence.
static void remove_from_list(tree *occurrence, tree *parent) {
  sort_operands(parent);
  formulalist *head = parent->operands;
  if (!head || head->formula != occurrence) return;
  head->owner = parent;
  if (!head->next) {
    constant_by_replacement(occurrence, parent);
    return;
  }
  parent->operands = head->next;
  parent->operands->owner = parent;
  free(head);
  delete_tree(occurrence);
  numsimp++;
  if (!parent->operands->next) {
    replace_parent(parent, parent->operands->formula);
    rewritten(parent);
    numsimp++;
  }
}

// Guards the rewrites against a parent link that does not lead back to the
// occurrence: replacing such a parent would free a node still in the tree.
static bool is_operand(tree *occurrence, tree *parent) {
  if (parent->first == occurrence || parent->second == occurrence) return true;
  for (formulalist *cell = parent->operands; cell; cell = cell->next) {
    if (cell->formula == occurrence) return true;
  }
  return false;
}

void do_truth_propagation(tree *occurrence, tree *parent) {
  if (!occurrence || !parent) return;
  switch (parent->op) {
    case TAND:
      remove_from_list(occurrence, parent);
      return;
    case TNOT:
      if (is_operand(occurrence, parent)) constant_in_place(parent, FALSE_INDEX);
      return;
    case TOR:
    case TNEXT:
    case TALWAYS:
    case TSOMETIME:
    case TUNLESS:
      if (is_operand(occurrence, parent)) constant_by_replacement(occurrence, parent);
      return;
    case TIMPLY:
      if (parent->first == occurrence) {
        replace_by_second(occurrence, parent);
      } else if (parent->second == occurrence) {
        constant_by_replacement(occurrence, parent);
      }
      return;
    case TUNTIL:
      if (parent->second == occurrence) {
        constant_by_replacement(occurrence, parent);
      } else if (parent->first == occurrence) {
        parent->first = delete_tree(occurrence);
        parent->op = TSOMETIME;
        parent->first = parent->second;
        parent->second = nullptr;
        rewritten(parent);
        numsimp++;
      }
      return;
    default:
      printf("\n Unknow operator: truth propagation, %p, %u", static_cast<void *>(parent), parent->op);
      return;
  }
}

// a -> false: a new negation over the antecedent takes the parent's place.
static void negate_antecedent(tree *occurrence, tree *parent) {
  parent->second = delete_tree(occurrence);
  tree *negation = create_tree(TNOT, parent->first, nullptr, nullptr);
  parent->first = negation;
  replace_parent(parent, negation);
  rewritten(parent);
  numsimp++;
}

void do_falsity_propagation(tree *occurrence, tree *parent) {
  if (!occurrence || !parent) return;
  switch (parent->op) {
    case TOR:
      remove_from_list(occurrence, parent);
      return;
    case TNOT:
      if (is_operand(occurrence, parent)) constant_in_place(parent, TRUE_INDEX);
      return;
    case TAND:
    case TNEXT:
    case TALWAYS:
    case TSOMETIME:
      if (is_operand(occurrence, parent)) constant_by_replacement(occurrence, parent);
      return;
    case TIMPLY:
      if (parent->first == occurrence) {
        constant_in_place(parent, TRUE_INDEX);
      } else if (parent->second == occurrence) {
        negate_antecedent(occurrence, parent);
      }
      return;
    case TUNTIL:
      if (parent->second == occurrence) {
        constant_by_replacement(occurrence, parent);
      } else if (parent->first == occurrence) {
        replace_by_second(occurrence, parent);
      }
      return;
    case TUNLESS:
      if (parent->second == occurrence) {
        parent->second = delete_tree(occurrence);
        parent->op = TALWAYS;
        rewritten(parent);
        numsimp++;
      } else if (parent->first == occurrence) {
        replace_by_second(occurrence, parent);
      }
      return;
    default:
      printf("\n Unknow operator: falsity propagation, %p, %u", static_cast<void *>(parent), parent->op);
      return;
  }
}

// Cells of a constant's list are only ever cleared, never removed, so the
// walk may keep its cell while the rules delete nodes. Occurrences added
// during the walk go to the front and wait for the next sweep.
static void sweep_constant(uint32_t constant, const char *stage) {
  p_node *entry = find_prop(constant);
  if (!entry) return;
  for (position *cell = entry->constant_positions; cell; cell = cell->next) {
    if (!cell->node) continue;
    propagate(constant, cell->node, cell->node->parent);
    print_out(stage);
  }
}

void do_constant_propagation() {
  sweeping = true;
  sweep_constant(TRUE_INDEX, "TRUTH PROPAGATION");
  sweep_constant(FALSE_INDEX, "FALSITY PROPAGATION");
  sweeping = false;
  sorted_lists.clear();
}

// ---------------------------------------------------------------- pure-literal elimination

static p_node *constant_entry(tree *node, uint32_t constant) {
  p_node *entry = find_prop(constant);
  if (entry) return entry;
  st_InsertEntry(constant == TRUE_INDEX ? "true" : "false");
  node->index = constant;
  return find_prop(constant);
}

// Turns every position of the detached list into the constant, in place.
static void positions_to_constant(p_node *symbol, position *list, uint32_t constant) {
  while (list) {
    position *cell = list;
    list = cell->next;
    tree *node = cell->node;
    node->op = CONSTANT;
    node->index = constant;
    node->pos = nullptr;  // its proposition cell is released below
    insert_constant_position(constant_entry(node, constant), node);
    symbol->occurrences--;
    free(cell);
    numple++;
  }
}

void do_ple() {
  for (p_node *symbol = st_index; symbol; symbol = static_cast<p_node *>(symbol->hh.next)) {
    if (symbol->positive && !symbol->negative) {
      position *list = symbol->positive_positions;
      symbol->positive_positions = nullptr;
      positions_to_constant(symbol, list, TRUE_INDEX);
      if (list) symbol->positive = 0;
    } else if (!symbol->positive && symbol->negative) {
      position *list = symbol->negative_positions;
      symbol->negative_positions = nullptr;
      positions_to_constant(symbol, list, FALSE_INDEX);
      if (list) symbol->negative = 0;
    }
  }
}

// ---------------------------------------------------------------- pipeline

// Every report prints `root`, so the stage's result is stored there first.
static void stage(tree *result, const char *name) {
  root = result;
  print_out(name);
}

static void propagation_sweep() {
  do_constant_propagation();
  print_out("CONSTANT PROPAGATION");
}

static void simplification() {
  stage(get_simp(root, 1), "SIMPLIFICATION");
}

static void pure_literals() {
  if (!ple) return;
  do_ple();
  print_out("PLE");
}

// Prenex passes repeat until one of them adds no step.
static void prenex_passes(bool simplifying) {
  uint32_t noted = numprenex;
  for (;;) {
    stage(get_prenex(root), "PRENEX");
    if (simplifying) {
      simplification();
      propagation_sweep();
    }
    if (numprenex <= noted) return;
    noted = numprenex;
  }
}

// The passes that run once, in the first simplifying cycle.
static void first_cycle_passes() {
  stage(get_nnf(root, 1), "NNF");
  simplification();
  propagation_sweep();
  if (antiprenex == 1) {
    stage(get_antiprenex(root), "ANTIPRENEX");
    simplification();
    propagation_sweep();
  }
  if (prenex == 1) prenex_passes(true);
}

// Cycles of constant propagation (and simplification) while the count of
// simplification steps grows. Returns true when the formula is finished,
// false when the final normal form is still to be computed (no -simp).
static bool simplification_cycles() {
  uint32_t baseline = numsimp;
  bool first_cycle = true;
  pure_literals();
  for (;;) {
    propagation_sweep();
    if (simp) {
      if (first_cycle) first_cycle_passes();
      simplification();
      propagation_sweep();
      first_cycle = false;
    }
    if (numsimp <= baseline) return !first_cycle;
    baseline = numsimp;
    pure_literals();
  }
}

tree *input_preprocessing(tree *t) {
  root = t;
  if ((ple || simp) && simplification_cycles()) return root;
  stage(get_nnf(root, 1), "NNF");
  if (antiprenex == 1) stage(get_antiprenex(root), "ANTIPRENEX");
  if (prenex == 1) prenex_passes(false);
  return root;
}

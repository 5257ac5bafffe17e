// Constant propagation: the constants true and false propagated into the
// formula around them, by the laws of each operator.
#include "sepnf.h"

// A constant occurrence is propagated into its parent by the first rule of
// its table (truth_rules, falsity_rules) that holds the parent's operator and
// the place the occurrence has there; each rule's law stands above its row.
// A sweep visits every occurrence of the constants that may still change
// something (see incremental.cpp for what the sweeps keep from one round to
// the next). Every rewrite reports itself through `rewritten`.

static void propagate(uint32_t constant, tree *occurrence, tree *parent);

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
  first_operand_leaves(parent);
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
static bool is_operand(const tree *occurrence, const tree *parent) {
  if (parent->first == occurrence || parent->second == occurrence) return true;
  for (formulalist *cell = parent->operands; cell; cell = cell->next) {
    if (cell->formula == occurrence) return true;
  }
  return false;
}

// The parent turns into the other constant, in place.
static void falsity_in_place(tree *, tree *parent) { constant_in_place(parent, FALSE_INDEX); }
static void truth_in_place(tree *, tree *parent) { constant_in_place(parent, TRUE_INDEX); }

// The binary parent loses its left operand, the occurrence, and becomes the
// one-operand operator `unary` over its right one.
template <uint32_t unary>
static void left_gives_way(tree *occurrence, tree *parent) {
  parent->first = delete_tree(occurrence);
  parent->op = unary;
  parent->first = parent->second;
  parent->second = nullptr;
  rewritten(parent);
  numsimp++;
}

// A new negation over the antecedent takes the parent's place.
static void negate_antecedent(tree *occurrence, tree *parent) {
  parent->second = delete_tree(occurrence);
  tree *negation = create_tree(TNOT, parent->first, nullptr, nullptr);
  parent->first = negation;
  replace_parent(parent, negation);
  rewritten(parent);
  numsimp++;
}

// The occurrence changes nothing: no law rewrites the parent.
static void stays(tree *, tree *) {}

// The unless loses its right operand, the occurrence, and becomes □ of its
// left one.
static void unless_to_always(tree *occurrence, tree *parent) {
  parent->second = delete_tree(occurrence);
  parent->op = TALWAYS;
  rewritten(parent);
  numsimp++;
}

// Where the occurrence stands in its parent for a rule to apply: anywhere
// (see is_operand), as the left or the right operand, or in a list, where
// remove_from_list finds it itself.
enum class standing : uint8_t { operand, first, second, list };

struct propagation_rule {
  uint16_t op;  // the parent's operator
  standing where;
  void (*apply)(tree *occurrence, tree *parent);
};

static const propagation_rule truth_rules[] = {
  // φ ∧ ⊤ = φ
  {TAND, standing::list, remove_from_list},
  // ¬⊤ = ⊥
  {TNOT, standing::operand, falsity_in_place},
  // φ ∨ ⊤ = ⊤
  {TOR, standing::operand, constant_by_replacement},
  // ○⊤ = ⊤
  {TNEXT, standing::operand, constant_by_replacement},
  // □⊤ = ⊤
  {TALWAYS, standing::operand, constant_by_replacement},
  // ◇⊤ = ⊤
  {TSOMETIME, standing::operand, constant_by_replacement},
  // ⊤ W ψ = ⊤,  φ W ⊤ = ⊤
  {TUNLESS, standing::operand, constant_by_replacement},
  // ⊤ → ψ = ψ
  {TIMPLY, standing::first, replace_by_second},
  // φ → ⊤ = ⊤
  {TIMPLY, standing::second, constant_by_replacement},
  // φ U ⊤ = ⊤
  {TUNTIL, standing::second, constant_by_replacement},
  // ⊤ U ψ = ◇ψ
  {TUNTIL, standing::first, left_gives_way<TSOMETIME>},
  // Y⊤ stays: it is false at the first position
  {TYESTERDAY, standing::operand, stays},
  // Z⊤ = ⊤
  {TWEAK_YESTERDAY, standing::operand, constant_by_replacement},
  // O⊤ = ⊤
  {TONCE, standing::operand, constant_by_replacement},
  // H⊤ = ⊤
  {THISTORICALLY, standing::operand, constant_by_replacement},
  // φ S ⊤ = ⊤
  {TSINCE, standing::second, constant_by_replacement},
  // ⊤ S ψ = Oψ
  {TSINCE, standing::first, left_gives_way<TONCE>},
  // φ T ⊤ = ⊤
  {TTRIGGERED, standing::second, constant_by_replacement},
  // ⊤ T ψ = ψ
  {TTRIGGERED, standing::first, replace_by_second},
};

static const propagation_rule falsity_rules[] = {
  // φ ∨ ⊥ = φ
  {TOR, standing::list, remove_from_list},
  // ¬⊥ = ⊤
  {TNOT, standing::operand, truth_in_place},
  // φ ∧ ⊥ = ⊥
  {TAND, standing::operand, constant_by_replacement},
  // ○⊥ = ⊥
  {TNEXT, standing::operand, constant_by_replacement},
  // □⊥ = ⊥
  {TALWAYS, standing::operand, constant_by_replacement},
  // ◇⊥ = ⊥
  {TSOMETIME, standing::operand, constant_by_replacement},
  // ⊥ → ψ = ⊤
  {TIMPLY, standing::first, truth_in_place},
  // φ → ⊥ = ¬φ
  {TIMPLY, standing::second, negate_antecedent},
  // φ U ⊥ = ⊥
  {TUNTIL, standing::second, constant_by_replacement},
  // ⊥ U ψ = ψ
  {TUNTIL, standing::first, replace_by_second},
  // φ W ⊥ = □φ
  {TUNLESS, standing::second, unless_to_always},
  // ⊥ W ψ = ψ
  {TUNLESS, standing::first, replace_by_second},
  // Y⊥ = ⊥
  {TYESTERDAY, standing::operand, constant_by_replacement},
  // Z⊥ stays: it holds at the first position
  {TWEAK_YESTERDAY, standing::operand, stays},
  // O⊥ = ⊥
  {TONCE, standing::operand, constant_by_replacement},
  // H⊥ = ⊥
  {THISTORICALLY, standing::operand, constant_by_replacement},
  // φ S ⊥ = ⊥
  {TSINCE, standing::second, constant_by_replacement},
  // ⊥ S ψ = ψ
  {TSINCE, standing::first, replace_by_second},
  // φ T ⊥ = ⊥
  {TTRIGGERED, standing::second, constant_by_replacement},
  // ⊥ T ψ = Hψ
  {TTRIGGERED, standing::first, left_gives_way<THISTORICALLY>},
};

static bool stands(standing where, const tree *occurrence, const tree *parent) {
  switch (where) {
    case standing::operand: return is_operand(occurrence, parent);
    case standing::first: return parent->first == occurrence;
    case standing::second: return parent->second == occurrence;
    case standing::list: return true;
  }
  return false;
}

template <size_t N>
static void apply_first_rule(const propagation_rule (&rules)[N], const char *name,
                             tree *occurrence, tree *parent) {
  bool known = false;
  for (const propagation_rule &rule : rules) {
    if (rule.op != parent->op) continue;
    known = true;
    if (!stands(rule.where, occurrence, parent)) continue;
    rule.apply(occurrence, parent);
    return;
  }
  // A temporal operator without rows has no law for the constant, which
  // stays; a connective without rows should not have reached this pass.
  if (!known && time_of(parent->op) == BOOLEAN)
    printf("\n Unknow operator: %s propagation, %p, %u", name, static_cast<void *>(parent), parent->op);
}

static void propagate(uint32_t constant, tree *occurrence, tree *parent) {
  if (!occurrence || !parent) return;
  if (constant == TRUE_INDEX) {
    apply_first_rule(truth_rules, "truth", occurrence, parent);
  } else {
    apply_first_rule(falsity_rules, "falsity", occurrence, parent);
  }
}

// Called from outside a sweep, the rules trust nothing known from before.
void do_truth_propagation(tree *occurrence, tree *parent) {
  forget_list_order();
  propagate(TRUE_INDEX, occurrence, parent);
}

void do_falsity_propagation(tree *occurrence, tree *parent) {
  forget_list_order();
  propagate(FALSE_INDEX, occurrence, parent);
}

// Occurrences registered during a sweep wait for the next one.
static void sweep_constant(uint32_t constant, const char *stage) {
  constant_sweep sweep = start_constant_sweep(constant, reports_stages());
  while (tree *node = next_constant_occurrence(sweep)) {
    propagate(constant, node, node->parent);
    print_out(stage);
  }
}

void sweep_constants() {
  sweep_constant(TRUE_INDEX, "TRUTH PROPAGATION");
  sweep_constant(FALSE_INDEX, "FALSITY PROPAGATION");
}

void do_constant_propagation() {
  forget_list_order();
  forget_constant_cells();
  sweep_constants();
}

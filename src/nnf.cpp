// Negation normal form: negations pushed onto propositions, implications
// removed, next distributed over the disjunctions it meets.
#include "sepnf.h"

uint32_t neg_op(uint32_t op) {
  const operator_facts *row = operator_row(op);
  return row ? row->dual : 0;
}

// The rewrites below that change a node's shape stay out of line: get_nnf
// takes a stack frame per level of the formula, and what is inlined into it
// widens every one.

// ¬true / ¬false: the negation becomes the other constant in its own record,
// and moves from one constant's position list to the other's.
[[gnu::noinline]] static void negate_constant(tree *node, tree *constant) {
  become_constant(node, constant->index == TRUE_INDEX ? FALSE_INDEX : TRUE_INDEX);
}

// ¬○φ, ¬□φ, ¬◇φ: the node takes the dual operator and the operand becomes
// the negation of φ, both records kept.
[[gnu::noinline]] static void push_through_unary(tree *node, tree *chi) {
  node->op = neg_op(chi->op);
  chi->op = TNOT;
  chi->index = hash_tree(chi);
}

// ¬(ψ1 ∧ ... ∧ ψn) becomes ¬ψ1 ∨ ... ∨ ¬ψn, operands in their old order.
[[gnu::noinline]] static void de_morgan(tree *node, tree *chi) {
  node->op = neg_op(chi->op);
  node->operands = chi->operands;
  if (node->operands) node->operands->owner = node;
  for (formulalist *cell = node->operands; cell; cell = cell->next) {
    cell->formula = create_tree(TNOT, cell->formula, nullptr, nullptr);
    cell->formula->parent = node;
  }
  free_node(chi);
  node->first = nullptr;
}

// ¬(φ U ψ) becomes (¬ψ) W (¬ψ ∧ ¬φ), and ¬(φ W ψ) becomes (¬ψ) U (¬ψ ∧ ¬φ).
// The second ¬ψ is a registered copy, since ψ now occurs twice; when
// definitions are made and the copy would cost more than one (see
// pays_to_define), both places take a fresh proposition e instead, defined
// by e → ¬ψ.
[[gnu::noinline]] static void negate_eventuality(tree *node, tree *chi) {
  tree *phi = chi->first;
  tree *psi = chi->second;
  tree *n1 = create_tree(TNOT, psi, nullptr, nullptr);
  n1->polarity = chi->polarity;
  psi->polarity = -1;
  if (defining && node->polarity > 0 && pays_to_define(psi, 1)) n1 = define_positive(n1, node->polarity);
  tree *n1_copy = copy_tree(n1, 1);
  tree *n2 = create_tree(TNOT, phi, nullptr, nullptr);
  tree *conj = create_tree(TAND, nullptr, nullptr, tree_to_list(n1_copy, n2, TAND));
  node->op = neg_op(chi->op);
  node->first = n1;
  node->second = conj;
  free_node(chi);
}

// ¬(φ ∘ ψ) becomes ¬φ ∘′ ¬ψ for an operator ∘ whose dual ∘′ takes each
// operand once; the node takes the dual and the operands their negations.
[[gnu::noinline]] static void push_through_binary(tree *node, tree *chi) {
  node->op = neg_op(chi->op);
  node->first = create_tree(TNOT, chi->first, nullptr, nullptr);
  node->second = create_tree(TNOT, chi->second, nullptr, nullptr);
  free_node(chi);
}

// ¬(φ → ψ) becomes φ ∧ ¬ψ.
[[gnu::noinline]] static void negate_implication(tree *node, tree *chi) {
  tree *not_psi = create_tree(TNOT, chi->second, nullptr, nullptr);
  node->op = TAND;
  node->operands = tree_to_list(chi->first, not_psi, TAND);
  free_node(chi);
  node->first = nullptr;
}

// φ → ψ becomes ¬φ ∨ ψ.
[[gnu::noinline]] static void remove_implication(tree *node) {
  tree *not_phi = create_tree(TNOT, node->first, nullptr, nullptr);
  not_phi->parent = node;
  node->op = TOR;
  node->operands = tree_to_list(not_phi, node->second, TOR);
  node->first = nullptr;
  node->second = nullptr;
}

// ○(ψ1 ∨ ... ∨ ψn) becomes ○ψ1 ∨ ... ∨ ○ψn.
[[gnu::noinline]] static void distribute_next(tree *node) {
  tree *disjunction = node->first;
  for (formulalist *cell = disjunction->operands; cell; cell = cell->next)
    cell->formula = create_tree(TNEXT, cell->formula, nullptr, nullptr);
  node->op = TOR;
  node->operands = disjunction->operands;
  free_node(disjunction);
  node->first = nullptr;
}

// The operands of a conjunction or disjunction, each in turn.
[[gnu::noinline]] static void nnf_operands(formulalist *operands, int p) {
  for (formulalist *cell = operands; cell; cell = cell->next)
    cell->formula = get_nnf(cell->formula, p);
}

// Rewrites a negation one level where its operand's operator asks for it.
// Returns true when the node changed shape and must be processed again.
static bool reshape_negation(tree *node) {
  tree *chi = node->first;
  if (!chi) return false;
  if (chi->op == CONSTANT) {
    negate_constant(node, chi);
    return true;
  }
  if (chi->op == TIMPLY) {
    negate_implication(node, chi);
    return true;
  }
  if (!neg_op(chi->op)) return false;
  switch (arity_of(chi->op)) {
    case UNARY: push_through_unary(node, chi); return true;
    case LIST: de_morgan(node, chi); return true;
    case BINARY:
      if (copies_operand(chi->op))
        negate_eventuality(node, chi);
      else
        push_through_binary(node, chi);
      return true;
    default: return false;
  }
}

// Rewrites a node one level where its operator asks for it. Returns true
// when the node changed shape and must be processed again.
[[gnu::noinline]] static bool reshape(tree *node) {
  switch (node->op) {
    case TNOT: return reshape_negation(node);
    case TIMPLY: remove_implication(node); return true;
    case TNEXT:
      if (node->first && node->first->op == TOR) {
        distribute_next(node);
        return true;
      }
      return false;
    default: return false;
  }
}

// Whether negation normal form keeps nodes of the operator: leaves, not,
// and, or and the temporal operators. Reshaping removes implications; a
// double implication is linearisation's to remove.
static bool kept_in_nnf(uint32_t op) {
  if (op == CONSTANT || op == PROPOSITION) return true;
  const operator_arity arity = arity_of(op);
  return op == TNOT || arity == LIST || (arity != LEAF && time_of(op) != BOOLEAN);
}

// Normalises the operands of a node that keeps its shape.
static void descend(tree *node, int p) {
  if (!kept_in_nnf(node->op)) {
    printf("\n Unknow Operator. In NNF. %u", node->op);
    return;
  }
  if (arity_of(node->op) == LIST) {
    nnf_operands(node->operands, p);
    return;
  }
  node->first = get_nnf(node->first, first_polarity(node->op, p));
  node->second = get_nnf(node->second, p);
}

tree *get_nnf(tree *node, int polarity) {
  if (!node) return nullptr;
  for (;;) {
    node->polarity = polarity;
    if (node->op == TNOT && node->first && node->first->op == TNOT) {
      // Double negation: the inner formula replaces both negations.
      tree *phi = node->first->first;
      phi->parent = node->parent;
      free_node(node->first);
      free_node(node);
      return finish_node(get_nnf(phi, polarity));
    }
    if (!reshape(node)) break;
  }
  descend(node, polarity);
  return finish_node(node);
}

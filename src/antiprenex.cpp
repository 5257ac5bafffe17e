// Anti-prenex: temporal operators pushed inwards over the connectives.
// Works on a formula in negation normal form and counts its rewrites in
// numprenex.
#include <iterator>
#include <utility>

#include "sepnf.h"

static tree *settle(tree *node);

// The node's operand, a conjunction or disjunction, gives its operands to
// the node, each wrapped in a new node of the operator `wrapper`.
static void distribute_unary(tree *node, uint32_t wrapper) {
  tree *inner = node->first;
  for (formulalist *cell = inner->operands; cell; cell = cell->next)
    cell->formula = create_tree(wrapper, cell->formula, nullptr, nullptr);
  node->op = inner->op;
  node->operands = inner->operands;
  node->first = nullptr;
  free_node(inner);
}

// (a1 ∧ … ∧ an) U b becomes (a1 U b) ∧ … ∧ (an U b) when `left` is set;
// a U (b1 ∨ … ∨ bn) becomes (a U b1) ∨ … ∨ (a U bn) otherwise. The operand
// written n times is copied; when definitions are made and the n - 1 copies
// would cost more than one (see pays_to_define), a fresh proposition d
// defined by d → b (or d → a) is copied instead.
static void distribute_binary(tree *node, bool left) {
  tree *list_node = left ? node->first : node->second;
  tree *&shared = left ? node->second : node->first;
  size_t copies = 0;
  for (const formulalist *cell = list_node->operands; cell && cell->next; cell = cell->next) copies++;
  if (defining && copies && pays_to_define(shared, copies)) shared = define_positive(shared, shared->polarity);
  tree *other = shared;
  for (formulalist *cell = list_node->operands; cell; cell = cell->next) {
    tree *copy = copy_tree(other, 1);
    cell->formula = left ? create_tree(node->op, cell->formula, copy, nullptr)
                         : create_tree(node->op, copy, cell->formula, nullptr);
  }
  node->op = list_node->op;
  node->operands = list_node->operands;
  node->first = nullptr;
  node->second = nullptr;
  free_node(list_node);
  delete_tree(other);
}

// Settles every operand of a node rewritten into a conjunction or
// disjunction, in list order.
static tree *settle_operands(tree *node) {
  for (formulalist *cell = node->operands; cell; cell = cell->next)
    cell->formula = settle(cell->formula);
  return finish_node(node);
}

// ---------------------------------------------------------------- rules

// The rewrites of anti-prenex, one row each: a node of the operator `op`
// whose `part` (its operand, or its right operand) has the operator
// `part_op` is rewritten by `apply`, which counts the step and settles what
// it made. At a node the first row that matches it is applied. The law of
// each rule stands above its row. The operands of a node that reaches a rule
// are already in anti-prenex form, so only the pieces a rewrite creates need
// another look: transforming the untouched subtrees below them again would
// change nothing.
struct antiprenex_rule {
  uint16_t op;
  tree *tree::*part;
  uint16_t part_op;
  tree *(*apply)(tree *node);
};

// The node's operator moves onto each operand of its operand.
static tree *wrap_operands(tree *node) {
  distribute_unary(node, node->op);
  numprenex++;
  return settle_operands(node);
}

// The node and its operand swap operators.
static tree *swap_with_operand(tree *node) {
  tree *operand = node->first;
  node->op = operand->op;
  operand->op = TNEXT;
  hash_tree(operand);
  hash_tree(node);
  numprenex++;
  node->first = settle(operand);
  return settle(node);
}

// The next moves onto both operands of its operand, which takes its place.
static tree *next_onto_operands(tree *node) {
  tree *operand = node->first;
  operand->first = create_tree(TNEXT, operand->first, nullptr, nullptr);
  operand->second = create_tree(TNEXT, operand->second, nullptr, nullptr);
  hash_tree(operand);
  replace_parent(node, operand);
  numprenex++;
  node->first = settle(node->first);
  node->second = settle(node->second);
  return settle(node);
}

static tree *distribute_left(tree *node) {
  distribute_binary(node, true);
  numprenex++;
  return settle_operands(node);
}

static tree *distribute_right(tree *node) {
  distribute_binary(node, false);
  numprenex++;
  return settle_operands(node);
}

static constexpr antiprenex_rule antiprenex_rules[] = {
  // □(a1 ∧ … ∧ an) = □a1 ∧ … ∧ □an
  {TALWAYS, &tree::first, TAND, wrap_operands},
  // ◇(a1 ∨ … ∨ an) = ◇a1 ∨ … ∨ ◇an
  {TSOMETIME, &tree::first, TOR, wrap_operands},
  // ○(a1 ∧ … ∧ an) = ○a1 ∧ … ∧ ○an
  {TNEXT, &tree::first, TAND, wrap_operands},
  // ○(a1 ∨ … ∨ an) = ○a1 ∨ … ∨ ○an
  {TNEXT, &tree::first, TOR, wrap_operands},
  // ○□a = □○a
  {TNEXT, &tree::first, TALWAYS, swap_with_operand},
  // ○◇a = ◇○a
  {TNEXT, &tree::first, TSOMETIME, swap_with_operand},
  // ○(a U b) = ○a U ○b
  {TNEXT, &tree::first, TUNTIL, next_onto_operands},
  // ○(a W b) = ○a W ○b
  {TNEXT, &tree::first, TUNLESS, next_onto_operands},
  // (a1 ∧ … ∧ an) U b = (a1 U b) ∧ … ∧ (an U b)
  {TUNTIL, &tree::first, TAND, distribute_left},
  // a U (b1 ∨ … ∨ bn) = (a U b1) ∨ … ∨ (a U bn)
  {TUNTIL, &tree::second, TOR, distribute_right},
  // (a1 ∧ … ∧ an) W b = (a1 W b) ∧ … ∧ (an W b)
  {TUNLESS, &tree::first, TAND, distribute_left},
  // a W (b1 ∨ … ∨ bn) = (a W b1) ∨ … ∨ (a W bn)
  {TUNLESS, &tree::second, TOR, distribute_right},
};

static bool matches(const antiprenex_rule &rule, const tree *node) {
  return rule.op == node->op && (node->*rule.part)->op == rule.part_op;
}

// A node whose operands are in anti-prenex form, brought into that form. The
// rows are unrolled, so that each test compares with constants: settle runs
// at every temporal node.
static tree *settle(tree *node) {
  return [node]<size_t... row>(std::index_sequence<row...>) {
    tree *result = nullptr;
    (void)((matches(antiprenex_rules[row], node) && (result = antiprenex_rules[row].apply(node))) ||
           ...);
    return result ? result : finish_node(node);
  }(std::make_index_sequence<std::size(antiprenex_rules)>());
}

// Operands first, then the node's own rules (settle); over a temporal
// operator no rule names, such as a past one, settle only finishes the node.
tree *get_antiprenex(tree *node) {
  if (!node) return nullptr;
  switch (node->op) {
    case CONSTANT:
    case PROPOSITION:
    case TNOT:
      return finish_node(node);
    case TAND:
    case TOR:
      for (formulalist *cell = node->operands; cell; cell = cell->next)
        cell->formula = get_antiprenex(cell->formula);
      return finish_node(node);
    default:
      if (time_of(node->op) == BOOLEAN) {
        printf("Unknown operator, antiprenex, op: %u", node->op);
        return finish_node(node);
      }
      node->first = get_antiprenex(node->first);
      node->second = get_antiprenex(node->second);
      return settle(node);
  }
}

// Finite traces ("-finite"): the formula is read over finite, non-empty
// traces, and the clause set is satisfiable exactly when some finite trace
// satisfies it. A fresh proposition t marks the trace: it holds on a
// non-empty prefix of the infinite word and never again, and every future
// operator is relativised to it, so that the positions it speaks of lie
// inside the prefix:
//   X φ   = X(t ∧ φ)        a next position exists
//   wX φ  = X(¬t ∨ φ)       or it does not
//   F φ   = F(t ∧ φ)        the position lies inside the trace
//   G φ   = G(¬t ∨ φ)       every position inside the trace
//   φ U ψ = φ U (t ∧ ψ)     the goal lies inside; so do the positions before it
//   φ W ψ = (¬t ∨ φ) W (t ∧ ψ)
// The past of a position inside the trace lies inside it too, so the past
// operators stay as they are, and so do the connectives. The formula becomes
//   t ∧ φ′ ∧ G(t ∨ X¬t) ∧ F¬t
// which no rule copies from: each operator adds a fixed number of nodes.
// The result is a formula over infinite words, so every later stage, and
// every law it applies, is sound for it as it is.
#include <vector>

#include "sepnf.h"

namespace {

uint32_t trace_symbol;

// A new occurrence of t, registered by linearisation like any input leaf.
tree *trace_leaf() {
  find_prop(trace_symbol)->occurrences++;
  return formula_leaf(PROPOSITION, trace_symbol);
}

tree *negated_trace_leaf() { return create_tree(TNOT, trace_leaf(), nullptr, nullptr); }

// The binary connective `op` over the two formulas, its operand list in
// order.
tree *connective(uint32_t op, tree *left, tree *right) {
  return finish_node(create_tree(op, nullptr, nullptr, tree_to_list(left, right, op)));
}

// t ∧ φ and ¬t ∨ φ.
tree *inside(tree *formula) { return connective(TAND, trace_leaf(), formula); }
tree *inside_or_after(tree *formula) { return connective(TOR, negated_trace_leaf(), formula); }

// Relativises one node whose operands are relativised already.
void relativise_node(tree *node) {
  switch (node->op) {
    case TNEXT:
    case TSOMETIME: node->first = inside(node->first); break;
    case TWEAK_NEXT:
      node->op = TNEXT;
      node->first = inside_or_after(node->first);
      break;
    case TALWAYS: node->first = inside_or_after(node->first); break;
    case TUNLESS: node->first = inside_or_after(node->first); [[fallthrough]];
    case TUNTIL: node->second = inside(node->second); break;
    default: return;
  }
  finish_node(node);
}

// The nodes of the formula, each after its operands; iterative, for formulas
// of any depth.
std::vector<tree *> operands_first(tree *formula) {
  std::vector<tree *> order;
  std::vector<std::pair<tree *, bool>> pending{{formula, false}};
  while (!pending.empty()) {
    auto [node, expanded] = pending.back();
    pending.pop_back();
    if (expanded) {
      order.push_back(node);
      continue;
    }
    pending.push_back({node, true});
    if (node->second) pending.push_back({node->second, false});
    if (node->first) pending.push_back({node->first, false});
    for (formulalist *cell = node->operands; cell; cell = cell->next)
      pending.push_back({cell->formula, false});
  }
  return order;
}

// Relativises every node in place. An operand's hash changes with it, so an
// operand list is sorted again and its owner hashed anew.
void relativise(tree *formula) {
  for (tree *node : operands_first(formula)) {
    relativise_node(node);
    if (!node->operands) continue;
    sort_formulalist(&node->operands);
    finish_node(node);
  }
}

// G(t ∨ X¬t) ∧ F¬t: once t is false it stays false, and it is false some
// time.
tree *trace_ends() {
  tree *next_false = create_tree(TNEXT, negated_trace_leaf(), nullptr, nullptr);
  tree *stays = create_tree(TALWAYS, connective(TOR, trace_leaf(), next_false), nullptr, nullptr);
  tree *ends = create_tree(TSOMETIME, negated_trace_leaf(), nullptr, nullptr);
  return connective(TAND, stays, ends);
}

}  // namespace

tree *relativise_to_finite(tree *formula) {
  trace_symbol = take_preprocessing_proposition();
  relativise(formula);
  tree *result = connective(TAND, connective(TAND, trace_leaf(), formula), trace_ends());
  result->parent = nullptr;
  return result;
}

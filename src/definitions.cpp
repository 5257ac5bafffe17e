// Definitions ("-define"): where a rewrite rule would copy a subformula that
// is not a literal, the subformula gives its place to a fresh proposition d,
// and the formula gains the definition of d as a conjunct that holds at every
// moment. Each subformula is then written once for each polarity it needs,
// so the clause set grows linearly with the formula.
//
// Definitions take the fresh propositions right after the start
// proposition, in the order in which they are made; the translation's own
// fresh propositions follow them. As conjuncts of the formula they go
// through every later pass like the rest of it, so pure-literal elimination
// sees both polarities of each defined proposition and stays sound.
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sepnf.h"

bool defining = false;
std::vector<definition_note> *definition_log = nullptr;

// Definitions made by a pass that has not yet added them to the formula,
// oldest first.
static std::vector<tree *> waiting;

static uint32_t take_defined_symbol(tree *meaning) {
  uint32_t symbol = take_preprocessing_proposition();
  if (definition_log) definition_log->push_back({symbol, copy_tree(meaning, 0)});
  return symbol;
}

// A new occurrence of a defined proposition. With a polarity, it is entered
// in the symbol table's position list for it; without one, linearisation
// does that when it reaches the leaf.
static tree *defined_leaf(uint32_t symbol, int polarity) {
  tree *leaf = formula_leaf(PROPOSITION, symbol);
  p_node *entry = find_prop(symbol);
  entry->occurrences++;
  leaf->polarity = static_cast<int8_t>(polarity);
  if (polarity) insert_prop_position(polarity, entry, leaf);
  return leaf;
}

static tree *at_polarity(tree *node, int polarity) {
  node->polarity = static_cast<int8_t>(polarity);
  return node;
}

// ---------------------------------------------------------------- where naming pays

// A definition costs about as much as a copy of a few nodes: a fresh
// proposition, its clauses and the always they hold under. A copy of a
// subformula of at most this many nodes, in which no rule copies again,
// costs less, so it is made as without definitions; that way what
// simplification folds is not defined first, and small formulas keep their
// clause sets.
constexpr size_t SMALL_COPY = 8;

// Whether the node's own rule writes an operand that is not a literal more
// than once: a double implication (both operands, in both polarities), an
// until or unless (negation normal form of its negation copies the right
// operand, anti-prenex the operand it shares). Copies of such a node
// multiply what it copies.
static bool copies_here(const tree *t) {
  if (t->op != TIFF && t->op != TUNTIL && t->op != TUNLESS) return false;
  return !is_literal(t->first) || !is_literal(t->second);
}

// Whether `copies` more copies of the formula cost more than a definition:
// together they have more than SMALL_COPY nodes, or a rule copies within the
// formula. Walks no more nodes than that bound.
static bool worth_defining(const tree *formula, size_t copies) {
  const size_t most = SMALL_COPY / (copies ? copies : 1);
  std::vector<const tree *> pending{formula};
  for (size_t seen = 0; !pending.empty(); seen++) {
    const tree *t = pending.back();
    pending.pop_back();
    if (seen >= most || copies_here(t)) return true;
    for (const tree *part : {t->first, t->second})
      if (part) pending.push_back(part);
    for (const formulalist *cell = t->operands; cell; cell = cell->next) pending.push_back(cell->formula);
  }
  return false;
}

bool pays_to_define(const tree *formula, size_t copies) {
  return !is_literal(formula) && worth_defining(formula, copies);
}

// The subformulas worth defining as operands of a double implication: those
// of more than SMALL_COPY nodes in which a rule copies (see copies_here),
// found in one walk: the formula's nodes in preorder, then each after its
// operands, with its size and whether a rule copies within it.
static std::unordered_set<const tree *> large_copying_subformulas(const tree *formula) {
  std::vector<const tree *> order;
  for (std::vector<const tree *> pending{formula}; !pending.empty();) {
    const tree *t = pending.back();
    pending.pop_back();
    order.push_back(t);
    for (const tree *part : {t->first, t->second})
      if (part) pending.push_back(part);
    for (const formulalist *cell = t->operands; cell; cell = cell->next) pending.push_back(cell->formula);
  }
  struct facts {
    size_t size;
    bool copies;
  };
  std::unordered_map<const tree *, facts> known;
  std::unordered_set<const tree *> chosen;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const tree *t = *it;
    facts here{1, copies_here(t)};
    auto add = [&](const tree *part) {
      const facts &below = known.at(part);
      here.size += below.size;
      here.copies = here.copies || below.copies;
    };
    for (const tree *part : {t->first, t->second})
      if (part) add(part);
    for (const formulalist *cell = t->operands; cell; cell = cell->next) add(cell->formula);
    known[t] = here;
    if (here.copies && here.size > SMALL_COPY) chosen.insert(t);
  }
  return chosen;
}

// ---------------------------------------------------------------- double implications

// Both operands of a double implication occur in both polarities, so each
// one in which a rule copies again is defined by d ↔ φ when it is larger
// than a small copy: its copies would multiply those. Linearisation expands
// the definition's own double implication, which writes φ once for each
// polarity. An operand in which no rule copies is written once for each
// polarity either way, and is left in place; so is a small one, whose
// copies stay small (a nest of double implications is defined from
// SMALL_COPY nodes up, so what is copied below that is of bounded size). A
// walk in preorder, so the outermost double implication takes the first
// proposition.
tree *define_iff_operands(tree *formula) {
  if (!formula) return nullptr;
  const std::unordered_set<const tree *> copying = large_copying_subformulas(formula);
  std::vector<tree *> definitions;
  std::vector<tree *> pending{formula};
  std::vector<tree *> children;
  while (!pending.empty()) {
    tree *node = pending.back();
    pending.pop_back();
    children.clear();
    for (tree **side : {&node->first, &node->second}) {
      tree *operand = *side;
      if (!operand) continue;
      children.push_back(operand);
      if (node->op != TIFF || !copying.count(operand)) continue;
      uint32_t symbol = take_defined_symbol(operand);
      *side = defined_leaf(symbol, 0);
      (*side)->parent = node;
      tree *iff = create_tree(TIFF, defined_leaf(symbol, 0), operand, nullptr);
      definitions.push_back(finish_node(create_tree(TALWAYS, finish_node(iff), nullptr, nullptr)));
    }
    for (formulalist *cell = node->operands; cell; cell = cell->next)
      children.push_back(cell->formula);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  waiting = std::move(definitions);
  return conjoin_definitions(formula, nullptr);
}

// ---------------------------------------------------------------- positive occurrences

// In negation normal form every subformula that is not a literal occurs
// positively, and d → φ is all a positive occurrence of d needs.
tree *define_positive(tree *formula, int polarity) {
  uint32_t symbol = take_defined_symbol(formula);
  tree *not_d = at_polarity(create_tree(TNOT, defined_leaf(symbol, -1), nullptr, nullptr), 1);
  tree *body = at_polarity(create_tree(TOR, nullptr, nullptr, tree_to_list(not_d, formula, TOR)), 1);
  tree *always = at_polarity(create_tree(TALWAYS, finish_node(body), nullptr, nullptr), 1);
  waiting.push_back(finish_node(always));
  return defined_leaf(symbol, polarity);
}

// ---------------------------------------------------------------- adding them

// The formula and the definitions waiting, as one conjunction. `settle`, if
// given, brings each definition into the form the pass has left the
// formula in; it may make definitions of its own, which are added too.
tree *conjoin_definitions(tree *formula, tree *(*settle)(tree *)) {
  if (waiting.empty()) return formula;
  formulalist *added = nullptr;
  formulalist **tail = &added;
  for (size_t next = 0; next < waiting.size(); next++) {
    tree *definition = settle ? settle(waiting[next]) : waiting[next];
    *tail = new_cell(definition, nullptr);
    tail = &(*tail)->next;
  }
  waiting.clear();
  tree *conjunction = formula;
  if (formula->op != TAND) {
    conjunction = at_polarity(create_tree(TAND, nullptr, nullptr, new_cell(formula, nullptr)),
                              formula->polarity);
  }
  *tail = conjunction->operands;
  conjunction->operands = added;
  sort_formulalist(&conjunction->operands);
  return finish_node(conjunction);
}

/*
 * Builds, prints, checks and frees formula trees for the unit tests. Trees come either from the
 * reader, which leaves its result in the global `root`, or from node builders that bypass `root`.
 * Both ways share the global symbol table and counters, so reset_run_state has to run before a
 * test builds anything. The printing and checking functions recurse over the two direct operands
 * and then the operand list, since a node may use either form.
 */
#include "formulas.h"

void reset_run_state() {
  reset_run();
#define RESET_SETTING(global, initial) global = initial;
  SEPNF_OPTIONS(RESET_SETTING, SEPNF_NO_ROW, SEPNF_NO_ROW, SEPNF_NO_ROW)
#undef RESET_SETTING
  input_name = "standard input";
  indent_step = 4;
}

tree *parse_formula(const std::string &text) {
  // A syntax error is recorded as a non-fatal failure, so control still returns `root`; callers
  // that go on to use the tree should test numerrors first.
  default_syntax->read_text(text.data(), text.size());
  EXPECT_EQ(numerrors, 0u) << text;
  return root;
}

tree *linearised(const std::string &text) {
  parse_formula(text);
  root = linearise(root, 1);
  return root;
}

tree *prop(uint32_t index, int polarity) {
  tree *node = formula_leaf(PROPOSITION, index);
  node->polarity = static_cast<int8_t>(polarity);
  return node;
}

tree *named_prop(const char *name) { return formula_leaf(PROPOSITION, st_InsertEntry(name)); }

tree *constant(uint32_t index) { return formula_leaf(CONSTANT, index); }

tree *registered_constant(uint32_t index) {
  tree *node = constant(index);
  insert_constant_position(find_prop(index), node);
  return node;
}

tree *unary(uint32_t op, tree *operand) { return create_tree(op, operand, nullptr, nullptr); }

tree *list_node(uint32_t op, const std::vector<tree *> &operands) {
  return create_tree(op, nullptr, nullptr, list_of(operands));
}

p_node *entry_named(const char *name) {
  // Slots may be null or nameless, as fresh propositions can be. The scan only looks, whereas
  // st_InsertEntry would add a missing name.
  for (p_node *entry : st_index)
    if (entry && entry->name && std::string(entry->name) == name) return entry;
  return nullptr;
}

formulalist *list_of(const std::vector<tree *> &formulas) {
  formulalist *head = nullptr;
  // Cells are prepended, so walking backwards keeps the order: for {a, b}, b is linked first and a
  // ends up as head.
  for (auto it = formulas.rbegin(); it != formulas.rend(); ++it) head = new_cell(*it, head);
  return head;
}

void release_list(formulalist *list) {
  while (list) {
    // The link must be read before free_cell gives up the cell.
    formulalist *next = list->next;
    release_tree(list->formula);
    free_cell(list);
    list = next;
  }
}

std::vector<tree *> formulas_of(formulalist *list) {
  std::vector<tree *> result;
  for (; list; list = list->next) result.push_back(list->formula);
  return result;
}

std::string formula_text(const tree *t) {
  if (!t) return "null";
  if (t->op == CONSTANT) return t->index == TRUE_INDEX ? "true" : "false";
  if (t->op == PROPOSITION) {
    const p_node *entry = find_prop(t->index);
    return entry && entry->name ? entry->name : "p" + std::to_string(t->index);
  }
  const operator_facts *row = operator_row(t->op);
  std::string out = row ? row->word : "op" + std::to_string(t->op);
  out += "(";
  std::string sep;
  // The separator stays empty until one operand is written, so null operands leave no stray comma.
  for (const tree *operand : {t->first, t->second})
    if (operand) out += sep + formula_text(operand), sep = ",";
  for (const formulalist *cell = t->operands; cell; cell = cell->next)
    out += sep + formula_text(cell->formula), sep = ",";
  return out + ")";
}

::testing::AssertionResult consistent_tree(const tree *t, int p, const link_checks &checks) {
  if (checks.polarities && t->polarity != p)
    return ::testing::AssertionFailure() << "polarity of " << formula_text(t);
  if (t->op == CONSTANT || t->op == PROPOSITION) {
    if (checks.positions && !(t->pos && t->pos->node == t))
      return ::testing::AssertionFailure() << "no position cell of its own: " << formula_text(t);
    // This adds to the caller's counter across the whole recursion, so it must start at zero.
    if (checks.constant_leaves && t->op == CONSTANT) ++*checks.constant_leaves;
    return ::testing::AssertionSuccess();
  }
  // For operator nodes `index` holds the hash; hashing a shallow copy keeps the const node
  // untouched.
  tree copy = *t;
  if (checks.hashes && hash_tree(&copy) != t->index)
    return ::testing::AssertionFailure() << "stale hash at " << formula_text(t);
  if (checks.owners && t->operands && t->operands->owner != t)
    return ::testing::AssertionFailure() << "owner at " << formula_text(t);
  // Only the first operand can change polarity: under an implication with p = 1, the antecedent is
  // expected at -1 and the consequent at 1.
  int below = first_polarity(t->op, p);
  for (const tree *operand : {t->first, t->second}) {
    if (!operand) continue;
    if (operand->parent != t) return ::testing::AssertionFailure() << "parent in " << formula_text(t);
    auto result = consistent_tree(operand, operand == t->second ? p : below, checks);
    if (!result) return result;
  }
  for (const formulalist *cell = t->operands; cell; cell = cell->next) {
    if (cell->formula->parent != t) return ::testing::AssertionFailure() << "parent in " << formula_text(t);
    auto result = consistent_tree(cell->formula, p, checks);
    if (!result) return result;
  }
  return ::testing::AssertionSuccess();
}

size_t live_cells(const position *list) {
  size_t n = 0;
  // Cells whose node is null stay linked but are not counted.
  for (; list; list = list->next) n += list->node != nullptr;
  return n;
}

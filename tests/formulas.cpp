#include "formulas.h"

void reset_run_state() {
  st_Delete();
  clean_ren_hash();
  clauses = nullptr;
  root = nullptr;
  verbose = time_stamp = ple = simp = prenex = antiprenex = ppi_only = improved_snf = 0;
  normal_renaming = 1;
  reuse_renaming = strong_renaming = 0;
  numerrors = numpropsple = numtemp = numsimp = numple = numprenex = 0;
  numlines = numcolumns = 1;
  numprops = 3;
  fresh_prefix = "nnv";
}

tree *parse_formula(const std::string &text) {
  yy_scan_string(text.c_str());
  yyparse();
  yylex_destroy();
  return root;
}

formulalist *list_of(const std::vector<tree *> &formulas) {
  formulalist *head = nullptr;
  for (auto it = formulas.rbegin(); it != formulas.rend(); ++it) head = new_cell(*it, head);
  return head;
}

void release_list(formulalist *list) {
  while (list) {
    formulalist *next = list->next;
    release_tree(list->formula);
    free(list);
    list = next;
  }
}

std::vector<tree *> formulas_of(formulalist *list) {
  std::vector<tree *> result;
  for (; list; list = list->next) result.push_back(list->formula);
  return result;
}

std::string formula_text(tree *t) {
  if (!t) return "null";
  if (t->op == CONSTANT) return t->index == 0 ? "true" : "false";
  if (t->op == PROPOSITION) return find_prop(t->index)->name;
  static const char *names[] = {"not", "and", "or", "imply", "iff", "onlyif",
                                "next", "always", "sometime", "until", "unless"};
  std::string out = t->op >= TNOT && t->op <= TUNLESS ? names[t->op - TNOT] : "op?";
  out += "(";
  std::string sep;
  for (tree *operand : {t->first, t->second})
    if (operand) out += sep + formula_text(operand), sep = ",";
  for (formulalist *cell = t->operands; cell; cell = cell->next)
    out += sep + formula_text(cell->formula), sep = ",";
  return out + ")";
}

::testing::AssertionResult consistent_tree(tree *t, int p) {
  if (t->polarity != p) return ::testing::AssertionFailure() << "polarity of " << formula_text(t);
  if (t->op == CONSTANT || t->op == PROPOSITION) return ::testing::AssertionSuccess();
  uint32_t stored = t->index;
  if (hash_tree(t) != stored) return ::testing::AssertionFailure() << "stale hash at " << formula_text(t);
  if (t->operands && t->operands->owner != t)
    return ::testing::AssertionFailure() << "owner at " << formula_text(t);
  int below = t->op == TNOT || t->op == TIMPLY ? -p : p;
  for (tree *operand : {t->first, t->second}) {
    if (!operand) continue;
    if (operand->parent != t) return ::testing::AssertionFailure() << "parent in " << formula_text(t);
    auto result = consistent_tree(operand, operand == t->second ? p : below);
    if (!result) return result;
  }
  for (formulalist *cell = t->operands; cell; cell = cell->next) {
    if (cell->formula->parent != t) return ::testing::AssertionFailure() << "parent in " << formula_text(t);
    auto result = consistent_tree(cell->formula, p);
    if (!result) return result;
  }
  return ::testing::AssertionSuccess();
}

size_t live_cells(const position *list) {
  size_t n = 0;
  for (; list; list = list->next) n += list->node != nullptr;
  return n;
}

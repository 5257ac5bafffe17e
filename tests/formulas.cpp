#include "formulas.h"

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

std::vector<tree *> formulas_of(formulalist *list) {
  std::vector<tree *> result;
  for (; list; list = list->next) result.push_back(list->formula);
  return result;
}

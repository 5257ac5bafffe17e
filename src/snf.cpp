#include "sepnf.h"

// Placeholders until the translation lands.
int is_literal(tree *) { return 0; }
int is_next_literal(tree *) { return 0; }
int is_sometime_clause(tree *) { return 0; }
int is_disjunction_literal_next(tree *) { return 0; }
int is_clause(tree *) { return 0; }
int in_form(tree *) { return 0; }
int check_clause(tree *) { return 0; }
tree *create_clause(tree *, uint32_t, tree *) { return nullptr; }
formulalist *insert_clause_list(tree *, formulalist *list) { return list; }
tree *remove_clause_list(formulalist **) { return nullptr; }
formulalist *move_clause_list(formulalist **, formulalist *target) { return target; }
tree *hash(tree *t) { return t; }
formulalist *simplify_constants_clause(formulalist *list) { return list; }
formulalist *remove_constants_clause(formulalist *list) { return list; }
tree *get_snf(tree *t) { return t; }
void get_snf_list(formulalist *) {}
formulalist *get_disjunctions(formulalist *list) { return list; }

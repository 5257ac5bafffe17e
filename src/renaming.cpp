#include "sepnf.h"

// Placeholders until renaming lands.
int rename_formula(tree *, formulalist **) { return 0; }
int insert_renaming_table(const uint32_t[2], tree *, formulalist **) { return 0; }
int add_renaming(int, tree *, formulalist **) { return 0; }
void add_definition(int, tree *, formulalist **) {}
tree *tree_hash(tree *node) { return node; }
void print_ren_hash() { printf("\n HASH TABLE\n"); }
void clean_ren_hash() {}

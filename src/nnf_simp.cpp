#include "sepnf.h"

// Placeholders until simplification lands.
tree *get_simp(tree *node, int) { return node; }
formulalist *simplify_list(formulalist *list, uint32_t) { return list; }
formulalist *flatten(formulalist *cell, uint32_t) { return cell; }
int in(tree *, formulalist *) { return 0; }
int in_neg(tree *, formulalist *) { return 0; }

#include "sepnf.h"

// Placeholders until negation normal form lands.
tree *get_nnf(tree *node, int) { return node; }
uint32_t neg_op(uint32_t) { return 0; }

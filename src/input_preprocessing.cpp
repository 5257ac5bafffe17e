#include "sepnf.h"

// Placeholders until the preprocessing passes land.
tree *linearise(tree *node, int) { return node; }
tree *input_preprocessing(tree *t) { return t; }
void do_constant_propagation() {}
void do_truth_propagation(tree *, tree *) {}
void do_falsity_propagation(tree *, tree *) {}
void do_ple() {}

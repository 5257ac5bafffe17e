#include "sepnf.h"

// Placeholders until prenex and anti-prenex land.
tree *get_prenex(tree *node) { return node; }
tree *get_antiprenex(tree *node) { return node; }

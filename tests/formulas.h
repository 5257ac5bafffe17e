// Building formulas for unit tests: through the reader, or cell by cell.
#ifndef SEPNF_TESTS_FORMULAS_H
#define SEPNF_TESTS_FORMULAS_H

#include <string>
#include <vector>

#include "sepnf.h"

// Parses a formula as the reader builds it (no linearisation) and returns
// the tree it leaves in `root`.
tree *parse_formula(const std::string &text);

// A list of the formulas, in order, and back.
formulalist *list_of(const std::vector<tree *> &formulas);
std::vector<tree *> formulas_of(formulalist *list);

#endif

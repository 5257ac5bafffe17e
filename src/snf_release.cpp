// What the translation into clauses releases, and when: the nodes a rule
// made to stand for a formula in its clauses, and the pending formulas once
// translated.
#include <vector>

#include "sepnf.h"

// A node that a rule made to stand for `source` in its clauses (a fresh
// proposition, or a next or sometime over one) goes once the clauses hold
// their copies; `source` itself stays with the formula it belongs to.
void release_stand_in(tree *made, tree *source) {
  if (made != source) release_tree(made);
}

// Releases what renamed_disjunction made for `source`: the node, its cells
// and the stand-ins among its operands, whose cells run beside the source's.
void release_disjunction(tree *made, tree *source) {
  formulalist *from = source->operands;
  for (formulalist *cell = made->operands; cell; from = from->next) {
    formulalist *next = cell->next;
    release_stand_in(cell->formula, from->formula);
    free_cell(cell);
    cell = next;
  }
  free_node(made);
}

// A clause is rewritten into its final disjunction in place, so it must not
// share its consequent with the input or the renaming table.
tree *with_own_consequent(tree *u) {
  tree *implication = u->first;
  if (implication->op == TIMPLY) {
    implication->second = copy_tree(implication->second, 1);
    implication->second->parent = implication;
  }
  return u;
}

// A formula taken off the pending list is not read again once its rule has
// run. Its antecedent is a registered occurrence, held by the symbol table's
// position list and printed in the traces, or the proposition of a
// definition, whose formula, shared with the renaming table or the input,
// still links back to it; and its consequent may be shared in the same ways.
// So it is kept whole where the traces show it.
//
// In compact mode no report shows the positions or the links, so its own
// nodes go: the always and implication nodes and the antecedent, whose
// occurrence is deleted with it when it was registered. With normal renaming
// the renaming table is empty, and the consequent goes too, but for the
// parts that the rule handed on (see release_consumed). With a renaming
// table the consequent stays, as the table may hold it or any part of it
// (see translated_formula), but for the node of a consequent that a rule
// built for the formula alone; its operand stays.
bool releases_consequents() { return compact_clauses && normal_renaming; }

// A node, with its occurrence when it is registered; its operands are left.
static void release_node(tree *node) {
  bool leaf = node->op == PROPOSITION || node->op == CONSTANT;
  if (leaf && is_registered(node))
    delete_tree(node);
  else
    free_node(node);
}

// Frees what of `t` still hangs from `holder`. A rule hands a subformula on
// to a definition or a pending formula by linking it to its new implication,
// so a node whose parent link leads elsewhere is not freed, nor what lies
// below it. Iterative, for formulas of any depth.
static void release_consumed(tree *t, const tree *holder) {
  static std::vector<tree *> nodes;
  if (t && t->parent == holder) nodes.push_back(t);
  while (!nodes.empty()) {
    tree *node = nodes.back();
    nodes.pop_back();
    if (node->first && node->first->parent == node) nodes.push_back(node->first);
    if (node->second && node->second->parent == node) nodes.push_back(node->second);
    for (formulalist *cell = node->operands; cell;) {
      formulalist *next = cell->next;
      if (cell->formula && cell->formula->parent == node) nodes.push_back(cell->formula);
      free_cell(cell);
      cell = next;
    }
    release_node(node);
  }
}

// `own_consequent` is what the formula's pending cell said it owns.
void release_translated(tree *u, const tree *own_consequent) {
  tree *implication = u->first;
  tree *a = implication->first;
  tree *b = implication->second;
  if (a && is_registered(a))
    delete_tree(a);
  else
    release_tree(a);
  if (releases_consequents())
    release_consumed(b, implication);
  else if (b == own_consequent)
    free_node(b);
  free_node(implication);
  free_node(u);
}

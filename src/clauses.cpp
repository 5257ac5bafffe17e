// The clauses of separated normal form: the shapes a formula must have to
// be one, the clause list, and the finishing of each clause into the sorted
// disjunction that the writer prints.
#include "sepnf.h"

// ---------------------------------------------------------------- shapes

static int is_constant(const tree *t, uint32_t value) {
  return t->op == CONSTANT && t->index == value;
}

int is_next_literal(tree *t) { return t->op == TNEXT && is_literal(t->first); }

int is_sometime_clause(tree *t) { return t->op == TSOMETIME && is_literal(t->first); }

// An operand that may stand in a literal disjunction as it is.
int is_plain_disjunct(tree *t) {
  if (t->op == PROPOSITION || t->op == CONSTANT) return 1;
  return (t->op == TNOT || t->op == TNEXT) && is_literal(t->first);
}

int is_disjunction_literal_next(tree *t) {
  if (t->op != TOR) return is_plain_disjunct(t);
  for (formulalist *cell = t->operands; cell; cell = cell->next)
    if (!is_plain_disjunct(cell->formula)) return 0;
  return 1;
}

int is_clause(tree *t) { return is_literal(t) || is_disjunction_literal_next(t); }

int in_form(tree *t) {
  if (is_literal(t) || is_disjunction_literal_next(t)) return 1;
  if (t->op != TALWAYS || t->first->op != TIMPLY) return 0;
  tree *consequent = t->first->second;
  return is_literal(consequent) || is_disjunction_literal_next(consequent) ||
         is_sometime_clause(consequent);
}

int check_clause(tree *t) {
  if (t->op != TALWAYS) {
    printf("\n Error in SNF. Expecting [] phi, got formula->op %u\n", t->op);
    return 0;
  }
  if (t->first->op != TIMPLY) {
    printf("\n Error in SNF. Expecting phi => psi, got formula->op %u", t->first->op);
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------- clause list

tree *create_clause(tree *antecedent, uint32_t op, tree *consequent) {
  tree *a = copy_tree(antecedent, 1);
  tree *b = copy_tree(consequent, 1);
  if (op == TSOMETIME || op == TNEXT) b = create_tree(op, b, nullptr, nullptr);
  return create_tree(TALWAYS, create_tree(TIMPLY, a, b, nullptr), nullptr, nullptr);
}

formulalist *insert_clause_list(tree *formula, formulalist *list) {
  return new_cell(formula, list);
}

tree *remove_clause_list(formulalist **list) {
  formulalist *cell = *list;
  *list = cell->next;
  tree *formula = cell->formula;
  free_cell(cell);
  return formula;
}

formulalist *move_clause_list(formulalist **source, formulalist *target) {
  formulalist *cell = *source;
  *source = cell->next;
  cell->next = target;
  return cell;
}

// ○c and ◇c over a constant c become c.
formulalist *simplify_constants_clause(formulalist *list) {
  for (formulalist *cell = list; cell; cell = cell->next) {
    tree *wrapper = cell->formula;
    if ((wrapper->op != TNEXT && wrapper->op != TSOMETIME) || wrapper->first->op != CONSTANT)
      continue;
    cell->formula = wrapper->first;
    cell->formula->parent = wrapper->parent;
    wrapper->first = nullptr;
    free_node(wrapper);
  }
  return list;
}

// true ∨ φ becomes true; false ∨ φ becomes φ, and false alone stays. Constants
// sort first, true before false, so only the front of the list is looked at.
formulalist *remove_constants_clause(formulalist *list) {
  if (is_constant(list->formula, TRUE_INDEX)) {
    list->next = delete_list(list->next);
    return list;
  }
  while (is_constant(list->formula, FALSE_INDEX) && list->next) {
    formulalist *next = list->next;
    delete_tree(list->formula);
    free_cell(list);
    list = next;
  }
  return list;
}

// ---------------------------------------------------------------- disjunctions

// □(A → B) becomes □(¬A ∨ B), and □(true → B) becomes □B.
static formulalist *clause_disjuncts(tree *implication) {
  tree *a = implication->first;
  tree *b = implication->second;
  implication->first = nullptr;
  implication->second = nullptr;
  if (is_constant(a, TRUE_INDEX)) {
    delete_tree(a);
    return tree_to_list(b, nullptr, TOR);
  }
  return tree_to_list(create_tree(TNOT, a, nullptr, nullptr), b, TOR);
}

void to_disjunction(tree *implication) {
  formulalist *list = clause_disjuncts(implication);
  simplify_constants_clause(list);
  list = simplify_list(list, TOR);
  sort_formulalist(&list);
  list = remove_constants_clause(list);
  list->hash = hash_list(list);
  implication->op = TOR;
  implication->operands = list;
  update_parent(implication);
}

// Each clause in place: s becomes the disjunction (s), and □(A → B) a
// disjunction as clause_disjuncts says, simplified and sorted.
formulalist *get_disjunctions(formulalist *list) {
  for (formulalist *cell = list; cell; cell = cell->next) {
    tree *t = cell->formula;
    if (t->op == PROPOSITION || t->op == CONSTANT) {
      tree *literal = copy_tree(t, 1);
      t->op = TOR;
      t->operands = new_cell(literal, nullptr);
      update_parent(t);
    } else if (t->op == TALWAYS && t->first->op == TIMPLY) {
      to_disjunction(t->first);
    }
  }
  return list;
}

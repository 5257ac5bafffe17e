// Renaming of subformulas by fresh propositions, and the table through which
// the reuse and strong modes share one proposition between equal subformulas.
#include "sepnf.h"

static int fresh_proposition() {
  uint32_t x = numtemp++;
  insert_pnew_node(x);
  return static_cast<int>(x);
}

// The definition □(x → φ), put in front of the list.
void add_definition(int symbol, tree *formula, formulalist **list) {
  tree *x = create_tree(PROPOSITION, nullptr, nullptr, nullptr);
  x->index = find_prop(static_cast<uint32_t>(symbol))->index;
  tree *implication = create_tree(TIMPLY, x, formula, nullptr);
  *list = new_cell(create_tree(TALWAYS, implication, nullptr, nullptr), *list);
}

tree *tree_hash(tree *node) {
  if (!node) return nullptr;
  node->index = op_hash(node->op);
  if (node->op <= PROPOSITION) return node;
  if (node->first) node->index = node->index * 31 + node->first->index;
  if (node->second) node->index = node->index * 31 + node->second->index;
  if (node->operands) node->index = node->index * 31 + node->operands->hash;
  return node;
}

// The renamed formula changes hands instead of being copied: every caller
// turns the renamed node into the proposition right afterwards, so a copy
// would only be thrown away, and copying at every level of a deep formula
// would make the translation quadratic. A leaf keeps its own registration,
// so it is copied.
static tree *take_contents(tree *formula) {
  if (formula->op == PROPOSITION || formula->op == CONSTANT) return copy_tree(formula, 1);
  tree *moved = new_tree();
  moved->op = formula->op;
  moved->index = formula->index;
  moved->polarity = formula->polarity;
  moved->first = formula->first;
  moved->second = formula->second;
  moved->operands = formula->operands;
  formula->first = nullptr;
  formula->second = nullptr;
  formula->operands = nullptr;
  return update_parent(moved);
}

static ren_entry *find_entry(const uint32_t key[2]) {
  ren_entry *entry = nullptr;
  HASH_FIND(hh, renaming_table, key, 2 * sizeof(uint32_t), entry);
  return entry;
}

static ren_entry *find_or_add_entry(const tree *formula) {
  const uint32_t key[2] = {formula->op, formula->index};
  ren_entry *entry = find_entry(key);
  if (entry) return entry;
  entry = static_cast<ren_entry *>(safe_calloc(1, sizeof(ren_entry)));
  entry->op = formula->op;
  entry->index = formula->index;
  HASH_ADD(hh, renaming_table, op, 2 * sizeof(uint32_t), entry);
  return entry;
}

static renamed_formula *find_record(const ren_entry *entry, tree *formula) {
  if (!entry) return nullptr;
  for (renamed_formula *r = entry->renamings; r; r = r->next)
    if (same_tree(formula, r->formula)) return r;
  return nullptr;
}

static void add_record(ren_entry *entry, int symbol, int defined, tree *formula) {
  renamed_formula *r = static_cast<renamed_formula *>(safe_calloc(1, sizeof(renamed_formula)));
  r->index = formula->index;
  r->symbol = symbol;
  r->defined = defined;
  r->formula = copy_tree(formula, 0);
  r->next = entry->renamings;
  entry->renamings = r;
}

static int has_until(const tree *t) {
  if (!t) return 0;
  if (t->op == TUNTIL || t->op == TUNLESS) return 1;
  if (has_until(t->first) || has_until(t->second)) return 1;
  for (formulalist *cell = t->operands; cell; cell = cell->next)
    if (has_until(cell->formula)) return 1;
  return 0;
}

// NNF(¬φ) over a private copy. The result is kept rather than deleted: its
// leaves were never registered, and deleting them would take occurrences off
// the symbol table's counters that were never added.
static tree *negated_nnf(tree *formula) {
  tree *negation = create_tree(TNOT, copy_tree(formula, 0), nullptr, nullptr);
  tree *n = get_nnf(negation, formula->polarity);
  if (n->op > PROPOSITION) tree_hash(n);
  return n;
}

int insert_renaming_table(const uint32_t key[2], tree *formula, formulalist **list) {
  ren_entry *entry = find_entry(key);
  renamed_formula *r = find_record(entry, formula);
  // A record under a negative symbol only says that the formula is the
  // negation of a renamed one; there is no proposition to reuse for it, so
  // the formula is renamed afresh.
  if (r && r->symbol > 0) {
    if (!r->defined) {
      // The record keeps its own copy as the key of later look-ups; the
      // definition gets a registered copy that the translation may rewrite.
      add_definition(r->symbol, copy_tree(r->formula, 1), list);
      r->defined = 1;
    }
    return r->symbol;
  }
  if (!entry) entry = find_or_add_entry(formula);
  int x = fresh_proposition();
  add_record(entry, x, 1, formula);
  add_definition(x, formula, list);
  return x;
}

// The chain φ, NNF(¬φ), NNF(¬NNF(¬φ)), ... ends for until-free formulas at the
// first formula met again. With until or unless the negation normal form
// never returns to an earlier formula, so the chain stops after the formula
// that contains them has been registered.
int add_renaming(int symbol, tree *formula, formulalist **list) {
  const uint32_t key[2] = {formula->op, formula->index};
  if (find_record(find_entry(key), formula)) return 1;
  add_record(find_or_add_entry(formula), symbol, 0, formula);
  if (strong_renaming && !has_until(formula)) add_renaming(-symbol, negated_nnf(formula), list);
  return 0;
}

int rename_formula(tree *formula, formulalist **list) {
  tree *renamed = take_contents(formula);
  if (normal_renaming) {
    int x = fresh_proposition();
    add_definition(x, renamed, list);
    return x;
  }
  const uint32_t key[2] = {renamed->op, renamed->index};
  int r = insert_renaming_table(key, renamed, list);
  if (strong_renaming) add_renaming(-r, negated_nnf(renamed), list);
  return r;
}

void print_ren_hash() {
  printf("\n HASH TABLE\n");
  for (ren_entry *entry = renaming_table; entry; entry = static_cast<ren_entry *>(entry->hh.next)) {
    printf("\n Operator: %d, Index: %u", entry->op, entry->index);
    for (renamed_formula *r = entry->renamings; r; r = r->next) {
      printf("\n Renamed by: %u\n", static_cast<uint32_t>(r->symbol));
      print_tree(r->formula);
    }
  }
}

// The stored copies were never registered, so they are released without
// going through the symbol table.
static void free_copy(tree *t) {
  if (!t) return;
  free_copy(t->first);
  free_copy(t->second);
  for (formulalist *cell = t->operands; cell;) {
    formulalist *next = cell->next;
    free_copy(cell->formula);
    free(cell);
    cell = next;
  }
  free(t);
}

void clean_ren_hash() {
  ren_entry *entry;
  ren_entry *next;
  HASH_ITER(hh, renaming_table, entry, next) {
    HASH_DEL(renaming_table, entry);
    for (renamed_formula *r = entry->renamings; r;) {
      renamed_formula *following = r->next;
      free_copy(r->formula);
      free(r);
      r = following;
    }
    free(entry);
  }
  renaming_table = nullptr;
}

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

// One node, as hash_tree, but taking the stored list hash and hashing a leaf
// by its operator.
tree *tree_hash(tree *node) {
  if (!node) return nullptr;
  node->index = op_hash(node->op);
  if (node->op <= PROPOSITION) return node;
  if (node->first) node->index = hash_step(node->index, node->first->index);
  if (node->second) node->index = hash_step(node->index, node->second->index);
  if (node->operands) node->index = hash_step(node->index, node->operands->hash);
  return node;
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

// The record refers to the formula itself rather than to a copy: the
// translation builds new nodes instead of rewriting the formulas it reads, so
// a renamed formula stays as it was for as long as the table lives.
static void add_record(ren_entry *entry, int symbol, int defined, tree *formula) {
  renamed_formula *r = static_cast<renamed_formula *>(safe_calloc(1, sizeof(renamed_formula)));
  r->index = formula->index;
  r->symbol = symbol;
  r->defined = defined;
  r->formula = formula;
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

// Strong renaming registers the negation normal form of the negation of every
// renamed formula, at the price of a copy of the formula. Over a deeply nested
// input the copies add up to the square of its size, so they are paid from a
// budget proportional to the size of the input. Once it is spent, renaming
// goes on as in reuse mode: fewer propositions are shared, and every formula
// is still defined.
static const uint64_t NEGATION_BUDGET_FACTOR = 8;
static uint64_t negation_budget;
static bool negation_budget_set;

// The number of nodes of t, counting no further than `limit`.
static uint64_t count_nodes(const tree *t, uint64_t limit) {
  if (!t || limit == 0) return 0;
  uint64_t n = 1;
  n += count_nodes(t->first, limit - n);
  if (n < limit) n += count_nodes(t->second, limit - n);
  for (formulalist *cell = t->operands; cell && n < limit; cell = cell->next)
    n += count_nodes(cell->formula, limit - n);
  return n;
}

static bool pay_for_negation(const tree *formula) {
  if (!negation_budget_set) {
    negation_budget = NEGATION_BUDGET_FACTOR * count_nodes(root, UINT64_MAX) + 1024;
    negation_budget_set = true;
  }
  uint64_t cost = count_nodes(formula, negation_budget + 1);
  negation_budget = cost > negation_budget ? 0 : negation_budget - cost;
  return cost > 0 && negation_budget > 0;
}

// NNF(¬φ) over a private copy, whose propositions are not registered.
static tree *negated_nnf(tree *formula) {
  tree *negation = create_tree(TNOT, copy_tree(formula, 0), nullptr, nullptr);
  tree *n = get_nnf(negation, formula->polarity);
  if (n->op > PROPOSITION) tree_hash(n);
  return n;
}

// Registers NNF(¬φ) under the negated symbol. The table keeps the negation
// when it is new; one equal to a formula already registered is released,
// and with it the positions of the constants that the negation made.
static void add_negation(int symbol, tree *formula, formulalist **list) {
  tree *n = negated_nnf(formula);
  if (add_renaming(-symbol, n, list)) release_tree(n);
}

int insert_renaming_table(const uint32_t key[2], tree *formula, formulalist **list) {
  ren_entry *entry = find_entry(key);
  renamed_formula *r = find_record(entry, formula);
  // A record under a negative symbol only says that the formula is the
  // negation of a renamed one; there is no proposition to reuse for it, so
  // the formula is renamed afresh.
  if (r && r->symbol > 0) {
    if (!r->defined) {
      add_definition(r->symbol, r->formula, list);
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
// first formula met again. The negation normal form of a negated until or
// unless copies one of its operands, so over nested untils it grows
// exponentially and never returns to an earlier formula: formulas that
// contain them are renamed as in reuse mode, without their negation.
int add_renaming(int symbol, tree *formula, formulalist **list) {
  const uint32_t key[2] = {formula->op, formula->index};
  if (find_record(find_entry(key), formula)) return 1;
  add_record(find_or_add_entry(formula), symbol, 0, formula);
  if (strong_renaming && pay_for_negation(formula) && !has_until(formula))
    add_negation(symbol, formula, list);
  return 0;
}

// The definition refers to the formula itself: the translation reads the
// formulas it is given without rewriting them.
int rename_formula(tree *formula, formulalist **list) {
  if (normal_renaming) {
    int x = fresh_proposition();
    add_definition(x, formula, list);
    return x;
  }
  const uint32_t key[2] = {formula->op, formula->index};
  int r = insert_renaming_table(key, formula, list);
  if (strong_renaming && pay_for_negation(formula) && !has_until(formula))
    add_negation(r, formula, list);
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

// A renamed subformula belongs to the formula it lies in, and a definition
// links it to itself as its parent; a formula without a parent is a negation
// that strong renaming registered and no definition took, which only its
// record holds, so it goes with the record.
void clean_ren_hash() {
  ren_entry *entry;
  ren_entry *next;
  HASH_ITER(hh, renaming_table, entry, next) {
    HASH_DEL(renaming_table, entry);
    for (renamed_formula *r = entry->renamings; r;) {
      renamed_formula *following = r->next;
      if (!r->formula->parent) release_tree(r->formula);
      free(r);
      r = following;
    }
    free(entry);
  }
  renaming_table = nullptr;
  negation_budget_set = false;
}

// Renaming of subformulas by fresh propositions, and the table through which
// the reuse and strong modes share one proposition between equal subformulas.
#include <cstring>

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

// Entries and records are never freed one by one during a run, so they come
// from blocks of their own, without the bookkeeping of a separate allocation.
// Under AddressSanitizer each is allocated singly, so that misuse is caught.
struct table_pool {
  void *free_list;  // released records, linked through their first word
  char *next;       // the unused rest of the newest block
  char *end;
};

constexpr size_t TABLE_BLOCK_BYTES = size_t(1) << 20;
static table_pool entry_pool;
static table_pool record_pool;

static void *take_from(table_pool &pool, size_t size) {
#if SEPNF_ADDRESS_SANITIZER
  (void)pool;
  return safe_calloc(1, size);
#else
  void *record = pool.free_list;
  if (record) {
    pool.free_list = *static_cast<void **>(record);
  } else {
    if (static_cast<size_t>(pool.end - pool.next) < size) {
      pool.next = static_cast<char *>(safe_malloc(TABLE_BLOCK_BYTES));
      pool.end = pool.next + TABLE_BLOCK_BYTES;
    }
    record = pool.next;
    pool.next += size;
  }
  return memset(record, 0, size);
#endif
}

static void give_to(table_pool &pool, void *record) {
#if SEPNF_ADDRESS_SANITIZER
  (void)pool;
  free(record);
#else
  *static_cast<void **>(record) = pool.free_list;
  pool.free_list = record;
#endif
}

// A formula's key with its hash, computed once for the lookup and the
// insertion that may follow it.
struct table_key {
  uint32_t words[2];  // op, index
  unsigned hash;
};

static table_key key_of(const uint32_t op, const uint32_t index) {
  table_key key = {{op, index}, 0};
  HASH_VALUE(key.words, sizeof(key.words), key.hash);
  return key;
}

static ren_entry *find_entry(const table_key &key) {
  ren_entry *entry = nullptr;
  HASH_FIND_BYHASHVALUE(hh, renaming_table, key.words, sizeof(key.words), key.hash, entry);
  return entry;
}

static ren_entry *add_entry(const table_key &key) {
  ren_entry *entry = static_cast<ren_entry *>(take_from(entry_pool, sizeof(ren_entry)));
  entry->op = key.words[0];
  entry->index = key.words[1];
  HASH_ADD_BYHASHVALUE(hh, renaming_table, op, sizeof(key.words), key.hash, entry);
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
  renamed_formula *r =
      static_cast<renamed_formula *>(take_from(record_pool, sizeof(renamed_formula)));
  r->index = formula->index;
  r->symbol = symbol;
  r->defined = defined;
  r->formula = formula;
  r->next = entry->renamings;
  entry->renamings = r;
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

static uint64_t budget_left() {
  if (!negation_budget_set) {
    negation_budget = NEGATION_BUDGET_FACTOR * count_nodes(root, UINT64_MAX) + 1024;
    negation_budget_set = true;
  }
  return negation_budget;
}

// Pays for a negation over `cost` nodes; a cost above what is left spends it
// all. True when the negation is paid and something is left.
static bool pay_for_negation(uint64_t cost) {
  uint64_t left = budget_left();
  negation_budget = cost > left ? 0 : left - cost;
  return cost > 0 && negation_budget > 0;
}

// What strong renaming needs to know of a formula before it negates it,
// gathered in one walk: its size (as far as the budget could pay), whether
// it contains an until or unless, and whether the negation normal form of
// the negation of its negation normal form would be the formula again, node
// for node and hash for hash. That holds for a formula in negation normal
// form over propositions, negated propositions, and, or, next, always and
// sometime whose hashes are all current: negating it twice swaps each
// operator with its dual and back, keeps every operand list in its order and
// recomputes the hashes it already has.
struct survey {
  uint64_t nodes;           // stops growing at the limit of the walk
  bool has_until;
  bool returns;             // NNF(¬NNF(¬φ)) is φ
  uint64_t propositions;    // leaves and negations met, from which the size
  uint64_t negations;       // of NNF(¬φ) follows when `returns`
};

// ¬p for p, p for ¬p, and one node of the dual operator for any other node.
static uint64_t negation_nodes(const survey &s) {
  return s.nodes + s.propositions - 2 * s.negations;
}

static bool is_bare_leaf(const tree *t) {
  return t->op == PROPOSITION && !t->first && !t->second && !t->operands;
}

static void survey_node(const tree *t, uint64_t limit, survey *s);

// Surveys the operands of t; returns the hash that hash_tree would give t.
static uint32_t survey_operands(const tree *t, uint64_t limit, survey *s) {
  uint32_t h = op_hash(t->op);
  if (t->first) {
    survey_node(t->first, limit, s);
    h = hash_step(h, t->first->index);
  }
  if (t->second && s->nodes < limit) {
    survey_node(t->second, limit, s);
    h = hash_step(h, t->second->index);
  }
  if (t->operands) {
    uint32_t list_hash = 0;
    for (formulalist *cell = t->operands; cell && s->nodes < limit; cell = cell->next) {
      if (!cell->formula) {
        s->returns = false;
        continue;
      }
      survey_node(cell->formula, limit, s);
      list_hash = hash_step(list_hash, cell->formula->index);
    }
    h = hash_step(h, list_hash);
  }
  return h;
}

// Whether t has the children its operator takes in negation normal form.
static bool has_nnf_shape(const tree *t) {
  switch (t->op) {
    case PROPOSITION: return is_bare_leaf(t);
    case TNOT: return t->first && is_bare_leaf(t->first) && !t->second && !t->operands;
    case TNEXT:
    case TALWAYS:
    case TSOMETIME: return t->first && !t->second && !t->operands;
    case TAND:
    case TOR: return !t->first && !t->second && t->operands;
    default: return false;
  }
}

static void survey_node(const tree *t, uint64_t limit, survey *s) {
  if (s->nodes >= limit) return;
  s->nodes++;
  if (t->op == TUNTIL || t->op == TUNLESS) s->has_until = true;
  if (!has_nnf_shape(t)) s->returns = false;
  if (t->op == PROPOSITION) s->propositions++;
  if (t->op == TNOT) s->negations++;
  if (t->op <= PROPOSITION) return;
  if (survey_operands(t, limit, s) != t->index) s->returns = false;
}

static survey survey_formula(const tree *formula) {
  survey s = {0, false, true, 0, 0};
  uint64_t limit = budget_left() + 1;
  if (formula) survey_node(formula, limit, &s);
  return s;
}

// NNF(¬φ) over a private copy, whose propositions are not registered.
static tree *negated_nnf(tree *formula) {
  tree *negation = create_tree(TNOT, copy_tree(formula, 0), nullptr, nullptr);
  tree *n = get_nnf(negation, formula->polarity);
  if (n->op > PROPOSITION) tree_hash(n);
  return n;
}

static int register_formula(int symbol, tree *formula, formulalist **list, const survey *source);

// Follows the chain φ, NNF(¬φ), NNF(¬NNF(¬φ)), ... from a formula just
// registered or found under `symbol`. It ends for until-free formulas at the
// first formula met again. The negation normal form of a negated until or
// unless copies one of its operands, so over nested untils it grows
// exponentially and never returns to an earlier formula: formulas that
// contain them are renamed as in reuse mode, without their negation.
static void follow_negations(int symbol, tree *formula, formulalist **list) {
  survey s = survey_formula(formula);
  if (!pay_for_negation(s.nodes) || s.has_until) return;
  tree *n = negated_nnf(formula);
  // The table keeps the negation when it is new; one equal to a formula
  // already registered is released, and with it the positions of the
  // constants that the negation made.
  if (register_formula(-symbol, n, list, &s)) release_tree(n);
}

// Registers a formula under `symbol` without a definition. `source`, if
// any, is the survey of the registered formula whose negation this is.
// When the negation of this formula would lead back to that one, the
// negation is still paid for but not built: it would only be found in the
// table and released.
static int register_formula(int symbol, tree *formula, formulalist **list, const survey *source) {
  table_key key = key_of(formula->op, formula->index);
  ren_entry *entry = find_entry(key);
  if (find_record(entry, formula)) return 1;
  add_record(entry ? entry : add_entry(key), symbol, 0, formula);
  if (!strong_renaming) return 0;
  if (source && source->returns) {
    pay_for_negation(negation_nodes(*source));
    return 0;
  }
  follow_negations(symbol, formula, list);
  return 0;
}

int insert_renaming_table(const uint32_t key_words[2], tree *formula, formulalist **list) {
  table_key key = key_of(key_words[0], key_words[1]);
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
  if (!entry) entry = add_entry(key);
  int x = fresh_proposition();
  add_record(entry, x, 1, formula);
  add_definition(x, formula, list);
  return x;
}

int add_renaming(int symbol, tree *formula, formulalist **list) {
  return register_formula(symbol, formula, list, nullptr);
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
  if (strong_renaming) follow_negations(r, formula, list);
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
      give_to(record_pool, r);
      r = following;
    }
    give_to(entry_pool, entry);
  }
  renaming_table = nullptr;
  negation_budget_set = false;
}

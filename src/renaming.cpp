// Renaming of subformulas by fresh propositions, and the table through which
// the reuse and strong modes share one proposition between equal subformulas.
#include <unordered_map>
#include <vector>

#include "sepnf.h"

static int fresh_proposition() { return static_cast<int>(take_translation_proposition()); }

// The definition □(x → φ), put in front of the list.
void add_definition(int symbol, tree *formula, formulalist **list) {
  tree *x = create_tree(PROPOSITION, nullptr, nullptr, nullptr);
  x->index = find_prop(static_cast<uint32_t>(symbol))->index;
  tree *implication = create_tree(TIMPLY, x, formula, nullptr);
  *list = new_cell(create_tree(TALWAYS, implication, nullptr, nullptr), *list);
}

// A formula's key with its hash, computed once for the lookup and the
// insertion that may follow it.
struct table_key {
  uint32_t words[2];  // op, index
  unsigned hash;
};

static table_key key_of(uint32_t op, uint32_t index) {
  return table_key{{op, index}, lookup_hash32(uint64_t(op) << 32 | index)};
}

// The entries lie in `renaming_table` in order of insertion, the order in
// which the table is printed, and an open_index finds them by key; most
// look-ups, for formulas not in the table yet, end at a free slot after a
// slot or two.
static open_index entries;

static hash_slot *find_key(const table_key &key) {
  return find_slot(entries, key.hash, [&key](size_t place) {
    const ren_entry &entry = renaming_table[place];
    return entry.op == key.words[0] && entry.index == key.words[1];
  });
}

// The records of crowded entries, by the entry's place and the fingerprint
// of the formula each stands for, oldest first. Distinct formulas with one
// structural hash share an entry; an entry of many records is not walked.
static std::unordered_map<uint64_t, std::vector<renamed_formula *>> crowds;

static void forget_entries() {
  renaming_table = {};
  drop_index(entries);
  crowds.clear();
}

static ren_entry *find_entry(const table_key &key) {
  if (!entries.count) return nullptr;
  hash_slot *slot = find_key(key);
  return slot->place ? &renaming_table[slot->place - 1] : nullptr;
}

ren_entry *find_ren_entry(uint32_t op, uint32_t index) { return find_entry(key_of(op, index)); }

// A table that cannot grow ends the process with status 255 and no message.
static ren_entry *add_entry(const table_key &key) {
  if (!make_room(entries)) end_run(255);
  renaming_table.push_back(ren_entry{key.words[0], key.words[1], nullptr, false});
  fill_slot(entries, find_key(key), key.hash, renaming_table.size() - 1);
  return &renaming_table.back();
}

// ---------------------------------------------------------------- negations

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

// A formula is reversible when it is in negation normal form over
// propositions, negated propositions, and, or, and the one-operand operators
// whose negation moves onto their operand (next, always, sometime, ...),
// with every hash current. The negation normal form of its negation swaps
// each operator with its dual, a proposition with its negation, and keeps
// every operand list in its order; negating that again gives back the
// formula, node for node and hash for hash. So the negation of a reversible
// formula can be described by the formula itself, and its chain of
// negations ends after one step.
static bool is_bare_leaf(const tree *t, uint32_t index) {
  return t->op == PROPOSITION && t->index == index && !t->first && !t->second && !t->operands;
}

static bool has_reversible_shape(const tree *t) {
  switch (t->op) {
    case PROPOSITION: return is_bare_leaf(t, t->index);
    case TNOT:
      return t->first && is_bare_leaf(t->first, t->first->index) && !t->second && !t->operands;
    default: break;
  }
  if (!neg_op(t->op)) return false;
  switch (arity_of(t->op)) {
    case UNARY: return t->first && !t->second && !t->operands;
    case LIST: return !t->first && !t->second && t->operands;
    default: return false;
  }
}

// The operator at the root of the negation of a reversible formula.
static uint32_t negated_op(uint32_t op) {
  if (op == PROPOSITION) return TNOT;
  if (op == TNOT) return PROPOSITION;
  return neg_op(op);
}

// What strong renaming needs to know of a formula before it negates it,
// gathered in one walk: its size (as far as the budget could pay), whether
// it contains an until or unless, and whether it is reversible, with then
// the size and the root hash of its negation.
struct survey {
  uint64_t limit;  // the most nodes the walk visits
  uint64_t nodes;  // stops growing at the limit
  bool has_until;
  bool reversible;
  uint64_t propositions;  // leaves and negated leaves met, from which the
  uint64_t negations;     // size of the negation follows
  uint32_t negation_hash;
};

// ¬p for p, p for ¬p, and one node of the dual operator for any other node.
static uint64_t negation_nodes(const survey &s) {
  return s.nodes + s.propositions - 2 * s.negations;
}

// Surveys t and returns the hash of its negation, which is meaningful only
// while the formula is still found reversible.
static uint32_t survey_node(const tree *t, survey *s);

// The hashes of an operand list's operands surveyed and of their negations.
struct list_survey {
  uint32_t hash;
  uint32_t negation_hash;
};

// Surveys an operand list. Out of line, as is own_hash: survey_node takes a
// stack frame per level of the formula, and what is inlined into it widens
// every one.
[[gnu::noinline]] static list_survey survey_list(const formulalist *cell, survey *s) {
  list_survey hashes = {0, 0};
  for (; cell && s->nodes < s->limit; cell = cell->next) {
    if (!cell->formula) {
      s->reversible = false;
      continue;
    }
    hashes.negation_hash = hash_step(hashes.negation_hash, survey_node(cell->formula, s));
    hashes.hash = hash_step(hashes.hash, cell->formula->index);
  }
  return hashes;
}

// The hash that hash_tree would give t, over the operands surveyed.
[[gnu::noinline]] static uint32_t own_hash(const tree *t, uint32_t list_hash) {
  return node_hash(t->op, t, stored_hash{}, [=](const formulalist *) { return list_hash; });
}

// Surveys the operands of t and returns the hash of its negation; t is no
// longer reversible if its hash is not the one hash_tree would give it.
static uint32_t survey_operands(const tree *t, survey *s) {
  list_survey list = {0, 0};
  uint32_t n = node_hash(
      negated_op(t->op), t, [s](const tree *operand) { return survey_node(operand, s); },
      [s, &list](const formulalist *operands) {
        list = survey_list(operands, s);
        return list.negation_hash;
      });
  if (own_hash(t, list.hash) != t->index) s->reversible = false;
  return n;
}

static uint32_t survey_node(const tree *t, survey *s) {
  if (s->nodes >= s->limit) return 0;
  s->nodes++;
  if (copies_operand(t->op)) s->has_until = true;
  if (!has_reversible_shape(t)) s->reversible = false;
  if (t->op == PROPOSITION) {
    s->propositions++;
    const unary_parts negation{t};
    return node_hash(TNOT, &negation);
  }
  if (t->op == CONSTANT) return 0;
  uint32_t negation_hash = survey_operands(t, s);
  if (t->op != TNOT) return negation_hash;
  s->negations++;
  return t->first ? t->first->index : 0;
}

static survey survey_formula(const tree *formula) {
  survey s = {budget_left() + 1, 0, false, true, 0, 0, 0};
  s.negation_hash = survey_node(formula, &s);
  return s;
}

// Whether same_tree(f, n) holds for the negation n of the reversible
// formula `source`, without building n; *hash receives n's root hash when
// they are the same.
static bool same_as_negation(const tree *f, const tree *source, uint32_t *hash) {
  if (!f) return false;
  if (source->op == PROPOSITION) {
    const unary_parts negation{source};
    *hash = node_hash(TNOT, &negation);
    return f->op == TNOT && f->index == *hash && !f->second && !f->operands && f->first &&
           is_bare_leaf(f->first, source->index);
  }
  if (source->op == TNOT) {
    *hash = source->first->index;
    return is_bare_leaf(f, source->first->index);
  }
  uint32_t op = neg_op(source->op);
  if (f->op != op || f->second) return false;
  uint32_t operand_hash = 0;
  uint32_t list_hash = 0;
  if (source->first) {
    if (f->operands || !same_as_negation(f->first, source->first, &operand_hash)) return false;
  } else {
    if (f->first || !f->operands) return false;
    formulalist *a = f->operands;
    formulalist *b = source->operands;
    for (; a && b; a = a->next, b = b->next) {
      if (!same_as_negation(a->formula, b->formula, &operand_hash)) return false;
      list_hash = hash_step(list_hash, operand_hash);
    }
    if (a || b) return false;
  }
  // f has the one part that the negation has: its operand, or its list.
  *hash = node_hash(op, f, [=](const tree *) { return operand_hash; },
                    [=](const formulalist *) { return list_hash; });
  return f->index == *hash;
}

// NNF(¬φ) over a private copy, whose propositions are not registered.
static tree *negated_nnf(tree *formula, int polarity) {
  tree *negation = create_tree(TNOT, copy_tree(formula, 0), nullptr, nullptr);
  tree *n = get_nnf(negation, polarity);
  if (n->op > PROPOSITION) hash_from_stored_parts(n);
  return n;
}

// ---------------------------------------------------------------- records

// A record without a formula of its own is the first member of a described
// negation.
static described_negation *description(renamed_formula *r) {
  return reinterpret_cast<described_negation *>(r);
}

// The fingerprint of the negation of a reversible formula, as negated_nnf
// would build it (see same_as_negation).
static uint64_t negation_fingerprint(const tree *source) {
  if (source->op == PROPOSITION)
    return fingerprint_step(fingerprint_start(TNOT), FIRST_PART,
                            fingerprint_leaf(PROPOSITION, source->index));
  if (source->op == TNOT) return fingerprint_leaf(PROPOSITION, source->first->index);
  uint64_t hash = fingerprint_start(neg_op(source->op));
  if (source->first) hash = fingerprint_step(hash, FIRST_PART, negation_fingerprint(source->first));
  for (const formulalist *cell = source->operands; cell; cell = cell->next)
    hash = fingerprint_step(hash, LIST_PART, negation_fingerprint(cell->formula));
  return hash;
}

static uint64_t record_fingerprint(renamed_formula *r) {
  return r->formula ? fingerprint(r->formula) : negation_fingerprint(description(r)->source);
}

// The key in `crowds` of the records of the entry whose formulas have the
// fingerprint.
static uint64_t crowd_key(const ren_entry *entry, uint64_t fingerprint) {
  const uint64_t place = static_cast<uint64_t>(entry - renaming_table.data());
  return lookup_mix(fingerprint ^ (place * 0x9e3779b97f4a7c15ull));
}

static std::vector<renamed_formula *> *crowd_of(const ren_entry *entry, uint64_t fingerprint) {
  auto crowd = crowds.find(crowd_key(entry, fingerprint));
  return crowd == crowds.end() ? nullptr : &crowd->second;
}

static void join_crowd(const ren_entry *entry, renamed_formula *r) {
  crowds[crowd_key(entry, record_fingerprint(r))].push_back(r);
}

// An entry that takes a second record becomes crowded: its records join the
// crowds, oldest first.
static void push_record(ren_entry *entry, renamed_formula *r, int symbol, int defined,
                        uint32_t index) {
  r->index = index;
  r->symbol = symbol;
  r->defined = defined;
  if (entry->renamings && !entry->crowded) {
    std::vector<renamed_formula *> older;
    for (renamed_formula *o = entry->renamings; o; o = o->next) older.push_back(o);
    for (size_t i = older.size(); i-- > 0;) join_crowd(entry, older[i]);
    entry->crowded = true;
  }
  if (entry->crowded) join_crowd(entry, r);
  r->next = entry->renamings;
  entry->renamings = r;
}

// The records of the entry that may stand for a formula of this
// fingerprint, newest first through `visit`, until it returns true.
template <class Visit>
static renamed_formula *search_records(const ren_entry *entry, uint64_t (*fingerprint_of)(const tree *),
                                       const tree *formula, Visit visit) {
  if (!entry) return nullptr;
  if (!entry->crowded) {
    for (renamed_formula *r = entry->renamings; r; r = r->next)
      if (visit(r)) return r;
    return nullptr;
  }
  std::vector<renamed_formula *> *crowd = crowd_of(entry, fingerprint_of(formula));
  if (!crowd) return nullptr;
  for (size_t i = crowd->size(); i-- > 0;)
    if (visit((*crowd)[i])) return (*crowd)[i];
  return nullptr;
}

// The record refers to the formula itself rather than to a copy: the
// translation builds new nodes instead of rewriting the formulas it reads, so
// a renamed formula stays as it was for as long as the table lives.
static void add_record(ren_entry *entry, int symbol, int defined, tree *formula) {
  renamed_formula *r = new_renamed_formula();
  r->formula = formula;
  push_record(entry, r, symbol, defined, formula->index);
}

static void add_described_negation(ren_entry *entry, int symbol, tree *source, uint32_t hash) {
  described_negation *d = new_described_negation();
  d->source = source;
  d->polarity = source->polarity;
  push_record(entry, &d->record, symbol, 0, hash);
}

static renamed_formula *find_record(const ren_entry *entry, tree *formula) {
  return search_records(entry, fingerprint, formula, [formula](renamed_formula *r) {
    uint32_t hash;
    return r->formula ? same_tree(formula, r->formula)
                      : same_as_negation(formula, description(r)->source, &hash);
  });
}

// The record of the negation of the reversible formula `source`. Two
// reversible formulas have equal negations exactly when they are equal.
static renamed_formula *find_negation_record(const ren_entry *entry, tree *source) {
  return search_records(entry, negation_fingerprint, source, [source](renamed_formula *r) {
    uint32_t hash;
    return r->formula ? same_as_negation(r->formula, source, &hash)
                      : same_tree(source, description(r)->source);
  });
}

// The formula a record stands for, built first if it is a description.
static tree *record_formula(renamed_formula *r) {
  if (r->formula) return r->formula;
  described_negation *d = description(r);
  if (!d->built) d->built = negated_nnf(d->source, d->polarity);
  return d->built;
}

// ---------------------------------------------------------------- renaming

static int register_formula(int symbol, tree *formula, formulalist **list);

// Registers the negation of a reversible formula under `symbol`, as a
// description. The negation of that negation is the source again, which
// the table holds, so the chain ends here once the negation is paid for.
static void register_negation_of(int symbol, tree *source, const survey &s) {
  table_key key = key_of(negated_op(source->op), s.negation_hash);
  ren_entry *entry = find_entry(key);
  if (find_negation_record(entry, source)) return;
  add_described_negation(entry ? entry : add_entry(key), symbol, source, s.negation_hash);
  pay_for_negation(negation_nodes(s));
}

// Follows the chain φ, NNF(¬φ), NNF(¬NNF(¬φ)), ... from a formula just
// registered or found under `symbol`. It ends for until-free formulas at the
// first formula met again. The negation normal form of a negated until or
// unless copies one of its operands, so over nested untils it grows
// exponentially and never returns to an earlier formula: formulas that
// contain them are renamed as in reuse mode, without their negation.
static void follow_negations(int symbol, tree *formula, formulalist **list) {
  survey s = survey_formula(formula);
  if (!pay_for_negation(s.nodes) || s.has_until) return;
  // A formula registered under a positive symbol can be defined later, and
  // its definition takes the registered tree: only a negation under a
  // negative symbol is kept as a description.
  if (s.reversible && symbol > 0) {
    register_negation_of(-symbol, formula, s);
    return;
  }
  tree *n = negated_nnf(formula, formula->polarity);
  // The table keeps the negation when it is new; one equal to a formula
  // already registered is released, and with it the positions of the
  // constants that the negation made.
  if (register_formula(-symbol, n, list)) release_tree(n);
}

// Registers a formula under `symbol` without a definition.
static int register_formula(int symbol, tree *formula, formulalist **list) {
  table_key key = key_of(formula->op, formula->index);
  ren_entry *entry = find_entry(key);
  if (find_record(entry, formula)) return 1;
  add_record(entry ? entry : add_entry(key), symbol, 0, formula);
  if (strong_renaming) follow_negations(symbol, formula, list);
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
  return register_formula(symbol, formula, list);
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
  for (const ren_entry &entry : renaming_table) {
    printf("\n Operator: %d, Index: %u", entry.op, entry.index);
    for (renamed_formula *r = entry.renamings; r; r = r->next) {
      printf("\n Renamed by: %u\n", static_cast<uint32_t>(r->symbol));
      print_tree(record_formula(r));
    }
  }
}

// A renamed subformula belongs to the formula it lies in, and a definition
// links it to itself as its parent; a formula without a parent is a negation
// that strong renaming registered and no definition took, which only its
// record holds, so it goes with the record, as does a described negation
// that was built.
static void release_record(renamed_formula *r) {
  if (!r->formula) {
    described_negation *d = description(r);
    release_tree(d->built);
    free_described_negation(d);
    return;
  }
  if (!r->formula->parent) release_tree(r->formula);
  free_renamed_formula(r);
}

void clean_ren_hash() {
  for (const ren_entry &entry : renaming_table) {
    for (renamed_formula *r = entry.renamings; r;) {
      renamed_formula *following = r->next;
      release_record(r);
      r = following;
    }
  }
  forget_entries();
  negation_budget_set = false;
}

// Linearisation, the preprocessing pipeline, constant propagation,
// pure-literal elimination, and the prenex and anti-prenex transformations.
#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sepnf.h"

// ---------------------------------------------------------------- linearise

// Rewrites the double implication held in `node` as a conjunction of two
// implications (p > 0) or a disjunction of two conjunctions (p <= 0). The
// copies register nothing: the walk of linearise registers them later, with
// the polarity they get in their new place. Out of line, as is
// register_leaf: linearise takes a stack frame per level of the formula, and
// what is inlined into it widens every one.
[[gnu::noinline]] static void expand_iff(tree *node, int p) {
  tree *phi = node->first;
  tree *psi = node->second;
  tree *phi_copy = copy_tree(phi, 0);
  tree *psi_copy = copy_tree(psi, 0);
  node->first = nullptr;
  node->second = nullptr;
  tree *left;
  tree *right;
  if (p > 0) {
    node->op = TAND;
    left = create_tree(TIMPLY, phi, psi, nullptr);
    right = create_tree(TIMPLY, psi_copy, phi_copy, nullptr);
  } else {
    node->op = TOR;
    left = create_tree(TAND, nullptr, nullptr, tree_to_list(phi, psi, TAND));
    tree *not_phi = create_tree(TNOT, phi_copy, nullptr, nullptr);
    tree *not_psi = create_tree(TNOT, psi_copy, nullptr, nullptr);
    right = create_tree(TAND, nullptr, nullptr, tree_to_list(not_phi, not_psi, TAND));
    // tree_to_list may hand over the list of a freed conjunction: point the
    // head cells back at their new owners.
    update_parent(left);
    update_parent(right);
  }
  node->operands = tree_to_list(left, right, node->op);
  sort_formulalist(&node->operands);
  update_parent(node);
  node->index = hash_tree(node);
  node->polarity = p;
}

[[gnu::noinline]] static void register_leaf(tree *node, int p) {
  if (node->op == CONSTANT) {
    insert_constant_position(find_prop(node->index), node);
  } else if (p > 0) {
    insert_prop_position(1, find_prop(node->index), node);
  } else if (p < 0) {
    insert_prop_position(-1, find_prop(node->index), node);
  }
}

tree *linearise(tree *node, int polarity) {
  if (!node) return nullptr;
  node->polarity = polarity;
  switch (node->op) {
    case PROPOSITION:
    case CONSTANT:
      register_leaf(node, polarity);
      break;
    case TIFF:
      expand_iff(node, polarity);
      break;
    case TNOT:
    case TIMPLY:
      node->first = linearise(node->first, -polarity);
      break;
    default:
      node->first = linearise(node->first, polarity);
      break;
  }
  node->second = linearise(node->second, polarity);
  for (formulalist *cell = node->operands; cell; cell = cell->next) {
    cell->formula = linearise(cell->formula, polarity);
  }
  return node;
}

// ---------------------------------------------------------------- constant propagation

// The pipeline alternates pure-literal elimination and sweeps, each round
// making a few constants that make a few more literals pure, thousands of
// times on large formulas. So that a round costs what it changes, the
// sweeps keep what they learn from one round to the next: which long
// operand lists are sorted, and which cells of the constants' position
// lists can still hold a node. (The symbol table keeps the third part, the
// propositions whose counts changed.) Every rewrite reports itself through
// `rewritten`; any other pass ends what is known about list order.

// ---- sorted operand lists

// Shorter lists are checked for order at every visit, which costs no more
// than keeping their index.
constexpr size_t INDEXED_LENGTH = 16;

// A list is known to be sorted when its owner is marked `list_indexed`,
// which it is exactly while list_indexes holds an entry for it. Every node
// starts unmarked, and a marked node that is freed takes its entry with it
// (forget_list_index), so a record at the address of a freed one is never
// taken for sorted, however soon the address comes back.

// What is known of a sorted list: the cell before each operand (null for the
// first), so that an operand can move or leave in constant time, and the
// one operand, if any, whose key has since turned into a constant's. The
// entry of a stamped owner is rebuilt when the stamp is given and follows
// every change to the list after that; other entries are never read.
//
// For the simplification, the list's hash is kept as well, once asked for:
// a tree over the operands' places at that time, each node holding the hash
// of its places' operands and 31 to the power of their number, so that an
// operand leaving costs a path of the tree. An operand moved out of its place
// is `displaced` until it leaves; while one is, the places do not follow the
// list.
struct list_hashes {
  size_t leaves = 0;
  std::vector<uint32_t> hash;
  std::vector<uint32_t> power;
  std::unordered_map<const tree *, size_t> place;
  std::unordered_set<const tree *> displaced;
};

struct list_index {
  std::unordered_map<const tree *, formulalist *> before;
  tree *moved = nullptr;
  // By constant, the operand where place_moved_operand's last search for a
  // place for it stopped: the first operand with a greater key, if it still
  // is (see first_greater).
  const tree *first_greater_than[2] = {nullptr, nullptr};
  bool hashed = false;
  list_hashes hashes;
};
static std::unordered_map<tree *, list_index> list_indexes;

static void wake_waiting(const tree *owner);
static void wake_all_waiting();

static list_index *index_of(const tree *owner) {
  if (!owner || !owner->list_indexed) return nullptr;
  return &list_indexes[const_cast<tree *>(owner)];
}

void forget_list_index(tree *owner) {
  owner->list_indexed = 0;
  list_indexes.erase(owner);
}

static void unstamp(tree *owner) {
  if (!owner->list_indexed) return;
  forget_list_index(owner);
  wake_waiting(owner);
}

// Other passes rewrite the tree without telling: nothing known stays.
static void forget_list_order() {
  for (auto &[owner, index] : list_indexes) owner->list_indexed = 0;
  list_indexes.clear();
  wake_all_waiting();
}

static bool is_sorted(const formulalist *list) {
  for (; list && list->next; list = list->next) {
    if (!formula_precedes(list->formula, list->next->formula)) return false;
  }
  return true;
}

static size_t list_length(const formulalist *list) {
  size_t length = 0;
  for (; list; list = list->next) length++;
  return length;
}

static void stamp(tree *owner) {
  if (list_length(owner->operands) < INDEXED_LENGTH) return;
  owner->list_indexed = 1;
  list_index &index = list_indexes[owner];
  index = list_index{};
  formulalist *previous = nullptr;
  for (formulalist *cell = owner->operands; cell; cell = cell->next) {
    index.before[cell->formula] = previous;
    previous = cell;
  }
}

// ---- hashes of sorted lists

static void combine(list_hashes &hashes, size_t node) {
  const size_t left = 2 * node;
  const size_t right = left + 1;
  hashes.hash[node] = hashes.hash[left] * hashes.power[right] + hashes.hash[right];
  hashes.power[node] = hashes.power[left] * hashes.power[right];
}

static void build_hashes(const formulalist *list, list_hashes &hashes) {
  size_t length = list_length(list);
  hashes.leaves = 1;
  while (hashes.leaves < length) hashes.leaves *= 2;
  hashes.hash.assign(2 * hashes.leaves, 0);
  hashes.power.assign(2 * hashes.leaves, 1);
  size_t place = 0;
  for (; list; list = list->next, place++) {
    hashes.place[list->formula] = place;
    hashes.hash[hashes.leaves + place] = list->formula->index;
    hashes.power[hashes.leaves + place] = HASH_FACTOR;
  }
  for (size_t node = hashes.leaves; node-- > 1;) combine(hashes, node);
}

// An operand leaves its place: the place hashes as an empty list.
static void empty_place(list_index &index, const tree *operand) {
  list_hashes &hashes = index.hashes;
  hashes.displaced.erase(operand);
  auto found = hashes.place.find(operand);
  if (found == hashes.place.end()) {
    index.hashed = false;
    return;
  }
  size_t node = hashes.leaves + found->second;
  hashes.place.erase(found);
  hashes.hash[node] = 0;
  hashes.power[node] = 1;
  for (node /= 2; node >= 1; node /= 2) combine(hashes, node);
}

bool list_order_known(const tree *owner) {
  list_index *index = index_of(owner);
  return index && !index->moved && index->hashes.displaced.empty();
}

bool in_known_list(const tree *owner, const tree *operand) {
  list_index *index = index_of(owner);
  return index && index->before.count(operand);
}

uint32_t known_list_hash(const tree *owner) {
  list_index &index = *index_of(owner);
  if (!index.hashed) {
    index.hashes = list_hashes{};
    build_hashes(owner->operands, index.hashes);
    index.hashed = true;
  }
  return index.hashes.hash[1];
}

void forget_order_of(tree *owner) { unstamp(owner); }

void keep_order_of(tree *owner) {
  unstamp(owner);
  stamp(owner);
}

// `node` has been rewritten in its own record: its operand list, if any, is
// no longer known, and its key in its parent's list has changed. A parent
// list that is sorted stays known when this is the only operand whose key
// became a constant's; it is put in order at its next visit.
static void rewritten(tree *node) {
  simp_touch(node);
  unstamp(node);
  tree *parent = node->parent;
  list_index *index = index_of(parent);
  if (!index) return;
  wake_waiting(parent);
  if (node->op == CONSTANT && !index->moved) {
    index->moved = node;
  } else if (index->moved != node) {
    unstamp(parent);
  }
}

static formulalist *&link_to(tree *owner, formulalist *previous) {
  return previous ? previous->next : owner->operands;
}

// Moves the cell of `operand` to just after `previous` (to the front when
// null), keeping the index.
static void move_cell(tree *owner, list_index &index, tree *operand, formulalist *previous) {
  formulalist *&from = link_to(owner, index.before[operand]);
  formulalist *cell = from;
  from = cell->next;
  if (cell->next) index.before[cell->next->formula] = index.before[operand];
  formulalist *&to = link_to(owner, previous);
  cell->next = to;
  to = cell;
  index.before[operand] = previous;
  if (cell->next) index.before[cell->next->formula] = cell;
  if (index.hashed) index.hashes.displaced.insert(operand);
}

// Whether `operand` is in the list at its indexed place, with a key greater
// than the constant `moved`'s and every operand before it not greater: then
// it is the first operand a search from the front stops at. The waiting
// constants all sort first, and a search from the front would pass all of
// them each time a constant moves.
static bool first_greater(tree *owner, const list_index &index, const tree *operand,
                          const tree *moved) {
  if (!operand) return false;
  auto found = index.before.find(operand);
  if (found == index.before.end()) return false;
  const formulalist *previous = found->second;
  const formulalist *at = link_to(owner, found->second);
  if (!at || at->formula != operand || formula_precedes(operand, moved)) return false;
  return !previous || (previous->formula != moved && formula_precedes(previous->formula, moved));
}

// Puts the one operand whose key became a constant's where a stable sort
// would put it: after the operands before it whose keys are not greater.
// Returns false when the list is not in the shape this needs.
static bool place_moved_operand(tree *owner, list_index &index) {
  tree *moved = index.moved;
  index.moved = nullptr;
  if (!moved) return true;
  auto found = index.before.find(moved);
  if (found == index.before.end()) return false;
  formulalist *cell = link_to(owner, found->second);
  if (!cell || cell->formula != moved) return false;
  if (cell->next && !formula_precedes(moved, cell->next->formula)) return false;
  // In place already when the operand before it is not greater: the rest of
  // the list is sorted.
  if (!found->second || formula_precedes(found->second->formula, moved)) return true;
  const tree *&stop = index.first_greater_than[moved->index == TRUE_INDEX ? 0 : 1];
  if (!first_greater(owner, index, stop, moved)) {
    formulalist *at = owner->operands;
    while (at != cell && formula_precedes(at->formula, moved)) at = at->next;
    stop = at->formula;
  }
  move_cell(owner, index, moved, index.before[stop]);
  return true;
}

// Leaves the list as a stable sort would; sorting a sorted list changes
// nothing.
static void sort_operands(tree *owner) {
  list_index *index = index_of(owner);
  if (index && place_moved_operand(owner, *index)) return;
  unstamp(owner);
  if (!is_sorted(owner->operands)) sort_formulalist(&owner->operands);
  stamp(owner);
}

// The first operand of a sorted list leaves it.
static void wake_first(const tree *owner);

static void unlink_first(tree *owner) {
  formulalist *head = owner->operands;
  const tree *leaving = head->formula;
  owner->operands = head->next;
  owner->operands->owner = owner;
  free_cell(head);
  list_index *index = index_of(owner);
  if (!index) return;
  index->before.erase(leaving);
  index->before[owner->operands->formula] = nullptr;
  if (index->hashed) empty_place(*index, leaving);
  wake_first(owner);
}

// ---- rules

static void truth_into(tree *occurrence, tree *parent);
static void falsity_into(tree *occurrence, tree *parent);

static void propagate(uint32_t constant, tree *occurrence, tree *parent) {
  if (constant == TRUE_INDEX) {
    truth_into(occurrence, parent);
  } else {
    falsity_into(occurrence, parent);
  }
}

// The parent takes the place of the constant occurrence (its record now
// holds the constant and is registered) and propagation goes on above it.
static void constant_by_replacement(tree *occurrence, tree *parent) {
  const uint32_t constant = occurrence->index;
  replace_parent(parent, occurrence);
  rewritten(parent);
  numsimp++;
  propagate(constant, parent, parent->parent);
}

// The parent loses every operand and turns into the constant itself.
static void constant_in_place(tree *parent, uint32_t constant) {
  become_constant(parent, constant);
  rewritten(parent);
  numsimp++;
  propagate(constant, parent, parent->parent);
}

// The occurrence is deleted and the parent is replaced by its other operand.
static void replace_by_second(tree *occurrence, tree *parent) {
  if (!parent->second) return;
  parent->first = delete_tree(occurrence);
  replace_parent(parent, parent->second);
  rewritten(parent);
  numsimp++;
}

// The neutral constant of a conjunction (true) or a disjunction (false)
// leaves the list once it sorts first; a later sweep comes back for any
// other occurrence.
static void remove_from_list(tree *occurrence, tree *parent) {
  sort_operands(parent);
  formulalist *head = parent->operands;
  if (!head || head->formula != occurrence) return;
  head->owner = parent;
  if (!head->next) {
    constant_by_replacement(occurrence, parent);
    return;
  }
  simp_touch(occurrence);
  unlink_first(parent);
  delete_tree(occurrence);
  numsimp++;
  if (!parent->operands->next) {
    replace_parent(parent, parent->operands->formula);
    rewritten(parent);
    numsimp++;
  }
}

// Guards the rewrites against a parent link that does not lead back to the
// occurrence: replacing such a parent would free a node still in the tree.
static bool is_operand(tree *occurrence, tree *parent) {
  if (parent->first == occurrence || parent->second == occurrence) return true;
  for (formulalist *cell = parent->operands; cell; cell = cell->next) {
    if (cell->formula == occurrence) return true;
  }
  return false;
}

static void truth_into(tree *occurrence, tree *parent) {
  if (!occurrence || !parent) return;
  switch (parent->op) {
    case TAND:  // φ ∧ ⊤ = φ
      remove_from_list(occurrence, parent);
      return;
    case TNOT:  // ¬⊤ = ⊥
      if (is_operand(occurrence, parent)) constant_in_place(parent, FALSE_INDEX);
      return;
    case TOR:        // φ ∨ ⊤ = ⊤
    case TNEXT:      // ○⊤ = ⊤
    case TALWAYS:    // □⊤ = ⊤
    case TSOMETIME:  // ◇⊤ = ⊤
    case TUNLESS:    // ⊤ W ψ = ⊤,  φ W ⊤ = ⊤
      if (is_operand(occurrence, parent)) constant_by_replacement(occurrence, parent);
      return;
    case TIMPLY:
      if (parent->first == occurrence) {  // ⊤ → ψ = ψ
        replace_by_second(occurrence, parent);
      } else if (parent->second == occurrence) {  // φ → ⊤ = ⊤
        constant_by_replacement(occurrence, parent);
      }
      return;
    case TUNTIL:
      if (parent->second == occurrence) {  // φ U ⊤ = ⊤
        constant_by_replacement(occurrence, parent);
      } else if (parent->first == occurrence) {  // ⊤ U ψ = ◇ψ
        parent->first = delete_tree(occurrence);
        parent->op = TSOMETIME;
        parent->first = parent->second;
        parent->second = nullptr;
        rewritten(parent);
        numsimp++;
      }
      return;
    default:
      printf("\n Unknow operator: truth propagation, %p, %u", static_cast<void *>(parent), parent->op);
      return;
  }
}

// φ → ⊥ = ¬φ: a new negation over the antecedent takes the parent's place.
static void negate_antecedent(tree *occurrence, tree *parent) {
  parent->second = delete_tree(occurrence);
  tree *negation = create_tree(TNOT, parent->first, nullptr, nullptr);
  parent->first = negation;
  replace_parent(parent, negation);
  rewritten(parent);
  numsimp++;
}

static void falsity_into(tree *occurrence, tree *parent) {
  if (!occurrence || !parent) return;
  switch (parent->op) {
    case TOR:  // φ ∨ ⊥ = φ
      remove_from_list(occurrence, parent);
      return;
    case TNOT:  // ¬⊥ = ⊤
      if (is_operand(occurrence, parent)) constant_in_place(parent, TRUE_INDEX);
      return;
    case TAND:       // φ ∧ ⊥ = ⊥
    case TNEXT:      // ○⊥ = ⊥
    case TALWAYS:    // □⊥ = ⊥
    case TSOMETIME:  // ◇⊥ = ⊥
      if (is_operand(occurrence, parent)) constant_by_replacement(occurrence, parent);
      return;
    case TIMPLY:
      if (parent->first == occurrence) {  // ⊥ → ψ = ⊤
        constant_in_place(parent, TRUE_INDEX);
      } else if (parent->second == occurrence) {
        negate_antecedent(occurrence, parent);
      }
      return;
    case TUNTIL:
      if (parent->second == occurrence) {  // φ U ⊥ = ⊥
        constant_by_replacement(occurrence, parent);
      } else if (parent->first == occurrence) {  // ⊥ U ψ = ψ
        replace_by_second(occurrence, parent);
      }
      return;
    case TUNLESS:
      if (parent->second == occurrence) {  // φ W ⊥ = □φ
        parent->second = delete_tree(occurrence);
        parent->op = TALWAYS;
        rewritten(parent);
        numsimp++;
      } else if (parent->first == occurrence) {  // ⊥ W ψ = ψ
        replace_by_second(occurrence, parent);
      }
      return;
    default:
      printf("\n Unknow operator: falsity propagation, %p, %u", static_cast<void *>(parent), parent->op);
      return;
  }
}

// Called from outside a sweep, the rules trust nothing known from before.
void do_truth_propagation(tree *occurrence, tree *parent) {
  forget_list_order();
  truth_into(occurrence, parent);
}

void do_falsity_propagation(tree *occurrence, tree *parent) {
  forget_list_order();
  falsity_into(occurrence, parent);
}

// ---- sweeps

// The cells of one constant's position list that may still hold a node, by
// age (the order they were taken in, oldest first), and the list's front
// cell when they were taken from it. New cells only go to the front and a
// cleared cell never fills again, so each sweep takes the new cells and
// drops the cleared ones it meets.
//
// Where a visit reports nothing, a sweep also sets aside the cells that
// wait: the neutral constant of a list known to be sorted, with no operand
// whose key has changed, that is not the list's first operand. Its visit
// would change nothing, and so would every later one until the list loses
// its first operand (the next one may be this constant), stops being known
// or has an operand rewritten. Then the cell is back among the live ones, in
// its place by age: a sweep still under way visits it if its turn has not
// passed, as it would have.
struct constant_cells {
  std::map<uint64_t, position *> live;
  uint64_t next_age = 0;
  position *front = nullptr;
};
static constant_cells cells_of[2];

struct waiting_cell {
  uint32_t constant;
  uint64_t age;
};
static std::unordered_map<const position *, waiting_cell> waiting;
// The waiting cells by list owner; a cell woken one by one may stay listed.
static std::unordered_map<const tree *, std::vector<position *>> waiting_in;

static void wake(position *cell) {
  auto found = waiting.find(cell);
  if (found == waiting.end()) return;
  cells_of[found->second.constant].live.emplace(found->second.age, cell);
  waiting.erase(found);
}

static void wake_waiting(const tree *owner) {
  auto found = waiting_in.find(owner);
  if (found == waiting_in.end()) return;
  std::vector<position *> cells = std::move(found->second);
  waiting_in.erase(found);
  for (position *cell : cells) wake(cell);
}

static void wake_all_waiting() {
  for (auto &[cell, w] : waiting) cells_of[w.constant].live.emplace(w.age, const_cast<position *>(cell));
  waiting.clear();
  waiting_in.clear();
}

// The list's new first operand may be a waiting constant.
static void wake_first(const tree *owner) {
  tree *first = owner->operands->formula;
  if (first->op == CONSTANT && first->pos) wake(first->pos);
}

static bool waits(uint32_t constant, const tree *node) {
  if (reports_stages()) return false;
  const tree *owner = node->parent;
  if (!owner || owner->op != (constant == TRUE_INDEX ? TAND : TOR)) return false;
  const list_index *index = index_of(owner);
  return index && !index->moved && owner->operands && owner->operands->formula != node;
}

static void set_aside(uint32_t constant, uint64_t age, position *cell) {
  waiting[cell] = waiting_cell{constant, age};
  waiting_in[cell->node->parent].push_back(cell);
}

// The symbol table may have been rebuilt since: everything is taken anew.
static void forget_constant_cells() {
  for (constant_cells &known : cells_of) known = constant_cells{};
  waiting.clear();
  waiting_in.clear();
}

static void take_new_cells(uint32_t constant) {
  constant_cells &known = cells_of[constant];
  p_node *entry = find_prop(constant);
  position *front = entry ? entry->constant_positions : nullptr;
  std::vector<position *> taken;
  for (position *cell = front; cell && cell != known.front; cell = cell->next) taken.push_back(cell);
  for (size_t i = taken.size(); i-- > 0;) known.live.emplace(known.next_age++, taken[i]);
  known.front = front;
}

// The walk goes from the newest cell to the oldest. Occurrences registered
// during the walk are not among its cells and wait for the next sweep.
static void sweep_constant(uint32_t constant, const char *stage) {
  take_new_cells(constant);
  std::map<uint64_t, position *> &live = cells_of[constant].live;
  uint64_t bound = UINT64_MAX;  // the ages still to visit are below it
  for (;;) {
    auto at = live.lower_bound(bound);
    if (at == live.begin()) return;
    --at;
    bound = at->first;
    position *cell = at->second;
    tree *node = cell->node;
    if (!node || waits(constant, node)) {
      if (node) set_aside(constant, bound, cell);
      live.erase(at);
      continue;
    }
    propagate(constant, node, node->parent);
    print_out(stage);
  }
}

static void sweep() {
  sweep_constant(TRUE_INDEX, "TRUTH PROPAGATION");
  sweep_constant(FALSE_INDEX, "FALSITY PROPAGATION");
}

void do_constant_propagation() {
  forget_list_order();
  forget_constant_cells();
  sweep();
}

// ---------------------------------------------------------------- pure-literal elimination

static p_node *constant_entry(tree *node, uint32_t constant) {
  p_node *entry = find_prop(constant);
  if (entry) return entry;
  st_InsertEntry(constant == TRUE_INDEX ? "true" : "false");
  node->index = constant;
  return find_prop(constant);
}

// Turns every position of the detached list into the constant, in place.
static void positions_to_constant(p_node *symbol, position *list, uint32_t constant) {
  while (list) {
    position *cell = list;
    list = cell->next;
    tree *node = cell->node;
    node->op = CONSTANT;
    node->index = constant;
    node->pos = nullptr;  // its proposition cell is released below
    insert_constant_position(constant_entry(node, constant), node);
    rewritten(node);
    symbol->occurrences--;
    free_position(cell);
    numple++;
  }
}

// Only a proposition whose counts changed since the last pass can have
// become pure; they are taken in the table's order, which is index order.
void do_ple() {
  for (uint32_t index : take_count_changes()) {
    p_node *symbol = find_prop(index);
    if (symbol->positive && !symbol->negative) {
      position *list = symbol->positive_positions;
      symbol->positive_positions = nullptr;
      positions_to_constant(symbol, list, TRUE_INDEX);
      if (list) symbol->positive = 0;
    } else if (!symbol->positive && symbol->negative) {
      position *list = symbol->negative_positions;
      symbol->negative_positions = nullptr;
      positions_to_constant(symbol, list, FALSE_INDEX);
      if (list) symbol->negative = 0;
    }
  }
}

// ---------------------------------------------------------------- pipeline

// Every report prints `root`, so the stage's result is stored there first.
// The pass may have rewritten any list, so their order is known no more,
// nor what the simplification knew.
static void stage(tree *result, const char *name) {
  root = result;
  forget_list_order();
  simp_forget(root);
  print_out(name);
}

// Negation normal form of the whole formula, with the definitions it makes
// in the same form.
static tree *nnf_stage() {
  tree *formula = get_nnf(root, 1);
  return conjoin_definitions(formula, [](tree *definition) { return get_nnf(definition, 1); });
}

// Between two sweeps of the pipeline only stages (which say so), the
// simplification (which forgets the order of every list it rewrites) and
// pure-literal elimination (which reports its rewrites) change the tree, so
// the sweeps go on from what the last one knew.
static void propagation_sweep() {
  sweep();
  print_out("CONSTANT PROPAGATION");
}

// The simplification tells the sweeps which lists it changed, and they tell
// it which subtrees they changed: both go on from what they knew.
static void simplification() {
  root = simplify_round(root);
  print_out("SIMPLIFICATION");
}

static void pure_literals() {
  if (!ple) return;
  do_ple();
  print_out("PLE");
}

// A group without partners has its merged operand copied and the copy
// deleted at once. That leaves nothing behind but cleared cells in the
// position lists of the constants it holds, which the symbol table report
// shows; a formula without constants is spared the copy, whose cost is the
// size of the operand, at every level of a nested chain. Set for the prenex
// stages; false while unknown.
static bool constants_occur = true;

static bool has_live_constant() {
  for (uint32_t value : {TRUE_INDEX, FALSE_INDEX}) {
    const p_node *entry = find_prop(value);
    if (!entry) continue;
    for (const position *cell = entry->constant_positions; cell; cell = cell->next)
      if (cell->node) return true;
  }
  return false;
}

static tree *prenex_stage(tree *root) {
  constants_occur = has_live_constant();
  tree *result = get_prenex(root);
  constants_occur = true;
  return result;
}

// Prenex passes repeat until one of them adds no step.
static void prenex_passes(bool simplifying) {
  uint32_t noted = numprenex;
  for (;;) {
    stage(prenex_stage(root), "PRENEX");
    if (simplifying) {
      simplification();
      propagation_sweep();
    }
    if (numprenex <= noted) return;
    noted = numprenex;
  }
}

// The passes that run once, in the first simplifying cycle.
static void first_cycle_passes() {
  stage(nnf_stage(), "NNF");
  simplification();
  propagation_sweep();
  if (antiprenex == 1) {
    stage(conjoin_definitions(get_antiprenex(root), nullptr), "ANTIPRENEX");
    simplification();
    propagation_sweep();
  }
  if (prenex == 1) prenex_passes(true);
}

// Cycles of constant propagation (and simplification) while the count of
// simplification steps grows. Returns true when the formula is finished,
// false when the final normal form is still to be computed (no -simp).
static bool simplification_cycles() {
  uint32_t baseline = numsimp;
  bool first_cycle = true;
  pure_literals();
  for (;;) {
    propagation_sweep();
    if (simp) {
      if (first_cycle) first_cycle_passes();
      simplification();
      propagation_sweep();
      first_cycle = false;
    }
    if (numsimp <= baseline) return !first_cycle;
    baseline = numsimp;
    pure_literals();
  }
}

tree *input_preprocessing(tree *t) {
  root = t;
  forget_list_order();
  forget_constant_cells();
  simp_forget(root);
  defining = define_copies;
  if (!(ple || simp) || !simplification_cycles()) {
    stage(nnf_stage(), "NNF");
    if (antiprenex == 1) stage(conjoin_definitions(get_antiprenex(root), nullptr), "ANTIPRENEX");
    if (prenex == 1) prenex_passes(false);
  }
  defining = false;
  return root;
}

// ---------------------------------------------------------------- prenex and anti-prenex

// Prenex pulls temporal operators outwards and merges operands that share
// them; anti-prenex pushes them inwards over the connectives. Both work on a
// formula in negation normal form and count their rewrites in numprenex.

static void sort_and_rehash(tree *node) {
  sort_formulalist(&node->operands);
  node->operands->hash = hash_list(node->operands);
  node->index = hash_tree(node);
}

// ---------------------------------------------------------------- prenex

// Transforms every operand; an operand that comes back with the node's own
// operator has its operands spliced in its place.
static void prenex_operands(tree *node) {
  formulalist **link = &node->operands;
  while (*link) {
    formulalist *cell = *link;
    tree *operand = get_prenex(cell->formula);
    cell->formula = operand;
    if (operand->op != node->op || !operand->operands) {
      link = &cell->next;
      continue;
    }
    formulalist *tail = operand->operands;
    while (tail->next) tail = tail->next;
    tail->next = cell->next;
    *link = operand->operands;
    free_node(operand);
    free_cell(cell);
    link = &tail->next;
  }
}

// □a1 ∧ … ∧ □an becomes □(a1 ∧ … ∧ an) over the run of `modal` operands of
// the sorted list (◇ over a disjunction, dually).
static void merge_modal_run(tree *node, uint32_t modal) {
  formulalist *run = node->operands;
  while (run && run->formula->op != modal) run = run->next;
  if (!run || !run->next || run->next->formula->op != modal) return;
  formulalist *collected = nullptr;
  formulalist **tail = &collected;
  formulalist *cell = run;
  while (cell && cell->formula->op == modal) {
    tree *wrapper = cell->formula;
    *tail = new_cell(wrapper->first, nullptr);
    tail = &(*tail)->next;
    free_node(wrapper);
    formulalist *next = cell->next;
    if (cell != run) free_cell(cell);
    cell = next;
  }
  run->next = cell;
  tree *inner = get_prenex(create_tree(node->op, nullptr, nullptr, collected));
  tree *merged = update_parent(create_tree(modal, inner, nullptr, nullptr));
  merged->parent = node;
  run->formula = merged;
  numprenex++;
}

// (a1 U b) ∧ … ∧ (an U b) becomes (a1 ∧ … ∧ an) U b, for partners sharing
// their right operand in a conjunction; dually a U (b1 ∨ … ∨ bn) for
// partners sharing their left operand in a disjunction.
static void merge_binary(tree *node, uint32_t w) {
  sort_and_rehash(node);
  const bool conjunction = node->op == TAND;
  auto shared = [conjunction](tree *t) { return conjunction ? t->second : t->first; };
  auto merged = [conjunction](tree *t) -> tree *& { return conjunction ? t->first : t->second; };

  // Group the w-operands by equal shared operand; a group's leader comes
  // first in list order and claims every later equal operand.
  struct group {
    formulalist *leader;
    std::vector<formulalist *> partners;
  };
  std::vector<group> groups;
  std::unordered_map<uint64_t, std::vector<size_t>> by_key;
  for (formulalist *cell = node->operands; cell; cell = cell->next) {
    if (cell->formula->op != w) continue;
    tree *operand = shared(cell->formula);
    std::vector<size_t> &candidates = by_key[order_key(operand)];
    size_t found = groups.size();
    for (size_t g : candidates)
      if (same_tree(operand, shared(groups[g].leader->formula))) {
        found = g;
        break;
      }
    if (found == groups.size()) {
      candidates.push_back(groups.size());
      groups.push_back(group{cell, {}});
    } else {
      groups[found].partners.push_back(cell);
    }
  }
  if (groups.empty()) return;

  std::unordered_set<formulalist *> leaving;
  for (group &g : groups) {
    tree *leader = g.leader->formula;
    if (g.partners.empty() && !constants_occur) continue;
    formulalist *copies = new_cell(copy_tree(merged(leader), 1), nullptr);
    for (formulalist *partner : g.partners) {
      copies = new_cell(copy_tree(merged(partner->formula), 1), copies);
      leaving.insert(partner);
    }
    if (g.partners.empty()) {
      delete_list(copies);
      continue;
    }
    sort_formulalist(&copies);
    delete_tree(merged(leader));
    merged(leader) = create_tree(node->op, nullptr, nullptr, copies);
    merged(leader)->parent = leader;
    hash_tree(leader);
    numprenex++;
  }
  if (leaving.empty()) return;
  formulalist **link = &node->operands;
  while (*link) {
    formulalist *cell = *link;
    if (leaving.count(cell)) {
      *link = cell->next;
      delete_tree(cell->formula);
      free_cell(cell);
    } else {
      link = &cell->next;
    }
  }
  hash_tree(node);
}

static tree *prenex_list(tree *node) {
  sort_formulalist(&node->operands);
  prenex_operands(node);
  sort_and_rehash(node);
  merge_modal_run(node, node->op == TAND ? TALWAYS : TSOMETIME);
  merge_binary(node, TUNTIL);
  merge_binary(node, TUNLESS);
  if (node->operands && !node->operands->next) replace_parent(node, node->operands->formula);
  if (node->operands) sort_and_rehash(node);
  return finish_node(node);
}

// ○a U ○b becomes ○(a U b); the same for unless.
static void pull_next_out(tree *node) {
  replace_parent(node->first, node->first->first);
  replace_parent(node->second, node->second->first);
  tree *inner = create_tree(node->op, node->first, node->second, nullptr);
  inner->parent = node;
  node->op = TNEXT;
  node->first = inner;
  node->second = nullptr;
}

tree *get_prenex(tree *node) {
  if (!node) return nullptr;
  switch (node->op) {
    case CONSTANT:
    case PROPOSITION:
      return finish_node(node);
    case TNOT:
      if (is_literal(node)) return node;
      fputs("\n Error. Prenex. Negation.", stdout);
      return finish_node(node);
    case TNEXT:
    case TALWAYS:
    case TSOMETIME:
      node->first = get_prenex(node->first);
      return finish_node(node);
    case TUNTIL:
    case TUNLESS:
      node->first = get_prenex(node->first);
      node->second = get_prenex(node->second);
      if (node->first->op == TNEXT && node->second->op == TNEXT) pull_next_out(node);
      return finish_node(node);
    case TAND:
    case TOR:
      return prenex_list(node);
    default:
      printf("\n Unknown Operator. In prenex. node->op, node->index, node: %d, %d, %p",
             (int)node->op, (int)node->index, (void *)node);
      return finish_node(node);
  }
}

// ---------------------------------------------------------------- anti-prenex

static tree *settle(tree *node);

// The node's operand, a conjunction or disjunction, gives its operands to
// the node, each wrapped in a new node of the operator `wrapper`.
static void distribute_unary(tree *node, uint32_t wrapper) {
  tree *inner = node->first;
  for (formulalist *cell = inner->operands; cell; cell = cell->next)
    cell->formula = create_tree(wrapper, cell->formula, nullptr, nullptr);
  node->op = inner->op;
  node->operands = inner->operands;
  node->first = nullptr;
  free_node(inner);
}

// (a1 ∧ … ∧ an) U b becomes (a1 U b) ∧ … ∧ (an U b) when `left` is set;
// a U (b1 ∨ … ∨ bn) becomes (a U b1) ∨ … ∨ (a U bn) otherwise. The operand
// written n times is copied; when definitions are made and it is not a
// literal, a fresh proposition d defined by d → b (or d → a) is copied
// instead.
static void distribute_binary(tree *node, bool left) {
  tree *list_node = left ? node->first : node->second;
  tree *&shared = left ? node->second : node->first;
  if (defining && !is_literal(shared) && list_node->operands && list_node->operands->next)
    shared = define_positive(shared, shared->polarity);
  tree *other = shared;
  for (formulalist *cell = list_node->operands; cell; cell = cell->next) {
    tree *copy = copy_tree(other, 1);
    cell->formula = left ? create_tree(node->op, cell->formula, copy, nullptr)
                         : create_tree(node->op, copy, cell->formula, nullptr);
  }
  node->op = list_node->op;
  node->operands = list_node->operands;
  node->first = nullptr;
  node->second = nullptr;
  free_node(list_node);
  delete_tree(other);
}

// Settles every operand of a node rewritten into a conjunction or
// disjunction, in list order.
static tree *settle_operands(tree *node) {
  for (formulalist *cell = node->operands; cell; cell = cell->next)
    cell->formula = settle(cell->formula);
  return finish_node(node);
}

// Applies the rewrite rules at a node whose operands are already in
// anti-prenex form. Only the pieces a rewrite creates need another look:
// the untouched subtrees below them are already in form, so transforming
// them again would change nothing.
static tree *settle(tree *node) {
  tree *operand = node->first;
  switch (node->op) {
    case TALWAYS:
    case TSOMETIME:
      if (operand->op != (node->op == TALWAYS ? TAND : TOR)) break;
      distribute_unary(node, node->op);
      numprenex++;
      return settle_operands(node);
    case TNEXT:
      if (operand->op == TAND || operand->op == TOR) {
        distribute_unary(node, TNEXT);
        numprenex++;
        return settle_operands(node);
      }
      if (operand->op == TALWAYS || operand->op == TSOMETIME) {
        node->op = operand->op;
        operand->op = TNEXT;
        hash_tree(operand);
        hash_tree(node);
        numprenex++;
        node->first = settle(operand);
        return settle(node);
      }
      if (operand->op == TUNTIL || operand->op == TUNLESS) {
        operand->first = create_tree(TNEXT, operand->first, nullptr, nullptr);
        operand->second = create_tree(TNEXT, operand->second, nullptr, nullptr);
        hash_tree(operand);
        replace_parent(node, operand);
        numprenex++;
        node->first = settle(node->first);
        node->second = settle(node->second);
        return settle(node);
      }
      break;
    case TUNTIL:
    case TUNLESS:
      if (operand->op == TAND) {
        distribute_binary(node, true);
      } else if (node->second->op == TOR) {
        distribute_binary(node, false);
      } else {
        break;
      }
      numprenex++;
      return settle_operands(node);
    default:
      break;
  }
  return finish_node(node);
}

tree *get_antiprenex(tree *node) {
  if (!node) return nullptr;
  switch (node->op) {
    case CONSTANT:
    case PROPOSITION:
    case TNOT:
      return finish_node(node);
    case TAND:
    case TOR:
      for (formulalist *cell = node->operands; cell; cell = cell->next)
        cell->formula = get_antiprenex(cell->formula);
      return finish_node(node);
    case TNEXT:
    case TALWAYS:
    case TSOMETIME:
      node->first = get_antiprenex(node->first);
      return settle(node);
    case TUNTIL:
    case TUNLESS:
      node->first = get_antiprenex(node->first);
      node->second = get_antiprenex(node->second);
      return settle(node);
    default:
      printf("Unknown operator, antiprenex, op: %u", node->op);
      return finish_node(node);
  }
}

// The bookkeeping of the preprocessing rounds. The pipeline alternates
// pure-literal elimination, constant propagation sweeps and simplification,
// each round making a few changes that make a few more, thousands of times on
// large formulas. So that a round costs what it changes, the passes keep what
// they learn from one round to the next: pure-literal elimination its change
// log (pure_literals.cpp), the simplification and the sweeps here:
//  - the marks of the simplification: which subtrees are settled, which lists
//    are kept, and which operands of kept lists were reported changed;
//  - which long operand lists are known to be sorted, with an index of each;
//  - which cells of the constants' position lists can still hold a node, and
//    which of them wait.
// The passes report to it: a rewrite through `rewritten` (or
// first_operand_leaves), a list whose operands are rewritten or leave it for
// good through forget_order_of; the tables keyed by node address forget a
// freed node through the hook of key_node, which is all the store tells. Any
// other pass ends what is known (forget_list_order, forget_constant_cells,
// simp_forget). Nothing here calls into a pass, the store or the reports.
#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sepnf.h"

// ---------------------------------------------------------------- marks of the simplification
//
// The pipeline simplifies the whole formula once per round, and a round
// often changes a single operand of a long list. So that a round costs what
// changed, simplification marks what it leaves behind:
//  - SETTLED: simplifying the subtree again, with the polarity it has now,
//    would change nothing: no rule applies at any node, so the tree, the
//    hashes, the list order and numsimp all stay. The simplification gives
//    the mark only where no row of its rule tables applies (see
//    nnf_simp.cpp), and a settled node's children are settled too (a leaf
//    counts as settled in the polarity it holds).
//  - LIST_KEPT (a conjunction or disjunction): its list is sorted, has at
//    least two operands, none of its own operator, no two equal and no two
//    complementary ones, and every operand that has not been reported
//    changed since is settled in the node's polarity.
// A rewrite between two rounds reports its node (`rewritten`,
// first_operand_leaves), and simp_touch unsettles it and every ancestor up to the first one already unsettled,
// and notes the node as a changed operand of a LIST_KEPT parent. Removing
// operands keeps a list's LIST_KEPT: a part of such a list is such a list.
// Any other pass ends what is known (simp_forget).

static bool marks_made = false;  // no node has a mark before the first round
// The operands reported changed since their LIST_KEPT parent was last
// simplified; some may have left the list or been freed since. A freed
// parent's entry goes with it (key_node).
static std::unordered_map<const tree *, std::vector<const tree *>> changed_operands;

static void forget_changed_operands(tree *owner) { changed_operands.erase(owner); }

static void simp_touch(tree *node) {
  bool go_on = true;  // a leaf carries no mark: its parent is unsettled anyway
  node->simp_marks = 0;
  while (node && go_on) {
    tree *parent = node->parent;
    if (parent && (parent->simp_marks & LIST_KEPT)) {
      changed_operands[parent].push_back(node);
      key_node(parent, forget_changed_operands);
    }
    if (!parent) return;
    go_on = parent->simp_marks & SETTLED;
    parent->simp_marks &= static_cast<uint16_t>(~SETTLED);
    node = parent;
  }
}

void simp_round_starts() { marks_made = true; }

void forget_rounds() {
  forget_list_order();
  forget_constant_cells();
  changed_operands.clear();
  marks_made = false;
}

void simp_forget(tree *root) {
  changed_operands.clear();
  if (!marks_made) return;
  std::vector<tree *> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    tree *node = pending.back();
    pending.pop_back();
    node->simp_marks = 0;
    if (node->first) pending.push_back(node->first);
    if (node->second) pending.push_back(node->second);
    for (formulalist *cell = node->operands; cell; cell = cell->next)
      if (cell->formula) pending.push_back(cell->formula);
  }
}

// What the sorted lists know (below), for the kept lists.
static void keep_order_of(tree *owner);
static bool list_order_known(const tree *owner);
static bool in_known_list(const tree *owner, const tree *operand);
static uint32_t known_list_hash(const tree *owner);

void unmark(tree *node) { node->simp_marks = 0; }

void reopen(tree *node) {
  node->simp_marks = 0;
  forget_order_of(node);
}

void note_list_kept(tree *node) {
  keep_order_of(node);
  changed_operands.erase(node);
  node->simp_marks = SETTLED | LIST_KEPT;
}

bool operands_reported_changed() { return !changed_operands.empty(); }

// A LIST_KEPT node whose list has only lost operands since: no operand needs
// simplifying, the list stays as it is and only its hash changes, which the
// sweeps kept up to date. Returns false when that is not the case.
bool shrunk_list_settles(tree *node, int p) {
  if (!(node->simp_marks & LIST_KEPT) || node->polarity != p) return false;
  if (!node->operands || !node->operands->next || !list_order_known(node)) return false;
  auto changed = changed_operands.find(node);
  if (changed != changed_operands.end()) {
    for (const tree *operand : changed->second)
      if (in_known_list(node, operand)) return false;
    changed_operands.erase(changed);
  }
  const uint32_t list_hash = known_list_hash(node);
  node->operands->hash = list_hash;
  node->operands->owner = node;
  node->index = node_hash(node->op, node);
  node->simp_marks |= SETTLED;
  return true;
}

// ---------------------------------------------------------------- sorted operand lists

// Shorter lists are checked for order at every visit, which costs no more
// than keeping their index.
constexpr size_t INDEXED_LENGTH = 16;

// A list is known to be sorted when its owner is marked `list_indexed`,
// which it is exactly while list_indexes holds an entry for it. Every node
// starts unmarked, and a marked node that is freed takes its entry with it
// (forget_freed_owner, through key_node), so a record at the address of a
// freed one is never taken for sorted, however soon the address comes back.

// What is known of a sorted list: the cell before each operand (null for the
// first), so that an operand can move or leave in constant time, the one
// operand, if any, whose key has since turned into a constant's, and the
// operands whose keys have turned into other keys. The entry of a stamped
// owner is rebuilt when the stamp is given and follows every change to the
// list after that; other entries are never read.
//
// An operand rewritten into a formula other than a constant (true → ○x into
// ○x) finds its new place by key in a search tree of the operands at their
// places, built the first time one is needed. Among operands with its key
// it goes where it stood, as in a stable sort (see stable_place).
//
// For the simplification, the list's hash is kept as well, once asked for:
// a tree over the operands' places at that time, each node holding the hash
// of its places' operands and HASH_FACTOR to the power of their number, so that an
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
  std::unordered_set<tree *> rekeyed;
  bool keyed = false;  // by_key and key_of hold every operand at its place
  // Operands at their places by key and, among equal keys, by a label that
  // grows along the list (see insert_keyed), so that which of two comes
  // first is known at once however many share their key. Each operand's
  // place in by_key is kept, so that it leaves in constant time.
  using keyed_places = std::map<std::pair<uint64_t, uint64_t>, const tree *>;
  keyed_places by_key;
  std::unordered_map<const tree *, keyed_places::iterator> key_of;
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
static void forget_freed_owner(tree *owner);

static list_index *index_of(const tree *owner) {
  if (!owner || !owner->list_indexed) return nullptr;
  return &list_indexes[const_cast<tree *>(owner)];
}

static void forget_list_index(tree *owner) {
  owner->list_indexed = 0;
  list_indexes.erase(owner);
}

static void unstamp(tree *owner) {
  if (!owner->list_indexed) return;
  forget_list_index(owner);
  wake_waiting(owner);
}

// Other passes rewrite the tree without telling: nothing known stays.
void forget_list_order() {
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
  key_node(owner, forget_freed_owner);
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

static bool list_order_known(const tree *owner) {
  list_index *index = index_of(owner);
  return index && !index->moved && index->rekeyed.empty() && index->hashes.displaced.empty();
}

static bool in_known_list(const tree *owner, const tree *operand) {
  list_index *index = index_of(owner);
  return index && index->before.count(operand);
}

static uint32_t known_list_hash(const tree *owner) {
  list_index &index = *index_of(owner);
  if (!index.hashed) {
    index.hashes = list_hashes{};
    build_hashes(owner->operands, index.hashes);
    index.hashed = true;
  }
  return index.hashes.hash[1];
}

void forget_order_of(tree *owner) { unstamp(owner); }

static void keep_order_of(tree *owner) {
  unstamp(owner);
  stamp(owner);
}

// ---- keys of operands at their places

// Labels start in the middle of their range and LABEL_GAP apart, so that
// operands go in before the first and after the last of a key many times,
// and between two neighbours 32 times, before the key's labels are spread
// out again.
constexpr uint64_t FIRST_LABEL = uint64_t(1) << 62;
constexpr uint64_t LABEL_GAP = uint64_t(1) << 32;

static void spread_labels(list_index &index, uint64_t key) {
  auto at = index.by_key.lower_bound({key, 0});
  std::vector<const tree *> operands;
  while (at != index.by_key.end() && at->first.first == key) {
    operands.push_back(at->second);
    at = index.by_key.erase(at);
  }
  uint64_t label = FIRST_LABEL;
  for (const tree *operand : operands) {
    index.key_of[operand] = index.by_key.emplace_hint(at, std::make_pair(key, label), operand);
    label += LABEL_GAP;
  }
}

// Puts `operand`, of key `key`, in by_key just before `at`, with a label
// between those of its neighbours of the same key.
static void insert_keyed(list_index &index, list_index::keyed_places::iterator at, uint64_t key,
                         const tree *operand) {
  for (;;) {
    const bool after_one = at != index.by_key.begin() && std::prev(at)->first.first == key;
    const bool before_one = at != index.by_key.end() && at->first.first == key;
    const uint64_t low = after_one ? std::prev(at)->first.second : 0;
    const uint64_t high = before_one ? at->first.second : UINT64_MAX;
    uint64_t label = 0;
    if (!after_one && !before_one) label = FIRST_LABEL;
    else if (!before_one && high - low > LABEL_GAP) label = low + LABEL_GAP;
    else if (!after_one && high - low > LABEL_GAP) label = high - LABEL_GAP;
    else if (high - low > 1) label = low + (high - low) / 2;
    if (label) {
      index.key_of[operand] = index.by_key.emplace_hint(at, std::make_pair(key, label), operand);
      return;
    }
    const tree *next = before_one ? at->second : nullptr;
    const tree *previous = after_one ? std::prev(at)->second : nullptr;
    spread_labels(index, key);
    at = next ? index.key_of[next] : std::next(index.key_of[previous]);
  }
}

// The operand goes after every other of its key.
static void add_key(list_index &index, const tree *operand) {
  const uint64_t key = order_key(operand);
  insert_keyed(index, index.by_key.upper_bound({key, UINT64_MAX}), key, operand);
}

static void drop_key(list_index &index, const tree *operand) {
  auto known = index.key_of.find(operand);
  if (known == index.key_of.end()) return;
  index.by_key.erase(known->second);
  index.key_of.erase(known);
}

// Every operand still at its place: all but the moved and rekeyed ones.
static void build_keys(const tree *owner, list_index &index) {
  if (index.keyed) return;
  index.keyed = true;
  for (const formulalist *cell = owner->operands; cell; cell = cell->next)
    if (cell->formula != index.moved && !index.rekeyed.count(cell->formula)) add_key(index, cell->formula);
}

// `node` has been rewritten in its own record: simplification unsettles it
// (see simp_touch), its operand list, if any, is no longer known, and its
// key in its parent's list has changed. A parent list that is sorted stays
// known when at most one operand's key became a constant's (put in order at
// the next visit, see place_moved_operand) and any others' became other keys
// (see place_rekeyed).
void rewritten(tree *node) {
  simp_touch(node);
  unstamp(node);
  tree *parent = node->parent;
  list_index *index = index_of(parent);
  if (!index) return;
  wake_waiting(parent);
  if (index->moved == node) return;
  if (node->op != CONSTANT) {
    index->rekeyed.insert(node);
    drop_key(*index, node);
  } else if (!index->moved) {
    // Rekeyed and not yet placed, it still stands where its first key put it.
    index->rekeyed.erase(node);
    index->moved = node;
    drop_key(*index, node);
  } else {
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

// The cell of `operand` at the place the index gives it, with the cell
// before it in `previous`; null when the operand is not there (it left, or
// the list changed in a way the index did not follow).
static formulalist *indexed_cell(tree *owner, const list_index &index, const tree *operand,
                                 formulalist **previous) {
  auto found = index.before.find(operand);
  if (found == index.before.end()) return nullptr;
  *previous = found->second;
  formulalist *cell = link_to(owner, found->second);
  return cell && cell->formula == operand ? cell : nullptr;
}

// Whether `operand` is in the list at its indexed place, with a key greater
// than the constant `moved`'s and every operand before it not greater: then
// it is the first operand a search from the front stops at. The waiting
// constants all sort first, and a search from the front would pass all of
// them each time a constant moves.
static bool first_greater(tree *owner, const list_index &index, const tree *operand,
                          const tree *moved) {
  if (!operand) return false;
  formulalist *previous = nullptr;
  if (!indexed_cell(owner, index, operand, &previous) || formula_precedes(operand, moved)) return false;
  return !previous || (previous->formula != moved && formula_precedes(previous->formula, moved));
}

// Puts the one operand whose key became a constant's where a stable sort
// would put it: after the operands before it whose keys are not greater.
// Returns false when the list is not in the shape this needs.
static bool place_moved_operand(tree *owner, list_index &index) {
  tree *moved = index.moved;
  index.moved = nullptr;
  if (!moved) return true;
  formulalist *previous = nullptr;
  formulalist *cell = indexed_cell(owner, index, moved, &previous);
  if (!cell) return false;
  if (cell->next && !formula_precedes(moved, cell->next->formula)) return false;
  // In place already when the operand before it is not greater: the rest of
  // the list is sorted.
  if (!previous || formula_precedes(previous->formula, moved)) return true;
  const tree *&stop = index.first_greater_than[moved->index == TRUE_INDEX ? 0 : 1];
  if (!first_greater(owner, index, stop, moved)) {
    formulalist *at = owner->operands;
    while (at != cell && formula_precedes(at->formula, moved)) at = at->next;
    stop = at->formula;
  }
  move_cell(owner, index, moved, index.before[stop]);
  return true;
}

static bool place_moved(tree *owner, list_index &index) {
  const tree *moved = index.moved;
  if (!place_moved_operand(owner, index)) return false;
  if (moved && index.keyed) add_key(index, moved);
  return true;
}

// A rekeyed operand with where it stood: after the operand at its place
// `anchor` (null at the front), as the `rank`th of the operands not at their
// places that follow it there.
struct rekeyed_operand {
  tree *operand;
  uint64_t key;
  const tree *anchor;
  size_t rank;
};

// Finds the anchor and rank of every rekeyed operand, walking back from each
// to the nearest operand at its place or one already passed. False when the
// list is not where the index says.
static bool find_anchors(tree *owner, const list_index &index, std::vector<rekeyed_operand> &found) {
  std::unordered_map<const tree *, std::pair<const tree *, size_t>> known;
  std::vector<const tree *> path;
  for (tree *operand : index.rekeyed) {
    if (known.count(operand)) continue;  // passed on the walk from a later one
    const tree *at = operand;
    path.clear();
    const tree *anchor = nullptr;
    size_t rank = 0;
    for (;;) {
      formulalist *previous = nullptr;
      if (!indexed_cell(owner, index, at, &previous)) return false;
      path.push_back(at);
      if (!previous) break;
      at = previous->formula;
      if (index.key_of.count(at)) {
        anchor = at;
        break;
      }
      auto seen = known.find(at);
      if (seen != known.end()) {
        std::tie(anchor, rank) = seen->second;
        rank++;
        break;
      }
    }
    // The path runs from `operand` back to the first operand after the anchor.
    for (size_t i = path.size(); i-- > 0; rank++) known[path[i]] = {anchor, rank};
  }
  for (tree *operand : index.rekeyed) {
    const auto &[anchor, rank] = known[operand];
    found.push_back({operand, order_key(operand), anchor, rank});
  }
  return true;
}

// Orders the rekeyed operands as a stable sort of the list would: by key,
// and where keys are equal by where they stood.
static void order_rekeyed(const list_index &index, std::vector<rekeyed_operand> &rekeyed) {
  auto old_order = [&index](const rekeyed_operand &r) {
    if (!r.anchor) return std::make_tuple(r.key, false, std::make_pair(uint64_t(0), uint64_t(0)), r.rank);
    return std::make_tuple(r.key, true, index.key_of.at(r.anchor)->first, r.rank);
  };
  std::sort(rekeyed.begin(), rekeyed.end(),
            [&](const rekeyed_operand &a, const rekeyed_operand &b) { return old_order(a) < old_order(b); });
}

// Where in by_key a stable sort puts `r`, given the rekeyed operand placed
// just before it (`last`, null if none has its key). Operands of r's key at
// their places come before it when they stood before it: all of them when
// its anchor's key is greater, those up to its anchor when the anchor has
// its key, none when the anchor's key is smaller.
static list_index::keyed_places::iterator stable_place(list_index &index, const rekeyed_operand &r,
                                                       const rekeyed_operand *last) {
  const uint64_t anchor_key = r.anchor ? order_key(r.anchor) : 0;
  if (r.anchor && anchor_key > r.key) return index.by_key.upper_bound({r.key, UINT64_MAX});
  if (r.anchor && anchor_key == r.key && !(last && last->anchor == r.anchor))
    return std::next(index.key_of[r.anchor]);
  return last ? std::next(index.key_of[last->operand]) : index.by_key.lower_bound({r.key, 0});
}

// Puts each rekeyed operand where a stable sort of the list would. The
// list's hash is taken anew when next asked for, as after a sort.
static bool place_rekeyed(tree *owner, list_index &index) {
  if (index.rekeyed.empty()) return true;
  build_keys(owner, index);
  std::vector<rekeyed_operand> rekeyed;
  if (!find_anchors(owner, index, rekeyed)) return false;
  order_rekeyed(index, rekeyed);
  for (size_t i = 0; i < rekeyed.size(); i++) {
    const rekeyed_operand &r = rekeyed[i];
    const rekeyed_operand *last = i && rekeyed[i - 1].key == r.key ? &rekeyed[i - 1] : nullptr;
    auto at = stable_place(index, r, last);
    formulalist *previous = nullptr;
    if (at != index.by_key.begin()) previous = link_to(owner, index.before[std::prev(at)->second]);
    if (previous != index.before[r.operand]) move_cell(owner, index, r.operand, previous);
    insert_keyed(index, at, r.key, r.operand);
  }
  index.rekeyed.clear();
  index.hashed = false;
  index.hashes = list_hashes{};
  return true;
}

// Leaves the list as a stable sort would; sorting a sorted list changes
// nothing.
void sort_operands(tree *owner) {
  list_index *index = index_of(owner);
  if (index && place_rekeyed(owner, *index) && place_moved(owner, *index)) return;
  unstamp(owner);
  if (!is_sorted(owner->operands)) sort_formulalist(&owner->operands);
  stamp(owner);
}

static void wake_first(const tree *owner);

// The first operand of a sorted list leaves it, reported changed to the
// simplification; its record is the caller's.
void first_operand_leaves(tree *owner) {
  formulalist *head = owner->operands;
  const tree *leaving = head->formula;
  simp_touch(head->formula);
  owner->operands = head->next;
  owner->operands->owner = owner;
  free_cell(head);
  list_index *index = index_of(owner);
  if (!index) return;
  index->before.erase(leaving);
  index->before[owner->operands->formula] = nullptr;
  drop_key(*index, leaving);
  if (index->hashed) empty_place(*index, leaving);
  wake_first(owner);
}

// ---------------------------------------------------------------- cells of the constants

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

// A list owner's record is released, and with it what is known of the
// list. The constants waiting on the list wake: the list either goes too or
// moves to another record (replace_parent, tree_to_list), where they may
// act.
static void forget_freed_owner(tree *owner) { unstamp(owner); }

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

static bool waits(const constant_sweep &sweep, const tree *node) {
  if (!sweep.sets_aside) return false;
  const tree *owner = node->parent;
  if (!owner || owner->op != (sweep.constant == TRUE_INDEX ? TAND : TOR)) return false;
  const list_index *index = index_of(owner);
  return index && !index->moved && index->rekeyed.empty() && owner->operands &&
         owner->operands->formula != node;
}

static void set_aside(uint32_t constant, uint64_t age, position *cell) {
  waiting[cell] = waiting_cell{constant, age};
  waiting_in[cell->node->parent].push_back(cell);
}

// The symbol table may have been rebuilt since: everything is taken anew.
void forget_constant_cells() {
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

constant_sweep start_constant_sweep(uint32_t constant, bool reported) {
  take_new_cells(constant);
  return constant_sweep{constant, UINT64_MAX, !reported};
}

// The walk goes from the newest cell to the oldest; a cell whose turn has
// come stays live, so that it is visited again in the next sweep.
tree *next_constant_occurrence(constant_sweep &sweep) {
  std::map<uint64_t, position *> &live = cells_of[sweep.constant].live;
  for (;;) {
    auto at = live.lower_bound(sweep.bound);
    if (at == live.begin()) return nullptr;
    --at;
    sweep.bound = at->first;
    position *cell = at->second;
    tree *node = cell->node;
    if (node && !waits(sweep, node)) return node;
    if (node) set_aside(sweep.constant, sweep.bound, cell);
    live.erase(at);
  }
}

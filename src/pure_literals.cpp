// Pure-literal elimination: a proposition that occurs in one polarity only
// is replaced by the constant that makes its occurrences true. The pipeline
// runs it in every round, and a round looks only at the propositions whose
// counts changed since the last.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "sepnf.h"

// ---------------------------------------------------------------- change log

// The propositions whose polarity counts changed since the last pass, each
// listed once, as the symbol table reports them to its watcher. Before the
// first pass nothing is watched, and that pass looks at every proposition.
static std::vector<uint32_t> count_changes;
static large_vector<bool> count_changed;  // by index
static bool watching = false;

static void note_count_change(uint32_t index) {
  // Grown by half at least: indexes come one by one as entries are made.
  if (index >= count_changed.size())
    count_changed.resize(std::max<size_t>(index + 1, count_changed.size() * 3 / 2), false);
  if (count_changed[index]) return;
  count_changed[index] = true;
  count_changes.push_back(index);
}

// The propositions a pass looks at, in index order, which is the table's
// order: at the first pass every one, from then on those whose counts
// changed.
static std::vector<uint32_t> take_count_changes() {
  std::vector<uint32_t> changes;
  if (!watching) {
    for (const p_node *entry : st_index)
      if (entry && entry->index >= FIRST_INPUT_INDEX) changes.push_back(entry->index);
    watch_counts(count_watcher{note_count_change, stop_count_changes});
    watching = true;
    return changes;
  }
  changes.swap(count_changes);
  for (uint32_t index : changes) count_changed[index] = false;
  std::sort(changes.begin(), changes.end());
  return changes;
}

void stop_count_changes() {
  watch_counts(count_watcher{});
  watching = false;
  count_changes = {};
  count_changed = {};
}

// ---------------------------------------------------------------- elimination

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

void occurrences_to_constant(p_node *symbol, int polarity, uint32_t constant) {
  position *&front = polarity > 0 ? symbol->positive_positions : symbol->negative_positions;
  position *list = front;
  front = nullptr;
  positions_to_constant(symbol, list, constant);
  if (list) (polarity > 0 ? symbol->positive : symbol->negative) = 0;
}

// Only a proposition whose counts changed since the last pass can have
// become pure.
void do_ple() {
  for (uint32_t index : take_count_changes()) {
    p_node *symbol = find_prop(index);
    if (symbol->positive && !symbol->negative) {
      occurrences_to_constant(symbol, 1, TRUE_INDEX);
    } else if (!symbol->positive && symbol->negative) {
      occurrences_to_constant(symbol, -1, FALSE_INDEX);
    }
  }
}

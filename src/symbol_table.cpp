// The symbol table: one entry per proposition, fresh proposition and
// constant, found by index (st_index) and by name (the name table), with the
// positions at which each symbol occurs in the formula tree; the numbering
// and the names of the fresh propositions.
#include "sepnf.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Entries are kept by index (st_index): indexes are dense (the input names
// from FIRST_INPUT_INDEX on, then the fresh propositions), and every pass
// looks symbols up by index. The order in which entries were made, which the
// table report follows, is index order but for the constants, which are made
// on first use: input names are numbered as they come and the translation
// counts fresh propositions up. So it is enough to know, for each constant,
// how many entries came before it.
static uint32_t entries_made;
static uint32_t constant_rank[2] = {UINT32_MAX, UINT32_MAX};  // by constant index

static void add_to_index(p_node *entry) {
  if (entry->index == TRUE_INDEX || entry->index == FALSE_INDEX)
    constant_rank[entry->index] = entries_made;
  entries_made++;
  if (entry->index >= st_index.size()) st_index.resize(entry->index + 1, nullptr);
  st_index[entry->index] = entry;
}

// The name table: the named entries (input names and the constants) in an
// open_index by the name's hash, an entry's place being its index, so that a
// look-up compares texts only on a hash match.
namespace {

open_index names;

// FNV-1a over the name's bytes.
uint32_t name_hash(const char *name) {
  uint32_t hash = 2166136261u;
  for (; *name; name++) hash = (hash ^ static_cast<unsigned char>(*name)) * 16777619u;
  return hash;
}

// The slot that holds the name, or the free slot where it would go.
hash_slot *find_name(const char *name, uint32_t hash) {
  return find_slot(names, hash, [name](size_t index) { return strcmp(st_index[index]->name, name) == 0; });
}

}  // namespace

p_node *create_p_node(char *name, uint32_t index) {
  p_node *entry = new_entry();
  entry->name = name;
  entry->index = index;
  entry->occurrences = 1;
  return entry;
}

uint32_t st_InsertEntry(const char *name) {
  if (!make_room(names)) out_of_memory();
  uint32_t hash = name_hash(name);
  hash_slot *slot = find_name(name, hash);
  if (slot->place) {
    p_node *entry = st_index[slot->place - 1];
    entry->occurrences++;
    return entry->index;
  }
  uint32_t index;
  if (strcmp(name, "true") == 0)
    index = TRUE_INDEX;
  else if (strcmp(name, "false") == 0)
    index = FALSE_INDEX;
  else
    index = numprops++;
  p_node *entry = create_p_node(keep_name(name), index);
  add_to_index(entry);
  fill_slot(names, slot, hash, index);
  return entry->index;
}

p_node *insert_pnew_node(uint32_t index) {
  p_node *entry = create_p_node(nullptr, index);
  add_to_index(entry);
  return entry;
}

p_node *find_prop(uint32_t index) { return index < st_index.size() ? st_index[index] : nullptr; }

// A new cell goes to the front of its list; the node remembers its cell so
// that it can leave the list in constant time.
position *insert_positions(tree *node, position *next) {
  position *cell = new_position();
  cell->node = node;
  cell->next = next;
  if (next) next->prev = cell;
  if (node) node->pos = cell;
  return cell;
}

position *free_positions(position *list) {
  while (list) {
    position *next = list->next;
    if (list->node && list->node->pos == list) list->node->pos = nullptr;
    free_position(list);
    list = next;
  }
  return nullptr;
}

// Whoever watches the counts hears of every change to them.
static count_watcher watcher;

void watch_counts(count_watcher new_watcher) { watcher = new_watcher; }

static void count_changed(const p_node *entry) {
  if (watcher.count_changed) watcher.count_changed(entry->index);
}

p_node *insert_prop_position(int polarity, p_node *entry, tree *node) {
  count_changed(entry);
  if (polarity == 1) {
    entry->positive_positions = insert_positions(node, entry->positive_positions);
    entry->positive++;
  } else {
    entry->negative_positions = insert_positions(node, entry->negative_positions);
    entry->negative++;
  }
  return entry;
}

// Unlinks a cell from whichever of the entry's lists holds it.
static void unlink_position(p_node *entry, position *cell) {
  if (cell->prev) {
    cell->prev->next = cell->next;
  } else if (entry->positive_positions == cell) {
    entry->positive_positions = cell->next;
  } else if (entry->negative_positions == cell) {
    entry->negative_positions = cell->next;
  } else if (entry->constant_positions == cell) {
    entry->constant_positions = cell->next;
  }
  if (cell->next) cell->next->prev = cell->prev;
}

// The counters follow the node's current polarity; the cell removed is the
// node's own, wherever it is, so no cell is left pointing at a freed node.
p_node *delete_prop_position(p_node *entry, tree *node) {
  count_changed(entry);
  entry->occurrences--;
  if (node->polarity == 1)
    entry->positive--;
  else
    entry->negative--;
  position *cell = node->pos;
  if (cell && cell->node == node) {
    unlink_position(entry, cell);
    free_position(cell);
  }
  node->pos = nullptr;
  return entry;
}

p_node *insert_constant_position(p_node *entry, tree *node) {
  if (!entry) {
    st_InsertEntry(node->index == TRUE_INDEX ? "true" : "false");
    entry = find_prop(node->index);
  }
  entry->constant_positions = insert_positions(node, entry->constant_positions);
  return entry;
}

uint32_t countprops() {
  uint32_t count = 0;
  for (const p_node *entry : st_index)
    if (entry && entry->index >= FIRST_INPUT_INDEX && entry->index < numprops &&
        entry->occurrences != 0)
      count++;
  return count;
}

static void print_positions(const position *list) {
  for (; list; list = list->next) printf("%p. ", (void *)list->node);
}

static void print_counts(const p_node *entry) {
  const uint32_t index_hash = jenkins_hash(entry->index);
  printf(", Index: %u, Occurrences: %u, Positive: %u, Negative : %u, hashval:%u", entry->index,
         entry->occurrences, entry->positive, entry->negative, index_hash);
}

static void print_entry(const p_node *entry) {
  if (entry->index == TRUE_INDEX || entry->index == FALSE_INDEX) {
    printf(" Constant symbol: %s", entry->name);
    print_counts(entry);
    fputs("\n Occurrences: ", stdout);
    print_positions(entry->constant_positions);
  } else {
    fputs(" Propositional symbol:", stdout);
    if (entry->index < numprops)
      printf(" %s", entry->name);
    else
      printf(" %s%u", fresh_prefix, entry->index - numprops);
    print_counts(entry);
    fputs("\n Positive occurrences: ", stdout);
    print_positions(entry->positive_positions);
    fputs("\n Negative occurrences: ", stdout);
    print_positions(entry->negative_positions);
  }
  putchar('\n');
}

// Prints the constant, if any, that was made after exactly `*printed` other
// entries; returns whether there was one.
static bool print_constant_due(uint32_t *printed) {
  for (uint32_t constant : {TRUE_INDEX, FALSE_INDEX}) {
    if (constant_rank[constant] != *printed) continue;
    print_entry(st_index[constant]);
    ++*printed;
    return true;
  }
  return false;
}

// The entries in the order in which they were made.
void st_Print() {
  uint32_t printed = 0;
  for (uint32_t index = FIRST_INPUT_INDEX; index < st_index.size(); index++) {
    if (!st_index[index]) continue;
    while (print_constant_due(&printed)) {
    }
    print_entry(st_index[index]);
    printed++;
  }
  while (print_constant_due(&printed)) {
  }
}

void st_print_prop(uint32_t index) {
  if (index < numprops)
    fputs(find_prop(index)->name, stdout);
  else
    printf("%s%u", fresh_prefix, index - numprops);
}

void st_Delete() {
  drop_index(names);
  for (p_node *entry : st_index) {
    if (!entry) continue;
    release_name(entry->name);
    free_positions(entry->positive_positions);  // or the constant's list
    free_positions(entry->negative_positions);
    free_entry(entry);
  }
  drop_names();
  st_index.clear();
  entries_made = 0;
  constant_rank[TRUE_INDEX] = constant_rank[FALSE_INDEX] = UINT32_MAX;
  if (watcher.emptied) watcher.emptied();
}

// ---------------------------------------------------------------- fresh propositions

// Fresh propositions take the indexes after the input names, in three runs:
// the start proposition at numprops, then those that preprocessing adds to
// the formula (the definitions' and the mark of finite traces, numdefinitions
// of them), then the translation's, from numtemp on. Each is entered
// without a name.

uint32_t take_start_proposition() {
  insert_pnew_node(numprops);
  return numprops;
}

// Such a proposition occurs only where preprocessing puts it.
uint32_t take_preprocessing_proposition() {
  const uint32_t index = numprops + 1 + numdefinitions++;
  insert_pnew_node(index)->occurrences = 0;
  return index;
}

void start_translation_propositions() { numtemp = numprops + 1 + numdefinitions; }

uint32_t take_translation_proposition() {
  const uint32_t index = numtemp++;
  insert_pnew_node(index);
  return index;
}

// The number of underscores after "nnv" in a name that is "nnv", then
// underscores, then one digit or more and nothing else; -1 for any other name.
static long fresh_lookalike_underscores(const char *name) {
  if (strncmp(name, "nnv", 3) != 0) return -1;
  const char *at = name + 3;
  while (*at == '_') at++;
  long underscores = at - (name + 3);
  if (*at < '0' || *at > '9') return -1;
  while (*at >= '0' && *at <= '9') at++;
  return *at ? -1 : underscores;
}

// Storage of the chosen prefix; fresh_prefix points into it.
static std::string chosen_prefix;

// The fewest underscores after "nnv" that no input name then followed by
// digits alone uses. Each look-alike marks its underscore count, so one pass
// over the names suffices; the answer is at most the number of look-alikes.
void choose_fresh_prefix() {
  std::vector<bool> taken;
  for (const p_node *entry : st_index) {
    if (!entry || !entry->name) continue;
    long underscores = fresh_lookalike_underscores(entry->name);
    if (underscores < 0) continue;
    if (static_cast<size_t>(underscores) >= taken.size()) taken.resize(underscores + 1, false);
    taken[underscores] = true;
  }
  size_t fewest = 0;
  while (fewest < taken.size() && taken[fewest]) fewest++;
  chosen_prefix = "nnv" + std::string(fewest, '_');
  fresh_prefix = chosen_prefix.c_str();
}

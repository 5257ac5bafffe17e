// Pure-literal elimination: a proposition that occurs in one polarity only
// is replaced by the constant that makes its occurrences true.
#include "sepnf.h"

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

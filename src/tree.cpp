// The formula tree: node construction, copying, deletion and in-place
// replacement (keeping the symbol table's position lists in step), the
// structural hash, the canonical order of operand lists, and the trace
// printer.
#include <algorithm>
#include <array>
#include <random>
#include <utility>
#include <vector>

#include "sepnf.h"

// ---------------------------------------------------------------- construction

tree *tree_op(tree *node, uint32_t op) {
  node->op = op;
  return node;
}

formulalist *new_cell(tree *formula, formulalist *next) {
  formulalist *cell = new_cell();
  cell->formula = formula;
  cell->next = next;
  return cell;
}

static void link_children(tree *node) {
  if (node->first) node->first->parent = node;
  if (node->second) node->second->parent = node;
  for (formulalist *cell = node->operands; cell; cell = cell->next)
    if (cell->formula) cell->formula->parent = node;
}

tree *tree_children(tree *node, tree *first, tree *second, formulalist *operands) {
  node->first = first;
  node->second = second;
  node->operands = operands;
  link_children(node);
  hash_tree(node);
  return node;
}

tree *create_tree(uint32_t op, tree *first, tree *second, formulalist *operands) {
  return tree_children(tree_op(new_tree(), op), first, second, operands);
}

tree *formula_leaf(uint32_t op, uint32_t index) {
  tree *node = tree_op(new_tree(), op);
  node->index = index;
  return node;
}

tree *update_parent(tree *node) {
  if (!node) return nullptr;
  link_children(node);
  if (node->operands) node->operands->owner = node;
  return node;
}

// A node whose operands have changed: its operands point back at it again
// and its hash is recomputed from theirs.
tree *finish_node(tree *node) {
  if (!node) return nullptr;
  update_parent(node);
  node->index = hash_tree(node);
  return node;
}

// ---------------------------------------------------------------- copying

// Enters a leaf that has just been copied as a new occurrence of its symbol.
static void register_occurrence(tree *leaf, int polarity) {
  if (leaf->op == PROPOSITION) {
    p_node *entry = find_prop(leaf->index);
    entry->occurrences++;
    insert_prop_position(polarity, entry, leaf);
  } else if (leaf->op == CONSTANT) {
    insert_constant_position(find_prop(leaf->index), leaf);
  }
}

// The copy's own fields, before its operands are copied, and its links and
// occurrence after. Both stay out of line, as does copy_list: copy_tree
// takes a stack frame per level of the formula, and what is inlined into it
// widens every one.
[[gnu::noinline]] static tree *copy_fields(const tree *src) {
  tree *copy = new_tree();
  copy->op = src->op;
  copy->index = src->index;
  copy->polarity = src->polarity;
  copy->parent = src->parent;
  return copy;
}

[[gnu::noinline]] static void finish_copy(tree *copy, int record_occurrences) {
  link_children(copy);
  if (record_occurrences) register_occurrence(copy, copy->polarity);
}

tree *copy_tree(tree *src, int record_occurrences) {
  if (!src) return nullptr;
  tree *copy = copy_fields(src);
  copy->first = copy_tree(src->first, record_occurrences);
  copy->second = copy_tree(src->second, record_occurrences);
  copy->operands = copy_list(src->operands, record_occurrences);
  finish_copy(copy, record_occurrences);
  return copy;
}

[[gnu::noinline]] formulalist *copy_list(formulalist *list, int record_occurrences) {
  formulalist *head = nullptr;
  formulalist **tail = &head;
  for (; list; list = list->next) {
    *tail = new_cell(copy_tree(list->formula, record_occurrences), nullptr);
    tail = &(*tail)->next;
  }
  return head;
}

tree *copy_node(tree *dst, tree *src) {
  if (!src) return nullptr;
  dst->op = src->op;
  dst->index = src->index;
  register_occurrence(dst, src->polarity);
  dst->polarity = src->polarity;
  dst->first = src->first;
  dst->second = src->second;
  dst->operands = src->operands;
  dst->parent = src->parent;
  return dst;
}

// ---------------------------------------------------------------- deletion

tree *delete_tree(tree *t) {
  if (!t) return nullptr;
  if (t->op == CONSTANT) {
    // The cell stays in the constant's list, cleared, so that walks over
    // the list in progress are not disturbed.
    if (t->pos) t->pos->node = nullptr;
  } else if (t->op == PROPOSITION) {
    delete_prop_position(find_prop(t->index), t);
  } else {
    delete_tree(t->first);
    delete_tree(t->second);
    delete_list(t->operands);
  }
  free_node(t);
  return nullptr;
}

// Iterative, so that a formula of any depth is released with little stack.
tree *release_tree(tree *t) {
  std::vector<tree *> pending;
  if (t) pending.push_back(t);
  while (!pending.empty()) {
    tree *node = pending.back();
    pending.pop_back();
    if (is_registered(node)) node->pos->node = nullptr;
    if (node->first) pending.push_back(node->first);
    if (node->second) pending.push_back(node->second);
    for (formulalist *cell = node->operands; cell;) {
      formulalist *next = cell->next;
      if (cell->formula) pending.push_back(cell->formula);
      free_cell(cell);
      cell = next;
    }
    free_node(node);
  }
  return nullptr;
}

formulalist *delete_list(formulalist *list) {
  while (list) {
    formulalist *next = list->next;
    delete_tree(list->formula);
    free_cell(list);
    list = next;
  }
  return nullptr;
}

tree *replace_parent(tree *node, tree *child) {
  if (child == node->first) {
    node->first = nullptr;
    node->second = delete_tree(node->second);
    node->operands = delete_list(node->operands);
  } else if (child == node->second) {
    node->second = nullptr;
    node->first = delete_tree(node->first);
    node->operands = delete_list(node->operands);
  } else {
    node->first = delete_tree(node->first);
    node->second = delete_tree(node->second);
    for (formulalist *cell = node->operands; cell;) {
      formulalist *next = cell->next;
      if (cell->formula != child) delete_tree(cell->formula);
      free_cell(cell);
      cell = next;
    }
    node->operands = nullptr;
  }
  child->parent = node->parent;
  copy_node(node, child);
  child->first = nullptr;
  child->second = nullptr;
  child->operands = nullptr;
  delete_tree(child);
  return update_parent(node);
}

// The node, in its own record, turns into the constant `value` (TRUE_INDEX
// or FALSE_INDEX): whatever it held is deleted and it is registered as an
// occurrence of the constant.
tree *become_constant(tree *node, uint32_t value) {
  node->first = delete_tree(node->first);
  node->second = delete_tree(node->second);
  node->operands = delete_list(node->operands);
  node->op = CONSTANT;
  node->index = value;
  insert_constant_position(find_prop(value), node);
  return node;
}

// ---------------------------------------------------------------- equality

int same_tree(tree *a, tree *b) {
  if (!a) return b == nullptr;
  if (!b) return 0;
  if (a->op != b->op || a->index != b->index) return 0;
  if (!same_list(a->operands, b->operands)) return 0;
  return same_tree(a->first, b->first) && same_tree(a->second, b->second);
}

int same_list(formulalist *a, formulalist *b) {
  for (; a && b; a = a->next, b = b->next) {
    if (!a->formula && !b->formula) continue;
    if (!a->formula || !b->formula) return 0;
    if (!same_tree(a->formula, b->formula)) return 0;
  }
  return a == nullptr && b == nullptr;
}

// ---------------------------------------------------------------- hashing
//
// Three ways to bring stored hashes up to date: hash_tree does one node from
// its operands' stored hashes and recomputes its list's, as a tree is built
// bottom-up; hash_from_stored_parts does one node taking even the list's
// hash as stored; hash_whole_tree does every node of a tree in one walk.

uint32_t hash_list(formulalist *list) { return operands_hash(list); }

uint32_t hash_tree(tree *node) {
  if (node->op == CONSTANT || node->op == PROPOSITION) return node->index;
  if (node->operands) node->operands->hash = operands_hash(node->operands);
  node->index = node_hash(node->op, node);
  return node->index;
}

// A leaf, which has no parts, is hashed by its operator.
tree *hash_from_stored_parts(tree *node) {
  if (!node) return nullptr;
  node->index = node_hash(node->op, node);
  return node;
}

// The operand list's part of hash_whole_tree, out of line: hash_whole_tree
// takes a stack frame per level of the formula, and what is inlined into it
// widens every one.
[[gnu::noinline]] static uint32_t hash_operands(formulalist *operands) {
  operands->hash =
      operands_hash(operands, [](tree *operand) { return hash_whole_tree(operand)->index; });
  return operands->hash;
}

tree *hash_whole_tree(tree *t) {
  if (!t) return nullptr;
  if (t->op == CONSTANT || t->op == PROPOSITION) return t;
  t->index = node_hash(
      t->op, t, [](tree *part) { return hash_whole_tree(part)->index; }, hash_operands);
  return t;
}

// ---------------------------------------------------------------- fingerprints

static uint64_t draw_lookup_seed() {
  std::random_device device;
  return (uint64_t(device()) << 32) ^ device();
}
const uint64_t lookup_seed = draw_lookup_seed();

// Post-order without recursion: the nodes in pre-order (a node, then its
// parts in order), walked backwards, meet every part before its node, and
// the parts' fingerprints wait on a stack, the first part on top.
uint64_t fingerprint(const tree *t) {
  if (!t) return EMPTY_CELL_FINGERPRINT;
  if (t->op == CONSTANT || t->op == PROPOSITION) return fingerprint_leaf(t->op, t->index);
  static std::vector<const tree *> order;
  static std::vector<const tree *> pending;
  static std::vector<uint64_t> values;
  order.clear();
  values.clear();
  pending.assign(1, t);
  while (!pending.empty()) {
    const tree *node = pending.back();
    pending.pop_back();
    order.push_back(node);
    if (!node || node->op == CONSTANT || node->op == PROPOSITION) continue;
    size_t mark = pending.size();
    if (node->first) pending.push_back(node->first);
    if (node->second) pending.push_back(node->second);
    for (const formulalist *cell = node->operands; cell; cell = cell->next) pending.push_back(cell->formula);
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(mark), pending.end());
  }
  for (size_t i = order.size(); i-- > 0;) {
    const tree *node = order[i];
    if (!node) {
      values.push_back(EMPTY_CELL_FINGERPRINT);
      continue;
    }
    if (node->op == CONSTANT || node->op == PROPOSITION) {
      values.push_back(fingerprint_leaf(node->op, node->index));
      continue;
    }
    uint64_t hash = fingerprint_start(node->op);
    auto take = [&](fingerprint_part part) {
      hash = fingerprint_step(hash, part, values.back());
      values.pop_back();
    };
    if (node->first) take(FIRST_PART);
    if (node->second) take(SECOND_PART);
    for (const formulalist *cell = node->operands; cell; cell = cell->next) take(LIST_PART);
    values.push_back(hash);
  }
  return values.back();
}

// ---------------------------------------------------------------- order

int formula_precedes(const tree *a, const tree *b) { return order_key(a) <= order_key(b); }

void split_formulalist(formulalist *list, formulalist **front, formulalist **back) {
  *front = list;
  if (!list || !list->next) {
    *back = nullptr;
    return;
  }
  formulalist *slow = list;
  formulalist *fast = list->next;
  while (fast && fast->next) {
    fast = fast->next->next;
    slow = slow->next;
  }
  *back = slow->next;
  slow->next = nullptr;
}

// Stable: on equal keys the cell from `a` comes first. Iterative, so long
// lists do not deepen the stack.
formulalist *sorted_merge_formulalist(formulalist *a, formulalist *b) {
  formulalist *head = nullptr;
  formulalist **tail = &head;
  while (a && b) {
    if (formula_precedes(a->formula, b->formula)) {
      *tail = a;
      a = a->next;
    } else {
      *tail = b;
      b = b->next;
    }
    tail = &(*tail)->next;
  }
  *tail = a ? a : b;
  return head;
}

static void merge_sort_formulalist(formulalist **list) {
  if (!*list || !(*list)->next) return;
  formulalist *front;
  formulalist *back;
  split_formulalist(*list, &front, &back);
  merge_sort_formulalist(&front);
  merge_sort_formulalist(&back);
  *list = sorted_merge_formulalist(front, back);
}

// Lists at least this long are sorted as an array.
constexpr size_t ARRAY_SORT_LENGTH = 64;

// A long list's cells lie scattered in memory, and each level of the merge
// sort walks them all again: a million operands take a cache miss per cell
// and level. So a long list's keys are read once into an array, sorted
// there (by key, then by place, which is what the stable merge gives) and
// the cells linked in that order.
void sort_formulalist(formulalist **list) {
  size_t length = 0;
  for (const formulalist *cell = *list; cell && length < ARRAY_SORT_LENGTH; cell = cell->next) length++;
  if (length < ARRAY_SORT_LENGTH) {
    merge_sort_formulalist(list);
    return;
  }
  struct keyed_cell {
    uint64_t key;
    size_t place;
    formulalist *cell;
  };
  std::vector<keyed_cell> cells;
  for (formulalist *cell = *list; cell; cell = cell->next)
    cells.push_back({order_key(cell->formula), cells.size(), cell});
  std::sort(cells.begin(), cells.end(), [](const keyed_cell &a, const keyed_cell &b) {
    return a.key != b.key ? a.key < b.key : a.place < b.place;
  });
  for (size_t i = 0; i + 1 < cells.size(); i++) cells[i].cell->next = cells[i + 1].cell;
  cells.back().cell->next = nullptr;
  *list = cells.front().cell;
}

// An operand of the operator `op` gives up its own operand list (and its
// record is released); any other formula becomes a list of one.
static formulalist *operand_list(tree *t, uint32_t op) {
  if (!t) return nullptr;
  if (t->op != op) return new_cell(t, nullptr);
  formulalist *list = t->operands;
  free_node(t);
  return list;
}

formulalist *tree_to_list(tree *a, tree *b, uint32_t op) {
  formulalist *front = operand_list(a, op);
  formulalist *back = operand_list(b, op);
  if (!front) return back;
  if (!back) return front;
  return sorted_merge_formulalist(front, back);
}

// ---------------------------------------------------------------- depth

// Iterative, so that it works on a formula of any depth with little stack.
size_t tree_depth(const tree *t) {
  if (!t) return 0;
  size_t deepest = 0;
  large_vector<std::pair<const tree *, size_t>> pending{{t, 1}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    if (depth > deepest) deepest = depth;
    if (node->first) pending.emplace_back(node->first, depth + 1);
    if (node->second) pending.emplace_back(node->second, depth + 1);
    for (const formulalist *cell = node->operands; cell; cell = cell->next)
      if (cell->formula) pending.emplace_back(cell->formula, depth + 1);
  }
  return deepest;
}

// ---------------------------------------------------------------- printing

// The operator's name in the traces; null for a code that is no node's.
static const char *operator_label(uint32_t op) {
  const operator_facts *row = operator_row(op);
  return row ? row->label : nullptr;
}

static void print_node_line(tree *node) {
  if (node->op == CONSTANT) {
    if (node->index == TRUE_INDEX)
      printf("TRUE (index:%u,pol:%d,pos:%p", TRUE_INDEX, node->polarity, (void *)node);
    else if (node->index == FALSE_INDEX)
      printf("FALSE (index:%u,pol:%d,pos:%p", FALSE_INDEX, node->polarity, (void *)node);
  } else if (node->op == PROPOSITION) {
    fputs("PROPOSITION: ", stdout);
    st_print_prop(node->index);
    printf(" (index:%u,pol:%d,pos:%p", node->index, node->polarity, (void *)node);
  } else {
    printf("%s (index:%u,pol:%d,pos:%p", operator_label(node->op), node->index,
           node->polarity, (void *)node);
  }
  if (node->parent)
    printf(",parent position:%p)\n", (void *)node->parent);
  else
    fputs(")\n", stdout);
}

unsigned print_tree(tree *node) {
  if (!node) return 0;
  for (int32_t i = 0; i < indentation; i++) putchar(' ');
  if (node->op > PROPOSITION && !operator_label(node->op)) {
    printf("Operator not found while printing the syntactic tree. %p, %u\n", (void *)node,
           node->op);
    return 0;
  }
  print_node_line(node);
  if (node->op == CONSTANT || node->op == PROPOSITION) return 1;
  indentation += indent_step;
  unsigned printed = 1;
  if (arity_of(node->op) == LIST) {
    printed += print_list(node->operands);
  } else {
    printed += print_tree(node->first);
    if (arity_of(node->op) == BINARY) printed += print_tree(node->second);
  }
  indentation -= indent_step;
  return printed;
}

unsigned print_list(formulalist *list) {
  unsigned printed = 0;
  for (; list; list = list->next) printed += print_tree(list->formula);
  return printed;
}

// What the scanners and grammars of every syntax call: reading the input,
// counting line ends, reporting unexpected characters, and building trees
// (operator nodes, and and/or chains that become one n-ary node each).
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "scanner.h"
#include "sepnf.h"

// ---------------------------------------------------------------- scanners

size_t read_input_block(FILE *stream, char *buffer, size_t size) {
  for (;;) {
    errno = 0;
    size_t got = fread(buffer, 1, size, stream);
    if (got > 0 || !ferror(stream)) return got;
    if (errno != EINTR) break;
    clearerr(stream);
  }
  fprintf(stderr, "\n Unable to read input file: %s: %s\n", input_name,
          strerror(errno ? errno : EIO));
  end_run(2);  // the status of a scanner that cannot read its input
}

void count_line_end() {
  ++numlines;
  numcolumns = 1;
}

void report_unexpected_character(const char *text, size_t length) {
  numcolumns += length;
  fputs("\n Error: syntax error, unexpected character '", stderr);
  for (size_t i = 0; i < length; ++i) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x7f) fputc(byte, stderr);
    else fprintf(stderr, "\\x%02X", byte);
  }
  fprintf(stderr, "', line %d, column %d\n", (int)numlines, (int)numcolumns);
  ++numerrors;
}

// ---------------------------------------------------------------- spellings

static void add_spelling(spellings *table, const token_spelling &spelling) {
  const size_t length = spelling.text.size();
  if (is_word(spelling.text)) {
    token_spelling word = spelling;
    if (table->any_case && length > 1)
      for (char &c : word.text) c = ascii_lower(c);
    if (table->words_by_length.size() <= length) table->words_by_length.resize(length + 1);
    table->words_by_length[length].push_back(word);
    return;
  }
  std::vector<token_spelling> &marks = table->marks_by_first[spelling.text[0] & 0x7f];
  auto longer = [](const token_spelling &a, const token_spelling &b) { return a.text.size() > b.text.size(); };
  marks.insert(std::upper_bound(marks.begin(), marks.end(), spelling, longer), spelling);
}

spellings spellings_of_syntax(const char *operator_facts::*column, const int *tokens, bool any_case,
                              std::initializer_list<token_spelling> own) {
  spellings table{};
  table.any_case = any_case;
  for (const operator_facts &row : operator_table) {
    const char *at = row.*column;
    for (std::string_view spelling = next_spelling(at); !spelling.empty(); spelling = next_spelling(at))
      add_spelling(&table, {std::string(spelling), tokens[row.code - FIRST_OPERATOR]});
  }
  for (const token_spelling &spelling : own) add_spelling(&table, spelling);
  return table;
}

// ---------------------------------------------------------------- trees

// An and/or node still collecting its operands, mapped to the last cell of
// its operand list. The list holds the operands in input order and is sorted,
// linked and hashed once, when the node becomes the operand of another
// construct or the whole formula. A stable sort of the whole chain gives the
// same order as merging the operands in at every operator, without redoing a
// growing list at each of them.
static std::unordered_map<tree *, formulalist *> open_lists;

static void forget_open_list(tree *node) {
  if (!open_lists.empty()) open_lists.erase(node);
}

tree *complete_formula(tree *t) {
  auto open = open_lists.find(t);
  if (open == open_lists.end()) return t;
  open_lists.erase(open);
  sort_formulalist(&t->operands);
  return tree_children(t, nullptr, nullptr, t->operands);
}

tree *operator_formula(uint32_t op, tree *first, tree *second) {
  return tree_children(tree_op(new_tree(), op), complete_formula(first),
                       second ? complete_formula(second) : nullptr, nullptr);
}

// The operands that `t` contributes to a chain of `op`: its own operand list
// when it is such a chain (its record is released), else a list of one.
static formulalist *chain_operands(tree *t, uint32_t op, formulalist **tail) {
  if (t->op != op) {
    *tail = new_cell(complete_formula(t), nullptr);
    return *tail;
  }
  formulalist *head = t->operands;
  auto open = open_lists.find(t);
  if (open != open_lists.end()) {
    *tail = open->second;
  } else {
    for (*tail = head; (*tail)->next;) *tail = (*tail)->next;
  }
  free_node(t);  // and its open list with it
  return head;
}

tree *chain_formula(uint32_t op, tree *left, tree *right) {
  formulalist *left_tail;
  formulalist *right_tail;
  formulalist *head = chain_operands(left, op, &left_tail);
  left_tail->next = chain_operands(right, op, &right_tail);
  tree *node = tree_op(new_tree(), op);
  node->operands = head;
  open_lists[node] = right_tail;
  key_node(node, forget_open_list);
  return node;
}

// Nothing of a formula on the parser's stack is registered yet, so it is
// freed without touching the symbol table's counts; an and/or node still
// collecting operands leaves the open lists as it is freed.
void discard_formula(tree *t) { release_tree(t); }

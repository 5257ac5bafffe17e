// Shared by the readers: the table of syntaxes, reading the input, counting
// line ends, reporting unexpected characters, and building trees (leaves,
// operator nodes, and and/or chains that become one n-ary node each).
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "scanner.h"
#include "sepnf.h"

// ---------------------------------------------------------------- syntaxes
// The input syntaxes, the default first. A row is
//   SYNTAX(name, prefix, line_blanks, comment openers...)
// `prefix` is what the syntax's scanner (its `prefix` option) and grammar
// (its `api.prefix`) put before the names they define; the rest is as in
// syntax_reader. A new syntax is a scanner, a grammar and one row.
#define SEPNF_SYNTAXES(SYNTAX)                        \
  SYNTAX("native", yy, " \t\v\f$", "%", "//", "/*") \
  SYNTAX("common", common_yy, " \t\v\f", "#")

// What reading calls of each syntax's generated scanner and grammar.
struct yy_buffer_state;
#define SEPNF_DECLARE_GENERATED(name, prefix, ...)                   \
  int prefix##parse();                                              \
  int prefix##lex_destroy();                                        \
  yy_buffer_state *prefix##_scan_bytes(const char *bytes, int length); \
  extern FILE *prefix##in;
SEPNF_SYNTAXES(SEPNF_DECLARE_GENERATED)
#undef SEPNF_DECLARE_GENERATED

namespace {

// The two ways of reading, over one syntax's scanner and grammar. The
// scanner's state goes once the formula is read.
template <int (*parse)(), yy_buffer_state *(*scan_bytes)(const char *, int), int (*finish)()>
int read_text(const char *text, size_t length) {
  scan_bytes(text, static_cast<int>(length));
  int result = parse();
  finish();
  return result;
}

template <int (*parse)(), FILE **input, int (*finish)()>
int read_stream(FILE *stream) {
  *input = stream;
  int result = parse();
  finish();
  return result;
}

#define SEPNF_READER_ROW(name, prefix, blanks, ...)                                   \
  {name, read_text<prefix##parse, prefix##_scan_bytes, prefix##lex_destroy>,          \
   read_stream<prefix##parse, &prefix##in, prefix##lex_destroy>, blanks, {__VA_ARGS__}},
const syntax_reader syntax_readers[] = {SEPNF_SYNTAXES(SEPNF_READER_ROW)};
#undef SEPNF_READER_ROW

}  // namespace

const syntax_reader *const default_syntax = &syntax_readers[0];

std::span<const syntax_reader> all_syntaxes() { return syntax_readers; }

const syntax_reader *find_syntax(const char *name) {
  for (const syntax_reader &syntax : syntax_readers)
    if (!strcmp(syntax.name, name)) return &syntax;
  return nullptr;
}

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
  exit(2);  // the status of a scanner that cannot read its input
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

tree *formula_leaf(uint32_t op, uint32_t index) {
  tree *node = tree_op(new_tree(), op);
  node->index = index;
  return node;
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

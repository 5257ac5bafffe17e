// Progress and statistics reports on standard output, and the writer of the
// clause set in the prefix text that provers read.
#include <cstring>
#include <ctime>

#include "sepnf.h"

static const char *const ERROR_WORD = "********** error **********";

// Ends a report: the stage's name and, when asked for, the time of day.
static void print_closing_line(const char *stage) {
  printf("\n Finished %s", stage);
  if (!time_stamp) return;
  time_t now = time(nullptr);
  const char *text = ctime(&now);
  if (text) printf(" %.*s", (int)strcspn(text, "\n"), text);
}

bool reports_stages() { return verbose >= 2 && verbose <= 6; }

void print_out(const char *stage) {
  if (!reports_stages()) return;
  if (verbose == 6 && numerrors == 0) {
    printf("\n Starting %s", stage);
    printf("\n Syntactic Tree:\n");
    print_tree(root);
  }
  if (verbose >= 5) {
    printf("\n Symbol Table:\n");
    st_Print();
  }
  if (verbose >= 4) print_ren_hash();
  if (verbose >= 3) print_short();
  print_closing_line(stage);
}

void print_short() {
  printf("\n\n Statistics:\n");
  printf("\n Number of propositional symbols (original): %u", numprops - FIRST_INPUT_INDEX);
  printf("\n Number of propositional symbols (after simplification): %u", numpropsple);
  // Only once the translation has begun does numtemp reach numprops.
  if (numtemp >= numprops)
    printf("\n Number of propositional symbols (introduced by renaming) %u",
           numtemp - numprops);
  printf("\n Number of simplification steps: %u", numsimp);
  printf("\n Occurrences of pure literals removed by early PLE: %u\n", numple);
}

void print_really_short() {
  printf("Stats: %u, %u, %u, %u, %u\n", numprops - FIRST_INPUT_INDEX, numpropsple,
         numtemp - numprops, numple, numsimp);
}

// Whether the operator has a word in the clause text.
static bool written_in_clauses(uint32_t op) {
  const operator_facts *row = operator_row(op);
  return row && row->in_clauses;
}

const char *op_name(uint32_t op) {
  if (written_in_clauses(op)) return operator_row(op)->word;
  printf("%s OP: %u", ERROR_WORD, op);
  return ERROR_WORD;
}

// Constants in clauses. A prover may read `true` and `false` as plain
// names, so the writer never puts a constant into a clause set: a clause with
// a literal that is true at every moment is left out (the translation leaves
// a trivially true clause as always(or([true, ...]))), a literal that is
// false at every moment is left out of its clause, and a clause of false
// literals alone, which no moment satisfies, is written as
// always(or([not(START)])) with the start proposition START, which the
// initial clause makes true at the first moment: the clause set stays
// unsatisfiable, as it was.

// The value of a literal over a constant, 1 or 0; -1 for any other literal.
// Next and sometime keep the value, as every moment has a next one.
static int literal_value(const tree *t) {
  bool negated = false;
  for (; t && (t->op == TNOT || t->op == TNEXT || t->op == TSOMETIME); t = t->first)
    negated ^= t->op == TNOT;
  if (!t || t->op != CONSTANT) return -1;
  return (t->index == TRUE_INDEX) != negated;
}

// The disjunction of a clause, always(or(...)) or or(...); null for any
// other formula.
static const tree *disjunction_of(const tree *t) {
  if (t && t->op == TALWAYS) t = t->first;
  return t && t->op == TOR ? t : nullptr;
}

// The value of a clause, found in one walk of its literals: 1 where a
// literal is always true, 0 where it has literals and every one is always
// false, -1 for any other clause and any formula that is no clause.
static int clause_value(const tree *t) {
  const tree *disjunction = disjunction_of(t);
  if (!disjunction || !disjunction->operands) return -1;
  int value = 0;
  for (const formulalist *cell = disjunction->operands; cell; cell = cell->next) {
    if (!cell->formula) continue;
    const int literal = literal_value(cell->formula);
    if (literal == 1) return 1;
    if (literal != 0) value = -1;
  }
  return value;
}

// The clause set goes through a buffer of its own, which the writer fills
// with names, numbers and punctuation directly and hands to the stream in
// large pieces.
namespace {

struct text_buffer {
  FILE *stream;
  size_t used;
  char bytes[1 << 16];
};

void flush_text(text_buffer *out) {
  if (out->used) fwrite(out->bytes, 1, out->used, out->stream);
  out->used = 0;
}

void put_bytes(text_buffer *out, const char *text, size_t length) {
  if (out->used + length > sizeof out->bytes) {
    flush_text(out);
    if (length > sizeof out->bytes) {
      fwrite(text, 1, length, out->stream);
      return;
    }
  }
  memcpy(out->bytes + out->used, text, length);
  out->used += length;
}

// Names and operator words are mostly a few bytes long: copied byte by byte,
// they cost less than measuring them first.
void put_text(text_buffer *out, const char *text) {
  for (; *text; text++) {
    if (out->used == sizeof out->bytes) flush_text(out);
    out->bytes[out->used++] = *text;
  }
}

void put_char(text_buffer *out, char c) {
  if (out->used == sizeof out->bytes) flush_text(out);
  out->bytes[out->used++] = c;
}

void put_number(text_buffer *out, uint32_t n) {
  char digits[10];
  size_t length = 0;
  do {
    digits[sizeof digits - ++length] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  put_bytes(out, digits + sizeof digits - length, length);
}

// The operator's name; an unknown operator's report on standard output
// comes after the text written before it.
void put_op_name(text_buffer *out, uint32_t op) {
  if (!written_in_clauses(op)) flush_text(out);
  put_text(out, op_name(op));
}

// The opening of a formula under a one-operand operator.
void put_opening(text_buffer *out, uint32_t op) {
  put_op_name(out, op);
  put_char(out, '(');
}

// Input names print by name, fresh propositions as the fresh prefix and a
// number. Constants print as the names of their entries, which are fixed;
// writing them directly also covers a constant whose entry was never made.
void put_symbol(text_buffer *out, const tree *t) {
  if (t->op == CONSTANT) {
    put_text(out, t->index == TRUE_INDEX ? "true" : "false");
    return;
  }
  if (t->index >= numprops) {
    put_text(out, fresh_prefix);
    put_number(out, t->index - numprops);
    return;
  }
  if (relabel) {
    put_text(out, label_of(t->index));
    return;
  }
  const p_node *entry = find_prop(t->index);
  if (entry && entry->name) put_text(out, entry->name);
}

// The clause that stands for one of false literals alone.
void put_false_clause(text_buffer *out) {
  put_text(out, "always(or([not(");
  put_text(out, fresh_prefix);
  put_text(out, "0)]))");
}

int put_formula(text_buffer *out, const tree *t);
void put_valued_formula(text_buffer *out, const tree *t, int value);

// Operands separated by commas; a skipped clause or false literal writes
// neither its text nor a separator.
void put_operand_list(text_buffer *out, const formulalist *operands, bool literals) {
  int written = 0;
  for (; operands; operands = operands->next) {
    const tree *operand = operands->formula;
    if (!operand) continue;
    const int value = clause_value(operand);
    if (value == 1) continue;
    if (literals && literal_value(operand) == 0) continue;
    if (written) put_char(out, ',');
    put_valued_formula(out, operand, value);
    written = 1;
  }
}

int put_formula(text_buffer *out, const tree *t) {
  if (!t) return 1;
  const int value = clause_value(t);
  if (value == 1) return 0;
  put_valued_formula(out, t, value);
  return 1;
}

// The formula, not a clause that is always true, whose clause_value is
// `value`.
void put_valued_formula(text_buffer *out, const tree *t, int value) {
  if (value == 0) {
    put_false_clause(out);
  } else if (t->op == CONSTANT || t->op == PROPOSITION) {
    put_symbol(out, t);
  } else if (written_in_clauses(t->op) && arity_of(t->op) == UNARY) {
    put_opening(out, t->op);
    // The disjunction of an always clause has the clause's value.
    if (t->first && t->first == disjunction_of(t))
      put_valued_formula(out, t->first, value);
    else
      put_formula(out, t->first);
    put_char(out, ')');
  } else {
    put_op_name(out, t->op);
    put_bytes(out, "([", 2);
    put_operand_list(out, t->operands, t->op == TOR);
    put_bytes(out, "])", 2);
  }
}

// A literal word of the compact clause set, as put_formula writes the tree
// it stands for.
void put_literal_word(text_buffer *out, uint32_t word) {
  uint32_t wrapper = 0;
  if (word & LITERAL_NEXT) wrapper = TNEXT;
  else if (word & LITERAL_SOMETIME) wrapper = TSOMETIME;
  if (wrapper) put_opening(out, wrapper);
  if (word & LITERAL_NOT) put_opening(out, TNOT);
  tree leaf{};
  leaf.op = word & LITERAL_CONSTANT ? CONSTANT : PROPOSITION;
  leaf.index = word >> LITERAL_SHAPE_BITS;
  put_symbol(out, &leaf);
  if (word & LITERAL_NOT) put_char(out, ')');
  if (wrapper) put_char(out, ')');
}

// The value of a literal word over a constant, as literal_value gives it.
int word_value(uint32_t word) {
  if (!(word & LITERAL_CONSTANT)) return -1;
  return ((word >> LITERAL_SHAPE_BITS) == TRUE_INDEX) != bool(word & LITERAL_NOT);
}

// A trivially true clause, which the writer leaves out; the record's last
// word is at `end`.
bool is_true_record(const uint32_t *end) {
  uint32_t header = *end;
  uint32_t content = header >> CLAUSE_KIND_BITS;
  if (header & CLAUSE_TREE) return clause_value(compact_set.trees[content]) == 1;
  for (const uint32_t *literal = end - content; literal < end; literal++)
    if (word_value(*literal) == 1) return true;
  return false;
}

// One record of the compact clause set, as put_formula writes the clause.
void put_clause_record(text_buffer *out, const uint32_t *end) {
  uint32_t header = *end;
  uint32_t content = header >> CLAUSE_KIND_BITS;
  if (header & CLAUSE_TREE) {
    put_formula(out, compact_set.trees[content]);
    return;
  }
  const uint32_t *literals = end - content;
  uint32_t kept = 0;
  for (uint32_t i = 0; i < content; i++) kept += word_value(literals[i]) != 0;
  if (content && !kept) return put_false_clause(out);
  bool always = header & CLAUSE_ALWAYS;
  if (always) put_opening(out, TALWAYS);
  put_op_name(out, TOR);
  put_bytes(out, "([", 2);
  bool written = false;
  for (uint32_t i = 0; i < content; i++) {
    if (word_value(literals[i]) == 0) continue;
    if (written) put_char(out, ',');
    put_literal_word(out, literals[i]);
    written = true;
  }
  put_bytes(out, "])", 2);
  if (always) put_char(out, ')');
}

// The words a record takes, read from its last word.
size_t record_words(uint32_t header) {
  return header & CLAUSE_TREE ? 1 : (header >> CLAUSE_KIND_BITS) + 1;
}

// The compact clause set as the and-node over its clauses, newest first.
void put_compact_set(text_buffer *out) {
  put_op_name(out, TAND);
  put_bytes(out, "([", 2);
  bool written = false;
  for (const clause_block *block = compact_set.newest; block; block = block->older) {
    for (size_t end = block->used; end > 0; end -= record_words(block->words[end - 1])) {
      const uint32_t *record_end = block->words + end - 1;
      if (is_true_record(record_end)) continue;
      if (written) put_char(out, ',');
      put_clause_record(out, record_end);
      written = true;
    }
  }
  put_bytes(out, "])", 2);
}

}  // namespace

int print_to_file(FILE *stream, tree *t) {
  static text_buffer out;
  if (relabel) prepare_labels();
  out.stream = stream;
  out.used = 0;
  if (t && t == compact_set.root) {
    put_compact_set(&out);
    flush_text(&out);
    return 1;
  }
  int written = put_formula(&out, t);
  flush_text(&out);
  return written;
}

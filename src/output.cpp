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

void print_out(const char *stage) {
  if (verbose < 2 || verbose > 6) return;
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
    printf("\n Number of propositional symbols (introduced by renaming) %u", numtemp - numprops);
  printf("\n Number of simplification steps: %u", numsimp);
  printf("\n Occurrences of pure literals removed by early PLE: %u\n", numple);
}

void print_really_short() {
  printf("Stats: %u, %u, %u, %u, %u\n", numprops - FIRST_INPUT_INDEX, numpropsple,
         numtemp - numprops, numple, numsimp);
}

const char *op_name(uint32_t op) {
  switch (op) {
    case TNOT: return "not";
    case TAND: return "and";
    case TOR: return "or";
    case TNEXT: return "next";
    case TALWAYS: return "always";
    case TSOMETIME: return "sometime";
    default:
      printf("%s OP: %u", ERROR_WORD, op);
      return ERROR_WORD;
  }
}

// The translation leaves a trivially true clause as always(or([true, ...])).
static int is_true_always_clause(const tree *t) {
  if (t->op != TALWAYS || !t->first || t->first->op != TOR) return 0;
  const formulalist *operands = t->first->operands;
  return operands && operands->formula && operands->formula->op == CONSTANT &&
         operands->formula->index == TRUE_INDEX;
}

// Input names print by name, fresh propositions as the fresh prefix and a
// number. Constants print as the names of their entries, which are fixed;
// writing them directly also covers a constant whose entry was never made.
static void print_symbol(FILE *stream, const tree *t) {
  if (t->op == CONSTANT) {
    fputs(t->index == TRUE_INDEX ? "true" : "false", stream);
    return;
  }
  if (t->index >= numprops) {
    fprintf(stream, "%s%u", fresh_prefix, t->index - numprops);
    return;
  }
  const p_node *entry = find_prop(t->index);
  if (entry && entry->name) fputs(entry->name, stream);
}

// Operands separated by commas; a skipped clause writes neither its text
// nor a separator.
static void print_operand_list(FILE *stream, const formulalist *operands) {
  int written = 0;
  for (; operands; operands = operands->next) {
    tree *operand = operands->formula;
    if (!operand || is_true_always_clause(operand)) continue;
    if (written) fputc(',', stream);
    print_to_file(stream, operand);
    written = 1;
  }
}

int print_to_file(FILE *stream, tree *t) {
  if (!t) return 1;
  if (is_true_always_clause(t)) return 0;
  switch (t->op) {
    case CONSTANT:
    case PROPOSITION:
      print_symbol(stream, t);
      return 1;
    case TNOT:
    case TNEXT:
    case TALWAYS:
    case TSOMETIME:
      fprintf(stream, "%s(", op_name(t->op));
      print_to_file(stream, t->first);
      fputc(')', stream);
      return 1;
    default:
      fprintf(stream, "%s([", op_name(t->op));
      print_operand_list(stream, t->operands);
      fputs("])", stream);
      return 1;
  }
}

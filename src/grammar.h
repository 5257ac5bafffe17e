// Shared by the grammars: included in the prologue of each, where bison's
// own names (yylex, yyerror) stand for those of the grammar's prefix.
#ifndef SEPNF_GRAMMAR_H
#define SEPNF_GRAMMAR_H

#include <cstdint>
#include <cstdio>

#include "sepnf.h"

// The parser's stack lives on the heap and grows by doubling; let it grow
// as far as memory allows so that nesting depth is not limited.
#define YYMAXDEPTH (PTRDIFF_MAX / 64)
// Past a few megabytes the stack is advised for 2 MiB pages (see large_block);
// a failed allocation is still the parser's "memory exhausted".
#define YYMALLOC try_large_block
#define YYFREE free

// The syntax's scanner.
int yylex();

// A syntax error, reported at the scanner's line and column.
static void yyerror(const char *message) {
  fprintf(stderr, "\n Error: %s, line %d, column %d\n", message, (int)numlines, (int)numcolumns);
  ++numerrors;
}

// Over infinite words weak next is next; the operator is read only where
// traces are finite.
static inline void weak_next_error() { yyerror("weak next needs -finite"); }

#endif

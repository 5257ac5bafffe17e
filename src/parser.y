%{
// Grammar of formulas. Builds the formula tree bottom-up, enters every name
// in the symbol table and leaves the whole formula in `root`.
#include <cstdint>

#include "sepnf.h"

// The parser's stack lives on the heap and grows by doubling; let it grow
// as far as memory allows so that nesting depth is not limited.
#define YYMAXDEPTH (PTRDIFF_MAX / 64)
// Past a few megabytes the stack is advised for 2 MiB pages (see large_block);
// a failed allocation is still the parser's "memory exhausted".
#define YYMALLOC try_large_block
#define YYFREE free

// The only name token that carries a value.
static tree *proposition(char *name) {
  tree *node = formula_leaf(PROPOSITION, st_InsertEntry(name));
  free(name);
  return node;
}
%}

%code requires {
struct tree;
}

%define api.token.prefix {TOK_}
%define parse.error verbose

/* A plain union keeps the semantic value trivially copyable, which lets the
   parser's stack be reallocated as it grows. */
%union {
  char *name;
  tree *formula;
}

%token END 0 "$end"
%token FALSE 258
%token TRUE 259
%token <name> NAME 260
%token TNOT 261
%token TAND 262
%token TOR 263
%token TIMPLY 264
%token TIFF 265
%token TONLYIF 266
%token TNEXT 267
%token TALWAYS 268
%token TSOMETIME 269
%token TUNTIL 270
%token TUNLESS 271
%token LEFT_BRACKET 272
%token RIGHT_BRACKET 273
%token TCOMMA 274

%type <formula> formula unary_formula binary_formula n_ary_formula

%destructor { free($$); } <name>
%destructor { discard_formula($$); } <formula>

%right TIMPLY TIFF TONLYIF TUNTIL TUNLESS
%right TAND TOR
%precedence TNOT TNEXT TALWAYS TSOMETIME

%%

input
  : formula { root = complete_formula($1); root->parent = nullptr; }
  ;

formula
  : LEFT_BRACKET formula RIGHT_BRACKET { $$ = $2; }
  | unary_formula
  | binary_formula
  | n_ary_formula
  | TRUE { $$ = formula_leaf(CONSTANT, st_InsertEntry("true")); }
  | FALSE { $$ = formula_leaf(CONSTANT, st_InsertEntry("false")); }
  | NAME { $$ = proposition($1); }
  ;

binary_formula
  : formula TUNTIL formula { $$ = operator_formula(TUNTIL, $1, $3); }
  | formula TUNLESS formula { $$ = operator_formula(TUNLESS, $1, $3); }
  | formula TIMPLY formula { $$ = operator_formula(TIMPLY, $1, $3); }
  | formula TONLYIF formula { $$ = operator_formula(TIMPLY, $3, $1); }
  | formula TIFF formula { $$ = operator_formula(TIFF, $1, $3); }
  ;

unary_formula
  : TNOT formula { $$ = operator_formula(TNOT, $2, nullptr); }
  | TALWAYS formula { $$ = operator_formula(TALWAYS, $2, nullptr); }
  | TNEXT formula { $$ = operator_formula(TNEXT, $2, nullptr); }
  | TSOMETIME formula { $$ = operator_formula(TSOMETIME, $2, nullptr); }
  ;

n_ary_formula
  : formula TAND formula { $$ = chain_formula(TAND, $1, $3); }
  | formula TOR formula { $$ = chain_formula(TOR, $1, $3); }
  ;

%%

void yyerror(const char *message) {
  fprintf(stderr, "\n Error: %s, line %d, column %d\n", message, (int)numlines, (int)numcolumns);
  ++numerrors;
}

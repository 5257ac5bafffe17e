%{
// Grammar of formulas. Builds the formula tree bottom-up, enters every name
// in the symbol table and leaves the whole formula in `root`. Each operator
// token stands for the operator code its actions name.
#include "grammar.h"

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
%token FALSE TRUE
%token <name> NAME
%token TNOT TAND TOR TIMPLY TIFF TONLYIF TNEXT TALWAYS TSOMETIME TUNTIL TUNLESS
%token LEFT_BRACKET RIGHT_BRACKET TCOMMA
%token TYESTERDAY TWEAK_YESTERDAY TSINCE TTRIGGERED TONCE THISTORICALLY
%token TWEAK_NEXT

%type <formula> formula unary_formula binary_formula n_ary_formula

%destructor { free($$); } <name>
%destructor { discard_formula($$); } <formula>

%right TIMPLY TIFF TONLYIF TUNTIL TUNLESS TSINCE TTRIGGERED
%right TAND TOR
%precedence TNOT TNEXT TALWAYS TSOMETIME TYESTERDAY TWEAK_YESTERDAY TONCE THISTORICALLY TWEAK_NEXT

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
  | formula TSINCE formula { $$ = operator_formula(TSINCE, $1, $3); }
  | formula TTRIGGERED formula { $$ = operator_formula(TTRIGGERED, $1, $3); }
  ;

unary_formula
  : TNOT formula { $$ = operator_formula(TNOT, $2, nullptr); }
  | TALWAYS formula { $$ = operator_formula(TALWAYS, $2, nullptr); }
  | TNEXT formula { $$ = operator_formula(TNEXT, $2, nullptr); }
  | TSOMETIME formula { $$ = operator_formula(TSOMETIME, $2, nullptr); }
  | TYESTERDAY formula { $$ = operator_formula(TYESTERDAY, $2, nullptr); }
  | TWEAK_YESTERDAY formula { $$ = operator_formula(TWEAK_YESTERDAY, $2, nullptr); }
  | TONCE formula { $$ = operator_formula(TONCE, $2, nullptr); }
  | THISTORICALLY formula { $$ = operator_formula(THISTORICALLY, $2, nullptr); }
  | TWEAK_NEXT formula {
      if (!finite_traces) {
        weak_next_error();
        discard_formula($2);
        YYERROR;
      }
      $$ = operator_formula(TWEAK_NEXT, $2, nullptr);
    }
  ;

n_ary_formula
  : formula TAND formula { $$ = chain_formula(TAND, $1, $3); }
  | formula TOR formula { $$ = chain_formula(TOR, $1, $3); }
  ;

%%

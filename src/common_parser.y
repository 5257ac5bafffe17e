%{
// Grammar of the common LTL syntax. Builds the same trees as the native
// grammar does for the same meaning: release, strong release and exclusive
// or become the native operators they stand for, and a chain of and/or is
// one node over a sorted operand list. Leaves the whole formula in `root`.
#include <vector>

#include "grammar.h"

// A second copy of a finished formula, whose names and constants count as
// occurrences of their own, as if the formula had been written twice. The
// copy keeps every hash; its operand lists get theirs again.
static tree *second_copy(tree *t) {
  tree *copy = copy_tree(t, 0);
  std::vector<tree *> pending{copy};
  while (!pending.empty()) {
    tree *node = pending.back();
    pending.pop_back();
    if (node->op == PROPOSITION || node->op == CONSTANT) st_InsertEntry(find_prop(node->index)->name);
    if (node->operands) hash_tree(node);
    if (node->first) pending.push_back(node->first);
    if (node->second) pending.push_back(node->second);
    for (formulalist *cell = node->operands; cell; cell = cell->next)
      pending.push_back(cell->formula);
  }
  return copy;
}

// `a R b` holds as `b W (a & b)`, `a M b` as `b U (a & b)`: `b` is written
// twice, first on its own. Where definitions are made and `b` is not a
// literal, they are read as `!(!a U !b)` and `!(!a W !b)` instead, whose
// negation normal form defines `b` rather than copying it.
static tree *release_node(uint32_t op, tree *left, tree *right) {
  tree *kept = complete_formula(right);
  if (define_copies && !is_literal(kept)) {
    tree *dual = operator_formula(op == TUNLESS ? TUNTIL : TUNLESS,
                                  operator_formula(TNOT, left, nullptr),
                                  operator_formula(TNOT, kept, nullptr));
    return operator_formula(TNOT, dual, nullptr);
  }
  return operator_formula(op, kept, chain_formula(TAND, left, second_copy(kept)));
}

// The only name token that carries a value. A quoted "true" or "false" is
// the constant that the symbol table keeps under that name.
static tree *proposition(char *name) {
  uint32_t index = st_InsertEntry(name);
  free(name);
  return formula_leaf(index <= FALSE_INDEX ? CONSTANT : PROPOSITION, index);
}
%}

%code requires {
struct tree;
}

%define api.prefix {common_yy}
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
%token TNOT TAND TOR TIMPLY TIFF TXOR TNEXT TSOMETIME TALWAYS
%token TUNTIL TUNLESS TRELEASE TSTRONG_RELEASE
%token LEFT_BRACKET RIGHT_BRACKET TSTOP
%token TYESTERDAY TWEAK_YESTERDAY TSINCE TTRIGGERED TONCE THISTORICALLY
%token TWEAK_NEXT

%type <formula> formula

%destructor { free($$); } <name>
%destructor { discard_formula($$); } <formula>

%right TIMPLY TIFF
%left TOR
%left TXOR
%left TAND
%right TUNTIL TUNLESS TRELEASE TSTRONG_RELEASE TSINCE TTRIGGERED
%precedence TNOT TNEXT TSOMETIME TALWAYS TYESTERDAY TWEAK_YESTERDAY TONCE THISTORICALLY TWEAK_NEXT

%%

input
  : formula { root = complete_formula($1); root->parent = nullptr; }
  | formula TSTOP { root = complete_formula($1); root->parent = nullptr; }
  ;

formula
  : LEFT_BRACKET formula RIGHT_BRACKET { $$ = $2; }
  | TRUE { $$ = formula_leaf(CONSTANT, st_InsertEntry("true")); }
  | FALSE { $$ = formula_leaf(CONSTANT, st_InsertEntry("false")); }
  | NAME { $$ = proposition($1); }
  | TNOT formula { $$ = operator_formula(TNOT, $2, nullptr); }
  | TNEXT formula { $$ = operator_formula(TNEXT, $2, nullptr); }
  | TSOMETIME formula { $$ = operator_formula(TSOMETIME, $2, nullptr); }
  | TALWAYS formula { $$ = operator_formula(TALWAYS, $2, nullptr); }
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
  | formula TAND formula { $$ = chain_formula(TAND, $1, $3); }
  | formula TOR formula { $$ = chain_formula(TOR, $1, $3); }
  | formula TXOR formula { $$ = operator_formula(TNOT, operator_formula(TIFF, $1, $3), nullptr); }
  | formula TIMPLY formula { $$ = operator_formula(TIMPLY, $1, $3); }
  | formula TIFF formula { $$ = operator_formula(TIFF, $1, $3); }
  | formula TUNTIL formula { $$ = operator_formula(TUNTIL, $1, $3); }
  | formula TUNLESS formula { $$ = operator_formula(TUNLESS, $1, $3); }
  | formula TRELEASE formula { $$ = release_node(TUNLESS, $1, $3); }
  | formula TSTRONG_RELEASE formula { $$ = release_node(TUNTIL, $1, $3); }
  | formula TSINCE formula { $$ = operator_formula(TSINCE, $1, $3); }
  | formula TTRIGGERED formula { $$ = operator_formula(TTRIGGERED, $1, $3); }
  ;

%%

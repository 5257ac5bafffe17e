%{
// Grammar of formulas. Builds the formula tree bottom-up, enters every name
// in the symbol table and leaves the whole formula in `root`.
#include <cstdint>
#include <unordered_map>

#include "sepnf.h"

// The parser's stack lives on the heap and grows by doubling; let it grow
// as far as memory allows so that nesting depth is not limited.
#define YYMAXDEPTH (PTRDIFF_MAX / 64)

static tree *leaf(uint32_t op, uint32_t index) {
  tree *node = tree_op(new_tree(), op);
  node->index = index;
  return node;
}

// An and/or node still collecting its operands, mapped to the last cell of
// its operand list. The list holds the operands in input order and is sorted,
// linked and hashed once, when the node becomes the operand of another
// construct or the whole formula. A stable sort of the whole chain gives the
// same order as merging the operands in at every operator, without redoing a
// growing list at each of them.
static std::unordered_map<tree *, formulalist *> open_lists;

static tree *complete(tree *t) {
  auto open = open_lists.find(t);
  if (open == open_lists.end()) return t;
  open_lists.erase(open);
  sort_formulalist(&t->operands);
  return tree_children(t, nullptr, nullptr, t->operands);
}

static tree *operator_node(uint32_t op, tree *first, tree *second) {
  return tree_children(tree_op(new_tree(), op), complete(first), second ? complete(second) : nullptr,
                       nullptr);
}

// The operands that `t` contributes to a chain of `op`: its own operand list
// when it is such a chain (its record is released), else a list of one.
static formulalist *chain_operands(tree *t, uint32_t op, formulalist **tail) {
  if (t->op != op) {
    *tail = new_cell(complete(t), nullptr);
    return *tail;
  }
  formulalist *head = t->operands;
  auto open = open_lists.find(t);
  if (open != open_lists.end()) {
    *tail = open->second;
    open_lists.erase(open);
  } else {
    for (*tail = head; (*tail)->next;) *tail = (*tail)->next;
  }
  free(t);
  return head;
}

// A chain of one and/or operator becomes a single node over one list.
static tree *n_ary_node(uint32_t op, tree *left, tree *right) {
  formulalist *left_tail;
  formulalist *right_tail;
  formulalist *head = chain_operands(left, op, &left_tail);
  left_tail->next = chain_operands(right, op, &right_tail);
  tree *node = tree_op(new_tree(), op);
  node->operands = head;
  open_lists[node] = right_tail;
  return node;
}

// A formula left on the parser's stack by a syntax error or an exhausted
// stack. Nothing of it is registered yet, so it is freed without touching the
// symbol table's counts; an and/or node still collecting operands leaves the
// open lists first.
static void discard(tree *t) {
  open_lists.erase(t);
  release_tree(t);
}

// The only name token that carries a value.
static tree *proposition(char *name) {
  tree *node = leaf(PROPOSITION, st_InsertEntry(name));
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
%destructor { discard($$); } <formula>

%right TIMPLY TIFF TONLYIF TUNTIL TUNLESS
%right TAND TOR
%precedence TNOT TNEXT TALWAYS TSOMETIME

%%

input
  : formula { root = complete($1); root->parent = nullptr; }
  ;

formula
  : LEFT_BRACKET formula RIGHT_BRACKET { $$ = $2; }
  | unary_formula
  | binary_formula
  | n_ary_formula
  | TRUE { $$ = leaf(CONSTANT, st_InsertEntry("true")); }
  | FALSE { $$ = leaf(CONSTANT, st_InsertEntry("false")); }
  | NAME { $$ = proposition($1); }
  ;

binary_formula
  : formula TUNTIL formula { $$ = operator_node(TUNTIL, $1, $3); }
  | formula TUNLESS formula { $$ = operator_node(TUNLESS, $1, $3); }
  | formula TIMPLY formula { $$ = operator_node(TIMPLY, $1, $3); }
  | formula TONLYIF formula { $$ = operator_node(TIMPLY, $3, $1); }
  | formula TIFF formula { $$ = operator_node(TIFF, $1, $3); }
  ;

unary_formula
  : TNOT formula { $$ = operator_node(TNOT, $2, nullptr); }
  | TALWAYS formula { $$ = operator_node(TALWAYS, $2, nullptr); }
  | TNEXT formula { $$ = operator_node(TNEXT, $2, nullptr); }
  | TSOMETIME formula { $$ = operator_node(TSOMETIME, $2, nullptr); }
  ;

n_ary_formula
  : formula TAND formula { $$ = n_ary_node(TAND, $1, $3); }
  | formula TOR formula { $$ = n_ary_node(TOR, $1, $3); }
  ;

%%

void yyerror(const char *message) {
  fprintf(stderr, "\n Error: %s, line %d, column %d\n", message, (int)numlines, (int)numcolumns);
  ++numerrors;
}

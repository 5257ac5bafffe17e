%{
// Grammar of the common LTL syntax. Builds the same trees as the native
// grammar does for the same meaning: release, strong release and exclusive
// or become the native operators they stand for, and a chain of and/or is
// one node over a sorted operand list. Leaves the whole formula in `root`.
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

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
// its operand list. The list holds the operands in input order and is
// sorted, linked and hashed once, when the node becomes the operand of
// another construct or the whole formula.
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
// twice, first on its own.
static tree *release_node(uint32_t op, tree *left, tree *right) {
  tree *kept = complete(right);
  return operator_node(op, kept, n_ary_node(TAND, left, second_copy(kept)));
}

// A formula left on the parser's stack by a syntax error or an exhausted
// stack. Nothing of it is registered yet, so it is freed without touching
// the symbol table's counts; an and/or node still collecting operands
// leaves the open lists first.
static void discard(tree *t) {
  open_lists.erase(t);
  release_tree(t);
}

// The only name token that carries a value. A quoted "true" or "false" is
// the constant that the symbol table keeps under that name.
static tree *proposition(char *name) {
  uint32_t index = st_InsertEntry(name);
  free(name);
  return leaf(index < 2 ? CONSTANT : PROPOSITION, index);
}
%}

%code requires {
struct tree;
}

%define api.prefix {common_yy}
%define api.token.prefix {COMMON_TOK_}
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

%type <formula> formula

%destructor { free($$); } <name>
%destructor { discard($$); } <formula>

%right TIMPLY TIFF
%left TOR
%left TXOR
%left TAND
%right TUNTIL TUNLESS TRELEASE TSTRONG_RELEASE
%precedence TNOT TNEXT TSOMETIME TALWAYS

%%

input
  : formula { root = complete($1); root->parent = nullptr; }
  | formula TSTOP { root = complete($1); root->parent = nullptr; }
  ;

formula
  : LEFT_BRACKET formula RIGHT_BRACKET { $$ = $2; }
  | TRUE { $$ = leaf(CONSTANT, st_InsertEntry("true")); }
  | FALSE { $$ = leaf(CONSTANT, st_InsertEntry("false")); }
  | NAME { $$ = proposition($1); }
  | TNOT formula { $$ = operator_node(TNOT, $2, nullptr); }
  | TNEXT formula { $$ = operator_node(TNEXT, $2, nullptr); }
  | TSOMETIME formula { $$ = operator_node(TSOMETIME, $2, nullptr); }
  | TALWAYS formula { $$ = operator_node(TALWAYS, $2, nullptr); }
  | formula TAND formula { $$ = n_ary_node(TAND, $1, $3); }
  | formula TOR formula { $$ = n_ary_node(TOR, $1, $3); }
  | formula TXOR formula { $$ = operator_node(TNOT, operator_node(TIFF, $1, $3), nullptr); }
  | formula TIMPLY formula { $$ = operator_node(TIMPLY, $1, $3); }
  | formula TIFF formula { $$ = operator_node(TIFF, $1, $3); }
  | formula TUNTIL formula { $$ = operator_node(TUNTIL, $1, $3); }
  | formula TUNLESS formula { $$ = operator_node(TUNLESS, $1, $3); }
  | formula TRELEASE formula { $$ = release_node(TUNLESS, $1, $3); }
  | formula TSTRONG_RELEASE formula { $$ = release_node(TUNTIL, $1, $3); }
  ;

%%

void common_yyerror(const char *message) {
  fprintf(stderr, "\n Error: %s, line %d, column %d\n", message, (int)numlines, (int)numcolumns);
  ++numerrors;
}

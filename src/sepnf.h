// Records, operator codes, globals and the interfaces of every module of the
// translator. All modules share this one header.
#ifndef SEPNF_H
#define SEPNF_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <uthash.h>

// Operator codes. The codes from 261 on are the token numbers of the reader.
enum : uint32_t {
  CONSTANT = 0,
  PROPOSITION = 1,
  TNOT = 261,
  TAND = 262,
  TOR = 263,
  TIMPLY = 264,
  TIFF = 265,
  TONLYIF = 266,
  TNEXT = 267,
  TALWAYS = 268,
  TSOMETIME = 269,
  TUNTIL = 270,
  TUNLESS = 271,
};

struct tree;
struct position;

// One cell of a singly linked list of formulas (operand lists, clause lists,
// the translation's pending list).
struct formulalist {
  uint32_t hash;         // hash of the list from this cell on (kept on heads)
  tree *formula;
  tree *owner;           // node whose operand list starts here (kept on heads)
  formulalist *next;
};

// One node of a formula tree.
struct tree {
  uint32_t op;
  uint32_t index;        // constant number, symbol index or structural hash
  int32_t polarity;      // 1, -1, or 0 when not assigned
  tree *first;
  tree *second;
  formulalist *operands; // operands of TAND / TOR
  tree *parent;          // back link, owns nothing
  position *pos;         // the node's own cell in a position list, if any;
                         // lets the node leave its list in O(1)
};

// One cell of a position list. Lists are doubly linked so that a node can
// leave its list in constant time; they are walked from the front through
// `next`, newest position first.
struct position {
  tree *node;            // null once a deleted constant's cell is cleared
  position *next;
  position *prev;
};

// A symbol-table entry: a proposition, a fresh proposition or a constant.
struct p_node {
  char *name;            // owned copy; null for fresh propositions
  uint32_t index;
  uint32_t positive;
  uint32_t negative;
  uint32_t occurrences;
  position *constant_positions;
  position *positive_positions;
  position *negative_positions;
  UT_hash_handle hh_name;  // link in st_name
  UT_hash_handle hh;       // link in st_index; hh.hashv is the key's hash
};

// The renaming table: formulas renamed by fresh propositions, keyed by the
// root operator and root index of the formula.
struct renamed_formula {
  uint32_t index;
  int32_t symbol;        // -x stands for the negation of proposition x
  int defined;
  tree *formula;         // the renamed subformula itself, shared with the
                         // formula it lies in and with its definition; a
                         // negation made by strong renaming belongs to the
                         // record (and to its definition once defined)
  renamed_formula *next;
};

struct ren_entry {
  uint32_t op;           // key: op and index, 8 bytes
  uint32_t index;
  renamed_formula *renamings;
  UT_hash_handle hh;
};

// ---------------------------------------------------------------- globals
extern int32_t verbose;
extern int32_t time_stamp;
extern int32_t ple;
extern int32_t simp;
extern int32_t prenex;
extern int32_t antiprenex;
extern int32_t ppi_only;
extern int32_t improved_snf;
extern int32_t normal_renaming;
extern int32_t reuse_renaming;
extern int32_t strong_renaming;
extern uint32_t numerrors;
extern uint32_t numlines;
extern uint32_t numcolumns;
extern uint32_t numprops;
extern uint32_t numpropsple;
extern uint32_t numtemp;
extern uint32_t numsimp;
extern uint32_t numple;
extern uint32_t numprenex;
extern tree *root;
// Fresh propositions are written as this prefix followed by a number.
extern const char *fresh_prefix;

extern p_node *st_index;
extern p_node *st_name;
extern ren_entry *renaming_table;
extern formulalist *clauses;

extern int32_t indentation;
extern int32_t tab;

// ---------------------------------------------------------------- memory
// Allocation that never returns null: prints "Out of Memory" and exits 1.
void *safe_malloc(size_t size);
void *safe_calloc(size_t count, size_t size);
// A copy of a text, made with safe_malloc.
char *copy_text(const char *text);
[[noreturn]] void out_of_memory();

// ---------------------------------------------------------------- tree
tree *new_tree();
tree *tree_op(tree *node, uint32_t op);
tree *tree_children(tree *node, tree *first, tree *second, formulalist *operands);
tree *create_tree(uint32_t op, tree *first, tree *second, formulalist *operands);
tree *copy_tree(tree *t, int record_occurrences);
formulalist *copy_list(formulalist *list, int record_occurrences);
tree *copy_node(tree *dst, tree *src);
tree *delete_tree(tree *t);
formulalist *delete_list(formulalist *list);
// Frees every record of a tree whose occurrences were never registered, or
// are to stay counted: no counter of the symbol table changes. A node still
// held in a position list leaves its cell cleared, as a deleted constant
// does. Returns null.
tree *release_tree(tree *t);
tree *update_parent(tree *node);
tree *finish_node(tree *node);
tree *replace_parent(tree *node, tree *child);
tree *become_constant(tree *node, uint32_t value);
formulalist *new_cell(tree *formula, formulalist *next);

// Operand lists: equality, hashing, order.
uint32_t op_hash(uint32_t op);  // HASH_JEN of the four bytes of op
int same_tree(tree *a, tree *b);
int same_list(formulalist *a, formulalist *b);
uint32_t hash_tree(tree *node);
uint32_t hash_list(formulalist *list);
int formula_precedes(const tree *a, const tree *b);  // the operand order
void sort_formulalist(formulalist **list);
void split_formulalist(formulalist *list, formulalist **front, formulalist **back);
formulalist *sorted_merge_formulalist(formulalist *a, formulalist *b);
formulalist *tree_to_list(tree *a, tree *b, uint32_t op);

// Number of nodes on the longest path from `t` down to a leaf; 0 for null.
size_t tree_depth(const tree *t);

// Tree printing.
unsigned print_tree(tree *node);
unsigned print_list(formulalist *list);

// ---------------------------------------------------------------- symbol table
uint32_t st_InsertEntry(const char *name);
p_node *insert_pnew_node(uint32_t index);
p_node *find_prop(uint32_t index);
p_node *insert_prop_position(int polarity, p_node *entry, tree *node);
p_node *delete_prop_position(p_node *entry, tree *node);
p_node *insert_constant_position(p_node *entry, tree *node);
uint32_t countprops();
void st_Print();
void st_print_prop(uint32_t index);
void st_Delete();
// Chooses the prefix of the fresh propositions once the input is read.
void choose_fresh_prefix();
p_node *create_p_node(char *name, uint32_t index);
position *insert_positions(tree *node, position *next);
position *free_positions(position *list);

// ---------------------------------------------------------------- reader
int yylex();
int yyparse();
void yyerror(const char *message);
int yylex_destroy();
struct yy_buffer_state;
yy_buffer_state *yy_scan_string(const char *text);
extern FILE *yyin;
// Shared by the scanners. Reads a block of input; a failed read names the
// input and the reason and ends the run with status 2.
size_t read_input_block(FILE *stream, char *buffer, size_t size);
// Counts a line end: the next line, column 1.
void count_line_end();
// A character that no token, blank or comment accounts for ends the parse:
// reports it after counting its bytes as columns. Printable ASCII shows as
// itself, every other byte as a \xNN escape.
void report_unexpected_character(const char *text, size_t length);
// Tree building shared by the grammars. An and/or chain collects its
// operands in input order; `complete_formula` sorts, links and hashes them
// once, when the chain becomes an operand or the whole formula.
tree *formula_leaf(uint32_t op, uint32_t index);
tree *complete_formula(tree *t);
tree *operator_formula(uint32_t op, tree *first, tree *second);
tree *chain_formula(uint32_t op, tree *left, tree *right);
// Frees a formula left on the parser's stack after an error.
void discard_formula(tree *t);
// The input's name in read-error messages: the "-i" file or standard input.
extern const char *input_name;
// The reader of the common LTL syntax ("-syntax common"), in the same form.
int common_yylex();
int common_yyparse();
void common_yyerror(const char *message);
int common_yylex_destroy();
yy_buffer_state *common_yy_scan_string(const char *text);
extern FILE *common_yyin;

// ---------------------------------------------------------------- reports and writer
void print_out(const char *stage);
void print_short();
void print_really_short();
int print_to_file(FILE *stream, tree *t);
const char *op_name(uint32_t op);

// ---------------------------------------------------------------- output file
// The file named with "-o". A device, pipe or socket is opened at once and
// written directly; a regular file only gets its content from a run that
// succeeds, through a temporary file renamed over it; "-" is standard output.
enum : uint32_t { NO_OUTPUT = 0, STREAM_OUTPUT = 1, FILE_OUTPUT = 2, STANDARD_OUTPUT = 3 };

struct output_file {
  uint32_t kind;         // one of the four kinds above
  char *name;            // as named on the command line, for messages
  char *path;            // FILE_OUTPUT: the file that takes the content
  FILE *stream;          // STREAM_OUTPUT: open since the command line
};

// Takes `name` as the output, in place of an earlier one, after checking
// that it can be written; leaves an existing file's content alone. Returns
// 0, or the errno value that tells why it cannot be written.
int choose_output_file(output_file *out, const char *name);
// 1 when the output is the regular file open as descriptor `fd`.
int output_is_file_of(const output_file *out, int fd);
// Gives the output its content: the clause set and ".", or nothing when
// `clause_set` is null. A failed write or close ends the run with status 1.
void write_output_file(output_file *out, tree *clause_set);

// ---------------------------------------------------------------- preprocessing
tree *linearise(tree *node, int polarity);
tree *input_preprocessing(tree *t);
void do_constant_propagation();
void do_truth_propagation(tree *occurrence, tree *parent);
void do_falsity_propagation(tree *occurrence, tree *parent);
void do_ple();
tree *get_prenex(tree *node);
tree *get_antiprenex(tree *node);

// ---------------------------------------------------------------- normal forms
tree *get_nnf(tree *node, int polarity);
uint32_t neg_op(uint32_t op);
tree *get_simp(tree *node, int polarity);
formulalist *simplify_list(formulalist *list, uint32_t op);
formulalist *flatten(formulalist *cell, uint32_t op);
int in(tree *formula, formulalist *list);
int in_neg(tree *formula, formulalist *list);

// ---------------------------------------------------------------- renaming
int rename_formula(tree *formula, formulalist **list);
int insert_renaming_table(const uint32_t key[2], tree *formula, formulalist **list);
int add_renaming(int symbol, tree *formula, formulalist **list);
void add_definition(int symbol, tree *formula, formulalist **list);
tree *tree_hash(tree *node);
void print_ren_hash();
void clean_ren_hash();

// ---------------------------------------------------------------- clauses and SNF
int is_literal(tree *t);
int is_next_literal(tree *t);
int is_sometime_clause(tree *t);
int is_disjunction_literal_next(tree *t);
int is_clause(tree *t);
int in_form(tree *t);
int check_clause(tree *t);
tree *create_clause(tree *antecedent, uint32_t op, tree *consequent);
formulalist *insert_clause_list(tree *formula, formulalist *list);
tree *remove_clause_list(formulalist **list);
formulalist *move_clause_list(formulalist **source, formulalist *target);
tree *hash(tree *t);
formulalist *simplify_constants_clause(formulalist *list);
formulalist *remove_constants_clause(formulalist *list);
tree *get_snf(tree *t);
void get_snf_list(formulalist *list);
formulalist *get_disjunctions(formulalist *list);

#endif

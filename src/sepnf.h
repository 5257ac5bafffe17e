// Records, operator codes, globals and the interfaces of every module of the
// translator. All modules share this one header.
#ifndef SEPNF_H
#define SEPNF_H

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include <uthash.h>

// The operators, one row each: every fact of an operator that more than one
// pass needs, from which the operator codes, the trace labels, the words of
// the clause text, the duals of negation normal form and the spellings the
// tests and the fuzzing dictionary use all come. A row is
//   OPERATOR(name, code, arity, time, flips_first, label, word, in_clauses,
//            dual, copies, native, common)
// name, code   the operator's constant and its number. Reports print the
//              numbers, and a node's structural hash starts with its code's
//              (see op_hash), so a code never changes; a new operator takes
//              the number after the last row.
// arity        UNARY (operand in `first`), BINARY (`first` and `second`) or
//              LIST (an operand list, flattened and sorted).
// time         BOOLEAN, FUTURE or PAST: where the operator looks.
// flips_first  the first operand has the opposite polarity (negation, the
//              antecedent of an implication).
// label        the node's name in the traces of the tree; null for a token
//              that never becomes a node.
// word         the operator's name in prefix text; the clause text uses it
//              where `in_clauses` holds.
// dual         the operator of the negation normal form of its negation, the
//              negation moved onto the operands; 0 where negation normal
//              form rewrites the operator some other way.
// copies       a rule writes one of its operands twice: linearisation (a
//              double implication) or negation normal form (a negated until
//              or unless, whose dual takes the right operand twice).
// native, common  the spellings each syntax reads, separated by blanks, one
//              column for each syntax that spells operators its own way (see
//              SEPNF_SYNTAXES). The scanners read them from here: a word (a
//              spelling in the form of a name) only as a whole word, in the
//              native syntax in any mixture of case from two letters on;
//              a mark (any other spelling, up to four characters) by
//              longest match. A syntax's grammar has a token for every
//              operator its column spells, named as the row.
#define SEPNF_OPERATORS(OPERATOR)                                                                   \
  OPERATOR(TNOT, 261, UNARY, BOOLEAN, true, "NEGATION", "not", true, 0, false, "! ~ - not neg", "! ~") \
  OPERATOR(TAND, 262, LIST, BOOLEAN, false, "CONJUNCTION", "and", true, TOR, false, "& ^ and",     \
           "& && /\\")                                                                              \
  OPERATOR(TOR, 263, LIST, BOOLEAN, false, "DISJUNCTION", "or", true, TAND, false, "| + v V or",   \
           "| || \\/")                                                                              \
  OPERATOR(TIMPLY, 264, BINARY, BOOLEAN, true, "IMPLICATION", "imply", false, 0, false,            \
           "-> => imp imply implies", "-> => -->")                                                  \
  OPERATOR(TIFF, 265, BINARY, BOOLEAN, false, "DOUBLE IMPLICATION", "iff", false, 0, true,         \
           "<-> <=> iff", "<-> <=> <-->")                                                           \
  OPERATOR(TONLYIF, 266, BINARY, BOOLEAN, false, nullptr, "onlyif", false, 0, false,               \
           "<- <= onlyif", "")                                                                      \
  OPERATOR(TNEXT, 267, UNARY, FUTURE, false, "NEXT", "next", true, TNEXT, false, "O next", "X")    \
  OPERATOR(TALWAYS, 268, UNARY, FUTURE, false, "ALWAYS", "always", true, TSOMETIME, false,         \
           "[] always", "G []")                                                                     \
  OPERATOR(TSOMETIME, 269, UNARY, FUTURE, false, "SOMETIME", "sometime", true, TALWAYS, false,     \
           "<> sometime", "F <>")                                                                   \
  OPERATOR(TUNTIL, 270, BINARY, FUTURE, false, "UNTIL", "until", false, TUNLESS, true, "U until", \
           "U")                                                                                     \
  OPERATOR(TUNLESS, 271, BINARY, FUTURE, false, "UNLESS", "unless", false, TUNTIL, true,          \
           "W unless", "W")                                                                         \
  OPERATOR(TYESTERDAY, 272, UNARY, PAST, false, "YESTERDAY", "yesterday", false, TWEAK_YESTERDAY,  \
           false, "yesterday", "Y")                                                                 \
  OPERATOR(TWEAK_YESTERDAY, 273, UNARY, PAST, false, "WEAK YESTERDAY", "wyesterday", false,        \
           TYESTERDAY, false, "wyesterday", "Z")                                                    \
  OPERATOR(TSINCE, 274, BINARY, PAST, false, "SINCE", "since", false, TTRIGGERED, false, "since",  \
           "S")                                                                                     \
  OPERATOR(TTRIGGERED, 275, BINARY, PAST, false, "TRIGGERED", "triggered", false, TSINCE, false,   \
           "triggered", "T")                                                                        \
  OPERATOR(TONCE, 276, UNARY, PAST, false, "ONCE", "once", false, THISTORICALLY, false, "once",    \
           "O")                                                                                     \
  OPERATOR(THISTORICALLY, 277, UNARY, PAST, false, "HISTORICALLY", "historically", false, TONCE,   \
           false, "historically", "H")                                                              \
  OPERATOR(TWEAK_NEXT, 278, UNARY, FUTURE, false, "WEAK NEXT", "wnext", false, TNEXT, false,       \
           "wnext", "wX")

// The input syntaxes, the default first. A row is
//   SYNTAX(name, prefix, usage_note, line_blanks, comment openers...)
// `prefix` is what the syntax's scanner (its `prefix` option) and grammar
// (its `api.prefix`) put before the names they define; the rest is as in
// syntax_reader. A syntax is this row, a scanner and a grammar, which the
// build finds by their file names (see CMakeLists.txt), and, unless it
// spells the operators as another syntax does, a column of the table of
// operators.
#define SEPNF_SYNTAXES(SYNTAX)                            \
  SYNTAX("native", yy, "", " \t\v\f$", "%", "//", "/*") \
  SYNTAX("common", common_yy, "LTL", " \t\v\f", "#")

enum operator_arity : uint8_t { LEAF, UNARY, BINARY, LIST };
enum operator_time : uint8_t { BOOLEAN, FUTURE, PAST };

// Operator codes: a node's `op`. The grammars map their tokens to them.
enum operator_code : uint32_t {
  CONSTANT = 0,
  PROPOSITION = 1,
#define SEPNF_OPERATOR_CODE(name, code, ...) name = code,
  SEPNF_OPERATORS(SEPNF_OPERATOR_CODE)
#undef SEPNF_OPERATOR_CODE
};

struct operator_facts {
  uint32_t code;
  const char *name;
  operator_arity arity;
  operator_time time;
  bool flips_first;
  const char *label;
  const char *word;
  bool in_clauses;
  uint32_t dual;
  bool copies;
  const char *native;
  const char *common;
};

// The rows in code order; the codes follow each other from the first.
inline constexpr operator_facts operator_table[] = {
#define SEPNF_OPERATOR_FACTS(name, code, arity, time, flips, label, word, in_clauses, dual, copies, \
                             native, common)                                                      \
  {code, #name, arity, time, flips, label, word, in_clauses, dual, copies, native, common},
    SEPNF_OPERATORS(SEPNF_OPERATOR_FACTS)
#undef SEPNF_OPERATOR_FACTS
};
inline constexpr uint32_t FIRST_OPERATOR = TNOT;
inline constexpr uint32_t LAST_OPERATOR = FIRST_OPERATOR + std::size(operator_table) - 1;
static_assert([] {
  for (uint32_t i = 0; i < std::size(operator_table); i++)
    if (operator_table[i].code != FIRST_OPERATOR + i) return false;
  return true;
}());

// The row of an operator code; null for a leaf or a code no row has.
constexpr const operator_facts *operator_row(uint32_t op) {
  return op >= FIRST_OPERATOR && op <= LAST_OPERATOR ? &operator_table[op - FIRST_OPERATOR] : nullptr;
}
// Where a node keeps its operands: LEAF for constants, propositions and
// codes without a row.
constexpr operator_arity arity_of(uint32_t op) {
  const operator_facts *row = operator_row(op);
  return row ? row->arity : LEAF;
}
constexpr operator_time time_of(uint32_t op) {
  const operator_facts *row = operator_row(op);
  return row ? row->time : BOOLEAN;
}
// The polarity of the first operand of a node of polarity p.
constexpr int first_polarity(uint32_t op, int p) {
  const operator_facts *row = operator_row(op);
  return row && row->flips_first ? -p : p;
}
// Whether a rule writes an operand of the operator twice.
constexpr bool copies_operand(uint32_t op) {
  const operator_facts *row = operator_row(op);
  return row && row->copies;
}

// Symbol indexes: the constants true and false, then the input names in order
// of first appearance from FIRST_INPUT_INDEX on, then the start proposition
// (index `numprops`) and the other fresh propositions. Index 2 is never used.
enum : uint32_t { TRUE_INDEX = 0, FALSE_INDEX = 1, FIRST_INPUT_INDEX = 3 };

struct tree;
struct position;

// Ownership. A formula tree owns its nodes: a node owns what `first`,
// `second` and the cells of `operands` lead to, and freeing a node frees its
// subtree (`delete_tree` unregisters the occurrences in it, `release_tree`
// leaves the symbol table alone). `parent`, a head cell's `owner`, `pos` and a
// position cell's `node` are back links and own nothing. A pass frees what it
// removes; what a run keeps (the tree in `root`, the symbol table, the
// renaming table, the clause list) lives until exit and is not freed, or,
// between the formulas of a list, until reset_run and release_records.
//
// The translation to clauses shares subtrees instead of copying them:
//  - a pending formula □(A → B) owns its two top nodes and A, but B may lie in
//    the formula being translated;
//  - a definition □(x → φ) owns its top nodes and x, but φ is the renamed
//    subformula where it lies (its `parent` now leads to the definition's
//    implication), and the renaming table's record for φ points at it too;
//  - a negation that strong renaming registers is owned by its record until
//    a definition takes it as its φ; `clean_ren_hash` frees those that none
//    took, which are the recorded formulas without a parent;
//  - a clause owns all its nodes: the rules build clauses from registered
//    copies, and a pending formula that is already a clause gets a copy of
//    its consequent before it joins the clause list.
// A pending formula is not freed once translated: its antecedent stays a
// registered occurrence in its symbol's position list. In compact mode (see
// `compact_clauses`) no report shows those lists, so a translated formula is
// freed. With normal renaming, whose table stays empty, what of its
// consequent no new formula took over goes with it (the parts whose `parent`
// still leads into it), and a pending formula that is already a clause takes
// its consequent over without a copy. With a renaming table the formula
// being translated lives until exit (`translated_formula`), and of a
// consequent only a node that a rule built for that formula alone goes; the
// `parent` links of what stays may then lead to freed nodes, and are not
// followed.

// One cell of a singly linked list of formulas: an operand list, the clause
// list or the translation's pending list. Each cell owns the cells after it
// and its formula (a pending formula only as said above).
struct formulalist {
  uint32_t hash;         // hash of the list from this cell on (kept on heads)
  tree *formula;
  tree *owner;           // back link: node whose operand list starts here (kept on heads)
  formulalist *next;
};

// One node of a formula tree.
struct tree {
  uint16_t op;
  int8_t polarity;       // 1, -1, or 0 when not assigned
  uint8_t simp_marks : 6;   // what simplification knows of the subtree (see
                            // incremental.cpp); 0 in a new node
  uint8_t list_indexed : 1; // constant propagation keeps an index of the
                            // operand list, which it knows to be sorted (see
                            // incremental.cpp); 0 in a new node
  uint8_t keyed : 1;        // a table keyed by node address has held the
                            // node as a key (see key_node); 0 in a new node
  uint32_t index;        // constant number, symbol index or structural hash
  tree *first;           // owned (shared in the translation, see above)
  tree *second;          // owned (shared in the translation, see above)
  formulalist *operands; // operands of TAND / TOR: owned cells and formulas
  tree *parent;          // back link, owns nothing
  position *pos;         // back link to the node's own cell in a position
                         // list, if any; lets the node leave its list in O(1)
};

// One cell of a position list. Lists are doubly linked so that a node can
// leave its list in constant time; they are walked from the front through
// `next`, newest position first. The symbol-table entry owns its lists: a
// proposition's cell is freed when its node leaves the tree, a constant's cell
// only has its `node` cleared, and `st_Delete` frees what remains.
struct position {
  tree *node;            // back link to the occurrence; null once a deleted
                         // constant's cell is cleared
  position *next;
  position *prev;
};

// Whether the node is the occurrence its position cell stands for (a deleted
// constant's cell, or one taken over by another node, no longer is).
inline bool is_registered(const tree *node) { return node->pos && node->pos->node == node; }

// A symbol-table entry: a proposition, a fresh proposition or a constant.
// Owns its position lists; the table keeps its name. A constant's
// occurrences are one list, a proposition's two, split by polarity; as no
// entry has both, the constant's list takes the place of the positive one.
struct p_node {
  char *name;            // the table's copy; null for fresh propositions
  uint32_t index;
  uint32_t positive;
  uint32_t negative;
  uint32_t occurrences;
  union {
    position *constant_positions;  // of a constant
    position *positive_positions;  // of a proposition
  };
  position *negative_positions;    // of a proposition; null for a constant
};

// The renaming table: formulas renamed by fresh propositions, keyed by the
// root operator and root index of the formula.
struct renamed_formula {
  uint32_t index;
  int32_t symbol;        // -x stands for the negation of proposition x
  int defined;
  tree *formula;         // shared with the formula it lies in and with its
                         // definition; a negation registered by strong
                         // renaming is owned here until a definition takes it
  renamed_formula *next; // owned: the other records under the same key
};

// The negation of a reversible formula, registered by strong renaming under a
// negative symbol, is kept as a description: the formula it negates, which
// the table holds too and which stays as it is for as long as the table
// lives. The negation is built only when the table is printed. Its record
// has no formula of its own; since its symbol is negative, no definition
// ever takes one.
struct described_negation {
  renamed_formula record;  // first, so that the record leads to the rest
  tree *source;
  int polarity;            // the source's when it was registered
  tree *built;             // the negation, once printed; owned
};

struct ren_entry {
  uint32_t op;           // key: op and index, 8 bytes
  uint32_t index;
  renamed_formula *renamings;  // owned records, newest first
  bool crowded;          // holds more than one record, which the table then
                         // finds by fingerprint (see renaming.cpp)
};

// ---------------------------------------------------------------- options
// How the tests and the fuzzing harness try an option: the `trial` of its
// row. The random command-line tests draw their option sets from the table
// by it, and a test holds fuzz/option_sets to it.
enum option_trial : uint32_t {
  DRAWN_IN_ANY_SUBSET,  // a flag that the random tests combine with the
                        // others of its kind in every way
  DRAWN_ONE_OF,         // a flag that excludes the others of its kind (the
                        // renaming modes): the random tests take at most one
  FUZZED,               // an option that fuzz/option_sets tries and the
                        // random tests draw on their own terms or not at all
  NOT_FUZZED,           // an option that fuzz/option_sets leaves out: it
                        // names a file, a list or jobs, which the harness of
                        // one input file per case chooses itself; it answers
                        // at once; it respells another option; it does
                        // nothing; or it stamps reports with the time
};

// The command line as one table: the settings that options change, with
// their values at start, then every option in the order of the usage text.
// The settings' globals (declared below, defined in globals.cpp), the
// command-line reader and its usage text (main.cpp), the tests' reset and
// the tests' option sets all come from it. A row is one of
//   SETTING(global, initial)                 a process-wide int32_t setting
//   FLAG(option, trial, usage, ...)          an option without a value; the
//                                            rest of the row is what it sets
//   VALUE(option, trial, usage, handler)     an option that takes the next
//                                            argument, whatever it says, as
//                                            its value; the handler in
//                                            main.cpp reads it
//   QUESTION(option, trial, usage, handler)  an option that the handler in
//                                            main.cpp answers at once,
//                                            ending the run
// `usage` is the option's part of the usage text: whole lines, or "" for an
// option that shares the line of the one before it. An option also has a row
// in the README's table of options and its lines in the usage text shown
// there, an entry in the man page, and, unless its trial is NOT_FUZZED, a
// line of fuzz/option_sets; tests check all of them.
#define SEPNF_OPTIONS(SETTING, FLAG, VALUE, QUESTION)                                             \
  SETTING(verbose, 0)                                                                             \
  SETTING(time_stamp, 0)                                                                          \
  SETTING(ple, 0)                                                                                 \
  SETTING(simp, 0)                                                                                \
  SETTING(prenex, 0)                                                                              \
  SETTING(antiprenex, 0)                                                                          \
  SETTING(ppi_only, 0)                                                                            \
  SETTING(improved_snf, 0)                                                                        \
  SETTING(normal_renaming, 1)                                                                     \
  SETTING(reuse_renaming, 0)                                                                      \
  SETTING(strong_renaming, 0)                                                                     \
  SETTING(define_copies, 0)                                                                       \
  SETTING(finite_traces, 0)                                                                       \
  SETTING(relabel, 0)                                                                             \
  VALUE("-f", NOT_FUZZED, "  -f TEXT            the formula is TEXT\n", take_formula_text)        \
  VALUE("-i", NOT_FUZZED, "  -i FILE            read the formula from FILE\n", take_input_file)   \
  VALUE("-F", NOT_FUZZED,                                                                         \
        "  -F FILE            each line of FILE (- for standard input) is a formula\n",           \
        take_formula_list)                                                                        \
  VALUE("-o", NOT_FUZZED,                                                                         \
        "  -o FILE            write the clause set to FILE when the run succeeds\n"               \
        "  -o -               write the clause set to standard output\n"                          \
        "  -o PATTERN         with -F: one file per formula, %L its line, %N its number\n",       \
        take_output_file)                                                                         \
  VALUE("-j", NOT_FUZZED, "  -j N               with -F: translate up to N formulas at a time\n", \
        take_jobs)                                                                                \
  VALUE("-syntax", FUZZED,                                                                        \
        "  -syntax NAME       input syntax: {syntaxes}\n", take_syntax)                           \
  VALUE("-v", FUZZED,                                                                             \
        "  -v N, -snf N       verbosity: 0 silent, 1 statistics line, 2 to 6 reports\n",          \
        take_verbosity)                                                                           \
  VALUE("-snf", NOT_FUZZED, "", take_verbosity)                                                   \
  FLAG("-ple", DRAWN_IN_ANY_SUBSET, "  -ple               pure-literal elimination\n", ple = 1)   \
  FLAG("-simp", DRAWN_IN_ANY_SUBSET,                                                              \
       "  -simp              simplification and constant propagation\n", simp = 1)               \
  FLAG("-prenex", DRAWN_IN_ANY_SUBSET, "  -prenex            move temporal operators outwards\n", \
       prenex = 1)                                                                                \
  FLAG("-aprenex", DRAWN_IN_ANY_SUBSET,                                                           \
       "  -aprenex           move temporal operators inwards\n", antiprenex = 1)                 \
  FLAG("-isnf", DRAWN_IN_ANY_SUBSET,                                                              \
       "  -isnf              improved start: [](start -> [] f) becomes [](true -> f)\n",          \
       improved_snf = 1)                                                                          \
  FLAG("-reuse_renaming", DRAWN_ONE_OF,                                                           \
       "  -reuse_renaming    equal subformulas share one renaming proposition\n",                 \
       normal_renaming = 0, reuse_renaming = 1, strong_renaming = 0)                              \
  FLAG("-strong_renaming", DRAWN_ONE_OF,                                                          \
       "  -strong_renaming   negations of renamed formulas share it too\n", normal_renaming = 0, \
       reuse_renaming = 0, strong_renaming = 1)                                                   \
  FLAG("-define", DRAWN_IN_ANY_SUBSET,                                                            \
       "  -define            name what a rule would copy: clause sets of linear size\n",          \
       define_copies = 1)                                                                         \
  FLAG("-finite", DRAWN_IN_ANY_SUBSET,                                                            \
       "  -finite            the formula is read over finite traces (LTLf)\n", finite_traces = 1)   \
  FLAG("-relabel", FUZZED,                                                                        \
       "  -relabel [STYLE]   write input names as p0, p1, ... (pnn, the default) or as\n"         \
       "                     a, b, ... (abc); the map goes to standard error\n",                  \
       relabel = RELABEL_PNN)                                                                     \
  VALUE("-relabel_map", NOT_FUZZED,                                                               \
        "  -relabel_map FILE  with -relabel: the map goes to FILE (with -F a pattern)\n",       \
        take_map_file)                                                                            \
  FLAG("-time_stamp", NOT_FUZZED, "  -time_stamp        stage reports end with the time of day\n", \
       time_stamp = 1)                                                                            \
  FLAG("-ppi_only", FUZZED, "  -ppi_only          stop after preprocessing; no clause set\n",     \
       ppi_only = 1)                                                                              \
  FLAG("-ruletracker", NOT_FUZZED, "  -ruletracker       accepted, no effect\n", )                \
  FLAG("-printsnf", NOT_FUZZED, "  -printsnf          accepted, no effect\n", )                   \
  QUESTION("-h", NOT_FUZZED, "  -h, --help         print this text and exit\n", print_usage)      \
  QUESTION("--help", NOT_FUZZED, "", print_usage)                                                 \
  QUESTION("--version", NOT_FUZZED, "  --version          print the version and exit\n",          \
           print_version)

// Stands for the kinds of rows that a use of the table leaves out.
#define SEPNF_NO_ROW(...)

// ---------------------------------------------------------------- globals
#define SEPNF_DECLARE_SETTING(global, initial) extern int32_t global;
SEPNF_OPTIONS(SEPNF_DECLARE_SETTING, SEPNF_NO_ROW, SEPNF_NO_ROW, SEPNF_NO_ROW)
#undef SEPNF_DECLARE_SETTING
extern uint32_t numerrors;
extern uint32_t numlines;
extern uint32_t numcolumns;
extern uint32_t numprops;
extern uint32_t numpropsple;
extern uint32_t numtemp;  // the translation's next fresh proposition
extern uint32_t numsimp;
extern uint32_t numple;
extern uint32_t numprenex;
extern tree *root;
// With a renaming table the table refers into the formula that the
// translation reads, which therefore lives until exit, whole (see
// release_translated in snf_release.cpp); once `root` holds the clause set,
// this holds it.
extern tree *translated_formula;
// Fresh propositions are written as this prefix followed by a number.
extern const char *fresh_prefix;

extern formulalist *clauses;

// The trace printer's indentation, and what each level of depth adds to it.
extern int32_t indentation;
extern int32_t indent_step;

// ---------------------------------------------------------------- memory
// g++ announces AddressSanitizer with a macro, clang as a feature.
#if defined(__SANITIZE_ADDRESS__)
#define SEPNF_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SEPNF_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef SEPNF_ADDRESS_SANITIZER
#define SEPNF_ADDRESS_SANITIZER 0
#endif

// Ends the run with the status: exits, unless a formula list's worker has
// set `run_ending`, which hands the formula's status to the list and ends
// the worker instead. Every failure that ends a run from within the
// pipeline (lack of memory, a failed write) ends it here.
[[noreturn]] void end_run(int status);
extern void (*run_ending)(int status);
// Puts every table, counter and record of a run back as they are when a
// run starts, keeping the settings of the command line; between the
// formulas of a list, once the pipeline has come back with a status.
// Records that nothing frees on the way go with release_records.
void reset_run();
// The counters and run pointers alone back at their initial values.
void reset_globals();

// Allocation that never returns null: prints "Out of Memory" and ends the
// run with status 1.
void *safe_malloc(size_t size);
void *safe_calloc(size_t count, size_t size);
// Memory for a block of a few megabytes or more, freed with free().
void *large_block(size_t size);
// As large_block, but null when the memory cannot be had.
void *try_large_block(size_t size);
// For the vectors that grow with the formula: their storage is a large block
// once it is big (see large_block).
template <class T>
struct large_allocator {
  using value_type = T;
  large_allocator() = default;
  template <class U>
  large_allocator(const large_allocator<U> &) {}
  T *allocate(size_t count) { return static_cast<T *>(large_block(count * sizeof(T))); }
  void deallocate(T *memory, size_t) { free(memory); }
  friend bool operator==(const large_allocator &, const large_allocator &) { return true; }
};
template <class T>
using large_vector = std::vector<T, large_allocator<T>>;
// An open-addressing index over items kept elsewhere, found by a 32-bit
// hash (open_index.cpp): a slot holds an item's hash beside its place plus
// one, 0 in a free slot. Slots are probed linearly from the hash's bottom
// bits, and a lookup compares items only where the hashes agree. The index
// is at most half full, so a look-up ends within a slot or two, and its size
// is a power of two. The names of the symbol table, the renaming table and
// the operands the list simplifier keeps are found through one each.
struct hash_slot {
  uint32_t hash;
  uint32_t place;
};
struct open_index {
  hash_slot *slots;  // owned; null before the first item
  size_t count;      // of slots: a power of two, or 0
  size_t used;
};
// Room for one more item, the index grown as needed; false when the memory
// cannot be had or a place would no longer fit in 32 bits.
bool grow_index(open_index &index);
inline bool make_room(open_index &index) {
  return 2 * (index.used + 1) <= index.count || grow_index(index);
}
// The slot of the item with this hash for which `same(place)` holds, or the
// free slot where such an item would go. The index has slots.
template <class Same>
inline hash_slot *find_slot(const open_index &index, uint32_t hash, Same same) {
  const size_t mask = index.count - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    hash_slot *slot = &index.slots[i];
    if (!slot->place || (slot->hash == hash && same(size_t{slot->place} - 1))) return slot;
  }
}
// The item at `place` takes `slot`, the free slot that find_slot gave for
// its hash; make_room made room for it.
inline void fill_slot(open_index &index, hash_slot *slot, uint32_t hash, size_t place) {
  *slot = hash_slot{hash, static_cast<uint32_t>(place + 1)};
  index.used++;
}
// Frees the slots: the index is empty again.
void drop_index(open_index &index);
// A copy of a text, made with safe_malloc.
char *copy_text(const char *text);
[[noreturn]] void out_of_memory();

// Every kind of record, with the function that takes one, the function that
// releases it and what owns it; the ownership rules above say who holds a
// formula's parts in the translation and in the compact and renaming modes.
// A record is released with the function of its kind, never with free().
// A row is one of
//   POOLED(type, take, release, owner)  records of one size, each kind from
//                                       a pool of its own: `take` gives a
//                                       zeroed record, `release` gives it
//                                       back, and the next `take` returns
//                                       the record released last; fresh
//                                       records are carved in turn from
//                                       blocks that live until exit or
//                                       release_records
//   BLOCK(type, take, release, owner)   runs of items carved one after the
//                                       other from the newest block, which a
//                                       new block replaces when they do not
//                                       fit
// Under AddressSanitizer each record and name is an allocation of its own.
#define SEPNF_RECORD_KINDS(POOLED, BLOCK)                                                         \
  POOLED(tree, new_tree, free_node,                                                               \
         "the node whose first, second or operand cell leads to it; a whole formula: the pass "   \
         "or table that holds it")                                                                \
  POOLED(formulalist, new_cell, free_cell,                                                        \
         "the cell before it; a list's head: the node whose operands it holds, or the clause or " \
         "pending list")                                                                          \
  POOLED(position, new_position, free_position, "the symbol-table entry whose list holds it")     \
  POOLED(p_node, new_entry, free_entry, "the symbol table (st_index)")                            \
  POOLED(renamed_formula, new_renamed_formula, free_renamed_formula,                              \
         "the renaming-table record before it, or its ren_entry")                                 \
  POOLED(described_negation, new_described_negation, free_described_negation,                    \
         "the renaming-table record before it, or its ren_entry")                                 \
  BLOCK(uint32_t, new_clause_words, give_back_clause_words,                                       \
        "compact_set, until exit or release_compact_set; give_back_clause_words returns the "     \
        "words taken last")                                                                       \
  BLOCK(char, keep_name, drop_names,                                                              \
        "the symbol table, as its entries' names; drop_names takes them all back (release_name "  \
        "one under AddressSanitizer)")

// The pooled kinds' functions, defined in memory.cpp from the same rows;
// free_node also calls the hook below.
#define SEPNF_DECLARE_POOLED(type, take, release, owner) \
  type *take();                                          \
  void release(type *record);
SEPNF_RECORD_KINDS(SEPNF_DECLARE_POOLED, SEPNF_NO_ROW)
#undef SEPNF_DECLARE_POOLED
// `count` words at the end of compact_set's newest block, and the last
// `count` words taken given back (compact_clauses.cpp).
uint32_t *new_clause_words(size_t count);
void give_back_clause_words(size_t count);
// The symbol table's copy of a name; every copy goes with drop_names.
char *keep_name(const char *name);
void release_name(char *name);
void drop_names();
// Releases the clauses kept in compact_set, words and trees.
void release_compact_set();
// Every pooled record taken so far is free again, whoever held it: between
// the formulas of a list, once reset_run has let go of the run's tables.
// Under AddressSanitizer, only records taken since track_records are, and
// each is freed.
void release_records();
void track_records();

// Tables keyed by node address. A table that takes a node as a key calls
// key_node with the function that makes it forget a node; free_node, which
// every release of a node goes through, calls each such function with a
// node that was ever keyed, before its record can be taken again. A new
// node is not keyed, so a table never mistakes it for a freed one that had
// the same address.
using node_forgetter = void (*)(tree *node);
void key_node(tree *node, node_forgetter forget);

// ---------------------------------------------------------------- tree
tree *tree_op(tree *node, uint32_t op);
tree *tree_children(tree *node, tree *first, tree *second, formulalist *operands);
tree *create_tree(uint32_t op, tree *first, tree *second, formulalist *operands);
// A new leaf of `op` (CONSTANT or PROPOSITION) and `index`, registered nowhere.
tree *formula_leaf(uint32_t op, uint32_t index);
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
// A chain of negations over a proposition or a constant. Walked with a loop
// so that a long chain does not deepen the stack; inline, as the passes and
// the translation ask at every node.
inline int is_literal(const tree *t) {
  while (t->op == TNOT) t = t->first;
  return t->op == PROPOSITION || t->op == CONSTANT;
}

// ---------------------------------------------------------------- structural hash
// Equal formulas have equal hashes: a leaf's hash is its index (constant
// number or symbol index), any other node's is node_hash over its parts, and
// an operand list's is operands_hash over its operands. Every structural
// hash is computed by these two functions.

// HASH_JEN of the four bytes of a word, as they lie in memory.
constexpr uint32_t jenkins_hash(uint32_t word) {
  const auto bytes = std::bit_cast<std::array<unsigned char, sizeof(word)>>(word);
  unsigned hashv = 0;
  HASH_JEN(bytes.data(), bytes.size(), hashv);
  return hashv;
}
// Every node's hash starts with its operator's, so the operators' hashes are
// a table made at compile time.
inline constexpr auto operator_hashes = [] {
  std::array<uint32_t, LAST_OPERATOR + 1> hashes{};
  for (uint32_t code = 0; code <= LAST_OPERATOR; code++) hashes[code] = jenkins_hash(code);
  return hashes;
}();
inline uint32_t op_hash(uint32_t op) {
  return op <= LAST_OPERATOR ? operator_hashes[op] : jenkins_hash(op);
}
// One step of a structural hash: the hash so far, then one more part. Over a
// sequence of parts, the hash of a concatenation is the first part's hash
// times HASH_FACTOR to the length of the second, plus the second's.
constexpr uint32_t HASH_FACTOR = 31;
inline uint32_t hash_step(uint32_t hash, uint32_t part) { return hash * HASH_FACTOR + part; }
// A part's hash as stored: a subtree's in its root, a list's in its head cell.
struct stored_hash {
  uint32_t operator()(const tree *t) const { return t->index; }
  uint32_t operator()(const formulalist *list) const { return list->hash; }
};
// The hash of a node of operator `op` whose parts are those of `parts` (a
// tree, or any record with the three fields, null where a part is missing):
// the operator's hash, then one step for each part, in the order first,
// second, operand list. `subtree` and `list` give the parts' hashes and are
// called in that order, once each; each part is read just before its call.
template <class Parts, class Subtree = stored_hash, class List = stored_hash>
inline uint32_t node_hash(uint32_t op, const Parts *parts, Subtree subtree = {}, List list = {}) {
  uint32_t hash = op_hash(op);
  if (parts->first) hash = hash_step(hash, subtree(parts->first));
  if (parts->second) hash = hash_step(hash, subtree(parts->second));
  if (parts->operands) hash = hash_step(hash, list(parts->operands));
  return hash;
}
// The parts of a node of one operand, such as the negation of a leaf, for
// its hash.
struct unary_parts {
  const tree *first;  // the operand, or null
  const tree *second = nullptr;
  const formulalist *operands = nullptr;
};
// The hash of an operand list: from 0, one step for each operand, in list
// order; cells without a formula do not count. `operand` gives an operand's
// hash.
template <class Operand = stored_hash>
inline uint32_t operands_hash(const formulalist *list, Operand operand = {}) {
  uint32_t hash = 0;
  for (; list; list = list->next)
    if (list->formula) hash = hash_step(hash, operand(list->formula));
  return hash;
}

// ---------------------------------------------------------------- lookup hashes
// The structural hash fixes the order of operand lists, so it is a fixed
// function of a node's operator and parts, and distinct formulas with one
// structural hash are easy to write. Tables that find equal formulas look
// them up by the structural hash first; where two distinct formulas share
// one, they tell them apart by a fingerprint: a 64-bit hash of the whole
// subtree, mixed with a seed drawn when the process starts, so that no input
// can be written to make fingerprints agree. A fingerprint is computed only
// for formulas whose structural hash a distinct formula already holds, at
// the cost of a walk of the formula, as a comparison that finds it equal
// costs; a look-up never walks a class of formulas with one hash.
extern const uint64_t lookup_seed;
// The seeded mix of one word, for the tables' own hashes of keys.
inline uint64_t lookup_mix(uint64_t word) {
  word ^= lookup_seed;
  word = (word ^ (word >> 30)) * 0xbf58476d1ce4e5b9ull;
  word = (word ^ (word >> 27)) * 0x94d049bb133111ebull;
  return word ^ (word >> 31);
}
inline uint32_t lookup_hash32(uint64_t key) { return static_cast<uint32_t>(lookup_mix(key) >> 32); }
// For the standard containers keyed by structural hashes.
struct lookup_hasher {
  size_t operator()(uint64_t key) const { return static_cast<size_t>(lookup_mix(key)); }
};
// Formulas equal by same_tree have equal fingerprints. The stored hashes of
// operator nodes do not enter it, so that the negation that strong renaming
// describes without building it can be fingerprinted too (see renaming.cpp).
// Iterative: a formula of any depth takes little stack.
uint64_t fingerprint(const tree *t);
// The steps a fingerprint is made of: a leaf's, an operator node's start,
// and one part (the first or second operand, or one cell of the list).
enum fingerprint_part : uint64_t { FIRST_PART = 1, SECOND_PART = 2, LIST_PART = 3 };
inline uint64_t fingerprint_leaf(uint32_t op, uint32_t index) {
  return lookup_mix((uint64_t(op) << 32 | index) + 0x632be59bd9b4e019ull);
}
inline uint64_t fingerprint_start(uint32_t op) { return lookup_mix(uint64_t(op) << 40 | 0x9e37u); }
inline uint64_t fingerprint_step(uint64_t hash, fingerprint_part part, uint64_t operand) {
  return lookup_mix(hash * 0x100000001b3ull + (operand ^ (part << 61)));
}
// A cell without a formula, as a part of a list.
inline constexpr uint64_t EMPTY_CELL_FINGERPRINT = 0x5bd1e995u;

// Operand lists: equality, hashing, order.
int same_tree(tree *a, tree *b);
int same_list(formulalist *a, formulalist *b);
// One node from its operands' stored hashes; stores the node's and its
// operand list's hash. Leaves are left alone.
uint32_t hash_tree(tree *node);
uint32_t hash_list(formulalist *list);
// One node from its operands' stored hashes, taking the list hash stored in
// the head cell as it is; also overwrites a leaf's index. Used on the
// negations that strong renaming registers.
tree *hash_from_stored_parts(tree *node);
// The whole tree, operands first, in one walk: every operator node and
// operand list gets the hash that hash_tree would give it bottom-up.
tree *hash_whole_tree(tree *t);
// The key of the operand order, (op, index) as one number: sorted operand
// lists are ascending in it, and equal formulas have equal keys.
inline uint64_t order_key(const tree *t) { return (uint64_t(t->op) << 32) | t->index; }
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
// The one numbering of fresh propositions, each entered without a name: the
// start proposition (index numprops), those that preprocessing adds (the
// definitions' and the mark of finite traces, right after it), and the
// translation's (after those, from numtemp on, once
// start_translation_propositions has set it).
uint32_t take_start_proposition();
uint32_t take_preprocessing_proposition();
void start_translation_propositions();
uint32_t take_translation_proposition();
// The one watcher of the counts, if any (pure-literal elimination): the
// symbol table calls `count_changed` whenever a proposition's positive or
// negative count changes, and `emptied` when st_Delete has emptied the
// table. None at start; an empty watcher ends the watch.
struct count_watcher {
  void (*count_changed)(uint32_t index);
  void (*emptied)();
};
void watch_counts(count_watcher watcher);
p_node *create_p_node(char *name, uint32_t index);
position *insert_positions(tree *node, position *next);
position *free_positions(position *list);

// ---------------------------------------------------------------- reader
// The input syntaxes, one row each of SEPNF_SYNTAXES, the default first. A
// syntax is a scanner and a grammar of its own; its two ways of reading a
// formula parse it into `root` and return what the grammar's parser returns:
// 0, 1 after a syntax error (counted in `numerrors`), 2 when memory ran out.
struct syntax_reader {
  const char *name;          // the "-syntax" value
  const char *usage_note;    // what the usage text says after the name
  // The formula is `length` bytes at `text`.
  int (*read_text)(const char *text, size_t length);
  // The formula is the stream's content; the stream stays open.
  int (*read_stream)(FILE *stream);
  // A line of a formula list that holds only these characters, or whose
  // first other characters are one of the comment openers, holds no formula.
  const char *line_blanks;
  const char *comment_openers[4];  // places not used are null
};
// The syntax of that name, or null.
const syntax_reader *find_syntax(const char *name);
extern const syntax_reader *const default_syntax;
// Every syntax, the default first.
std::span<const syntax_reader> all_syntaxes();
// The syntaxes as the usage text lists them, names with their notes, the
// default marked, in the order of the table.
const char *syntax_list();
// Tree building shared by the grammars. An and/or chain collects its
// operands in input order; `complete_formula` sorts, links and hashes them
// once, when the chain becomes an operand or the whole formula.
tree *complete_formula(tree *t);
tree *operator_formula(uint32_t op, tree *first, tree *second);
tree *chain_formula(uint32_t op, tree *left, tree *right);
// Frees a formula left on the parser's stack after an error.
void discard_formula(tree *t);
// The input's name in read-error messages: the "-i" file or standard input.
extern const char *input_name;

// ---------------------------------------------------------------- reports and writer
// Whether print_out prints anything at the verbosity of the run.
bool reports_stages();
void print_out(const char *stage);
void print_short();
void print_really_short();
int print_to_file(FILE *stream, tree *t);
const char *op_name(uint32_t op);

// ---------------------------------------------------------------- relabelling
// Under "-relabel" the clause set writes each input name under a short label
// (relabel.cpp), in the style the setting holds.
enum : int32_t { RELABEL_NONE = 0, RELABEL_PNN = 1, RELABEL_ABC = 2 };
// The style of that name: "pnn" (p0, p1, ...) or "abc" (a, b, ..., z, aa,
// ..., never a word of the clause text); RELABEL_NONE for any other name.
int32_t relabel_style(const char *name);
// The labels of the input names, in the order in which the names first
// appear; made again for each clause set written, once the input is read.
void prepare_labels();
const char *label_of(uint32_t index);
// The map: one line "LABEL NAME" per input name, in that order.
void print_relabel_map(FILE *stream);
// Without "-relabel": one line on standard error when an input name is one
// that some provers cannot read (longer than 31 characters, or a word of the
// clause text).
void warn_unreadable_names();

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
  bool ends_line;        // STANDARD_OUTPUT for a formula of a list: a line
                         // break follows the clause set
  bool holds_map;        // the "-relabel_map" file: it takes the map of
                         // names where another takes the clause set
};

// Takes `name` as the output, in place of an earlier one, after checking
// that it can be written; leaves an existing file's content alone. Returns
// 0, or the errno value that tells why it cannot be written.
int choose_output_file(output_file *out, const char *name);
// 1 when the output is the regular file open as descriptor `fd`.
int output_is_file_of(const output_file *out, int fd);
// Gives the output its content: the clause set and ".", or nothing when
// `clause_set` is null; for the map's file, the map in place of the clause
// set. A failed write or close ends the run with status 1.
void write_output_file(output_file *out, tree *clause_set);
// Closes a stream that no run wrote, and forgets the output.
void close_output_file(output_file *out);

// ---------------------------------------------------------------- formula lists
// "-F": a list of formulas, one per line. Worker processes, forked from the
// driver before anything is parsed, translate the formulas one after another
// in process, each exactly as a separate run would, the state of the run
// reset between them; the driver relays each formula's standard output and
// error in list order.
struct formula_list {
  int fd;                // the list; read with read(2) only, never through
                         // stdio, whose exit() in a worker would move the
                         // shared file offset
  const char *name;      // for messages: the file, or "standard input"
  const char *pattern;   // the "-o" value, or null without one
  const char *map_pattern;  // the "-relabel_map" value, or null without one
  int32_t jobs;          // workers
  const syntax_reader *syntax;  // which lines hold no formula
};
// Translates `length` bytes at `text` as the run of that one formula would,
// writing the clause set to `output` (a name from the pattern, "-", or null
// for no output) and the map of names to `map` (likewise); returns the run's
// status, unless a failure ends the run through end_run.
using translate_formula = int (*)(const char *text, size_t length, const char *output,
                                  const char *map);
// Translates every formula of the list and ends the run: status 0 when every
// formula was translated, else the status of the first that was not.
[[noreturn]] void translate_list(const formula_list *list, translate_formula translate);

// ---------------------------------------------------------------- preprocessing
tree *linearise(tree *node, int polarity);
// The pipeline of the passes below, as the options ask (input_preprocessing.cpp).
tree *input_preprocessing(tree *t);
void do_constant_propagation();
void do_truth_propagation(tree *occurrence, tree *parent);
void do_falsity_propagation(tree *occurrence, tree *parent);
// One sweep of each constant, going on from what the last sweep knew.
void sweep_constants();
void do_ple();
// Every occurrence of the proposition in that polarity (1 or -1) becomes the
// constant, as pure-literal elimination rewrites them.
void occurrences_to_constant(p_node *symbol, int polarity, uint32_t constant);
tree *get_prenex(tree *node);
// A prenex pass over the whole formula, whose constants are those the
// symbol table holds.
tree *prenex_whole_formula(tree *formula);
tree *get_antiprenex(tree *node);
// Pure-literal elimination is over, or the symbol table it watched is
// emptied: its change log goes, and the next pass looks at every
// proposition (pure_literals.cpp).
void stop_count_changes();

// ---------------------------------------------------------------- incremental rounds
// What the rounds of the preprocessing pipeline keep from one round to the
// next (see incremental.cpp). Passes report their changes here; nothing here
// calls into a pass.

// Reports of changes. A node rewritten in its own record, between two
// simplifications or during a sweep:
void rewritten(tree *node);
// The first operand of a list leaves it (sort_operands put it there); the
// operand's record is the caller's.
void first_operand_leaves(tree *owner);
// A list node whose operands are rewritten or leave it for good; a freed
// node is forgotten through key_node.
void forget_order_of(tree *owner);

// Any other pass rewrites the tree without telling: each of these ends one
// part of what is known.
void forget_list_order();
void forget_constant_cells();
void simp_forget(tree *root);
// Everything known from one run to the next: the rounds of a new run start
// from nothing.
void forget_rounds();

// The marks of the simplification (simp_marks). A node is settled in
// polarity p when simplifying it again in that polarity would change nothing
// (a leaf is settled in the polarity it holds). Inline, as simplification
// asks at every node.
enum : uint16_t { SETTLED = 1, LIST_KEPT = 2 };
inline bool settled_as(const tree *node, int p) {
  if (!node) return true;
  if (node->polarity != p) return false;
  return node->op == CONSTANT || node->op == PROPOSITION || (node->simp_marks & SETTLED);
}
void simp_round_starts();
// A node simplification is about to walk again: its marks end, and the
// order known of its list.
void reopen(tree *node);
// A node a rule made in place of another: it carries no mark.
void unmark(tree *node);
// A node simplification has finished, settled or not; a list node whose
// list is as the list simplifier leaves it, with every operand settled.
inline void note_simplified(tree *node, bool settled) { node->simp_marks = settled ? SETTLED : 0; }
void note_list_kept(tree *node);
// A kept list that has only lost operands since is settled again, its hash
// updated; false when that is not the case.
bool shrunk_list_settles(tree *node, int p);
// Whether any operand was reported changed since its kept list was last
// simplified.
bool operands_reported_changed();

// The sorted lists and the sweeps of constant propagation. sort_operands
// leaves an operand list as a stable sort would, keeping its index when it is
// long. A sweep visits the occurrences of one constant newest first, skipping
// those whose visit would change nothing. Where the visits are reported
// (`reported`), every occurrence is visited; where they are not, the sweep
// sets aside the constants that wait behind the first operand of a sorted
// list until they may act.
void sort_operands(tree *owner);
struct constant_sweep {
  uint32_t constant;
  uint64_t bound;   // the ages still to visit are below it
  bool sets_aside;  // the visits are not reported
};
constant_sweep start_constant_sweep(uint32_t constant, bool reported);
// The next occurrence to visit, or null when the sweep is over.
tree *next_constant_occurrence(constant_sweep &sweep);

// ---------------------------------------------------------------- definitions
// Under "-define" a rule that would copy a subformula that is not a literal
// names it by a fresh proposition instead (see definitions.cpp). The fresh
// propositions of definitions come right after the start proposition;
// `numdefinitions` counts them. `defining` holds while the preprocessing
// passes make definitions.
extern uint32_t numdefinitions;
extern bool defining;
// When set, each definition is noted here as it is made: the proposition and
// a private, unregistered copy of the formula it stands for (its value at
// every moment is one the proposition can take). Null in a run; the tests of
// the translation's meaning set it.
struct definition_note {
  uint32_t symbol;
  tree *meaning;
};
extern std::vector<definition_note> *definition_log;
// Before linearisation: every operand of a double implication that is not a
// literal gives its place to a fresh proposition d, and the formula becomes
// its conjunction with □(d ↔ φ) for each.
tree *define_iff_operands(tree *formula);
// Whether a rule that would write the formula `copies` more times should
// name it instead: it is not a literal, and those copies would cost more
// than a definition (they are large, or a rule copies within them).
bool pays_to_define(const tree *formula, size_t copies);
// Replaces a formula that occurs positively: returns a new occurrence of a
// fresh proposition d, registered with the polarity given, and keeps □(¬d ∨
// formula) waiting for conjoin_definitions.
tree *define_positive(tree *formula, int polarity);
// The formula in conjunction with the definitions waiting, each first
// brought into form by `settle` when one is given.
tree *conjoin_definitions(tree *formula, tree *(*settle)(tree *));
// After simplification: each defined proposition used in one polarity only
// becomes the constant that makes its uses true, and one whose definition
// became false, a literal or a formula cheaper to copy than to define is
// replaced by it, its definition gone. Returns whether the formula changed.
bool settle_definitions();
// The run's definitions are forgotten: the next run makes its own.
void forget_definitions();

// ---------------------------------------------------------------- finite traces
// Under "-finite": the formula over finite traces as a formula over infinite
// words, relativised to a fresh proposition that marks the trace (see
// finite_traces.cpp).
tree *relativise_to_finite(tree *formula);

// ---------------------------------------------------------------- normal forms
tree *get_nnf(tree *node, int polarity);
uint32_t neg_op(uint32_t op);
tree *get_simp(tree *node, int polarity);
// The pipeline's simplification: subtrees unchanged since the last one are
// not walked again (see incremental.cpp).
tree *simplify_round(tree *root);
// A simplification rule at one node: `applies` says whether it rewrites the
// node as it stands, `apply` rewrites it and returns true when the node needs
// another pass. Each operator has a table of them, tried in order. `name`
// is the law's short name, which no other rule has; the tests know the rule
// by it.
struct simp_rule {
  const char *name;
  bool (*applies)(const tree *node);
  bool (*apply)(tree *node);
};
std::span<const simp_rule> simp_rules_of(uint32_t op);
// Whether the first rule of the node's operator that applies replaces the
// node by its operand, counting one step (□□φ = □φ, ◇□◇φ = □◇φ, ...).
bool simp_takes_operand(const tree *node);
// The settled test at one node: its operator has rules and none applies.
bool rules_done(const tree *node);
formulalist *simplify_list(formulalist *list, uint32_t op);
formulalist *flatten(formulalist *cell, uint32_t op);
// Whether an operand of the list equals the formula; whether one is its
// complement: its negation, what it negates, and for ○φ also ○¬φ, for ○¬φ
// also ○φ.
int occurs_in(tree *formula, formulalist *list);
int complement_occurs_in(tree *formula, formulalist *list);

// ---------------------------------------------------------------- renaming
// The renaming table's entries, in order of insertion; empty at start. An
// entry may move when another is added. The vector is never destroyed, as
// what it leads to lives until exit.
extern large_vector<ren_entry> &renaming_table;
// The symbol table's entries by index, null where an index has none.
extern large_vector<p_node *> &st_index;
// The entry of the key (op, index), or null.
ren_entry *find_ren_entry(uint32_t op, uint32_t index);
int rename_formula(tree *formula, formulalist **list);
int insert_renaming_table(const uint32_t key[2], tree *formula, formulalist **list);
int add_renaming(int symbol, tree *formula, formulalist **list);
void add_definition(int symbol, tree *formula, formulalist **list);
void print_ren_hash();
void clean_ren_hash();

// ---------------------------------------------------------------- clauses
// The shapes of clauses, the clause list and the finishing of clauses into
// disjunctions (clauses.cpp).
int is_next_literal(tree *t);
int is_sometime_clause(tree *t);
// An operand that may stand in a literal disjunction as it is: a
// proposition or a constant, or a negation or next over a literal.
int is_plain_disjunct(tree *t);
int is_disjunction_literal_next(tree *t);
int is_clause(tree *t);
int in_form(tree *t);
int check_clause(tree *t);
tree *create_clause(tree *antecedent, uint32_t op, tree *consequent);
formulalist *insert_clause_list(tree *formula, formulalist *list);
tree *remove_clause_list(formulalist **list);
formulalist *move_clause_list(formulalist **source, formulalist *target);
formulalist *simplify_constants_clause(formulalist *list);
formulalist *remove_constants_clause(formulalist *list);
// The implication of a clause □(A → B) turned, in its own record, into the
// sorted disjunction of its literals.
void to_disjunction(tree *implication);
formulalist *get_disjunctions(formulalist *list);

// ---------------------------------------------------------------- SNF
// The translation's rules (snf.cpp).
tree *get_snf(tree *t);
void get_snf_list(formulalist *list);

// What the translation releases, and when (snf_release.cpp). A node that a
// rule made to stand for `source` in its clauses goes once the clauses hold
// their copies; a disjunction that renamed_disjunction made goes with the
// stand-ins among its operands.
void release_stand_in(tree *made, tree *source);
void release_disjunction(tree *made, tree *source);
// The clause u with a consequent of its own, which it may rewrite.
tree *with_own_consequent(tree *u);
// Whether a translated formula's consequent goes with it.
bool releases_consequents();
// A pending formula u, once its rule has run; `own_consequent` is what its
// pending cell said it owns.
void release_translated(tree *u, const tree *own_consequent);

// ---------------------------------------------------------------- compact clause set
// Below verbosity 5 no report shows the clause trees or the occurrences they
// register, so the driver sets `compact_clauses` and the translation then
// finishes each clause as soon as it is emitted (the step get_disjunctions
// does for the whole list), keeps it as a few words and releases its tree.
// The clause set stays the same, text for text: get_snf returns an empty
// TAND node, `compact_set.root`, which the writer recognises and replaces by
// the clauses kept here, newest first.
extern int32_t compact_clauses;

// A literal of a finished clause in one word: the symbol index above the
// shape bits. A negation, and a next or sometime over the literal, are shape
// bits; a constant leaf is one too. Other literals (deeper nestings, indexes
// too large) leave their clause a tree.
enum : uint32_t {
  LITERAL_NOT = 1,
  LITERAL_NEXT = 2,
  LITERAL_SOMETIME = 4,
  LITERAL_CONSTANT = 8,
  LITERAL_SHAPE_BITS = 4,
};
// The last word of every clause record: what the record holds, above the
// two kind bits. A clause under always, or the initial clause, holds its
// literal count and that many literal words before this one; a clause kept
// as a tree holds its number in `compact_clause_set::trees`.
enum : uint32_t { CLAUSE_ALWAYS = 1, CLAUSE_TREE = 2, CLAUSE_KIND_BITS = 2 };

// Records are never split between blocks.
struct clause_block {
  clause_block *older;
  uint32_t *words;
  size_t used;
  size_t capacity;
};

struct compact_clause_set {
  clause_block *newest;       // owned blocks, newest first
  std::vector<tree *> trees;  // owned clauses of shapes the words do not cover
  tree *root;                 // the node get_snf returned for this set
};
extern compact_clause_set compact_set;

// A clause joins the compact clause set (compact_clauses.cpp).
void keep_compact_clause(tree *clause);

#endif

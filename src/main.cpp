// Driver: reads the command line, parses the formula, then runs every stage,
// on a thread whose stack is sized from the depth of the formula read when
// the stack in use may be too small for it. With "-F" it hands a list of
// formulas to translate_list, whose workers run the same pipeline for each
// formula in turn.
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>

#include "sepnf.h"

namespace {

// Exit statuses besides 0 (success), 1 (bad command line, out of memory,
// failed output) and 2 (unreadable input).
constexpr int SYNTAX_ERROR_STATUS = 3;

// Where the formula comes from and where the clause set goes.
struct run_setup {
  FILE *input_file;      // stream of the last "-i", null without one
  char *formula_text;    // the last "-f" text, or a formula of the list;
                         // null without one
  size_t formula_length;
  output_file output;    // the last "-o"
  output_file map;       // the last "-relabel_map"; without one, the map
                         // goes to standard error
  const syntax_reader *syntax;  // the last "-syntax", or the default
  bool lists;            // "-F" is on the command line
  FILE *list_file;       // stream of the last "-F" file, never read itself
  formula_list list;     // the last "-F", its "-o" pattern and "-j"
};

// The most formulas "-j" translates at a time.
constexpr long MOST_JOBS = 128;

// The stages recurse over the depth of the formula; let the stack grow as
// far as the hard limit allows.
void raise_stack_limit() {
  struct rlimit limit;
  getrlimit(RLIMIT_STACK, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_STACK, &limit);
}

[[noreturn]] void command_line_error(const char *format, const char *argument) {
  printf(format, argument);
  exit(1);
}

[[noreturn]] void input_error(const char *name) {
  if (errno == ENOENT) command_line_error("\n Input file not found: %s\n", name);
  fprintf(stderr, "\n Unable to read input file: %s: %s\n", name, strerror(errno ? errno : EIO));
  exit(2);
}

// Opens the "-i" file. A folder opens like a file but cannot be read, so it
// is refused here, before anything else happens.
FILE *open_input(const char *name) {
  errno = 0;
  FILE *stream = fopen(name, "r");
  if (!stream) input_error(name);
  struct stat status;
  if (fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode)) {
    errno = EISDIR;
    input_error(name);
  }
  return stream;
}

// ---------------------------------------------------------------- option handlers
// The table of options in sepnf.h names these.

// "-f" and "-i" name the one formula of a run; a list has its own.
void refuse_with_list(const run_setup *setup, const char *option) {
  if (setup->lists) command_line_error("\n Option cannot be used with -F: %s\n", option);
}

void take_input_file(run_setup *setup, const char *value) {
  refuse_with_list(setup, "-i");
  if (setup->input_file) fclose(setup->input_file);
  setup->input_file = open_input(value);
  input_name = value;
}

// With a list, "-o" is a pattern that names one file per formula, or "-".
void check_pattern(const char *value) {
  if (strcmp(value, "-") && !strstr(value, "%L") && !strstr(value, "%N"))
    command_line_error("\n Output pattern has neither %%L nor %%N: %s\n", value);
}

void take_output_pattern(run_setup *setup, const char *value) {
  check_pattern(value);
  setup->list.pattern = value;
}

// Chooses the file as `out`, checked at once; 0, or 1 after the message.
int open_output(output_file *out, const char *name) {
  int error = choose_output_file(out, name);
  if (!error) return 0;
  printf("\n Unable to open output file: %s: %s\n", name, strerror(error));
  return 1;
}

void take_output_file(run_setup *setup, const char *value) {
  if (setup->lists) return take_output_pattern(setup, value);
  if (open_output(&setup->output, value)) exit(1);
}

// The map of names, checked at once as the clause set's file is; with a
// list, a pattern as "-o" is.
void take_map_file(run_setup *setup, const char *value) {
  if (setup->lists) {
    check_pattern(value);
    setup->list.map_pattern = value;
    return;
  }
  if (open_output(&setup->map, value)) exit(1);
}

void take_formula_text(run_setup *setup, const char *value) {
  refuse_with_list(setup, "-f");
  free(setup->formula_text);
  setup->formula_text = copy_text(value);
  setup->formula_length = strlen(value);
}

void take_formula_list(run_setup *setup, const char *value) {
  if (setup->list_file) fclose(setup->list_file);
  setup->list_file = nullptr;
  if (!strcmp(value, "-")) {
    setup->list.fd = STDIN_FILENO;
    setup->list.name = "standard input";
  } else {
    // Only the descriptor is read, never the stream (see formula_list).
    setup->list_file = open_input(value);
    setup->list.fd = fileno(setup->list_file);
    setup->list.name = value;
  }
}

void take_jobs(run_setup *setup, const char *value) {
  if (!setup->lists) command_line_error("\n Option requires -F: %s\n", "-j");
  char *end;
  errno = 0;
  long jobs = strtol(value, &end, 10);
  if (!isdigit(static_cast<unsigned char>(value[0])) || *end || errno || jobs < 1 ||
      jobs > MOST_JOBS)
    command_line_error("\n Invalid number of jobs: %s\n", value);
  setup->list.jobs = static_cast<int32_t>(jobs);
}

void take_syntax(run_setup *setup, const char *value) {
  setup->syntax = find_syntax(value);
  if (!setup->syntax) command_line_error("\n Unknown syntax: %s\n", value);
}

void take_verbosity(run_setup *, const char *value) {
  verbose = static_cast<int32_t>(strtol(value, nullptr, 10));
}

#define SEPNF_USAGE_LINES(option, trial, usage, ...) usage
const char USAGE[] =
    "Usage: sepnf [options]\n"
    "Translates one LTL formula into a clause set in separated normal form.\n"
    "The formula is the -f text, else the -i file, else standard input; with\n"
    "-F, each line of a list is a formula, translated as a run of its own. The\n"
    "clause set is written only with -o: to the file, or with -o - to standard\n"
    "output. Reports go to standard output, errors to standard error.\n"
    "\n"
    SEPNF_OPTIONS(SEPNF_NO_ROW, SEPNF_USAGE_LINES, SEPNF_USAGE_LINES, SEPNF_USAGE_LINES)
    "\n"
    "Exit status: 0 success, 1 bad command line, lack of memory or failed\n"
    "output, 2 unreadable input, 3 syntax error. See sepnf(1).\n";
#undef SEPNF_USAGE_LINES

// The usage text, with the syntaxes of the syntax table in place of
// "{syntaxes}".
void print_usage() {
  const char *const mark = "{syntaxes}";
  const char *list = strstr(USAGE, mark);
  fwrite(USAGE, 1, list - USAGE, stdout);
  fputs(syntax_list(), stdout);
  fputs(list + strlen(mark), stdout);
}

void print_version() { puts("sepnf " SEPNF_VERSION); }

// ---------------------------------------------------------------- command line

// Options without a value set their settings at once. Returns 0 for an
// option that is not such a flag.
int set_flag(const char *option) {
#define SEPNF_SET_FLAG(name, trial, usage, ...) \
  if (!strcmp(option, name)) {                  \
    __VA_ARGS__;                                \
    return 1;                                   \
  }
  SEPNF_OPTIONS(SEPNF_NO_ROW, SEPNF_SET_FLAG, SEPNF_NO_ROW, SEPNF_NO_ROW)
#undef SEPNF_SET_FLAG
  return 0;
}

int takes_value(const char *option) {
#define SEPNF_IS_VALUE_OPTION(name, trial, usage, handler) \
  if (!strcmp(option, name)) return 1;
  SEPNF_OPTIONS(SEPNF_NO_ROW, SEPNF_NO_ROW, SEPNF_IS_VALUE_OPTION, SEPNF_NO_ROW)
#undef SEPNF_IS_VALUE_OPTION
  return 0;
}

// An option for which takes_value holds, with the argument after it,
// whatever that says, as its value.
void set_value(run_setup *setup, const char *option, const char *value) {
#define SEPNF_SET_VALUE(name, trial, usage, handler) \
  if (!strcmp(option, name)) {                       \
    handler(setup, value);                           \
    return;                                          \
  }
  SEPNF_OPTIONS(SEPNF_NO_ROW, SEPNF_NO_ROW, SEPNF_SET_VALUE, SEPNF_NO_ROW)
#undef SEPNF_SET_VALUE
}

// "-h", "--help" and "--version" answer at once and end the run. Returns 0
// for any other option.
int answer_question(const char *option) {
#define SEPNF_ANSWER(name, trial, usage, handler) \
  if (!strcmp(option, name)) {                    \
    handler();                                    \
    exit(0);                                      \
  }
  SEPNF_OPTIONS(SEPNF_NO_ROW, SEPNF_NO_ROW, SEPNF_NO_ROW, SEPNF_ANSWER)
#undef SEPNF_ANSWER
  return 0;
}

// The stream the formula is read from: the "-i" file unless "-f" wins, or
// standard input; null when the "-f" text is read.
FILE *input_stream(const run_setup *setup) {
  if (setup->formula_text) return nullptr;
  return setup->input_file ? setup->input_file : stdin;
}

// "-relabel" takes the argument after it as its style when that names one:
// a style's name is no option, so no command line that means something
// else reads differently. Returns the number of arguments taken.
int take_relabel_style(const char *option, const char *next) {
  if (strcmp(option, "-relabel") || !next || relabel_style(next) == RELABEL_NONE) return 0;
  relabel = relabel_style(next);
  return 1;
}

// Whether "-F" is one of the options (not the value of another): options
// that depend on it are read accordingly wherever they stand.
bool names_a_list(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "-F")) return true;
    if (takes_value(argv[i])) ++i;
  }
  return false;
}

void read_command_line(run_setup *setup, int argc, char **argv) {
  setup->lists = names_a_list(argc, argv);
  setup->list.jobs = 1;
  setup->map.holds_map = true;
  setup->syntax = default_syntax;
  for (int i = 1; i < argc; ++i) {
    const char *option = argv[i];
    if (takes_value(option)) {
      if (i + 1 == argc) command_line_error("\n Option requires a value: %s\n", option);
      set_value(setup, option, argv[++i]);
    } else if (set_flag(option)) {
      i += take_relabel_style(option, i + 1 < argc ? argv[i + 1] : nullptr);
    } else if (!answer_question(option)) {
      command_line_error("\n Unknown flag: %s\n", option);
    }
  }
  if (!relabel && (setup->map.name || setup->list.map_pattern))
    command_line_error("\n Option requires -relabel: %s\n", "-relabel_map");
  if (setup->lists) return;
  // Replacing the file that is still to be read would lose the formula.
  FILE *input = input_stream(setup);
  for (const output_file *out : {&setup->output, &setup->map})
    if (input && output_is_file_of(out, fileno(input)))
      command_line_error("\n Input and output are the same file: %s\n", out->name);
}

// Reads the formula into `root`. Returns 0, or the status that ends the
// run: a syntax error's own, or that of an exhausted parser stack, as of
// every other lack of memory.
int parse(run_setup *setup) {
  int result = setup->formula_text
                   ? setup->syntax->read_text(setup->formula_text, setup->formula_length)
                   : setup->syntax->read_stream(input_stream(setup));
  if (!setup->formula_text && setup->input_file) fclose(setup->input_file);
  setup->input_file = nullptr;
  print_out("Parsing");
  if (result == 2) return 1;
  if (numerrors != 0) return SYNTAX_ERROR_STATUS;
  return 0;
}

// The deep recursive walks touch their stack once, level by level; on a
// thread's own stack, advised for 2 MiB pages, that costs one fault per
// 2 MiB instead of one per 4 KiB page (see large_block). The guard page
// below the stack is left as it is.
void advise_huge_stack() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
  void *low;
  size_t size;
  if (pthread_attr_getstack(&attributes, &low, &size) == 0) {
    const uintptr_t huge = uintptr_t(2) << 20;
    uintptr_t begin = (reinterpret_cast<uintptr_t>(low) + huge - 1) & ~(huge - 1);
    uintptr_t end = (reinterpret_cast<uintptr_t>(low) + size) & ~(huge - 1);
    if (begin < end) madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
  }
  pthread_attr_destroy(&attributes);
}

// The clause set, and beside it the map of names or the warning about names
// that some provers cannot read; none of these without an output.
void write_clause_set(run_setup *setup) {
  if (setup->output.kind == NO_OUTPUT) return;
  if (!relabel) warn_unreadable_names();
  write_output_file(&setup->output, root);
  if (!relabel) return;
  if (setup->map.kind == NO_OUTPUT) print_relabel_map(stderr);
  write_output_file(&setup->map, root);
}

// Everything after the parse; returns the status of the run, unless a
// failure ends it through end_run.
int run(run_setup *setup) {
  choose_fresh_prefix();
  if (finite_traces) {
    root = relativise_to_finite(root);
    print_out("FINITE");
  }
  if (define_copies) root = define_iff_operands(root);
  root = linearise(root, 1);
  print_out("Linearise");
  root = input_preprocessing(root);
  numpropsple = countprops();
  if (ppi_only) {
    write_output_file(&setup->output, nullptr);
    write_output_file(&setup->map, nullptr);
    return 0;
  }
  // The reports at verbosity 5 and 6 show the clause trees and the
  // occurrences they register; below that the clauses may be kept compact.
  compact_clauses = verbose != 5 && verbose != 6;
  root = get_snf(root);
  print_out("SNF");
  write_clause_set(setup);
  if (verbose == 1) print_really_short();
  return 0;
}

void *run_on_own_stack(void *argument) {
  advise_huge_stack();
  return reinterpret_cast<void *>(static_cast<intptr_t>(run(static_cast<run_setup *>(argument))));
}

// The deepest recursive walks take at most about 100 bytes per level read
// (300 under AddressSanitizer), also where a stage makes the formula
// deeper; the rest is margin.
#if SEPNF_ADDRESS_SANITIZER && defined(__OPTIMIZE__)
constexpr size_t BYTES_PER_LEVEL = 2048;
#elif SEPNF_ADDRESS_SANITIZER
constexpr size_t BYTES_PER_LEVEL = 8192;  // unoptimised frames with red zones
#else
constexpr size_t BYTES_PER_LEVEL = 512;
#endif

// Stack for the stages: a fixed part, and room for every level of the
// formula in the deepest recursive walk. Reserving no more than that keeps
// a run within an address-space limit a little above the memory it
// actually uses.
size_t stack_size_for(size_t depth) {
  const size_t fixed = size_t(64) << 20;
  return fixed + depth * BYTES_PER_LEVEL;
}

// The stack the main thread may count on: its limit, raised at start, but
// no more than 8 MiB, beyond which it may meet other mappings.
size_t stack_room() {
  struct rlimit limit;
  size_t room = size_t(8) << 20;
  if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur < room) room = limit.rlim_cur;
  return room;
}

// Whether the stages of a formula of this depth fit, with a wide margin, in
// the stack of the thread that read it. Most formulas are shallow, and a
// thread of their own, with its stack's first touches, would cost more than
// their whole translation.
bool fits_stack_in_use(size_t depth) {
  static const size_t room = stack_room();  // the limit stays as raised at start
  const size_t margin = size_t(1) << 20;
  return margin + depth * BYTES_PER_LEVEL <= room / 2;
}

// Runs the stages for a formula of the given depth: on the thread in use
// when it fits, else on a thread with a stack for it (only the pages touched
// are committed), halving the request while the system refuses it. If no
// such thread can be had, the run goes on on the main thread, whose stack
// may grow up to the raised limit.
int run_on_sized_stack(run_setup *setup, size_t depth) {
  if (fits_stack_in_use(depth)) return run(setup);
  const size_t smallest = size_t(16) << 20;
  for (size_t size = stack_size_for(depth); size >= smallest; size /= 2) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) break;
    pthread_t thread;
    int created = pthread_attr_setstacksize(&attributes, size) == 0 &&
                  pthread_create(&thread, &attributes, run_on_own_stack, setup) == 0;
    pthread_attr_destroy(&attributes);
    if (created) {
      void *status;
      pthread_join(thread, &status);
      return static_cast<int>(reinterpret_cast<intptr_t>(status));
    }
  }
  return run(setup);
}

run_setup setup;

// The whole run of one formula; returns its status.
int translate_one() {
  int status = parse(&setup);
  return status ? status : run_on_sized_stack(&setup, tree_depth(root));
}

// A formula of a list: the run that "-f TEXT -o OUTPUT" with the other
// options of the command line would be. Returns its status.
int translate_list_formula(const char *text, size_t length, const char *output, const char *map) {
  setup.formula_text = const_cast<char *>(text);
  setup.formula_length = length;
  int status = 0;
  if (output) {
    status = open_output(&setup.output, output);
    setup.output.ends_line = true;  // only standard output takes it
  }
  if (map && status == 0) status = open_output(&setup.map, map);
  if (status == 0) status = translate_one();
  close_output_file(&setup.output);
  close_output_file(&setup.map);
  return status;
}

}  // namespace

int main(int argc, char **argv) {
  // Library containers report exhausted memory like every other allocation.
  std::set_new_handler(out_of_memory);
  raise_stack_limit();
  read_command_line(&setup, argc, argv);
  if (setup.lists) {
    setup.list.syntax = setup.syntax;
    translate_list(&setup.list, translate_list_formula);
  }
  return translate_one();
}

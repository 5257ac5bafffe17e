// Driver: reads the command line, then parses the formula and runs every
// stage on a thread whose stack is large enough for the deepest formulas.
#include <pthread.h>
#include <sys/resource.h>

#include <cstring>
#include <new>

#include "sepnf.h"

namespace {

// Where the formula comes from and where the clause set goes.
struct run_setup {
  FILE *input_file;      // stream of the last "-i", null without one
  char *formula_text;    // copy of the last "-f" text, null without one
  FILE *output_file;     // stream of the last "-o", null without one
};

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

char *copy_text(const char *text) {
  size_t length = strlen(text) + 1;
  char *copy = static_cast<char *>(safe_malloc(length));
  memcpy(copy, text, length);
  return copy;
}

// Options without a value; each sets flags at once. Returns 0 for an
// unknown option.
int set_flag(const char *option) {
  if (!strcmp(option, "-ple")) ple = 1;
  else if (!strcmp(option, "-simp")) simp = 1;
  else if (!strcmp(option, "-prenex")) prenex = 1;
  else if (!strcmp(option, "-aprenex")) antiprenex = 1;
  else if (!strcmp(option, "-isnf")) improved_snf = 1;
  else if (!strcmp(option, "-time_stamp")) time_stamp = 1;
  else if (!strcmp(option, "-ppi_only")) ppi_only = 1;
  else if (!strcmp(option, "-reuse_renaming")) {
    normal_renaming = 0;
    reuse_renaming = 1;
    strong_renaming = 0;
  } else if (!strcmp(option, "-strong_renaming")) {
    normal_renaming = 0;
    reuse_renaming = 0;
    strong_renaming = 1;
  } else if (strcmp(option, "-ruletracker") && strcmp(option, "-printsnf")) {
    return 0;
  }
  return 1;
}

int takes_value(const char *option) {
  return !strcmp(option, "-i") || !strcmp(option, "-o") || !strcmp(option, "-f") ||
         !strcmp(option, "-v") || !strcmp(option, "-snf");
}

// Options with a value; `value` is the next argument, whatever it says.
void set_value(run_setup *setup, const char *option, const char *value) {
  if (!strcmp(option, "-i")) {
    setup->input_file = fopen(value, "r");
    if (!setup->input_file) command_line_error("\n Input file not found: %s\n", value);
  } else if (!strcmp(option, "-o")) {
    setup->output_file = fopen(value, "w");
    if (!setup->output_file) command_line_error("\n Unable to open output file: %s\n", value);
  } else if (!strcmp(option, "-f")) {
    free(setup->formula_text);
    setup->formula_text = copy_text(value);
  } else {
    verbose = static_cast<int32_t>(strtol(value, nullptr, 10));
  }
}

void read_command_line(run_setup *setup, int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    const char *option = argv[i];
    if (takes_value(option)) {
      if (i + 1 == argc) command_line_error("\n Option requires a value: %s\n", option);
      set_value(setup, option, argv[++i]);
    } else if (!set_flag(option)) {
      command_line_error("\n Unknown flag: %s\n", option);
    }
  }
}

void parse(const run_setup *setup) {
  if (setup->formula_text) yy_scan_string(setup->formula_text);
  else if (setup->input_file) yyin = setup->input_file;
  yyparse();
  if (!setup->formula_text && setup->input_file) fclose(setup->input_file);
  yylex_destroy();
  print_out("Parsing");
}

void write_clause_set(FILE *stream) {
  print_to_file(stream, root);
  fputc('.', stream);
  fclose(stream);
}

// The whole run after the command line; every way out is an exit().
void *run(void *argument) {
  const run_setup *setup = static_cast<const run_setup *>(argument);
  parse(setup);
  if (numerrors != 0) exit(0);
  choose_fresh_prefix();
  root = linearise(root, 1);
  print_out("Linearise");
  root = input_preprocessing(root);
  numpropsple = countprops();
  if (ppi_only) exit(0);
  numtemp = numprops + 1;
  root = get_snf(root);
  print_out("SNF");
  if (setup->output_file) write_clause_set(setup->output_file);
  if (verbose == 1) print_really_short();
  exit(0);
}

// Runs `run` on a thread with a stack of several GiB (only the pages touched
// are committed), halving the request while the system refuses it. If no
// such thread can be had, the run goes on on the main thread.
void run_on_large_stack(run_setup *setup) {
  const size_t smallest = size_t(64) << 20;
  for (size_t size = size_t(16) << 30; size >= smallest; size /= 2) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) break;
    pthread_t thread;
    int created = pthread_attr_setstacksize(&attributes, size) == 0 &&
                  pthread_create(&thread, &attributes, run, setup) == 0;
    pthread_attr_destroy(&attributes);
    if (created) {
      pthread_join(thread, nullptr);
      return;
    }
  }
  run(setup);
}

}  // namespace

int main(int argc, char **argv) {
  // Library containers report exhausted memory like every other allocation.
  std::set_new_handler(out_of_memory);
  raise_stack_limit();
  static run_setup setup{};
  read_command_line(&setup, argc, argv);
  run_on_large_stack(&setup);
  return 0;
}

// Driver: reads the command line, parses the formula, then runs every stage
// on a thread whose stack is sized from the depth of the formula read.
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "sepnf.h"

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

namespace {

// Exit statuses besides 0 (success), 1 (bad command line, out of memory,
// failed output) and 2 (unreadable input).
constexpr int SYNTAX_ERROR_STATUS = 3;

// Where the formula comes from and where the clause set goes.
struct run_setup {
  FILE *input_file;      // stream of the last "-i", null without one
  char *formula_text;    // copy of the last "-f" text, null without one
  output_file output;    // the last "-o"
  bool common_syntax;    // the last "-syntax" chose the common LTL syntax
};

// The stages recurse over the depth of the formula; let the stack grow as
// far as the hard limit allows.
void raise_stack_limit() {
  struct rlimit limit;
  getrlimit(RLIMIT_STACK, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_STACK, &limit);
}

const char USAGE[] =
    "Usage: sepnf [options]\n"
    "Translates one LTL formula into a clause set in separated normal form.\n"
    "The formula is the -f text, else the -i file, else standard input. The\n"
    "clause set is written only with -o: to the file, or with -o - to standard\n"
    "output. Reports go to standard output, errors to standard error.\n"
    "\n"
    "  -f TEXT            the formula is TEXT\n"
    "  -i FILE            read the formula from FILE\n"
    "  -o FILE            write the clause set to FILE when the run succeeds\n"
    "  -o -               write the clause set to standard output\n"
    "  -syntax NAME       input syntax: native (the default) or common LTL\n"
    "  -v N, -snf N       verbosity: 0 silent, 1 statistics line, 2 to 6 reports\n"
    "  -ple               pure-literal elimination\n"
    "  -simp              simplification and constant propagation\n"
    "  -prenex            move temporal operators outwards\n"
    "  -aprenex           move temporal operators inwards\n"
    "  -isnf              improved start: [](start -> [] f) becomes [](true -> f)\n"
    "  -reuse_renaming    equal subformulas share one renaming proposition\n"
    "  -strong_renaming   negations of renamed formulas share it too\n"
    "  -time_stamp        stage reports end with the time of day\n"
    "  -ppi_only          stop after preprocessing; no clause set\n"
    "  -ruletracker       accepted, no effect\n"
    "  -printsnf          accepted, no effect\n"
    "  -h, --help         print this text and exit\n"
    "  --version          print the version and exit\n"
    "\n"
    "Exit status: 0 success, 1 bad command line, lack of memory or failed\n"
    "output, 2 unreadable input, 3 syntax error. See sepnf(1).\n";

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

// "-h", "--help" and "--version" answer at once and end the run.
int answer_question(const char *option) {
  if (!strcmp(option, "-h") || !strcmp(option, "--help")) fputs(USAGE, stdout);
  else if (!strcmp(option, "--version")) puts("sepnf " SEPNF_VERSION);
  else return 0;
  exit(0);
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
         !strcmp(option, "-v") || !strcmp(option, "-snf") || !strcmp(option, "-syntax");
}

// Options with a value; `value` is the next argument, whatever it says.
void set_value(run_setup *setup, const char *option, const char *value) {
  if (!strcmp(option, "-i")) {
    if (setup->input_file) fclose(setup->input_file);
    setup->input_file = open_input(value);
    input_name = value;
  } else if (!strcmp(option, "-o")) {
    int error = choose_output_file(&setup->output, value);
    if (error) {
      printf("\n Unable to open output file: %s: %s\n", value, strerror(error));
      exit(1);
    }
  } else if (!strcmp(option, "-f")) {
    free(setup->formula_text);
    setup->formula_text = copy_text(value);
  } else if (!strcmp(option, "-syntax")) {
    if (!strcmp(value, "native")) setup->common_syntax = false;
    else if (!strcmp(value, "common")) setup->common_syntax = true;
    else command_line_error("\n Unknown syntax: %s\n", value);
  } else {
    verbose = static_cast<int32_t>(strtol(value, nullptr, 10));
  }
}

// The stream the formula is read from: the "-i" file unless "-f" wins, or
// standard input; null when the "-f" text is read.
FILE *input_stream(const run_setup *setup) {
  if (setup->formula_text) return nullptr;
  return setup->input_file ? setup->input_file : stdin;
}

void read_command_line(run_setup *setup, int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    const char *option = argv[i];
    if (takes_value(option)) {
      if (i + 1 == argc) command_line_error("\n Option requires a value: %s\n", option);
      set_value(setup, option, argv[++i]);
    } else if (!set_flag(option) && !answer_question(option)) {
      command_line_error("\n Unknown flag: %s\n", option);
    }
  }
  // Replacing the file that is still to be read would lose the formula.
  FILE *input = input_stream(setup);
  if (input && output_is_file_of(&setup->output, fileno(input)))
    command_line_error("\n Input and output are the same file: %s\n", setup->output.name);
}

// Reads the formula into `root`. A syntax error ends the run with its own
// status, an exhausted parser stack like every other lack of memory.
void parse(const run_setup *setup) {
  int result;
  if (setup->common_syntax) {
    if (setup->formula_text) common_yy_scan_string(setup->formula_text);
    else if (setup->input_file) common_yyin = setup->input_file;
    result = common_yyparse();
  } else {
    if (setup->formula_text) yy_scan_string(setup->formula_text);
    else if (setup->input_file) yyin = setup->input_file;
    result = yyparse();
  }
  if (!setup->formula_text && setup->input_file) fclose(setup->input_file);
  if (setup->common_syntax) common_yylex_destroy();
  else yylex_destroy();
  print_out("Parsing");
  if (result == 2) exit(1);
  if (numerrors != 0) exit(SYNTAX_ERROR_STATUS);
}

// Everything after the parse; every way out is an exit().
void *run(void *argument) {
  run_setup *setup = static_cast<run_setup *>(argument);
  choose_fresh_prefix();
  root = linearise(root, 1);
  print_out("Linearise");
  root = input_preprocessing(root);
  numpropsple = countprops();
  if (ppi_only) {
    write_output_file(&setup->output, nullptr);
    exit(0);
  }
  numtemp = numprops + 1;
  root = get_snf(root);
  print_out("SNF");
  write_output_file(&setup->output, root);
  if (verbose == 1) print_really_short();
  exit(0);
}

// Stack for the stages: a fixed part, and room for every level of the
// formula in the deepest recursive walk. The deepest walks take at most
// about 100 bytes per level read (300 under AddressSanitizer), also where a
// stage makes the formula deeper; the rest is margin. Reserving no more than
// that keeps a run within an address-space limit a little above the memory
// it actually uses.
size_t stack_size_for(size_t depth) {
#if SEPNF_ADDRESS_SANITIZER && defined(__OPTIMIZE__)
  const size_t bytes_per_level = 2048;
#elif SEPNF_ADDRESS_SANITIZER
  const size_t bytes_per_level = 8192;  // unoptimised frames with red zones
#else
  const size_t bytes_per_level = 512;
#endif
  const size_t fixed = size_t(64) << 20;
  return fixed + depth * bytes_per_level;
}

// Runs `run` on a thread with a stack for a formula of the given depth (only
// the pages touched are committed), halving the request while the system
// refuses it. If no such thread can be had, the run goes on on the main
// thread, whose stack may grow up to the raised limit.
void run_on_sized_stack(run_setup *setup, size_t depth) {
  const size_t smallest = size_t(16) << 20;
  for (size_t size = stack_size_for(depth); size >= smallest; size /= 2) {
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
  parse(&setup);
  run_on_sized_stack(&setup, tree_depth(root));
  return 0;
}

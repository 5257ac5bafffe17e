// Runs the translator binary as a user would and captures everything it does.
#ifndef SEPNF_TESTS_CLI_H
#define SEPNF_TESTS_CLI_H

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct CliRun {
  // Arguments after the program name. "@out" stands for a fresh output file,
  // "@in" for a file holding `file_input`, "@dir" for the run's own directory.
  std::vector<std::string> args;
  std::string stdin_text = "";  // the process always gets this as standard input
  std::string file_input = "";
  std::optional<std::string> output_before = std::nullopt;  // "@out" holds this before the run
  long file_size_limit = -1;     // bytes a file may grow to; -1 for no limit
  long address_space_limit = -1; // bytes of address space; -1 for no limit
  // Called with the process's id once it runs, before it is waited for.
  std::function<void(pid_t)> while_running = nullptr;
};

// Files by name, with their content.
using file_contents = std::map<std::string, std::string>;

struct CliResult {
  std::string out;         // standard output
  std::string err;         // standard error
  int status = -1;         // exit status, or 128 + signal number
  bool file_exists = false;
  std::string file;        // content of "@out" after the run
  long max_rss_kb = 0;     // peak resident memory of the run
  std::vector<std::string> dir_after;  // names in the run's directory afterwards
  // Content of every file the run left in its directory, by name, but for
  // the files of the harness (stdin, stdout, stderr) and "@in".
  file_contents files_after;
};

CliResult run_cli(const CliRun &run);

// What a golden case expects of a run: both streams and the exit status,
// always, and each part about files only when the case gives it.
struct CliExpected {
  std::string out = "";
  std::string err = "";
  int status = 0;
  std::optional<bool> file_exists = std::nullopt;
  std::optional<std::string> file = std::nullopt;  // content of "@out"
  std::optional<file_contents> files_after = std::nullopt;
  std::optional<std::vector<std::string>> dir_after = std::nullopt;
};

// Compares every part of the run that `expected` gives; each failure names
// its part and the line of the call, and a wrong status comes with the run's
// standard error.
void expect_run(const CliResult &result, const CliExpected &expected,
                const char *file = __builtin_FILE(), int line = __builtin_LINE());

// A golden case of the command line: a run and what it must give.
struct CliCase {
  std::string name;  // the test's name; empty where the arguments say it
  CliRun run = {};
  CliExpected expected = {};
};

// The case of a formula given with -f and the options, the clause set
// written with -o: it must write `file` and `out` on standard output, and
// nothing else.
CliCase writes_clause_set(const std::string &name, const std::string &formula,
                          const std::vector<std::string> &options, const std::string &file,
                          const std::string &out = "");

// The case of a formula read from standard input in the syntax named
// ("" for the default) with -ppi_only: it must end with the syntax error
// `err` and status 3, or, where `err` is empty, quietly.
CliCase reads_formula(const std::string &syntax, const std::string &input, const std::string &err);

// Runs the case and compares what it gives (expect_run).
void expect_case(const CliCase &c, const char *file = __builtin_FILE(),
                 int line = __builtin_LINE());

// The case's name, or else its arguments and standard input, in test reports.
void PrintTo(const CliCase &c, std::ostream *os);

// The fixture of a table of golden cases; a suite derives its own from it.
class CliCaseTest : public testing::TestWithParam<CliCase> {};

// Names the tests of a parameterized suite: a test takes its case's `name`,
// where the case has one that is not empty, else "case" and the case's place
// in its table.
struct case_namer {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case> &info) const {
    if constexpr (requires { std::string(info.param.name); })
      if (!std::string(info.param.name).empty()) return info.param.name;
    return "case" + std::to_string(info.index);
  }
};
inline constexpr case_namer case_name;

// Whether the tests and the translator run under AddressSanitizer (g++
// announces it with a macro, clang as a feature), whose shadow memory needs
// far more address space than any limit a test would set.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Replaces every pointer printed with "%p" ("0x..." or "(nil)") by "PTR", so
// traces can be compared by shape.
std::string normalise_pointers(const std::string &text);

#endif

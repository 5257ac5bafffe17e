/*
 * Each run gets a fresh temporary directory, where its standard input and input file are written
 * before a child process is forked. The child points its streams at files there, applies any
 * limits and becomes the translator; the parent waits, reads everything back and then removes the
 * directory, so a result holds copies only. The case builders turn a formula into a run with its
 * expected outcome, and expect_case takes such a case through run_cli and then expect_run.
 */
#include "cli.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace {

// A missing file reads as an empty string, so `exists` is what tells it from an empty one.
std::string read_file(const std::string &path, bool *exists = nullptr) {
  std::ifstream in(path, std::ios::binary);
  if (exists) *exists = static_cast<bool>(in);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string &path, const std::string &content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

}  // namespace

CliResult run_cli(const CliRun &run) {
  char pattern[] = "/tmp/sepnf-cli-XXXXXX";
  const char *dir_name = mkdtemp(pattern);
  if (!dir_name) throw std::runtime_error("mkdtemp failed");
  const std::string dir = dir_name;
  const std::string in_path = dir + "/input.ltl";
  const std::string out_path = dir + "/output.snf";
  write_file(dir + "/stdin", run.stdin_text);
  write_file(in_path, run.file_input);
  if (run.output_before) write_file(out_path, *run.output_before);

  std::vector<std::string> args{SEPNF_BIN};
  for (const std::string &arg : run.args) {
    if (arg == "@out") args.push_back(out_path);
    else if (arg == "@in") args.push_back(in_path);
    else if (arg == "@dir") args.push_back(dir);
    else args.push_back(arg);
  }
  // The pointers are taken only once args is complete, because growing the vector could move the
  // strings they point into.
  std::vector<char *> argv;
  for (std::string &arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // The child leaves by _exit, so it neither flushes the parent's buffered output a second time
  // nor runs its exit handlers. Statuses 120 to 124 tell which step of the set-up failed.
  if (pid == 0) {
    int in_fd = open((dir + "/stdin").c_str(), O_RDONLY);
    int out_fd = open((dir + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err_fd = open((dir + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0) _exit(120);
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    // Files the run names relatively land in its directory and show up in dir_after. SEPNF_BIN is
    // resolved after this, so it has to be an absolute path.
    if (chdir(dir.c_str()) != 0) _exit(121);
    // A write past the file size limit then fails with EFBIG instead of
    // ending the process.
    if (run.file_size_limit >= 0) {
      signal(SIGXFSZ, SIG_IGN);
      // The limit holds for the captured stdout and stderr files as well as for "@out".
      rlimit limit{rlim_t(run.file_size_limit), rlim_t(run.file_size_limit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(123);
    }
    if (run.address_space_limit >= 0) {
      rlimit limit{rlim_t(run.address_space_limit), rlim_t(run.address_space_limit)};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(124);
    }
    execv(argv[0], argv.data());
    _exit(122);
  }
  // Nothing waits for the child to reach execv, so the callback may find it still setting up.
  if (run.while_running) run.while_running(pid);
  int wstatus = 0;
  rusage usage{};
  wait4(pid, &wstatus, 0, &usage);

  CliResult result;
  result.max_rss_kb = usage.ru_maxrss;
  // A run ended by signal 9 gives 128 + 9 = 137.
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  result.out = read_file(dir + "/stdout");
  result.err = read_file(dir + "/stderr");
  result.file = read_file(out_path, &result.file_exists);
  for (const auto &entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    result.dir_after.push_back(name);
    if (entry.is_regular_file() && name != "stdin" && name != "stdout" && name != "stderr" &&
        name != "input.ltl")
      result.files_after[name] = read_file(entry.path().string());
  }
  // Directory order is unspecified, so names are sorted for comparison. The harness's own files
  // are among them: a run that leaves nothing gives input.ltl, stderr, stdin, stdout.
  std::sort(result.dir_after.begin(), result.dir_after.end());
  std::filesystem::remove_all(dir);
  return result;
}

void expect_run(const CliResult &result, const CliExpected &expected, const char *file, int line) {
  const testing::ScopedTrace call(file, line, "compared here");
  EXPECT_EQ(result.out, expected.out) << "standard output";
  EXPECT_EQ(result.err, expected.err) << "standard error";
  EXPECT_EQ(result.status, expected.status) << "exit status; standard error: " << result.err;
  // This asks whether the case gives a value, not whether it is true, so an expected false is
  // compared too.
  if (expected.file_exists) {
    EXPECT_EQ(result.file_exists, *expected.file_exists) << "whether @out exists";
  }
  if (expected.file) {
    EXPECT_EQ(result.file, *expected.file) << "content of @out";
  }
  if (expected.files_after) {
    EXPECT_EQ(result.files_after, *expected.files_after) << "files the run left";
  }
  if (expected.dir_after) {
    EXPECT_EQ(result.dir_after, *expected.dir_after) << "names in the run's directory";
  }
}

CliCase writes_clause_set(const std::string &name, const std::string &formula,
                          const std::vector<std::string> &options, const std::string &file,
                          const std::string &out) {
  CliCase c{name, {{"-f", formula, "-o", "@out"}}, {.out = out, .file_exists = true, .file = file}};
  c.run.args.insert(c.run.args.end(), options.begin(), options.end());
  return c;
}

CliCase reads_formula(const std::string &syntax, const std::string &input, const std::string &err) {
  CliCase c{"", {{"-ppi_only"}, input}, {.err = err, .status = err.empty() ? 0 : 3}};
  if (!syntax.empty()) c.run.args.insert(c.run.args.begin(), {"-syntax", syntax});
  return c;
}

void expect_case(const CliCase &c, const char *file, int line) {
  expect_run(run_cli(c.run), c.expected, file, line);
}

// Arguments are cut to 60 characters, so that a huge formula does not flood the report.
void PrintTo(const CliCase &c, std::ostream *os) {
  if (!c.name.empty()) {
    *os << c.name;
    return;
  }
  for (const std::string &arg : c.run.args)
    *os << (arg.size() > 60 ? arg.substr(0, 60) + "..." : arg) << ' ';
  if (!c.run.stdin_text.empty()) *os << "< " << c.run.stdin_text;
}

// Null and non-null pointers become the same word, so a comparison cannot tell them apart.
std::string normalise_pointers(const std::string &text) {
  static const std::regex pointer("0x[0-9a-fA-F]+|\\(nil\\)");
  return std::regex_replace(text, pointer, "PTR");
}

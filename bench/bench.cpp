// Benchmark of the translator: generates families of formulas at growing
// sizes, runs the sepnf binary on each (one process per run, as a user would)
// and prints time, peak memory and output size per size, with the growth of
// the CPU time from one size to the next. With sizes growing fourfold, a
// ratio near 4 means linear behaviour; near 16 means quadratic. Each run's
// CPU time is also divided by that of a bare flex scanner that only counts
// the tokens of the same input (sepnf_bare_scanner, built beside this
// program): the translator's cost per input byte in units of the cheapest
// possible reading of it.
//
// Usage: sepnf_bench [path/to/sepnf] [--quick | --large] [--cascades | --define |
//                    --shapes | --shape TEXT] [--runs N] [--timeout SECONDS]
//                    [--lists N [--old path/to/sepnf]]
// Without a path the binary next to this one is used, then build/sepnf.
// --large runs the conjunction family at 10,000,000 nodes only.
// --runs N runs each size of a family N times and reports the run of median
// wall time (3 by default, 1 with --large).
// --cascades runs only the families of many small rounds (see below).
// --define runs only the families that -define keeps linear, with it.
// --lists N runs only N small formulas: as separate processes (the first
// 10,000 at most), and as one list ("-F") with -j 1 and with -j 2; with
// --old, the same with another build beside.
// --shapes runs only the nested shapes (see below); --shape TEXT only those
// whose name contains TEXT.
// --write-shapes N DIR times nothing: it writes each shape at N operands to
// DIR/K.ltl and its option sets, one per line, to DIR/K.options, for
// fuzz/compare_shapes.sh to run through two builds. --write-families N DIR
// does the same with the families (those of --define with -define) at N
// nodes.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

struct Family {
  const char *name;
  long nodes_per_unit;  // to choose the parameter for a node target
  std::string (*make)(long units);  // the formula's text
};

std::string indexed(const char *name, long i) { return name + std::to_string(i); }

// A formula nested to the right: the text of levels 0 .. levels-1, each
// opening one bracket, then the innermost formula and the closing brackets.
std::string nested(long levels, const std::function<std::string(long)> &level,
                   const std::string &innermost) {
  std::string f;
  for (long i = 0; i < levels; i++) f += level(i);
  return f + innermost + std::string(levels, ')');
}

// [](p_i -> O q_i) & <>(r_i U s_i), for i = 1 .. n: a wide conjunction of
// small temporal formulas.
std::string conjunction(long n) {
  std::string f;
  for (long i = 1; i <= n; i++) {
    if (i > 1) f += " &\n";
    f += "[](" + indexed("p", i) + " -> O " + indexed("q", i) + ") & <>(" + indexed("r", i) +
              " U " + indexed("s", i) + ")";
  }
  return f;
}

// O O ... O p: one path of n next operators.
std::string next_chain(long n) {
  std::string f;
  f.reserve(2 * n + 1);
  for (long i = 0; i < n; i++) f += "O ";
  f += "p";
  return f;
}

// p1 U (p2 U (... U pn)): until nested to the right, each level renamed.
std::string until_chain(long n) {
  return nested(n - 1, [](long i) { return indexed("p", i + 1) + " U ("; }, indexed("p", n));
}

// A binary counter over n bits with carries c_i: starts at 0, adds one at
// every step, and eventually reaches all ones.
std::string counter(long n) {
  std::string f;
  for (long i = 0; i < n; i++) f += "!" + indexed("b", i) + " & ";
  f += "always " + indexed("c", 0) + " & ";
  for (long i = 0; i < n; i++) {
    const std::string b = indexed("b", i), c = indexed("c", i);
    f += "always (next " + b + " <-> !(" + b + " <-> " + c + ")) &\n";
    if (i + 1 < n) f += "always (" + indexed("c", i + 1) + " <-> " + b + " & " + c + ") & ";
  }
  f += "sometime (";
  for (long i = 0; i < n; i++) f += (i ? " & " : "") + indexed("b", i);
  f += ")";
  return f;
}

const Family kFamilies[] = {
    {"conjunction", 11, conjunction},
    {"next-chain", 1, next_chain},
    {"until-chain", 2, until_chain},
    {"counter", 21, counter},
};

// Families that copy a subformula at every level unless -define names it:
// without it they grow exponentially, so they run only with it (--define).

// !(... !(!(x1 <-> x2) <-> x3) ... <-> xn): the exclusive or of n
// propositions, grouped from the left as the common syntax groups `^`.
std::string xor_chain(long n) {
  std::string f;
  for (long i = 2; i <= n; i++) f += "!(";
  f += indexed("x", 1);
  for (long i = 2; i <= n; i++) f += " <-> " + indexed("x", i) + ")";
  return f;
}

// x1 <-> (x2 <-> (... <-> xn)).
std::string iff_chain(long n) {
  return nested(n - 1, [](long i) { return indexed("x", i + 1) + " <-> ("; }, indexed("x", n));
}

// !(x1 U !(x2 U ... !(x(n-1) U xn))): negation normal form writes each
// right operand twice.
std::string negated_until_chain(long n) {
  return nested(n - 1, [](long i) { return "!(" + indexed("x", i + 1) + " U "; }, indexed("x", n));
}

// (a1 & b1) U ((a2 & b2) U (... U c)): anti-prenex writes each right operand
// once per conjunct of the left one.
std::string anti_prenex_chain(long n) {
  return nested(
      n, [](long i) { return "(" + indexed("a", i + 1) + " & " + indexed("b", i + 1) + ") U ("; }, "c");
}

const Family kDefineFamilies[] = {
    {"xor-chain", 3, xor_chain},
    {"iff-chain", 2, iff_chain},
    {"negated-until-chain", 3, negated_until_chain},
    {"anti-prenex-chain", 4, anti_prenex_chain},
};

// Nodes of the formula as written: every operator and every atom occurrence
// (brackets make none; a chain of n conjuncts counts n - 1 operators). The
// generators above write symbols only with blanks, letters or brackets
// around them, so a run of symbol characters is one operator.
long count_nodes(const std::string &text) {
  long nodes = 0;
  size_t i = 0;
  auto word = [&](size_t k) { return isalnum(static_cast<unsigned char>(text[k])) || text[k] == '_'; };
  auto symbol = [&](size_t k) { return strchr("!&|<>-[]", text[k]) != nullptr; };
  while (i < text.size()) {
    if (word(i)) {
      nodes++;
      while (i < text.size() && word(i)) i++;
    } else if (symbol(i)) {
      nodes++;
      while (i < text.size() && symbol(i)) i++;
    } else {
      i++;
    }
  }
  return nodes;
}

using OptionSets = std::vector<std::vector<const char *>>;
const OptionSets kOptionSets = {{}, {"-simp"}, {"-aprenex", "-isnf", "-strong_renaming"}};
const OptionSets kDefineOptionSets = {
    {"-define"}, {"-define", "-simp"}, {"-define", "-aprenex", "-isnf", "-strong_renaming"}};

struct Measure {
  bool ok = false;
  std::string failure;  // why the run did not end with status 0
  double seconds = 0;      // wall time
  double cpu_seconds = 0;  // user and system time
  long peak_kib = 0;
  long output_bytes = 0;
};

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

void write_file(const std::string &path, const std::string &text) {
  FILE *out = fopen(path.c_str(), "w");
  if (!out || fwrite(text.data(), 1, text.size(), out) != text.size() || fclose(out) != 0) {
    perror(path.c_str());
    exit(1);
  }
}

// Runs the program of `argv` (null-terminated); standard input and output
// are /dev/null, and `out` is the file whose size counts as the output. A run
// longer than `timeout` seconds is killed.
Measure run_program(const std::vector<const char *> &argv, const std::string &out, double timeout) {
  double start = now();
  pid_t pid = fork();
  if (pid < 0) {
    perror("fork");
    exit(1);
  }
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    execv(argv[0], const_cast<char **>(argv.data()));
    _exit(127);
  }
  Measure m;
  int status = 0;
  rusage usage{};
  // Polls so that a run that went quadratic can be stopped; briefly at first,
  // so that a run of a few milliseconds is not timed to the next millisecond.
  useconds_t pause = 50;
  while (wait4(pid, &status, WNOHANG, &usage) == 0) {
    if (now() - start > timeout) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      m.failure = "timeout";
      return m;
    }
    usleep(pause);
    pause = std::min<useconds_t>(2 * pause, 1000);
  }
  m.seconds = now() - start;
  m.cpu_seconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                  usage.ru_stime.tv_usec / 1e6;
  m.peak_kib = usage.ru_maxrss;
  struct stat st {};
  if (stat(out.c_str(), &st) == 0) m.output_bytes = st.st_size;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) m.ok = true;
  else if (WIFEXITED(status)) m.failure = "status " + std::to_string(WEXITSTATUS(status));
  else m.failure = "signal " + std::to_string(WTERMSIG(status));
  return m;
}

// Runs sepnf with the given options on the input file.
Measure run(const std::string &sepnf, const std::vector<const char *> &options, const std::string &in,
            const std::string &out, double timeout) {
  std::vector<const char *> argv = {sepnf.c_str()};
  argv.insert(argv.end(), options.begin(), options.end());
  for (const char *arg : {"-i", in.c_str(), "-o", out.c_str()}) argv.push_back(arg);
  argv.push_back(nullptr);
  return run_program(argv, out, timeout);
}

// The run of median wall time among `runs` runs of sepnf on the input. On a
// virtual machine one run can take up to twice as long as the next, mostly
// in the kernel's cost of fresh memory; the median of a few is steadier. A
// failed run is reported at once.
Measure median_run(int runs, const std::string &sepnf, const std::vector<const char *> &options,
                   const std::string &in, const std::string &out, double timeout) {
  std::vector<Measure> measures;
  for (int i = 0; i < runs; i++) {
    measures.push_back(run(sepnf, options, in, out, timeout));
    if (!measures.back().ok) return measures.back();
  }
  std::sort(measures.begin(), measures.end(),
            [](const Measure &a, const Measure &b) { return a.seconds < b.seconds; });
  return measures[measures.size() / 2];
}

// The bare scanner's CPU time on the input: the least of three runs, as its
// runs are short enough for noise to matter. 0 when it cannot be run.
double scanner_seconds(const std::string &scanner, const std::string &in, double timeout) {
  double least = 0;
  for (int i = 0; i < 3; i++) {
    Measure m = run_program({scanner.c_str(), in.c_str(), nullptr}, in, timeout);
    if (!m.ok) return 0;
    if (i == 0 || m.cpu_seconds < least) least = m.cpu_seconds;
  }
  return least;
}

std::string option_text(const std::vector<const char *> &options) {
  std::string text;
  for (const char *o : options) text += std::string(text.empty() ? "" : " ") + o;
  return text.empty() ? "(default)" : text;
}

// The program `name` beside this benchmark's own executable, else in build/.
std::string default_binary(const char *name) {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string path(self, n);
    path = path.substr(0, path.rfind('/') + 1) + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return std::string("build/") + name;
}

void bench_family(const Family &family, const OptionSets &option_sets, const std::string &sepnf,
                  const std::string &scanner, const std::string &dir,
                  const std::vector<long> &targets, int runs, double timeout) {
  const std::string in = dir + "/input.ltl", out = dir + "/output.snf";
  for (const auto &options : option_sets) {
    printf("\n%s, %s\n", family.name, option_text(options).c_str());
    printf("%10s %10s %8s %8s %6s %8s %9s %7s %12s\n", "nodes", "input B", "time s", "cpu s",
           "ratio", "/scanner", "peak MiB", "B/node", "output B");
    double previous = 0;
    for (long target : targets) {
      const std::string f = family.make(target / family.nodes_per_unit);
      const long nodes = count_nodes(f);
      write_file(in, f);
      Measure m = median_run(runs, sepnf, options, in, out, timeout);
      if (!m.ok) {
        printf("%10ld %10zu  %s; larger sizes skipped\n", nodes, f.size(), m.failure.c_str());
        break;
      }
      char ratio[32] = "-";
      if (previous > 0) snprintf(ratio, sizeof ratio, "%.2f", m.cpu_seconds / previous);
      char to_scanner[32] = "-";
      const double scanned = scanner_seconds(scanner, in, timeout);
      if (scanned > 0) snprintf(to_scanner, sizeof to_scanner, "%.1f", m.cpu_seconds / scanned);
      printf("%10ld %10zu %8.3f %8.3f %6s %8s %9.1f %7.0f %12ld\n", nodes, f.size(), m.seconds,
             m.cpu_seconds, ratio, to_scanner, m.peak_kib / 1024.0, m.peak_kib * 1024.0 / nodes,
             m.output_bytes);
      fflush(stdout);
      previous = m.cpu_seconds;
    }
  }
}

// ---------------------------------------------------------------- cascades
//
// Families whose pure-literal elimination and constant propagation run in
// many rounds, each changing little. Sizes double; every size is run with
// the default options, -ple and -simp -ple, and the time of each option set
// is shown as a ratio to the default options' time on the same input and as
// its growth from the previous size (about 2 for linear behaviour). Times
// are processor times (user and system) of the run, which other load on the
// machine disturbs less than wall time; the timeout is still in wall time.

// x1 & (!x1 | x2) & ... & (!xn | x(n+1)): only x(n+1) is pure at first, and
// each round makes the next literal down the chain pure: n rounds.
std::string implication_chain(long n) {
  std::string f = "x1";
  for (long i = 1; i <= n; i++) f += " & (!" + indexed("x", i) + " | " + indexed("x", i + 1) + ")";
  return f;
}

// [](a1 -> <> b1) & ... & [](an -> <> bn): every literal is pure at once, and
// one sweep propagates n constants into the one conjunction.
std::string responses(long n) {
  std::string f;
  for (long i = 1; i <= n; i++) {
    if (i > 1) f += " & ";
    f += "[](" + indexed("a", i) + " -> <> " + indexed("b", i) + ")";
  }
  return f;
}

// p & true & ... & true: each sweep removes the one true that sorts first;
// the others wait for later sweeps, one cycle per constant.
std::string waiting_truths(long n) {
  std::string f = "p";
  for (long i = 0; i < n; i++) f += " & true";
  return f;
}

struct Cascade {
  const char *name;
  std::string (*make)(long n);
  std::vector<long> sizes, quick_sizes;
};

const Cascade kCascades[] = {
    {"implication chain, n", implication_chain, {12500, 25000, 50000, 100000}, {1000, 2000, 4000}},
    {"[](ai -> <> bi), N", responses, {4000, 8000, 16000, 32000}, {1000, 2000, 4000}},
    {"p & true & ... & true, n", waiting_truths, {12500, 25000, 50000, 100000}, {1000, 2000, 4000}},
};

const std::vector<std::vector<const char *>> kCascadeOptions = {{}, {"-ple"}, {"-simp", "-ple"}};

void bench_cascade(const Cascade &family, const std::vector<long> &sizes, const std::string &sepnf,
                   const std::string &dir, double timeout) {
  const std::string in = dir + "/input.ltl", out = dir + "/output.snf";
  printf("\n%s\n%10s", family.name, "size");
  for (const auto &options : kCascadeOptions) printf(" | %-15s %7s %7s", option_text(options).c_str(), "x dflt", "growth");
  printf("\n");
  std::vector<double> previous(kCascadeOptions.size(), 0);
  std::vector<bool> stopped(kCascadeOptions.size(), false);
  for (long n : sizes) {
    write_file(in, family.make(n));
    printf("%10ld", n);
    double base = 0;
    for (size_t k = 0; k < kCascadeOptions.size(); k++) {
      if (stopped[k]) {
        printf(" | %-15s %7s %7s", "skipped", "", "");
        continue;
      }
      Measure m = run(sepnf, kCascadeOptions[k], in, out, timeout);
      if (!m.ok) {
        printf(" | %-15s %7s %7s", m.failure.c_str(), "", "");
        stopped[k] = true;
        continue;
      }
      if (k == 0) base = m.cpu_seconds;
      char ratio[32] = "-", growth[32] = "-";
      if (base > 0) snprintf(ratio, sizeof ratio, "%.2f", m.cpu_seconds / base);
      if (previous[k] > 0) snprintf(growth, sizeof growth, "%.2f", m.cpu_seconds / previous[k]);
      printf(" | %13.3f s %7s %7s", m.cpu_seconds, ratio, growth);
      previous[k] = m.cpu_seconds;
    }
    printf("\n");
    fflush(stdout);
  }
}

// One small formula of a list: five responses, `[](a -> <> b)`, whose
// names vary with `i`; a clause set of 26 clauses.
std::string small_formula(long i) {
  std::string f;
  for (long k = 1; k <= 5; k++) {
    const std::string suffix = std::to_string(k) + "_" + std::to_string(i % 100);
    f += (k > 1 ? " & [](a" : "[](a") + suffix + " -> <> b" + suffix + ")";
  }
  return f;
}

void print_list_row(const std::string &how, const Measure &m, long count) {
  if (!m.ok) {
    printf("%-30s %s\n", how.c_str(), m.failure.c_str());
    return;
  }
  printf("%-30s %9ld %9.2f %9.2f %10.1f %10.1f %9.1f\n", how.c_str(), count, m.seconds,
         m.cpu_seconds, 1e6 * m.seconds / count, 1e6 * m.cpu_seconds / count, m.peak_kib / 1024.0);
  fflush(stdout);
}

// Separate processes are timed on the first formulas only: per formula they
// cost the same at any length of list.
constexpr long MOST_SEPARATE = 10000;

Measure separate_processes(const std::string &sepnf, long count, double timeout) {
  Measure total;
  total.ok = true;
  double start = now();
  for (long i = 0; i < count && total.ok; i++) {
    const std::string formula = small_formula(i);
    Measure m = run_program({sepnf.c_str(), "-f", formula.c_str(), "-o", "-", nullptr}, "/dev/null",
                            timeout);
    total.ok = m.ok;
    total.failure = m.failure;
    total.cpu_seconds += m.cpu_seconds;
    total.peak_kib = std::max(total.peak_kib, m.peak_kib);
  }
  total.seconds = now() - start;
  return total;
}

// The clause sets go to standard output, /dev/null here, so that what is
// measured is the translator's and not the file system's work. With `old`,
// a build from before the lists ran in process is measured beside.
void bench_lists(const std::string &sepnf, const std::string &old, const std::string &dir,
                 long count, double timeout) {
  const std::string list = dir + "/list.ltl";
  std::string text;
  for (long i = 0; i < count; i++) text += small_formula(i) + "\n";
  write_file(list, text);
  // A child's peak counts what it shares with this process before it
  // starts the translator.
  std::string().swap(text);
  printf("\n%ld formulas of five responses, clause sets to standard output\n"
         "%-30s %9s %9s %9s %10s %10s %9s\n",
         count, "how", "formulas", "wall s", "CPU s", "wall us/f", "CPU us/f", "peak MiB");
  const long separate = std::min(count, MOST_SEPARATE);
  std::vector<std::pair<std::string, std::string>> builds = {{"", sepnf}};
  if (!old.empty()) builds.insert(builds.begin(), {"before: ", old});
  for (const auto &[label, binary] : builds) {
    print_list_row(label + "separate processes", separate_processes(binary, separate, timeout),
                   separate);
    for (const char *jobs : {"1", "2"}) {
      Measure m = run_program({binary.c_str(), "-F", list.c_str(), "-o", "-", "-j", jobs, nullptr},
                              "/dev/null", timeout);
      print_list_row(label + "-F, -j " + jobs, m, count);
    }
  }
  unlink(list.c_str());
}

// ---------------------------------------------------------------- shapes
//
// Plain nested shapes that a user writes or a generator emits, each under
// the option sets whose passes it exercises. Sizes grow fourfold from 15,625
// to 1,000,000 operands (10 to 16 for the chains of double implications,
// whose translation doubles with every operand); each size gives the
// processor time (user and system) of each option set, its ratio to the
// default options' time on the same input, its growth per doubling of the
// size from the previous size (about 2 for linear behaviour; for the
// double implications the growth from the previous size, two operands
// fewer), and the size of the clause set.

// x0 OP (x1 OP (... OP xn)), with `around` written before every bracket
// (for instance "!!" or a temporal prefix).
std::string right_nested(long n, const std::string &op, const std::string &around = "") {
  return nested(n, [&](long i) { return indexed("x", i) + " " + op + " " + around + "("; }, "y");
}

// (((x0 OP x1) OP x2) ... OP xn).
std::string left_nested(long n, const std::string &op) {
  std::string f(n, '(');
  f += "x0";
  for (long i = 1; i <= n; i++) f += " " + op + " " + indexed("x", i) + ")";
  return f;
}

// T(x0 OP T(x1 OP T(... OP y))) for a prefix operator T.
std::string under_prefix(long n, const std::string &prefix, const std::string &op) {
  return nested(n, [&](long i) { return prefix + "(" + indexed("x", i) + " " + op + " "; }, "y");
}

std::string and_right(long n) { return right_nested(n, "&"); }
std::string or_right(long n) { return right_nested(n, "|"); }
std::string imply_right(long n) { return right_nested(n, "->"); }
std::string iff_right(long n) { return right_nested(n, "<->"); }
std::string until_right(long n) { return right_nested(n, "U"); }
std::string unless_right(long n) { return right_nested(n, "W"); }
std::string and_left(long n) { return left_nested(n, "&"); }
std::string or_left(long n) { return left_nested(n, "|"); }
std::string imply_left(long n) { return left_nested(n, "->"); }
std::string iff_left(long n) { return left_nested(n, "<->"); }
std::string until_left(long n) { return left_nested(n, "U"); }
std::string unless_left(long n) { return left_nested(n, "W"); }
std::string and_negated(long n) { return right_nested(n, "&", "!!"); }
std::string or_negated(long n) { return right_nested(n, "|", "!!"); }

// x0 -> (x1 | (x2 -> (x3 | ...))).
std::string imply_or(long n) {
  return nested(n, [](long i) { return indexed("x", i) + (i % 2 ? " | (" : " -> ("); }, "y");
}

std::string always_and(long n) { return under_prefix(n, "[]", "&"); }
std::string always_imply(long n) { return under_prefix(n, "[]", "->"); }
std::string next_and(long n) { return under_prefix(n, "O", "&"); }
std::string next_imply(long n) { return under_prefix(n, "O", "->"); }
std::string sometime_and(long n) { return under_prefix(n, "<>", "&"); }
std::string sometime_imply(long n) { return under_prefix(n, "<>", "->"); }
std::string until_and(long n) { return right_nested(n, "U", "O"); }
std::string until_imply(long n) {
  return nested(n, [](long i) { return indexed("x", i) + (i % 2 ? " -> (" : " U ("); }, "y");
}

// Past-time operators, alone and alternating with future ones.
std::string yesterday_chain(long n) {
  std::string f;
  for (long i = 0; i < n; i++) f += "yesterday ";
  return f + "y";
}
std::string yesterday_and(long n) { return under_prefix(n, "yesterday", "&"); }
std::string since_right(long n) { return right_nested(n, "since"); }
std::string historically_imply(long n) { return under_prefix(n, "historically", "->"); }
// x0 U (x1 since (x2 U (x3 since ...))).
std::string until_since(long n) {
  return nested(n, [](long i) { return indexed("x", i) + (i % 2 ? " since (" : " U ("); }, "y");
}
// [](x0 -> yesterday(x1 & <>(x2 -> historically(x3 & ...)))).
std::string always_yesterday(long n) {
  static const char *const levels[] = {"[](%s -> ", "yesterday(%s & ", "<>(%s -> ",
                                       "historically(%s & "};
  return nested(n, [](long i) {
    std::string level = levels[i % 4];
    return level.replace(level.find("%s"), 2, indexed("x", i));
  }, "y");
}

// Over finite traces: the response pattern of Declare models, one
// conjunct per pair of names, and weak next nested.
std::string responses_finite(long n) {
  std::string f;
  for (long i = 0; i < n; i++)
    f += (i ? " & " : "") + std::string("[](") + indexed("x", i) + " -> <> " + indexed("y", i) + ")";
  return f;
}
std::string weak_next_imply(long n) { return under_prefix(n, "wnext", "->"); }

// [](n0 -> O n1) & [](n1 -> O n2) & ...: names of over 31 characters, as
// avionics requirements have them, which -relabel writes as short labels.
std::string long_names(long n) {
  auto name = [](long i) { return indexed("requirement_of_the_flight_control_unit_", i); };
  std::string f;
  for (long i = 0; i < n; i++) f += (i ? " & [](" : "[](") + name(i) + " -> O " + name(i + 1) + ")";
  return f;
}

// [](x0 | false) & (true -> O x1) & (x2 & true) & ...: small formulas with
// constants in one flat conjunction.
std::string with_constants(long n) {
  static const char *const kinds[] = {"[](%s | false)", "(true -> O %s)", "(%s & true)",
                                      "<>(%s | false)", "(false W %s)",   "(%s U true)"};
  std::string f;
  for (long i = 0; i < n; i++) {
    std::string part = kinds[i % 6];
    part.replace(part.find("%s"), 2, indexed("x", i));
    f += (i ? " & " : "") + part;
  }
  return f;
}

// O(x0 & (x1 | x2) & (x3 | x4) & ...).
std::string next_of_clauses(long n) {
  std::string f = "O(x0";
  for (long i = 1; i + 1 < n; i += 2) f += " & (" + indexed("x", i) + " | " + indexed("x", i + 1) + ")";
  return f + ")";
}

// Colliding structural hashes. The hash of a U (b U c), for names of symbol
// indexes a, b and c, is a constant plus 31 (a + b) + c, and so is that of
// O(a U (b U c)): the triples with one value of 31 (a + b) + c give distinct
// formulas with one hash. The conjunction of n of them, after the
// disjunction of the names that fixes each name's index (z0 is index 3, z1
// 4, ...), beside the same shape with triples drawn at random.
struct triple {
  long a, b, c;
};

long names_for(long n) {
  long m = 8;
  while (m * m / 40 < n) m = m * 13 / 10 + 1;
  return m;
}

std::vector<triple> colliding_triples(long n) {
  const long m = names_for(n), sum = 31 * m + m / 2;
  std::vector<triple> triples;
  for (long s = 0; s < 2 * m && long(triples.size()) < n; s++) {
    const long c = sum - 31 * s;
    if (c < 0 || c >= m) continue;
    for (long a = std::max(0L, s - m + 1); a <= std::min(m - 1, s) && long(triples.size()) < n; a++)
      triples.push_back({a, s - a, c});
  }
  return triples;
}

std::vector<triple> random_triples(long n) {
  const long m = names_for(n);
  std::vector<triple> triples;
  std::unordered_set<unsigned long> taken;
  unsigned long state = 88172645463325252ul + n;
  auto draw = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return long(state % m);
  };
  while (long(triples.size()) < n) {
    triple t{draw(), draw(), draw()};
    if (taken.insert((static_cast<unsigned long>(t.a) * m + t.b) * m + t.c).second) triples.push_back(t);
  }
  return triples;
}

std::string triple_conjunction(const std::vector<triple> &triples, bool next) {
  const long m = names_for(long(triples.size()));
  std::string f = "(z0";
  for (long i = 1; i < m; i++) f += " | " + indexed("z", i);
  f += ")";
  for (const triple &t : triples) {
    const std::string u = indexed("z", t.a) + " U (" + indexed("z", t.b) + " U " + indexed("z", t.c) + ")";
    f += next ? " & O(" + u + ")" : " & (" + u + ")";
  }
  return f;
}

std::string colliding_next(long n) { return triple_conjunction(colliding_triples(n), true); }
std::string colliding_until(long n) { return triple_conjunction(colliding_triples(n), false); }
std::string random_next(long n) { return triple_conjunction(random_triples(n), true); }
std::string random_until(long n) { return triple_conjunction(random_triples(n), false); }

// Chains whose levels hold temporal operands, which prenex merges.
std::string always_imply_chain(long n) {
  return nested(n, [](long i) { return "[]" + indexed("x", i) + " -> ("; }, "<>y");
}
std::string sometime_imply_chain(long n) {
  return nested(n, [](long i) { return "<>" + indexed("x", i) + " -> ("; }, "[]y");
}
std::string until_imply_chain(long n) {
  return nested(n, [](long i) { return "(" + indexed("a", i) + " U " + indexed("b", i) + ") -> ("; },
                "c U d");
}
std::string always_and_negated(long n) {
  return nested(n, [](long i) { return "[]" + indexed("x", i) + " & !!("; }, "[]y");
}
std::string sometime_or(long n) { return under_prefix(n, "<>", "|"); }

using Options = std::vector<const char *>;
const std::vector<Options> kCollisionOptions = {
    {}, {"-simp"}, {"-reuse_renaming"}, {"-strong_renaming"}, {"-prenex", "-simp"}, {"-prenex"},
    {"-aprenex", "-simp"}, {"-ple"}, {"-simp", "-ple"}};
const std::vector<Options> kPrenexChainOptions = {
    {}, {"-prenex"}, {"-prenex", "-define"}, {"-prenex", "-ple"}, {"-prenex", "-simp"}};
const std::vector<Options> kFoldOptions = {
    {}, {"-aprenex"}, {"-aprenex", "-simp"}, {"-aprenex", "-simp", "-ple"}};
const std::vector<Options> kChainOptions = {{}, {"-simp"}, {"-prenex"}, {"-aprenex"}, {"-ple"}};
const std::vector<Options> kModalOptions = {
    {}, {"-simp"}, {"-prenex"}, {"-aprenex"}, {"-aprenex", "-simp"}};
const std::vector<Options> kConstantOptions = {{}, {"-simp"}, {"-ple"}, {"-simp", "-ple"}};
const std::vector<Options> kFiniteOptions = {{"-finite"},          {"-finite", "-simp"},
                                            {"-finite", "-prenex"}, {"-finite", "-aprenex"},
                                            {"-finite", "-ple"},    {"-finite", "-define"}};
// The map of names goes to standard output, which the runs discard.
const std::vector<Options> kRelabelOptions = {{},
                                              {"-relabel", "-relabel_map", "-"},
                                              {"-relabel", "abc", "-relabel_map", "-"},
                                              {"-relabel", "-simp", "-relabel_map", "-"}};
const std::vector<Options> kPastOptions = {
    {}, {"-simp"}, {"-prenex"}, {"-aprenex"}, {"-ple"}, {"-strong_renaming"}};

struct Shape {
  const char *name;
  std::string (*make)(long n);
  const std::vector<Options> *options;
  bool exponential = false;  // its translation doubles with every operand
};

const Shape kShapes[] = {
    {"x0 & (x1 & ...)", and_right, &kChainOptions},
    {"x0 | (x1 | ...)", or_right, &kChainOptions},
    {"x0 -> (x1 -> ...)", imply_right, &kChainOptions},
    {"x0 <-> (x1 <-> ...)", iff_right, &kChainOptions, true},
    {"x0 U (x1 U ...)", until_right, &kChainOptions},
    {"x0 W (x1 W ...)", unless_right, &kChainOptions},
    {"((x0 & x1) & ...)", and_left, &kChainOptions},
    {"((x0 | x1) | ...)", or_left, &kChainOptions},
    {"((x0 -> x1) -> ...)", imply_left, &kChainOptions},
    {"((x0 <-> x1) <-> ...)", iff_left, &kChainOptions, true},
    {"((x0 U x1) U ...)", until_left, &kChainOptions},
    {"((x0 W x1) W ...)", unless_left, &kChainOptions},
    {"x0 & !!(x1 & !!...)", and_negated, &kChainOptions},
    {"x0 | !!(x1 | !!...)", or_negated, &kChainOptions},
    {"x0 -> (x1 | (x2 -> ...))", imply_or, &kChainOptions},
    {"[](x0 & [](x1 & ...))", always_and, &kModalOptions},
    {"[](x0 -> [](x1 -> ...))", always_imply, &kModalOptions},
    {"O(x0 & O(x1 & ...))", next_and, &kModalOptions},
    {"O(x0 -> O(x1 -> ...))", next_imply, &kModalOptions},
    {"<>(x0 & <>(x1 & ...))", sometime_and, &kModalOptions},
    {"<>(x0 -> <>(x1 -> ...))", sometime_imply, &kModalOptions},
    {"x0 U O(x1 U O(...))", until_and, &kModalOptions},
    {"x0 U (x1 -> (x2 U ...))", until_imply, &kModalOptions},
    {"[](x | false) & (true -> O x) & ...", with_constants, &kConstantOptions},
    {"O(x0 & (x1 | x2) & ...)", next_of_clauses, &kConstantOptions},
    {"yesterday yesterday ... y", yesterday_chain, &kPastOptions},
    {"yesterday(x0 & yesterday(x1 & ...))", yesterday_and, &kPastOptions},
    {"x0 since (x1 since ...)", since_right, &kPastOptions},
    {"historically(x0 -> historically(...))", historically_imply, &kPastOptions},
    {"x0 U (x1 since (x2 U ...))", until_since, &kPastOptions},
    {"[](x0 -> yesterday(x1 & <>(...)))", always_yesterday, &kPastOptions},
    {"collisions: O(za U (zb U zc)) & ...", colliding_next, &kCollisionOptions},
    {"random triples: O(za U (zb U zc)) & ...", random_next, &kCollisionOptions},
    {"collisions: (za U (zb U zc)) & ...", colliding_until, &kCollisionOptions},
    {"random triples: (za U (zb U zc)) & ...", random_until, &kCollisionOptions},
    {"[]x0 -> ([]x1 -> (... -> <>y))", always_imply_chain, &kPrenexChainOptions},
    {"<>x0 -> (<>x1 -> (... -> []y))", sometime_imply_chain, &kPrenexChainOptions},
    {"(a0 U b0) -> ((a1 U b1) -> (... -> (c U d)))", until_imply_chain, &kPrenexChainOptions},
    {"[]x0 & !!([]x1 & !!(...))", always_and_negated, &kPrenexChainOptions},
    {"folds: [](x0 & [](x1 & ...))", always_and, &kFoldOptions},
    {"folds: <>(x0 | <>(x1 | ...))", sometime_or, &kFoldOptions},
    {"finite: [](x0 -> <> y0) & [](x1 -> <> y1) & ...", responses_finite, &kFiniteOptions},
    {"finite: O(x0 & O(x1 & ...))", next_and, &kFiniteOptions},
    {"finite: wnext(x0 -> wnext(...))", weak_next_imply, &kFiniteOptions},
    {"finite: x0 U (x1 U ...)", until_right, &kFiniteOptions},
    {"long names: [](n0 -> O n1) & [](n1 -> O n2) & ...", long_names, &kRelabelOptions},
};

// Growth per doubling of the size, from the growth over `factor` times the
// size.
double per_doubling(double growth, double factor) { return std::pow(growth, 1 / std::log2(factor)); }

void bench_shape(const Shape &shape, const std::vector<long> &sizes, const std::string &sepnf,
                 const std::string &dir, double timeout) {
  const std::string in = dir + "/input.ltl", out = dir + "/output.snf";
  const std::vector<Options> &sets = *shape.options;
  printf("\n%s\n%9s", shape.name, "nodes");
  for (const auto &options : sets)
    printf(" | %-16s %6s %6s %9s", option_text(options).c_str(), "x dflt", "growth", "output MB");
  printf("\n");
  std::vector<double> previous(sets.size(), 0);
  std::vector<bool> stopped(sets.size(), false);
  long previous_nodes = 0;
  for (long n : sizes) {
    const std::string f = shape.make(n);
    const long nodes = count_nodes(f);
    write_file(in, f);
    printf("%9ld", nodes);
    double base = 0;
    for (size_t k = 0; k < sets.size(); k++) {
      if (stopped[k]) {
        printf(" | %-16s %6s %6s %9s", "skipped", "", "", "");
        continue;
      }
      Measure m = run(sepnf, sets[k], in, out, timeout);
      if (!m.ok) {
        printf(" | %-16s %6s %6s %9s", m.failure.c_str(), "", "", "");
        stopped[k] = true;
        continue;
      }
      if (k == 0) base = m.cpu_seconds;
      char ratio[32] = "-", growth[32] = "-";
      if (base > 0) snprintf(ratio, sizeof ratio, "%.2f", m.cpu_seconds / base);
      if (previous[k] > 0 && previous_nodes > 0) {
        const double from_previous = m.cpu_seconds / previous[k];
        snprintf(growth, sizeof growth, "%.2f",
                 shape.exponential ? from_previous
                                   : per_doubling(from_previous, double(nodes) / previous_nodes));
      }
      printf(" | %14.3f s %6s %6s %9.2f", m.cpu_seconds, ratio, growth, m.output_bytes / 1e6);
      previous[k] = m.cpu_seconds;
    }
    previous_nodes = nodes;
    printf("\n");
    fflush(stdout);
  }
}

void write_case(const std::string &name, const std::string &formula, const OptionSets &sets) {
  write_file(name + ".ltl", formula);
  std::string lines;
  for (const auto &options : sets) lines += option_text(options) + "\n";
  write_file(name + ".options", lines);
}

void write_shapes(long n, const std::string &dir) {
  int k = 0;
  for (const Shape &shape : kShapes)
    write_case(dir + "/" + std::to_string(k++), shape.make(shape.exponential ? std::min(n, 12L) : n),
               *shape.options);
}

void write_families(long n, const std::string &dir) {
  int k = 0;
  for (const Family &family : kFamilies)
    write_case(dir + "/" + std::to_string(k++), family.make(n / family.nodes_per_unit), kOptionSets);
  for (const Family &family : kDefineFamilies)
    write_case(dir + "/" + std::to_string(k++), family.make(n / family.nodes_per_unit),
               kDefineOptionSets);
}

}  // namespace

int main(int argc, char **argv) {
  std::string sepnf = default_binary("sepnf");
  const std::string scanner = default_binary("sepnf_bare_scanner");
  std::vector<long> targets = {15625, 62500, 250000, 1000000};
  bool large = false;
  double timeout = 300;
  bool quick = false, cascades_only = false, define_only = false, shapes_only = false;
  const char *only_shape = nullptr;
  int runs = 0;  // 0: the default for the kind of run
  long lists = 0;  // formulas of the list run; 0 for the families
  std::string old;  // with --lists, a build from before to compare with
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "--quick")) quick = true, targets = {1000, 4000, 16000};
    else if (!strcmp(argv[i], "--large")) large = true;
    else if (!strcmp(argv[i], "--cascades")) cascades_only = true;
    else if (!strcmp(argv[i], "--define")) define_only = true;
    else if (!strcmp(argv[i], "--shapes")) shapes_only = true;
    else if (!strcmp(argv[i], "--shape") && i + 1 < argc) shapes_only = true, only_shape = argv[++i];
    else if (!strcmp(argv[i], "--timeout") && i + 1 < argc) timeout = atof(argv[++i]);
    else if (!strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, atoi(argv[++i]));
    else if (!strcmp(argv[i], "--lists") && i + 1 < argc) lists = std::max(1L, atol(argv[++i]));
    else if (!strcmp(argv[i], "--old") && i + 1 < argc) old = argv[++i];
    else if (!strcmp(argv[i], "--write-shapes") && i + 2 < argc) {
      write_shapes(atol(argv[i + 1]), argv[i + 2]);
      return 0;
    } else if (!strcmp(argv[i], "--write-families") && i + 2 < argc) {
      write_families(atol(argv[i + 1]), argv[i + 2]);
      return 0;
    }
    else sepnf = argv[i];
  }
  if (access(sepnf.c_str(), X_OK) != 0) {
    fprintf(stderr, "sepnf binary not found: %s\n", sepnf.c_str());
    return 1;
  }
  char pattern[] = "/tmp/sepnf-bench-XXXXXX";
  if (!mkdtemp(pattern)) {
    perror("mkdtemp");
    return 1;
  }
  const std::string dir = pattern;
  printf("binary: %s\nscanner: %s\n", sepnf.c_str(), scanner.c_str());
  if (lists) {
    bench_lists(sepnf, old, dir, lists, std::max(timeout, 3600.0));
  } else if (shapes_only) {
    const std::vector<long> sizes = quick ? std::vector<long>{1000, 4000, 16000}
                                          : std::vector<long>{15625, 62500, 250000, 1000000};
    const std::vector<long> exponential_sizes = {10, 12, 14, 16};
    for (const Shape &shape : kShapes)
      if (!only_shape || strstr(shape.name, only_shape))
        bench_shape(shape, shape.exponential ? exponential_sizes : sizes, sepnf, dir, timeout);
  } else if (large) {
    timeout = std::max(timeout, 1800.0);
    bench_family(kFamilies[0], kOptionSets, sepnf, scanner, dir, {10000000}, runs ? runs : 1,
                 timeout);
  } else if (define_only) {
    for (const Family &family : kDefineFamilies)
      bench_family(family, kDefineOptionSets, sepnf, scanner, dir, targets, runs ? runs : 3,
                   timeout);
  } else {
    if (!cascades_only)
      for (const Family &family : kFamilies)
        bench_family(family, kOptionSets, sepnf, scanner, dir, targets, runs ? runs : 3, timeout);
    for (const Cascade &family : kCascades)
      bench_cascade(family, quick ? family.quick_sizes : family.sizes, sepnf, dir, timeout);
  }
  unlink((dir + "/input.ltl").c_str());
  unlink((dir + "/output.snf").c_str());
  rmdir(dir.c_str());
  return 0;
}

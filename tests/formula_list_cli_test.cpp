// Lists of formulas ("-F"): skipped lines, output names, standard output,
// failures named by their line, the final count, the command-line errors,
// and every formula translated as a separate run would translate it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cli.h"
#include "options.h"

namespace {

struct ListCase {
  std::string name;
  std::vector<std::string> args;
  std::string stdin_text;
  std::string list;  // the content of input.ltl
  std::string out;
  std::string err;
  int status;
  std::map<std::string, std::string> files;  // every file the run leaves
};

void PrintTo(const ListCase &c, std::ostream *os) { *os << c.name; }

class FormulaListCliTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(FormulaListCliTest, ExactStreamsStatusAndFiles) {
  const ListCase &c = GetParam();
  expect_run(run_cli(CliRun{c.args, c.stdin_text, c.list}),
             {.out = c.out, .err = c.err, .status = c.status, .files_after = c.files});
}

const std::string P = "and([always(or([p,not(nnv0)])),or([nnv0])]).";
const std::string Q_AND_R = "and([always(or([q,not(nnv0)])),always(or([r,not(nnv0)])),or([nnv0])]).";
const std::string NAME_ERROR =
    "\n Error: syntax error, unexpected NAME, expecting $end, line 1, column 4\n";

std::string failed(int line, int status) {
  return "\n Formula at line " + std::to_string(line) + " of input.ltl failed with status " +
         std::to_string(status) + ":";
}

std::string count(int translated, int failed) {
  return "\n Formulas translated: " + std::to_string(translated) +
         ", failed: " + std::to_string(failed) + "\n";
}

// Seven lines, three formulas: comment lines of every kind, a blank line,
// line ends LF, CR LF, CR and none, and a syntax error in the middle (line 3,
// formula 2). Both lists mean the same formulas, so every case below holds
// for both.
const std::string NATIVE_LIST =
    "% a list of three\r\np\r\na b\n  $\t\r// no formula\n/* skipped whole */ p\nq & r";
const std::string COMMON_LIST =
    "# a list of three\r\np\r\na b\n  \t\r# no formula\n  # indented\nq && r";
const std::string ERROR_ON_LINE_3 = failed(3, 3) + NAME_ERROR + count(2, 1);

std::vector<ListCase> both_syntaxes(const std::vector<ListCase> &native) {
  std::vector<ListCase> cases;
  for (const ListCase &c : native) {
    cases.push_back(c);
    ListCase common = c;
    common.name += "Common";
    common.args.insert(common.args.begin(), {"-syntax", "common"});
    if (common.list == NATIVE_LIST) common.list = COMMON_LIST;
    if (common.stdin_text == NATIVE_LIST) common.stdin_text = COMMON_LIST;
    cases.push_back(common);
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, FormulaListCliTest,
    ::testing::ValuesIn(both_syntaxes({
        ListCase{"NoOutput", {"-F", "input.ltl"}, "", NATIVE_LIST, "", ERROR_ON_LINE_3, 3, {}},
        ListCase{"FilesByLineAndNumber",
                 {"-F", "input.ltl", "-o", "f%L_%N.snf"},
                 "",
                 NATIVE_LIST,
                 "",
                 ERROR_ON_LINE_3,
                 3,
                 {{"f2_1.snf", P}, {"f7_3.snf", Q_AND_R}}},
        ListCase{"FilesInTwoJobs",
                 {"-j", "2", "-o", "%N.%L", "-F", "input.ltl"},
                 "",
                 NATIVE_LIST,
                 "",
                 ERROR_ON_LINE_3,
                 3,
                 {{"1.2", P}, {"3.7", Q_AND_R}}},
        ListCase{"StandardOutputOnePerLine", {"-F", "input.ltl", "-o", "-"}, "", NATIVE_LIST,
                 P + "\n" + Q_AND_R + "\n", ERROR_ON_LINE_3, 3, {}},
        ListCase{"StandardOutputInTwoJobs", {"-F", "input.ltl", "-o", "-", "-j", "2"}, "",
                 NATIVE_LIST, P + "\n" + Q_AND_R + "\n", ERROR_ON_LINE_3, 3, {}},
        ListCase{"StatisticsPerFormula", {"-v", "1", "-F", "input.ltl", "-o", "-"}, "", NATIVE_LIST,
                 P + "\nStats: 1, 1, 1, 0, 0\n" + Q_AND_R + "\nStats: 2, 2, 1, 0, 0\n",
                 ERROR_ON_LINE_3, 3, {}},
        ListCase{"StandardInput", {"-F", "-", "-o", "-"}, NATIVE_LIST, "",
                 P + "\n" + Q_AND_R + "\n",
                 "\n Formula at line 3 of standard input failed with status 3:" + NAME_ERROR +
                     count(2, 1),
                 3, {}},
        // Each child checks its output first, as a separate run does, so
        // the formula with the syntax error fails there too.
        ListCase{"UnwritableOutputs",
                 {"-F", "input.ltl", "-o", "nowhere/%N.snf"},
                 "",
                 NATIVE_LIST,
                 "\n Unable to open output file: nowhere/1.snf: No such file or directory\n"
                 "\n Unable to open output file: nowhere/2.snf: No such file or directory\n"
                 "\n Unable to open output file: nowhere/3.snf: No such file or directory\n",
                 failed(2, 1) + failed(3, 1) + failed(7, 1) + count(0, 3),
                 1,
                 {}},
        ListCase{"EveryFormulaTranslated", {"-F", "input.ltl", "-o", "-"}, "", "p\n\nq & r\n",
                 P + "\n" + Q_AND_R + "\n", count(2, 0), 0, {}},
        ListCase{"EmptyList", {"-F", "input.ltl", "-o", "-"}, "", "", "", count(0, 0), 0, {}},
    })),
    [](const auto &info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    CommandLine, FormulaListCliTest,
    ::testing::Values(
        ListCase{"PatternWithoutLineOrNumber", {"-F", "input.ltl", "-o", "out.snf"}, "", "p",
                 "\n Output pattern has neither %L nor %N: out.snf\n", "", 1, {}},
        ListCase{"PatternBeforeList", {"-o", "out.snf", "-F", "input.ltl"}, "", "p",
                 "\n Output pattern has neither %L nor %N: out.snf\n", "", 1, {}},
        ListCase{"FormulaText", {"-F", "input.ltl", "-f", "p"}, "", "p",
                 "\n Option cannot be used with -F: -f\n", "", 1, {}},
        ListCase{"InputFileBeforeList", {"-i", "input.ltl", "-F", "input.ltl"}, "", "p",
                 "\n Option cannot be used with -F: -i\n", "", 1, {}},
        ListCase{"JobsWithoutList", {"-j", "2", "-f", "p"}, "", "",
                 "\n Option requires -F: -j\n", "", 1, {}},
        ListCase{"NoJobs", {"-F", "input.ltl", "-j", "0"}, "", "p",
                 "\n Invalid number of jobs: 0\n", "", 1, {}},
        ListCase{"TooManyJobs", {"-F", "input.ltl", "-j", "129"}, "", "p",
                 "\n Invalid number of jobs: 129\n", "", 1, {}},
        ListCase{"JobsNotANumber", {"-F", "input.ltl", "-j", "2x"}, "", "p",
                 "\n Invalid number of jobs: 2x\n", "", 1, {}},
        ListCase{"MissingList", {"-F", "missing.ltl"}, "", "",
                 "\n Input file not found: missing.ltl\n", "", 1, {}},
        ListCase{"FolderAsList", {"-F", "."}, "", "", "",
                 "\n Unable to read input file: .: Is a directory\n", 2, {}},
        // "-F" as the value of another option names no list.
        ListCase{"ListOptionAsFormula", {"-f", "-F", "-o", "%N"}, "", "", "", "", 0,
                 {{"%N", "and([always(or([not(f),not(nnv0)])),or([nnv0])])."}}}),
    [](const auto &info) { return info.param.name; });

// ---------------------------------------------------------------- against separate runs

const std::vector<std::string> kWords = {"p", "q", "r", "!", "O", "[]", "<>", "&", "|", "->",
                                         "U", "W", "(", ")", "true", "false"};
const std::vector<std::string> kFlags = drawn_flags();

// Well-formed formulas, with now and then a stray word that makes a syntax
// error, and lines that hold no formula.
struct ListGenerator {
  std::mt19937 rng;
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  std::string formula(int depth) {
    if (depth == 0 || below(4) == 0) return kWords[below(3)];
    switch (below(3)) {
      case 0: return kWords[3 + below(4)] + " " + formula(depth - 1);
      case 1: return "(" + formula(depth - 1) + " " + kWords[7 + below(5)] + " " +
                     formula(depth - 1) + ")";
      default: return formula(depth - 1) + " & " + formula(depth - 1);
    }
  }

  std::string line() {
    int kind = below(10);
    if (kind == 0) return below(2) ? "" : "% nothing";
    std::string text = formula(1 + below(4));
    if (kind == 1) text.insert(below(static_cast<int>(text.size()) + 1), " " + kWords[below(16)]);
    return text;
  }
};

// What a list of these lines gives, built from separate runs of its
// formulas like `like` (same options and limits): each run's standard output
// in list order, a failed run's standard error after the line that names it,
// and the count; the clause set of the Nth formula in "fN.snf", which a
// separate run writes too. Empty lines and lines that start with "%" hold
// no formula.
CliExpected separate_runs(const CliRun &like, const std::vector<std::string> &lines) {
  CliExpected expected;
  std::map<std::string, std::string> files;
  int translated = 0;
  int failures = 0;
  int number = 0;
  for (size_t i = 0; i < lines.size(); i++) {
    if (lines[i].empty() || lines[i][0] == '%') continue;
    CliRun run = like;
    ++number;
    run.args.insert(run.args.end(), {"-f", lines[i], "-o", "f" + std::to_string(number) + ".snf"});
    CliResult alone = run_cli(run);
    expected.out += alone.out;
    files.merge(alone.files_after);
    if (alone.status == 0) {
      ++translated;
    } else {
      ++failures;
      if (expected.status == 0) expected.status = alone.status;
      expected.err += failed(static_cast<int>(i + 1), alone.status);
    }
    expected.err += alone.err;
  }
  expected.err += count(translated, failures);
  expected.files_after = files;
  return expected;
}

// The list of the lines, run like `like` with "-F" and "-o f%N.snf".
CliResult list_run(CliRun like, const std::vector<std::string> &lines,
                   const std::string &jobs = "1") {
  like.args.insert(like.args.end(), {"-F", "input.ltl", "-o", "f%N.snf", "-j", jobs});
  for (const std::string &line : lines) like.file_input += line + "\n";
  return run_cli(like);
}

class ListAgainstSeparateRuns : public ::testing::TestWithParam<unsigned> {};

TEST_P(ListAgainstSeparateRuns, SameStreamsFilesAndStatus) {
  ListGenerator gen{std::mt19937(GetParam())};
  std::vector<std::string> options;
  for (const std::string &flag : kFlags)
    if (gen.below(3) == 0) options.push_back(flag);
  options.insert(options.end(), {"-v", std::to_string(gen.below(3))});

  std::vector<std::string> lines;
  for (int n = 8 + gen.below(8); n > 0; n--) lines.push_back(gen.line());
  std::string list;
  for (const std::string &line : lines) list += line + "\n";

  const CliRun like{options, "", ""};
  SCOPED_TRACE(list);
  expect_run(list_run(like, lines, GetParam() % 2 ? "2" : "1"), separate_runs(like, lines));
}

INSTANTIATE_TEST_SUITE_P(Seeds, ListAgainstSeparateRuns, ::testing::Range(1u, 7u));

// ---------------------------------------------------------------- one formula after another

// A worker translates formula after formula in one process. Each case is a
// list whose formulas would show what an earlier one left behind: fresh
// names and their prefix, the renaming tables, definitions, the rounds'
// bookkeeping, the reports' tables and counters, a scanner stopped in the
// middle of a token or a comment, and the stack of a deep formula.
struct CarryCase {
  std::string name;
  std::vector<std::string> options;
  std::vector<std::string> lines;
};

void PrintTo(const CarryCase &c, std::ostream *os) { *os << c.name; }

class NothingCarriesOver : public ::testing::TestWithParam<CarryCase> {};

TEST_P(NothingCarriesOver, EachFormulaAsASeparateRun) {
  const CliRun like{GetParam().options, "", ""};
  CliExpected expected = separate_runs(like, GetParam().lines);
  for (const char *jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    CliResult result = list_run(like, GetParam().lines, jobs);
    result.out = normalise_pointers(result.out);
    expected.out = normalise_pointers(expected.out);
    expect_run(result, expected);
  }
}

const std::vector<std::string> kRenamed = {
    "[](a -> <> b) & <>(a U b) & [](a -> <> b)", "<>(a U b) & [](a -> <> b) & !(a U b)",
    "nnv0 & [](a -> <> b)", "[](a -> <> b) | <>(c W b)", "a U b"};

INSTANTIATE_TEST_SUITE_P(
    Lists, NothingCarriesOver,
    ::testing::Values(
        CarryCase{"FreshNamesAndTheirPrefix", {"-v", "4"},
                  {"nnv0 & [](p -> O q)", "[](p -> O q)", "nnv_1 | nnv__2 | <> q", "<> q"}},
        CarryCase{"ReuseRenaming", {"-reuse_renaming", "-v", "6"}, kRenamed},
        CarryCase{"StrongRenaming", {"-strong_renaming", "-simp", "-v", "3"}, kRenamed},
        CarryCase{"Definitions", {"-define", "-v", "2"},
                  {"(a <-> b) <-> c", "!(a U (b & c)) & (a <-> b)", "(a <-> b) | c"}},
        CarryCase{"Rounds", {"-simp", "-ple", "-v", "3"},
                  {"p & true & (q | false) & [](r -> r) & (s | !s)", "p & !q & (r | false)",
                   "[](p -> O q) & (true -> O p) & (p W false)"}},
        CarryCase{"PrenexAndAntiPrenex", {"-prenex", "-aprenex", "-isnf", "-v", "5"},
                  {"[](a & [] b) & <>(c | <> d)", "(a U c) & (b U c)", "O(a & O(b & O c))"}},
        CarryCase{"PreprocessingOnly", {"-ppi_only", "-ple", "-v", "4"},
                  {"a & (b | !a)", "b & !b", "O a"}},
        CarryCase{"Statistics", {"-v", "1"}, {"p & q", "[](p -> <> q)", "p & q"}},
        CarryCase{"ScannerAfterAnError", {"-v", "2"},
                  {"p & /* a comment not closed", "q", "p $ ) q", "r"}},
        CarryCase{"CommonScannerAfterAnError", {"-syntax", "common", "-v", "2"},
                  {"a FGb", "p", "a XXb & ", "GFq"}},
        CarryCase{"DeepFormulaAmongSmallOnes", {},
                  {"p", std::string(20000, 'O') + " p", "q", std::string(30000, '!') + "r"}}),
    [](const auto &info) { return info.param.name; });

// ---------------------------------------------------------------- failures

std::string iff_chain(int operands) {
  std::string text = "p" + std::to_string(operands - 1);
  for (int i = operands - 2; i >= 0; i--) text = "p" + std::to_string(i) + " <-> (" + text + ")";
  return text;
}

// A formula that fails from within the pipeline ends its worker, which
// another replaces; the formulas after it are translated as before.
TEST(ListFailures, WriteBeyondTheFileSizeLimit) {
  CliRun like{{"-v", "1"}, "", ""};
  like.file_size_limit = 2000;  // the list's standard error stays below it
  const std::vector<std::string> lines = {"p", iff_chain(6), "q", iff_chain(7), "r & s"};
  for (const char *jobs : {"1", "2"})
    expect_run(list_run(like, lines, jobs), separate_runs(like, lines));
}

TEST(ListFailures, OutOfMemory) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory needs far more address space";
  CliRun like{{"-v", "2"}, "", ""};
  like.address_space_limit = long(512) << 20;
  const std::vector<std::string> lines = {"p", iff_chain(40), "q", iff_chain(40), "r & s"};
  for (const char *jobs : {"1", "2"})
    expect_run(list_run(like, lines, jobs), separate_runs(like, lines));
}

// The worker that translates the slow formula is killed: the formula is
// translated again in a process of its own, and another worker takes the
// formulas after it.
TEST(ListFailures, WorkerKilled) {
  const CliRun like{{}, "", ""};
  const std::vector<std::string> lines = {"p", iff_chain(17), "q", "r", iff_chain(3)};
  CliRun list = like;
  list.while_running = [](pid_t driver) {
    const std::string children =
        "/proc/" + std::to_string(driver) + "/task/" + std::to_string(driver) + "/children";
    for (int tries = 0; tries < 2000; tries++) {
      std::ifstream in(children);
      pid_t worker = 0;
      if (in >> worker) {
        usleep(50000);
        kill(worker, SIGKILL);
        return;
      }
      usleep(1000);
    }
  };
  expect_run(list_run(list, lines), separate_runs(like, lines));
}

}  // namespace

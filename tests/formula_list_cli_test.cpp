// Lists of formulas ("-F"): skipped lines, output names, standard output,
// failures named by their line, the final count, the command-line errors,
// and every formula translated as a separate run would translate it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "expected_texts.h"
#include "options.h"
#include "random_formulas.h"

namespace {

class FormulaListCliTest : public CliCaseTest {};

TEST_P(FormulaListCliTest, ExactStreamsStatusAndFiles) { expect_case(GetParam()); }

const std::string Q_AND_R =
    "and([always(or([q,not(nnv0)])),always(or([r,not(nnv0)])),or([nnv0])]).";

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

std::vector<CliCase> both_syntaxes(const std::vector<CliCase> &native) {
  std::vector<CliCase> cases;
  for (const CliCase &c : native) {
    cases.push_back(c);
    CliCase common = c;
    common.name += "Common";
    common.run.args.insert(common.run.args.begin(), {"-syntax", "common"});
    if (common.run.file_input == NATIVE_LIST) common.run.file_input = COMMON_LIST;
    if (common.run.stdin_text == NATIVE_LIST) common.run.stdin_text = COMMON_LIST;
    cases.push_back(common);
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, FormulaListCliTest,
    ::testing::ValuesIn(both_syntaxes({
        CliCase{"NoOutput",
                {{"-F", "input.ltl"}, "", NATIVE_LIST},
                {.err = ERROR_ON_LINE_3, .status = 3, .files_after = file_contents{}}},
        CliCase{"FilesByLineAndNumber",
                {{"-F", "input.ltl", "-o", "f%L_%N.snf"}, "", NATIVE_LIST},
                {.err = ERROR_ON_LINE_3,
                 .status = 3,
                 .files_after = file_contents{{"f2_1.snf", CLAUSES_OF_P}, {"f7_3.snf", Q_AND_R}}}},
        CliCase{"FilesInTwoJobs",
                {{"-j", "2", "-o", "%N.%L", "-F", "input.ltl"}, "", NATIVE_LIST},
                {.err = ERROR_ON_LINE_3,
                 .status = 3,
                 .files_after = file_contents{{"1.2", CLAUSES_OF_P}, {"3.7", Q_AND_R}}}},
        CliCase{"StandardOutputOnePerLine",
                {{"-F", "input.ltl", "-o", "-"}, "", NATIVE_LIST},
                {.out = CLAUSES_OF_P + "\n" + Q_AND_R + "\n",
                 .err = ERROR_ON_LINE_3,
                 .status = 3,
                 .files_after = file_contents{}}},
        CliCase{"StandardOutputInTwoJobs",
                {{"-F", "input.ltl", "-o", "-", "-j", "2"}, "", NATIVE_LIST},
                {.out = CLAUSES_OF_P + "\n" + Q_AND_R + "\n",
                 .err = ERROR_ON_LINE_3,
                 .status = 3,
                 .files_after = file_contents{}}},
        CliCase{"StatisticsPerFormula",
                {{"-v", "1", "-F", "input.ltl", "-o", "-"}, "", NATIVE_LIST},
                {.out = CLAUSES_OF_P + "\nStats: 1, 1, 1, 0, 0\n" + Q_AND_R +
                        "\nStats: 2, 2, 1, 0, 0\n",
                 .err = ERROR_ON_LINE_3,
                 .status = 3,
                 .files_after = file_contents{}}},
        CliCase{"StandardInput",
                {{"-F", "-", "-o", "-"}, NATIVE_LIST},
                {.out = CLAUSES_OF_P + "\n" + Q_AND_R + "\n",
                 .err = "\n Formula at line 3 of standard input failed with status 3:" +
                        NAME_ERROR + count(2, 1),
                 .status = 3,
                 .files_after = file_contents{}}},
        // Each child checks its output first, as a separate run does, so
        // the formula with the syntax error fails there too.
        CliCase{"UnwritableOutputs",
                {{"-F", "input.ltl", "-o", "nowhere/%N.snf"}, "", NATIVE_LIST},
                {.out = "\n Unable to open output file: nowhere/1.snf: No such file or directory\n"
                        "\n Unable to open output file: nowhere/2.snf: No such file or directory\n"
                        "\n Unable to open output file: nowhere/3.snf: No such file or directory\n",
                 .err = failed(2, 1) + failed(3, 1) + failed(7, 1) + count(0, 3),
                 .status = 1,
                 .files_after = file_contents{}}},
        CliCase{"EveryFormulaTranslated",
                {{"-F", "input.ltl", "-o", "-"}, "", "p\n\nq & r\n"},
                {.out = CLAUSES_OF_P + "\n" + Q_AND_R + "\n",
                 .err = count(2, 0),
                 .files_after = file_contents{}}},
        CliCase{"EmptyList",
                {{"-F", "input.ltl", "-o", "-"}},
                {.err = count(0, 0), .files_after = file_contents{}}},
    })),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    CommandLine, FormulaListCliTest,
    ::testing::Values(
        CliCase{"PatternWithoutLineOrNumber",
                {{"-F", "input.ltl", "-o", "out.snf"}, "", "p"},
                {.out = "\n Output pattern has neither %L nor %N: out.snf\n",
                 .status = 1,
                 .files_after = file_contents{}}},
        CliCase{"PatternBeforeList",
                {{"-o", "out.snf", "-F", "input.ltl"}, "", "p"},
                {.out = "\n Output pattern has neither %L nor %N: out.snf\n",
                 .status = 1,
                 .files_after = file_contents{}}},
        CliCase{"FormulaText",
                {{"-F", "input.ltl", "-f", "p"}, "", "p"},
                {.out = "\n Option cannot be used with -F: -f\n",
                 .status = 1,
                 .files_after = file_contents{}}},
        CliCase{"InputFileBeforeList",
                {{"-i", "input.ltl", "-F", "input.ltl"}, "", "p"},
                {.out = "\n Option cannot be used with -F: -i\n",
                 .status = 1,
                 .files_after = file_contents{}}},
        CliCase{
            "JobsWithoutList",
            {{"-j", "2", "-f", "p"}},
            {.out = "\n Option requires -F: -j\n", .status = 1, .files_after = file_contents{}}},
        CliCase{
            "NoJobs",
            {{"-F", "input.ltl", "-j", "0"}, "", "p"},
            {.out = "\n Invalid number of jobs: 0\n", .status = 1, .files_after = file_contents{}}},
        CliCase{"TooManyJobs",
                {{"-F", "input.ltl", "-j", "129"}, "", "p"},
                {.out = "\n Invalid number of jobs: 129\n",
                 .status = 1,
                 .files_after = file_contents{}}},
        CliCase{"JobsNotANumber",
                {{"-F", "input.ltl", "-j", "2x"}, "", "p"},
                {.out = "\n Invalid number of jobs: 2x\n",
                 .status = 1,
                 .files_after = file_contents{}}},
        CliCase{"MissingList",
                {{"-F", "missing.ltl"}},
                {.out = "\n Input file not found: missing.ltl\n",
                 .status = 1,
                 .files_after = file_contents{}}},
        CliCase{"FolderAsList",
                {{"-F", "."}},
                {.err = "\n Unable to read input file: .: Is a directory\n",
                 .status = 2,
                 .files_after = file_contents{}}},
        // "-F" as the value of another option names no list.
        CliCase{"ListOptionAsFormula",
                {{"-f", "-F", "-o", "%N"}},
                {.files_after =
                     file_contents{{"%N", "and([always(or([not(f),not(nnv0)])),or([nnv0])])."}}}}),
    case_name);

// ---------------------------------------------------------------- against separate runs

const std::vector<std::string> kFlags = drawn_flags();

// Well-formed formulas of one line, with now and then a stray token that
// makes a syntax error, and lines that hold no formula.
std::string list_line(formula_generator &gen) {
  const int kind = gen.below(10);
  if (kind == 0) return gen.below(2) ? "" : "% nothing";
  const std::string text = gen.next();
  return kind == 1 ? gen.with_syntax_error(text, syntax_named("native")) : text;
}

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

std::string list_text(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines) text += line + "\n";
  return text;
}

// The list of the lines, run like `like` with "-F" and "-o f%N.snf".
CliResult list_run(CliRun like, const std::vector<std::string> &lines,
                   const std::string &jobs = "1") {
  like.args.insert(like.args.end(), {"-F", "input.ltl", "-o", "f%N.snf", "-j", jobs});
  like.file_input = list_text(lines);
  return run_cli(like);
}

class ListAgainstSeparateRuns : public ::testing::TestWithParam<unsigned> {};

// Formulas with weak next where the flags drawn read finite traces.
TEST_P(ListAgainstSeparateRuns, SameStreamsFilesAndStatus) {
  std::mt19937 rng(GetParam());
  std::vector<std::string> options;
  for (const std::string &flag : kFlags)
    if (rng() % 3 == 0) options.push_back(flag);
  options.insert(options.end(), {"-v", std::to_string(rng() % 3)});
  const bool finite = std::find(options.begin(), options.end(), "-finite") != options.end();

  formula_generator gen(GetParam(),
                        {.names = {"p", "q", "r"}, .deepest = 4, .past = 15, .finite = finite});
  std::vector<std::string> lines;
  for (int n = 8 + gen.below(8); n > 0; n--) lines.push_back(list_line(gen));

  const CliRun like{options, "", ""};
  SCOPED_TRACE(list_text(lines));
  expect_run(list_run(like, lines, GetParam() % 2 ? "2" : "1"), separate_runs(like, lines));
}

INSTANTIATE_TEST_SUITE_P(Seeds, ListAgainstSeparateRuns, ::testing::Range(1u, 7u));

// ---------------------------------------------------------------- one formula after another

// A worker translates formula after formula in one process. Each case is a
// list (the case's file input, under its arguments) whose formulas would
// show what an earlier one left behind: fresh names and their prefix, the
// renaming tables, definitions, the rounds' bookkeeping, the reports' tables
// and counters, a scanner stopped in the middle of a token or a comment, and
// the stack of a deep formula.
CliCase list_case(const std::string &name, const std::vector<std::string> &options,
                  const std::vector<std::string> &lines) {
  return CliCase{name, {options, "", list_text(lines)}};
}

std::vector<std::string> lines_of(const std::string &list) {
  std::vector<std::string> lines;
  std::istringstream in(list);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class NothingCarriesOver : public CliCaseTest {};

TEST_P(NothingCarriesOver, EachFormulaAsASeparateRun) {
  const CliRun like{GetParam().run.args, "", ""};
  const std::vector<std::string> lines = lines_of(GetParam().run.file_input);
  CliExpected expected = separate_runs(like, lines);
  for (const char *jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    CliResult result = list_run(like, lines, jobs);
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
        list_case("FreshNamesAndTheirPrefix", {"-v", "4"},
                  {"nnv0 & [](p -> O q)", "[](p -> O q)", "nnv_1 | nnv__2 | <> q", "<> q"}),
        list_case("ReuseRenaming", {"-reuse_renaming", "-v", "6"}, kRenamed),
        list_case("StrongRenaming", {"-strong_renaming", "-simp", "-v", "3"}, kRenamed),
        list_case("Definitions", {"-define", "-v", "2"},
                  {"(a <-> b) <-> c", "!(a U (b & c)) & (a <-> b)", "(a <-> b) | c"}),
        list_case("Rounds", {"-simp", "-ple", "-v", "3"},
                  {"p & true & (q | false) & [](r -> r) & (s | !s)", "p & !q & (r | false)",
                   "[](p -> O q) & (true -> O p) & (p W false)"}),
        list_case("PrenexAndAntiPrenex", {"-prenex", "-aprenex", "-isnf", "-v", "5"},
                  {"[](a & [] b) & <>(c | <> d)", "(a U c) & (b U c)", "O(a & O(b & O c))"}),
        list_case("PreprocessingOnly", {"-ppi_only", "-ple", "-v", "4"},
                  {"a & (b | !a)", "b & !b", "O a"}),
        list_case("FiniteTraces", {"-finite", "-simp", "-v", "3"},
                  {"wnext p U q", "p & [] wnext p", "<> p"}),
        list_case("Statistics", {"-v", "1"}, {"p & q", "[](p -> <> q)", "p & q"}),
        list_case("ScannerAfterAnError", {"-v", "2"},
                  {"p & /* a comment not closed", "q", "p $ ) q", "r"}),
        list_case("CommonScannerAfterAnError", {"-syntax", "common", "-v", "2"},
                  {"a FGb", "p", "a XXb & ", "GFq"}),
        list_case("DeepFormulaAmongSmallOnes", {},
                  {"p", std::string(20000, 'O') + " p", "q", std::string(30000, '!') + "r"})),
    case_name);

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
  CliResult result = list_run(list, lines);
  // Killed while writing, a worker leaves its temporary file beside the
  // output, as a killed separate run would; the formula's run alone writes
  // the output itself.
  std::erase_if(result.files_after, [](const auto &file) {
    return std::regex_search(file.first, std::regex(R"(\.snf\.[A-Za-z0-9]{6}$)"));
  });
  expect_run(result, separate_runs(like, lines));
}

}  // namespace

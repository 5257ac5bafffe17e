// Lists of formulas ("-F"): skipped lines, output names, standard output,
// failures named by their line, the final count, the command-line errors,
// and every formula translated as a separate run would translate it.
#include <gtest/gtest.h>

#include <map>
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

class ListAgainstSeparateRuns : public ::testing::TestWithParam<unsigned> {};

TEST_P(ListAgainstSeparateRuns, SameStreamsFilesAndStatus) {
  formula_generator gen(GetParam(), {.names = {"p", "q", "r"}, .deepest = 4, .past = 15});
  std::vector<std::string> options;
  for (const std::string &flag : kFlags)
    if (gen.below(3) == 0) options.push_back(flag);
  options.insert(options.end(), {"-v", std::to_string(gen.below(3))});

  std::vector<std::string> lines;
  for (int n = 8 + gen.below(8); n > 0; n--) lines.push_back(list_line(gen));
  std::string list;
  for (const std::string &line : lines) list += line + "\n";

  std::string out;
  std::string err;
  std::map<std::string, std::string> files;
  int status = 0;
  int translated = 0;
  int failures = 0;
  int number = 0;
  for (size_t i = 0; i < lines.size(); i++) {
    if (lines[i].empty() || lines[i][0] == '%') continue;
    std::vector<std::string> args = options;
    args.insert(args.end(), {"-f", lines[i], "-o", "@out"});
    CliResult alone = run_cli(CliRun{args, "", ""});
    ++number;
    out += alone.out;
    if (alone.file_exists) files["f" + std::to_string(number) + ".snf"] = alone.file;
    if (alone.status == 0) {
      ++translated;
    } else {
      ++failures;
      if (status == 0) status = alone.status;
      err += failed(static_cast<int>(i + 1), alone.status);
    }
    err += alone.err;
  }
  err += count(translated, failures);

  std::vector<std::string> args = options;
  args.insert(args.end(), {"-F", "input.ltl", "-o", "f%N.snf", "-j", GetParam() % 2 ? "2" : "1"});
  SCOPED_TRACE(list);
  expect_run(run_cli(CliRun{args, "", list}),
             {.out = out, .err = err, .status = status, .files_after = files});
}

INSTANTIATE_TEST_SUITE_P(Seeds, ListAgainstSeparateRuns, ::testing::Range(1u, 7u));

}  // namespace

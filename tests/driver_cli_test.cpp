// The command line: options, input and output choice, errors and statuses,
// and the clause set in the output file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cli.h"
#include "expected_texts.h"
#include "sepnf.h"

namespace {

// Runs the command-line driver once for each case in the tables below and compares its streams,
// status and output file with what the case expects. A case pairs a run (arguments, standard
// input, content of "@in") with only those expectations that differ from the defaults, so a bare
// {} means a silent run with status 0. Command-line errors are expected on standard output with
// status 1, syntax errors on standard error with status 3. The formula "a b" fails where "p"
// passes, which shows which input was read. The expected help text is taken from the README.
class DriverCliTest : public CliCaseTest {};

// Every case says whether "@out" exists: a case that gives no content for it
// expects none.
TEST_P(DriverCliTest, ExactStreamsStatusAndFile) {
  // A copy, because GetParam gives a const reference and the next line changes the case.
  CliCase c = GetParam();
  // An empty string still counts as content: PreprocessingOnlyLeavesFileEmpty demands an empty
  // file, while SyntaxErrorCreatesNoFile, which sets no content, fails if "@out" turns up.
  c.expected.file_exists = c.expected.file.has_value();
  expect_case(c);
}

// The usage text as the README shows it: the fenced block after the line
// that says `-h` prints it.
std::string readme_usage() {
  // If the README cannot be opened, every getline below fails at once and the result is empty, so
  // the help cases would then expect no output.
  std::ifstream readme(std::string(SEPNF_SOURCE_DIR) + "/README.md");
  // The three loops share this line and the stream's position, so their order matters: each goes
  // on after the line that stopped the one before.
  std::string line;
  while (std::getline(readme, line) && line.find("`-h` prints") == std::string::npos) {
  }
  // Skips to the opening fence, which must be exactly three backticks. A fence with a language
  // name would not match; the loop would run on to the closing fence and the text after the block
  // would be collected instead.
  while (std::getline(readme, line) && line != "```") {
  }
  // getline drops the line end, so one is put back after each line; the text ends with a newline
  // and holds neither fence.
  std::string text;
  while (std::getline(readme, line) && line != "```") text += line + "\n";
  return text;
}

// Read once, during static initialisation. HelpWritesNoFile and ShortHelp compare the whole output
// with it, so a change to the usage text has to be made in the program and the README together.
const std::string USAGE = readme_usage();

// A formula given with -f wins over -i in either order and over standard input, and the last -f
// counts; yet a missing -i file is an error even when -f follows. In VerbosityConsumesFlag, -snf
// takes "-ple" as its value, which strtol reads as 0, so the level 2 set before it is gone and no
// "Finished Parsing" appears. " +2xyz" reads as 2 and does print it. FormulaConsumesFlag shows the
// same rule for -f: "-ppi_only" is parsed as the negation of a proposition.
INSTANTIATE_TEST_SUITE_P(
    Options, DriverCliTest,
    ::testing::Values(
        CliCase{"NoArgumentsReadsStandardInput", {{}, "a b"}, {.err = NAME_ERROR, .status = 3}},
        CliCase{"InputFile", {{"-i", "@in"}, "p", "a b"}, {.err = NAME_ERROR, .status = 3}},
        CliCase{"FormulaBeatsLaterInputFile",
                {{"-f", "a b", "-i", "@in"}, "", "p"},
                {.err = NAME_ERROR, .status = 3}},
        CliCase{"FormulaBeatsEarlierInputFile", {{"-i", "@in", "-f", "p"}, "", "a b"}, {}},
        CliCase{"LastFormulaIsRead", {{"-f", "a b", "-f", "p"}}, {}},
        CliCase{"FormulaBeatsStandardInput", {{"-f", "p"}, "a b"}, {}},
        CliCase{"MissingInputFile",
                {{"-i", "missing.ltl", "-f", "p"}},
                {.out = "\n Input file not found: missing.ltl\n", .status = 1}},
        CliCase{"UnwritableOutputFile",
                {{"-o", "/nonexistent-dir/x.snf"}, "p"},
                {.out = "\n Unable to open output file: /nonexistent-dir/x.snf: No such file or "
                        "directory\n",
                 .status = 1}},
        CliCase{"OutputThenUnknownFlag",
                {{"-o", "@out", "-bogus", "-f", "p"}},
                {.out = "\n Unknown flag: -bogus\n", .status = 1}},
        CliCase{"BareWord",
                {{"formula.ltl"}, "p"},
                {.out = "\n Unknown flag: formula.ltl\n", .status = 1}},
        CliCase{"NoAttachedValue", {{"-v2"}, "p"}, {.out = "\n Unknown flag: -v2\n", .status = 1}},
        CliCase{"NoDoubleDash", {{"--ple"}, "p"}, {.out = "\n Unknown flag: --ple\n", .status = 1}},
        CliCase{"CaseSensitive", {{"-PLE"}, "p"}, {.out = "\n Unknown flag: -PLE\n", .status = 1}},
        CliCase{"FlagsAreAccepted",
                {{"-ple", "-simp", "-prenex", "-aprenex", "-isnf", "-time_stamp", "-ppi_only",
                  "-reuse_renaming", "-strong_renaming", "-ruletracker", "-printsnf"},
                 "a b"},
                {.err = NAME_ERROR, .status = 3}},
        // A value option takes the next argument, whatever it looks like.
        CliCase{"VerbosityConsumesFlag",
                {{"-v", "2", "-snf", "-ple", "-f", "a b"}},
                {.err = NAME_ERROR, .status = 3}},
        CliCase{"FormulaConsumesFlag",
                {{"-o", "@out", "-f", "-ppi_only"}},
                {.file = "and([always(or([not(ppi_only),not(nnv0)])),or([nnv0])])."}},
        CliCase{"SnfSetsVerbosity",
                {{"-snf", "2", "-f", "a b"}},
                {.out = "\n Finished Parsing", .err = NAME_ERROR, .status = 3}},
        CliCase{"VerbosityAsStrtolReadsIt",
                {{"-v", " +2xyz", "-f", "a b"}},
                {.out = "\n Finished Parsing", .err = NAME_ERROR, .status = 3}},
        CliCase{"VerbosityWithoutDigits", {{"-v", "two", "-f", "p"}}, {}},
        CliCase{"VerbosityAboveSix", {{"-v", "7", "-f", "p"}}, {}},
        CliCase{"NegativeVerbosity", {{"-v", "-1", "-f", "p"}}, {}}),
    case_name);

// A value option as the last argument stops the run in the manner of the
// other command-line errors.
INSTANTIATE_TEST_SUITE_P(
    MissingValue, DriverCliTest,
    ::testing::Values(
        CliCase{"Input", {{"-i"}, "p"}, {.out = "\n Option requires a value: -i\n", .status = 1}},
        CliCase{"Output", {{"-o"}, "p"}, {.out = "\n Option requires a value: -o\n", .status = 1}},
        CliCase{"Formula",
                {{"-ple", "-f"}, "p"},
                {.out = "\n Option requires a value: -f\n", .status = 1}},
        CliCase{
            "Verbosity", {{"-v"}, "p"}, {.out = "\n Option requires a value: -v\n", .status = 1}},
        CliCase{"Snf",
                {{"-o", "@out", "-snf"}, "p"},
                {.out = "\n Option requires a value: -snf\n", .status = 1}}),
    case_name);

// The last -o wins, and the file named by an earlier one is not created. "P." gives the same
// clauses as "p", so neither the capital nor the final full stop changes the result. In
// OverviewExample nnv0 stands for p U q at the start and nnv1 for the until still pending at the
// next position: nnv0 needs q or nnv1, p or q, and q at some time. For "false" the clauses demand
// nnv0 at the start and forbid it everywhere, so they cannot be satisfied.
INSTANTIATE_TEST_SUITE_P(
    OutputFile, DriverCliTest,
    ::testing::Values(
        CliCase{"ClauseSet", {{"-o", "@out", "-f", "p"}}, {.file = CLAUSES_OF_P}},
        CliCase{"ClauseSetFromStandardInput", {{"-o", "@out"}, "P."}, {.file = CLAUSES_OF_P}},
        CliCase{"OverviewExample",
                {{"-o", "@out"}, "p U q"},
                {.file = "and([always(or([not(nnv1),next(q),next(nnv1)])),"
                         "always(or([not(nnv1),next(p),next(q)])),always(or([q,nnv1,not(nnv0)])),"
                         "always(or([p,q,not(nnv0)])),always(or([not(nnv0),sometime(q)])),"
                         "or([nnv0])])."}},
        CliCase{"True", {{"-f", "true", "-o", "@out"}}, {.file = "and([or([nnv0])])."}},
        CliCase{"False",
                {{"-f", "false", "-o", "@out"}},
                {.file = "and([or([nnv0]),always(or([not(nnv0)]))])."}},
        CliCase{"EarlierOutputNotCreated", {{"-o", "@out", "-o", "other.snf", "-f", "p"}}, {}},
        CliCase{"LaterOutputWritten",
                {{"-o", "other.snf", "-o", "@out", "-f", "p"}},
                {.file = CLAUSES_OF_P}},
        CliCase{
            "SyntaxErrorCreatesNoFile", {{"-o", "@out"}, "a b"}, {.err = NAME_ERROR, .status = 3}},
        CliCase{"PreprocessingOnlyLeavesFileEmpty",
                {{"-ppi_only", "-o", "@out", "-f", "p"}},
                {.file = ""}}),
    case_name);

// The clause set on standard output comes where the file would be written:
// after the stage reports, before the statistics line, byte for byte.
INSTANTIATE_TEST_SUITE_P(
    StandardOutput, DriverCliTest,
    ::testing::Values(
        CliCase{"ClauseSet", {{"-o", "-", "-f", "p"}}, {.out = CLAUSES_OF_P}},
        CliCase{"BeforeStatistics",
                {{"-v", "1", "-o", "-", "-f", "p"}},
                {.out = CLAUSES_OF_P + "Stats: 1, 1, 1, 0, 0\n"}},
        CliCase{"AfterReports",
                {{"-o", "-", "-v", "2", "-f", "p"}},
                {.out = "\n Finished Parsing\n Finished Linearise\n Finished NNF\n Finished SNF" +
                        CLAUSES_OF_P}},
        CliCase{"NothingAfterSyntaxError",
                {{"-o", "-", "-f", "a b"}},
                {.err = NAME_ERROR, .status = 3}},
        CliCase{"NothingWithPreprocessingOnly", {{"-o", "-", "-ppi_only", "-f", "p"}}, {}},
        CliCase{"LaterFileWins", {{"-o", "-", "-o", "@out", "-f", "p"}}, {.file = CLAUSES_OF_P}}),
    case_name);

// Help and version answer on standard output and end the run at once.
INSTANTIATE_TEST_SUITE_P(
    Questions, DriverCliTest,
    ::testing::Values(CliCase{"Version", {{"--version"}}, {.out = "sepnf " SEPNF_VERSION "\n"}},
                      CliCase{"VersionBeforeBadFlag",
                              {{"-ple", "--version", "-bogus"}},
                              {.out = "sepnf " SEPNF_VERSION "\n"}},
                      CliCase{"BadFlagBeforeHelp",
                              {{"-bogus", "-h"}},
                              {.out = "\n Unknown flag: -bogus\n", .status = 1}},
                      CliCase{"SingleDashVersionIsUnknown",
                              {{"-version"}},
                              {.out = "\n Unknown flag: -version\n", .status = 1}},
                      CliCase{"HelpWritesNoFile", {{"-o", "@out", "--help"}}, {.out = USAGE}},
                      CliCase{"ShortHelp", {{"-h"}}, {.out = USAGE}}),
    case_name);

// An input that exists but cannot be read names itself and the reason.
INSTANTIATE_TEST_SUITE_P(
    InputMessages, DriverCliTest,
    ::testing::Values(
        CliCase{"Folder",
                {{"-i", "."}},
                {.err = "\n Unable to read input file: .: Is a directory\n", .status = 2}},
        CliCase{
            "UnderAFile",
            {{"-i", "input.ltl/x"}, "", "p"},
            {.err = "\n Unable to read input file: input.ltl/x: Not a directory\n", .status = 2}}),
    case_name);

// Verbosity 1 prints the one statistics line after a translation only.
INSTANTIATE_TEST_SUITE_P(
    Statistics, DriverCliTest,
    ::testing::Values(
        CliCase{"AfterTranslation",
                {{"-v", "1", "-f", "p & q & p"}},
                {.out = "Stats: 2, 2, 1, 0, 0\n"}},
        CliCase{"AfterWritingTheFile",
                {{"-v", "1", "-o", "@out", "-f", "p"}},
                {.out = "Stats: 1, 1, 1, 0, 0\n", .file = CLAUSES_OF_P}},
        CliCase{"NotWithPreprocessingOnly", {{"-v", "1", "-ppi_only", "-f", "p"}}, {}},
        CliCase{
            "NotAfterSyntaxError", {{"-v", "1", "-f", "a b"}}, {.err = NAME_ERROR, .status = 3}}),
    case_name);

}  // namespace

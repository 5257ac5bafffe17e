// The command line: options, input and output choice, errors and statuses,
// and the clause set in the output file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli.h"
#include "sepnf.h"

namespace {

struct DriverCase {
  std::string name;
  std::vector<std::string> args;
  std::string stdin_text;
  std::string file_input;
  std::string out;
  std::string err;
  int status;
  bool file_exists;
  std::string file;
};

void PrintTo(const DriverCase &c, std::ostream *os) { *os << c.name; }

class DriverCliTest : public ::testing::TestWithParam<DriverCase> {};

TEST_P(DriverCliTest, ExactStreamsStatusAndFile) {
  const DriverCase &c = GetParam();
  expect_run(run_cli(CliRun{c.args, c.stdin_text, c.file_input}),
             {.out = c.out, .err = c.err, .status = c.status, .file_exists = c.file_exists,
              .file = c.file});
}

const std::string NAME_ERROR =
    "\n Error: syntax error, unexpected NAME, expecting $end, line 1, column 4\n";
const std::string CLAUSES_OF_P = "and([always(or([p,not(nnv0)])),or([nnv0])]).";

// The line of -syntax lists the syntaxes of the syntax table.
const std::string USAGE =
    std::string("Usage: sepnf [options]\n"
    "Translates one LTL formula into a clause set in separated normal form.\n"
    "The formula is the -f text, else the -i file, else standard input; with\n"
    "-F, each line of a list is a formula, translated as a run of its own. The\n"
    "clause set is written only with -o: to the file, or with -o - to standard\n"
    "output. Reports go to standard output, errors to standard error.\n"
    "\n"
    "  -f TEXT            the formula is TEXT\n"
    "  -i FILE            read the formula from FILE\n"
    "  -F FILE            each line of FILE (- for standard input) is a formula\n"
    "  -o FILE            write the clause set to FILE when the run succeeds\n"
    "  -o -               write the clause set to standard output\n"
    "  -o PATTERN         with -F: one file per formula, %L its line, %N its number\n"
    "  -j N               with -F: translate up to N formulas at a time\n"
    "  -syntax NAME       input syntax: ") + syntax_list() + "\n"
    "  -v N, -snf N       verbosity: 0 silent, 1 statistics line, 2 to 6 reports\n"
    "  -ple               pure-literal elimination\n"
    "  -simp              simplification and constant propagation\n"
    "  -prenex            move temporal operators outwards\n"
    "  -aprenex           move temporal operators inwards\n"
    "  -isnf              improved start: [](start -> [] f) becomes [](true -> f)\n"
    "  -reuse_renaming    equal subformulas share one renaming proposition\n"
    "  -strong_renaming   negations of renamed formulas share it too\n"
    "  -define            name what a rule would copy: clause sets of linear size\n"
    "  -finite            the formula is read over finite traces (LTLf)\n"
    "  -time_stamp        stage reports end with the time of day\n"
    "  -ppi_only          stop after preprocessing; no clause set\n"
    "  -ruletracker       accepted, no effect\n"
    "  -printsnf          accepted, no effect\n"
    "  -h, --help         print this text and exit\n"
    "  --version          print the version and exit\n"
    "\n"
    "Exit status: 0 success, 1 bad command line, lack of memory or failed\n"
    "output, 2 unreadable input, 3 syntax error. See sepnf(1).\n";

INSTANTIATE_TEST_SUITE_P(
    Options, DriverCliTest,
    ::testing::Values(
        DriverCase{"NoArgumentsReadsStandardInput", {}, "a b", "", "", NAME_ERROR, 3, false, ""},
        DriverCase{"InputFile", {"-i", "@in"}, "p", "a b", "", NAME_ERROR, 3, false, ""},
        DriverCase{"FormulaBeatsLaterInputFile", {"-f", "a b", "-i", "@in"}, "", "p", "", NAME_ERROR,
                   3, false, ""},
        DriverCase{"FormulaBeatsEarlierInputFile", {"-i", "@in", "-f", "p"}, "", "a b", "", "", 0,
                   false, ""},
        DriverCase{"LastFormulaIsRead", {"-f", "a b", "-f", "p"}, "", "", "", "", 0, false, ""},
        DriverCase{"FormulaBeatsStandardInput", {"-f", "p"}, "a b", "", "", "", 0, false, ""},
        DriverCase{"MissingInputFile", {"-i", "missing.ltl", "-f", "p"}, "", "",
                   "\n Input file not found: missing.ltl\n", "", 1, false, ""},
        DriverCase{"UnwritableOutputFile", {"-o", "/nonexistent-dir/x.snf"}, "p", "",
                   "\n Unable to open output file: /nonexistent-dir/x.snf: No such file or directory\n", "", 1, false, ""},
        DriverCase{"OutputThenUnknownFlag", {"-o", "@out", "-bogus", "-f", "p"}, "", "",
                   "\n Unknown flag: -bogus\n", "", 1, false, ""},
        DriverCase{"BareWord", {"formula.ltl"}, "p", "", "\n Unknown flag: formula.ltl\n", "", 1,
                   false, ""},
        DriverCase{"NoAttachedValue", {"-v2"}, "p", "", "\n Unknown flag: -v2\n", "", 1, false, ""},
        DriverCase{"NoDoubleDash", {"--ple"}, "p", "", "\n Unknown flag: --ple\n", "", 1, false, ""},
        DriverCase{"CaseSensitive", {"-PLE"}, "p", "", "\n Unknown flag: -PLE\n", "", 1, false, ""},
        DriverCase{"FlagsAreAccepted",
                   {"-ple", "-simp", "-prenex", "-aprenex", "-isnf", "-time_stamp", "-ppi_only",
                    "-reuse_renaming", "-strong_renaming", "-ruletracker", "-printsnf"},
                   "a b", "", "", NAME_ERROR, 3, false, ""},
        // A value option takes the next argument, whatever it looks like.
        DriverCase{"VerbosityConsumesFlag", {"-v", "2", "-snf", "-ple", "-f", "a b"}, "", "", "",
                   NAME_ERROR, 3, false, ""},
        DriverCase{"FormulaConsumesFlag", {"-o", "@out", "-f", "-ppi_only"}, "", "", "", "", 0,
                   true, "and([always(or([not(ppi_only),not(nnv0)])),or([nnv0])])."},
        DriverCase{"SnfSetsVerbosity", {"-snf", "2", "-f", "a b"}, "", "", "\n Finished Parsing",
                   NAME_ERROR, 3, false, ""},
        DriverCase{"VerbosityAsStrtolReadsIt", {"-v", " +2xyz", "-f", "a b"}, "", "",
                   "\n Finished Parsing", NAME_ERROR, 3, false, ""},
        DriverCase{"VerbosityWithoutDigits", {"-v", "two", "-f", "p"}, "", "", "", "", 0, false, ""},
        DriverCase{"VerbosityAboveSix", {"-v", "7", "-f", "p"}, "", "", "", "", 0, false, ""},
        DriverCase{"NegativeVerbosity", {"-v", "-1", "-f", "p"}, "", "", "", "", 0, false, ""}),
    [](const auto &info) { return info.param.name; });

// A value option as the last argument stops the run in the manner of the
// other command-line errors.
INSTANTIATE_TEST_SUITE_P(
    MissingValue, DriverCliTest,
    ::testing::Values(
        DriverCase{"Input", {"-i"}, "p", "", "\n Option requires a value: -i\n", "", 1, false, ""},
        DriverCase{"Output", {"-o"}, "p", "", "\n Option requires a value: -o\n", "", 1, false, ""},
        DriverCase{"Formula", {"-ple", "-f"}, "p", "", "\n Option requires a value: -f\n", "", 1,
                   false, ""},
        DriverCase{"Verbosity", {"-v"}, "p", "", "\n Option requires a value: -v\n", "", 1, false,
                   ""},
        DriverCase{"Snf", {"-o", "@out", "-snf"}, "p", "", "\n Option requires a value: -snf\n",
                   "", 1, false, ""}),
    [](const auto &info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    OutputFile, DriverCliTest,
    ::testing::Values(
        DriverCase{"ClauseSet", {"-o", "@out", "-f", "p"}, "", "", "", "", 0, true, CLAUSES_OF_P},
        DriverCase{"ClauseSetFromStandardInput", {"-o", "@out"}, "P.", "", "", "", 0, true,
                   CLAUSES_OF_P},
        DriverCase{"OverviewExample", {"-o", "@out"}, "p U q", "", "", "", 0, true,
                   "and([always(or([not(nnv1),next(q),next(nnv1)])),"
                   "always(or([not(nnv1),next(p),next(q)])),always(or([q,nnv1,not(nnv0)])),"
                   "always(or([p,q,not(nnv0)])),always(or([not(nnv0),sometime(q)])),"
                   "or([nnv0])])."},
        DriverCase{"True", {"-f", "true", "-o", "@out"}, "", "", "", "", 0, true,
                   "and([or([nnv0])])."},
        DriverCase{"False", {"-f", "false", "-o", "@out"}, "", "", "", "", 0, true,
                   "and([or([nnv0]),always(or([not(nnv0)]))])."},
        DriverCase{"EarlierOutputNotCreated", {"-o", "@out", "-o", "other.snf", "-f", "p"}, "", "",
                   "", "", 0, false, ""},
        DriverCase{"LaterOutputWritten", {"-o", "other.snf", "-o", "@out", "-f", "p"}, "", "", "",
                   "", 0, true, CLAUSES_OF_P},
        DriverCase{"SyntaxErrorCreatesNoFile", {"-o", "@out"}, "a b", "", "", NAME_ERROR, 3,
                   false, ""},
        DriverCase{"PreprocessingOnlyLeavesFileEmpty", {"-ppi_only", "-o", "@out", "-f", "p"}, "",
                   "", "", "", 0, true, ""}),
    [](const auto &info) { return info.param.name; });

// The clause set on standard output comes where the file would be written:
// after the stage reports, before the statistics line, byte for byte.
INSTANTIATE_TEST_SUITE_P(
    StandardOutput, DriverCliTest,
    ::testing::Values(
        DriverCase{"ClauseSet", {"-o", "-", "-f", "p"}, "", "", CLAUSES_OF_P, "", 0, false, ""},
        DriverCase{"BeforeStatistics", {"-v", "1", "-o", "-", "-f", "p"}, "", "",
                   CLAUSES_OF_P + "Stats: 1, 1, 1, 0, 0\n", "", 0, false, ""},
        DriverCase{"AfterReports", {"-o", "-", "-v", "2", "-f", "p"}, "", "",
                   "\n Finished Parsing\n Finished Linearise\n Finished NNF\n Finished SNF" +
                       CLAUSES_OF_P,
                   "", 0, false, ""},
        DriverCase{"NothingAfterSyntaxError", {"-o", "-", "-f", "a b"}, "", "", "", NAME_ERROR, 3,
                   false, ""},
        DriverCase{"NothingWithPreprocessingOnly", {"-o", "-", "-ppi_only", "-f", "p"}, "", "", "",
                   "", 0, false, ""},
        DriverCase{"LaterFileWins", {"-o", "-", "-o", "@out", "-f", "p"}, "", "", "", "", 0, true,
                   CLAUSES_OF_P}),
    [](const auto &info) { return info.param.name; });

// Help and version answer on standard output and end the run at once.
INSTANTIATE_TEST_SUITE_P(
    Questions, DriverCliTest,
    ::testing::Values(
        DriverCase{"Version", {"--version"}, "", "", "sepnf " SEPNF_VERSION "\n", "", 0, false, ""},
        DriverCase{"VersionBeforeBadFlag", {"-ple", "--version", "-bogus"}, "", "",
                   "sepnf " SEPNF_VERSION "\n", "", 0, false, ""},
        DriverCase{"BadFlagBeforeHelp", {"-bogus", "-h"}, "", "", "\n Unknown flag: -bogus\n", "", 1,
                   false, ""},
        DriverCase{"SingleDashVersionIsUnknown", {"-version"}, "", "", "\n Unknown flag: -version\n",
                   "", 1, false, ""},
        DriverCase{"HelpWritesNoFile", {"-o", "@out", "--help"}, "", "", USAGE, "", 0, false, ""},
        DriverCase{"ShortHelp", {"-h"}, "", "", USAGE, "", 0, false, ""}),
    [](const auto &info) { return info.param.name; });

// An input that exists but cannot be read names itself and the reason.
INSTANTIATE_TEST_SUITE_P(
    InputMessages, DriverCliTest,
    ::testing::Values(
        DriverCase{"Folder", {"-i", "."}, "", "", "", "\n Unable to read input file: .: Is a directory\n",
                   2, false, ""},
        DriverCase{"UnderAFile", {"-i", "input.ltl/x"}, "", "p", "",
                   "\n Unable to read input file: input.ltl/x: Not a directory\n", 2, false, ""}),
    [](const auto &info) { return info.param.name; });

// Verbosity 1 prints the one statistics line after a translation only.
INSTANTIATE_TEST_SUITE_P(
    Statistics, DriverCliTest,
    ::testing::Values(
        DriverCase{"AfterTranslation", {"-v", "1", "-f", "p & q & p"}, "", "", "Stats: 2, 2, 1, 0, 0\n",
                   "", 0, false, ""},
        DriverCase{"AfterWritingTheFile", {"-v", "1", "-o", "@out", "-f", "p"}, "", "",
                   "Stats: 1, 1, 1, 0, 0\n", "", 0, true, CLAUSES_OF_P},
        DriverCase{"NotWithPreprocessingOnly", {"-v", "1", "-ppi_only", "-f", "p"}, "", "", "", "",
                   0, false, ""},
        DriverCase{"NotAfterSyntaxError", {"-v", "1", "-f", "a b"}, "", "", "", NAME_ERROR, 3,
                   false, ""}),
    [](const auto &info) { return info.param.name; });

}  // namespace

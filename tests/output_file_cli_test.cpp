// The output file gets its content only from a run that succeeds; a failed
// write is reported and ends the run with status 1; the file the formula is
// read from is never the one written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"

namespace {

const std::string CLAUSES_OF_P = "and([always(or([p,not(nnv0)])),or([nnv0])]).";
const std::string NAME_ERROR =
    "\n Error: syntax error, unexpected NAME, expecting $end, line 1, column 4\n";
const std::vector<std::string> RUN_FILES = {"input.ltl", "output.snf", "stderr", "stdin",
                                            "stdout"};

struct OutputCase {
  std::string name;
  std::vector<std::string> args;
  std::string stdin_text;
  std::string out;
  std::string err;
  int status;
  std::string file;  // "@out" holds "old" before every run
};

void PrintTo(const OutputCase &c, std::ostream *os) { *os << c.name; }

class OutputFileCliTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputFileCliTest, OldContentUnlessTheRunSucceeds) {
  const OutputCase &c = GetParam();
  CliRun run{c.args, c.stdin_text, "p"};
  run.output_before = "old";
  // No temporary file is left behind.
  expect_run(run_cli(run), {.out = c.out, .err = c.err, .status = c.status, .file = c.file,
                            .dir_after = RUN_FILES});
}

INSTANTIATE_TEST_SUITE_P(
    Runs, OutputFileCliTest,
    ::testing::Values(
        OutputCase{"Success", {"-o", "@out", "-f", "p"}, "", "", "", 0, CLAUSES_OF_P},
        OutputCase{"PreprocessingOnly", {"-o", "@out", "-ppi_only", "-f", "p"}, "", "", "", 0, ""},
        OutputCase{"SyntaxError", {"-o", "@out", "-f", "a b"}, "", "", NAME_ERROR, 3, "old"},
        OutputCase{"StrayCharacter", {"-o", "@out", "-f", "p # q"}, "", "",
                   "\n Error: syntax error, unexpected character '#', line 1, column 4\n", 3,
                   "old"},
        OutputCase{"LaterUnknownFlag", {"-o", "@out", "-bogus"}, "p", "\n Unknown flag: -bogus\n",
                   "", 1, "old"},
        OutputCase{"LaterMissingInput", {"-o", "@out", "-i", "missing.ltl"}, "p",
                   "\n Input file not found: missing.ltl\n", "", 1, "old"},
        OutputCase{"LaterOutputChosen", {"-o", "@out", "-o", "/dev/null", "-f", "p"}, "", "", "",
                   0, "old"},
        OutputCase{"WrittenTwiceInARow", {"-o", "@out", "-o", "output.snf", "-f", "p"}, "", "", "",
                   0, CLAUSES_OF_P},
        // Reading the file that would be replaced stops the run at once.
        OutputCase{"ReadFromItself", {"-i", "output.snf", "-o", "./output.snf"}, "",
                   "\n Input and output are the same file: ./output.snf\n", "", 1, "old"},
        OutputCase{"StandardInputIsTheOutput", {"-o", "stdin"}, "p",
                   "\n Input and output are the same file: stdin\n", "", 1, "old"},
        // "-f" wins over "-i", so the file is not read and may be written.
        OutputCase{"FormulaTextWins", {"-i", "@out", "-o", "@out", "-f", "p"}, "", "", "", 0,
                   CLAUSES_OF_P},
        // Devices are written directly.
        OutputCase{"StandardOutput", {"-o", "/dev/stdout", "-f", "p"}, "", CLAUSES_OF_P, "", 0,
                   "old"},
        OutputCase{"FullDevice", {"-o", "/dev/full", "-f", "p"}, "", "",
                   "\n Unable to write output file: /dev/full: No space left on device\n", 1,
                   "old"},
        OutputCase{"Folder", {"-o", ".", "-f", "p"}, "", "\n Unable to open output file: .: Is a directory\n", "",
                   1, "old"}),
    [](const auto &info) { return info.param.name; });

// The "same file" message names the output as given; with a path that the
// harness makes absolute the text differs per run, so it is matched apart.
TEST(OutputFileCli, SameFileMessageNamesTheOutput) {
  CliRun run{{"-o", "@out", "-i", "@out"}, "", ""};
  run.output_before = "p";
  CliResult result = run_cli(run);
  EXPECT_EQ(result.out.rfind("\n Input and output are the same file: /", 0), 0u) << result.out;
  EXPECT_EQ(result.out.substr(result.out.size() - 12), "/output.snf\n");
  EXPECT_EQ(result.file, "p");
}

// A write that fails on a regular file leaves its old content and no
// temporary file behind. The size limit holds the message but not the
// clause set.
TEST(OutputFileCli, FailedWriteKeepsTheOldFile) {
  CliRun run{{"-o", "output.snf", "-f", "p U q"}, "", ""};
  run.output_before = "old";
  run.file_size_limit = 100;
  CliResult result = run_cli(run);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "\n Unable to write output file: output.snf: File too large\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.file, "old");
  EXPECT_EQ(result.dir_after, RUN_FILES);
}

// Files and links made by hand in a folder of the test's own.
class OutputFileLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sepnf-links-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    write(dir + "/target.snf", "old");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  static void write(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string read(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static unsigned mode_of(const std::string &path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
  }

  std::string dir;
};

TEST_F(OutputFileLinks, PermissionsOfTheReplacedFileStay) {
  chmod((dir + "/target.snf").c_str(), 0640);
  CliResult result = run_cli(CliRun{{"-o", dir + "/target.snf", "-f", "p"}, "", ""});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read(dir + "/target.snf"), CLAUSES_OF_P);
  EXPECT_EQ(mode_of(dir + "/target.snf"), 0640u);
}

TEST_F(OutputFileLinks, NewFileGetsTheUsualPermissions) {
  mode_t mask = umask(0);
  umask(mask);
  CliResult result = run_cli(CliRun{{"-o", dir + "/new.snf", "-f", "p"}, "", ""});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(mode_of(dir + "/new.snf"), 0666u & ~mask);
}

TEST_F(OutputFileLinks, SymbolicLinkStaysAndItsTargetIsWritten) {
  std::filesystem::create_symlink("target.snf", dir + "/link.snf");
  CliResult result = run_cli(CliRun{{"-o", dir + "/link.snf", "-f", "p"}, "", ""});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.snf"));
  EXPECT_EQ(read(dir + "/target.snf"), CLAUSES_OF_P);

  result = run_cli(CliRun{{"-o", dir + "/link.snf", "-f", "a b"}, "", ""});
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(read(dir + "/target.snf"), CLAUSES_OF_P);
}

TEST_F(OutputFileLinks, EveryNameOfAHardLinkedFileSeesTheNewContent) {
  std::filesystem::create_hard_link(dir + "/target.snf", dir + "/other.snf");
  CliResult result = run_cli(CliRun{{"-o", dir + "/other.snf", "-f", "p"}, "", ""});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read(dir + "/target.snf"), CLAUSES_OF_P);
  EXPECT_EQ(read(dir + "/other.snf"), CLAUSES_OF_P);
}

TEST_F(OutputFileLinks, InputThroughAnotherNameIsTheSameFile) {
  write(dir + "/target.snf", "p");
  std::filesystem::create_hard_link(dir + "/target.snf", dir + "/hard.ltl");
  std::filesystem::create_symlink(dir + "/target.snf", dir + "/soft.ltl");
  const std::string spellings[] = {"/hard.ltl", "/soft.ltl", "/../" + dir.substr(5) + "/target.snf"};
  for (const std::string &input : spellings) {
    CliResult result = run_cli(CliRun{{"-i", dir + input, "-o", dir + "/target.snf"}, "", ""});
    EXPECT_EQ(result.out, "\n Input and output are the same file: " + dir + "/target.snf\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(read(dir + "/target.snf"), "p");
  }
  CliResult result = run_cli(CliRun{{"-i", dir + "/target.snf", "-o", dir + "/soft.ltl"}, "", ""});
  EXPECT_EQ(result.out, "\n Input and output are the same file: " + dir + "/soft.ltl\n");
  EXPECT_EQ(result.status, 1);
}

}  // namespace

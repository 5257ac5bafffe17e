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
#include "expected_texts.h"

namespace {

const std::vector<std::string> RUN_FILES = {"input.ltl", "output.snf", "stderr", "stdin",
                                            "stdout"};

class OutputFileCliTest : public CliCaseTest {};

// Every run reads the formula p from "@in" (where it reads a file), finds
// "old" in "@out", and leaves no temporary file behind.
TEST_P(OutputFileCliTest, OldContentUnlessTheRunSucceeds) {
  CliCase c = GetParam();
  c.run.file_input = "p";
  c.run.output_before = "old";
  c.expected.dir_after = RUN_FILES;
  expect_case(c);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, OutputFileCliTest,
    ::testing::Values(
        CliCase{"Success", {{"-o", "@out", "-f", "p"}}, {.file = CLAUSES_OF_P}},
        CliCase{"PreprocessingOnly", {{"-o", "@out", "-ppi_only", "-f", "p"}}, {.file = ""}},
        CliCase{"SyntaxError",
                {{"-o", "@out", "-f", "a b"}},
                {.err = NAME_ERROR, .status = 3, .file = "old"}},
        CliCase{"StrayCharacter",
                {{"-o", "@out", "-f", "p # q"}},
                {.err = unexpected_character("#", 1, 4), .status = 3, .file = "old"}},
        CliCase{"LaterUnknownFlag",
                {{"-o", "@out", "-bogus"}, "p"},
                {.out = "\n Unknown flag: -bogus\n", .status = 1, .file = "old"}},
        CliCase{"LaterMissingInput",
                {{"-o", "@out", "-i", "missing.ltl"}, "p"},
                {.out = "\n Input file not found: missing.ltl\n", .status = 1, .file = "old"}},
        CliCase{
            "LaterOutputChosen", {{"-o", "@out", "-o", "/dev/null", "-f", "p"}}, {.file = "old"}},
        CliCase{"WrittenTwiceInARow",
                {{"-o", "@out", "-o", "output.snf", "-f", "p"}},
                {.file = CLAUSES_OF_P}},
        // Reading the file that would be replaced stops the run at once.
        CliCase{"ReadFromItself",
                {{"-i", "output.snf", "-o", "./output.snf"}},
                {.out = "\n Input and output are the same file: ./output.snf\n",
                 .status = 1,
                 .file = "old"}},
        CliCase{
            "StandardInputIsTheOutput",
            {{"-o", "stdin"}, "p"},
            {.out = "\n Input and output are the same file: stdin\n", .status = 1, .file = "old"}},
        // "-f" wins over "-i", so the file is not read and may be written.
        CliCase{
            "FormulaTextWins", {{"-i", "@out", "-o", "@out", "-f", "p"}}, {.file = CLAUSES_OF_P}},
        // Devices are written directly.
        CliCase{"StandardOutput",
                {{"-o", "/dev/stdout", "-f", "p"}},
                {.out = CLAUSES_OF_P, .file = "old"}},
        CliCase{"FullDevice",
                {{"-o", "/dev/full", "-f", "p"}},
                {.err = "\n Unable to write output file: /dev/full: No space left on device\n",
                 .status = 1,
                 .file = "old"}},
        CliCase{"Folder",
                {{"-o", ".", "-f", "p"}},
                {.out = "\n Unable to open output file: .: Is a directory\n",
                 .status = 1,
                 .file = "old"}}),
    case_name);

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

// Progress and statistics reports at every verbosity, compared whole.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "cli.h"
#include "sepnf.h"

namespace {

std::string number(uint32_t value) { return std::to_string(value); }

uint32_t jenkins(uint32_t key) {
  uint32_t hash = 0;
  HASH_JEN(&key, sizeof key, hash);
  return hash;
}

std::string closing(const std::string &stage) { return "\n Finished " + stage; }

// The statistics block; `renamed` < 0 leaves out the line on renaming.
std::string statistics(uint32_t original, uint32_t after, int renamed) {
  std::string text = "\n\n Statistics:\n";
  text += "\n Number of propositional symbols (original): " + number(original);
  text += "\n Number of propositional symbols (after simplification): " + number(after);
  if (renamed >= 0)
    text += "\n Number of propositional symbols (introduced by renaming) " + number(renamed);
  text += "\n Number of simplification steps: 0";
  text += "\n Occurrences of pure literals removed by early PLE: 0\n";
  return text;
}

const std::string EMPTY_RENAMING_TABLE = "\n HASH TABLE\n";

// One input proposition with its positive and negative positions.
std::string symbol(const std::string &name, uint32_t index, int positive, int negative) {
  std::string text = " Propositional symbol: " + name + ", Index: " + number(index) +
                     ", Occurrences: 1, Positive: " + number(positive) +
                     ", Negative : " + number(negative) + ", hashval:" + number(jenkins(index));
  text += "\n Positive occurrences: ";
  for (int i = 0; i < positive; ++i) text += "PTR. ";
  text += "\n Negative occurrences: ";
  for (int i = 0; i < negative; ++i) text += "PTR. ";
  return text + "\n";
}

struct ReportCase {
  std::string name;
  std::vector<std::string> args;
  std::string out;
};

void PrintTo(const ReportCase &c, std::ostream *os) { *os << c.name; }

const std::string SYNTAX_ERROR = "a b";

class ReportsCliTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportsCliTest, ExactStandardOutput) {
  const ReportCase &c = GetParam();
  CliResult result = run_cli(CliRun{c.args, "", ""});
  EXPECT_EQ(normalise_pointers(result.out), c.out);
  EXPECT_EQ(result.status, c.args.back() == SYNTAX_ERROR ? 3 : 0);
}

// Reports of a translation of p: one input symbol, which still occurs after
// preprocessing; the translation adds only its start proposition.
std::string level3_of_p() {
  return statistics(1, 0, -1) + closing("Parsing") + statistics(1, 0, -1) + closing("Linearise") +
         statistics(1, 0, -1) + closing("NNF") + statistics(1, 1, 1) + closing("SNF");
}

std::string level4_of_p() {
  std::string text;
  for (const char *stage : {"Parsing", "Linearise", "NNF"})
    text += EMPTY_RENAMING_TABLE + statistics(1, 0, -1) + closing(stage);
  return text + EMPTY_RENAMING_TABLE + statistics(1, 1, 1) + closing("SNF");
}

// p U q before and after linearisation, which gives every node polarity 1
// and registers both propositions as positive positions.
std::string level6_of_until() {
  const uint32_t until_hash = (jenkins(TUNTIL) * 31 + 3) * 31 + 4;
  std::string text;
  for (const char *stage : {"Parsing", "Linearise", "NNF"}) {
    const bool linearised = std::string(stage) != "Parsing";
    const std::string polarity = linearised ? "1" : "0";
    text += "\n Starting " + std::string(stage) + "\n Syntactic Tree:\n";
    text += " UNTIL (index:" + number(until_hash) + ",pol:" + polarity + ",pos:PTR)\n";
    text += "     PROPOSITION: p (index:3,pol:" + polarity + ",pos:PTR,parent position:PTR)\n";
    text += "     PROPOSITION: q (index:4,pol:" + polarity + ",pos:PTR,parent position:PTR)\n";
    text += "\n Symbol Table:\n" + symbol("p", 3, linearised, 0) + symbol("q", 4, linearised, 0);
    text += EMPTY_RENAMING_TABLE + statistics(2, 0, -1) + closing(stage);
  }
  return text;
}

// After a syntax error the tree is left out but the tables are printed.
std::string level5_after_error() {
  return "\n Symbol Table:\n" + symbol("a", 3, 0, 0) + EMPTY_RENAMING_TABLE + statistics(1, 0, -1) +
         closing("Parsing");
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ReportsCliTest,
    ::testing::Values(
        ReportCase{"Level0", {"-f", "p"}, ""},
        ReportCase{"Level1", {"-v", "1", "-f", "p"}, "Stats: 1, 1, 1, 0, 0\n"},
        ReportCase{"Level2",
                   {"-v", "2", "-f", "p"},
                   closing("Parsing") + closing("Linearise") + closing("NNF") + closing("SNF")},
        ReportCase{"Level3", {"-v", "3", "-f", "p"}, level3_of_p()},
        ReportCase{"Level4", {"-v", "4", "-f", "p"}, level4_of_p()},
        ReportCase{"Level6", {"-v", "6", "-ppi_only", "-f", "p U q"}, level6_of_until()},
        ReportCase{"Level7", {"-v", "7", "-f", "p"}, ""},
        ReportCase{"NegativeLevel", {"-v", "-3", "-f", "p"}, ""}),
    [](const auto &info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    AfterSyntaxError, ReportsCliTest,
    ::testing::Values(
        ReportCase{"Level1", {"-v", "1", "-f", SYNTAX_ERROR}, ""},
        ReportCase{"Level2", {"-v", "2", "-f", SYNTAX_ERROR}, closing("Parsing")},
        ReportCase{"Level3", {"-v", "3", "-f", SYNTAX_ERROR}, statistics(1, 0, -1) + closing("Parsing")},
        ReportCase{"Level4", {"-v", "4", "-f", SYNTAX_ERROR},
                   EMPTY_RENAMING_TABLE + statistics(1, 0, -1) + closing("Parsing")},
        ReportCase{"Level5", {"-v", "5", "-f", SYNTAX_ERROR}, level5_after_error()},
        ReportCase{"Level6", {"-v", "6", "-f", SYNTAX_ERROR}, level5_after_error()},
        ReportCase{"Level7", {"-v", "7", "-f", SYNTAX_ERROR}, ""}),
    [](const auto &info) { return info.param.name; });

// Every closing line continues with a blank and the 24-character time text.
TEST(ReportsCli, TimeStampEndsEveryClosingLine) {
  CliResult result = run_cli(CliRun{{"-v", "2", "-time_stamp", "-f", "p"}, "", ""});
  static const std::regex time_text(" [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] "
                                    "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}");
  const std::string stamped = std::regex_replace(result.out, time_text, " TIME");
  EXPECT_EQ(stamped, closing("Parsing TIME") + closing("Linearise TIME") + closing("NNF TIME") +
                         closing("SNF TIME"));
  EXPECT_EQ(result.status, 0);
}

}  // namespace

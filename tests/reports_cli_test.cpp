// Progress and statistics reports at every verbosity, compared whole.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "cli.h"
#include "expected_texts.h"
#include "sepnf.h"

namespace {

std::string number(uint32_t value) { return std::to_string(value); }

uint32_t jenkins(uint32_t key) {
  uint32_t hash = 0;
  HASH_JEN(&key, sizeof key, hash);
  return hash;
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

const std::string SYNTAX_ERROR = "a b";

// The reports of the formula at the end of `args`; a syntax error ends the
// run with its message and status 3.
CliCase reports(const std::string &name, const std::vector<std::string> &args,
                const std::string &out) {
  const bool error = args.back() == SYNTAX_ERROR;
  return {name, {args}, {.out = out, .err = error ? NAME_ERROR : "", .status = error ? 3 : 0}};
}

class ReportsCliTest : public CliCaseTest {};

// Pointers in the reports are compared by place.
TEST_P(ReportsCliTest, ExactStandardOutput) {
  const CliCase &c = GetParam();
  CliResult result = run_cli(c.run);
  result.out = normalise_pointers(result.out);
  expect_run(result, c.expected);
}

// Reports of a translation of p: one input symbol, which still occurs after
// preprocessing; the translation adds only its start proposition.
std::string level3_of_p() {
  return statistics({.original = 1}) + finished("Parsing") + statistics({.original = 1}) +
         finished("Linearise") + statistics({.original = 1}) + finished("NNF") +
         statistics({.original = 1, .after = 1, .renamed = 1}) + finished("SNF");
}

std::string level4_of_p() {
  std::string text;
  for (const char *stage : {"Parsing", "Linearise", "NNF"})
    text += EMPTY_RENAMING_TABLE + statistics({.original = 1}) + finished(stage);
  return text + EMPTY_RENAMING_TABLE + statistics({.original = 1, .after = 1, .renamed = 1}) +
         finished("SNF");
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
    text += EMPTY_RENAMING_TABLE + statistics({.original = 2}) + finished(stage);
  }
  return text;
}

// After a syntax error the tree is left out but the tables are printed.
std::string level5_after_error() {
  return "\n Symbol Table:\n" + symbol("a", 3, 0, 0) + EMPTY_RENAMING_TABLE +
         statistics({.original = 1}) + finished("Parsing");
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ReportsCliTest,
    ::testing::Values(reports("Level0", {"-f", "p"}, ""),
                      reports("Level1", {"-v", "1", "-f", "p"}, "Stats: 1, 1, 1, 0, 0\n"),
                      reports("Level2", {"-v", "2", "-f", "p"},
                              finished("Parsing") + finished("Linearise") + finished("NNF") +
                                  finished("SNF")),
                      reports("Level3", {"-v", "3", "-f", "p"}, level3_of_p()),
                      reports("Level4", {"-v", "4", "-f", "p"}, level4_of_p()),
                      reports("Level6", {"-v", "6", "-ppi_only", "-f", "p U q"}, level6_of_until()),
                      reports("Level7", {"-v", "7", "-f", "p"}, ""),
                      reports("NegativeLevel", {"-v", "-3", "-f", "p"}, "")),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    AfterSyntaxError, ReportsCliTest,
    ::testing::Values(reports("Level1", {"-v", "1", "-f", SYNTAX_ERROR}, ""),
                      reports("Level2", {"-v", "2", "-f", SYNTAX_ERROR}, finished("Parsing")),
                      reports("Level3", {"-v", "3", "-f", SYNTAX_ERROR},
                              statistics({.original = 1}) + finished("Parsing")),
                      reports("Level4", {"-v", "4", "-f", SYNTAX_ERROR},
                              EMPTY_RENAMING_TABLE + statistics({.original = 1}) +
                                  finished("Parsing")),
                      reports("Level5", {"-v", "5", "-f", SYNTAX_ERROR}, level5_after_error()),
                      reports("Level6", {"-v", "6", "-f", SYNTAX_ERROR}, level5_after_error()),
                      reports("Level7", {"-v", "7", "-f", SYNTAX_ERROR}, "")),
    case_name);

// Every closing line continues with a blank and the 24-character time text.
TEST(ReportsCli, TimeStampEndsEveryClosingLine) {
  CliResult result = run_cli(CliRun{{"-v", "2", "-time_stamp", "-f", "p"}, "", ""});
  static const std::regex time_text(" [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] "
                                    "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}");
  const std::string stamped = std::regex_replace(result.out, time_text, " TIME");
  EXPECT_EQ(stamped, finished("Parsing TIME") + finished("Linearise TIME") + finished("NNF TIME") +
                         finished("SNF TIME"));
  EXPECT_EQ(result.status, 0);
}

}  // namespace

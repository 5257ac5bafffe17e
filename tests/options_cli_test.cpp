// The table of options against the command line and the files that
// describe or try every option: the README's table of options, the man
// page's list and the fuzzing harness's option sets.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "options.h"

namespace {

std::vector<std::string> source_lines(const std::string &path) {
  std::ifstream in(std::string(SEPNF_SOURCE_DIR) + "/" + path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The first cells of the rows of the README's table of options.
std::vector<std::string> readme_option_cells(const std::vector<std::string> &readme) {
  std::vector<std::string> cells;
  size_t at = 0;
  while (at < readme.size() && readme[at] != "| Option | Value | Effect |") at++;
  for (at += 2; at < readme.size() && readme[at].rfind("| ", 0) == 0; at++)
    cells.push_back(readme[at].substr(0, readme[at].find(" |", 1)));
  return cells;
}

// The tags of the man page's list of options: the line after each .TP of
// its OPTIONS section.
std::vector<std::string> man_option_tags(const std::vector<std::string> &man) {
  std::vector<std::string> tags;
  size_t at = 0;
  while (at < man.size() && man[at] != ".SH OPTIONS") at++;
  for (at++; at + 1 < man.size() && man[at].rfind(".SH", 0) != 0; at++)
    if (man[at] == ".TP") tags.push_back(man[at + 1]);
  return tags;
}

// The man page writes each dash as \-; the name ends where no letter, digit
// or underscore follows.
bool tag_names(const std::string &tag, const std::string &option) {
  std::string pattern;
  for (char c : option) pattern += c == '-' ? std::string("\\\\-") : std::string(1, c);
  return std::regex_search(tag, std::regex(pattern + "(?![A-Za-z0-9_])"));
}

// The words of each line of fuzz/option_sets.
std::vector<std::vector<std::string>> fuzz_option_sets() {
  std::vector<std::vector<std::string>> sets;
  for (const std::string &line : source_lines("fuzz/option_sets")) {
    std::istringstream words(line);
    sets.emplace_back();
    for (std::string word; words >> word;) sets.back().push_back(word);
  }
  return sets;
}

// A new option in the table must be documented, and tried by fuzzing
// unless its row says otherwise.
TEST(OptionTable, EveryOptionHasItsReadmeRowManEntryAndFuzzSet) {
  const std::vector<std::string> readme_cells = readme_option_cells(source_lines("README.md"));
  const std::vector<std::string> man_tags = man_option_tags(source_lines("man/sepnf.1"));
  const std::vector<std::vector<std::string>> fuzz_sets = fuzz_option_sets();
  ASSERT_FALSE(readme_cells.empty());
  ASSERT_FALSE(man_tags.empty());
  ASSERT_FALSE(fuzz_sets.empty());
  std::set<std::string> names;
  for (const table_option &option : table_options()) {
    names.insert(option.name);
    bool in_readme = false;
    for (const std::string &cell : readme_cells)
      in_readme = in_readme || cell.find("`" + option.name + "`") != std::string::npos;
    EXPECT_TRUE(in_readme) << option.name << " has no row in the README's table of options";
    bool in_man = false;
    for (const std::string &tag : man_tags) in_man = in_man || tag_names(tag, option.name);
    EXPECT_TRUE(in_man) << option.name << " has no entry in the man page's OPTIONS";
    bool fuzzed = false;
    for (const std::vector<std::string> &set : fuzz_sets)
      for (const std::string &word : set) fuzzed = fuzzed || word == option.name;
    EXPECT_EQ(fuzzed, option.trial != NOT_FUZZED)
        << option.name << (fuzzed ? " is in fuzz/option_sets but its row says NOT_FUZZED"
                                  : " has no line in fuzz/option_sets");
  }
  // An option renamed or dropped leaves no stale word behind.
  for (const std::vector<std::string> &set : fuzz_sets)
    for (const std::string &word : set)
      EXPECT_TRUE(word[0] != '-' || names.count(word)) << word << " in fuzz/option_sets";
}

// Only flags are drawn; a value or an answer has no place in a set of flags.
TEST(OptionTable, OnlyFlagsAreDrawn) {
  for (const table_option &option : table_options())
    EXPECT_TRUE((!option.takes_value && !option.answers) || option.trial == FUZZED ||
                option.trial == NOT_FUZZED)
        << option.name;
}

// The reader knows every option of the table, and which of them take a value.
TEST(OptionTable, EveryOptionIsReadAsTheTableSays) {
  for (const table_option &option : table_options()) {
    CliRun missing_value{{option.name}, "p", ""};
    CliResult alone = run_cli(missing_value);
    if (option.takes_value) {
      EXPECT_EQ(alone.out, "\n Option requires a value: " + option.name + "\n");
      EXPECT_EQ(alone.status, 1) << option.name;
    } else {
      EXPECT_EQ(alone.status, 0) << option.name;
      EXPECT_EQ(alone.out.empty(), !option.answers) << option.name;
    }
    EXPECT_EQ(alone.err, "") << option.name;
  }
}

}  // namespace

// Short names for provers: "-relabel" writes the input names as labels and
// the map beside the clause set; without it, names that some provers cannot
// read earn a warning. And the clause set never holds a constant, which a
// prover may read as a name.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"

namespace {

// The map's lines as label -> name, in order; fails on a line that is not
// "LABEL NAME".
std::vector<std::pair<std::string, std::string>> map_lines(const std::string &map) {
  std::vector<std::pair<std::string, std::string>> lines;
  std::istringstream in(map);
  for (std::string line; std::getline(in, line);) {
    const size_t blank = line.find(' ');
    EXPECT_NE(blank, std::string::npos) << line;
    if (blank == std::string::npos) continue;
    lines.emplace_back(line.substr(0, blank), line.substr(blank + 1));
  }
  return lines;
}

// The clause set with every label that the map names replaced by its name.
std::string mapped_back(const std::string &clauses, const std::string &map) {
  std::map<std::string, std::string> names;
  for (const auto &[label, name] : map_lines(map)) names[label] = name;
  std::string out;
  std::string word;
  auto flush = [&] {
    auto found = names.find(word);
    out += found == names.end() ? word : found->second;
    word.clear();
  };
  for (char c : clauses) {
    if (isalnum(static_cast<unsigned char>(c)) || c == '_') {
      word += c;
      continue;
    }
    flush();
    out += c;
  }
  flush();
  return out;
}

// A run with these arguments and standard input.
CliResult run_with(const std::vector<std::string> &args, const std::string &stdin_text = "") {
  CliRun run;
  run.args = args;
  run.stdin_text = stdin_text;
  run.file_input = "p";
  return run_cli(run);
}

// Golden runs: the clause set, the map on standard error or in its file, and
// the command line's errors.
TEST(Relabel, ClauseSetMapAndCommandLine) {
  const struct {
    std::vector<std::string> args;
    CliExpected expected;
  } cases[] = {
      {{"-relabel", "-f", "request_from_the_first_client U grant", "-o", "-"},
       {"and([always(or([not(nnv1),next(p1),next(nnv1)])),always(or([not(nnv1),next(p0),next(p1)])),"
        "always(or([p1,nnv1,not(nnv0)])),always(or([p0,p1,not(nnv0)])),always(or([not(nnv0),sometime(p1)])),"
        "or([nnv0])]).",
        "p0 request_from_the_first_client\np1 grant\n"}},
      {{"-relabel", "abc", "-f", "zeta & (alpha | !zeta)", "-o", "-"},
       {"and([always(or([a,not(nnv0)])),always(or([b,not(a),not(nnv0)])),or([nnv0])]).",
        "a zeta\nb alpha\n"}},
      {{"-relabel", "pnn", "-syntax", "common", "-f", "G(Req -> F \"ack\")", "-o", "@out", "-relabel_map",
        "names.map"},
       {.out = "",
        .err = "",
        .files_after = {{{"output.snf",
                          "and([always(or([not(p0),not(nnv2),sometime(p1)])),always(or([not(nnv1),next(nnv2)])),"
                          "always(or([not(nnv1),next(nnv1)])),always(or([nnv1,not(nnv0)])),"
                          "always(or([not(p0),not(nnv0),sometime(p1)])),or([nnv0])])."},
                         {"names.map", "p0 Req\np1 ack\n"}}}}},
      // Input names that look like fresh ones keep the fresh names apart as
      // without -relabel.
      {{"-relabel", "-f", "nnv0 & x", "-o", "-"},
       {"and([always(or([p0,not(nnv_0)])),always(or([p1,not(nnv_0)])),or([nnv_0])]).", "p0 nnv0\np1 x\n"}},
      // No clause set, no map: without -o, and after -ppi_only (whose map
      // file, as its output file, is left empty).
      {{"-relabel", "-f", "p"}, {"", ""}},
      {{"-relabel", "-ppi_only", "-f", "p", "-o", "@out", "-relabel_map", "names.map"},
       {.out = "", .err = "", .files_after = {{{"output.snf", ""}, {"names.map", ""}}}}},
      {{"-relabel", "-f", "p q", "-o", "@out", "-relabel_map", "names.map"},
       {.out = "",
        .err = "\n Error: syntax error, unexpected NAME, expecting $end, line 1, column 4\n",
        .status = 3,
        .files_after = std::map<std::string, std::string>{}}},
      // A style is taken only where one is named.
      {{"-relabel", "-o", "-", "-f", "p"}, {"and([always(or([p0,not(nnv0)])),or([nnv0])]).", "p0 p\n"}},
      {{"-relabel", "xyz", "-f", "p"}, {"\n Unknown flag: xyz\n", "", 1}},
      {{"-relabel_map", "names.map", "-f", "p", "-o", "-"}, {"\n Option requires -relabel: -relabel_map\n", "", 1}},
      {{"-relabel", "-relabel_map", "no/such/folder/names.map", "-f", "p"},
       {"\n Unable to open output file: no/such/folder/names.map: No such file or directory\n", "", 1}},
  };
  for (const auto &c : cases) expect_run(run_with(c.args), c.expected);
  // The map would replace the formula still to be read.
  CliResult same = run_with({"-relabel", "-i", "@in", "-relabel_map", "@in"});
  EXPECT_EQ(same.status, 1);
  EXPECT_EQ(same.out.rfind("\n Input and output are the same file: ", 0), 0u) << same.out;
  EXPECT_EQ(same.err, "");
}

// In a list, each formula has its own labels and its own map, named as its
// clause set's file is; with the map on standard error, each formula's map
// comes with its messages, in list order.
TEST(Relabel, ListsHaveOneMapPerFormula) {
  CliResult result = run_with({"-relabel", "-F", "-", "-o", "c%L.snf", "-relabel_map", "m%N.map", "-j", "2"},
                              "alpha & beta\n\ngamma U alpha\n");
  expect_run(result, {.out = "",
                      .err = "\n Formulas translated: 2, failed: 0\n",
                      .files_after = {{{"c1.snf", "and([always(or([p0,not(nnv0)])),always(or([p1,not(nnv0)])),"
                                                  "or([nnv0])])."},
                                       {"c3.snf", "and([always(or([not(nnv1),next(p1),next(nnv1)])),"
                                                  "always(or([not(nnv1),next(p0),next(p1)])),"
                                                  "always(or([p1,nnv1,not(nnv0)])),always(or([p0,p1,not(nnv0)])),"
                                                  "always(or([not(nnv0),sometime(p1)])),or([nnv0])])."},
                                       {"m1.map", "p0 alpha\np1 beta\n"},
                                       {"m2.map", "p0 gamma\np1 alpha\n"}}}});

  expect_run(run_with({"-relabel", "abc", "-F", "-", "-o", "-"}, "alpha & beta\ngamma\n"), {"and([always(or([a,not(nnv0)])),always(or([b,not(nnv0)])),or([nnv0])]).\n"
                                "and([always(or([a,not(nnv0)])),or([nnv0])]).\n",
                                "a alpha\nb beta\na gamma\n\n Formulas translated: 2, failed: 0\n"});

  expect_run(run_with({"-relabel", "-F", "-", "-relabel_map", "names.map"}, "p\n"), {"\n Output pattern has neither %L nor %N: names.map\n", "", 1});
}

// The labels of the abc style run a, ..., z, aa, ab, ... in order of length,
// then alphabetically, and skip the words of the clause text ("or", "and",
// "not", ...), which a prover would read as its own.
TEST(Relabel, AbcLabelsAreShortAndNeverWordsOfTheClauseText) {
  std::string formula = "x0";
  for (int i = 1; i < 800; i++) formula += " & x" + std::to_string(i);
  CliResult result = run_with({"-relabel", "abc", "-f", formula, "-o", "@out"});
  ASSERT_EQ(result.status, 0);
  const auto lines = map_lines(result.err);
  ASSERT_EQ(lines.size(), 800u);
  const std::set<std::string> words{"and", "or", "not", "next", "always", "sometime", "true", "false"};
  for (size_t i = 0; i < lines.size(); i++) {
    EXPECT_EQ(lines[i].second, "x" + std::to_string(i));
    EXPECT_FALSE(words.count(lines[i].first)) << lines[i].first;
    if (i > 0) {
      const std::string &before = lines[i - 1].first;
      const std::string &label = lines[i].first;
      EXPECT_TRUE(before.size() < label.size() || (before.size() == label.size() && before < label))
          << before << " then " << label;
    }
  }
  EXPECT_EQ(lines[0].first, "a");
  EXPECT_EQ(lines[26].first, "aa");
  EXPECT_EQ(lines[26 + 26 * 26].first, "aab");  // "and" is skipped before it
}

// With the map applied back, the clause set is the one written without
// -relabel, byte for byte, under option sets that exercise every pass.
TEST(Relabel, MapAppliedBackGivesTheClauseSetWithoutRelabel) {
  const std::vector<std::string> formulas = {
      "a_name_of_more_than_thirty_one_characters U (b & !c)",
      "[] (req -> <> ack) & nnv1 & (x <-> (y W z))",
      "!(p U q) & O O r & [] (r -> s)",
      "yesterday p | (q since r)",
  };
  const std::vector<std::vector<std::string>> option_sets = {
      {}, {"-simp", "-ple"}, {"-define", "-isnf"}, {"-aprenex", "-prenex", "-strong_renaming", "-finite"},
      {"-reuse_renaming", "-v", "5"}};
  for (const std::string &formula : formulas)
    for (const std::vector<std::string> &options : option_sets)
      for (const char *style : {"pnn", "abc"}) {
        std::vector<std::string> plain = options;
        for (const char *arg : {"-f", formula.c_str(), "-o", "@out"}) plain.push_back(arg);
        std::vector<std::string> relabelled = plain;
        relabelled.insert(relabelled.end(), {"-relabel", style});
        const CliResult without = run_with(plain);
        const CliResult with = run_with(relabelled);
        ASSERT_EQ(without.status, 0) << formula;
        ASSERT_EQ(with.status, 0) << formula;
        EXPECT_EQ(mapped_back(with.file, with.err), without.file) << formula << " " << style;
      }
}

// Without -relabel, a clause set whose names some provers cannot read comes
// with one warning on standard error; no clause set, no warning.
TEST(Relabel, NamesThatSomeProversCannotReadAreWarnedOf) {
  const std::string warning_one =
      "\n Warning: 1 input name that some provers cannot read (longer than 31 characters, or a word "
      "of the clause text), the first: a_name_of_more_than_thirty_one_characters; -relabel writes "
      "short names\n";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-f", "a_name_of_more_than_thirty_one_characters & b", "-o", "@out"}, warning_one},
      {{"-f", "a_name_of_exactly_31_characters & b", "-o", "@out"}, ""},
      {{"-f", "a_name_of_more_than_thirty_one_characters & b"}, ""},
      {{"-ppi_only", "-f", "a_name_of_more_than_thirty_one_characters & b", "-o", "@out"}, ""},
      {{"-syntax", "common", "-f", "next & \"not\" & a_name_of_more_than_thirty_one_characters", "-o", "@out"},
       "\n Warning: 3 input names that some provers cannot read (longer than 31 characters, or a word "
       "of the clause text), the first: next; -relabel writes short names\n"},
      {{"-relabel", "-relabel_map", "names.map", "-f", "a_name_of_more_than_thirty_one_characters & b", "-o",
        "@out"},
       ""},
  };
  for (const auto &c : cases) {
    CliResult result = run_with(c.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, c.err) << c.args[1];
  }
}

// Constants never reach the clause set: a clause with a literal that is
// always true goes, an always false literal leaves its clause, and a clause
// of false literals alone becomes always(or([not(START)])), which the
// initial clause contradicts as it contradicted always(or([false])).
TEST(Relabel, ClauseSetsHoldNoConstants) {
  const struct {
    std::vector<std::string> args;
    std::string clauses;
  } cases[] = {
      {{"-isnf", "-f", "[] false"}, "and([always(or([not(nnv0)])),or([nnv0])])."},
      {{"-isnf", "-define", "-f", "[] false"}, "and([always(or([not(nnv0)])),or([nnv0])])."},
      {{"-isnf", "-f", "p & [] (q -> false)"},
       "and([always(or([p,not(nnv0)])),always(or([not(q)])),or([nnv0])])."},
      {{"-isnf", "-f", "[] false", "-v", "5"}, "and([always(or([not(nnv0)])),or([nnv0])])."},
      {{"-isnf", "-relabel", "-f", "[] false & p"},
       "and([always(or([p0,not(nnv0)])),always(or([not(nnv0)])),or([nnv0])])."},
      {{"-f", "false"}, "and([or([nnv0]),always(or([not(nnv0)]))])."},
  };
  for (const auto &c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", "@out"});
    CliResult result = run_with(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.file, c.clauses) << c.args[1] << " " << c.args[2];
  }
}

}  // namespace

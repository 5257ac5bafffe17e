// The tables of operators and syntaxes against what reads and describes
// them: every syntax of the syntax table has the facts the tests write it
// with and its name in the usage text; every spelling of the operator table
// and of the tests' facts is read by its syntax as its operator; the random
// formulas read back as drawn in every syntax.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "dictionary.h"
#include "formulas.h"
#include "random_formulas.h"
#include "syntaxes.h"

namespace {

// The formula as the syntax reads it, as prefix text; "error" after a
// syntax error. The names p and q come first, whichever the text writes
// first. Read as over finite traces, the only reading that has weak next.
std::string read_in(const syntax_facts &syntax, const std::string &text) {
  reset_run_state();
  finite_traces = true;
  for (const char *name : {"p", "q"}) st_InsertEntry(name);
  testing::internal::CaptureStderr();
  reader_of(syntax).read_text(text.data(), text.size());
  testing::internal::GetCapturedStderr();
  const std::string read = numerrors ? "error" : formula_text(root);
  if (!numerrors) release_tree(root);
  return read;
}

const syntax_facts &native() { return syntaxes().front(); }

TEST(SyntaxTable, EverySyntaxHasTheFactsOfTheTests) {
  ASSERT_EQ(syntaxes().size(), all_syntaxes().size());
  for (size_t i = 0; i < syntaxes().size(); i++)
    EXPECT_STREQ(syntaxes()[i].name, all_syntaxes()[i].name);
}

// The usage text names every syntax of the table on the line of -syntax,
// the first as the default.
TEST(SyntaxTable, UsageTextNamesEverySyntax) {
  const CliResult help = run_cli({{"-h"}});
  std::istringstream lines(help.out);
  std::string line;
  while (std::getline(lines, line) && line.rfind("  -syntax ", 0) != 0) {
  }
  ASSERT_EQ(line.rfind("  -syntax ", 0), 0u) << help.out;
  for (const syntax_reader &syntax : all_syntaxes()) {
    const std::string name = syntax.name;
    const std::string after = &syntax == default_syntax ? " \\(the default\\)" : "";
    EXPECT_TRUE(std::regex_search(line, std::regex("(^|\\s)" + name + after + "(?=\\s|$)")))
        << name << " in: " << line;
  }
}

// Each spelling of each operator, and of each constant, in each syntax is
// read as the operator's first spelling in the native syntax (or as what
// the syntax's derived operators stand for); words of two or more letters
// also in capitals where the syntax reads words in any case. An operator
// that becomes a node is read as itself.
TEST(Spellings, EverySpellingIsReadAsItsOperator) {
  formula_generator writer(1);
  const writing plain{.spellings = false, .mixed_case = false, .extra_brackets = 0};
  for (const syntax_facts &syntax : syntaxes()) {
    std::vector<uint32_t> codes;
    for (const operator_facts &row : operator_table) codes.push_back(row.code);
    for (const derived_operator &derived : syntax.derived) codes.push_back(derived.code);
    for (uint32_t op : codes) {
      drawn_formula formula = node(op, {named("p")});
      if (arity_of_any(op) != UNARY) formula.operands.push_back(named("q"));
      const std::string expected = read_in(native(), writer.write(formula, native(), plain));
      const operator_facts *row = operator_row(op);
      if (row && row->label) {
        EXPECT_EQ(expected.rfind(row->word + std::string("("), 0), 0u) << expected;
      }
      for (std::string spelling : spellings_of(op, syntax)) {
        std::vector<std::string> forms = {spelling};
        if (syntax.any_case && spelling.size() > 1 && isalpha(static_cast<unsigned char>(spelling[0]))) {
          for (char &c : spelling) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
          forms.push_back(spelling);
        }
        for (const std::string &form : forms) {
          const std::string text = arity_of_any(op) == UNARY ? form + " p" : "p " + form + " q";
          EXPECT_EQ(read_in(syntax, text), expected) << syntax.name << ": " << text;
        }
      }
    }
    for (const auto &[spellings, constant] : {std::pair{syntax.truth, "true"}, {syntax.falsity, "false"}})
      for (const std::string &spelling : words_of(spellings))
        EXPECT_EQ(read_in(syntax, spelling), constant) << syntax.name << ": " << spelling;
  }
}

// Random formulas over every operator, written in each syntax with every
// spelling, blank, bracket and comment, read as the same formula written
// plainly in the native syntax. A first disjunction fixes the order of the
// names, which a derived operator's reading may write in another order.
TEST(RandomFormulas, ReadBackAsDrawnInEverySyntax) {
  for (const syntax_facts &syntax : syntaxes()) {
    formula_generator gen(
        7, {.syntax = syntax.name, .deepest = 6, .past = 20, .finite = true, .long_shapes = true});
    const drawn_formula names = node(TOR, {named("a"), named("b"), named("c")});
    for (int n = 0; n < 200; n++) {
      const drawn_formula formula = node(TAND, {names, gen.draw()});
      const std::string text = gen.write(formula, syntax, {.blanks = true, .layout = true});
      const std::string plain = gen.write(formula, native(), {.spellings = false});
      ASSERT_EQ(read_in(syntax, text), read_in(native(), plain)) << syntax.name << ": " << text;
    }
  }
}

}  // namespace

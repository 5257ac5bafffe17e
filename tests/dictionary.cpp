#include "dictionary.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "syntaxes.h"

namespace {

// Tokens of no table: names (fresh-looking ones among them, and the lower
// case of one-letter operators, which are names), characters that start a
// name in one syntax only or in none, and the forms of names that one syntax
// alone has.
struct other_token {
  const char *name;
  const char *value;
};
const other_token kOtherTokens[] = {
    {"name_p", "p"},
    {"name_long", "p_1"},
    {"name_fresh", "nnv0"},
    {"name_fresh_underscore", "nnv_1"},
    {"name_lower_o", "o"},
    {"name_lower_u", "u"},
    {"name_lower_w", "w"},
    {"digit", "1"},
    {"underscore", "_"},
    {"unexpected_at", "@"},
    {"native_comma", ","},
    {"common_quoted_name", "\"X1\""},
    {"common_prefix_word", "GFXa"},
};

// A value as the dictionary writes it: backslash and quote escaped, other
// bytes outside printable ASCII as \xNN.
std::string escaped(const std::string &value) {
  std::string out;
  for (unsigned char c : value) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char escape[8];
      snprintf(escape, sizeof escape, "\\x%02X", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

struct dictionary {
  std::string text;

  void entry(const std::string &name, const std::string &value) {
    text += name + "=\"" + escaped(value) + "\"\n";
  }
  // A one-letter word between blanks, so that it does not join a name; a
  // word the syntax reads in any case also in capitals.
  void spellings(const std::string &name, const std::vector<std::string> &words, bool any_case) {
    for (size_t i = 0; i < words.size(); i++) {
      const std::string &word = words[i];
      const std::string label = name + "_" + std::to_string(i + 1);
      const bool letter = isalpha(static_cast<unsigned char>(word[0]));
      entry(label, letter && word.size() == 1 ? " " + word + " " : word);
      if (any_case && letter && word.size() > 1) {
        std::string caps = word;
        for (char &c : caps) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        entry(label + "_caps", caps);
      }
    }
  }
};

void syntax_entries(dictionary &d, const syntax_facts &syntax) {
  const std::string prefix = std::string(syntax.name) + "_";
  d.text += "# The " + std::string(syntax.name) + " syntax\n";
  d.spellings(prefix + "true", words_of(syntax.truth), syntax.any_case);
  d.spellings(prefix + "false", words_of(syntax.falsity), syntax.any_case);
  for (const operator_facts &row : operator_table)
    d.spellings(prefix + row.word, words_of(row.*syntax.spellings), syntax.any_case);
  for (const derived_operator &derived : syntax.derived)
    d.spellings(prefix + derived.word, words_of(derived.spellings), syntax.any_case);
  const std::string brackets = syntax.brackets;
  for (size_t i = 0; i < brackets.size(); i++)
    d.entry(prefix + "bracket_" + std::to_string(i + 1), brackets.substr(i, 1));
  const syntax_reader &reader = reader_of(syntax);
  int comment = 0;
  for (const char *opener : reader.comment_openers)
    if (opener) d.entry(prefix + "comment_" + std::to_string(++comment), opener);
  if (syntax.block_comment[1]) d.entry(prefix + "comment_close", syntax.block_comment[1]);
  d.spellings(prefix + "stop", words_of(syntax.stops), false);
  const std::string blanks = reader.line_blanks;
  for (size_t i = 0; i < blanks.size(); i++)
    d.entry(prefix + "blank_" + std::to_string(i + 1), blanks.substr(i, 1));
}

}  // namespace

std::string fuzzing_dictionary() {
  dictionary d;
  d.text = "# Token spellings of the formula language, for afl-fuzz -x; made from the tables by\n"
           "# build/tests/sepnf_formulas --dictionary (fuzz/build.sh writes it).\n";
  for (const syntax_facts &syntax : syntaxes()) syntax_entries(d, syntax);
  d.text += "# Line ends, and tokens of no table\n";
  d.entry("line_feed", "\n");
  d.entry("carriage_return", "\r");
  d.entry("carriage_return_line_feed", "\r\n");
  for (const other_token &token : kOtherTokens) d.entry(token.name, token.value);
  return d.text;
}

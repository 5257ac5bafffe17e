// Shared by the scanners: included in the prologue of each, where flex's
// own names (yyin, yyleng) stand for those of the scanner's prefix.
#ifndef SEPNF_SCANNER_H
#define SEPNF_SCANNER_H

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "sepnf.h"

// A scanner that cannot read its input or get buffer memory cannot go on:
// the generated fatal-error handler writes its message as one line on
// standard error and exits with this status.
#define YY_EXIT_FAILURE 2

// After each refill the scanner matches the token in progress again from its
// start. Reading as much as the buffer has room for, rather than a fixed
// block, lets the buffer double under a long name, so that the rescans add
// up to a multiple of the name's length instead of its square.
#define YY_READ_BUF_SIZE (1 << 30)

// A failed read names the input and the reason and ends the run.
#define YY_INPUT(buffer, result, size) (result) = read_input_block(yyin, buffer, size)

// Counts a token's columns and hands the token back.
#define COUNTED_TOKEN(token) \
  do {                       \
    numcolumns += yyleng;    \
    return token;            \
  } while (0)

// Reads a block of input; a failed read names the input and the reason and
// ends the run with status 2.
size_t read_input_block(FILE *stream, char *buffer, size_t size);
// Counts a line end: the next line, column 1.
void count_line_end();
// A character that no token, blank or comment accounts for ends the parse:
// reports it after counting its bytes as columns. Printable ASCII shows as
// itself, every other byte as a \xNN escape.
void report_unexpected_character(const char *text, size_t length);

// ---------------------------------------------------------------- operators
// The grammar's token of each operator of the table: TOK_<name> of the
// grammar's token enum `Tokens` where the grammar declares it, 0 where it does
// not (a grammar declares the tokens of the operators its syntax spells).
#define SEPNF_TOKEN_PROBE(name, ...)                                                          \
  template <class Tokens>                                                                     \
  constexpr int name##_token(decltype(Tokens::TOK_##name) *) { return Tokens::TOK_##name; } \
  template <class Tokens>                                                                     \
  constexpr int name##_token(...) { return 0; }
SEPNF_OPERATORS(SEPNF_TOKEN_PROBE)
#undef SEPNF_TOKEN_PROBE
// By code, from FIRST_OPERATOR.
#define SEPNF_TOKEN_OF(name, ...) name##_token<Tokens>(nullptr),
template <class Tokens>
constexpr int operator_tokens[] = {SEPNF_OPERATORS(SEPNF_TOKEN_OF)};
#undef SEPNF_TOKEN_OF
// Whether the grammar has a token for every operator that the column spells.
constexpr bool tokens_cover(const char *operator_facts::*column, const int *tokens) {
  for (const operator_facts &row : operator_table)
    if (*(row.*column) && !tokens[row.code - FIRST_OPERATOR]) return false;
  return true;
}

// The next of a column's spellings, which blanks separate, from `at`, which
// it moves past it; empty once the column is read.
constexpr std::string_view next_spelling(const char *&at) {
  while (*at == ' ') at++;
  const char *start = at;
  while (*at && *at != ' ') at++;
  return std::string_view(start, static_cast<size_t>(at - start));
}

// Whether any spelling in the column holds the character. The scanners read
// round brackets by rules of their own, outside the marks, so that a mark
// before a bracket is read without giving characters back.
constexpr bool column_holds(const char *operator_facts::*column, char c) {
  for (const operator_facts &row : operator_table)
    for (const char *at = row.*column; *at; at++)
      if (*at == c) return true;
  return false;
}

// Whether a spelling is a word, in the form of a name (letters, digits and
// `_`, not a digit first), rather than a mark.
constexpr bool is_word(std::string_view spelling) {
  if (spelling.empty() || (spelling[0] >= '0' && spelling[0] <= '9')) return false;
  for (char c : spelling)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  return true;
}

// The longest spelling in the column that is not a word; a scanner's rule
// for marks reads as many characters at most.
constexpr size_t longest_mark(const char *operator_facts::*column) {
  size_t longest = 0;
  for (const operator_facts &row : operator_table) {
    const char *at = row.*column;
    for (std::string_view spelling = next_spelling(at); !spelling.empty(); spelling = next_spelling(at))
      if (!is_word(spelling) && spelling.size() > longest) longest = spelling.size();
  }
  return longest;
}

// What a scanner reads by looking it up: the spellings of its syntax's
// column of the operator table, each as its operator's token, and the
// scanner's own spellings (brackets and such) with their tokens.
//
// Words, the spellings that have the form of a name, are matched by the
// scanner's name rule and then looked up: a word is an operator only as a
// whole, so a longer word that starts with one is a name. Where `any_case`
// holds, words of two or more letters are read in any mixture of case; a
// word of one letter is always read as written.
//
// Marks, the other spellings, are matched by a rule that reads a few
// characters of the kinds marks are made of, then gives back all but the
// longest mark at their front, as if each mark had a rule of its own.
struct token_spelling {
  std::string text;
  int token;
};
struct spellings {
  std::vector<std::vector<token_spelling>> words_by_length;
  std::vector<token_spelling> marks_by_first[128];  // the longest first
  bool any_case;
};
spellings spellings_of_syntax(const char *operator_facts::*column, const int *tokens, bool any_case,
                              std::initializer_list<token_spelling> own);
// Inline, as the scanners look up every name and mark they read.
inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// The token of the word, or 0 where it is a name.
inline int word_token(const spellings &table, const char *text, size_t length) {
  if (length >= table.words_by_length.size()) return 0;
  const bool fold = table.any_case && length > 1;  // words kept in lower case
  for (const token_spelling &word : table.words_by_length[length]) {
    size_t i = 0;
    while (i < length && word.text[i] == (fold ? ascii_lower(text[i]) : text[i])) i++;
    if (i == length) return word.token;
  }
  return 0;
}
// The token of the longest mark at the front of the `length` characters at
// `text`, its length in `matched`; 0 where no mark is there.
inline int mark_token(const spellings &table, const char *text, size_t length, size_t *matched) {
  for (const token_spelling &mark : table.marks_by_first[text[0] & 0x7f]) {
    const size_t size = mark.text.size();
    if (size > length) continue;
    size_t i = 1;
    while (i < size && mark.text[i] == text[i]) i++;
    if (i == size) {
      *matched = size;
      return mark.token;
    }
  }
  return 0;
}

#endif

// The readers: the syntaxes of the table of syntaxes, each a scanner and a
// grammar of its own, and the two ways of reading a formula with one (what the scanners and
// grammars call is in syntax_support.cpp).
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "sepnf.h"

// ---------------------------------------------------------------- syntaxes
// The table of syntaxes, SEPNF_SYNTAXES, is in sepnf.h beside the table of
// operators whose spellings the syntaxes read.

// What reading calls of each syntax's generated scanner and grammar.
struct yy_buffer_state;
#define SEPNF_DECLARE_GENERATED(name, prefix, ...)                   \
  int prefix##parse();                                              \
  int prefix##lex_destroy();                                        \
  yy_buffer_state *prefix##_scan_bytes(const char *bytes, int length); \
  extern FILE *prefix##in;
SEPNF_SYNTAXES(SEPNF_DECLARE_GENERATED)
#undef SEPNF_DECLARE_GENERATED

namespace {

// The two ways of reading, over one syntax's scanner and grammar. The
// scanner's state goes once the formula is read.
template <int (*parse)(), yy_buffer_state *(*scan_bytes)(const char *, int), int (*finish)()>
int read_text(const char *text, size_t length) {
  scan_bytes(text, static_cast<int>(length));
  int result = parse();
  finish();
  return result;
}

template <int (*parse)(), FILE **input, int (*finish)()>
int read_stream(FILE *stream) {
  *input = stream;
  int result = parse();
  finish();
  return result;
}

#define SEPNF_READER_ROW(name, prefix, note, blanks, ...)                             \
  {name, note, read_text<prefix##parse, prefix##_scan_bytes, prefix##lex_destroy>,          \
   read_stream<prefix##parse, &prefix##in, prefix##lex_destroy>, blanks, {__VA_ARGS__}},
const syntax_reader syntax_readers[] = {SEPNF_SYNTAXES(SEPNF_READER_ROW)};
#undef SEPNF_READER_ROW

}  // namespace

const syntax_reader *const default_syntax = &syntax_readers[0];

std::span<const syntax_reader> all_syntaxes() { return syntax_readers; }

const char *syntax_list() {
  static const std::string list = [] {
    std::string text;
    for (const syntax_reader &syntax : syntax_readers) {
      if (&syntax != syntax_readers) text += &syntax == std::end(syntax_readers) - 1 ? " or " : ", ";
      text += syntax.name;
      if (*syntax.usage_note) text += std::string(" ") + syntax.usage_note;
      if (&syntax == default_syntax) text += " (the default)";
    }
    return text;
  }();
  return list.c_str();
}

const syntax_reader *find_syntax(const char *name) {
  for (const syntax_reader &syntax : syntax_readers)
    if (!strcmp(syntax.name, name)) return &syntax;
  return nullptr;
}

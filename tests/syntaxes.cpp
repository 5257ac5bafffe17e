/*
 * Holds the facts as fixed rows and answers lookups on them by syntax name or operator code.
 * Lookups by operator try the operator table and the derived operators of a row, so callers can
 * pass either kind of code. An unknown syntax name throws, while an operator that a syntax lacks
 * gives null or an empty list.
 */
#include "syntaxes.h"

#include <sstream>
#include <stdexcept>

// Built on the first call and kept until exit, so references to rows and pointers to their derived
// operators stay valid.
const std::vector<syntax_facts> &syntaxes() {
  // Levels decide grouping: "a and b or c" is a and (b or c) in the first row, where both share a
  // level that groups right, but (a and b) or c in the second, where TAND is tighter.
  static const std::vector<syntax_facts> rows = {
      {.name = "native",
       .spellings = &operator_facts::native,
       .truth = "true",
       .falsity = "false",
       .brackets = "()[]",
       .any_case = true,
       .quotes = false,
       .prefix_letters = "",
       .block_comment = {"/*", "*/"},
       .stops = ".",
       .derived = {},
       .levels = {{{TIMPLY, TIFF, TONLYIF, TUNTIL, TUNLESS, TSINCE, TTRIGGERED}, true},
                  {{TAND, TOR}, true}}},
      {.name = "common",
       .spellings = &operator_facts::common,
       .truth = "true True TRUE 1",
       .falsity = "false False FALSE 0",
       .brackets = "()",
       .any_case = false,
       .quotes = true,
       .prefix_letters = "FGX",
       .block_comment = {nullptr, nullptr},
       .stops = ". ;",
       .derived = {{XOR, "xor", "^ xor", true},
                   {RELEASE, "release", "R V", true},
                   {STRONG_RELEASE, "strong_release", "M", true}},
       .levels = {{{TIMPLY, TIFF}, true},
                  {{TOR}, false},
                  {{XOR}, false},
                  {{TAND}, false},
                  {{TUNTIL, TUNLESS, RELEASE, STRONG_RELEASE, TSINCE, TTRIGGERED}, true}}},
  };
  return rows;
}

const syntax_facts &syntax_named(const std::string &name) {
  for (const syntax_facts &syntax : syntaxes())
    if (name == syntax.name) return syntax;
  throw std::invalid_argument("no syntax " + name);
}

const syntax_reader &reader_of(const syntax_facts &syntax) {
  const syntax_reader *reader = find_syntax(syntax.name);
  if (!reader) throw std::invalid_argument(std::string("no reader of ") + syntax.name);
  return *reader;
}

std::vector<std::string> words_of(const char *text) {
  // Null reads as an empty text and gives no words.
  std::istringstream in(text ? text : "");
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

const derived_operator *derived_in(uint32_t op, const syntax_facts &syntax) {
  for (const derived_operator &derived : syntax.derived)
    if (derived.code == op) return &derived;
  return nullptr;
}

std::vector<std::string> spellings_of(uint32_t op, const syntax_facts &syntax) {
  if (const operator_facts *row = operator_row(op)) return words_of(row->*syntax.spellings);
  // XOR gives "^" and "xor" in the common row, and falls through to none in the native one.
  if (const derived_operator *derived = derived_in(op, syntax)) return words_of(derived->spellings);
  return {};
}

// Derived codes start after LAST_OPERATOR, so arity_of never gets one.
operator_arity arity_of_any(uint32_t op) { return op > LAST_OPERATOR ? BINARY : arity_of(op); }

bool copies_any(uint32_t op) {
  // The first row that derives the code decides, so rows sharing a derived operator must agree on
  // `copies`.
  for (const syntax_facts &syntax : syntaxes())
    if (const derived_operator *derived = derived_in(op, syntax)) return derived->copies;
  return copies_operand(op);
}

/*
 * Turns text such as and([always(or([p,next(q)])),or([r])]) into written clauses in one pass from
 * left to right. Each construct must match its exact spelling at a shared offset, and a mismatch
 * throws with that offset. Spaces are not skipped, and text after the set is an error.
 */
#include "clause_text.h"

#include <cctype>
#include <stdexcept>

namespace {

struct clause_text_reader {
  const std::string &text;
  size_t at = 0;

  [[noreturn]] void fail(const std::string &what) const {
    throw std::runtime_error(what + " at offset " + std::to_string(at));
  }

  bool take(const std::string &word) {
    // Moves only on a match, so a failed attempt leaves the offset for the next alternative.
    if (text.compare(at, word.size(), word) != 0) return false;
    at += word.size();
    return true;
  }

  void expect(const std::string &word) {
    if (!take(word)) fail("expected \"" + word + "\"");
  }

  written_literal literal() {
    written_literal l;
    for (;;) {
      // The bracket is part of the match, so a name such as nothing is not taken for a wrapper.
      if (take("not(")) l.around.push_back(written_literal::NOT);
      else if (take("next(")) l.around.push_back(written_literal::NEXT);
      else if (take("sometime(")) l.around.push_back(written_literal::SOMETIME);
      else break;
    }
    const size_t start = at;
    while (at < text.size() && (isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_'))
      at++;
    if (at == start) fail("expected a name");
    l.name = text.substr(start, at - start);
    for (size_t closed = 0; closed < l.around.size(); closed++) expect(")");
    return l;
  }

  written_clause clause() {
    const size_t start = at;
    written_clause c;
    c.always = take("always(");
    expect("or([");
    // An empty clause is accepted here; read_clauses refuses it.
    if (!take("])")) {
      do c.literals.push_back(literal());
      while (take(","));
      expect("])");
    }
    if (c.always) expect(")");
    c.text = text.substr(start, at - start);
    return c;
  }
};

}  // namespace

std::vector<written_clause> read_clause_text(const std::string &text, bool full_stop) {
  clause_text_reader reader{text};
  std::vector<written_clause> clauses;
  reader.expect("and([");
  do clauses.push_back(reader.clause());
  while (reader.take(","));
  reader.expect("])");
  if (full_stop) reader.expect(".");
  if (reader.at != text.size()) reader.fail("text after the clause set");
  return clauses;
}

#include "random_formulas.h"

#include <cctype>
#include <stdexcept>

drawn_formula named(const std::string &name) { return {PROPOSITION, name, {}}; }

drawn_formula node(uint32_t op, std::vector<drawn_formula> operands) {
  return {op, "", std::move(operands)};
}

drawn_formula drawn_of(const tree *t) {
  if (t->op == CONSTANT) return {CONSTANT, t->index == TRUE_INDEX ? "true" : "false", {}};
  if (t->op == PROPOSITION) return named(find_prop(t->index)->name);
  drawn_formula f = node(t->op, {});
  for (const tree *operand : {t->first, t->second})
    if (operand) f.operands.push_back(drawn_of(operand));
  for (const formulalist *cell = t->operands; cell; cell = cell->next)
    f.operands.push_back(drawn_of(cell->formula));
  return f;
}

namespace {

drawn_formula constant(bool value) { return {CONSTANT, value ? "true" : "false", {}}; }
drawn_formula negation(drawn_formula f) { return node(TNOT, {std::move(f)}); }

bool is_literal(const drawn_formula &f) {
  return f.op == CONSTANT || f.op == PROPOSITION || (f.op == TNOT && is_literal(f.operands[0]));
}

// An operator the syntax has no spelling for, as the formula of others that
// the syntax that has it reads it as.
drawn_formula expressed(const drawn_formula &f, const writing &how) {
  const drawn_formula &a = f.operands.at(0);
  const drawn_formula &b = f.operands.at(1);
  switch (f.op) {
    case TONLYIF: return node(TIMPLY, {b, a});
    case XOR: return negation(node(TIFF, {a, b}));
    case RELEASE:
    case STRONG_RELEASE: {
      const bool release = f.op == RELEASE;
      if (how.define && !is_literal(b))
        return negation(node(release ? TUNTIL : TUNLESS, {negation(a), negation(b)}));
      return node(release ? TUNLESS : TUNTIL, {b, node(TAND, {a, b})});
    }
    default: throw std::invalid_argument("no way to write operator " + std::to_string(f.op));
  }
}

// Binding strength in the syntax: its binary levels from 0, loosest first,
// then prefix operators, then atoms.
size_t level_of(const drawn_formula &f, const syntax_facts &syntax) {
  if (f.op == CONSTANT || f.op == PROPOSITION) return syntax.levels.size() + 1;
  if (arity_of_any(f.op) == UNARY) return syntax.levels.size();
  for (size_t level = 0; level < syntax.levels.size(); level++)
    for (uint32_t op : syntax.levels[level].operators)
      if (op == f.op) return level;
  throw std::invalid_argument(std::string("no precedence of operator ") + std::to_string(f.op) +
                              " in " + syntax.name);
}

bool word_character(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; }

const char *const kLineEnds[] = {"\n", "\r\n", "\r"};

}  // namespace

formula_generator::formula_generator(uint32_t seed, drawing settings)
    : rng_(seed), settings_(std::move(settings)), syntax_(&syntax_named(settings_.syntax)) {
  for (const operator_facts &row : operator_table) {
    if (spellings_of(row.code, *syntax_).empty() || row.arity == LIST) continue;
    if (row.code == TWEAK_NEXT && !settings_.finite) continue;
    const bool past = row.time == PAST;
    std::vector<uint32_t> &kind = row.arity == UNARY ? (past ? past_unary_ : future_unary_)
                                                     : (past ? past_binary_ : future_binary_);
    kind.push_back(row.code);
  }
  for (const derived_operator &derived : syntax_->derived) future_binary_.push_back(derived.code);
}

int formula_generator::below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

bool formula_generator::chance(int percent) { return below(100) < percent; }

// ---------------------------------------------------------------- drawing

drawn_formula formula_generator::draw() {
  seen_.clear();
  return formula(1 + below(settings_.deepest));
}

drawn_formula formula_generator::atom() {
  if (chance(settings_.constants)) return constant(chance(50));
  return named(settings_.names[below(static_cast<int>(settings_.names.size()))]);
}

drawn_formula formula_generator::formula(int depth) {
  if (depth == 0 || chance(settings_.atoms)) return atom();
  if (!seen_.empty() && chance(settings_.repeats)) {
    const drawn_formula &earlier = seen_[below(static_cast<int>(seen_.size()))];
    return chance(50) ? earlier : negation(earlier);
  }
  drawn_formula f = compound(depth - 1);
  seen_.push_back(f);
  return f;
}

drawn_formula formula_generator::operator_node(uint32_t op, int depth) {
  drawn_formula f = node(op, {formula(depth)});
  if (arity_of_any(op) != UNARY) f.operands.push_back(formula(depth));
  if (arity_of_any(op) == LIST)
    for (int n = below(3); n > 0; n--) f.operands.push_back(formula(depth));
  return f;
}

// Every operator of the syntax equally often, the lists of conjunction and
// disjunction and the shapes of the prenex rules among them; a past-time
// operator as often as the drawing asks.
drawn_formula formula_generator::compound(int depth) {
  if (settings_.long_shapes) {
    const int shape = below(100);
    if (shape < 5) return prefix_chain(depth);
    if (shape < 11 && depth > 1) return nested_chain(depth);
    if (shape < 15) return flat_list(depth);
    if (shape < 17) return constant_list();
  }
  if (settings_.past && chance(settings_.past)) {
    const int kind = below(static_cast<int>(past_unary_.size() + past_binary_.size()));
    const int unary = static_cast<int>(past_unary_.size());
    return operator_node(kind < unary ? past_unary_[kind] : past_binary_[kind - unary], depth);
  }
  const int unary = static_cast<int>(future_unary_.size());
  const int binary = static_cast<int>(future_binary_.size());
  const int kind = below(unary + binary + 4);
  if (kind < unary) return operator_node(future_unary_[kind], depth);
  if (kind < unary + binary) return operator_node(future_binary_[kind - unary], depth);
  if (kind < unary + binary + 2) return operator_node(kind == unary + binary ? TAND : TOR, depth);
  return shaped(depth);
}

// The shapes that the prenex and anti-prenex rules rewrite: temporal
// operators under a connective, or sharing an operand.
drawn_formula formula_generator::shaped(int depth) {
  drawn_formula x = formula(depth), y = formula(depth), z = formula(depth);
  const uint32_t connective = chance(50) ? TAND : TOR;
  switch (below(6)) {
    case 0: return node(connective, {node(TALWAYS, {x}), node(TALWAYS, {y}), z});
    case 1: return node(connective, {node(TSOMETIME, {x}), node(TSOMETIME, {y}), z});
    case 2: return node(connective, {node(TUNTIL, {x, z}), node(TUNTIL, {y, z})});
    case 3: return node(connective, {node(TUNLESS, {x, z}), node(TUNLESS, {y, z})});
    case 4: return node(connective, {node(TUNTIL, {z, x}), node(TUNLESS, {z, y})});
    default:
      return node(chance(50) ? TUNTIL : TUNLESS, {node(TNEXT, {x}), node(TNEXT, {y})});
  }
}

// Ten to fifty prefix operators, temporal ones only, over a formula.
drawn_formula formula_generator::prefix_chain(int depth) {
  std::vector<uint32_t> temporal;
  for (uint32_t op : future_unary_)
    if (time_of(op) == FUTURE) temporal.push_back(op);
  if (settings_.past) temporal.insert(temporal.end(), past_unary_.begin(), past_unary_.end());
  drawn_formula f = formula(depth);
  for (int n = 10 + below(40); n > 0; n--)
    f = node(temporal[below(static_cast<int>(temporal.size()))], {f});
  return f;
}

// A chain nested to the right or to the left, of one binary operator or two
// alternating, each level maybe under a double negation or prefix operators;
// chains of operators whose rules copy an operand stay short enough to
// translate.
drawn_formula formula_generator::nested_chain(int depth) {
  std::vector<uint32_t> binary = future_binary_;
  binary.insert(binary.end(), {TAND, TOR});
  if (settings_.past) binary.insert(binary.end(), past_binary_.begin(), past_binary_.end());
  std::vector<uint32_t> ops;
  bool copying = false;
  for (int n = 1 + below(2); n > 0; n--) {
    ops.push_back(binary[below(static_cast<int>(binary.size()))]);
    copying = copying || copies_any(ops.back());
  }
  const int levels = 2 + below(copying ? 7 : 39);
  std::vector<uint32_t> prefix;
  switch (below(5)) {
    case 2: prefix = {TNOT, TNOT}; break;
    case 3: prefix = {future_unary_[below(static_cast<int>(future_unary_.size()))]}; break;
    case 4:
      for (int n = 0; n < 2; n++)
        prefix.push_back(future_unary_[below(static_cast<int>(future_unary_.size()))]);
      break;
    default: break;
  }
  const bool right = chance(60);
  drawn_formula chain = formula(depth - 1);
  for (int i = 0; i < levels; i++) {
    drawn_formula operand = chance(30) ? formula(std::max(0, depth - 2)) : atom();
    for (auto op = prefix.rbegin(); op != prefix.rend(); ++op) chain = node(*op, {chain});
    const uint32_t op = ops[i % ops.size()];
    chain = right ? node(op, {operand, chain}) : node(op, {chain, operand});
  }
  return chain;
}

drawn_formula formula_generator::flat_list(int depth) {
  drawn_formula list = node(chance(50) ? TAND : TOR, {});
  for (int n = 3 + below(58); n > 0; n--)
    list.operands.push_back(chance(30) ? formula(std::max(0, depth - 2)) : atom());
  return list;
}

// A long list of small formulas over constants, some repeated: constant
// propagation rewrites many operands of one list, into constants and into
// other formulas.
drawn_formula formula_generator::constant_list() {
  auto small = [this](drawn_formula x) {
    const drawn_formula t = constant(true), f = constant(false);
    const int kinds = settings_.past ? 14 : 10;
    switch (below(kinds)) {
      case 0: return node(TALWAYS, {node(TOR, {x, f})});
      case 1: return node(TIMPLY, {t, node(TNEXT, {x})});
      case 2: return node(TAND, {x, t});
      case 3: return node(TSOMETIME, {node(TOR, {x, f})});
      case 4: return node(TUNLESS, {f, x});
      case 5: return node(TUNTIL, {x, t});
      case 6: return node(TUNTIL, {t, x});
      case 7: return node(TUNLESS, {x, f});
      case 8: return negation(node(TIMPLY, {x, f}));
      case 10: return node(TSINCE, {x, t});
      case 11: return node(TSINCE, {t, x});
      case 12: return node(THISTORICALLY, {node(TOR, {x, f})});
      case 13: return node(TWEAK_YESTERDAY, {node(TAND, {x, t})});
      default: return x;
    }
  };
  drawn_formula list = node(chance(50) ? TAND : TOR, {});
  for (int n = 16 + below(65); n > 0; n--) {
    if (!list.operands.empty() && chance(10))
      list.operands.push_back(list.operands[below(static_cast<int>(list.operands.size()))]);
    else
      list.operands.push_back(small(atom()));
  }
  return list;
}

// ---------------------------------------------------------------- writing

std::string formula_generator::next(const writing &how) { return write(draw(), *syntax_, how); }

std::string formula_generator::write(const drawn_formula &f, const syntax_facts &syntax,
                                     const writing &how) {
  std::vector<std::string> out;
  tokens(as_written(f, syntax, how), syntax, how, out);
  const std::string text = joined(out, syntax, how);
  return how.layout ? laid_out(text, syntax, how) : text;
}

// A spelling as written: in any mixture of case where the syntax reads words
// so, but for one-letter words, which are other words in the other case.
std::string formula_generator::spelled(const std::string &word, const syntax_facts &syntax,
                                       const writing &how) {
  if (!how.mixed_case || !syntax.any_case || word.size() < 2 ||
      !isalpha(static_cast<unsigned char>(word[0])))
    return word;
  std::string out = word;
  for (char &c : out)
    if (chance(25)) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return out;
}

// The formula with its top operator one that the syntax spells: an
// operator it has no spelling for as what it stands for, and a negated
// double implication, where the syntax has exclusive or, now and then as
// that.
drawn_formula formula_generator::as_written(const drawn_formula &f, const syntax_facts &syntax,
                                            const writing &how) {
  if (f.op == CONSTANT || f.op == PROPOSITION) return f;
  if (spellings_of(f.op, syntax).empty()) return as_written(expressed(f, how), syntax, how);
  if (f.op == TNOT && f.operands[0].op == TIFF && derived_in(XOR, syntax) && how.spellings &&
      chance(50))
    return node(XOR, f.operands[0].operands);
  return f;
}

void formula_generator::tokens(const drawn_formula &f, const syntax_facts &syntax,
                               const writing &how, std::vector<std::string> &out) {
  auto pick = [&](const std::vector<std::string> &words) {
    return spelled(how.spellings ? words[below(static_cast<int>(words.size()))] : words[0], syntax,
                   how);
  };
  if (f.op == CONSTANT) {
    out.push_back(pick(words_of(f.name == "true" ? syntax.truth : syntax.falsity)));
    return;
  }
  if (f.op == PROPOSITION) {
    out.push_back(syntax.quotes && how.spellings && chance(15) ? "\"" + f.name + "\""
                                                              : spelled(f.name, syntax, how));
    return;
  }
  const std::vector<std::string> spellings = spellings_of(f.op, syntax);
  const size_t level = level_of(f, syntax);
  if (arity_of_any(f.op) == UNARY) {
    out.push_back(pick(spellings));
    const drawn_formula operand = as_written(f.operands[0], syntax, how);
    operand_tokens(operand, level_of(operand, syntax) < level, syntax, how, out);
    return;
  }
  // Within a level, a chain groups to one side: an operand on the other
  // side at the same level needs brackets.
  const bool right = syntax.levels[level].groups_right;
  for (size_t i = 0; i < f.operands.size(); i++) {
    if (i > 0) out.push_back(pick(spellings));
    const drawn_formula operand = as_written(f.operands[i], syntax, how);
    const size_t operand_level = level_of(operand, syntax);
    const bool last = i + 1 == f.operands.size();
    operand_tokens(operand, operand_level < level || (operand_level == level && right != last),
                   syntax, how, out);
  }
}

void formula_generator::operand_tokens(const drawn_formula &operand, bool bracket,
                                       const syntax_facts &syntax, const writing &how,
                                       std::vector<std::string> &out) {
  bracket = bracket || chance(how.extra_brackets);
  const std::string pairs = syntax.brackets;
  const size_t pair = how.spellings ? 2 * below(static_cast<int>(pairs.size() / 2)) : 0;
  if (bracket) out.push_back(pairs.substr(pair, 1));
  tokens(operand, syntax, how, out);
  if (bracket) out.push_back(pairs.substr(pair + 1, 1));
}

// Tokens whose characters would run together are kept apart by a blank;
// a capital of a prefix operator may run into the word after it, which
// reads the same.
std::string formula_generator::joined(const std::vector<std::string> &tokens,
                                      const syntax_facts &syntax, const writing &how) {
  const std::string blanks = reader_of(syntax).line_blanks;
  auto blank = [&]() -> std::string {
    const int line_ends = how.one_line ? 0 : 3;
    const int kind = below(2 + line_ends + static_cast<int>(blanks.size()));
    if (kind < 2) return " ";
    if (kind < 2 + line_ends) return kLineEnds[kind - 2];
    return blanks.substr(kind - 2 - line_ends, 1);
  };
  std::string text;
  for (size_t i = 0; i < tokens.size(); i++) {
    const std::string &token = tokens[i];
    if (i > 0) {
      const std::string &before = tokens[i - 1];
      const bool words_meet = word_character(text.back()) && word_character(token[0]);
      const bool glues = before.size() == 1 && before.find_first_of(syntax.prefix_letters) == 0 &&
                         (isalpha(static_cast<unsigned char>(token[0])) || token[0] == '_');
      if (!how.blanks) text += " ";
      else if (words_meet ? !(glues && chance(60)) : chance(50)) text += blank();
    }
    text += token;
  }
  return text;
}

// Comments of the syntax before and after the formula, and its final stop;
// on one line, a comment after it alone (a line of a list that starts with
// a comment holds no formula).
std::string formula_generator::laid_out(const std::string &text, const syntax_facts &syntax,
                                        const writing &how) {
  const syntax_reader &reader = reader_of(syntax);
  std::vector<std::string> line_comments;
  for (const char *opener : reader.comment_openers)
    if (opener && (!syntax.block_comment[0] || std::string(opener) != syntax.block_comment[0]))
      line_comments.push_back(opener);
  auto line_comment = [&] {
    return line_comments[below(static_cast<int>(line_comments.size()))];
  };
  std::string out = text;
  if (!how.one_line && chance(20)) {
    if (syntax.block_comment[0] && chance(50))
      out = std::string(syntax.block_comment[0]) + " a comment " + syntax.block_comment[1] + " " + out;
    else
      out = line_comment() + " a formula\n" + out;
  }
  if (chance(25)) {
    const std::vector<std::string> stops = words_of(syntax.stops);
    out += " " + stops[below(static_cast<int>(stops.size()))];
  }
  if (chance(20)) out += " " + line_comment() + (how.one_line ? " to the end" : " to the end of the line\n");
  return out;
}

std::string formula_generator::with_syntax_error(const std::string &text,
                                                 const syntax_facts &syntax) {
  std::vector<std::string> strays = {")", "(", "@", settings_.names[0]};
  for (uint32_t op : future_binary_)
    for (const std::string &spelling : spellings_of(op, syntax)) strays.push_back(spelling);
  std::string stray = strays[below(static_cast<int>(strays.size()))];
  if (chance(50)) stray = " " + stray + " ";
  std::string out = text;
  out.insert(below(static_cast<int>(text.size()) + 1), stray);
  return out;
}

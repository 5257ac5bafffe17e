#include "evaluate.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace {

// No position before: the first position's.
constexpr size_t NONE = SIZE_MAX;

// The values of a past operator, position after position from the first:
// `step(before, i, previous)` gives the value at position i from the value
// at the position before, `previous` (`before` is `first` and `previous` is
// NONE at the first position). On a lasso the position before the loop's
// start is, after the first turn, its last position; the values repeat with
// the loop only if that gives the same value there.
template <class Step>
bits forward(const word_bits &w, bool first, Step step) {
  bits result = 0;
  bool value = first;
  for (size_t i = 0; i < w.word.size(); i++) {
    value = step(value, i, i == 0 ? NONE : i - 1);
    if (value) result |= bits(1) << i;
  }
  const size_t start = w.word.loop_start;
  if (!w.word.finite && step(value, start, w.word.size() - 1) != bool(result >> start & 1))
    throw std::logic_error("the word is not unrolled far enough for a past operator");
  return result;
}

bool at(bits b, size_t i) { return b >> i & 1; }

const tree *operand(const tree *t, const tree *child) {
  if (!child) throw std::invalid_argument("missing operand under operator " + std::to_string(t->op));
  return child;
}

bits evaluate_on(const tree *t, const word_bits &w) {
  if (!t) throw std::invalid_argument("null formula");
  switch (t->op) {
    case CONSTANT:
      if (t->index > 1) throw std::invalid_argument("constant " + std::to_string(t->index));
      return t->index == TRUE_INDEX ? w.all : 0;
    case PROPOSITION: {
      bits result = 0;
      for (size_t i = 0; i < w.word.size(); i++)
        if (w.word.letters[i].at(t->index)) result |= bits(1) << i;
      return result;
    }
    case TAND:
    case TOR: {
      bits result = t->op == TAND ? w.all : 0;
      for (const formulalist *cell = t->operands; cell; cell = cell->next)
        result = t->op == TAND ? result & evaluate_on(cell->formula, w)
                               : result | evaluate_on(cell->formula, w);
      return result;
    }
    default:
      break;
  }
  const bits a = evaluate_on(operand(t, t->first), w);
  switch (t->op) {
    case TNOT: return w.all & ~a;
    case TNEXT: return w.next(a);
    case TWEAK_NEXT: return w.weak_next(a);
    case TALWAYS: return w.fixpoint(a, 0, w.all);
    case TSOMETIME: return w.fixpoint(w.all, a, 0);
    case TYESTERDAY:
    case TWEAK_YESTERDAY: {
      const bool first = t->op == TWEAK_YESTERDAY;
      return forward(w, first, [&](bool, size_t, size_t previous) {
        return previous == NONE ? first : at(a, previous);
      });
    }
    case TONCE:
      return forward(w, false, [&](bool before, size_t i, size_t) { return at(a, i) || before; });
    case THISTORICALLY:
      return forward(w, true, [&](bool before, size_t i, size_t) { return at(a, i) && before; });
    default: break;
  }
  const bits b = evaluate_on(operand(t, t->second), w);
  switch (t->op) {
    case TIMPLY: return w.all & (~a | b);
    case TIFF: return w.all & ~(a ^ b);
    case TUNTIL: return w.fixpoint(a, b, 0);
    case TUNLESS: return w.fixpoint(a, b, w.all);
    case TSINCE:
      return forward(w, false, [&](bool before, size_t i, size_t) { return at(b, i) || (at(a, i) && before); });
    case TTRIGGERED:
      return forward(w, true, [&](bool before, size_t i, size_t) { return at(b, i) && (at(a, i) || before); });
    default: throw std::invalid_argument("operator " + std::to_string(t->op));
  }
}

}  // namespace

uint64_t evaluate_bits(const tree *t, const lasso &word) {
  if (word.size() == 0 || word.size() > 64) throw std::invalid_argument("word of " + std::to_string(word.size()) + " positions");
  return evaluate_on(t, word_bits(word));
}

std::vector<bool> evaluate(const tree *t, const lasso &word) {
  const uint64_t values = evaluate_bits(t, word);
  std::vector<bool> result(word.size());
  for (size_t i = 0; i < word.size(); i++) result[i] = values >> i & 1;
  return result;
}

size_t past_depth(const tree *t) {
  if (!t) return 0;
  size_t deepest = std::max(past_depth(t->first), past_depth(t->second));
  for (const formulalist *cell = t->operands; cell; cell = cell->next)
    deepest = std::max(deepest, past_depth(cell->formula));
  return deepest + (time_of(t->op) == PAST);
}

lasso unrolled(const lasso &word, size_t copies) {
  lasso longer = word;
  const size_t loop = word.size() - word.loop_start;
  for (size_t copy = 0; copy < copies; copy++)
    for (size_t i = word.loop_start; i < word.size(); i++) longer.letters.push_back(word.letters[i]);
  longer.loop_start += copies * loop;
  return longer;
}

// A past subformula's values repeat with the loop one turn after those of
// its operands do, and the input names' repeat from the start; one turn more
// lets a proposition that stands for Y or Z of a past subformula repeat too.
lasso unrolled_for(const tree *t, const lasso &word) {
  const size_t depth = past_depth(t);
  lasso longer = unrolled(word, depth ? depth + 1 : 0);
  if (longer.loop_start > 0) return longer;
  // The first position once more in front, and the loop rotated by one.
  longer.letters.push_back(longer.letters.front());
  longer.loop_start = 1;
  return longer;
}

lasso random_word(std::mt19937 &rng) {
  std::uniform_int_distribution<int> prefix(0, 3), loop(1, 4), bit(0, 1);
  lasso word;
  word.loop_start = prefix(rng);
  size_t size = word.loop_start + loop(rng);
  for (size_t i = 0; i < size; i++) {
    std::vector<bool> row(numprops, false);
    for (uint32_t s = FIRST_INPUT_INDEX; s < numprops; s++) row[s] = bit(rng);
    word.letters.push_back(row);
  }
  return word;
}

std::string lasso_text(const lasso &word) {
  std::string text;
  for (size_t i = 0; i < word.size(); i++) {
    if (i) text += " ";
    if (i == word.loop_start && !word.finite) text += "(";
    text += "{";
    std::string sep;
    for (size_t s = 0; s < word.letters[i].size(); s++) {
      if (!word.letters[i][s]) continue;
      const p_node *entry = find_prop(static_cast<uint32_t>(s));
      text += sep + (entry && entry->name ? entry->name : "#" + std::to_string(s));
      sep = ",";
    }
    text += "}";
  }
  return word.finite ? text : text + ")^w";
}

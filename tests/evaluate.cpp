#include "evaluate.h"

#include <stdexcept>

namespace {

// Values at the positions of a word of at most 64 positions, one bit each.
using bits = uint64_t;

struct word_bits {
  const lasso &word;
  bits all;

  explicit word_bits(const lasso &w)
      : word(w), all(w.size() == 64 ? ~bits(0) : (bits(1) << w.size()) - 1) {}

  // Position i takes the value at its successor; the last position's
  // successor is the loop start.
  bits next(bits b) const { return (b >> 1) | ((b >> word.loop_start & 1) << (word.size() - 1)); }

  // The fixpoint of x = now | (along & next(x)) reached from `start`: from
  // nothing it is the least fixpoint (until, sometime), from everything the
  // greatest (unless, always). Every round settles at least one more
  // position, so at most size() + 1 rounds run.
  bits fixpoint(bits along, bits now, bits start) const {
    for (bits x = start;;) {
      bits y = now | (along & next(x));
      if (y == x) return x;
      x = y;
    }
  }
};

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
    case TALWAYS: return w.fixpoint(a, 0, w.all);
    case TSOMETIME: return w.fixpoint(w.all, a, 0);
    default: break;
  }
  const bits b = evaluate_on(operand(t, t->second), w);
  switch (t->op) {
    case TIMPLY: return w.all & (~a | b);
    case TIFF: return w.all & ~(a ^ b);
    case TUNTIL: return w.fixpoint(a, b, 0);
    case TUNLESS: return w.fixpoint(a, b, w.all);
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
    if (i == word.loop_start) text += "(";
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
  return text + ")^w";
}

// Truth of formula trees on ultimately periodic words, for tests that check
// that a rewrite keeps the meaning of a formula.
#ifndef SEPNF_TESTS_EVALUATE_H
#define SEPNF_TESTS_EVALUATE_H

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "sepnf.h"

// A lasso: the positions 0 .. size()-1, where the last position is followed
// by `loop_start` again, so positions loop_start .. size()-1 repeat forever.
// A finite word (a trace) has no loop: nothing follows its last position.
struct lasso {
  size_t loop_start = 0;
  bool finite = false;
  // letters[i][s] is the value of the proposition with symbol index s at
  // position i; every row is as long as the largest index used, plus one.
  std::vector<std::vector<bool>> letters;

  size_t size() const { return letters.size(); }
  size_t successor(size_t i) const { return i + 1 < letters.size() ? i + 1 : loop_start; }
};

// Values at the positions of a word of at most 64 positions, one bit each
// (bit i for position i).
using bits = uint64_t;

struct word_bits {
  const lasso &word;
  bits all;  // every position

  explicit word_bits(const lasso &w)
      : word(w), all(w.size() == 64 ? ~bits(0) : (bits(1) << w.size()) - 1) {}

  // Position i takes the value at its successor; the last position's
  // successor is the loop start. On a finite word the last position has
  // none: next is false there, weak next true.
  bits next(bits b) const {
    if (word.finite) return b >> 1;
    return (b >> 1) | ((b >> word.loop_start & 1) << (word.size() - 1));
  }
  bits weak_next(bits b) const {
    return word.finite ? (b >> 1) | (bits(1) << (word.size() - 1)) : next(b);
  }
  // The successors of the positions of b.
  bits successors(bits b) const {
    const bool loops = !word.finite && (b >> (word.size() - 1) & 1);
    return ((b << 1) & all) | (loops ? bits(1) << word.loop_start : 0);
  }
  // The fixpoint of x = now | (along & next(x)) reached from `start`: from
  // nothing it is the least fixpoint (until, sometime), from everything the
  // greatest (unless, always), which over a finite word looks on through
  // weak next. Every round settles at least one more position, so at most
  // size() + 1 rounds run.
  bits fixpoint(bits along, bits now, bits start) const {
    for (bits x = start;;) {
      bits y = now | (along & (start ? weak_next(x) : next(x)));
      if (y == x) return x;
      x = y;
    }
  }
  // The positions from which b lies ahead.
  bits sometime(bits b) const { return fixpoint(all, b, 0); }
};

// The truth value of `t` at every position of `word`, a word of 1 to 64
// positions; on a finite word, as over finite traces (next needs a position
// after, weak next does not). Understands every
// operator a tree can hold after parsing (double implication included) and
// throws std::invalid_argument on any other code, or std::out_of_range on a
// proposition the word gives no value. A past operator's value at a position
// depends on the whole prefix before it, so its values repeat with the loop
// only once the loop has been gone through often enough: the word must have
// been unrolled for the formula (see unrolled_for), or std::logic_error is
// thrown.
std::vector<bool> evaluate(const tree *t, const lasso &word);
// The same as bits, bit i for position i.
uint64_t evaluate_bits(const tree *t, const lasso &word);

// The most past operators on a path from the root of `t` to a leaf.
size_t past_depth(const tree *t);
// The same word with `copies` more turns of its loop in its prefix.
lasso unrolled(const lasso &word, size_t copies);
// The same word unrolled so that the values of every past subformula of `t`
// repeat with its loop, and the loop does not start at position 0 (so that a
// proposition can hold at the first position alone).
lasso unrolled_for(const tree *t, const lasso &word);

// A lasso with a prefix of 0 to 3 positions and a loop of 1 to 4, giving a
// random value to every input name of the symbol table.
lasso random_word(std::mt19937 &rng);

// The word as text, with the names of the symbol table: the propositions true
// at each position, the loop in brackets, e.g. "{a} {} ({a,b} {b})^w"; a
// finite word without brackets.
std::string lasso_text(const lasso &word);

#endif

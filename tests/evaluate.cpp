#include "evaluate.h"

#include <stdexcept>

namespace {

using values = std::vector<bool>;

// The fixpoint of x[i] = now[i] or (along[i] and x[successor(i)]) reached
// from `start` at every position: from false it is the least fixpoint (until,
// sometime), from true the greatest (unless, always). Every round settles at
// least one more position, so at most size() + 1 rounds run.
values fixpoint(const lasso &word, const values &along, const values &now, bool start) {
  values x(word.size(), start);
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = word.size(); i-- > 0;) {
      bool next = now[i] || (along[i] && x[word.successor(i)]);
      if (next != x[i]) {
        x[i] = next;
        changed = true;
      }
    }
  }
  return x;
}

values all(const lasso &word, bool value) { return values(word.size(), value); }

values evaluate_list(const formulalist *list, const lasso &word, bool conjunction) {
  values result = all(word, conjunction);
  for (; list; list = list->next) {
    values operand = evaluate(list->formula, word);
    for (size_t i = 0; i < word.size(); i++)
      result[i] = conjunction ? result[i] && operand[i] : result[i] || operand[i];
  }
  return result;
}

const tree *operand(const tree *t, const tree *child) {
  if (!child) throw std::invalid_argument("missing operand under operator " + std::to_string(t->op));
  return child;
}

}  // namespace

std::vector<bool> evaluate(const tree *t, const lasso &word) {
  if (!t) throw std::invalid_argument("null formula");
  const size_t n = word.size();
  values result(n);
  switch (t->op) {
    case CONSTANT:
      if (t->index > 1) throw std::invalid_argument("constant " + std::to_string(t->index));
      return all(word, t->index == TRUE_INDEX);
    case PROPOSITION:
      for (size_t i = 0; i < n; i++) result[i] = word.letters[i].at(t->index);
      return result;
    case TAND:
    case TOR:
      return evaluate_list(t->operands, word, t->op == TAND);
    default:
      break;
  }
  const values a = evaluate(operand(t, t->first), word);
  switch (t->op) {
    case TNOT:
      for (size_t i = 0; i < n; i++) result[i] = !a[i];
      return result;
    case TNEXT:
      for (size_t i = 0; i < n; i++) result[i] = a[word.successor(i)];
      return result;
    case TALWAYS:
      return fixpoint(word, a, all(word, false), true);
    case TSOMETIME:
      return fixpoint(word, all(word, true), a, false);
    default:
      break;
  }
  const values b = evaluate(operand(t, t->second), word);
  switch (t->op) {
    case TIMPLY:
      for (size_t i = 0; i < n; i++) result[i] = !a[i] || b[i];
      return result;
    case TIFF:
      for (size_t i = 0; i < n; i++) result[i] = a[i] == b[i];
      return result;
    case TUNTIL:
      return fixpoint(word, a, b, false);
    case TUNLESS:
      return fixpoint(word, a, b, true);
    default:
      throw std::invalid_argument("operator " + std::to_string(t->op));
  }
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

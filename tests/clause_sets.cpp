/*
 * Reads clause sets from text and answers two questions about them. For one word, clauses are
 * evaluated as sets of positions, and the propositions left open start true everywhere and lose
 * positions until nothing fails or a failure cannot be repaired. For every word, clauses are
 * flattened to timed literals, propositions are resolved away where that is allowed, and a graph
 * of the remaining valuations is searched for a cycle that meets the eventualities. The second
 * path depends on its order: flattening numbers the propositions, elimination renumbers them, and
 * the search sizes its states by that count.
 */
#include "clause_sets.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "clause_text.h"
#include "sepnf.h"

// ---------------------------------------------------------------- reading

symbol_namer numbered_by_appearance() {
  // Held by shared pointer so that copies of the returned function go on with one numbering. A
  // known name keeps its number, as emplace leaves an existing entry alone: p, q, p gives 0, 1, 0.
  auto names = std::make_shared<std::map<std::string, uint32_t>>();
  return [names](const std::string &name) {
    return names->emplace(name, static_cast<uint32_t>(names->size())).first->second;
  };
}

namespace {

// The wrappers of a literal from the `depth`-th on, around its name.
literal literal_of(const written_literal &written, const symbol_namer &symbol_of,
                   size_t depth = 0) {
  literal l;
  if (depth < written.around.size()) {
    // Indexed by the wrapper read from the text, so the order here must match the values of
    // written_literal's enumerators.
    const literal::kind_t kinds[] = {literal::NOT, literal::NEXT, literal::SOMETIME};
    l.kind = kinds[written.around[depth]];
    // The outermost wrapper becomes the root: not(next(p)) gives NOT over NEXT over the atom p.
    l.operand.push_back(literal_of(written, symbol_of, depth + 1));
  } else if (written.name == "true" || written.name == "false") {
    // Constants bypass symbol_of and so use up no number of a name.
    l.constant = true;
    l.symbol = written.name == "true" ? TRUE_INDEX : FALSE_INDEX;
  } else {
    l.symbol = symbol_of(written.name);
  }
  return l;
}

}  // namespace

std::vector<clause> read_clauses(const std::string &text, bool full_stop,
                                 const symbol_namer &symbol_of) {
  std::vector<clause> set;
  try {
    for (const written_clause &written : read_clause_text(text, full_stop)) {
      // The text reader accepts or([]), so the rule that every clause has a literal is enforced
      // here. The handler below adds the whole text to this message too.
      if (written.literals.empty()) throw std::runtime_error("empty clause " + written.text);
      clause c{written.always, {}, written.text};
      for (const written_literal &l : written.literals)
        c.literals.push_back(literal_of(l, symbol_of));
      set.push_back(c);
    }
  } catch (const std::runtime_error &error) {
    throw std::runtime_error(error.what() + std::string(" in ") + text);
  }
  return set;
}

// The result refers into the given literal, so that literal must outlive it; negated_in also
// relies on this to compare addresses.
const literal &atom_of(const literal &l) {
  return l.kind == literal::ATOM ? l : atom_of(l.operand[0]);
}

// Counts the nots modulo two and passes over next and sometime: next(not(p)) is negative,
// not(next(not(p))) is not.
bool is_negative(const literal &l) {
  bool negated = false;
  for (const literal *part = &l; part->kind != literal::ATOM; part = &part->operand[0])
    if (part->kind == literal::NOT) negated = !negated;
  return negated;
}

// ---------------------------------------------------------------- on one word

bits valuation::of(const literal &l) const {
  switch (l.kind) {
    case literal::ATOM:
      // A constant's symbol is no index into the values, so it must be handled before the lookup.
      if (l.constant) return l.symbol == TRUE_INDEX ? w.all : 0;
      return values.at(l.symbol);
    // The mask keeps the complement within the positions of the word; extend takes any bit left
    // over as a failure.
    case literal::NOT: return w.all & ~of(l.operand[0]);
    case literal::NEXT: return w.next(of(l.operand[0]));
    case literal::SOMETIME: return w.sometime(of(l.operand[0]));
  }
  return 0;
}

bits valuation::holds(const clause &c) const {
  bits out = 0;
  for (const literal &l : c.literals) out |= of(l);
  // Bit 0 is the first position. Spreading its answer over the whole word lets extend test both
  // kinds of clause in the same way.
  if (!c.always) return (out & 1) ? w.all : 0;
  return out;
}

std::vector<negated_fresh> negated_in(const clause &c, uint32_t fresh,
                                      const std::vector<bool> &fixed) {
  std::vector<negated_fresh> found;
  for (const literal &l : c.literals) {
    const literal &atom = atom_of(l);
    // Symbols below the first fresh one belong to the input and are not searched for. The vector
    // of fixed flags is indexed unchecked, so it needs an entry for each fresh symbol that occurs
    // here.
    if (!is_negative(l) || atom.constant || atom.symbol < fresh || fixed[atom.symbol]) continue;
    int shift = -1;
    // The address of the atom tells how deep it lies. With the literal known to be negative, one
    // wrapper can only be not, and two with next outside can only be next(not(x)). Other nestings,
    // such as not(next(x)), keep -1 and are refused by antecedent.
    if (&atom == &l.operand[0]) shift = 0;
    else if (l.kind == literal::NEXT && &atom == &l.operand[0].operand[0]) shift = 1;
    found.push_back({atom.symbol, shift});
  }
  return found;
}

antecedent_of antecedent(const clause &c, uint32_t fresh, const std::vector<bool> &fixed) {
  const std::vector<negated_fresh> found = negated_in(c, fresh, fixed);
  for (const negated_fresh &n : found)
    if (n.shift < 0)
      throw std::runtime_error("a fresh proposition negated inside a literal: " + c.text);
  if (found.size() > 1) throw std::runtime_error("two negated fresh propositions: " + c.text);
  if (found.empty()) return {-1, 0};
  return {static_cast<int>(found[0].symbol), found[0].shift};
}

extension extend(const std::vector<clause> &clauses, uint32_t fresh, valuation &v,
                 const std::vector<bool> &fixed, const std::vector<antecedent_of> &antecedents) {
  // Antecedents are matched to clauses by index, so both vectors must have the same order and
  // length.
  const size_t symbols = v.values.size();
  for (size_t s = fresh; s < symbols; s++)
    if (!fixed[s]) v.values[s] = v.w.all;
  // Why a fresh proposition was made false at position 0.
  std::vector<const clause *> why(symbols, nullptr);
  // Clearing one proposition can break a clause already passed in which it occurs positively,
  // hence the repeated rounds. They end because a failing clause has its negated proposition true
  // where it fails, so each repair removes at least one position.
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t k = 0; k < clauses.size(); k++) {
      const clause &c = clauses[k];
      const bits fails = v.w.all & ~v.holds(c);
      if (!fails) continue;
      const antecedent_of x = antecedents[k];
      // With no negated proposition to make false, the failure is final: the others occur
      // positively, and lowering them further cannot make the clause true.
      if (x.symbol < 0) {
        std::string failing = c.text;
        for (const literal &l : c.literals)
          if (l.kind == literal::ATOM && !l.constant && l.symbol >= fresh && why[l.symbol])
            failing += ", as " + why[l.symbol]->text + " fails at position 0";
        return {false, failing};
      }
      // For a clause with next(not(x)) that fails at position 2, x has to become false at the
      // position after 2, not at 2 itself.
      const bits falsified = x.shift ? v.w.successors(fails) : fails;
      // Only the first clause that falsifies the proposition at position 0 is kept, as the cause
      // to report.
      if (falsified & 1 && !why[x.symbol]) why[x.symbol] = &c;
      v.values[x.symbol] &= ~falsified;
      changed = true;
    }
  }
  return {true, ""};
}

// ---------------------------------------------------------------- on every word

namespace {

// A literal reduced to what the search over valuations asks of it: a
// proposition (or constant) now, at the next moment, or at some moment
// from now on, negated or not.
enum class When { now, next, sometime };

struct timed_literal {
  When when = When::now;
  bool negated = false;
  int constant = -1;  // 1 for true, 0 for false, -1 for a proposition
  int symbol = 0;     // numbered from 0
};

// The literals are a disjunction, so a clause left without literals is false.
struct timed_clause {
  bool always = false;
  std::vector<timed_literal> literals;
};

struct timed_set {
  std::vector<timed_clause> clauses;
  int symbols = 0;
};

// Moves negation inwards onto the proposition: not(next(not(p))) flips the sign, records next,
// flips it back and ends as next p. That is sound for next, which has a single next moment, but
// not for sometime, so a sometime reached under an odd number of nots is refused, as is a second
// temporal operator.
timed_literal timed(const literal &l, std::map<uint32_t, int> &numbers) {
  timed_literal t;
  const literal *part = &l;
  for (; part->kind != literal::ATOM; part = &part->operand[0]) {
    if (part->kind == literal::NOT) {
      t.negated = !t.negated;
      continue;
    }
    if (t.when != When::now || (part->kind == literal::SOMETIME && t.negated))
      throw std::runtime_error("a literal beyond the search over valuations");
    t.when = part->kind == literal::NEXT ? When::next : When::sometime;
  }
  // A constant leaves the symbol at 0, which is also a real proposition's number, so the constant
  // field must be tested before the symbol is used.
  if (part->constant) t.constant = part->symbol == TRUE_INDEX;
  else t.symbol = numbers.emplace(part->symbol, static_cast<int>(numbers.size())).first->second;
  return t;
}

timed_set timed_clauses(const std::vector<clause> &clauses) {
  timed_set set;
  // One map serves the whole set, so a proposition has the same number in all its clauses.
  std::map<uint32_t, int> numbers;
  for (const clause &c : clauses) {
    timed_clause t{c.always, {}};
    for (const literal &l : c.literals) t.literals.push_back(timed(l, numbers));
    set.clauses.push_back(t);
  }
  set.symbols = static_cast<int>(numbers.size());
  return set;
}

// Ignores the sign, so that tidy can find both repeats and opposites of a literal.
bool same_atom(const timed_literal &a, const timed_literal &b) {
  return a.when == b.when && a.constant == b.constant && a.symbol == b.symbol;
}

// The clause with true literals counting as satisfied (null) and false ones
// left out, each literal once; null also for a clause with a literal and its
// negation at the same moment.
std::optional<timed_clause> tidy(const timed_clause &c) {
  timed_clause out{c.always, {}};
  for (const timed_literal &l : c.literals) {
    if (l.constant >= 0 && l.when == When::now) {
      if ((l.constant == 1) != l.negated) return std::nullopt;
      // Dropping false literals can empty a clause, and the empty clause must stay in the set:
      // always(or([false])) then rules out every state in valid_states.
      continue;
    }
    bool seen = false;
    for (const timed_literal &m : out.literals) {
      if (!same_atom(l, m)) continue;
      if (l.negated != m.negated && l.when != When::sometime) return std::nullopt;
      seen = seen || l.negated == m.negated;
    }
    if (!seen) out.literals.push_back(l);
  }
  return out;
}

bool mentions(const timed_clause &c, int symbol, bool negated) {
  return std::any_of(c.literals.begin(), c.literals.end(), [&](const timed_literal &l) {
    return l.constant < 0 && l.symbol == symbol && l.negated == negated && l.when == When::now;
  });
}

int count_when(const timed_clause &c, When when) {
  return static_cast<int>(std::count_if(c.literals.begin(), c.literals.end(),
                                        [&](const timed_literal &l) { return l.when == when; }));
}

// Eliminates the propositions that occur only at the present moment of
// clauses under always, by resolution on each of them (what the clauses
// with it say at a moment is what their resolvents say without it, as its
// value at one moment constrains nothing else). A proposition is kept where
// a resolvent would join an eventuality with a next or another eventuality.
// The search below is exponential in the propositions left.
void eliminate_present_symbols(timed_set &set) {
  std::vector<timed_clause> clauses;
  for (const timed_clause &c : set.clauses)
    if (std::optional<timed_clause> t = tidy(c)) clauses.push_back(*t);
  for (bool progress = true; progress;) {
    progress = false;
    for (int symbol = 0; symbol < set.symbols; symbol++) {
      // An occurrence under next or sometime, or in an initial clause, ties the proposition to a
      // particular moment, so resolving at each moment separately would not be valid.
      bool only_present = true;
      std::vector<const timed_clause *> with, against;
      std::vector<timed_clause> rest;
      for (const timed_clause &c : clauses) {
        for (const timed_literal &l : c.literals)
          if (l.constant < 0 && l.symbol == symbol && (l.when != When::now || !c.always))
            only_present = false;
        // Tidy has removed clauses holding both signs at the present moment, so none belongs on
        // both sides.
        if (mentions(c, symbol, false)) with.push_back(&c);
        else if (mentions(c, symbol, true)) against.push_back(&c);
        else rest.push_back(c);
      }
      if (!only_present || (with.empty() && against.empty())) continue;
      // Limits the growth in clauses: 3 with and 3 against make 9 resolvents, within 2 * 6 + 8 =
      // 20, while 7 and 7 make 49, over 36. If one side is empty the product is 0 and the other
      // side's clauses simply go, as one value of the proposition satisfies them all.
      if (with.size() * against.size() > 2 * (with.size() + against.size()) + 8) continue;
      bool fits = true;
      for (const timed_clause *a : with)
        for (const timed_clause *b : against) {
          timed_clause r{true, {}};
          for (const timed_clause *side : {a, b})
            for (const timed_literal &l : side->literals)
              if (!(l.constant < 0 && l.symbol == symbol && l.when == When::now))
                r.literals.push_back(l);
          std::optional<timed_clause> t = tidy(r);
          // A resolvent that is true at every moment demands nothing and is left out.
          if (!t) continue;
          const int eventualities = count_when(*t, When::sometime);
          if (eventualities > 1 || (eventualities == 1 && count_when(*t, When::next) > 0))
            fits = false;
          rest.push_back(*t);
        }
      if (!fits) continue;
      // The two sides point into the old vector, so it is replaced only after all resolvents are
      // built. Another round follows, since clauses that went may have held the occurrence that
      // kept another proposition.
      clauses = std::move(rest);
      progress = true;
    }
  }
  // The propositions left, numbered afresh.
  std::map<int, int> renumbered;
  // Closes the gaps left by elimination, so that states spend bits only on propositions still in
  // use: 0, 3 and 5 become three consecutive numbers.
  for (timed_clause &c : clauses)
    for (timed_literal &l : c.literals)
      if (l.constant < 0) l.symbol = renumbered.emplace(l.symbol, renumbered.size()).first->second;
  set.clauses = std::move(clauses);
  set.symbols = static_cast<int>(renumbered.size());
}

using State = uint64_t;  // a valuation: bit s is the value of symbol s

// Disregards the literal's moment; the caller passes the state of the moment it means.
bool value(const timed_literal &l, State state) {
  bool v = l.constant >= 0 ? l.constant == 1 : ((state >> l.symbol) & 1) != 0;
  return v != l.negated;
}

bool holds_now(const timed_clause &c, State state) {
  for (const timed_literal &l : c.literals)
    if (l.when == When::now && value(l, state)) return true;
  return false;
}

bool holds_next(const timed_clause &c, State next) {
  for (const timed_literal &l : c.literals)
    if (l.when == When::next && value(l, next)) return true;
  return false;
}

const timed_literal *eventuality(const timed_clause &c) {
  for (const timed_literal &l : c.literals)
    if (l.when == When::sometime) return &l;
  return nullptr;
}

// Every valuation that satisfies the clauses without next or sometime; each
// clause is checked as soon as its last symbol has a value.
std::vector<State> valid_states(const timed_set &set) {
  // Indexed by how many symbols have values: a clause over symbols 0 and 2 is due at 3, and one
  // without propositions at 0, before any choice is made.
  std::vector<std::vector<const timed_clause *>> due(set.symbols + 1);
  for (const timed_clause &c : set.clauses) {
    const bool temporal = std::any_of(c.literals.begin(), c.literals.end(),
                                      [](const timed_literal &l) { return l.when != When::now; });
    if (!c.always || temporal) continue;
    int last = 0;
    for (const timed_literal &l : c.literals)
      if (l.constant < 0) last = std::max(last, l.symbol + 1);
    due[last].push_back(&c);
  }
  std::vector<State> states;
  // Each entry is a partial valuation in which bits from the assigned count upwards are still 0.
  // Failing entries are dropped with all their extensions.
  std::vector<std::pair<int, State>> pending{{0, 0}};
  while (!pending.empty()) {
    auto [assigned, state] = pending.back();
    pending.pop_back();
    bool ok = true;
    for (const timed_clause *c : due[assigned]) ok = ok && holds_now(*c, state);
    if (!ok) continue;
    if (assigned == set.symbols) {
      states.push_back(state);
      if (states.size() > 100000)
        throw std::runtime_error("too many states over " + std::to_string(set.symbols) +
                                 " propositions");
      continue;
    }
    pending.push_back({assigned + 1, state});
    pending.push_back({assigned + 1, state | (State(1) << assigned)});
  }
  return states;
}

// A node of the search is a valid state with the eventualities still owed
// after it; the set is satisfiable when a reachable cycle, within one
// strongly connected component, goes through a node owing nothing of each
// eventuality in turn.
bool has_model(const timed_set &set) {
  const std::vector<State> states = valid_states(set);
  std::vector<const timed_clause *> steps;
  std::vector<const timed_clause *> eventualities;
  std::vector<const timed_clause *> initial;
  for (const timed_clause &c : set.clauses) {
    if (!c.always) initial.push_back(&c);
    else if (eventuality(c)) eventualities.push_back(&c);
    else if (std::any_of(c.literals.begin(), c.literals.end(),
                         [](const timed_literal &l) { return l.when == When::next; }))
      steps.push_back(&c);
  }
  // The eventualities owed form a bit mask, and every subset may pair with every state, so 16
  // already allow 65536 nodes per state.
  if (eventualities.size() > 16) throw std::runtime_error("too many eventualities");
  auto owed_after = [&](uint32_t owed, State s) {
    for (size_t e = 0; e < eventualities.size(); e++) {
      const timed_clause &c = *eventualities[e];
      // The debt is entered before it is settled, because sometime includes the present: a state
      // that both raises and fulfils an eventuality owes nothing for it.
      if (!holds_now(c, s)) owed |= 1u << e;
      if (value(*eventuality(c), s)) owed &= ~(1u << e);
    }
    return owed;
  };
  // Successors of each state, shared by the states that owe the same steps.
  std::map<std::vector<bool>, std::vector<uint32_t>> by_need;
  std::vector<const std::vector<uint32_t> *> successors(states.size());
  for (size_t i = 0; i < states.size(); i++) {
    std::vector<bool> need(steps.size());
    for (size_t k = 0; k < steps.size(); k++) need[k] = !holds_now(*steps[k], states[i]);
    auto [place, added] = by_need.emplace(need, std::vector<uint32_t>{});
    if (added)
      for (size_t j = 0; j < states.size(); j++) {
        bool ok = true;
        for (size_t k = 0; k < steps.size() && ok; k++)
          ok = !need[k] || holds_next(*steps[k], states[j]);
        if (ok) place->second.push_back(static_cast<uint32_t>(j));
      }
    successors[i] = &place->second;
  }
  // Nodes (state, owed), numbered as reached; Tarjan's components, iterative.
  const uint64_t owed_kinds = uint64_t(1) << eventualities.size();
  std::map<uint64_t, uint32_t> number;
  std::vector<uint64_t> node_of;
  auto node_id = [&](uint64_t key) {
    auto [place, added] = number.emplace(key, static_cast<uint32_t>(node_of.size()));
    if (added) node_of.push_back(key);
    return place->second;
  };
  std::vector<uint32_t> roots;
  for (size_t i = 0; i < states.size(); i++) {
    bool ok = true;
    for (const timed_clause *c : initial) ok = ok && holds_now(*c, states[i]);
    // The key packs state and debt into one number: with two eventualities there are 4 kinds of
    // debt, so state 3 owing mask 2 is 14, and 14 / 4 and 14 % 4 give both back.
    if (ok) roots.push_back(node_id(i * owed_kinds + owed_after(0, states[i])));
  }
  std::vector<uint32_t> index, low;
  std::vector<bool> on_stack;
  std::vector<uint32_t> stack;
  const uint32_t unseen = UINT32_MAX;
  // Nodes are created while successors are listed, so this must run before the arrays are indexed
  // with a new node.
  auto grow = [&] {
    index.resize(node_of.size(), unseen);
    low.resize(node_of.size(), unseen);
    on_stack.resize(node_of.size(), false);
  };
  auto next_of = [&](uint32_t node, size_t k) -> int64_t {
    const uint64_t key = node_of[node];
    const std::vector<uint32_t> &next = *successors[key / owed_kinds];
    if (k >= next.size()) return -1;
    const uint32_t owed = static_cast<uint32_t>(key % owed_kinds);
    return node_id(next[k] * owed_kinds + owed_after(owed, states[next[k]]));
  };
  uint32_t counter = 0;
  for (uint32_t start : roots) {
    grow();
    // Already explored from an earlier root, and its component gave no model, or the search would
    // have returned.
    if (index[start] != unseen) continue;
    std::vector<std::pair<uint32_t, size_t>> frames{{start, 0}};
    index[start] = low[start] = counter++;
    stack.push_back(start);
    on_stack[start] = true;
    while (!frames.empty()) {
      // These are references into the frame, so that k advances there. Pushing a frame may
      // invalidate them, and neither is used after the push.
      auto &[node, k] = frames.back();
      const int64_t next = next_of(node, k++);
      grow();
      if (next >= 0) {
        const uint32_t n = static_cast<uint32_t>(next);
        if (index[n] == unseen) {
          index[n] = low[n] = counter++;
          stack.push_back(n);
          on_stack[n] = true;
          frames.push_back({n, 0});
        } else if (on_stack[n]) {
          // Nodes off the stack belong to finished components and must not lower this value.
          low[node] = std::min(low[node], index[n]);
        }
        continue;
      }
      const uint32_t done = node;
      frames.pop_back();
      if (!frames.empty())
        low[frames.back().first] = std::min(low[frames.back().first], low[done]);
      // Only the first node reached of a component keeps its own index as low; the whole component
      // then lies on top of the stack.
      if (low[done] != index[done]) continue;
      std::vector<uint32_t> component;
      uint32_t member;
      do {
        member = stack.back();
        stack.pop_back();
        on_stack[member] = false;
        component.push_back(member);
      } while (member != done);
      // A single node is a cycle only if it is its own successor, which the loop below looks for.
      bool cycle = component.size() > 1;
      uint64_t cleared = 0;
      for (uint32_t m : component) {
        const uint32_t owed = static_cast<uint32_t>(node_of[m] % owed_kinds);
        // Collects the eventualities that some member does not owe. One cycle can pass through all
        // members, so different members may clear different ones: debts 1 and 2 clear 2 and 1,
        // together 3, the full mask for two eventualities.
        cleared |= ~uint64_t(owed) & (owed_kinds - 1);
        for (size_t k2 = 0; !cycle; k2++) {
          const int64_t n = next_of(m, k2);
          if (n < 0) break;
          cycle = static_cast<uint32_t>(n) == m;
        }
      }
      grow();
      if (cycle && cleared == owed_kinds - 1) return true;
    }
  }
  return false;
}

}  // namespace

bool satisfiable(const std::vector<clause> &clauses) {
  timed_set set = timed_clauses(clauses);
  eliminate_present_symbols(set);
  return has_model(set);
}

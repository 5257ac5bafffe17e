// -define keeps satisfiability: formulas whose answer is known by hand are
// translated with and without it, under several option sets, and each
// clause set is decided by a small model checker for clause sets in
// separated normal form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "clause_text.h"
#include "cli.h"

namespace {

// ---------------------------------------------------------------- clause sets

// A literal of a clause: a proposition (or constant) now, at the next
// moment, or at some moment from now on.
enum class When { now, next, sometime };

struct Literal {
  When when = When::now;
  bool negated = false;
  int constant = -1;  // 1 for true, 0 for false, -1 for a proposition
  int symbol = 0;
};

struct Clause {
  bool always = false;
  std::vector<Literal> literals;
};

struct ClauseSet {
  std::vector<Clause> clauses;
  int symbols = 0;
};

// Reads the writer's text (clause_text.h), numbering the propositions in
// the order they first occur.
ClauseSet read_clause_set(const std::string &text) {
  ClauseSet set;
  std::map<std::string, int> names;
  for (const written_clause &written : read_clause_text(text, true)) {
    Clause c{written.always, {}};
    for (const written_literal &w : written.literals) {
      Literal l;
      // Each not negates; the innermost next or sometime says when.
      for (written_literal::wrapper wrapper : w.around) {
        if (wrapper == written_literal::NOT) l.negated = !l.negated;
        else l.when = wrapper == written_literal::NEXT ? When::next : When::sometime;
      }
      if (w.name == "true" || w.name == "false") {
        l.constant = w.name == "true";
      } else {
        auto [place, added] = names.emplace(w.name, static_cast<int>(names.size()));
        l.symbol = place->second;
      }
      c.literals.push_back(l);
    }
    set.clauses.push_back(c);
  }
  set.symbols = static_cast<int>(names.size());
  return set;
}

// ---------------------------------------------------------------- shrinking them

bool same_atom(const Literal &a, const Literal &b) {
  return a.when == b.when && a.constant == b.constant && a.symbol == b.symbol;
}

// The clause with true literals counting as satisfied (null) and false ones
// left out, each literal once; null also for a clause with a literal and its
// negation at the same moment.
std::optional<Clause> tidy(const Clause &c) {
  Clause out{c.always, {}};
  for (const Literal &l : c.literals) {
    if (l.constant >= 0 && l.when == When::now) {
      if ((l.constant == 1) != l.negated) return std::nullopt;
      continue;
    }
    bool seen = false;
    for (const Literal &m : out.literals) {
      if (!same_atom(l, m)) continue;
      if (l.negated != m.negated && l.when != When::sometime) return std::nullopt;
      seen = seen || l.negated == m.negated;
    }
    if (!seen) out.literals.push_back(l);
  }
  return out;
}

bool mentions(const Clause &c, int symbol, bool negated) {
  return std::any_of(c.literals.begin(), c.literals.end(), [&](const Literal &l) {
    return l.constant < 0 && l.symbol == symbol && l.negated == negated && l.when == When::now;
  });
}

int count_when(const Clause &c, When when) {
  return static_cast<int>(std::count_if(c.literals.begin(), c.literals.end(),
                                        [&](const Literal &l) { return l.when == when; }));
}

// Eliminates the propositions that occur only at the present moment of
// clauses under always, by resolution on each of them (what the clauses
// with it say at a moment is what their resolvents say without it, as its
// value at one moment constrains nothing else). A proposition is kept where
// a resolvent would join an eventuality with a next or another eventuality.
// The checker below is exponential in the propositions left.
void eliminate_present_symbols(ClauseSet &set) {
  std::vector<Clause> clauses;
  for (const Clause &c : set.clauses)
    if (std::optional<Clause> t = tidy(c)) clauses.push_back(*t);
  for (bool progress = true; progress;) {
    progress = false;
    for (int symbol = 0; symbol < set.symbols; symbol++) {
      bool only_present = true;
      std::vector<const Clause *> with, against;
      std::vector<Clause> rest;
      for (const Clause &c : clauses) {
        for (const Literal &l : c.literals)
          if (l.constant < 0 && l.symbol == symbol && (l.when != When::now || !c.always)) only_present = false;
        if (mentions(c, symbol, false)) with.push_back(&c);
        else if (mentions(c, symbol, true)) against.push_back(&c);
        else rest.push_back(c);
      }
      if (!only_present || (with.empty() && against.empty())) continue;
      if (with.size() * against.size() > 2 * (with.size() + against.size()) + 8) continue;
      bool fits = true;
      for (const Clause *a : with)
        for (const Clause *b : against) {
          Clause r{true, {}};
          for (const Literal &l : a->literals)
            if (!(l.constant < 0 && l.symbol == symbol && l.when == When::now)) r.literals.push_back(l);
          for (const Literal &l : b->literals)
            if (!(l.constant < 0 && l.symbol == symbol && l.when == When::now)) r.literals.push_back(l);
          std::optional<Clause> t = tidy(r);
          if (!t) continue;
          const int eventualities = count_when(*t, When::sometime);
          if (eventualities > 1 || (eventualities == 1 && count_when(*t, When::next) > 0)) fits = false;
          rest.push_back(*t);
        }
      if (!fits) continue;
      clauses = std::move(rest);
      progress = true;
    }
  }
  // The propositions left, numbered afresh.
  std::map<int, int> renumbered;
  for (Clause &c : clauses)
    for (Literal &l : c.literals)
      if (l.constant < 0) l.symbol = renumbered.emplace(l.symbol, renumbered.size()).first->second;
  set.clauses = std::move(clauses);
  set.symbols = static_cast<int>(renumbered.size());
}

// ---------------------------------------------------------------- deciding them

using State = uint64_t;  // a valuation: bit s is the value of symbol s

bool value(const Literal &l, State state) {
  bool v = l.constant >= 0 ? l.constant == 1 : ((state >> l.symbol) & 1) != 0;
  return v != l.negated;
}

bool holds_now(const Clause &c, State state) {
  for (const Literal &l : c.literals)
    if (l.when == When::now && value(l, state)) return true;
  return false;
}

bool holds_next(const Clause &c, State next) {
  for (const Literal &l : c.literals)
    if (l.when == When::next && value(l, next)) return true;
  return false;
}

const Literal *eventuality(const Clause &c) {
  for (const Literal &l : c.literals)
    if (l.when == When::sometime) return &l;
  return nullptr;
}

// Every valuation that satisfies the clauses without next or sometime; each
// clause is checked as soon as its last symbol has a value.
std::vector<State> valid_states(const ClauseSet &set) {
  std::vector<std::vector<const Clause *>> due(set.symbols + 1);
  for (const Clause &c : set.clauses) {
    const bool temporal = std::any_of(c.literals.begin(), c.literals.end(),
                                      [](const Literal &l) { return l.when != When::now; });
    if (!c.always || temporal) continue;
    int last = 0;
    for (const Literal &l : c.literals)
      if (l.constant < 0) last = std::max(last, l.symbol + 1);
    due[last].push_back(&c);
  }
  std::vector<State> states;
  std::vector<std::pair<int, State>> pending{{0, 0}};
  while (!pending.empty()) {
    auto [assigned, state] = pending.back();
    pending.pop_back();
    bool ok = true;
    for (const Clause *c : due[assigned]) ok = ok && holds_now(*c, state);
    if (!ok) continue;
    if (assigned == set.symbols) {
      states.push_back(state);
      if (states.size() > 100000) throw std::runtime_error("too many states over " + std::to_string(set.symbols) + " propositions");
      continue;
    }
    pending.push_back({assigned + 1, state});
    pending.push_back({assigned + 1, state | (State(1) << assigned)});
  }
  return states;
}

// Whether some ultimately periodic word satisfies the clause set: a node of
// the search is a valid state with the eventualities still owed after it;
// the set is satisfiable when a reachable cycle, within one strongly
// connected component, goes through a node owing nothing of each
// eventuality in turn.
bool satisfiable(const ClauseSet &set) {
  const std::vector<State> states = valid_states(set);
  std::vector<const Clause *> steps;
  std::vector<const Clause *> eventualities;
  std::vector<const Clause *> initial;
  for (const Clause &c : set.clauses) {
    if (!c.always) initial.push_back(&c);
    else if (eventuality(c)) eventualities.push_back(&c);
    else if (std::any_of(c.literals.begin(), c.literals.end(), [](const Literal &l) { return l.when == When::next; }))
      steps.push_back(&c);
  }
  if (eventualities.size() > 16) throw std::runtime_error("too many eventualities");
  auto owed_after = [&](uint32_t owed, State s) {
    for (size_t e = 0; e < eventualities.size(); e++) {
      const Clause &c = *eventualities[e];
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
        for (size_t k = 0; k < steps.size() && ok; k++) ok = !need[k] || holds_next(*steps[k], states[j]);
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
    for (const Clause *c : initial) ok = ok && holds_now(*c, states[i]);
    if (ok) roots.push_back(node_id(i * owed_kinds + owed_after(0, states[i])));
  }
  std::vector<uint32_t> index, low;
  std::vector<bool> on_stack;
  std::vector<uint32_t> stack;
  const uint32_t unseen = UINT32_MAX;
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
    if (index[start] != unseen) continue;
    std::vector<std::pair<uint32_t, size_t>> frames{{start, 0}};
    index[start] = low[start] = counter++;
    stack.push_back(start);
    on_stack[start] = true;
    while (!frames.empty()) {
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
          low[node] = std::min(low[node], index[n]);
        }
        continue;
      }
      const uint32_t done = node;
      frames.pop_back();
      if (!frames.empty()) low[frames.back().first] = std::min(low[frames.back().first], low[done]);
      if (low[done] != index[done]) continue;
      std::vector<uint32_t> component;
      uint32_t member;
      do {
        member = stack.back();
        stack.pop_back();
        on_stack[member] = false;
        component.push_back(member);
      } while (member != done);
      bool cycle = component.size() > 1;
      uint64_t cleared = 0;
      for (uint32_t m : component) {
        const uint32_t owed = static_cast<uint32_t>(node_of[m] % owed_kinds);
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

bool clause_set_satisfiable(const std::string &text) {
  ClauseSet set = read_clause_set(text);
  eliminate_present_symbols(set);
  return satisfiable(set);
}

// ---------------------------------------------------------------- the checker itself

TEST(ClauseSetChecker, DecidesSmallClauseSets) {
  struct Case {
    const char *text;
    bool satisfiable;
  };
  const Case cases[] = {
      {"and([or([nnv0])]).", true},
      {"and([always(or([not(nnv0)])),or([nnv0])]).", false},
      {"and([always(or([false])),or([nnv0])]).", false},
      {"and([always(or([p,not(nnv0)])),always(or([not(p),not(nnv0)])),or([nnv0])]).", false},
      // p alternates: fine; p alternates and stays: impossible
      {"and([always(or([not(p),next(not(p))])),always(or([p,next(p)])),or([nnv0])]).", true},
      {"and([always(or([not(p),next(not(p))])),always(or([p,next(p)])),"
       "always(or([not(p),next(p)])),or([nnv0])]).",
       false},
      // sometime q, but q never: impossible; sometime q from a moment on where q is
      // once false for good: impossible too
      {"and([always(or([not(nnv0),sometime(q)])),always(or([not(q)])),or([nnv0])]).", false},
      {"and([always(or([not(nnv0),sometime(q)])),or([nnv0])]).", true},
      {"and([always(or([nnv1,sometime(q)])),always(or([not(nnv1),next(nnv1)])),"
       "always(or([nnv1,next(not(nnv1))])),always(or([not(q),nnv1])),or([nnv0])]).",
       true},
      {"and([always(or([q,sometime(not(q))])),always(or([not(q),next(q)])),or([nnv0])]).", true},
      {"and([always(or([sometime(not(q))])),always(or([not(nnv0),q])),always(or([not(q),next(q)])),"
       "or([nnv0])]).",
       false},
  };
  for (const Case &c : cases) EXPECT_EQ(clause_set_satisfiable(c.text), c.satisfiable) << c.text;
}

// ---------------------------------------------------------------- translations

// Whole outputs: a definition only where it pays; the definitions take the
// fresh propositions after the start proposition, in the order made, under
// the fresh-name rule; the statistics count them with the renamings.
TEST(Define, ClauseSets) {
  struct Case {
    std::vector<std::string> args;
    std::string file;
    std::string out;
  };
  const Case cases[] = {
      // too small for a definition to pay: as without -define
      {{"-syntax", "common", "-f", "a ^ b ^ c"},
       "and([always(or([b,not(a),not(nnv2)])),always(or([a,not(b),not(nnv2)])),"
       "always(or([nnv2,not(c),not(nnv0)])),always(or([not(a),not(b),not(nnv1)])),"
       "always(or([a,b,not(nnv1)])),always(or([c,nnv1,not(nnv0)])),or([nnv0])]).",
       ""},
      // the negated until's right operand, an until over a conjunction: e W (e & !a)
      // with [](e -> !(b U (c & d)))
      {{"-f", "!(a U !(b U (c & d)))"},
       "and([always(or([c,not(nnv7)])),always(or([d,not(nnv7)])),"
       "always(or([not(nnv8),next(nnv7),next(nnv8)])),always(or([not(nnv8),next(b),next(nnv7)])),"
       "always(or([nnv7,nnv8,not(nnv4)])),always(or([b,nnv7,not(nnv4)])),"
       "always(or([not(nnv4),sometime(nnv7)])),always(or([nnv4,not(nnv1),not(nnv6)])),"
       "always(or([not(nnv5),next(nnv6)])),always(or([not(nnv5),next(nnv5)])),"
       "always(or([nnv5,not(nnv0)])),always(or([nnv4,not(nnv0),not(nnv1)])),"
       "always(or([nnv1,not(nnv2)])),always(or([not(a),not(nnv2)])),"
       "always(or([not(nnv3),next(nnv2),next(nnv3)])),"
       "always(or([not(nnv3),next(nnv1),next(nnv2)])),always(or([nnv2,nnv3,not(nnv0)])),"
       "always(or([nnv1,nnv2,not(nnv0)])),or([nnv0])]).",
       ""},
      // anti-prenex: (a U x) & (b U x) & (c U x) with [](x -> O (d & e & f & g))
      {{"-f", "(a & b & c) U O (d & e & f & g)", "-aprenex"},
       "and([always(or([not(nnv5),next(d)])),always(or([not(nnv5),next(e)])),"
       "always(or([not(nnv5),next(f)])),always(or([not(nnv5),next(g)])),"
       "always(or([nnv5,not(nnv1),not(nnv7)])),always(or([not(nnv6),next(nnv7)])),"
       "always(or([not(nnv6),next(nnv6)])),always(or([nnv6,not(nnv0)])),"
       "always(or([nnv5,not(nnv0),not(nnv1)])),always(or([not(nnv4),next(nnv1),next(nnv4)])),"
       "always(or([not(nnv4),next(a),next(nnv1)])),always(or([nnv1,nnv4,not(nnv0)])),"
       "always(or([a,nnv1,not(nnv0)])),always(or([not(nnv0),sometime(nnv1)])),"
       "always(or([not(nnv3),next(nnv1),next(nnv3)])),always(or([not(nnv3),next(b),next(nnv1)])),"
       "always(or([nnv1,nnv3,not(nnv0)])),always(or([b,nnv1,not(nnv0)])),"
       "always(or([not(nnv0),sometime(nnv1)])),always(or([not(nnv2),next(nnv1),next(nnv2)])),"
       "always(or([not(nnv2),next(c),next(nnv1)])),always(or([nnv1,nnv2,not(nnv0)])),"
       "always(or([c,nnv1,not(nnv0)])),always(or([not(nnv0),sometime(nnv1)])),or([nnv0])]).",
       ""},
      // an input name like a fresh one: the definitions move aside with the rest
      {{"-syntax", "common", "-f", "nnv0 ^ (a <-> (b <-> (c & d & e & f)))"},
       "and([always(or([not(nnv0),not(nnv_0),not(nnv_1)])),always(or([nnv0,nnv_1,not(nnv_0)])),"
       "always(or([not(b),not(c),not(d),not(e),not(f),not(nnv_14)])),always(or([c,not(nnv_15)])),"
       "always(or([d,not(nnv_15)])),always(or([e,not(nnv_15)])),always(or([f,not(nnv_15)])),"
       "always(or([b,nnv_15,not(nnv_14)])),always(or([a,nnv_14,not(nnv_10)])),"
       "always(or([not(c),not(d),not(e),not(f),not(nnv_13)])),always(or([b,nnv_13,not(nnv_11)])),"
       "always(or([c,not(nnv_12)])),always(or([d,not(nnv_12)])),always(or([e,not(nnv_12)])),"
       "always(or([f,not(nnv_12)])),always(or([nnv_12,not(b),not(nnv_11)])),"
       "always(or([nnv_11,not(a),not(nnv_10)])),always(or([nnv_10,not(nnv_1),not(nnv_2)])),"
       "always(or([not(b),not(c),not(d),not(e),not(f),not(nnv_8)])),always(or([c,not(nnv_9)])),"
       "always(or([d,not(nnv_9)])),always(or([e,not(nnv_9)])),always(or([f,not(nnv_9)])),"
       "always(or([b,nnv_9,not(nnv_8)])),always(or([nnv_8,not(a),not(nnv_4)])),"
       "always(or([not(c),not(d),not(e),not(f),not(nnv_7)])),always(or([b,nnv_7,not(nnv_5)])),"
       "always(or([c,not(nnv_6)])),always(or([d,not(nnv_6)])),always(or([e,not(nnv_6)])),"
       "always(or([f,not(nnv_6)])),always(or([nnv_6,not(b),not(nnv_5)])),"
       "always(or([a,nnv_5,not(nnv_4)])),always(or([nnv_1,nnv_4,not(nnv_2)])),"
       "always(or([not(nnv_3),next(nnv_2)])),always(or([not(nnv_3),next(nnv_3)])),"
       "always(or([nnv_3,not(nnv_0)])),always(or([nnv_2,not(nnv_0)])),or([nnv_0])]).",
       ""},
      // release read as !(!a U !(b U (c & d))); one definition and the renamings
      {{"-syntax", "common", "-f", "a R (b U (c & d))", "-isnf", "-v", "1"},
       "and([always(or([c,not(nnv5)])),always(or([d,not(nnv5)])),"
       "always(or([not(nnv6),next(nnv5),next(nnv6)])),always(or([not(nnv6),next(b),next(nnv5)])),"
       "always(or([nnv5,nnv6,not(nnv4)])),always(or([b,nnv5,not(nnv4)])),"
       "always(or([not(nnv4),sometime(nnv5)])),always(or([nnv4,not(nnv1)])),"
       "always(or([nnv1,not(nnv2)])),always(or([a,not(nnv2)])),"
       "always(or([not(nnv3),next(nnv2),next(nnv3)])),"
       "always(or([not(nnv3),next(nnv1),next(nnv2)])),always(or([nnv2,nnv3,not(nnv0)])),"
       "always(or([nnv1,nnv2,not(nnv0)])),or([nnv0])]).",
       "Stats: 4, 4, 7, 0, 0\n"},
  };
  for (const Case &c : cases) {
    CliRun run{c.args, "", ""};
    run.args.insert(run.args.end(), {"-define", "-o", "@out"});
    SCOPED_TRACE(c.args[c.args.size() > 2 && c.args[0] == "-syntax" ? 3 : 1]);
    expect_run(run_cli(run), {.out = c.out, .err = "", .status = 0, .file = c.file});
  }
}

TEST(Define, KeepsSatisfiability) {
  struct Case {
    const char *formula;  // in the common syntax
    bool satisfiable;
  };
  const Case cases[] = {
      {"x ^ x", false},
      {"x ^ y", true},
      {"(a ^ b) & (a <-> b)", false},
      {"(a & b) ^ (a & b)", false},
      {"(a & b) ^ (a | b)", true},
      {"(p ^ q ^ r) & !(p ^ (q ^ r))", false},
      {"(x0 ^ x1 ^ x2 ^ x3) & x0 & x1 & x2 & x3", false},
      {"(x0 ^ x1 ^ x2 ^ x3) & x0 & x1 & x2 & !x3", true},
      {"(a U b) ^ (a U b)", false},
      {"(a U b) ^ (a W b)", true},
      {"a <-> (b <-> (a <-> b))", true},
      {"a <-> (b <-> (a <-> !b))", false},
      {"(p <-> X !p) & (p <-> X p)", false},
      {"G(p <-> X !p) & G F !p & G F p", true},
      {"G(p <-> X !p) & F p", true},
      {"G((a ^ b) <-> X (a ^ b)) & (a ^ b) & F (a <-> b)", false},
      {"!(a U (b & c)) & (a U (b & c))", false},
      {"!(a U (b & c)) & F (b & c)", true},
      {"!(a W X (b | c)) & (a W X (b | c))", false},
      {"(a R (b & c)) & !((b & c) W (a & b & c))", false},
      {"(a M (b | c)) & !((b | c) U (a & (b | c)))", false},
      {"(a R (b & c)) & F !b", true},
      {"(X a U (b | c)) & G !b & G !c", false},
      {"(X a U (b | c)) & G !b", true},
      {"((a & b) U X c) & G !c", false},
      {"((a & b) U X c) & G !a", true},
  };
  const std::vector<std::vector<std::string>> option_sets = {
      {},
      {"-simp"},
      {"-ple"},
      {"-aprenex"},
      {"-prenex"},
      {"-isnf", "-reuse_renaming"},
      {"-strong_renaming"},
      {"-simp", "-ple", "-aprenex", "-prenex", "-isnf"},
  };
  for (const Case &c : cases) {
    for (const std::vector<std::string> &options : option_sets) {
      for (bool define : {false, true}) {
        CliRun run{{"-syntax", "common", "-f", c.formula, "-o", "@out"}, "", ""};
        run.args.insert(run.args.end(), options.begin(), options.end());
        if (define) run.args.push_back("-define");
        const CliResult result = run_cli(run);
        std::string shown;
        for (const std::string &arg : run.args) shown += arg + " ";
        SCOPED_TRACE(shown);
        ASSERT_EQ(result.status, 0);
        bool answer = false;
        ASSERT_NO_THROW(answer = clause_set_satisfiable(result.file)) << result.file;
        EXPECT_EQ(answer, c.satisfiable) << result.file;
      }
    }
  }
}

}  // namespace

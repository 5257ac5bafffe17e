// Simplification of formulas in negation normal form by local rewrite rules.
// Every rule that shrinks the formula adds 1 to numsimp.
#include "sepnf.h"

#include <algorithm>
#include <iterator>
#include <queue>
#include <unordered_map>
#include <utility>
#include <vector>

// Two formulas are equal when their hashes agree and the trees are the same
// (same_tree only reads them).
static bool equal_formula(const tree *a, const tree *b) {
  if (!a || !b) return a == b;
  return a->index == b->index && same_tree(const_cast<tree *>(a), const_cast<tree *>(b));
}

// Whether `a` is a negation of a formula equal to `b`.
static bool negation_of(const tree *a, const tree *b) {
  return a && a->op == TNOT && equal_formula(a->first, b);
}

// ------------------------------------------------------------ rules
//
// The rules of each operator, one row each in its operator's table: `applies`
// says whether the rule rewrites the node as it stands, `apply` rewrites it
// and returns true when the node needs another pass. At a node the first row
// that applies is applied. The law of each rule stands above its row. The
// rewrites are kept out of line: get_simp takes a stack frame per level of
// the formula, and what is inlined into it widens every one. The settled
// test of the incremental rounds (rules_done) asks every row of the table,
// so a rule added to a table is never left out of it.

// ¬¬φ = φ: φ is kept in the outer negation's record.
static bool double_negation(const tree *node) {
  const tree *chi = node->first;
  return chi && chi->op == TNOT && chi->first;
}
[[gnu::noinline]] static bool drop_double_negation(tree *node) {
  replace_parent(node, node->first);
  replace_parent(node, node->first);
  return true;
}

// ¬⊤ = ⊥ and ¬⊥ = ⊤, in the negation's record.
static bool negated_constant(const tree *node) {
  return node->first && node->first->op == CONSTANT;
}
[[gnu::noinline]] static bool negate_constant(tree *node) {
  become_constant(node, node->first->index == TRUE_INDEX ? FALSE_INDEX : TRUE_INDEX);
  return true;
}

// φ → φ = ⊤
static bool implies_itself(const tree *node) { return equal_formula(node->first, node->second); }
[[gnu::noinline]] static bool to_truth(tree *node) {
  become_constant(node, TRUE_INDEX);
  numsimp++;
  return false;
}

// ○□φ = □○φ: the two records swap operators.
static bool next_of_always(const tree *node) {
  return node->first && node->first->op == TALWAYS;
}
[[gnu::noinline]] static bool swap_next_always(tree *node) {
  tree *operand = node->first;
  node->op = TALWAYS;
  operand->op = TNEXT;
  unmark(operand);
  operand->index = hash_tree(operand);
  node->index = hash_tree(node);
  return false;
}

// The operand of a unary node takes the node's place.
[[gnu::noinline]] static bool operand_takes_place(tree *node) {
  replace_parent(node, node->first);
  numsimp++;
  return true;
}

// Whether the node's operand has operator `op` and the operand's operand
// `inner` (any when 0).
static bool operand_is(const tree *node, uint16_t op, uint16_t inner = 0) {
  const tree *operand = node->first;
  if (!operand || operand->op != op) return false;
  return !inner || (operand->first && operand->first->op == inner);
}

// □□φ = □φ
static bool always_always(const tree *node) { return operand_is(node, TALWAYS); }
// □◇□φ = ◇□φ
static bool always_sometime_always(const tree *node) { return operand_is(node, TSOMETIME, TALWAYS); }
// ◇◇φ = ◇φ
static bool sometime_sometime(const tree *node) { return operand_is(node, TSOMETIME); }
// ◇□◇φ = □◇φ
static bool sometime_always_sometime(const tree *node) { return operand_is(node, TALWAYS, TSOMETIME); }

// □(φ W ψ) = □(φ ∨ ψ)
static bool always_unless(const tree *node) { return operand_is(node, TUNLESS); }
[[gnu::noinline]] static bool unless_to_or(tree *node) {
  tree *operand = node->first;
  operand->op = TOR;
  unmark(operand);
  operand->operands = tree_to_list(operand->first, operand->second, TOR);
  operand->first = nullptr;
  operand->second = nullptr;
  numsimp++;
  return true;
}

// ◇(φ U ψ) = ◇◇ψ, which the next pass folds to ◇ψ.
static bool sometime_until(const tree *node) { return operand_is(node, TUNTIL); }
// O(φ S ψ) = OOψ, which the next pass folds to Oψ.
static bool once_since(const tree *node) { return operand_is(node, TSINCE); }
// The binary operand loses its left operand and becomes `unary` over its
// right one.
template <uint32_t unary>
[[gnu::noinline]] static bool operand_to_unary_of_right(tree *node) {
  tree *operand = node->first;
  delete_tree(operand->first);
  operand->first = operand->second;
  operand->second = nullptr;
  operand->op = unary;
  unmark(operand);
  numsimp++;
  return true;
}

// Whether both operands of a binary node are there.
static bool binary(const tree *node) { return node->first && node->second; }

// φ U φ = φ and φ W φ = φ
static bool same_operands(const tree *node) {
  return binary(node) && equal_formula(node->first, node->second);
}
// One operand is a negation of the other.
static bool complementary_operands(const tree *node) {
  return binary(node) && (negation_of(node->second, node->first) || negation_of(node->first, node->second));
}
[[gnu::noinline]] static bool right_takes_place(tree *node) {
  replace_parent(node, node->second);
  numsimp++;
  return true;
}

// Whether the right operand of a binary node has operator `op`.
static bool right_is(const tree *node, uint16_t op) { return binary(node) && node->second->op == op; }

// φ U ◇ψ = ◇ψ
static bool until_sometime(const tree *node) { return right_is(node, TSOMETIME); }
// φ S Oψ = Oψ
static bool since_once(const tree *node) { return right_is(node, TONCE); }
// φ T Hψ = Hψ
static bool triggered_historically(const tree *node) { return right_is(node, THISTORICALLY); }

// The binary node loses its left operand and becomes `unary` over its right
// one: φ U ¬φ = ◇¬φ and ¬ψ U ψ = ◇ψ, and their mirrors.
template <uint32_t unary>
[[gnu::noinline]] static bool to_unary_of_right(tree *node) {
  delete_tree(node->first);
  node->op = unary;
  node->first = node->second;
  node->second = nullptr;
  numsimp++;
  return true;
}

// □φ W ψ = □φ ∨ ψ
static bool unless_of_always(const tree *node) {
  return binary(node) && node->first->op == TALWAYS;
}
[[gnu::noinline]] static bool unless_to_or_node(tree *node) {
  node->op = TOR;
  node->operands = tree_to_list(node->first, node->second, TOR);
  node->first = nullptr;
  node->second = nullptr;
  node->index = hash_tree(node);
  numsimp++;
  return true;
}

// Applied before the operand is simplified.
static constexpr simp_rule not_rules[] = {
    // ¬¬φ = φ
    {"double negation", double_negation, drop_double_negation},
    // ¬⊤ = ⊥, ¬⊥ = ⊤
    {"negated constant", negated_constant, negate_constant},
};
static constexpr simp_rule imply_rules[] = {
    // φ → φ = ⊤
    {"implication of itself", implies_itself, to_truth},
};
// Applied before the operand is simplified.
static constexpr simp_rule next_rules[] = {
    // ○□φ = □○φ
    {"next of always", next_of_always, swap_next_always},
};
static constexpr simp_rule always_rules[] = {
    // □□φ = □φ
    {"always of always", always_always, operand_takes_place},
    // □◇□φ = ◇□φ
    {"always sometime always", always_sometime_always, operand_takes_place},
    // □(φ W ψ) = □(φ ∨ ψ)
    {"always of unless", always_unless, unless_to_or},
};
static constexpr simp_rule sometime_rules[] = {
    // ◇◇φ = ◇φ
    {"sometime of sometime", sometime_sometime, operand_takes_place},
    // ◇□◇φ = □◇φ
    {"sometime always sometime", sometime_always_sometime, operand_takes_place},
    // ◇(φ U ψ) = ◇◇ψ
    {"sometime of until", sometime_until, operand_to_unary_of_right<TSOMETIME>},
};
static constexpr simp_rule until_rules[] = {
    // φ U φ = φ
    {"until of equals", same_operands, right_takes_place},
    // φ U ◇ψ = ◇ψ
    {"until of sometime", until_sometime, right_takes_place},
    // φ U ¬φ = ◇¬φ, ¬ψ U ψ = ◇ψ
    {"until of complements", complementary_operands, to_unary_of_right<TSOMETIME>},
};
static constexpr simp_rule unless_rules[] = {
    // φ W φ = φ
    {"unless of equals", same_operands, right_takes_place},
    // φ W ¬φ = ⊤, ¬ψ W ψ = ⊤
    {"unless of complements", complementary_operands, to_truth},
    // □φ W ψ = □φ ∨ ψ
    {"unless of always", unless_of_always, unless_to_or_node},
};

// The past operators mirror the future ones over the finite past: H and O
// as □ and ◇, S as U, and T, the dual of S, as the dual of U.
// OOφ = Oφ
static bool once_once(const tree *node) { return operand_is(node, TONCE); }
// OHOφ = HOφ: both say that φ held at the first position
static bool once_historically_once(const tree *node) { return operand_is(node, THISTORICALLY, TONCE); }
// HHφ = Hφ
static bool historically_historically(const tree *node) { return operand_is(node, THISTORICALLY); }
// HOHφ = OHφ: both say that φ held at the first position
static bool historically_once_historically(const tree *node) { return operand_is(node, TONCE, THISTORICALLY); }

static constexpr simp_rule once_rules[] = {
    // OOφ = Oφ
    {"once of once", once_once, operand_takes_place},
    // OHOφ = HOφ
    {"once historically once", once_historically_once, operand_takes_place},
    // O(φ S ψ) = OOψ
    {"once of since", once_since, operand_to_unary_of_right<TONCE>},
};
static constexpr simp_rule historically_rules[] = {
    // HHφ = Hφ
    {"historically of historically", historically_historically, operand_takes_place},
    // HOHφ = OHφ
    {"historically once historically", historically_once_historically, operand_takes_place},
};
static constexpr simp_rule since_rules[] = {
    // φ S φ = φ
    {"since of equals", same_operands, right_takes_place},
    // φ S Oψ = Oψ
    {"since of once", since_once, right_takes_place},
    // φ S ¬φ = O¬φ, ¬ψ S ψ = Oψ
    {"since of complements", complementary_operands, to_unary_of_right<TONCE>},
};
static constexpr simp_rule triggered_rules[] = {
    // φ T φ = φ
    {"triggered of equals", same_operands, right_takes_place},
    // φ T Hψ = Hψ
    {"triggered of historically", triggered_historically, right_takes_place},
    // φ T ¬φ = H¬φ, ¬ψ T ψ = Hψ
    {"triggered of complements", complementary_operands, to_unary_of_right<THISTORICALLY>},
};

// The row of the first rule of `rules` that applies to the node, or the
// table's size when none does. The rows are unrolled, so that each test is a
// direct call, and inlined: the rounds ask at every node.
template <const auto &rules>
static size_t first_applying(const tree *node) {
  return [node]<size_t... row>(std::index_sequence<row...>) {
    size_t found = sizeof...(row);
    (void)((rules[row].applies(node) && (found = row, true)) || ...);
    return found;
  }(std::make_index_sequence<std::size(rules)>());
}

// Applies the first rule that applies; false when none does or the node
// needs no other pass.
template <const auto &rules>
static bool apply_first(tree *node) {
  const size_t row = first_applying<rules>(node);
  return row < std::size(rules) && rules[row].apply(node);
}

template <const auto &rules>
static bool none_applies(const tree *node) {
  return first_applying<rules>(node) == std::size(rules);
}

// An operator's table with its two uses.
struct operator_rules {
  std::span<const simp_rule> rows;
  bool (*apply)(tree *node);
  bool (*done)(const tree *node);
};

template <const auto &rules>
constexpr operator_rules rules_entry{rules, apply_first<rules>, none_applies<rules>};

// A temporal operator without laws of its own (Y, Z): nothing applies.
constexpr operator_rules no_rules{{}, [](tree *) { return false; }, [](const tree *) { return true; }};

static const operator_rules *rules_for(uint32_t op) {
  switch (op) {
    case TNOT: return &rules_entry<not_rules>;
    case TIMPLY: return &rules_entry<imply_rules>;
    case TNEXT: return &rules_entry<next_rules>;
    case TALWAYS: return &rules_entry<always_rules>;
    case TSOMETIME: return &rules_entry<sometime_rules>;
    case TUNTIL: return &rules_entry<until_rules>;
    case TUNLESS: return &rules_entry<unless_rules>;
    case TONCE: return &rules_entry<once_rules>;
    case THISTORICALLY: return &rules_entry<historically_rules>;
    case TSINCE: return &rules_entry<since_rules>;
    case TTRIGGERED: return &rules_entry<triggered_rules>;
    default: return time_of(op) == BOOLEAN ? nullptr : &no_rules;
  }
}

std::span<const simp_rule> simp_rules_of(uint32_t op) {
  const operator_rules *rules = rules_for(op);
  return rules ? rules->rows : std::span<const simp_rule>();
}

static bool apply_rules(tree *node) {
  const operator_rules *rules = rules_for(node->op);
  return rules && rules->apply(node);
}

static bool simp_not(tree *node, int p) {
  if (!node->first) return false;
  if (apply_rules(node)) return true;
  node->first = get_simp(node->first, -p);
  return false;
}

// The operand list is simplified as a whole (see simplify_list below); a
// conjunction or disjunction of one operand, ∧(φ) or ∨(φ), becomes φ.
[[gnu::noinline]] static void and_or_rules(tree *node) {
  forget_order_of(node);
  node->operands = simplify_list(node->operands, node->op);
  if (node->operands && !node->operands->next) {
    replace_parent(node, node->operands->formula);
    numsimp++;
  }
}

// Kept out of line: its table would otherwise widen the frame of every
// level of the deep recursion through simplified.
[[gnu::noinline]] static bool simp_chain(tree *top, int p);

static bool simp_and_or(tree *node, int p) {
  if (simp_chain(node, p)) return false;
  for (formulalist *cell = node->operands; cell; cell = cell->next)
    cell->formula = get_simp(cell->formula, p);
  and_or_rules(node);
  return false;
}

static bool simp_imply(tree *node, int p) {
  node->first = get_simp(node->first, -p);
  node->second = get_simp(node->second, p);
  apply_rules(node);
  return false;
}

static bool simp_next(tree *node, int p) {
  apply_rules(node);
  node->first = get_simp(node->first, p);
  return false;
}

// Every temporal operator but next: its operands first (all of them
// monotone), then its own rules.
static bool simp_temporal(tree *node, int p) {
  node->first = get_simp(node->first, p);
  node->second = get_simp(node->second, p);
  return apply_rules(node);
}

// ------------------------------------------------------------ rounds
//
// The pipeline simplifies the whole formula once per round; what a round
// leaves settled is not walked again (see incremental.cpp for the marks and
// how rewrites between rounds end them). The marks are given where the
// rules show it: at a node no row of its operator's table applies, or its
// list is as the list simplifier leaves it, and its operands are settled.

static bool remembering = false;

static bool is_leaf(const tree *node) { return node->op == CONSTANT || node->op == PROPOSITION; }

// The laws of the list simplifier (see simplify_list) that a list can be
// seen to break at one of its operands, given the list's operator `op`;
// the operand after it, if any, is the cell's next. The absorbing constant
// of a complementary pair is not looked for: the list simplifier leaves no
// such pair, and an operand that changes since is reported (see
// incremental.cpp).
struct list_rule {
  bool (*applies)(const formulalist *cell, uint32_t op);
};

static constexpr list_rule list_rules[] = {
    // (φ1 ∧ φ2) ∧ ψ = φ1 ∧ φ2 ∧ ψ
    {[](const formulalist *cell, uint32_t op) { return cell->formula->op == op; }},
    // φ ∧ φ = φ, the operands in key order
    {[](const formulalist *cell, uint32_t) {
      return cell->next && cell->next->formula &&
             !formula_precedes(cell->formula, cell->next->formula);
    }},
};

// The list as the list simplifier leaves it, with every operand settled; ∧(φ)
// = φ applies to a list of one operand, and an empty list is never settled.
static bool list_settled(tree *node, int p) {
  formulalist *cell = node->operands;
  if (!cell || !cell->next) return false;
  for (; cell; cell = cell->next) {
    if (!cell->formula || !settled_as(cell->formula, p)) return false;
    for (const list_rule &rule : list_rules)
      if (rule.applies(cell, node->op)) return false;
  }
  return true;
}

bool rules_done(const tree *node) {
  const operator_rules *rules = rules_for(node->op);
  return rules && rules->done(node);
}

// Marks a node that simplification has just finished.
static void mark_finished(tree *node, int p) {
  if (is_leaf(node)) {
    note_simplified(node, false);
  } else if (node->op == TAND || node->op == TOR) {
    if (list_settled(node, p))
      note_list_kept(node);
    else
      note_simplified(node, false);
  } else {
    note_simplified(node, rules_done(node) && settled_as(node->first, first_polarity(node->op, p)) &&
                              settled_as(node->second, p));
  }
}

static tree *simplified(tree *node, int polarity);

tree *simplify_round(tree *root) {
  remembering = true;
  simp_round_starts();
  tree *result = get_simp(root, 1);
  remembering = false;
  return result;
}

tree *get_simp(tree *node, int polarity) {
  if (!node) return nullptr;
  if (remembering && !is_leaf(node)) {
    if (settled_as(node, polarity) || shrunk_list_settles(node, polarity)) return node;
    reopen(node);
  }
  tree *result = simplified(node, polarity);
  if (remembering) mark_finished(result, polarity);
  return result;
}

static tree *simplified(tree *node, int polarity) {
  for (;;) {
    node->polarity = polarity;
    bool again = false;
    switch (node->op) {
      case CONSTANT:
      case PROPOSITION: return node;
      case TNOT: again = simp_not(node, polarity); break;
      case TAND:
      case TOR: again = simp_and_or(node, polarity); break;
      case TIMPLY: again = simp_imply(node, polarity); break;
      case TNEXT: again = simp_next(node, polarity); break;
      default: again = time_of(node->op) != BOOLEAN && simp_temporal(node, polarity); break;
    }
    if (!again) return finish_node(node);
  }
}

// ------------------------------------------------------------ complements

// A record on the stack standing for `op` applied to `operand`, hashed as
// hash_tree would hash it; the operand itself is left untouched. Inline, as
// the complement tests call it for every operand of a long list.
static inline tree unary_view(uint32_t op, tree *operand) {
  tree view{};
  view.op = op;
  view.first = operand;
  view.index = node_hash(op, &view);
  return view;
}

// The complement test, over any container that can say whether it holds a
// formula equal to a given one.
template <class Contains>
static int complement_in(tree *formula, Contains contains) {
  if (formula->op == TNOT) return formula->first && contains(formula->first);
  tree negation = unary_view(TNOT, formula);
  if (contains(&negation)) return 1;
  if (formula->op != TNEXT || !formula->first) return 0;
  tree *operand = formula->first;
  if (operand->op == TNOT) {
    // ○¬K is complemented by ○K.
    tree next = unary_view(TNEXT, operand->first);
    return contains(&next);
  }
  // ○H is complemented by ○¬H.
  tree inner = unary_view(TNOT, operand);
  tree next = unary_view(TNEXT, &inner);
  return contains(&next);
}

static int list_contains(formulalist *list, tree *formula) {
  for (formulalist *cell = list; cell; cell = cell->next)
    if (equal_formula(cell->formula, formula)) return 1;
  return 0;
}

int occurs_in(tree *formula, formulalist *list) {
  return formula && list_contains(list, formula);
}

int complement_occurs_in(tree *formula, formulalist *list) {
  if (!formula) return 0;
  return complement_in(formula, [list](tree *x) { return list_contains(list, x); });
}

// ------------------------------------------------------------ flattening

// Splices the operands of the nested node held by `cell` into a list in the
// cell's place and releases the cell and the nested node's record. Returns
// the first spliced cell, or `rest` when there was none.
static formulalist *splice_nested(formulalist *cell, formulalist *rest) {
  tree *nested = cell->formula;
  formulalist *head = nested->operands ? nested->operands : rest;
  formulalist *last = nullptr;
  for (formulalist *c = nested->operands; c; c = c->next) {
    c->formula->parent = nested->parent;
    last = c;
  }
  if (last) last->next = rest;
  forget_order_of(nested);
  free_node(nested);
  free_cell(cell);
  numsimp++;
  return head;
}

// (φ1 ∧ φ2) ∧ ψ becomes φ1 ∧ φ2 ∧ ψ, and the same for a disjunction.
formulalist *flatten(formulalist *cell, uint32_t) {
  formulalist *list = splice_nested(cell, cell->next);
  sort_formulalist(&list);
  if (list) list->hash = hash_list(list);
  return list;
}

// ------------------------------------------------------------ list simplifier
//
// The laws, for a conjunction (a disjunction dually, with true and false
// exchanged):
//   (φ1 ∧ φ2) ∧ ψ becomes φ1 ∧ φ2 ∧ ψ  (flattening)
//   φ ∧ φ becomes φ
//   φ ∧ ¬φ, ○φ ∧ ○¬φ and ○¬φ ∧ ○φ become false
//
// The list is simplified as if each operand were compared with every later
// one, from the back of the list to the front, the remainder being re-sorted
// after each flattening; the result is computed in two near-linear phases.
//
// Phase 1 fixes the order in which operands are compared. Operands before
// the first nested node of the list's own operator keep their list order.
// From that node on the remainder is always sorted, so it behaves as a
// priority queue on (op, index): a flattened node's operands enter it ahead
// of waiting operands with the same key, keeping their own list order.
//
// Phase 2 walks that order backwards against the set of survivors: an
// operand whose complement survives collapses everything to a constant, an
// operand equal to a survivor is dropped, any other joins the survivors.
// The result is the survivors in (op, index) order, ties in walk order.

namespace {

// An operand waiting in the queue. Each flattening opens a new block whose
// number is below every earlier one; within a block operands keep their
// list order.
struct waiting {
  uint64_t key;
  int64_t block;
  uint64_t rank;
  formulalist *cell;
};

struct comes_later {
  bool operator()(const waiting &a, const waiting &b) const {
    if (a.key != b.key) return a.key > b.key;
    if (a.block != b.block) return a.block > b.block;
    return a.rank > b.rank;
  }
};

using waiting_queue = std::priority_queue<waiting, std::vector<waiting>, comes_later>;

void enqueue_list(formulalist *list, int64_t block, waiting_queue &queue) {
  uint64_t rank = 0;
  for (formulalist *cell = list; cell; cell = cell->next)
    queue.push(waiting{order_key(cell->formula), block, rank++, cell});
}

void enqueue_nested(formulalist *cell, int64_t block, waiting_queue &queue) {
  enqueue_list(splice_nested(cell, nullptr), block, queue);
}

void comparison_order(formulalist *list, uint32_t op, std::vector<formulalist *> &order) {
  formulalist *cell = list;
  for (; cell && cell->formula->op != op; cell = cell->next) order.push_back(cell);
  if (!cell) return;
  waiting_queue queue;
  int64_t block = 0;
  enqueue_list(cell->next, block, queue);
  enqueue_nested(cell, --block, queue);
  while (!queue.empty()) {
    formulalist *next = queue.top().cell;
    queue.pop();
    if (next->formula->op == op)
      enqueue_nested(next, --block, queue);
    else
      order.push_back(next);
  }
}

// The operands kept so far, found by key for the equality tests. Most lists
// are short (clauses have a few literals), and a short set is searched in
// turn; only a set larger than that keeps an open_index of `cells` as well,
// the hash a mix of the operand's key. Flat rather than a multimap: no
// allocation per operand, and a probe reads an operand only where the hashes
// agree.
struct survivors {
  static constexpr size_t SEARCHED_IN_TURN = 16;
  open_index by_key;                  // no slots while the set is short
  std::vector<formulalist *> &cells;  // latest in the comparison order first

  explicit survivors(std::vector<formulalist *> &kept) : by_key{}, cells(kept) {}
  survivors(const survivors &) = delete;
  ~survivors() {
    if (by_key.slots) drop_index(by_key);
  }

  static uint32_t key_hash(uint64_t key) {
    return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 32);
  }

  bool holds(tree *formula) const {
    const uint64_t key = order_key(formula);
    if (!by_key.count) {
      for (const formulalist *cell : cells)
        if (order_key(cell->formula) == key && same_tree(cell->formula, formula)) return true;
      return false;
    }
    return find_slot(by_key, key_hash(key), [this, key, formula](size_t place) {
             tree *kept = cells[place]->formula;
             return order_key(kept) == key && same_tree(kept, formula);
           })->place;
  }

  // Enters cells[place]; every cell before it is in the index already.
  void index(size_t place) {
    if (!make_room(by_key)) out_of_memory();
    const uint32_t hash = key_hash(order_key(cells[place]->formula));
    fill_slot(by_key, find_slot(by_key, hash, [](size_t) { return false; }), hash, place);
  }

  void add(formulalist *cell) {
    cells.push_back(cell);
    if (cells.size() < SEARCHED_IN_TURN) return;
    if (by_key.count) {
      index(cells.size() - 1);
      return;
    }
    for (size_t place = 0; place < cells.size(); place++) index(place);
  }

  void clear() {
    for (formulalist *cell : cells) {
      delete_tree(cell->formula);
      free_cell(cell);
    }
    cells.clear();
    drop_index(by_key);
  }
};

// Drops a constant's own registration before it changes value, so that it
// is never held by the position list of a value it no longer has.
void unregister_constant(tree *constant) {
  if (is_registered(constant)) constant->pos->node = nullptr;
}

// A complementary pair: the operand becomes the list's absorbing constant.
void collapse(tree *formula, uint32_t op) {
  forget_order_of(formula);
  if (formula->op == PROPOSITION) delete_prop_position(find_prop(formula->index), formula);
  if (formula->op == CONSTANT) unregister_constant(formula);
  become_constant(formula, op == TAND ? FALSE_INDEX : TRUE_INDEX);
  numsimp++;
}

// Stable: operands with equal keys keep their order. A short list is sorted
// by insertion, which needs no buffer.
void sort_by_key(std::vector<formulalist *> &cells) {
  auto before = [](formulalist *a, formulalist *b) {
    return order_key(a->formula) < order_key(b->formula);
  };
  if (cells.size() > 32) {
    std::stable_sort(cells.begin(), cells.end(), before);
    return;
  }
  for (size_t i = 1; i < cells.size(); i++) {
    formulalist *cell = cells[i];
    size_t j = i;
    for (; j > 0 && before(cell, cells[j - 1]); j--) cells[j] = cells[j - 1];
    cells[j] = cell;
  }
}

formulalist *link_sorted(std::vector<formulalist *> &cells) {
  std::reverse(cells.begin(), cells.end());
  sort_by_key(cells);
  formulalist *head = nullptr;
  for (size_t i = cells.size(); i-- > 0;) {
    cells[i]->next = head;
    head = cells[i];
  }
  if (head) head->hash = hash_list(head);
  return head;
}

}  // namespace

formulalist *simplify_list(formulalist *list, uint32_t op) {
  // Kept from call to call (the simplification of a list never starts
  // another): most lists are clauses of a few literals, and simplifying one
  // then allocates nothing.
  static std::vector<formulalist *> order;
  static std::vector<formulalist *> kept_cells;
  order.clear();
  kept_cells.clear();
  comparison_order(list, op, order);
  survivors kept{kept_cells};
  auto holds = [&kept](tree *x) { return kept.holds(x); };
  for (size_t i = order.size(); i-- > 0;) {
    formulalist *cell = order[i];
    tree *formula = cell->formula;
    if (complement_in(formula, holds)) {
      kept.clear();
      collapse(formula, op);
      kept.add(cell);
    } else if (kept.holds(formula)) {
      delete_tree(formula);
      free_cell(cell);
      numsimp++;
    } else {
      kept.add(cell);
    }
  }
  return link_sorted(kept.cells);
}

// ------------------------------------------------------------ chains
//
// A chain is a conjunction with exactly one conjunction among its operands,
// that one again, and so on: a0 ∧ (a1 ∧ (a2 ∧ …)), as negation normal form
// makes of x0 → (x1 → …); dually for disjunctions. Level by level, each
// level's list simplifier would flatten, search and sort the whole list
// made below it. The walk here simplifies the operands in the same order,
// down the chain and back up, and keeps the operands gathered below in a
// table by key. A level whose own operands are of another operator and whose
// keys differ from every key gathered and from each other's, none the key of
// a complement of another, would come out of the list simplifier as its
// whole list in key order after one flattening: it is counted and its
// operands join the table. Any other level takes the gathered operands back
// into the record of the level below, as the list simplifier leaves them,
// and is simplified as one list on its own; the next level up gathers its
// result again.

namespace {

struct chain_level {
  tree *node;
  formulalist *link;  // the cell of the level below
};

struct chain_table {
  uint32_t op;
  std::unordered_map<uint64_t, formulalist *> by_key;
  tree *holder = nullptr;  // the record of the lowest level gathered; null when none
};

// The operand that continues the chain below `node`, or null.
formulalist *chain_link(const tree *node) {
  formulalist *link = nullptr;
  for (formulalist *cell = node->operands; cell; cell = cell->next) {
    if (!cell->formula || cell->formula->op != node->op || !cell->formula->operands) continue;
    if (link) return nullptr;
    link = cell;
  }
  return link;
}

bool key_taken(const chain_table &table, const tree *formula) {
  return table.by_key.count(order_key(formula)) != 0;
}

// Enters the operands of `node` other than `link`; false, with the table
// as it was, when one of them breaks the conditions above.
bool gather_level(chain_table &table, tree *node, const formulalist *link) {
  std::vector<uint64_t> entered;
  auto taken = [&table](tree *x) { return key_taken(table, x); };
  for (formulalist *cell = node->operands; cell; cell = cell->next) {
    if (cell == link) continue;
    tree *formula = cell->formula;
    if (!formula || formula->op == table.op || key_taken(table, formula) ||
        complement_in(formula, taken)) {
      for (uint64_t key : entered) table.by_key.erase(key);
      return false;
    }
    entered.push_back(order_key(formula));
    table.by_key.emplace(entered.back(), cell);
  }
  return true;
}

// A simplified list node whose operands all have distinct keys starts the
// table; false, with the table empty, when it is not one.
bool gather_list(chain_table &table, tree *node) {
  if (node->op != table.op || !node->operands) return false;
  for (formulalist *cell = node->operands; cell; cell = cell->next) {
    if (!table.by_key.emplace(order_key(cell->formula), cell).second) {
      table.by_key.clear();
      return false;
    }
  }
  table.holder = node;
  return true;
}

// The gathered operands become the list of `node`, in key order.
void hand_over(chain_table &table, tree *node) {
  std::vector<formulalist *> cells;
  cells.reserve(table.by_key.size());
  for (const auto &entry : table.by_key) cells.push_back(entry.second);
  std::sort(cells.begin(), cells.end(), [](formulalist *a, formulalist *b) {
    return order_key(a->formula) < order_key(b->formula);
  });
  formulalist *head = nullptr;
  for (size_t i = cells.size(); i-- > 0;) {
    cells[i]->next = head;
    head = cells[i];
  }
  head->hash = hash_list(head);
  node->operands = head;
  table.by_key.clear();
  table.holder = nullptr;
}

// What get_simp does to a level's record after simplifying it.
void finish_level(tree *node, int p) {
  finish_node(node);
  if (remembering) mark_finished(node, p);
}

// The record below gives its gathered operands back, as the list simplifier
// of its level left them.
void settle_below(chain_table &table, int p) {
  tree *below = table.holder;
  if (!below) return;
  hand_over(table, below);
  finish_level(below, p);
}

}  // namespace

[[gnu::noinline]] static bool simp_chain(tree *top, int p) {
  // Operands reported changed belong to a later round, whose lists are
  // flat already; the records freed here must not leave entries behind.
  if (operands_reported_changed()) return false;
  formulalist *link = chain_link(top);
  if (!link) return false;
  chain_table table{top->op, {}};
  std::vector<chain_level> levels;
  tree *node = top;
  tree *result = nullptr;  // the lowest level's simplified record
  while (!result) {
    levels.push_back(chain_level{node, link});
    for (formulalist *cell = node->operands; cell != link; cell = cell->next)
      cell->formula = get_simp(cell->formula, p);
    tree *below = link->formula;
    if (remembering && (settled_as(below, p) || shrunk_list_settles(below, p))) {
      result = below;
      break;
    }
    if (remembering) reopen(below);
    below->polarity = p;
    node = below;
    link = chain_link(node);
    if (link) continue;
    for (formulalist *cell = node->operands; cell; cell = cell->next)
      cell->formula = get_simp(cell->formula, p);
    and_or_rules(node);
    finish_level(node, p);
    result = node;
  }
  gather_list(table, result);
  for (size_t j = levels.size(); j-- > 0;) {
    tree *level = levels[j].node;
    formulalist *own = levels[j].link;
    for (formulalist *cell = own->next; cell; cell = cell->next)
      cell->formula = get_simp(cell->formula, p);
    if (table.holder && gather_level(table, level, own)) {
      // The level below is flattened into this one, its record and cell
      // released.
      forget_order_of(table.holder);
      free_node(table.holder);
      free_cell(own);
      numsimp++;
      table.holder = level;
      if (j > 0) continue;
      forget_order_of(level);
      hand_over(table, level);
      return true;
    }
    settle_below(table, p);
    and_or_rules(level);
    if (j == 0) return true;
    finish_level(level, p);
    gather_list(table, level);
  }
  return true;
}

// Definitions ("-define"): where a rewrite rule would copy a subformula that
// is not a literal, the subformula gives its place to a fresh proposition d,
// and the formula gains the definition of d as a conjunct that holds at every
// moment. Each subformula is then written once for each polarity it needs,
// so the clause set grows linearly with the formula.
//
// Definitions take the fresh propositions right after the start
// proposition, in the order in which they are made; the translation's own
// fresh propositions follow them. As conjuncts of the formula they go
// through every later pass like the rest of it, so pure-literal elimination
// sees both polarities of each defined proposition and stays sound.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sepnf.h"

bool defining = false;
std::vector<definition_note> *definition_log = nullptr;

// Definitions made by a pass that has not yet added them to the formula,
// oldest first.
static std::vector<tree *> waiting;

// Every definition of the run, oldest first: a double implication □(d ↔ φ),
// whose d occurs in both polarities, or an implication □(d → φ), whose d
// occurs positively only, apart from its definition.
enum class definition_kind : uint8_t { both_ways, one_way };
struct made_definition {
  uint32_t symbol;
  definition_kind kind;
};
static std::vector<made_definition> made;

void forget_definitions() {
  made.clear();
  waiting.clear();
}

static uint32_t take_defined_symbol(tree *meaning, definition_kind kind) {
  uint32_t symbol = take_preprocessing_proposition();
  made.push_back({symbol, kind});
  if (definition_log) definition_log->push_back({symbol, copy_tree(meaning, 0)});
  return symbol;
}

// A new occurrence of a defined proposition. With a polarity, it is entered
// in the symbol table's position list for it; without one, linearisation
// does that when it reaches the leaf.
static tree *defined_leaf(uint32_t symbol, int polarity) {
  tree *leaf = formula_leaf(PROPOSITION, symbol);
  p_node *entry = find_prop(symbol);
  entry->occurrences++;
  leaf->polarity = static_cast<int8_t>(polarity);
  if (polarity) insert_prop_position(polarity, entry, leaf);
  return leaf;
}

static tree *at_polarity(tree *node, int polarity) {
  node->polarity = static_cast<int8_t>(polarity);
  return node;
}

// ---------------------------------------------------------------- where naming pays

// A definition costs about as much as a copy of a few nodes: a fresh
// proposition, its clauses and the always they hold under. A copy of a
// subformula of at most this many nodes, in which no rule copies again,
// costs less, so it is made as without definitions; that way what
// simplification folds is not defined first, and small formulas keep their
// clause sets.
constexpr size_t SMALL_COPY = 8;

// Whether the node's own rule writes an operand that is not a literal more
// than once: a double implication (both operands, in both polarities), an
// until or unless (negation normal form of its negation copies the right
// operand, anti-prenex the operand it shares). Copies of such a node
// multiply what it copies.
static bool copies_here(const tree *t) {
  if (t->op != TIFF && t->op != TUNTIL && t->op != TUNLESS) return false;
  return !is_literal(t->first) || !is_literal(t->second);
}

// Whether `copies` more copies of the formula cost more than a definition:
// together they have more than SMALL_COPY nodes, or a rule copies within the
// formula. Negations are not counted, as negation normal form keeps only
// those over propositions, but a walk ends after 4 × SMALL_COPY nodes.
static bool worth_defining(const tree *formula, size_t copies) {
  const size_t most = SMALL_COPY / (copies ? copies : 1);
  std::vector<const tree *> pending{formula};
  for (size_t seen = 0, walked = 0; !pending.empty(); walked++) {
    const tree *t = pending.back();
    pending.pop_back();
    if (seen >= most || walked >= 4 * SMALL_COPY || copies_here(t)) return true;
    if (t->op != TNOT) seen++;
    for (const tree *part : {t->first, t->second})
      if (part) pending.push_back(part);
    for (const formulalist *cell = t->operands; cell; cell = cell->next) pending.push_back(cell->formula);
  }
  return false;
}

bool pays_to_define(const tree *formula, size_t copies) {
  return !is_literal(formula) && worth_defining(formula, copies);
}

// The subformulas worth defining as operands of a double implication: those
// of more than SMALL_COPY nodes in which a rule copies (see copies_here),
// found in one walk: the formula's nodes in preorder, then each after its
// operands, with its size and whether a rule copies within it.
static std::unordered_set<const tree *> large_copying_subformulas(const tree *formula) {
  std::vector<const tree *> order;
  for (std::vector<const tree *> pending{formula}; !pending.empty();) {
    const tree *t = pending.back();
    pending.pop_back();
    order.push_back(t);
    for (const tree *part : {t->first, t->second})
      if (part) pending.push_back(part);
    for (const formulalist *cell = t->operands; cell; cell = cell->next) pending.push_back(cell->formula);
  }
  struct facts {
    size_t size;
    bool copies;
  };
  std::unordered_map<const tree *, facts> known;
  std::unordered_set<const tree *> chosen;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const tree *t = *it;
    facts here{1, copies_here(t)};
    auto add = [&](const tree *part) {
      const facts &below = known.at(part);
      here.size += below.size;
      here.copies = here.copies || below.copies;
    };
    for (const tree *part : {t->first, t->second})
      if (part) add(part);
    for (const formulalist *cell = t->operands; cell; cell = cell->next) add(cell->formula);
    known[t] = here;
    if (here.copies && here.size > SMALL_COPY) chosen.insert(t);
  }
  return chosen;
}

// ---------------------------------------------------------------- double implications

// Both operands of a double implication occur in both polarities, so
// linearisation writes each of them twice. That is no loss where the
// double implication itself is written once: a definition d ↔ φ would
// write φ twice as well. Where it stands in an operand of another double
// implication, it is written once for each copy of that operand, and its
// operands with it; there each operand in which a rule copies again is
// defined by d ↔ φ when it is larger than a small copy, as its copies
// would multiply those. Linearisation expands the definition's own double
// implication, which writes φ once for each polarity. An operand in which
// no rule copies is written once for each polarity either way, and is left
// in place; so is a small one, whose copies stay small (a nest of double
// implications is defined from SMALL_COPY nodes up, so what is copied
// below that is of bounded size). A walk in preorder, so the outermost
// double implication takes the first proposition.
tree *define_iff_operands(tree *formula) {
  if (!formula) return nullptr;
  const std::unordered_set<const tree *> copying = large_copying_subformulas(formula);
  std::vector<tree *> definitions;
  // Each node with whether it stands in an operand of a double implication.
  std::vector<std::pair<tree *, bool>> pending{{formula, false}};
  std::vector<tree *> children;
  while (!pending.empty()) {
    auto [node, copied] = pending.back();
    pending.pop_back();
    children.clear();
    for (tree **side : {&node->first, &node->second}) {
      tree *operand = *side;
      if (!operand) continue;
      children.push_back(operand);
      if (node->op != TIFF || !copied || !copying.count(operand)) continue;
      uint32_t symbol = take_defined_symbol(operand, definition_kind::both_ways);
      *side = defined_leaf(symbol, 0);
      (*side)->parent = node;
      tree *iff = create_tree(TIFF, defined_leaf(symbol, 0), operand, nullptr);
      definitions.push_back(finish_node(create_tree(TALWAYS, finish_node(iff), nullptr, nullptr)));
    }
    for (formulalist *cell = node->operands; cell; cell = cell->next)
      children.push_back(cell->formula);
    const bool below = copied || node->op == TIFF;
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back({*it, below});
  }
  waiting = std::move(definitions);
  return conjoin_definitions(formula, nullptr);
}

// ---------------------------------------------------------------- positive occurrences

// In negation normal form every subformula that is not a literal occurs
// positively, and d → φ is all a positive occurrence of d needs.
tree *define_positive(tree *formula, int polarity) {
  uint32_t symbol = take_defined_symbol(formula, definition_kind::one_way);
  tree *not_d = at_polarity(create_tree(TNOT, defined_leaf(symbol, -1), nullptr, nullptr), 1);
  tree *body = at_polarity(create_tree(TOR, nullptr, nullptr, tree_to_list(not_d, formula, TOR)), 1);
  tree *always = at_polarity(create_tree(TALWAYS, finish_node(body), nullptr, nullptr), 1);
  waiting.push_back(finish_node(always));
  return defined_leaf(symbol, polarity);
}

// ---------------------------------------------------------------- adding them

// The formula and the definitions waiting, as one conjunction. `settle`, if
// given, brings each definition into the form the pass has left the
// formula in; it may make definitions of its own, which are added too.
tree *conjoin_definitions(tree *formula, tree *(*settle)(tree *)) {
  if (waiting.empty()) return formula;
  formulalist *added = nullptr;
  formulalist **tail = &added;
  for (size_t next = 0; next < waiting.size(); next++) {
    tree *definition = settle ? settle(waiting[next]) : waiting[next];
    *tail = new_cell(definition, nullptr);
    tail = &(*tail)->next;
  }
  waiting.clear();
  tree *conjunction = formula;
  if (formula->op != TAND) {
    conjunction = at_polarity(create_tree(TAND, nullptr, nullptr, new_cell(formula, nullptr)),
                              formula->polarity);
  }
  *tail = conjunction->operands;
  conjunction->operands = added;
  sort_formulalist(&conjunction->operands);
  return finish_node(conjunction);
}

// ---------------------------------------------------------------- after simplification

// Simplification works inside each definition as in the rest of the
// formula, and may leave one that no longer pays: its proposition is used
// in one polarity only (its uses are gone, or its right side became a
// constant and the definition went), or its right side became false, a
// literal, or a formula whose copies cost less than the definition. Such a
// proposition gives way to a constant or to copies of its right side, and
// its definition goes.

// Whether the node stands directly under an always that is a conjunct of
// the formula (or the formula itself), or in a conjunction there: then it
// holds at every moment.
static bool holds_always(const tree *node) {
  const tree *above = node->parent;
  if (above && above->op == TAND && above != root) above = above->parent;
  if (!above || above->op != TALWAYS) return false;
  return above == root || (above->parent == root && root->op == TAND);
}

// Larger than any size a right side may have to be copied: the size of one
// that holds its own proposition, which never takes that proposition's place.
constexpr size_t NEVER_COPIED = SIZE_MAX / 2;

// The nodes of the formula, counted up to `limit` + 1; NEVER_COPIED when the
// symbol occurs in it.
static size_t copy_size(const tree *formula, uint32_t symbol, size_t limit) {
  std::vector<const tree *> pending{formula};
  size_t seen = 0;
  while (!pending.empty() && seen <= limit) {
    const tree *t = pending.back();
    pending.pop_back();
    if (t->op == PROPOSITION && t->index == symbol) return NEVER_COPIED;
    seen++;
    for (const tree *part : {t->first, t->second})
      if (part) pending.push_back(part);
    for (const formulalist *cell = t->operands; cell; cell = cell->next) pending.push_back(cell->formula);
  }
  return seen;
}

// An occurrence of a defined proposition, the leaf or its negation, gives
// its record to `meaning`, a registered formula of the same polarity that no
// node holds.
static void put_in_place(tree *place, tree *meaning) {
  if (place->op == PROPOSITION)
    delete_prop_position(find_prop(place->index), place);
  else
    place->first = delete_tree(place->first);
  place->op = meaning->op;
  place->index = meaning->index;
  place->polarity = meaning->polarity;
  place->first = meaning->first;
  place->second = meaning->second;
  place->operands = meaning->operands;
  if (is_registered(meaning)) {
    place->pos = meaning->pos;
    place->pos->node = place;
  }
  meaning->first = meaning->second = nullptr;
  meaning->operands = nullptr;
  meaning->pos = nullptr;
  free_node(meaning);
  update_parent(place);
  rewritten(place);
}

// The occurrences of the proposition in one polarity (1 or -1): the leaves,
// or for the negative ones the negations over them.
static std::vector<tree *> occurrences(const p_node *entry, int polarity) {
  std::vector<tree *> found;
  for (position *at = polarity > 0 ? entry->positive_positions : entry->negative_positions; at;
       at = at->next)
    found.push_back(polarity > 0 ? at->node : at->node->parent);
  return found;
}

// The clause without `literal`, taken out of it: its one other operand, or
// a new disjunction of the others. The clause becomes true.
static tree *take_rest(tree *clause, tree *literal) {
  formulalist **cell = &clause->operands;
  while ((*cell)->formula != literal) cell = &(*cell)->next;
  formulalist *gone = *cell;
  *cell = gone->next;
  free_cell(gone);
  delete_tree(literal);
  tree *rest;
  if (clause->operands->next) {
    rest = create_tree(TOR, nullptr, nullptr, clause->operands);
    rest->polarity = clause->polarity;
    finish_node(rest);
  } else {
    rest = clause->operands->formula;
    free_cell(clause->operands);
  }
  clause->operands = nullptr;
  become_constant(clause, TRUE_INDEX);
  rewritten(clause);
  return rest;
}

// Whether the node is a clause that holds at every moment: a disjunction of
// at least two operands directly under an always (see holds_always).
static bool always_clause(const tree *node) {
  return node && node->op == TOR && node->operands && node->operands->next && holds_always(node);
}

// A one-way definition: d's only occurrence of one polarity is the literal
// ¬d of a clause □(¬d ∨ φ) (d → φ), or d of a clause □(d ∨ φ) (¬d → φ).
// Where that literal holds at every moment, d is the constant that makes it
// true. Where the clause does, φ takes the place of each occurrence of the
// other polarity and the clause goes, when φ is a literal, when there is
// one such occurrence (φ moves there), or when the copies of φ for the
// further ones have at most SMALL_COPY nodes together. Returns whether it
// changed the formula.
static bool settle_one_way(p_node *entry, int polarity) {
  tree *literal = occurrences(entry, polarity).front();
  if (!literal || (polarity < 0 && literal->op != TNOT)) return false;
  if (holds_always(literal)) {
    const uint32_t value = polarity > 0 ? TRUE_INDEX : FALSE_INDEX;
    occurrences_to_constant(entry, 1, value);
    occurrences_to_constant(entry, -1, value);
    return true;
  }
  tree *clause = literal->parent;
  if (!always_clause(clause)) return false;
  const std::vector<tree *> uses = occurrences(entry, -polarity);
  for (const tree *use : uses)
    if (!use || (polarity > 0 && use->op != TNOT)) return false;
  const size_t copies = uses.size() - 1;
  const size_t limit = copies ? SMALL_COPY / copies : SIZE_MAX / 4;
  size_t size = clause->operands->next->next ? 1 : 0;  // a disjunction of the others
  bool is_literal_rest = !size;
  for (const formulalist *cell = clause->operands; cell && size <= limit; cell = cell->next) {
    if (cell->formula == literal) continue;
    size += copy_size(cell->formula, entry->index, limit);
    is_literal_rest = is_literal_rest && is_literal(cell->formula);
  }
  if (size > limit && !(is_literal_rest && size <= SMALL_COPY)) return false;
  tree *rest = take_rest(clause, literal);
  for (size_t i = 0; i < uses.size(); i++)
    put_in_place(uses[i], i + 1 < uses.size() ? copy_tree(rest, 1) : rest);
  return true;
}

// A literal over a proposition as a signed symbol (-x for ¬x), or 0.
static int64_t signed_literal(const tree *t) {
  if (t->op == PROPOSITION) return t->index;
  if (t->op == TNOT && t->first->op == PROPOSITION) return -int64_t{t->first->index};
  return 0;
}

// The other operand of a disjunction of two that holds at every moment, one
// of them `occurrence`; null for any other parent.
static tree *other_in_clause(const tree *occurrence) {
  const tree *clause = occurrence->parent;
  if (!clause || clause->op != TOR || !holds_always(clause)) return nullptr;
  const formulalist *cell = clause->operands;
  if (!cell || !cell->next || cell->next->next) return nullptr;
  return cell->formula == occurrence ? cell->next->formula : cell->formula;
}

// The operands of the disjunction but one.
static std::vector<const tree *> others_in(const tree *clause, const tree *occurrence) {
  std::vector<const tree *> rest;
  for (const formulalist *cell = clause->operands; cell; cell = cell->next)
    if (cell->formula != occurrence) rest.push_back(cell->formula);
  return rest;
}

// Whether one formula is the negation normal form of the other's negation,
// as simplification leaves both. The tests below look at the two trees side
// by side, a node of each at a time, and give up (answer no) after
// NEGATION_BUDGET steps, so that a deep or wide formula costs a bounded walk.
constexpr size_t NEGATION_BUDGET = 4096;

static bool negation_of(const tree *a, const tree *b, size_t &budget);

// The operands of the formula when its operator is `op`, else the formula
// alone: simplification merges a conjunction into a conjunction around it.
static std::vector<const tree *> operands_of(const tree *t, uint32_t op) {
  if (t->op != op) return {t};
  return others_in(t, nullptr);
}

// Whether the formulas of `others` are the negations of those of `list`,
// one for one, in any order.
static bool negated_operands(const std::vector<const tree *> &list, std::vector<const tree *> others,
                             size_t &budget) {
  for (const tree *a : list) {
    auto match = std::find_if(others.begin(), others.end(),
                              [&](const tree *b) { return negation_of(a, b, budget); });
    if (match == others.end()) return false;
    others.erase(match);
  }
  return others.empty();
}

// Whether the disjunction `rest` (the operands of a clause but one) is the
// negation of φ.
static bool negates(const tree *phi, const std::vector<const tree *> &rest, size_t &budget) {
  if (rest.size() == 1) return negation_of(phi, rest[0], budget);
  return phi->op == TAND && negated_operands(others_in(phi, nullptr), rest, budget);
}

// The dual of a temporal operator where each is the other's: ¬○φ = ○¬φ,
// ¬□φ = ◇¬φ, ¬(φ U ψ) = ¬ψ W (¬ψ ∧ ¬φ), and the past ones likewise; 0 for
// any other.
static uint32_t mutual_dual(uint32_t op) {
  if (time_of(op) == BOOLEAN) return 0;
  const uint32_t dual = neg_op(op);
  return dual && neg_op(dual) == op ? dual : 0;
}

// Whether `b` is ¬ψ W (¬ψ ∧ ¬φ) for `a` = φ U ψ, or ¬ψ U (¬ψ ∧ ¬φ) for
// `a` = φ W ψ: the negation normal form of ¬a. Where ψ or φ is a
// disjunction, the conjunction holds the negations of its operands.
static bool negated_eventuality(const tree *a, const tree *b, size_t &budget) {
  if (!copies_operand(a->op) || !a->first || !a->second || !b->first || !b->second) return false;
  if (!negation_of(a->second, b->first, budget)) return false;
  std::vector<const tree *> negated = operands_of(a->second, TOR);
  for (const tree *t : operands_of(a->first, TOR)) negated.push_back(t);
  return negated_operands(negated, operands_of(b->second, TAND), budget);
}

static bool negation_of(const tree *a, const tree *b, size_t &budget) {
  if (!budget) return false;
  budget--;
  if (const int64_t literal = signed_literal(a)) return signed_literal(b) == -literal;
  if (a->op == CONSTANT) return b->op == CONSTANT && a->index != b->index;
  if (a->op == TAND || a->op == TOR)
    return b->op == neg_op(a->op) && negated_operands(others_in(a, nullptr), others_in(b, nullptr), budget);
  const uint32_t dual = mutual_dual(a->op);
  if (!dual || b->op != dual) return false;
  switch (arity_of(a->op)) {
    case UNARY: return negation_of(a->first, b->first, budget);
    case BINARY:
      if (copies_operand(a->op)) return negated_eventuality(a, b, budget) || negated_eventuality(b, a, budget);
      return negation_of(a->first, b->first, budget) && negation_of(a->second, b->second, budget);
    default: return false;
  }
}

// Whether the disjunctions `one` and `other` (the operands of two clauses
// but one each) are each other's negation.
static bool negate_each_other(const std::vector<const tree *> &one, const std::vector<const tree *> &other,
                              size_t &budget) {
  if (one.size() == 1) return negates(one[0], other, budget);
  return other.size() == 1 && negates(other[0], one, budget);
}

// An unregistered copy of the disjunction of the formulas: the one formula,
// or a new disjunction, of the given polarity.
static tree *copy_disjunction(const std::vector<const tree *> &rest, int polarity) {
  if (rest.size() == 1) return copy_tree(const_cast<tree *>(rest[0]), 0);
  formulalist *list = nullptr;
  for (const tree *t : rest) list = new_cell(copy_tree(const_cast<tree *>(t), 0), list);
  sort_formulalist(&list);
  return finish_node(at_polarity(create_tree(TOR, nullptr, nullptr, list), polarity));
}

// The nodes of the formulas together, each counted up to `limit` + 1.
static size_t copy_size(const std::vector<const tree *> &formulas, uint32_t symbol, size_t limit) {
  size_t size = formulas.size() > 1;
  for (const tree *t : formulas) size += copy_size(t, symbol, limit);
  return size;
}

// The two clauses □(¬d ∨ φ) and □(d ∨ ψ) go, and φ takes the place of each
// d and ψ that of each ¬d.
static void substitute(p_node *entry, tree *implies, tree *implied, tree *same, tree *opposite) {
  for (tree *clause : {implies, implied}) {
    become_constant(clause, TRUE_INDEX);
    rewritten(clause);
  }
  for (tree *place : occurrences(entry, 1)) put_in_place(place, copy_tree(same, 1));
  for (tree *place : occurrences(entry, -1)) put_in_place(place, copy_tree(opposite, 1));
  release_tree(same);
  release_tree(opposite);
}

// Simplification rewrites a subformula only into an equal one, and the
// rest of the pipeline keeps the definition □(d ↔ φ) holding at every
// moment as two clauses □(¬d ∨ φ) and □(d ∨ ψ), ψ equal to ¬φ (prenex may
// gather them with other conjuncts under one always). Where d occurs only
// once in each polarity, each time in a clause that holds at every moment,
// those are the definition's clauses and d is used nowhere else: d may
// take the values of φ whatever the rest says, and the two clauses go.
static bool only_in_definition(const std::vector<tree *> &positive, const std::vector<tree *> &negative) {
  if (positive.size() != 1 || negative.size() != 1) return false;
  tree *clauses[] = {negative[0]->parent, positive[0]->parent};
  if (clauses[0] == clauses[1]) return false;
  for (const tree *clause : clauses)
    if (!clause || clause->op != TOR || !holds_always(clause)) return false;
  for (tree *clause : clauses) {
    become_constant(clause, TRUE_INDEX);
    rewritten(clause);
  }
  return true;
}

// A double implication □(d ↔ φ), as the clauses □(¬d ∨ φ) and □(d ∨ ψ),
// of which one direction serves nothing: d's only occurrence of one
// polarity is in the one clause, and every other occurrence has the other
// polarity. Say d occurs positively only in □(d ∨ ψ). Taking ¬ψ for d
// keeps that clause and makes d false wherever it can, which keeps every
// negative occurrence true; so the clause □(¬d ∨ φ), which ¬ψ satisfies
// since φ is ¬ψ, may go. Likewise, with polarities swapped, □(d ∨ ψ)
// goes where ¬d occurs only in □(¬d ∨ φ). What remains is a one-way
// definition. The other clause is found among the occurrences by its
// rest, the negation of the first clause's; the tests share one budget.
static bool drop_unused_direction(made_definition &definition, const std::vector<tree *> &positive,
                                  const std::vector<tree *> &negative) {
  size_t budget = 4 * NEGATION_BUDGET;
  for (int polarity : {1, -1}) {
    const std::vector<tree *> &single = polarity > 0 ? positive : negative;
    if (single.size() != 1 || !always_clause(single[0]->parent)) continue;
    const tree *clause = single[0]->parent;
    const std::vector<const tree *> rest = others_in(clause, single[0]);
    for (tree *use : polarity > 0 ? negative : positive) {
      tree *other = use->parent;
      if (other == clause || !always_clause(other)) continue;
      // Reading the other clause's operands is paid from the budget too.
      for (const formulalist *cell = other->operands; cell && budget; cell = cell->next) budget--;
      if (!budget) return false;
      if (!negate_each_other(rest, others_in(other, use), budget)) continue;
      become_constant(other, TRUE_INDEX);
      rewritten(other);
      definition.kind = definition_kind::one_way;
      return true;
    }
  }
  return false;
}

// A double implication □(d ↔ φ) that simplification has reduced: where d
// or ¬d holds at every moment, d is that constant. Where □(¬d ∨ φ) and
// □(d ∨ ψ) hold with ψ the negation of φ, so that d and φ agree at every
// moment, φ takes the place of d and ψ that of ¬d and the two clauses go,
// when φ is a literal, or when the copies this takes beyond one of each
// have at most SMALL_COPY nodes together. Where d is used nowhere else,
// the definition goes. Looks at each occurrence of d a few times; returns
// whether it changed the formula.
static bool settle_both_ways(made_definition &definition, p_node *entry) {
  const std::vector<tree *> positive = occurrences(entry, 1);
  const std::vector<tree *> negative = occurrences(entry, -1);
  for (const tree *use : negative)
    if (!use || use->op != TNOT) return false;
  for (int polarity : {1, -1})
    for (const tree *use : polarity > 0 ? positive : negative)
      if (holds_always(use)) {
        const uint32_t value = polarity > 0 ? TRUE_INDEX : FALSE_INDEX;
        occurrences_to_constant(entry, 1, value);
        occurrences_to_constant(entry, -1, value);
        return true;
      }
  if (only_in_definition(positive, negative)) return true;
  // The clauses ¬d ∨ φ: those whose φ is a literal, by it, and the first
  // whose φ is small.
  const int64_t symbol = entry->index;
  std::unordered_map<int64_t, tree *> by_literal;
  tree *small = nullptr;
  for (tree *use : negative) {
    const tree *other = other_in_clause(use);
    if (!other || copy_size(other, entry->index, SMALL_COPY) > SMALL_COPY) continue;
    const int64_t literal = signed_literal(other);
    if (literal && literal != -symbol) by_literal.emplace(literal, use);
    if (!literal && !small) small = use;
  }
  const size_t further_positive = positive.size() > 2 ? positive.size() - 2 : 0;
  const size_t further_negative = negative.size() > 2 ? negative.size() - 2 : 0;
  // A clause d ∨ ψ whose ψ is the negation of one of those φ.
  for (tree *use : positive) {
    const tree *clause = use->parent;
    if (!clause || clause->op != TOR || !holds_always(clause)) continue;
    const std::vector<const tree *> rest = others_in(clause, use);
    const int64_t literal = rest.size() == 1 ? signed_literal(rest[0]) : 0;
    auto match = literal ? by_literal.find(-literal) : by_literal.end();
    tree *negation = match != by_literal.end() ? match->second : nullptr;
    size_t budget = NEGATION_BUDGET;
    if (!negation && small && negates(other_in_clause(small), rest, budget)) {
      const size_t copies = further_positive * copy_size(other_in_clause(small), symbol, SMALL_COPY) +
                            further_negative * copy_size(rest, entry->index, SMALL_COPY);
      if (copies <= SMALL_COPY) negation = small;
    }
    if (!negation) continue;
    tree *implies = negation->parent;
    substitute(entry, implies, use->parent, copy_tree(other_in_clause(negation), 0),
               copy_disjunction(rest, clause->polarity));
    return true;
  }
  return drop_unused_direction(definition, positive, negative);
}

// Every list sorted again and every hash recomputed, operands first, in one
// walk: substitutions changed the hashes above them.
static void reorder_and_rehash(tree *formula) {
  std::vector<std::pair<tree *, bool>> pending{{formula, false}};
  while (!pending.empty()) {
    auto [node, expanded] = pending.back();
    if (!expanded) {
      pending.back().second = true;
      for (tree *part : {node->first, node->second})
        if (part) pending.push_back({part, false});
      for (formulalist *cell = node->operands; cell; cell = cell->next) pending.push_back({cell->formula, false});
      continue;
    }
    pending.pop_back();
    if (node->op == CONSTANT || node->op == PROPOSITION) continue;
    if (node->operands) sort_formulalist(&node->operands);
    finish_node(node);
  }
}

bool settle_definitions() {
  bool changed = false;
  for (made_definition &definition : made) {
    p_node *entry = find_prop(definition.symbol);
    if (!entry || (!entry->positive && !entry->negative)) continue;
    if (!entry->negative) {
      occurrences_to_constant(entry, 1, TRUE_INDEX);
      changed = true;
    } else if (!entry->positive) {
      occurrences_to_constant(entry, -1, FALSE_INDEX);
      changed = true;
    } else if (definition.kind == definition_kind::one_way) {
      changed = (entry->negative == 1 && settle_one_way(entry, -1)) ||
                (entry->positive == 1 && settle_one_way(entry, 1)) || changed;
    } else {
      changed = settle_both_ways(definition, entry) || changed;
    }
  }
  if (!changed) return false;
  numsimp++;
  reorder_and_rehash(root);
  forget_list_order();
  forget_constant_cells();
  simp_forget(root);
  return true;
}

// Translation of a formula in negation normal form into clauses in separated
// normal form: the rules that rewrite the pending formulas □(A → B) until
// only clauses remain.
#include "sepnf.h"

#include <initializer_list>
#include <iterator>
#include <utility>

// ---------------------------------------------------------------- building

static tree *always_implies(tree *antecedent, tree *consequent) {
  return create_tree(TALWAYS, create_tree(TIMPLY, antecedent, consequent, nullptr), nullptr, nullptr);
}

static tree *new_proposition(uint32_t index, int polarity) {
  tree *node = create_tree(PROPOSITION, nullptr, nullptr, nullptr);
  node->index = index;
  node->polarity = polarity;
  return node;
}

static tree *start_node() { return new_proposition(take_start_proposition(), 1); }

// A clause joins the clause set: the clause list, or in compact mode the
// compact clause set.
static void keep_clause(tree *clause) {
  if (compact_clauses)
    keep_compact_clause(clause);
  else
    clauses = insert_clause_list(clause, clauses);
}

static void emit(tree *formula) { keep_clause(formula); }

static void push(tree *formula, formulalist **pending) {
  *pending = insert_clause_list(formula, *pending);
}

// On the pending list a cell's `owner` is null, or the consequent of its
// formula when a rule built that consequent for the formula alone.
static void push_owning_consequent(tree *formula, formulalist **pending) {
  push(formula, pending);
  (*pending)->owner = formula->first->second;
}

// □(P′ → Q′) for the registered copies of two formulas.
static tree *implication_clause(tree *antecedent, tree *consequent) {
  return create_clause(antecedent, 0, consequent);
}

// ---------------------------------------------------------------- renaming in clauses

// Subformulas of the input are shared, never rewritten: a renamed formula is
// referenced by its definition and by the renaming table at once, and the
// rules build new nodes wherever a clause differs from its source. This keeps
// the work linear in the size of the formula, since nothing is copied below
// the level a rule looks at.

// The node that stands for `formula` in a clause: the fresh proposition that
// renames it, with the formula's polarity.
static tree *renamed(tree *formula, formulalist **pending) {
  return new_proposition(static_cast<uint32_t>(rename_formula(formula, pending)),
                         formula->polarity);
}

static tree *renamed_unless_literal(tree *formula, formulalist **pending) {
  return is_literal(formula) ? formula : renamed(formula, pending);
}

// `op` over the renamed operand of `t`, when that operand is not a literal.
static tree *with_literal_operand(tree *t, formulalist **pending) {
  if (is_literal(t->first)) return t;
  tree *result = create_tree(t->op, renamed(t->first, pending), nullptr, nullptr);
  result->polarity = t->polarity;
  return result;
}

// The disjuncts of `list` as literals and next-literals, plus at most one
// sometime-literal (the first one) when no next-literal is present: ○φ
// becomes ○x, that first ◇φ becomes ◇x, and any other disjunct that is not
// a literal or a next-literal becomes x. Next operands are renamed first,
// then the rest in list order.
static formulalist *renamed_disjuncts(formulalist *list, formulalist **pending) {
  formulalist *head = nullptr;
  formulalist **tail = &head;
  int nexts = 0;
  for (formulalist *cell = list; cell; cell = cell->next) {
    tree *e = cell->formula;
    if (e->op == TNEXT) {
      nexts++;
      e = with_literal_operand(e, pending);
    }
    *tail = new_cell(e, nullptr);
    tail = &(*tail)->next;
  }
  bool kept = false;
  for (formulalist *cell = head; cell; cell = cell->next) {
    tree *e = cell->formula;
    if (nexts == 0 && !kept && e->op == TSOMETIME) {
      kept = true;
      cell->formula = with_literal_operand(e, pending);
    } else if (!is_plain_disjunct(e)) {
      cell->formula = renamed(e, pending);
    }
  }
  return head;
}

// The disjunction that stands for `disjunction` in the clauses of a rule. It
// only lends its operands to the copies that the clauses take, so they keep
// their parent links into the formula.
static tree *renamed_disjunction(tree *disjunction, formulalist **pending) {
  tree *result = tree_op(new_tree(), TOR);
  result->operands = renamed_disjuncts(disjunction->operands, pending);
  hash_tree(result);
  result->polarity = disjunction->polarity;
  return result;
}

static tree *take_auxiliary() { return new_proposition(take_translation_proposition(), 1); }

// ---------------------------------------------------------------- rules

// Each rule below turns the pending formula □(A → B) into the clauses it
// emits and the formulas it pushes, as written above it; x is the fresh
// proposition that renames a formula φ, whose definition □(x → φ) is pushed
// too (see renamed), and y is a new auxiliary proposition.

// □(A → φ1 ∧ … ∧ φn) pushes □(A → φ1), …, □(A → φn).
static void translate_and(tree *a, tree *b, formulalist **pending) {
  for (formulalist *cell = b->operands; cell; cell = cell->next)
    push(always_implies(copy_tree(a, 1), cell->formula), pending);
}

// □(A → ○l) and □(A → ◇l) over a literal l are emitted as they are;
// □(A → ○φ) emits □(A → ○x), and □(A → ◇φ) emits □(A → ◇x).
static void translate_temporal_literal(tree *u, tree *a, tree *b, formulalist **pending) {
  if (is_literal(b->first)) {
    emit(copy_tree(u, 1));
    return;
  }
  tree *x = new_proposition(static_cast<uint32_t>(rename_formula(b->first, pending)), 0);
  emit(create_clause(a, b->op, x));
  free_node(x);
}

// □(A → □φ) emits □(A → φ′), □(A → y) and □(y → ○y), and pushes
// □(y → ○φ′), where φ′ is φ as a literal disjunction: a literal or a
// disjunction stays (its disjuncts renamed as in renamed_disjuncts), any other
// φ becomes x.
static void translate_always(tree *a, tree *b, formulalist **pending) {
  tree *source = b->first;
  tree *phi = source->op == TOR ? renamed_disjunction(source, pending)
                                : renamed_unless_literal(source, pending);
  tree *y = take_auxiliary();
  emit(implication_clause(a, phi));
  emit(implication_clause(a, y));
  push_owning_consequent(create_clause(y, TNEXT, phi), pending);
  emit(create_clause(y, TNEXT, y));
  free_node(y);
  if (source->op == TOR)
    release_disjunction(phi, source);
  else
    release_stand_in(phi, source);
}

static tree *two_disjuncts(tree *first, tree *second) {
  return create_tree(TOR, nullptr, nullptr, new_cell(first, new_cell(second, nullptr)));
}

static tree *next_of(tree *t) { return create_tree(TNEXT, copy_tree(t, 1), nullptr, nullptr); }

// □(P′ → Q1′ ∨ Q2′), with the pair in the order of an operand list.
static void emit_pair(tree *p, tree *q1, tree *q2, bool next) {
  if (!formula_precedes(q1, q2)) std::swap(q1, q2);
  tree *d = next ? two_disjuncts(next_of(q1), next_of(q2))
                 : two_disjuncts(copy_tree(q1, 1), copy_tree(q2, 1));
  emit(always_implies(copy_tree(p, 1), d));
}

// □(A → φ U ψ) emits, with φ and ψ renamed unless they are literals,
//   □(A → ◇ψ), □(A → φ ∨ ψ), □(A → y ∨ ψ), □(y → ○φ ∨ ○ψ), □(y → ○y ∨ ○ψ);
// □(A → φ W ψ) emits the same but □(A → ◇ψ). y stands for "the eventuality
// is still pending".
static void translate_until(tree *a, tree *b, formulalist **pending) {
  tree *phi = renamed_unless_literal(b->first, pending);
  tree *psi = renamed_unless_literal(b->second, pending);
  tree *y = take_auxiliary();
  if (b->op == TUNTIL) emit(create_clause(a, TSOMETIME, psi));
  emit_pair(a, phi, psi, false);
  emit_pair(a, y, psi, false);
  emit_pair(y, phi, psi, true);
  emit_pair(y, y, psi, true);
  // y and the stand-ins were never registered as occurrences, so they are
  // released without touching any counter.
  free_node(y);
  release_stand_in(phi, b->first);
  release_stand_in(psi, b->second);
}

// ---- past operators
//
// The past of a position is finite, so a past formula is the one solution of
// its unfolding one step back (φ S ψ = ψ ∨ (φ ∧ Y(φ S ψ)), and so on), and
// a proposition needs only the direction its positive occurrence asks for:
// x → Yφ holds exactly when x is false at the first position and
// □(φ ∨ ○¬x) holds, a step clause read backwards: x at a position needs φ
// at the position before. The first position is the start proposition's,
// which occurs positively only in the initial clause, so a model may keep it
// false at every later position, and □(s → ¬x) says that x is false at the
// first position. y is a new auxiliary proposition for the formula's
// obligation at the position before: Y of the formula for S and O, which
// fail before the first position, Z of it for T and H, which hold there.

// A registered copy of the negation of `x`, a proposition or a constant.
static tree *negation_copy(const tree *x) {
  if (x->op == CONSTANT) {
    tree *constant = create_tree(CONSTANT, nullptr, nullptr, nullptr);
    constant->index = x->index == TRUE_INDEX ? FALSE_INDEX : TRUE_INDEX;
    return constant;
  }
  return create_tree(TNOT, copy_tree(const_cast<tree *>(x), 1), nullptr, nullptr);
}

// ○¬x: x is false at the position after.
static tree *next_negation(const tree *x) {
  return create_tree(TNEXT, negation_copy(x), nullptr, nullptr);
}

// □(s → ¬x): x is false at the first position.
static void false_at_start(const tree *x) {
  tree *s = new_proposition(numprops, 1);
  emit(always_implies(copy_tree(s, 1), negation_copy(x)));
  free_node(s);
}

// □(l1 ∨ … ∨ ln ∨ ○¬x) over registered copies of the literals l, written
// □(true → …).
static void backward_step(std::initializer_list<const tree *> literals, const tree *x) {
  formulalist *disjuncts = new_cell(next_negation(x), nullptr);
  for (auto literal = std::rbegin(literals); literal != std::rend(literals); ++literal)
    disjuncts = new_cell(copy_tree(const_cast<tree *>(*literal), 1), disjuncts);
  tree *truth = create_tree(CONSTANT, nullptr, nullptr, nullptr);
  emit(always_implies(truth, create_tree(TOR, nullptr, nullptr, disjuncts)));
}

// □(A → Yφ) emits □(s → ¬A) and □(φ′ ∨ ○¬A); □(A → Zφ) the second alone.
static void translate_yesterday(tree *a, tree *b, formulalist **pending) {
  tree *phi = renamed_unless_literal(b->first, pending);
  if (b->op == TYESTERDAY) false_at_start(a);
  backward_step({phi}, a);
  release_stand_in(phi, b->first);
}

// □(A → Oφ) emits □(A → φ′ ∨ y), □(s → ¬y) and □(φ′ ∨ y ∨ ○¬y).
static void translate_once(tree *a, tree *b, formulalist **pending) {
  tree *phi = renamed_unless_literal(b->first, pending);
  tree *y = take_auxiliary();
  emit_pair(a, phi, y, false);
  false_at_start(y);
  backward_step({phi, y}, y);
  free_node(y);
  release_stand_in(phi, b->first);
}

// □(A → Hφ) emits □(A → φ′), □(A → y), □(φ′ ∨ ○¬y) and □(y ∨ ○¬y).
static void translate_historically(tree *a, tree *b, formulalist **pending) {
  tree *phi = renamed_unless_literal(b->first, pending);
  tree *y = take_auxiliary();
  emit(implication_clause(a, phi));
  emit(implication_clause(a, y));
  backward_step({phi}, y);
  backward_step({y}, y);
  free_node(y);
  release_stand_in(phi, b->first);
}

// □(A → φ S ψ) emits □(A → φ′ ∨ ψ′), □(A → y ∨ ψ′), □(s → ¬y),
// □(φ′ ∨ ψ′ ∨ ○¬y) and □(y ∨ ψ′ ∨ ○¬y).
static void translate_since(tree *a, tree *b, formulalist **pending) {
  tree *phi = renamed_unless_literal(b->first, pending);
  tree *psi = renamed_unless_literal(b->second, pending);
  tree *y = take_auxiliary();
  emit_pair(a, phi, psi, false);
  emit_pair(a, y, psi, false);
  false_at_start(y);
  backward_step({phi, psi}, y);
  backward_step({y, psi}, y);
  free_node(y);
  release_stand_in(phi, b->first);
  release_stand_in(psi, b->second);
}

// □(A → φ T ψ) emits □(A → ψ′), □(A → φ′ ∨ y), □(ψ′ ∨ ○¬y) and
// □(φ′ ∨ y ∨ ○¬y).
static void translate_triggered(tree *a, tree *b, formulalist **pending) {
  tree *phi = renamed_unless_literal(b->first, pending);
  tree *psi = renamed_unless_literal(b->second, pending);
  tree *y = take_auxiliary();
  emit(implication_clause(a, psi));
  emit_pair(a, phi, y, false);
  backward_step({psi}, y);
  backward_step({phi, y}, y);
  free_node(y);
  release_stand_in(phi, b->first);
  release_stand_in(psi, b->second);
}

// The rule for the consequent's operator. □(A → φ1 ∨ … ∨ φn) emits
// □(A → l1 ∨ … ∨ ln), each φi a literal disjunct or renamed (see
// renamed_disjuncts). Returns true when u itself joined the clauses.
static bool translate_rule(tree *u, formulalist **pending) {
  tree *a = u->first->first;
  tree *b = u->first->second;
  switch (b->op) {
    case CONSTANT:
    case PROPOSITION:
    case TNOT:
      emit(with_own_consequent(u));
      printf("\n It shouldn't be here because this is already in form.");
      return true;
    case TAND:
      translate_and(a, b, pending);
      return false;
    case TOR: {
      tree *disjunction = renamed_disjunction(b, pending);
      emit(implication_clause(a, disjunction));
      release_disjunction(disjunction, b);
      return false;
    }
    case TNEXT:
    case TSOMETIME:
      translate_temporal_literal(u, a, b, pending);
      return false;
    case TALWAYS:
      translate_always(a, b, pending);
      return false;
    case TUNTIL:
    case TUNLESS:
      translate_until(a, b, pending);
      return false;
    case TYESTERDAY:
    case TWEAK_YESTERDAY:
      translate_yesterday(a, b, pending);
      return false;
    case TONCE:
      translate_once(a, b, pending);
      return false;
    case THISTORICALLY:
      translate_historically(a, b, pending);
      return false;
    case TSINCE:
      translate_since(a, b, pending);
      return false;
    case TTRIGGERED:
      translate_triggered(a, b, pending);
      return false;
    default:
      printf("\n Unknown operator, SNF, %u", b->op);
      return false;
  }
}

// □(s → □ψ) becomes □(true → ψ): both assert ψ everywhere.
static tree *improved_start(tree *u) {
  tree *a = u->first->first;
  tree *b = u->first->second;
  if (improved_snf != 1 || a->op != PROPOSITION || a->index != numprops || b->op != TALWAYS)
    return nullptr;
  return always_implies(create_tree(CONSTANT, nullptr, nullptr, nullptr), b->first);
}

// ---------------------------------------------------------------- pending formulas

// Translates the pending formulas, newest first, until none is left; a
// formula already in form joins the clauses as it is.
void get_snf_list(formulalist *list) {
  formulalist *pending = list;
  for (;;) {
    while (pending && in_form(pending->formula)) {
      // Where consequents are released, the clause takes its consequent
      // over, as nothing else holds it.
      if (pending->formula->op == TALWAYS && !releases_consequents())
        with_own_consequent(pending->formula);
      if (compact_clauses)
        keep_clause(remove_clause_list(&pending));
      else
        clauses = move_clause_list(&pending, clauses);
    }
    if (!pending) return;
    const tree *own_consequent = pending->owner;
    tree *u = remove_clause_list(&pending);
    if (!check_clause(u)) continue;
    if (tree *improved = improved_start(u)) {
      push(improved, &pending);
      if (compact_clauses) release_translated(u, own_consequent);
      continue;
    }
    if (!translate_rule(u, &pending) && compact_clauses) release_translated(u, own_consequent);
  }
}

// ---------------------------------------------------------------- entry

// true gives the clause set {s}, false gives {s, □¬s}.
static formulalist *constant_clauses(tree *root_constant) {
  tree *s = start_node();
  formulalist *list = new_cell(create_tree(TOR, nullptr, nullptr, new_cell(s, nullptr)), nullptr);
  if (root_constant->index == FALSE_INDEX) {
    tree *not_s = create_tree(TNOT, copy_tree(s, 1), nullptr, nullptr);
    tree *disjunction = create_tree(TOR, nullptr, nullptr, new_cell(not_s, nullptr));
    list->next = new_cell(create_tree(TALWAYS, disjunction, nullptr, nullptr), nullptr);
  }
  return list;
}

// φ gives the initial clause s and the clauses of the pending □(s → φ).
tree *get_snf(tree *t) {
  start_translation_propositions();
  if (!t) return nullptr;
  if (t->op == CONSTANT) {
    clauses = constant_clauses(t);
    return create_tree(TAND, nullptr, nullptr, clauses);
  }
  hash_whole_tree(t);
  if (!normal_renaming) translated_formula = t;
  tree *s = start_node();
  tree *start = always_implies(copy_tree(s, 1), t);
  emit(s);
  get_snf_list(new_cell(start, nullptr));
  if (compact_clauses) return compact_set.root = create_tree(TAND, nullptr, nullptr, nullptr);
  clauses = get_disjunctions(clauses);
  return create_tree(TAND, nullptr, nullptr, clauses);
}

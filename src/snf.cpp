// Translation of a formula in negation normal form into clauses in separated
// normal form: the shape tests of clauses, the clause list and the rules that
// rewrite the pending formulas □(A → B) until only clauses remain.
#include "sepnf.h"

#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

// ---------------------------------------------------------------- shapes

static int is_constant(const tree *t, uint32_t value) {
  return t->op == CONSTANT && t->index == value;
}

// A chain of negations over a proposition or a constant. Walked with a loop so
// that a long chain does not deepen the stack.
int is_literal(tree *t) {
  while (t->op == TNOT) t = t->first;
  return t->op == PROPOSITION || t->op == CONSTANT;
}

int is_next_literal(tree *t) { return t->op == TNEXT && is_literal(t->first); }

int is_sometime_clause(tree *t) { return t->op == TSOMETIME && is_literal(t->first); }

// An operand that may stand in a literal disjunction as it is.
static int is_plain_disjunct(tree *t) {
  if (t->op == PROPOSITION || t->op == CONSTANT) return 1;
  return (t->op == TNOT || t->op == TNEXT) && is_literal(t->first);
}

int is_disjunction_literal_next(tree *t) {
  if (t->op != TOR) return is_plain_disjunct(t);
  for (formulalist *cell = t->operands; cell; cell = cell->next)
    if (!is_plain_disjunct(cell->formula)) return 0;
  return 1;
}

int is_clause(tree *t) { return is_literal(t) || is_disjunction_literal_next(t); }

int in_form(tree *t) {
  if (is_literal(t) || is_disjunction_literal_next(t)) return 1;
  if (t->op != TALWAYS || t->first->op != TIMPLY) return 0;
  tree *consequent = t->first->second;
  return is_literal(consequent) || is_disjunction_literal_next(consequent) ||
         is_sometime_clause(consequent);
}

int check_clause(tree *t) {
  if (t->op != TALWAYS) {
    printf("\n Error in SNF. Expecting [] phi, got formula->op %u\n", t->op);
    return 0;
  }
  if (t->first->op != TIMPLY) {
    printf("\n Error in SNF. Expecting phi => psi, got formula->op %u", t->first->op);
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------- building

static tree *always_implies(tree *antecedent, tree *consequent) {
  return create_tree(TALWAYS, create_tree(TIMPLY, antecedent, consequent, nullptr), nullptr, nullptr);
}

tree *create_clause(tree *antecedent, uint32_t op, tree *consequent) {
  tree *a = copy_tree(antecedent, 1);
  tree *b = copy_tree(consequent, 1);
  if (op == TSOMETIME || op == TNEXT) b = create_tree(op, b, nullptr, nullptr);
  return create_tree(TALWAYS, create_tree(TIMPLY, a, b, nullptr), nullptr, nullptr);
}

formulalist *insert_clause_list(tree *formula, formulalist *list) {
  return new_cell(formula, list);
}

tree *remove_clause_list(formulalist **list) {
  formulalist *cell = *list;
  *list = cell->next;
  tree *formula = cell->formula;
  free_cell(cell);
  return formula;
}

formulalist *move_clause_list(formulalist **source, formulalist *target) {
  formulalist *cell = *source;
  *source = cell->next;
  cell->next = target;
  return cell;
}

// The operand list's part of hash, out of line: hash takes a stack frame per
// level of the formula, and what is inlined into it widens every one.
[[gnu::noinline]] static uint32_t hash_operands(formulalist *operands) {
  operands->hash = operands_hash(operands, [](tree *operand) { return hash(operand)->index; });
  return operands->hash;
}

// Recomputes every structural hash of the tree in one walk, operands first,
// where hash_tree and tree_hash do one node.
tree *hash(tree *t) {
  if (!t) return nullptr;
  if (t->op == CONSTANT || t->op == PROPOSITION) return t;
  t->index = node_hash(t->op, t, [](tree *part) { return hash(part)->index; }, hash_operands);
  return t;
}

// ○c and ◇c over a constant c become c.
formulalist *simplify_constants_clause(formulalist *list) {
  for (formulalist *cell = list; cell; cell = cell->next) {
    tree *wrapper = cell->formula;
    if ((wrapper->op != TNEXT && wrapper->op != TSOMETIME) || wrapper->first->op != CONSTANT)
      continue;
    cell->formula = wrapper->first;
    cell->formula->parent = wrapper->parent;
    wrapper->first = nullptr;
    free_node(wrapper);
  }
  return list;
}

// true ∨ φ becomes true; false ∨ φ becomes φ, and false alone stays. Constants
// sort first, true before false, so only the front of the list is looked at.
formulalist *remove_constants_clause(formulalist *list) {
  if (is_constant(list->formula, TRUE_INDEX)) {
    list->next = delete_list(list->next);
    return list;
  }
  while (is_constant(list->formula, FALSE_INDEX) && list->next) {
    formulalist *next = list->next;
    delete_tree(list->formula);
    free_cell(list);
    list = next;
  }
  return list;
}

// ---------------------------------------------------------------- translation

static tree *new_proposition(uint32_t index, int polarity) {
  tree *node = create_tree(PROPOSITION, nullptr, nullptr, nullptr);
  node->index = index;
  node->polarity = polarity;
  return node;
}

static tree *start_node() {
  insert_pnew_node(numprops);
  return new_proposition(numprops, 1);
}

static void keep_clause(tree *clause);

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

// A node that a rule made to stand for `source` in its clauses (a fresh
// proposition, or a next or sometime over one) goes once the clauses hold
// their copies; `source` itself stays with the formula it belongs to.
static void release_stand_in(tree *made, tree *source) {
  if (made != source) release_tree(made);
}

// Releases what renamed_disjunction made for `source`: the node, its cells
// and the stand-ins among its operands, whose cells run beside the source's.
static void release_disjunction(tree *made, tree *source) {
  formulalist *from = source->operands;
  for (formulalist *cell = made->operands; cell; from = from->next) {
    formulalist *next = cell->next;
    release_stand_in(cell->formula, from->formula);
    free_cell(cell);
    cell = next;
  }
  free_node(made);
}

static tree *take_auxiliary() {
  uint32_t y = numtemp++;
  insert_pnew_node(y);
  return new_proposition(y, 1);
}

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

// A clause is rewritten into its final disjunction in place, so it must not
// share its consequent with the input or the renaming table.
static tree *owned(tree *u) {
  tree *implication = u->first;
  if (implication->op == TIMPLY) {
    implication->second = copy_tree(implication->second, 1);
    implication->second->parent = implication;
  }
  return u;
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
      emit(owned(u));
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

// A formula taken off the pending list is not read again once its rule has
// run. Its antecedent is a registered occurrence, held by the symbol table's
// position list and printed in the traces, or the proposition of a
// definition, whose formula, shared with the renaming table or the input,
// still links back to it; and its consequent may be shared in the same ways.
// So it is kept whole where the traces show it.
//
// In compact mode no report shows the positions or the links, so its own
// nodes go: the always and implication nodes and the antecedent, whose
// occurrence is deleted with it when it was registered. With normal renaming
// the renaming table is empty, and the consequent goes too, but for the
// parts that the rule handed on (see release_consumed). With a renaming
// table the consequent stays, as the table may hold it or any part of it
// (see translated_formula), but for the node of a consequent that a rule
// built for the formula alone; its operand stays.
static bool releases_consequents() { return compact_clauses && normal_renaming; }

// A node, with its occurrence when it is registered; its operands are left.
static void release_node(tree *node) {
  bool leaf = node->op == PROPOSITION || node->op == CONSTANT;
  if (leaf && is_registered(node))
    delete_tree(node);
  else
    free_node(node);
}

// Frees what of `t` still hangs from `holder`. A rule hands a subformula on
// to a definition or a pending formula by linking it to its new implication,
// so a node whose parent link leads elsewhere is not freed, nor what lies
// below it. Iterative, for formulas of any depth.
static void release_consumed(tree *t, const tree *holder) {
  static std::vector<tree *> nodes;
  if (t && t->parent == holder) nodes.push_back(t);
  while (!nodes.empty()) {
    tree *node = nodes.back();
    nodes.pop_back();
    if (node->first && node->first->parent == node) nodes.push_back(node->first);
    if (node->second && node->second->parent == node) nodes.push_back(node->second);
    for (formulalist *cell = node->operands; cell;) {
      formulalist *next = cell->next;
      if (cell->formula && cell->formula->parent == node) nodes.push_back(cell->formula);
      free_cell(cell);
      cell = next;
    }
    release_node(node);
  }
}

// `own_consequent` is what the formula's pending cell said it owns.
static void release_translated(tree *u, const tree *own_consequent) {
  tree *implication = u->first;
  tree *a = implication->first;
  tree *b = implication->second;
  if (a && is_registered(a))
    delete_tree(a);
  else
    release_tree(a);
  if (releases_consequents())
    release_consumed(b, implication);
  else if (b == own_consequent)
    free_node(b);
  free_node(implication);
  free_node(u);
}

void get_snf_list(formulalist *list) {
  formulalist *pending = list;
  for (;;) {
    while (pending && in_form(pending->formula)) {
      // Where consequents are released, the clause takes its consequent
      // over, as nothing else holds it.
      if (pending->formula->op == TALWAYS && !releases_consequents()) owned(pending->formula);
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

// ---------------------------------------------------------------- disjunctions

// □(A → B) becomes □(¬A ∨ B), and □(true → B) becomes □B.
static formulalist *clause_disjuncts(tree *implication) {
  tree *a = implication->first;
  tree *b = implication->second;
  implication->first = nullptr;
  implication->second = nullptr;
  if (is_constant(a, TRUE_INDEX)) {
    delete_tree(a);
    return tree_to_list(b, nullptr, TOR);
  }
  return tree_to_list(create_tree(TNOT, a, nullptr, nullptr), b, TOR);
}

static void to_disjunction(tree *implication) {
  formulalist *list = clause_disjuncts(implication);
  simplify_constants_clause(list);
  list = simplify_list(list, TOR);
  sort_formulalist(&list);
  list = remove_constants_clause(list);
  list->hash = hash_list(list);
  implication->op = TOR;
  implication->operands = list;
  update_parent(implication);
}

// Each clause in place: s becomes the disjunction (s), and □(A → B) a
// disjunction as clause_disjuncts says, simplified and sorted.
formulalist *get_disjunctions(formulalist *list) {
  for (formulalist *cell = list; cell; cell = cell->next) {
    tree *t = cell->formula;
    if (t->op == PROPOSITION || t->op == CONSTANT) {
      tree *literal = copy_tree(t, 1);
      t->op = TOR;
      t->operands = new_cell(literal, nullptr);
      update_parent(t);
    } else if (t->op == TALWAYS && t->first->op == TIMPLY) {
      to_disjunction(t->first);
    }
  }
  return list;
}

// ---------------------------------------------------------------- compact clauses

// The word of a literal of a finished clause; 0 for a literal of another
// shape (no literal word is 0 except that of proposition 0, which does not
// exist: index 0 is the constant true).
static uint32_t literal_word(const tree *t) {
  uint32_t shape = 0;
  if (t->op == TNEXT || t->op == TSOMETIME) {
    shape |= t->op == TNEXT ? LITERAL_NEXT : LITERAL_SOMETIME;
    t = t->first;
  }
  if (t->op == TNOT) {
    shape |= LITERAL_NOT;
    t = t->first;
  }
  if (t->op == CONSTANT) shape |= LITERAL_CONSTANT;
  else if (t->op != PROPOSITION) return 0;
  if (t->index >= (UINT32_C(1) << (32 - LITERAL_SHAPE_BITS))) return 0;
  return t->index << LITERAL_SHAPE_BITS | shape;
}

// Keeps the disjunction as words; false when a literal has no word, and then
// nothing is kept.
static bool keep_words(const formulalist *literals, uint32_t kind) {
  size_t count = 0;
  for (const formulalist *cell = literals; cell; cell = cell->next) count++;
  if (count >= (UINT32_C(1) << (32 - CLAUSE_KIND_BITS))) return false;
  uint32_t *words = new_clause_words(count + 1);
  for (const formulalist *cell = literals; cell; cell = cell->next, words++) {
    *words = literal_word(cell->formula);
    if (!*words) {
      give_back_clause_words(count + 1);
      return false;
    }
  }
  *words = static_cast<uint32_t>(count) << CLAUSE_KIND_BITS | kind;
  return true;
}

static void keep_tree(tree *clause) {
  *new_clause_words(1) =
      static_cast<uint32_t>(compact_set.trees.size()) << CLAUSE_KIND_BITS | CLAUSE_TREE;
  compact_set.trees.push_back(clause);
}

// A clause joins the clause set. In compact mode it is finished as
// get_disjunctions would finish it; the words then stand for it, and its
// tree, whose occurrences no report shows any more, is deleted.
static void keep_clause(tree *clause) {
  if (!compact_clauses) {
    clauses = insert_clause_list(clause, clauses);
    return;
  }
  if (clause->op == PROPOSITION || clause->op == CONSTANT) {
    formulalist literal{0, clause, nullptr, nullptr};
    if (!keep_words(&literal, 0)) {
      keep_tree(clause);
      return;
    }
    release_tree(clause);
  } else if (clause->op == TALWAYS && clause->first->op == TIMPLY) {
    to_disjunction(clause->first);
    if (!keep_words(clause->first->operands, CLAUSE_ALWAYS)) {
      keep_tree(clause);
      return;
    }
    delete_tree(clause);
  } else {
    keep_tree(clause);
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
  if (!t) return nullptr;
  if (t->op == CONSTANT) {
    clauses = constant_clauses(t);
    return create_tree(TAND, nullptr, nullptr, clauses);
  }
  hash(t);
  if (!normal_renaming) translated_formula = t;
  tree *s = start_node();
  tree *start = always_implies(copy_tree(s, 1), t);
  emit(s);
  get_snf_list(new_cell(start, nullptr));
  if (compact_clauses) return compact_set.root = create_tree(TAND, nullptr, nullptr, nullptr);
  clauses = get_disjunctions(clauses);
  return create_tree(TAND, nullptr, nullptr, clauses);
}

// Linearisation, the preprocessing pipeline, constant propagation,
// pure-literal elimination, and the prenex and anti-prenex transformations.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sepnf.h"

// ---------------------------------------------------------------- linearise

// Rewrites the double implication held in `node` as a conjunction of two
// implications (p > 0) or a disjunction of two conjunctions (p <= 0). The
// copies register nothing: the walk of linearise registers them later, with
// the polarity they get in their new place. Out of line, as is
// register_leaf: linearise takes a stack frame per level of the formula, and
// what is inlined into it widens every one.
[[gnu::noinline]] static void expand_iff(tree *node, int p) {
  tree *phi = node->first;
  tree *psi = node->second;
  tree *phi_copy = copy_tree(phi, 0);
  tree *psi_copy = copy_tree(psi, 0);
  node->first = nullptr;
  node->second = nullptr;
  tree *left;
  tree *right;
  if (p > 0) {
    node->op = TAND;
    left = create_tree(TIMPLY, phi, psi, nullptr);
    right = create_tree(TIMPLY, psi_copy, phi_copy, nullptr);
  } else {
    node->op = TOR;
    left = create_tree(TAND, nullptr, nullptr, tree_to_list(phi, psi, TAND));
    tree *not_phi = create_tree(TNOT, phi_copy, nullptr, nullptr);
    tree *not_psi = create_tree(TNOT, psi_copy, nullptr, nullptr);
    right = create_tree(TAND, nullptr, nullptr, tree_to_list(not_phi, not_psi, TAND));
    // tree_to_list may hand over the list of a freed conjunction: point the
    // head cells back at their new owners.
    update_parent(left);
    update_parent(right);
  }
  node->operands = tree_to_list(left, right, node->op);
  sort_formulalist(&node->operands);
  update_parent(node);
  node->index = hash_tree(node);
  node->polarity = p;
}

[[gnu::noinline]] static void register_leaf(tree *node, int p) {
  if (node->op == CONSTANT) {
    insert_constant_position(find_prop(node->index), node);
  } else if (p > 0) {
    insert_prop_position(1, find_prop(node->index), node);
  } else if (p < 0) {
    insert_prop_position(-1, find_prop(node->index), node);
  }
}

tree *linearise(tree *node, int polarity) {
  if (!node) return nullptr;
  node->polarity = polarity;
  switch (node->op) {
    case PROPOSITION:
    case CONSTANT:
      register_leaf(node, polarity);
      break;
    case TIFF:
      expand_iff(node, polarity);
      break;
    default:
      node->first = linearise(node->first, first_polarity(node->op, polarity));
      break;
  }
  node->second = linearise(node->second, polarity);
  for (formulalist *cell = node->operands; cell; cell = cell->next) {
    cell->formula = linearise(cell->formula, polarity);
  }
  return node;
}

// ---------------------------------------------------------------- constant propagation

// A constant occurrence is propagated into its parent by the first rule of
// its table (truth_rules, falsity_rules) that holds the parent's operator and
// the place the occurrence has there; each rule's law stands above its row.
// A sweep visits every occurrence of the constants that may still change
// something (see incremental.cpp for what the sweeps keep from one round to
// the next). Every rewrite reports itself through `rewritten`.

static void propagate(uint32_t constant, tree *occurrence, tree *parent);

// The parent takes the place of the constant occurrence (its record now
// holds the constant and is registered) and propagation goes on above it.
static void constant_by_replacement(tree *occurrence, tree *parent) {
  const uint32_t constant = occurrence->index;
  replace_parent(parent, occurrence);
  rewritten(parent);
  numsimp++;
  propagate(constant, parent, parent->parent);
}

// The parent loses every operand and turns into the constant itself.
static void constant_in_place(tree *parent, uint32_t constant) {
  become_constant(parent, constant);
  rewritten(parent);
  numsimp++;
  propagate(constant, parent, parent->parent);
}

// The occurrence is deleted and the parent is replaced by its other operand.
static void replace_by_second(tree *occurrence, tree *parent) {
  if (!parent->second) return;
  parent->first = delete_tree(occurrence);
  replace_parent(parent, parent->second);
  rewritten(parent);
  numsimp++;
}

// The neutral constant of a conjunction (true) or a disjunction (false)
// leaves the list once it sorts first; a later sweep comes back for any
// other occurrence.
static void remove_from_list(tree *occurrence, tree *parent) {
  sort_operands(parent);
  formulalist *head = parent->operands;
  if (!head || head->formula != occurrence) return;
  head->owner = parent;
  if (!head->next) {
    constant_by_replacement(occurrence, parent);
    return;
  }
  first_operand_leaves(parent);
  delete_tree(occurrence);
  numsimp++;
  if (!parent->operands->next) {
    replace_parent(parent, parent->operands->formula);
    rewritten(parent);
    numsimp++;
  }
}

// Guards the rewrites against a parent link that does not lead back to the
// occurrence: replacing such a parent would free a node still in the tree.
static bool is_operand(const tree *occurrence, const tree *parent) {
  if (parent->first == occurrence || parent->second == occurrence) return true;
  for (formulalist *cell = parent->operands; cell; cell = cell->next) {
    if (cell->formula == occurrence) return true;
  }
  return false;
}

// The parent turns into the other constant, in place.
static void falsity_in_place(tree *, tree *parent) { constant_in_place(parent, FALSE_INDEX); }
static void truth_in_place(tree *, tree *parent) { constant_in_place(parent, TRUE_INDEX); }

// The binary parent loses its left operand, the occurrence, and becomes the
// one-operand operator `unary` over its right one.
template <uint32_t unary>
static void left_gives_way(tree *occurrence, tree *parent) {
  parent->first = delete_tree(occurrence);
  parent->op = unary;
  parent->first = parent->second;
  parent->second = nullptr;
  rewritten(parent);
  numsimp++;
}

// A new negation over the antecedent takes the parent's place.
static void negate_antecedent(tree *occurrence, tree *parent) {
  parent->second = delete_tree(occurrence);
  tree *negation = create_tree(TNOT, parent->first, nullptr, nullptr);
  parent->first = negation;
  replace_parent(parent, negation);
  rewritten(parent);
  numsimp++;
}

// The occurrence changes nothing: no law rewrites the parent.
static void stays(tree *, tree *) {}

// The unless loses its right operand, the occurrence, and becomes □ of its
// left one.
static void unless_to_always(tree *occurrence, tree *parent) {
  parent->second = delete_tree(occurrence);
  parent->op = TALWAYS;
  rewritten(parent);
  numsimp++;
}

// Where the occurrence stands in its parent for a rule to apply: anywhere
// (see is_operand), as the left or the right operand, or in a list, where
// remove_from_list finds it itself.
enum class standing : uint8_t { operand, first, second, list };

struct propagation_rule {
  uint16_t op;  // the parent's operator
  standing where;
  void (*apply)(tree *occurrence, tree *parent);
};

static const propagation_rule truth_rules[] = {
  // φ ∧ ⊤ = φ
  {TAND, standing::list, remove_from_list},
  // ¬⊤ = ⊥
  {TNOT, standing::operand, falsity_in_place},
  // φ ∨ ⊤ = ⊤
  {TOR, standing::operand, constant_by_replacement},
  // ○⊤ = ⊤
  {TNEXT, standing::operand, constant_by_replacement},
  // □⊤ = ⊤
  {TALWAYS, standing::operand, constant_by_replacement},
  // ◇⊤ = ⊤
  {TSOMETIME, standing::operand, constant_by_replacement},
  // ⊤ W ψ = ⊤,  φ W ⊤ = ⊤
  {TUNLESS, standing::operand, constant_by_replacement},
  // ⊤ → ψ = ψ
  {TIMPLY, standing::first, replace_by_second},
  // φ → ⊤ = ⊤
  {TIMPLY, standing::second, constant_by_replacement},
  // φ U ⊤ = ⊤
  {TUNTIL, standing::second, constant_by_replacement},
  // ⊤ U ψ = ◇ψ
  {TUNTIL, standing::first, left_gives_way<TSOMETIME>},
  // Y⊤ stays: it is false at the first position
  {TYESTERDAY, standing::operand, stays},
  // Z⊤ = ⊤
  {TWEAK_YESTERDAY, standing::operand, constant_by_replacement},
  // O⊤ = ⊤
  {TONCE, standing::operand, constant_by_replacement},
  // H⊤ = ⊤
  {THISTORICALLY, standing::operand, constant_by_replacement},
  // φ S ⊤ = ⊤
  {TSINCE, standing::second, constant_by_replacement},
  // ⊤ S ψ = Oψ
  {TSINCE, standing::first, left_gives_way<TONCE>},
  // φ T ⊤ = ⊤
  {TTRIGGERED, standing::second, constant_by_replacement},
  // ⊤ T ψ = ψ
  {TTRIGGERED, standing::first, replace_by_second},
};

static const propagation_rule falsity_rules[] = {
  // φ ∨ ⊥ = φ
  {TOR, standing::list, remove_from_list},
  // ¬⊥ = ⊤
  {TNOT, standing::operand, truth_in_place},
  // φ ∧ ⊥ = ⊥
  {TAND, standing::operand, constant_by_replacement},
  // ○⊥ = ⊥
  {TNEXT, standing::operand, constant_by_replacement},
  // □⊥ = ⊥
  {TALWAYS, standing::operand, constant_by_replacement},
  // ◇⊥ = ⊥
  {TSOMETIME, standing::operand, constant_by_replacement},
  // ⊥ → ψ = ⊤
  {TIMPLY, standing::first, truth_in_place},
  // φ → ⊥ = ¬φ
  {TIMPLY, standing::second, negate_antecedent},
  // φ U ⊥ = ⊥
  {TUNTIL, standing::second, constant_by_replacement},
  // ⊥ U ψ = ψ
  {TUNTIL, standing::first, replace_by_second},
  // φ W ⊥ = □φ
  {TUNLESS, standing::second, unless_to_always},
  // ⊥ W ψ = ψ
  {TUNLESS, standing::first, replace_by_second},
  // Y⊥ = ⊥
  {TYESTERDAY, standing::operand, constant_by_replacement},
  // Z⊥ stays: it holds at the first position
  {TWEAK_YESTERDAY, standing::operand, stays},
  // O⊥ = ⊥
  {TONCE, standing::operand, constant_by_replacement},
  // H⊥ = ⊥
  {THISTORICALLY, standing::operand, constant_by_replacement},
  // φ S ⊥ = ⊥
  {TSINCE, standing::second, constant_by_replacement},
  // ⊥ S ψ = ψ
  {TSINCE, standing::first, replace_by_second},
  // φ T ⊥ = ⊥
  {TTRIGGERED, standing::second, constant_by_replacement},
  // ⊥ T ψ = Hψ
  {TTRIGGERED, standing::first, left_gives_way<THISTORICALLY>},
};

static bool stands(standing where, const tree *occurrence, const tree *parent) {
  switch (where) {
    case standing::operand: return is_operand(occurrence, parent);
    case standing::first: return parent->first == occurrence;
    case standing::second: return parent->second == occurrence;
    case standing::list: return true;
  }
  return false;
}

template <size_t N>
static void apply_first_rule(const propagation_rule (&rules)[N], const char *name,
                             tree *occurrence, tree *parent) {
  bool known = false;
  for (const propagation_rule &rule : rules) {
    if (rule.op != parent->op) continue;
    known = true;
    if (!stands(rule.where, occurrence, parent)) continue;
    rule.apply(occurrence, parent);
    return;
  }
  if (!known)
    printf("\n Unknow operator: %s propagation, %p, %u", name, static_cast<void *>(parent), parent->op);
}

static void propagate(uint32_t constant, tree *occurrence, tree *parent) {
  if (!occurrence || !parent) return;
  if (constant == TRUE_INDEX) {
    apply_first_rule(truth_rules, "truth", occurrence, parent);
  } else {
    apply_first_rule(falsity_rules, "falsity", occurrence, parent);
  }
}

// Called from outside a sweep, the rules trust nothing known from before.
void do_truth_propagation(tree *occurrence, tree *parent) {
  forget_list_order();
  propagate(TRUE_INDEX, occurrence, parent);
}

void do_falsity_propagation(tree *occurrence, tree *parent) {
  forget_list_order();
  propagate(FALSE_INDEX, occurrence, parent);
}

// Occurrences registered during a sweep wait for the next one.
static void sweep_constant(uint32_t constant, const char *stage) {
  constant_sweep sweep = start_constant_sweep(constant);
  while (tree *node = next_constant_occurrence(sweep)) {
    propagate(constant, node, node->parent);
    print_out(stage);
  }
}

static void sweep() {
  sweep_constant(TRUE_INDEX, "TRUTH PROPAGATION");
  sweep_constant(FALSE_INDEX, "FALSITY PROPAGATION");
}

void do_constant_propagation() {
  forget_list_order();
  forget_constant_cells();
  sweep();
}

// ---------------------------------------------------------------- pure-literal elimination

static p_node *constant_entry(tree *node, uint32_t constant) {
  p_node *entry = find_prop(constant);
  if (entry) return entry;
  st_InsertEntry(constant == TRUE_INDEX ? "true" : "false");
  node->index = constant;
  return find_prop(constant);
}

// Turns every position of the detached list into the constant, in place.
static void positions_to_constant(p_node *symbol, position *list, uint32_t constant) {
  while (list) {
    position *cell = list;
    list = cell->next;
    tree *node = cell->node;
    node->op = CONSTANT;
    node->index = constant;
    node->pos = nullptr;  // its proposition cell is released below
    insert_constant_position(constant_entry(node, constant), node);
    rewritten(node);
    symbol->occurrences--;
    free_position(cell);
    numple++;
  }
}

// Only a proposition whose counts changed since the last pass can have
// become pure; they are taken in the table's order, which is index order.
void do_ple() {
  for (uint32_t index : take_count_changes()) {
    p_node *symbol = find_prop(index);
    if (symbol->positive && !symbol->negative) {
      position *list = symbol->positive_positions;
      symbol->positive_positions = nullptr;
      positions_to_constant(symbol, list, TRUE_INDEX);
      if (list) symbol->positive = 0;
    } else if (!symbol->positive && symbol->negative) {
      position *list = symbol->negative_positions;
      symbol->negative_positions = nullptr;
      positions_to_constant(symbol, list, FALSE_INDEX);
      if (list) symbol->negative = 0;
    }
  }
}

// ---------------------------------------------------------------- pipeline

// Every report prints `root`, so the stage's result is stored there first.
// The pass may have rewritten any list, so their order is known no more,
// nor what the simplification knew.
static void stage(tree *result, const char *name) {
  root = result;
  forget_list_order();
  simp_forget(root);
  print_out(name);
}

// Negation normal form of the whole formula, with the definitions it makes
// in the same form.
static tree *nnf_stage() {
  tree *formula = get_nnf(root, 1);
  return conjoin_definitions(formula, [](tree *definition) { return get_nnf(definition, 1); });
}

// Between two sweeps of the pipeline only stages (which say so), the
// simplification (which forgets the order of every list it rewrites) and
// pure-literal elimination (which reports its rewrites) change the tree, so
// the sweeps go on from what the last one knew.
static void propagation_sweep() {
  sweep();
  print_out("CONSTANT PROPAGATION");
}

// The simplification tells the sweeps which lists it changed, and they tell
// it which subtrees they changed: both go on from what they knew.
static void simplification() {
  root = simplify_round(root);
  print_out("SIMPLIFICATION");
}

static void pure_literals() {
  if (!ple) return;
  do_ple();
  print_out("PLE");
}

// A group without partners has its merged operand copied and the copy
// deleted at once. That leaves nothing behind but cleared cells in the
// position lists of the constants it holds, which the symbol table report
// shows; a formula without constants is spared the copy, whose cost is the
// size of the operand, at every level of a nested chain. Set for the prenex
// stages; false while unknown.
static bool constants_occur = true;

static bool has_live_constant() {
  for (uint32_t value : {TRUE_INDEX, FALSE_INDEX}) {
    const p_node *entry = find_prop(value);
    if (!entry) continue;
    for (const position *cell = entry->constant_positions; cell; cell = cell->next)
      if (cell->node) return true;
  }
  return false;
}

static tree *prenex_stage(tree *root) {
  constants_occur = has_live_constant();
  tree *result = get_prenex(root);
  constants_occur = true;
  return result;
}

// Prenex passes repeat until one of them adds no step.
static void prenex_passes(bool simplifying) {
  uint32_t noted = numprenex;
  for (;;) {
    stage(prenex_stage(root), "PRENEX");
    if (simplifying) {
      simplification();
      propagation_sweep();
    }
    if (numprenex <= noted) return;
    noted = numprenex;
  }
}

// The passes that run once, in the first simplifying cycle.
static void first_cycle_passes() {
  stage(nnf_stage(), "NNF");
  simplification();
  propagation_sweep();
  if (antiprenex == 1) {
    stage(conjoin_definitions(get_antiprenex(root), nullptr), "ANTIPRENEX");
    simplification();
    propagation_sweep();
  }
  if (prenex == 1) prenex_passes(true);
}

// Cycles of constant propagation (and simplification) while the count of
// simplification steps grows. Returns true when the formula is finished,
// false when the final normal form is still to be computed (no -simp).
static bool simplification_cycles() {
  uint32_t baseline = numsimp;
  bool first_cycle = true;
  pure_literals();
  for (;;) {
    propagation_sweep();
    if (simp) {
      if (first_cycle) first_cycle_passes();
      simplification();
      propagation_sweep();
      first_cycle = false;
    }
    if (numsimp <= baseline) return !first_cycle;
    baseline = numsimp;
    pure_literals();
  }
}

tree *input_preprocessing(tree *t) {
  root = t;
  forget_list_order();
  forget_constant_cells();
  simp_forget(root);
  defining = define_copies;
  if (!(ple || simp) || !simplification_cycles()) {
    stage(nnf_stage(), "NNF");
    if (antiprenex == 1) stage(conjoin_definitions(get_antiprenex(root), nullptr), "ANTIPRENEX");
    if (prenex == 1) prenex_passes(false);
  }
  defining = false;
  return root;
}

// ---------------------------------------------------------------- prenex and anti-prenex

// Prenex pulls temporal operators outwards and merges operands that share
// them; anti-prenex pushes them inwards over the connectives. Both work on a
// formula in negation normal form and count their rewrites in numprenex.

static void sort_and_rehash(tree *node) {
  sort_formulalist(&node->operands);
  node->operands->hash = hash_list(node->operands);
  node->index = hash_tree(node);
}

// ---------------------------------------------------------------- prenex

// The transformed `operand` takes the cell at `link` in the list of `node`;
// when it has the node's own operator, its operands are spliced in its place.
// Returns the link after what was put there.
static formulalist **take_operand(tree *node, formulalist **link, tree *operand) {
  formulalist *cell = *link;
  cell->formula = operand;
  if (operand->op != node->op || !operand->operands) return &cell->next;
  formulalist *tail = operand->operands;
  while (tail->next) tail = tail->next;
  tail->next = cell->next;
  *link = operand->operands;
  free_node(operand);
  free_cell(cell);
  return &tail->next;
}

// Transforms every operand, in list order.
static void prenex_operands(tree *node) {
  for (formulalist **link = &node->operands; *link;)
    link = take_operand(node, link, get_prenex((*link)->formula));
}

// □a1 ∧ … ∧ □an becomes □(a1 ∧ … ∧ an) over the run of `modal` operands of
// the sorted list (◇ over a disjunction, dually).
static void merge_modal_run(tree *node, uint32_t modal) {
  formulalist *run = node->operands;
  while (run && run->formula->op != modal) run = run->next;
  if (!run || !run->next || run->next->formula->op != modal) return;
  formulalist *collected = nullptr;
  formulalist **tail = &collected;
  formulalist *cell = run;
  while (cell && cell->formula->op == modal) {
    tree *wrapper = cell->formula;
    *tail = new_cell(wrapper->first, nullptr);
    tail = &(*tail)->next;
    free_node(wrapper);
    formulalist *next = cell->next;
    if (cell != run) free_cell(cell);
    cell = next;
  }
  run->next = cell;
  tree *inner = get_prenex(create_tree(node->op, nullptr, nullptr, collected));
  tree *merged = update_parent(create_tree(modal, inner, nullptr, nullptr));
  merged->parent = node;
  run->formula = merged;
  numprenex++;
}

// (a1 U b) ∧ … ∧ (an U b) becomes (a1 ∧ … ∧ an) U b, for partners sharing
// their right operand in a conjunction; dually a U (b1 ∨ … ∨ bn) for
// partners sharing their left operand in a disjunction.
static void merge_binary(tree *node, uint32_t w) {
  sort_and_rehash(node);
  const bool conjunction = node->op == TAND;
  auto shared = [conjunction](tree *t) { return conjunction ? t->second : t->first; };
  auto merged = [conjunction](tree *t) -> tree *& { return conjunction ? t->first : t->second; };

  // Group the w-operands by equal shared operand; a group's leader comes
  // first in list order and claims every later equal operand.
  struct group {
    formulalist *leader;
    std::vector<formulalist *> partners;
  };
  std::vector<group> groups;
  std::unordered_map<uint64_t, std::vector<size_t>> by_key;
  for (formulalist *cell = node->operands; cell; cell = cell->next) {
    if (cell->formula->op != w) continue;
    tree *operand = shared(cell->formula);
    std::vector<size_t> &candidates = by_key[order_key(operand)];
    size_t found = groups.size();
    for (size_t g : candidates)
      if (same_tree(operand, shared(groups[g].leader->formula))) {
        found = g;
        break;
      }
    if (found == groups.size()) {
      candidates.push_back(groups.size());
      groups.push_back(group{cell, {}});
    } else {
      groups[found].partners.push_back(cell);
    }
  }
  if (groups.empty()) return;

  std::unordered_set<formulalist *> leaving;
  for (group &g : groups) {
    tree *leader = g.leader->formula;
    if (g.partners.empty() && !constants_occur) continue;
    formulalist *copies = new_cell(copy_tree(merged(leader), 1), nullptr);
    for (formulalist *partner : g.partners) {
      copies = new_cell(copy_tree(merged(partner->formula), 1), copies);
      leaving.insert(partner);
    }
    if (g.partners.empty()) {
      delete_list(copies);
      continue;
    }
    sort_formulalist(&copies);
    delete_tree(merged(leader));
    merged(leader) = create_tree(node->op, nullptr, nullptr, copies);
    merged(leader)->parent = leader;
    hash_tree(leader);
    numprenex++;
  }
  if (leaving.empty()) return;
  formulalist **link = &node->operands;
  while (*link) {
    formulalist *cell = *link;
    if (leaving.count(cell)) {
      *link = cell->next;
      delete_tree(cell->formula);
      free_cell(cell);
    } else {
      link = &cell->next;
    }
  }
  hash_tree(node);
}

// The work on a list whose operands are transformed and spliced in.
static tree *merge_operands(tree *node) {
  sort_and_rehash(node);
  merge_modal_run(node, node->op == TAND ? TALWAYS : TSOMETIME);
  merge_binary(node, TUNTIL);
  merge_binary(node, TUNLESS);
  if (node->operands && !node->operands->next) replace_parent(node, node->operands->formula);
  if (node->operands) sort_and_rehash(node);
  return finish_node(node);
}

// ---- chains over literals

// Negation normal form makes x0 → (x1 → …) into ¬x0 ∨ (¬x1 ∨ (…)): a list
// whose operands are literals but for one list of the same operator, which
// is again such a list, down to a level of another shape (the bottom).
// Level by level, prenex would sort, hash and scan the whole list spliced in
// from below at every level of the chain. A literal is its own prenex form,
// and a level whose own operands are literals has nothing to merge but what
// the level below brings, which is merged already. So the chain's operands
// are gathered once and sorted once: a stable sort of each level's list
// with the level below spliced in is, all the way up, the stable sort of
// the operands in the order the splices give.

struct chain_level {
  tree *node;
  formulalist *link;   // the cell of the level below
  formulalist *after;  // the operands after it in the sorted list
};

// The one operand that continues a chain below `node`, or null when the
// level is not a chain level.
static formulalist *chain_link(tree *node) {
  formulalist *link = nullptr;
  for (formulalist *cell = node->operands; cell; cell = cell->next) {
    tree *operand = cell->formula;
    if (operand->op == node->op && operand->operands) {
      if (link) return nullptr;
      link = cell;
    } else if (!is_literal(operand)) {
      return nullptr;
    }
  }
  return link;
}

static bool is_until_or_unless(const tree *t) { return t->op == TUNTIL || t->op == TUNLESS; }

// Whether a list from the bottom, spliced into the levels above, would make
// merge_binary copy operands there: a group without partners is copied when
// constants occur (see constants_occur).
static bool splices_binary(const tree *chain, const tree *bottom) {
  if (!constants_occur) return false;
  if (bottom->op != chain->op || !bottom->operands) return is_until_or_unless(bottom);
  for (const formulalist *cell = bottom->operands; cell; cell = cell->next)
    if (is_until_or_unless(cell->formula)) return true;
  return false;
}

// Each level in turn, from the bottom up, as prenex_list does it.
static tree *climb_by_levels(const std::vector<chain_level> &levels, tree *result) {
  for (size_t j = levels.size(); j-- > 0;) {
    tree *node = levels[j].node;
    formulalist **link = &node->operands;
    while (*link != levels[j].link) link = &(*link)->next;
    take_operand(node, link, result);
    result = merge_operands(node);
  }
  return result;
}

static void append_run(formulalist **&tail, formulalist *from, const formulalist *to) {
  while (from != to) {
    *tail = from;
    tail = &from->next;
    from = from->next;
  }
}

// The whole chain at once: the operands before each level's link from the
// top down, the bottom's, then those after each link from the bottom up.
// Records are released in the order the levels would release them.
static tree *climb_at_once(const std::vector<chain_level> &levels, tree *result) {
  tree *top = levels.front().node;
  formulalist *gathered = nullptr;
  formulalist **tail = &gathered;
  for (const chain_level &level : levels) append_run(tail, level.node->operands, level.link);
  formulalist *last = levels.back().link;
  const bool spliced = result->op == top->op && result->operands;
  if (spliced) {
    append_run(tail, result->operands, nullptr);
  } else {
    last->formula = result;
    append_run(tail, last, last->next);
  }
  for (size_t j = levels.size(); j-- > 0;) append_run(tail, levels[j].after, nullptr);
  *tail = nullptr;
  if (spliced) {
    free_node(result);
    free_cell(last);
  }
  for (size_t j = levels.size() - 1; j-- > 0;) {
    free_node(levels[j + 1].node);
    free_cell(levels[j].link);
  }
  top->operands = gathered;
  return merge_operands(top);
}

static tree *prenex_chain(tree *node, formulalist *link) {
  std::vector<chain_level> levels;
  while (link) {
    levels.push_back(chain_level{node, link, link->next});
    node = link->formula;
    sort_formulalist(&node->operands);
    link = chain_link(node);
  }
  prenex_operands(node);
  tree *bottom = merge_operands(node);
  const tree *top = levels.front().node;
  if (splices_binary(top, bottom)) return climb_by_levels(levels, bottom);
  return climb_at_once(levels, bottom);
}

static tree *prenex_list(tree *node) {
  sort_formulalist(&node->operands);
  if (formulalist *link = chain_link(node)) return prenex_chain(node, link);
  prenex_operands(node);
  return merge_operands(node);
}

// ○a U ○b becomes ○(a U b); the same for unless.
static void pull_next_out(tree *node) {
  replace_parent(node->first, node->first->first);
  replace_parent(node->second, node->second->first);
  tree *inner = create_tree(node->op, node->first, node->second, nullptr);
  inner->parent = node;
  node->op = TNEXT;
  node->first = inner;
  node->second = nullptr;
}

tree *get_prenex(tree *node) {
  if (!node) return nullptr;
  switch (node->op) {
    case CONSTANT:
    case PROPOSITION:
      return finish_node(node);
    case TNOT:
      if (is_literal(node)) return node;
      fputs("\n Error. Prenex. Negation.", stdout);
      return finish_node(node);
    case TNEXT:
    case TALWAYS:
    case TSOMETIME:
      node->first = get_prenex(node->first);
      return finish_node(node);
    case TUNTIL:
    case TUNLESS:
      node->first = get_prenex(node->first);
      node->second = get_prenex(node->second);
      if (node->first->op == TNEXT && node->second->op == TNEXT) pull_next_out(node);
      return finish_node(node);
    // Past operators: nothing moves across them.
    case TYESTERDAY:
    case TWEAK_YESTERDAY:
    case TONCE:
    case THISTORICALLY:
    case TSINCE:
    case TTRIGGERED:
      node->first = get_prenex(node->first);
      node->second = get_prenex(node->second);
      return finish_node(node);
    case TAND:
    case TOR:
      return prenex_list(node);
    default:
      printf("\n Unknown Operator. In prenex. node->op, node->index, node: %d, %d, %p",
             (int)node->op, (int)node->index, (void *)node);
      return finish_node(node);
  }
}

// ---------------------------------------------------------------- anti-prenex

static tree *settle(tree *node);

// The node's operand, a conjunction or disjunction, gives its operands to
// the node, each wrapped in a new node of the operator `wrapper`.
static void distribute_unary(tree *node, uint32_t wrapper) {
  tree *inner = node->first;
  for (formulalist *cell = inner->operands; cell; cell = cell->next)
    cell->formula = create_tree(wrapper, cell->formula, nullptr, nullptr);
  node->op = inner->op;
  node->operands = inner->operands;
  node->first = nullptr;
  free_node(inner);
}

// (a1 ∧ … ∧ an) U b becomes (a1 U b) ∧ … ∧ (an U b) when `left` is set;
// a U (b1 ∨ … ∨ bn) becomes (a U b1) ∨ … ∨ (a U bn) otherwise. The operand
// written n times is copied; when definitions are made and it is not a
// literal, a fresh proposition d defined by d → b (or d → a) is copied
// instead.
static void distribute_binary(tree *node, bool left) {
  tree *list_node = left ? node->first : node->second;
  tree *&shared = left ? node->second : node->first;
  if (defining && !is_literal(shared) && list_node->operands && list_node->operands->next)
    shared = define_positive(shared, shared->polarity);
  tree *other = shared;
  for (formulalist *cell = list_node->operands; cell; cell = cell->next) {
    tree *copy = copy_tree(other, 1);
    cell->formula = left ? create_tree(node->op, cell->formula, copy, nullptr)
                         : create_tree(node->op, copy, cell->formula, nullptr);
  }
  node->op = list_node->op;
  node->operands = list_node->operands;
  node->first = nullptr;
  node->second = nullptr;
  free_node(list_node);
  delete_tree(other);
}

// Settles every operand of a node rewritten into a conjunction or
// disjunction, in list order.
static tree *settle_operands(tree *node) {
  for (formulalist *cell = node->operands; cell; cell = cell->next)
    cell->formula = settle(cell->formula);
  return finish_node(node);
}

// Applies the rewrite rules at a node whose operands are already in
// anti-prenex form, each under its law. Only the pieces a rewrite creates
// need another look: the untouched subtrees below them are already in form,
// so transforming them again would change nothing.
static tree *settle(tree *node) {
  tree *operand = node->first;
  switch (node->op) {
    case TALWAYS:
    case TSOMETIME:
      // □(a1 ∧ … ∧ an) = □a1 ∧ … ∧ □an,  ◇(a1 ∨ … ∨ an) = ◇a1 ∨ … ∨ ◇an
      if (operand->op != (node->op == TALWAYS ? TAND : TOR)) break;
      distribute_unary(node, node->op);
      numprenex++;
      return settle_operands(node);
    case TNEXT:
      // ○(a1 ∧ … ∧ an) = ○a1 ∧ … ∧ ○an,  ○(a1 ∨ … ∨ an) = ○a1 ∨ … ∨ ○an
      if (operand->op == TAND || operand->op == TOR) {
        distribute_unary(node, TNEXT);
        numprenex++;
        return settle_operands(node);
      }
      // ○□a = □○a,  ○◇a = ◇○a
      if (operand->op == TALWAYS || operand->op == TSOMETIME) {
        node->op = operand->op;
        operand->op = TNEXT;
        hash_tree(operand);
        hash_tree(node);
        numprenex++;
        node->first = settle(operand);
        return settle(node);
      }
      // ○(a U b) = ○a U ○b,  ○(a W b) = ○a W ○b
      if (operand->op == TUNTIL || operand->op == TUNLESS) {
        operand->first = create_tree(TNEXT, operand->first, nullptr, nullptr);
        operand->second = create_tree(TNEXT, operand->second, nullptr, nullptr);
        hash_tree(operand);
        replace_parent(node, operand);
        numprenex++;
        node->first = settle(node->first);
        node->second = settle(node->second);
        return settle(node);
      }
      break;
    case TUNTIL:
    case TUNLESS:
      // (a1 ∧ … ∧ an) U b = (a1 U b) ∧ … ∧ (an U b),
      // a U (b1 ∨ … ∨ bn) = (a U b1) ∨ … ∨ (a U bn); the same for W
      if (operand->op == TAND) {
        distribute_binary(node, true);
      } else if (node->second->op == TOR) {
        distribute_binary(node, false);
      } else {
        break;
      }
      numprenex++;
      return settle_operands(node);
    default:
      break;
  }
  return finish_node(node);
}

tree *get_antiprenex(tree *node) {
  if (!node) return nullptr;
  switch (node->op) {
    case CONSTANT:
    case PROPOSITION:
    case TNOT:
      return finish_node(node);
    case TAND:
    case TOR:
      for (formulalist *cell = node->operands; cell; cell = cell->next)
        cell->formula = get_antiprenex(cell->formula);
      return finish_node(node);
    case TNEXT:
    case TALWAYS:
    case TSOMETIME:
      node->first = get_antiprenex(node->first);
      return settle(node);
    case TUNTIL:
    case TUNLESS:
      node->first = get_antiprenex(node->first);
      node->second = get_antiprenex(node->second);
      return settle(node);
    // Past operators: nothing moves across them.
    case TYESTERDAY:
    case TWEAK_YESTERDAY:
    case TONCE:
    case THISTORICALLY:
    case TSINCE:
    case TTRIGGERED:
      node->first = get_antiprenex(node->first);
      node->second = get_antiprenex(node->second);
      return finish_node(node);
    default:
      printf("Unknown operator, antiprenex, op: %u", node->op);
      return finish_node(node);
  }
}

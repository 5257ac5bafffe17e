// Prenex: temporal operators pulled outwards, and the operands of a
// conjunction or disjunction that share them merged. Works on a formula in
// negation normal form and counts its rewrites in numprenex.
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sepnf.h"

// A group without partners has its merged operand copied and the copy
// deleted at once. That leaves nothing behind but cleared cells in the
// position lists of the constants it holds, which the symbol table report
// shows; a formula without constants is spared the copy, whose cost is the
// size of the operand, at every level of a nested chain. Set for a pass over
// the whole formula; true, which is always safe, while unknown.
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

static void sort_and_rehash(tree *node) {
  sort_formulalist(&node->operands);
  node->operands->hash = hash_list(node->operands);
  node->index = hash_tree(node);
}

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

// Operands are brought to prenex form bottom up. No operator moves across
// a temporal operator without a law here (past ones, for instance): its
// operands are done and the node is finished as it stands. A connective
// other than negation, conjunction and disjunction cannot be met here.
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
    case TAND:
    case TOR:
      return prenex_list(node);
    default:
      if (time_of(node->op) == BOOLEAN) {
        printf("\n Unknown Operator. In prenex. node->op, node->index, node: %d, %d, %p",
               (int)node->op, (int)node->index, (void *)node);
        return finish_node(node);
      }
      node->first = get_prenex(node->first);
      node->second = get_prenex(node->second);
      if ((node->op == TUNTIL || node->op == TUNLESS) && node->first->op == TNEXT &&
          node->second->op == TNEXT)
        pull_next_out(node);
      return finish_node(node);
  }
}


tree *prenex_whole_formula(tree *formula) {
  constants_occur = has_live_constant();
  tree *result = get_prenex(formula);
  constants_occur = true;
  return result;
}

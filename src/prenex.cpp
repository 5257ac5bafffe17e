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

// The operand of an until or unless that merge_binary groups by in a list
// of `op`.
static tree *shared_operand(const tree *t, uint32_t op) { return op == TAND ? t->second : t->first; }

// (a1 U b) ∧ … ∧ (an U b) becomes (a1 ∧ … ∧ an) U b, for partners sharing
// their right operand in a conjunction; dually a U (b1 ∨ … ∨ bn) for
// partners sharing their left operand in a disjunction.
static void merge_binary(tree *node, uint32_t w) {
  sort_and_rehash(node);
  const bool conjunction = node->op == TAND;
  auto shared = [node](const tree *t) { return shared_operand(t, node->op); };
  auto merged = [conjunction](tree *t) -> tree *& { return conjunction ? t->first : t->second; };

  // Group the w-operands by equal shared operand; a group's leader comes
  // first in list order and claims every later equal operand.
  struct group {
    formulalist *leader;
    std::vector<formulalist *> partners;
  };
  // The first group of each key; the groups of a key that several distinct
  // shared operands have are found by fingerprint (see lookup_seed).
  std::vector<group> groups;
  std::unordered_map<uint64_t, size_t, lookup_hasher> by_key;
  std::unordered_map<uint64_t, std::vector<size_t>> crowds;
  std::unordered_set<uint64_t, lookup_hasher> crowded;
  auto same_group = [&](tree *operand, size_t g) {
    return same_tree(operand, shared(groups[g].leader->formula));
  };
  for (formulalist *cell = node->operands; cell; cell = cell->next) {
    if (cell->formula->op != w) continue;
    tree *operand = shared(cell->formula);
    auto [first, fresh] = by_key.emplace(order_key(operand), groups.size());
    size_t found = groups.size();
    if (!fresh && same_group(operand, first->second)) {
      found = first->second;
    } else if (!fresh) {
      if (crowded.insert(first->first).second)
        crowds[fingerprint(shared(groups[first->second].leader->formula))].push_back(first->second);
      std::vector<size_t> &crowd = crowds[fingerprint(operand)];
      for (size_t g : crowd)
        if (same_group(operand, g)) {
          found = g;
          break;
        }
      if (found == groups.size()) crowd.push_back(groups.size());
    }
    if (found == groups.size())
      groups.push_back(group{cell, {}});
    else
      groups[found].partners.push_back(cell);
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

// ---- chains

// Negation normal form makes x0 → (x1 → …) into ¬x0 ∨ (¬x1 ∨ (…)): a list
// whose operands are simple but for one list of the same operator, which is
// again such a list, down to a level of another shape (the bottom). Simple
// operands are literals and temporal operators over literals, each its own
// prenex form. Level by level, prenex would sort, hash and scan the whole
// list spliced in from below at every level of the chain, and merge again
// the modal operand that the levels below merged. So the chain's operands
// are gathered once and merged and sorted once where that gives what the
// levels give (see climbs_at_once): a stable sort of each level's list with
// the level below spliced in is, all the way up, the stable sort of the
// operands in the order the splices give.

struct chain_level {
  tree *node;
  formulalist *link;   // the cell of the level below
  formulalist *after;  // the operands after it in the sorted list
  size_t modals;       // its own operands of the list's modal operator
};

// A literal that is one proposition or constant, negated at most once:
// distinct ones have distinct order keys.
static bool is_plain_literal(const tree *t) {
  if (t->op == TNOT) t = t->first;
  return t->op == PROPOSITION || t->op == CONSTANT;
}

// A list of literals, whose prenex form is the same list sorted.
static bool is_literal_list(const tree *t) {
  if ((t->op != TAND && t->op != TOR) || !t->operands) return false;
  for (const formulalist *cell = t->operands; cell; cell = cell->next)
    if (!is_literal(cell->formula)) return false;
  return true;
}

// An operand whose prenex form costs no more than its size and takes
// nothing from the rest of the formula: a literal, or a temporal operator
// over plain literals (no next to pull out of an until). The operand that
// an until or unless does not share in a list (see merge_binary) may be a
// list of literals, as negation normal form writes ¬(a U b) as ¬b W (¬a ∧
// ¬b).
static bool is_simple_operand(const tree *t, uint32_t op) {
  if (is_literal(t)) return true;
  switch (t->op) {
    case TUNTIL:
    case TUNLESS: {
      const tree *merged = op == TAND ? t->first : t->second;
      return is_plain_literal(shared_operand(t, op)) &&
             (is_plain_literal(merged) || is_literal_list(merged));
    }
    case TNEXT:
    case TALWAYS:
    case TSOMETIME:
    case TYESTERDAY:
    case TWEAK_YESTERDAY:
    case TONCE:
    case THISTORICALLY:
    case TSINCE:
    case TTRIGGERED:
      return !t->operands && is_plain_literal(t->first) && (!t->second || is_plain_literal(t->second));
    default:
      return false;
  }
}

// The one operand that continues a chain below `node`, or null when the
// level is not a chain level.
static formulalist *chain_link(tree *node) {
  formulalist *link = nullptr;
  for (formulalist *cell = node->operands; cell; cell = cell->next) {
    tree *operand = cell->formula;
    if (operand->op == node->op && operand->operands) {
      if (link) return nullptr;
      link = cell;
    } else if (!is_simple_operand(operand, node->op)) {
      return nullptr;
    }
  }
  return link;
}

static bool is_until_or_unless(const tree *t) { return t->op == TUNTIL || t->op == TUNLESS; }

static uint32_t modal_of(const tree *list) { return list->op == TAND ? TALWAYS : TSOMETIME; }

// What merge_binary would group in a chain: the shared operands of its
// untils and unlesses, by order key and operator, where they are plain
// literals (a shared operand of another shape is one the bottom merged, so
// no literal equals it).
struct binary_keys {
  std::unordered_set<uint64_t, lookup_hasher> seen;
  bool any = false;
  bool repeated = false;
  void add(const tree *t, uint32_t op) {
    if (!is_until_or_unless(t)) return;
    any = true;
    const tree *shared = shared_operand(t, op);
    if (!is_plain_literal(shared)) return;
    const uint64_t unless_bit = uint64_t(t->op == TUNLESS) << 63;
    if (!seen.insert(order_key(shared) | unless_bit).second) repeated = true;
  }
};

// A modal operand's operand that merging leaves as it is, however often:
// a plain literal, or a list of the chain's operator over plain literals.
static bool holds_literals(const tree *inner, uint32_t op) {
  if (is_plain_literal(inner)) return true;
  if (inner->op != op) return false;
  for (const formulalist *cell = inner->operands; cell; cell = cell->next)
    if (!is_plain_literal(cell->formula)) return false;
  return true;
}

// Whether merging the gathered operands once gives what the levels give
// from the bottom's result up. The levels' own modal operands are over
// plain literals, and so, where any of them meets it, must be the bottom's:
// level by level each merge takes the modal operands' operands into one
// sorted list of literals, as merging them all at once does. No until or
// unless may find a partner: level by level, each level's merge would nest
// the merged operands of the level below in a list of its own. And where
// constants occur, every level copies the merged operands of all its untils
// and unlesses (see constants_occur), which only the levels do.
static bool climbs_at_once(const tree *top, const tree *bottom, binary_keys &keys, bool own_modals) {
  const uint32_t op = top->op, modal = modal_of(top);
  const bool spliced = bottom->op == op && bottom->operands;
  auto inspect = [&](const tree *operand) {
    keys.add(operand, op);
    return operand->op != modal || !own_modals || holds_literals(operand->first, op);
  };
  if (spliced) {
    for (const formulalist *cell = bottom->operands; cell; cell = cell->next)
      if (!inspect(cell->formula)) return false;
  } else if (!inspect(bottom)) {
    return false;
  }
  return !keys.repeated && !(keys.any && constants_occur);
}

// Whether the bottom's result brings a modal operand to the level above.
static bool brings_modal(const tree *top, const tree *bottom) {
  const uint32_t modal = modal_of(top);
  if (bottom->op == modal) return true;
  if (bottom->op != top->op || !bottom->operands) return false;
  for (const formulalist *cell = bottom->operands; cell; cell = cell->next)
    if (cell->formula->op == modal) return true;
  return false;
}

// The modal merges the levels would count: one at every level whose own
// modal operands and the one from below are two or more. Merging at once
// counts one where there are two or more in all.
static uint32_t modal_merges_by_levels(const std::vector<chain_level> &levels, bool from_below) {
  uint32_t merges = 0;
  for (size_t j = levels.size(); j-- > 0;) {
    if (levels[j].modals + from_below >= 2) merges++;
    from_below = from_below || levels[j].modals > 0;
  }
  return merges;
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

// A level's own operands in their prenex form (themselves, but for the
// stored hashes and parent links that get_prenex sets), counting its modal
// ones and gathering the keys of its untils and unlesses.
static size_t take_own_operands(tree *node, const formulalist *link, binary_keys &keys) {
  const uint32_t modal = modal_of(node);
  size_t modals = 0;
  for (formulalist *cell = node->operands; cell; cell = cell->next) {
    if (cell == link || is_literal(cell->formula)) continue;
    cell->formula = get_prenex(cell->formula);
    if (cell->formula->op == modal) modals++;
    keys.add(cell->formula, node->op);
  }
  return modals;
}

static tree *prenex_chain(tree *node, formulalist *link) {
  std::vector<chain_level> levels;
  binary_keys keys;
  size_t own_modals = 0;
  while (link) {
    const size_t modals = take_own_operands(node, link, keys);
    own_modals += modals;
    levels.push_back(chain_level{node, link, link->next, modals});
    node = link->formula;
    sort_formulalist(&node->operands);
    link = chain_link(node);
  }
  prenex_operands(node);
  tree *bottom = merge_operands(node);
  const tree *top = levels.front().node;
  if (!climbs_at_once(top, bottom, keys, own_modals > 0)) return climb_by_levels(levels, bottom);
  const bool from_below = brings_modal(top, bottom);
  const uint32_t merges = modal_merges_by_levels(levels, from_below);
  numprenex += merges - (own_modals + from_below >= 2);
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
      if (is_until_or_unless(node) && node->first->op == TNEXT && node->second->op == TNEXT)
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

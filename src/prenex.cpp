// Prenex and anti-prenex transformations of a formula in negation normal
// form. Prenex pulls temporal operators outwards and merges operands that
// share them; anti-prenex pushes them inwards over the connectives. Both
// count their rewrites in numprenex.
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sepnf.h"

static tree *finish(tree *node) {
  update_parent(node);
  node->index = hash_tree(node);
  return node;
}

static void sort_operands(tree *node) {
  sort_formulalist(&node->operands);
  node->operands->hash = hash_list(node->operands);
  node->index = hash_tree(node);
}

// ---------------------------------------------------------------- prenex

// Transforms every operand; an operand that comes back with the node's own
// operator has its operands spliced in its place.
static void prenex_operands(tree *node) {
  formulalist **link = &node->operands;
  while (*link) {
    formulalist *cell = *link;
    tree *operand = get_prenex(cell->formula);
    cell->formula = operand;
    if (operand->op != node->op || !operand->operands) {
      link = &cell->next;
      continue;
    }
    formulalist *tail = operand->operands;
    while (tail->next) tail = tail->next;
    tail->next = cell->next;
    *link = operand->operands;
    free(operand);
    free(cell);
    link = &tail->next;
  }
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
    free(wrapper);
    formulalist *next = cell->next;
    if (cell != run) free(cell);
    cell = next;
  }
  run->next = cell;
  tree *inner = get_prenex(create_tree(node->op, nullptr, nullptr, collected));
  tree *merged = update_parent(create_tree(modal, inner, nullptr, nullptr));
  merged->parent = node;
  run->formula = merged;
  numprenex++;
}

static uint64_t key_of(const tree *t) { return (uint64_t(t->op) << 32) | t->index; }

// (a1 U b) ∧ … ∧ (an U b) becomes (a1 ∧ … ∧ an) U b, for partners sharing
// their right operand in a conjunction; dually a U (b1 ∨ … ∨ bn) for
// partners sharing their left operand in a disjunction.
static void merge_binary(tree *node, uint32_t w) {
  sort_operands(node);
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
    std::vector<size_t> &candidates = by_key[key_of(operand)];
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
      free(cell);
    } else {
      link = &cell->next;
    }
  }
  hash_tree(node);
}

static tree *prenex_list(tree *node) {
  sort_formulalist(&node->operands);
  prenex_operands(node);
  sort_operands(node);
  merge_modal_run(node, node->op == TAND ? TALWAYS : TSOMETIME);
  merge_binary(node, TUNTIL);
  merge_binary(node, TUNLESS);
  if (node->operands && !node->operands->next) replace_parent(node, node->operands->formula);
  if (node->operands) sort_operands(node);
  return finish(node);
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
      return finish(node);
    case TNOT:
      if (is_literal(node)) return node;
      fputs("\n Error. Prenex. Negation.", stdout);
      return finish(node);
    case TNEXT:
    case TALWAYS:
    case TSOMETIME:
      node->first = get_prenex(node->first);
      return finish(node);
    case TUNTIL:
    case TUNLESS:
      node->first = get_prenex(node->first);
      node->second = get_prenex(node->second);
      if (node->first->op == TNEXT && node->second->op == TNEXT) pull_next_out(node);
      return finish(node);
    case TAND:
    case TOR:
      return prenex_list(node);
    default:
      printf("\n Unknown Operator. In prenex. node->op, node->index, node: %d, %d, %p",
             (int)node->op, (int)node->index, (void *)node);
      return finish(node);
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
  free(inner);
}

// (a1 ∧ … ∧ an) U b becomes (a1 U b) ∧ … ∧ (an U b) when `left` is set;
// a U (b1 ∨ … ∨ bn) becomes (a U b1) ∨ … ∨ (a U bn) otherwise.
static void distribute_binary(tree *node, bool left) {
  tree *list_node = left ? node->first : node->second;
  tree *other = left ? node->second : node->first;
  for (formulalist *cell = list_node->operands; cell; cell = cell->next) {
    tree *copy = copy_tree(other, 1);
    cell->formula = left ? create_tree(node->op, cell->formula, copy, nullptr)
                         : create_tree(node->op, copy, cell->formula, nullptr);
  }
  node->op = list_node->op;
  node->operands = list_node->operands;
  node->first = nullptr;
  node->second = nullptr;
  free(list_node);
  delete_tree(other);
}

// Settles every operand of a node rewritten into a conjunction or
// disjunction, in list order.
static tree *settle_operands(tree *node) {
  for (formulalist *cell = node->operands; cell; cell = cell->next)
    cell->formula = settle(cell->formula);
  return finish(node);
}

// Applies the rewrite rules at a node whose operands are already in
// anti-prenex form. Only the pieces a rewrite creates need another look:
// the untouched subtrees below them are already in form, so transforming
// them again would change nothing.
static tree *settle(tree *node) {
  tree *operand = node->first;
  switch (node->op) {
    case TALWAYS:
    case TSOMETIME:
      if (operand->op != (node->op == TALWAYS ? TAND : TOR)) break;
      distribute_unary(node, node->op);
      numprenex++;
      return settle_operands(node);
    case TNEXT:
      if (operand->op == TAND || operand->op == TOR) {
        distribute_unary(node, TNEXT);
        numprenex++;
        return settle_operands(node);
      }
      if (operand->op == TALWAYS || operand->op == TSOMETIME) {
        node->op = operand->op;
        operand->op = TNEXT;
        hash_tree(operand);
        hash_tree(node);
        numprenex++;
        node->first = settle(operand);
        return settle(node);
      }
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
  return finish(node);
}

tree *get_antiprenex(tree *node) {
  if (!node) return nullptr;
  switch (node->op) {
    case CONSTANT:
    case PROPOSITION:
    case TNOT:
      return finish(node);
    case TAND:
    case TOR:
      for (formulalist *cell = node->operands; cell; cell = cell->next)
        cell->formula = get_antiprenex(cell->formula);
      return finish(node);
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
    default:
      printf("Unknown operator, antiprenex, op: %u", node->op);
      return finish(node);
  }
}

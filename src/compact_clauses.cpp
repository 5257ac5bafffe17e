// The compact clause set: each clause finished as soon as it is emitted and
// kept as a few words (see compact_clause_set), its tree released.
#include "sepnf.h"

#include <algorithm>

compact_clause_set compact_set;

// ---------------------------------------------------------------- words

// Words for one clause record at the end of the newest block, which a new
// block replaces when they do not fit. The first block is small and each
// new one twice the last, up to a few megabytes.
uint32_t *new_clause_words(size_t count) {
  clause_block *block = compact_set.newest;
  if (!block || block->capacity - block->used < count) {
    const size_t first_words = size_t(1) << 14, last_words = size_t(1) << 19;
    const size_t words = block ? std::min(2 * block->capacity, last_words) : first_words;
    block = static_cast<clause_block *>(safe_malloc(sizeof(clause_block)));
    block->capacity = std::max(count, words);
    block->words = static_cast<uint32_t *>(large_block(block->capacity * sizeof(uint32_t)));
    block->used = 0;
    block->older = compact_set.newest;
    compact_set.newest = block;
  }
  uint32_t *words = block->words + block->used;
  block->used += count;
  return words;
}

void give_back_clause_words(size_t count) { compact_set.newest->used -= count; }

// Between the formulas of a list: the clauses go, and the blocks but the
// oldest.
void release_compact_set() {
  for (tree *clause : compact_set.trees) release_tree(clause);
  compact_set.trees.clear();
  // The oldest block stays, empty, for the next run.
  while (clause_block *block = compact_set.newest) {
    if (!block->older) {
      block->used = 0;
      break;
    }
    compact_set.newest = block->older;
    free(block->words);
    free(block);
  }
  compact_set.root = nullptr;
}

// ---------------------------------------------------------------- clauses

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

// A clause joins the clause set, finished as get_disjunctions would finish
// it; the words then stand for it, and its tree, whose occurrences no report
// shows any more, is deleted.
void keep_compact_clause(tree *clause) {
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

// Unit tests of the memory unit: every kind of record in SEPNF_RECORD_KINDS
// goes back to where it came from and comes out zeroed, the pools hand out
// released records newest first, and freeing a node keyed by a table makes
// the table forget it.
#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>
#include <vector>

#include "sepnf.h"

namespace {

constexpr bool kPooled = !SEPNF_ADDRESS_SANITIZER;  // else every record is its own allocation

template <class T>
void scribble(T *record) {
  memset(static_cast<void *>(record), 0xA5, sizeof(T));
  if constexpr (std::is_same_v<T, tree>) record->keyed = 0;  // not a key of any table
}

template <class T>
bool is_zero(const T *record) {
  static const T zero{};
  const void *zero_bytes = &zero;
  return memcmp(static_cast<const void *>(record), zero_bytes, sizeof(T)) == 0;
}

// A record given back is the next one taken, zeroed again.
template <class T>
void check_round_trip(T *(*take)(), void (*release)(T *)) {
  T *record = take();
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(is_zero(record));
  scribble(record);
  release(record);
  T *again = take();
  if (kPooled) {
    EXPECT_EQ(again, record);
  }
  EXPECT_TRUE(is_zero(again));
  release(again);
  release(nullptr);  // as free() would, releasing nothing is allowed
}

// Released records come back newest first, whatever the pool held before.
template <class T>
void check_reuse_order(T *(*take)(), void (*release)(T *)) {
  T *records[3] = {take(), take(), take()};
  for (T *record : records) release(record);
  T *taken[3] = {take(), take(), take()};
  if (kPooled) {
    EXPECT_EQ(taken[0], records[2]);
    EXPECT_EQ(taken[1], records[1]);
    EXPECT_EQ(taken[2], records[0]);
  }
  for (T *record : taken) release(record);
}

// Clause words: the words given back are the next ones taken, and words are
// taken one run after the other.
void check_block(uint32_t *(*take)(size_t), void (*give_back)(size_t)) {
  uint32_t *words = take(3);
  words[0] = words[1] = words[2] = 7;
  give_back(3);
  EXPECT_EQ(take(3), words);
  EXPECT_EQ(take(2), words + 3);
}

// Names: each copy holds its text, one after the other in the newest block;
// dropping the blocks frees every copy.
void check_block(char *(*keep)(const char *), void (*drop)()) {
  char *alpha = keep("alpha");
  char *beta = keep("beta");
  EXPECT_STREQ(alpha, "alpha");
  EXPECT_STREQ(beta, "beta");
  if (kPooled) {
    EXPECT_EQ(beta, alpha + sizeof "alpha");
  }
  release_name(alpha);
  release_name(beta);
  drop();
  char *gamma = keep("gamma");
  EXPECT_STREQ(gamma, "gamma");
  release_name(gamma);
  drop();
}

TEST(RecordKinds, EveryPooledKindRoundTripsAndReusesNewestFirst) {
#define CHECK_POOLED(type, take, release, owner)  \
  {                                               \
    SCOPED_TRACE(#type ", owned by " owner);      \
    check_round_trip<type>(take, release);        \
    check_reuse_order<type>(take, release);       \
  }
  SEPNF_RECORD_KINDS(CHECK_POOLED, SEPNF_NO_ROW)
#undef CHECK_POOLED
}

TEST(RecordKinds, EveryBlockKindGivesBackWhatItTook) {
#define CHECK_BLOCK(type, take, release, owner) \
  {                                             \
    SCOPED_TRACE(#type ", owned by " owner);    \
    check_block(take, release);                 \
  }
  SEPNF_RECORD_KINDS(SEPNF_NO_ROW, CHECK_BLOCK)
#undef CHECK_BLOCK
}

std::vector<tree *> forgotten;
void note_forgotten(tree *node) { forgotten.push_back(node); }

TEST(FreedNodes, OnlyAKeyedNodeIsForgottenAndOnlyOnce) {
  forgotten.clear();
  tree *keyed = new_tree();
  tree *plain = new_tree();
  key_node(keyed, note_forgotten);
  key_node(keyed, note_forgotten);  // a second key of the same table
  EXPECT_TRUE(keyed->keyed);
  free_node(plain);
  EXPECT_TRUE(forgotten.empty());
  free_node(keyed);
  EXPECT_EQ(forgotten, std::vector<tree *>{keyed});
  // The record comes back as a node no table has held.
  tree *again = new_tree();
  EXPECT_FALSE(again->keyed);
  free_node(again);
  EXPECT_EQ(forgotten.size(), 1u);
}

// Freeing a tree releases every node through free_node, so every table
// forgets the nodes of a whole formula it keyed.
TEST(FreedNodes, ReleasingATreeForgetsEveryKeyedNode) {
  forgotten.clear();
  tree *a = tree_op(new_tree(), PROPOSITION);
  tree *b = tree_op(new_tree(), PROPOSITION);
  tree *negation = create_tree(TNOT, b, nullptr, nullptr);
  tree *conjunction = create_tree(TAND, nullptr, nullptr, new_cell(a, new_cell(negation, nullptr)));
  key_node(conjunction, note_forgotten);
  key_node(b, note_forgotten);
  release_tree(conjunction);
  ASSERT_EQ(forgotten.size(), 2u);
  EXPECT_EQ(forgotten[0], conjunction);
  EXPECT_EQ(forgotten[1], b);
}

}  // namespace

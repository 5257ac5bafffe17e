// The open-addressing index (see open_index in sepnf.h): its growth and its
// release. Finding and filling a slot, and the test for room, are inline.
#include <cstring>

#include "sepnf.h"

// Moves the used slots into `grown`, whose `count` slots are all free, by
// their hashes alone: no item is read.
static void move_slots(const open_index &index, hash_slot *grown, size_t count) {
  const size_t mask = count - 1;
  for (size_t i = 0; i < index.count; i++) {
    const hash_slot &slot = index.slots[i];
    if (!slot.place) continue;
    size_t j = slot.hash & mask;
    while (grown[j].place) j = (j + 1) & mask;
    grown[j] = slot;
  }
}

// Doubles the slots, from 64.
bool grow_index(open_index &index) {
  const size_t count = index.count ? 2 * index.count : 64;
  if (count / 2 >= UINT32_MAX) return false;
  auto *grown = static_cast<hash_slot *>(try_large_block(count * sizeof(hash_slot)));
  if (!grown) return false;
  memset(grown, 0, count * sizeof(hash_slot));
  move_slots(index, grown, count);
  free(index.slots);
  index.slots = grown;
  index.count = count;
  return true;
}

void drop_index(open_index &index) {
  free(index.slots);
  index = open_index{};
}

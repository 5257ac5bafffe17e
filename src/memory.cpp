// Memory: allocation that never returns null, large blocks advised for huge
// pages, the pools that every pooled kind of record comes from and the
// blocks of the names (see SEPNF_RECORD_KINDS in sepnf.h), and the hook
// through which the tables keyed by node address forget a node as it is
// freed.
#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <vector>

#include "sepnf.h"

// ---------------------------------------------------------------- allocation

void out_of_memory() {
  fputs("Out of Memory\n", stdout);
  end_run(1);
}

void *safe_malloc(size_t size) {
  void *memory = malloc(size);
  if (!memory) out_of_memory();
  return memory;
}

void *safe_calloc(size_t count, size_t size) {
  void *memory = calloc(count, size);
  if (!memory) out_of_memory();
  return memory;
}

// A run on a large formula touches hundreds of megabytes once, and taking
// them in 4 KiB pages costs a fault each, which on a virtual machine is a
// good part of the run. Blocks of a few megabytes or more are therefore
// aligned to and advised for 2 MiB pages: one fault per 2 MiB. Where the
// system does not give huge pages the advice is ignored and nothing changes.
void *try_large_block(size_t size) {
  constexpr size_t HUGE_PAGE_BYTES = size_t(2) << 20;
  if (size < HUGE_PAGE_BYTES) return malloc(size);
  size_t rounded = (size + HUGE_PAGE_BYTES - 1) & ~(HUGE_PAGE_BYTES - 1);
  void *memory = aligned_alloc(HUGE_PAGE_BYTES, rounded);
  if (memory) madvise(memory, rounded, MADV_HUGEPAGE);
  return memory;
}

void *large_block(size_t size) {
  void *memory = try_large_block(size);
  if (!memory) out_of_memory();
  return memory;
}

char *copy_text(const char *text) {
  size_t length = strlen(text) + 1;
  char *copy = static_cast<char *>(safe_malloc(length));
  memcpy(copy, text, length);
  return copy;
}

// ---------------------------------------------------------------- record pools

// A formula of a million nodes makes millions of nodes and cells of a few
// dozen bytes each. They are carved in turn from blocks, and a released
// record goes to the free list of its pool, where the next request takes it
// first: no allocator header per record and no allocator call per record.
// A pool's first block is small and each new one twice the last, up to a
// few megabytes, so that a small formula touches a few pages and only a
// large one gets blocks large enough for huge pages. Blocks live until the
// process exits, or until release_records takes the pools back between the
// formulas of a list. Under AddressSanitizer every record is an allocation
// of its own instead, so that a use after release or a leak is still
// reported at the record.
namespace {

struct pool_block;

// Records of one size; a released record is the next one taken.
struct record_pool {
  void *free_list;     // released records, linked through their first word
  char *next;          // the unused rest of the block in use
  char *end;
  pool_block *first;   // owned: the blocks, in the order they are used
  pool_block *in_use;  // null before the first record
};

#if !SEPNF_ADDRESS_SANITIZER
// One block of a pool; its records follow the header.
struct pool_block {
  pool_block *next;  // the block taken after this one, kept for reuse
  size_t bytes;      // with the header
};

constexpr size_t FIRST_POOL_BLOCK_BYTES = size_t(64) << 10;
constexpr size_t LAST_POOL_BLOCK_BYTES = size_t(4) << 20;
// Blocks up to this many bytes in all stay with their pool when it is taken
// back: what a small formula needs is there for the next one, and a large
// formula's blocks go back to the system.
constexpr size_t KEPT_POOL_BYTES = size_t(1) << 20;

void use_block(record_pool &pool, pool_block *block) {
  pool.in_use = block;
  pool.next = reinterpret_cast<char *>(block + 1);
  pool.end = reinterpret_cast<char *>(block) + block->bytes;
}

// Moves on to the next block, kept from an earlier formula or new.
void next_block(record_pool &pool) {
  pool_block *last = pool.in_use;
  if (last && last->next) return use_block(pool, last->next);
  size_t bytes = last ? std::min(2 * last->bytes, LAST_POOL_BLOCK_BYTES) : FIRST_POOL_BLOCK_BYTES;
  auto *block = static_cast<pool_block *>(large_block(bytes));
  *block = pool_block{nullptr, bytes};
  (last ? last->next : pool.first) = block;
  use_block(pool, block);
}

// Every record of the pool is free again: the first blocks stay, the others
// go back to the system.
void rewind_pool(record_pool &pool) {
  pool.free_list = nullptr;
  if (!pool.first) return;
  size_t kept = 0;
  pool_block **link = &pool.first;
  while (*link && kept + (*link)->bytes <= KEPT_POOL_BYTES) {
    kept += (*link)->bytes;
    link = &(*link)->next;
  }
  if (link == &pool.first) link = &pool.first->next;  // the first block stays
  for (pool_block *block = *link; block;) {
    pool_block *following = block->next;
    free(block);
    block = following;
  }
  *link = nullptr;
  use_block(pool, pool.first);
}

#else
// Between the formulas of a list every record is freed, each on its own, so
// each carries a link into the list of records taken and not released.
// Only a list's worker keeps that list (track_records); elsewhere a record
// that nothing leads to any more is still reported as a leak.
struct record_link {
  record_link *previous;
  record_link *next;
};
record_link tracked{&tracked, &tracked};
bool tracking = false;

void *tracked_record(size_t size) {
  auto *link = static_cast<record_link *>(safe_calloc(1, sizeof(record_link) + size));
  *link = record_link{&tracked, tracked.next};
  tracked.next->previous = link;
  tracked.next = link;
  return link + 1;
}

void untrack(record_link *link) {
  link->previous->next = link->next;
  link->next->previous = link->previous;
  free(link);
}
#endif

void *take_record(record_pool &pool, size_t size) {
#if SEPNF_ADDRESS_SANITIZER
  (void)pool;
  return tracking ? tracked_record(size) : safe_calloc(1, size);
#else
  void *record = pool.free_list;
  if (record) {
    pool.free_list = *static_cast<void **>(record);
  } else {
    if (static_cast<size_t>(pool.end - pool.next) < size) next_block(pool);
    record = pool.next;
    pool.next += size;
  }
  return memset(record, 0, size);
#endif
}

void give_record(record_pool &pool, void *record) {
#if SEPNF_ADDRESS_SANITIZER
  (void)pool;
  if (tracking && record) return untrack(static_cast<record_link *>(record) - 1);
  free(record);
#else
  if (!record) return;
  *static_cast<void **>(record) = pool.free_list;
  pool.free_list = record;
#endif
}

void forget_keyed(tree *node);

// What a record's release does before the record goes back to its pool: a
// node's goes through the hook of the tables keyed by node address.
void before_release(void *) {}
void before_release(tree *node) {
  if (node && node->keyed) forget_keyed(node);
}

}  // namespace

// One pool per row, with its two functions.
#define SEPNF_DEFINE_POOLED(type, take, release, owner)                   \
  namespace {                                                              \
  record_pool take##_pool;                                                 \
  }                                                                        \
  type *take() { return static_cast<type *>(take_record(take##_pool, sizeof(type))); } \
  void release(type *record) {                                             \
    before_release(record);                                                \
    give_record(take##_pool, record);                                      \
  }
SEPNF_RECORD_KINDS(SEPNF_DEFINE_POOLED, SEPNF_NO_ROW)
#undef SEPNF_DEFINE_POOLED

#if !SEPNF_ADDRESS_SANITIZER
#define SEPNF_POOL_OF(type, take, release, owner) &take##_pool,
namespace {
record_pool *const all_pools[] = {SEPNF_RECORD_KINDS(SEPNF_POOL_OF, SEPNF_NO_ROW)};
}
#undef SEPNF_POOL_OF
#endif

void track_records() {
#if SEPNF_ADDRESS_SANITIZER
  tracking = true;
#endif
}

void release_records() {
#if SEPNF_ADDRESS_SANITIZER
  while (tracked.next != &tracked) untrack(tracked.next);
#else
  for (record_pool *pool : all_pools) rewind_pool(*pool);
#endif
}

// ---------------------------------------------------------------- freed nodes

namespace {

// One function per table keyed by node address, in the order the tables
// first took a key.
std::vector<node_forgetter> forgetters;

// A node's record is released: what a table knows of the address goes
// before another node can come to have it.
void forget_keyed(tree *node) {
  for (node_forgetter forget : forgetters) forget(node);
}

}  // namespace

void key_node(tree *node, node_forgetter forget) {
  node->keyed = 1;
  if (std::find(forgetters.begin(), forgetters.end(), forget) == forgetters.end())
    forgetters.push_back(forget);
}

// ---------------------------------------------------------------- names

// The names' texts, one after the other in blocks that live as long as the
// symbol table: a name costs its bytes, not an allocation of its own. Under
// AddressSanitizer every name is an allocation of its own instead, so that
// a read past its end is still reported.
namespace {

struct text_block {  // followed by `capacity` bytes of text
  text_block *older;
  size_t used;
  size_t capacity;
};

text_block *newest_text;

}  // namespace

char *keep_name(const char *name) {
#if SEPNF_ADDRESS_SANITIZER
  return copy_text(name);
#else
  const size_t length = strlen(name) + 1;
  if (!newest_text || newest_text->capacity - newest_text->used < length) {
    const size_t capacity = std::max(length, size_t(1) << 16);
    text_block *block = static_cast<text_block *>(safe_malloc(sizeof(text_block) + capacity));
    *block = text_block{newest_text, 0, capacity};
    newest_text = block;
  }
  char *copy = reinterpret_cast<char *>(newest_text + 1) + newest_text->used;
  memcpy(copy, name, length);
  newest_text->used += length;
  return copy;
#endif
}

void release_name(char *name) {
#if SEPNF_ADDRESS_SANITIZER
  free(name);
#else
  (void)name;
#endif
}

void drop_names() {
  // The oldest block stays, empty, for the names of the next run.
  while (newest_text && newest_text->older) {
    text_block *older = newest_text->older;
    free(newest_text);
    newest_text = older;
  }
  if (newest_text) newest_text->used = 0;
}

#include "tt.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform.h"

namespace {

// Slots are zero-filled on allocation: both words 0 is an empty slot (key
// 0, no bound).
template <class Slot>
Slot* allocate_slots(uint64_t entries) {
  if (entries == 0 || (entries & (entries - 1)) != 0) throw std::bad_alloc();
  void* p = std::calloc(size_t(entries), sizeof(Slot));
  if (!p) throw std::bad_alloc();
  // Probed at random all over: fewer address-translation misses with
  // large pages, where the system has them.
  advise_large_pages(p, size_t(entries) * sizeof(Slot));
  return static_cast<Slot*>(p);
}

}  // namespace

Transposition_Table::Transposition_Table(uint64_t entries) {
  static_assert(std::atomic<uint64_t>::is_always_lock_free, "slots are read and written lock-free");
  static_assert(sizeof(Slot) == SLOT_BYTES, "a slot is two words");
  slots = allocate_slots<Slot>(entries);
  mask = entries - 1;
}

Transposition_Table::~Transposition_Table() { std::free(slots); }

void Transposition_Table::resize(uint64_t entries) {
  Slot* fresh = allocate_slots<Slot>(entries);
  std::free(slots);
  slots = fresh;
  mask = entries - 1;
}

void Transposition_Table::clear() {
  // No thread reads or writes the table now, so the slots are zeroed in
  // bulk: a lock-free 64-bit atomic is its value's bytes and nothing else
  // (a slot-by-slot loop of stores is many times slower in instrumented
  // builds, which clear the table at every NEW).
  static_assert(sizeof(std::atomic<uint64_t>) == sizeof(uint64_t), "an atomic word is the word");
  std::memset(static_cast<void*>(slots), 0, size_t(mask + 1) * sizeof(Slot));
}

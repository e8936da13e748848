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

// ---------------------------------------------------------------------------
// Two slots a position (several threads)

uint64_t Transposition_Table::pair_index(hash_t h) const {
  const uint64_t i = h & mask;
  if (mask == 0) return i;
  const uint64_t j = i ^ 1;
  uint64_t data[2], key[2];
  const uint64_t at[2] = {i, j};
  for (int k = 0; k < 2; ++k) {
    data[k] = slots[at[k]].data.load(std::memory_order_relaxed);
    key[k] = slots[at[k]].check.load(std::memory_order_relaxed) ^ data[k];
    if (key[k] == h || key[k] == 0) return at[k];
  }
  // Neither holds h: the one from the older search goes, and of two from
  // the same search the shallower (the first slot on a tie).
  int worth[2];
  for (int k = 0; k < 2; ++k) {
    const int age = (generation - int(uint8_t(data[k] >> 56) >> 2)) & GENERATION_MASK;
    worth[k] = int(int8_t(uint8_t(data[k] >> 48))) - 8 * age;
  }
  return worth[1] < worth[0] ? j : i;
}

TT_Entry Transposition_Table::read_pair(hash_t h) const {
  const Slot& s = slots[pair_index(h)];
  const uint64_t data = s.data.load(std::memory_order_relaxed);
  const uint64_t check = s.check.load(std::memory_order_relaxed);
  return unpack(check ^ data, data);
}

void Transposition_Table::write_pair(const TT_Entry& e) {
  Slot& s = slots[pair_index(e.key)];
  const uint64_t data = pack(e) | uint64_t(generation) << 58;
  s.data.store(data, std::memory_order_relaxed);
  s.check.store(e.key ^ data, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// The Modern form

void Transposition_Table::write_eval(const Eval_Entry& e) {
  Slot& s = slots[e.key & mask];
  const uint64_t old_data = s.data.load(std::memory_order_relaxed);
  const uint64_t old_key = s.check.load(std::memory_order_relaxed) ^ old_data;
  const int old_depth = int8_t(uint8_t(old_data >> 48));
  const bool old_search = (old_data >> 58) != generation;
  // Another position's entry always goes; the position's own one of this
  // search stays when it is much deeper and the new one only a bound.  A
  // store without a move keeps the one stored.
  if (old_key == e.key && !old_search && e.bound != EXACT_BOUND && e.depth + 4 <= old_depth)
    return;
  uint16_t move = e.move;
  if (move == 0 && old_key == e.key) move = uint16_t(old_data);
  const uint64_t data = uint64_t(move) | uint64_t(uint16_t(e.score)) << 16 |
                        uint64_t(uint16_t(e.eval)) << 32 | uint64_t(uint8_t(e.depth)) << 48 |
                        uint64_t(e.bound & BOUND_MASK) << 56 | uint64_t(generation) << 58;
  s.data.store(data, std::memory_order_relaxed);
  s.check.store(e.key ^ data, std::memory_order_relaxed);
}

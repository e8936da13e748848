/*
 * Counts occurrences of positions up and down by hash key.
 */
#include "repetition.h"

#include <cassert>

void Repetition_Table::rt_push(const Board& b) { ++map[b.hash]; }

void Repetition_Table::rt_pop(const Board& b) {
  auto i = map.find(b.hash);
  assert(i != map.end());
  // With NDEBUG, popping an absent key changes nothing.
  if (i == map.end()) return;
  if (--i->second <= 0) map.erase(i);
}

/*
 * Resets, ages and updates one thread's move-ordering tables. bonus() sizes a step from the search
 * depth, and update() moves one entry by it.
 */
#include "history.h"

#include <algorithm>
#include <cstdlib>

#include "search_params.h"

void Histories::clear() {
  for (auto& side : main)
    for (auto& row : side)
      for (int16_t& h : row) h = 0;
  for (auto& table : continuation)
    for (auto& row : table)
      for (int16_t& h : row) h = 0;
  for (auto& row : capture)
    for (int16_t& h : row) h = 0;
  for (Move& m : counter) m = NULL_MOVE;
  for (auto& ply : killers) ply[0] = ply[1] = NULL_MOVE;
}

void Histories::age() {
  for (auto& side : main)
    for (auto& row : side)
      for (int16_t& h : row) h = int16_t(h / 2);
  for (auto& table : continuation)
    for (auto& row : table)
      for (int16_t& h : row) h = int16_t(h / 2);
  for (auto& row : capture)
    for (int16_t& h : row) h = int16_t(h / 2);
  // The counter moves are left as they are; only clear() empties them.
  for (auto& ply : killers) ply[0] = ply[1] = NULL_MOVE;
}

void Histories::update(int16_t& entry, int bonus) {
  const int e = entry;
  // At e = HISTORY_MAX a positive bonus is added and taken off again, so the entry stays put. The
  // range holds only while the bonus is no larger than HISTORY_MAX.
  entry = int16_t(e + bonus - e * std::abs(bonus) / modern::HISTORY_MAX);
}

int Histories::bonus(int depth) {
  return std::min(modern::HISTORY_BONUS_SCALE * depth * depth, modern::HISTORY_BONUS_MAX);
}

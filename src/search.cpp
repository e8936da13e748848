#include "search.h"

// Placeholder until the search lands: plays the first legal move.
Search_Engine::Search_Engine() {}
void Search_Engine::reset() { *this = Search_Engine(); }

Score Search_Engine::compute_pv(const Board& b, [[maybe_unused]] int depth, Move_Vector& pv) {
  assert(depth > 0);
  pv.clear();
  Move_Vector moves(b);
  for (unsigned i = 0; i < moves.count; ++i) {
    Board copy = b;
    if (copy.apply(moves.move[i])) {
      pv.push(moves.move[i]);
      break;
    }
  }
  return 0;
}

void Search_Engine::ponder(const Board&) {}
void Search_Engine::rt_push(const Board&) {}
void Search_Engine::rt_pop(const Board&) {}
int Search_Engine::rt_count(const Board&) const { return 0; }
bool Search_Engine::is_triple_rep(const Board&) const { return false; }

void Search_Engine::set_fixed_time(int ms) {
  mode = EXACT;
  fixed_time = ms;
  moves_ptc = time_ptc = increment = time_remaining = moves_remaining = -1;
}
void Search_Engine::set_level(int moves, int time_ms, int inc) {
  mode = inc > 0 ? ICS : CONVENTIONAL;
  moves_ptc = moves;
  time_ptc = time_ms;
  increment = inc;
  fixed_time = -1;
  if (time_ms > 0) time_remaining = time_ms;
  if (moves > 0) moves_remaining = moves;
}
void Search_Engine::set_time_remaining(int ms) { time_remaining = ms; }
void Search_Engine::set_fixed_depth(int depth) { fixed_depth = depth; }

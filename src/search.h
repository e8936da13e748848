// The search engine: iterative deepening over an alpha-beta search with a
// transposition table, repetition map, move ordering and time control.
// (Skeleton: the public interface the session and the tools rely on.)
#ifndef TREVLIN_SEARCH_H
#define TREVLIN_SEARCH_H

#include "board.h"
#include "common.h"
#include "move.h"

enum Time_Mode { UNLIMITED = 0, CONVENTIONAL = 1, ICS = 2, EXACT = 3 };

class Search_Engine {
 public:
  int32_t mode = EXACT;
  int32_t moves_ptc = -1, time_ptc = -1, increment = -1, fixed_time = -1, fixed_depth = -1,
          time_remaining = -1, moves_remaining = -1;
  int64_t time_allocated = 1, search_start = 0, deadline = -1;
  bool interrupted = false;
  bool post = true;

  Search_Engine();
  // Back to the values of construction (NEW, the EPD runner).
  void reset();

  Score compute_pv(const Board& b, int depth, Move_Vector& pv);
  void ponder(const Board& b);

  void rt_push(const Board& b);
  void rt_pop(const Board& b);
  int rt_count(const Board& b) const;
  bool is_triple_rep(const Board& b) const;

  void set_fixed_time(int ms);
  void set_level(int moves, int time_ms, int inc);
  void set_time_remaining(int ms);
  void set_fixed_depth(int depth);
};

#endif

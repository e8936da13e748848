// Time control of the search: the clock of the program's engine (the
// fields that LEVEL, ST, TIME and SD set and the session's clock update
// keeps, and the allotment and deadline of each search), with its setters;
// the engine's periodic check that ends a search at its deadline, on
// pending input, or (for a helper thread) on the main thread's signal is
// in timeman.cpp as well.
//
// Only the main search thread keeps the clock and polls the input: a helper
// thread ends when the main thread signals it.
#ifndef TREVLIN_TIMEMAN_H
#define TREVLIN_TIMEMAN_H

#include <cstdint>

// UNLIMITED: no limit (pondering); CONVENTIONAL: moves per control; ICS: a
// control with an increment; EXACT: a fixed time per move.
enum Time_Mode { UNLIMITED = 0, CONVENTIONAL = 1, ICS = 2, EXACT = 3 };

// The values of construction are those of a new game: a fixed time per
// move that is not set.  -1 marks a field that is not set.
struct Clock {
  int32_t mode = EXACT;
  int32_t moves_ptc = -1, time_ptc = -1, increment = -1, fixed_time = -1, fixed_depth = -1,
          time_remaining = -1, moves_remaining = -1;
  // Of the current search: its allotment, start and end (ms; -1: none).
  int64_t time_allocated = 1, search_start = 0, deadline = -1;

  void set_fixed_time(int ms);
  void set_level(int moves, int time_ms, int inc);
  void set_time_remaining(int ms);
  void set_fixed_depth(int depth);
  // The start of a search: search_start, time_allocated and deadline.
  void new_deadline();
  // Whether the search must look at the clock (and the input) often: with
  // a time to keep, or when only input ends it.
  bool checks_often() const;
};

#endif

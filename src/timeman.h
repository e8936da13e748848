// Time control of the search, every allotment in one place: the clock of
// the program's engine (the fields that LEVEL, ST, TIME and SD set and the
// session's clock update keeps, and the allotment and deadline of each
// search) with its setters and the tests the search asks between and
// during its iterations, and the UCI allotment of a go command.
//
// The clock knows nothing of the search: the search hands it the time when
// it asks (its periodic check, in search.cpp, also ends a search on input,
// a node limit or, for a helper thread, the main thread's signal).  Only the
// main search thread keeps the clock.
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
  // Whether the deadline has passed at `now`.
  bool expired(int64_t now) const { return deadline > 0 && now >= deadline; }
  // Whether a new iteration may start at `now` under a clock-based
  // control: not when less than a fifth of the allotment is left.
  bool room_for_iteration(int64_t now) const {
    return !((mode == CONVENTIONAL || mode == ICS) && deadline > 0 &&
             0.2 * double(time_allocated) > double(deadline - now));
  }
  // Whether a soft limit of soft_ms after the start (-1: none) has passed.
  bool past_soft_limit(int64_t soft_ms, int64_t now) const {
    return soft_ms >= 0 && now - search_start >= soft_ms;
  }
};

// The time to think on a move under a UCI clock: the search starts no new
// iteration after `soft` ms and ends at `hard` ms.  `left` and `increment`
// are the mover's clock and increment, moves_to_go 0 when the control has
// no move count; `overhead` is kept back for the interface.
struct Allotment {
  int64_t soft, hard;
};
Allotment allot_time(int64_t left, int64_t increment, int moves_to_go, int64_t overhead);

#endif

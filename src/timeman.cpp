// Time control: the clock with the setters of the LEVEL, ST, TIME and SD
// commands and the allotment and deadline of each search, and the UCI
// allotment.
#include "timeman.h"

#include <algorithm>
#include <iostream>

#include "platform.h"

void Clock::set_fixed_time(int ms) {
  mode = EXACT;
  fixed_time = ms;
  moves_ptc = time_ptc = increment = time_remaining = moves_remaining = -1;
}

void Clock::set_level(int moves, int time_ms, int inc) {
  mode = inc > 0 ? ICS : CONVENTIONAL;
  moves_ptc = moves;
  time_ptc = time_ms;
  increment = inc;
  fixed_time = -1;
  if (time_ms > 0) time_remaining = time_ms;
  if (moves > 0) moves_remaining = moves;
}

void Clock::set_time_remaining(int ms) { time_remaining = ms; }

void Clock::set_fixed_depth(int depth) { fixed_depth = depth; }

// With a time to keep (a clock or a time per move) the overrun past the
// deadline must stay small even for allotments of a few milliseconds: look
// every 1024 nodes.  Otherwise (pondering, or the fixed-time mode without a
// time, whose deadline has passed already) every 65536.  Pondering looks
// often too: its only end is a line of input, and the reply to that line is
// on the engine's clock.
bool Clock::checks_often() const {
  return mode == CONVENTIONAL || mode == ICS || mode == UNLIMITED ||
         (mode == EXACT && fixed_time >= 0);
}

void Clock::new_deadline() {
  search_start = now_ms();
  if (mode == UNLIMITED) {
    time_allocated = -1;
    deadline = -1;
    return;
  }
  if (mode == EXACT || fixed_time >= 0) {
    // An interface flags the engine at exactly the time per move, and the
    // move still has to be written after the search: keep a margin of a
    // tenth of the time, 50 ms at most.
    time_allocated = fixed_time > 0 ? fixed_time - std::min<int64_t>(50, fixed_time / 10) : fixed_time;
    deadline = search_start + time_allocated;
    return;
  }
  // A clock-based control.  Without a clock reading the time of the whole
  // control stands in for it; with neither, the search gets a second.
  int64_t remaining = time_remaining;
  if (remaining < 0 && time_ptc > 0) remaining = time_ptc;
  if (remaining < 0) {
    time_allocated = 1000;
    deadline = search_start + time_allocated;
    return;
  }
  if (moves_remaining > 0) {
    time_allocated = (remaining - 1) / (int64_t(moves_remaining) + 5);
    std::cerr << "time_remaining: " << remaining << "\n"
              << "moves_remaining: " << moves_remaining << "\n"
              << "time allocated: " << time_allocated << "\n";
  } else {
    time_allocated = (remaining - 1) / 25;
  }
  deadline = search_start + time_allocated;
}

Allotment allot_time(int64_t left, int64_t increment, int moves_to_go, int64_t overhead) {
  left = std::max<int64_t>(left, 0);
  increment = std::max<int64_t>(increment, 0);
  // Without a move count the control is played as if 30 moves remained.
  const int moves = moves_to_go > 0 ? std::min(moves_to_go, 50) : 30;
  // Every move costs the overhead on the interface's clock and brings the
  // increment back; one move more than remain is planned for, so that the
  // clock never runs dry before the control.
  const int64_t target = left / (moves + 1) + increment * 3 / 4 - overhead;
  // The most one move may take: three quarters of the clock on the last
  // move of a control, a third otherwise; less the overhead.
  const int64_t cap = (moves == 1 ? left * 3 / 4 : left / 3) - overhead;
  Allotment a;
  a.hard = std::max<int64_t>(1, std::min(std::max<int64_t>(target, 1) * 3, cap));
  // No new iteration after six tenths of the target: the next one would
  // take longer than what is left of it.
  a.soft = std::max<int64_t>(0, std::min(target * 6 / 10, a.hard));
  return a;
}

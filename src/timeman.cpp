// Time control: the clock with the setters of the LEVEL, ST, TIME and SD
// commands and the allotment and deadline of each search, and the engine's
// periodic check that ends a search at its deadline, on pending input, or
// (for a helper thread) on the main thread's signal.
#include "timeman.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "input.h"
#include "platform.h"
#include "search.h"
#include "session.h"
#include "thread.h"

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

void Search_Engine::new_deadline() {
  interrupted = false;
  clock.new_deadline();
  check_mask = clock.checks_often() ? 0x3FF : 0xFFFF;
}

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

void Search_Engine::check_for_interrupt() {
  if (stop_signal) {
    // A helper: the main thread's signal ends its search, or its share of
    // a node limit.  Its counts so far go out for the main thread's output.
    published_nodes.store(finished_nodes + nodes, std::memory_order_relaxed);
    published_qnodes.store(finished_qnodes + qnodes, std::memory_order_relaxed);
    if (stop_signal->load(std::memory_order_relaxed) ||
        (limited && limits.nodes > 0 &&
         finished_nodes + finished_qnodes + nodes + qnodes >= limits.nodes)) {
      interrupted = true;
      throw 1;
    }
    return;
  }
  if (threads && multipv == 1 && threads->deepest_depth() >= iteration_depth) {
    overtaken = true;
    throw 1;
  }
  const int64_t now = now_ms();
  if ((clock.deadline > 0 && now >= clock.deadline) || input_interrupts() ||
      (limited && limits.nodes > 0 && search_nodes() >= limits.nodes)) {
    interrupted = true;
    throw 1;
  }
}

bool Search_Engine::input_interrupts() {
  if (input_hook) return input_hook();
  return Session::search_polls_input && Input::waiting();
}


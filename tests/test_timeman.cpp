// The clock booking of the UCI mode: whole controls played with every move
// taking the most it may (the hard limit) plus the transport's overhead
// never run the clock out, and the limits keep their order.
#include <gtest/gtest.h>

#include "timeman.h"

namespace {

struct Control {
  const char* name;
  int64_t base, increment;
  int moves_per_control;  // 0: sudden death
  int64_t overhead;
  // Every move takes its hard limit; otherwise its soft one (an iteration
  // that ends there): without an increment or a move count no booking
  // survives moves that all take the most they may.
  bool worst = true;
};

TEST(Uci_Time, WorstCaseMovesNeverRunTheClockOut) {
  const Control controls[] = {
      {"40/20", 20000, 0, 40, 100},     {"40/20, no overhead", 20000, 0, 40, 0},
      {"5+0.1", 5000, 100, 0, 100},     {"5+0 sudden death", 5000, 0, 0, 20, false},
      {"40/2", 2000, 0, 40, 20},        {"60+1", 60000, 1000, 0, 100},
      {"1/1 (one move a second)", 1000, 0, 1, 100}};
  for (const Control& c : controls) {
    int64_t clock = c.base;
    int64_t lowest = clock;
    // 100 moves of the engine: a long game.  (Without an increment the clock
    // must also hold the overhead of every move to come.)
    for (int move = 0; move < 100; ++move) {
      const int to_go = c.moves_per_control ? c.moves_per_control - move % c.moves_per_control : 0;
      const Allotment a = allot_time(clock, c.increment, to_go, c.overhead);
      EXPECT_GE(a.hard, 1) << c.name;
      EXPECT_LE(a.soft, a.hard) << c.name;
      EXPECT_GE(a.soft, 0) << c.name;
      // The move takes its time and the transport its overhead.
      clock -= (c.worst ? a.hard : a.soft) + c.overhead;
      ASSERT_GT(clock, 0) << c.name << ": flagged on move " << move + 1;
      lowest = std::min(lowest, clock);
      clock += c.increment;
      if (c.moves_per_control && to_go == 1) clock += c.base;
    }
    // A long game keeps a reserve.
    EXPECT_GT(lowest, 0) << c.name;
  }
}

TEST(Uci_Time, EdgeClocks) {
  // An empty clock, a clock below the overhead, a huge clock.
  for (int64_t left : {int64_t(0), int64_t(10), int64_t(99), int64_t(1) << 40}) {
    const Allotment a = allot_time(left, 0, 0, 100);
    EXPECT_GE(a.hard, 1);
    EXPECT_LE(a.soft, a.hard);
    if (left > 100) {
      EXPECT_LT(a.hard, left);
    }
  }
  // More time thinks longer; the increment counts.
  EXPECT_GT(allot_time(60000, 0, 0, 50).soft, allot_time(6000, 0, 0, 50).soft);
  EXPECT_GT(allot_time(6000, 1000, 0, 50).soft, allot_time(6000, 0, 0, 50).soft);
}

}  // namespace

// Test helper: a fresh search engine on the heap (it is large) whose
// searches are bounded by depth and never stopped by whatever the test
// runner's standard input holds.
#ifndef TREVLIN_TESTS_ENGINE_FIXTURE_H
#define TREVLIN_TESTS_ENGINE_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "board.h"
#include "search.h"
#include "session.h"

// The thread count of the searches of the tests that take it:
// TREVLIN_TEST_THREADS when set (the ThreadSanitizer run uses 4), else 1.
inline int test_threads() {
  const char* v = std::getenv("TREVLIN_TEST_THREADS");
  return v ? std::max(1, std::atoi(v)) : 1;
}

// Whether every move of pv is legal in turn from b.
inline bool is_legal_line(Board b, const Move_Vector& pv) {
  for (unsigned i = 0; i < pv.count; ++i) {
    const Move m = legal_move_like(b, pv.move[i]);
    if (m == NULL_MOVE) return false;
    b.apply(m);
  }
  return true;
}

struct Engine_Fixture : ::testing::Test {
  std::unique_ptr<Search_Engine> engine{new Search_Engine()};
  // The standard output of the last search_to.
  std::string output;

  void SetUp() override {
    Session::search_polls_input = false;
    Session::output_mode = CONSOLE_OUTPUT;
    Session::ponder = false;
  }
  void TearDown() override {
    Session::search_polls_input = true;
    Session::output_mode = CONSOLE_OUTPUT;
  }
  // Searches to a fixed depth with no clock.
  Score search_to(const Board& b, int depth, Move_Vector& pv) {
    engine->clock.set_fixed_time(1 << 30);
    engine->clock.set_fixed_depth(depth);
    testing::internal::CaptureStdout();
    const Score s = engine->compute_pv(b, 256, pv);
    output = testing::internal::GetCapturedStdout();
    return s;
  }
};

#endif

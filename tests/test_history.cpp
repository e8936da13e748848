// The Modern search's histories: the bonus by depth, and the gravity
// update that keeps every entry of the main, capture and continuation
// histories within ±HISTORY_MAX however long its run of bonuses and
// maluses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>

#include "common.h"
#include "history.h"
#include "search_params.h"

using modern::HISTORY_BONUS_MAX;
using modern::HISTORY_MAX;

TEST(Histories, BonusGrowsWithDepthUpToItsCap) {
  EXPECT_EQ(Histories::bonus(0), 0);
  int last = 0;
  for (int depth = 1; depth <= 4 * MAX_PLY; ++depth) {
    const int b = Histories::bonus(depth);
    EXPECT_GE(b, last) << depth;
    EXPECT_GT(b, 0) << depth;
    EXPECT_LE(b, HISTORY_BONUS_MAX) << depth;
    last = b;
  }
  EXPECT_EQ(last, HISTORY_BONUS_MAX);
  // The cap leaves the gravity update room: no bonus jumps past the bound.
  EXPECT_LE(HISTORY_BONUS_MAX, HISTORY_MAX);
}

// Each kind of entry through runs of bonuses, of maluses and of both at
// random, at depths up to the deepest plies and beyond: always within the
// bound, each bonus a step toward +HISTORY_MAX and each malus one toward
// -HISTORY_MAX, and a long run ends near the bound it heads for.
TEST(Histories, EntriesStayWithinTheirBoundUnderLongRuns) {
  std::unique_ptr<Histories> h(new Histories());
  h->clear();
  int16_t* const entries[] = {&h->main[WHITE][12][28], &h->main[BLACK][63][0],
                              &h->capture[PIECE_SQUARES - 1][5], &h->capture[0][0],
                              &h->continuation[0][100][700], &h->continuation[1][PIECE_SQUARES - 1][0]};
  const char* const names[] = {"main", "main", "capture", "capture", "counter-move", "follow-up"};
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> depth_of(1, 2 * MAX_PLY);
  for (int k = 0; k < 6; ++k) {
    int16_t& entry = *entries[k];
    const auto step = [&](int bonus, int n) {
      const int before = entry;
      Histories::update(entry, bonus);
      ASSERT_LE(entry, HISTORY_MAX) << names[k] << " step " << n << " bonus " << bonus;
      ASSERT_GE(entry, -HISTORY_MAX) << names[k] << " step " << n << " bonus " << bonus;
      if (bonus > 0) {
        ASSERT_GE(entry, before) << names[k] << " step " << n;
      }
      if (bonus < 0) {
        ASSERT_LE(entry, before) << names[k] << " step " << n;
      }
    };
    for (int n = 0; n < 5000; ++n) step(Histories::bonus(depth_of(rng)), n);
    EXPECT_GE(entry, HISTORY_MAX * 9 / 10) << names[k];
    for (int n = 0; n < 5000; ++n) step(-Histories::bonus(depth_of(rng)), n);
    EXPECT_LE(entry, -HISTORY_MAX * 9 / 10) << names[k];
    for (int n = 0; n < 20000; ++n) {
      const int b = Histories::bonus(depth_of(rng) % 20 + 1);
      step(rng() % 2 ? b : -b, n);
    }
    // The largest steps from the bounds themselves.
    entry = int16_t(HISTORY_MAX);
    step(HISTORY_BONUS_MAX, 0);
    EXPECT_EQ(entry, HISTORY_MAX) << names[k];
    entry = int16_t(-HISTORY_MAX);
    step(-HISTORY_BONUS_MAX, 0);
    EXPECT_EQ(entry, -HISTORY_MAX) << names[k];
    step(HISTORY_BONUS_MAX, 0);
    step(-HISTORY_BONUS_MAX, 0);
  }
}

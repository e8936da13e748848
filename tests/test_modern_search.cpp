// The Modern search through the engine's driver: a legal move and the
// right mate distance on a table of positions, the draws of the game's
// rules, MultiPV and searchmoves, the table cleared by a change of style,
// and the helper threads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "board.h"
#include "engine_fixture.h"
#include "modern_search.h"
#include "search.h"
#include "thread.h"

namespace {

Board fen(const std::string& text) { return Board::from_fen(text, false); }

Board after(Board b, const std::string& calg) {
  b.apply(b.find_legal_move(calg));
  return b;
}

struct Modern_Search_Test : Engine_Fixture {
  void SetUp() override {
    Engine_Fixture::SetUp();
    ASSERT_TRUE(engine->set_thread_count(test_threads()));
    ASSERT_TRUE(engine->set_style(Search_Style::MODERN));
  }
};

}  // namespace

TEST_F(Modern_Search_Test, LegalMoveAndMateDistance) {
  struct Case {
    const char* fen;
    int depth;
    int mate;  // moves to mate (negative: mated); 0: no mate expected
  } cases[] = {
      {"k7/8/1K6/8/8/8/8/6R1 w - - 0 1", 8, 1},
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 8, 1},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 8, 1},
      {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 12, 2},
      {"8/8/8/8/8/1k6/3Q4/1K6 w - - 0 1", 22, 3},
      {"2k5/8/1K6/8/8/8/8/3R4 b - - 0 1", 12, -1},
      {"k7/8/2K5/8/8/8/8/7R b - - 0 1", 16, -2},
      // Positions where most moves stalemate or lose the win, or only one
      // move is legal.
      {"k7/8/1Q6/8/8/8/8/7K w - - 0 1", 6, 0},
      {"7k/8/6Q1/6K1/8/8/8/8 w - - 0 1", 6, 0},
      {"7k/8/8/8/8/8/6q1/7K w - - 0 1", 6, 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 8, 0},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 6, 0},
  };
  for (const Case& c : cases) {
    engine->reset();
    const Board b = fen(c.fen);
    Move_Vector pv;
    const Score s = search_to(b, c.depth, pv);
    ASSERT_GT(pv.count, 0) << c.fen;
    EXPECT_TRUE(is_legal_line(b, pv)) << c.fen;
    if (c.mate != 0) {
      EXPECT_GT(std::abs(int(s)), MATE_BOUND) << c.fen << " score " << s;
      EXPECT_EQ(mate_in_moves(s), c.mate) << c.fen << " score " << s;
    } else {
      EXPECT_LT(std::abs(int(s)), MATE_BOUND) << c.fen << " score " << s;
    }
  }
  // The mating line ends in mate; no move at all gives an empty line.
  Move_Vector pv;
  const Board b = fen("k7/8/2K5/8/8/8/8/7R w - - 0 1");
  search_to(b, 12, pv);
  ASSERT_GE(pv.count, 3);
  Board end = b;
  for (unsigned i = 0; i < 3; ++i) end.apply(legal_move_like(end, pv.move[i]));
  EXPECT_TRUE(end.in_check(end.to_move));
  EXPECT_EQ(end.count_legal_moves(), 0u);
  EXPECT_EQ(search_to(fen("7k/8/6QK/8/8/8/8/8 b - - 0 1"), 4, pv), 0);  // stalemate
  EXPECT_EQ(pv.count, 0);
}

TEST_F(Modern_Search_Test, DrawsOfTheRules) {
  Move_Vector pv;
  // Every black move reaches the fifty-move limit: a draw for the lost side.
  EXPECT_EQ(search_to(fen("k7/8/8/8/8/8/8/3QQ1K1 b - - 99 120"), 5, pv), 0);
  engine->reset();
  EXPECT_LT(search_to(fen("k7/8/8/8/8/8/8/3QQ1K1 b - - 90 120"), 5, pv), -500);
  // A queen and a rook down, White goes back to a position of the game.
  engine->reset();
  const Board b = fen("3qr2k/8/8/8/8/8/8/7K w - - 10 60");
  engine->rt.rt_push(after(b, "h1g1"));
  EXPECT_EQ(search_to(b, 6, pv), 0);
  EXPECT_EQ(b.to_calg(pv.move[0]), "h1g1");
  EXPECT_EQ(engine->rt.rt_count(after(b, "h1g1")), 1);  // the map is as it was
}

TEST_F(Modern_Search_Test, MultiPvLinesAndSearchMoves) {
  const Board b = fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  engine->multipv = 3;
  Move_Vector pv;
  search_to(b, 7, pv);
  ASSERT_EQ(engine->line_count, 3);
  std::set<uint32_t> firsts;
  for (int k = 0; k < 3; ++k) {
    const Move_Vector& line = engine->lines[k].pv;
    ASSERT_GT(line.count, 0);
    EXPECT_TRUE(is_legal_line(b, line));
    firsts.insert(line.move[0].word() & Move::COMPARED_BITS);
    if (k > 0) {
      EXPECT_GE(engine->lines[k - 1].score, engine->lines[k].score);
    }
  }
  EXPECT_EQ(firsts.size(), 3u);
  EXPECT_TRUE(pv.move[0] == engine->lines[0].pv.move[0]);
  // Only the root moves given are searched, even a poor one.
  engine->multipv = 1;
  Search_Limits l;
  l.depth = 6;
  l.root_moves.push(b.find_legal_move("a2a3"));
  l.root_moves.push(b.find_legal_move("h2h4"));
  testing::internal::CaptureStdout();
  engine->search_limited(b, l, pv);
  testing::internal::GetCapturedStdout();
  ASSERT_GT(pv.count, 0);
  EXPECT_TRUE(pv.move[0] == l.root_moves.move[0] || pv.move[0] == l.root_moves.move[1])
      << b.to_calg(pv.move[0]);
}

TEST_F(Modern_Search_Test, StyleChangeEmptiesTheTable) {
  Move_Vector pv;
  search_to(Board::startpos(), 12, pv);
  EXPECT_GT(engine->hashfull(), 0);
  ASSERT_TRUE(engine->set_style(Search_Style::MODERN));  // no change: kept
  EXPECT_GT(engine->hashfull(), 0);
  ASSERT_TRUE(engine->set_style(Search_Style::CLASSIC));
  EXPECT_EQ(engine->hashfull(), 0);
  EXPECT_FALSE(engine->modern_style());
}

TEST_F(Modern_Search_Test, HelperThreadsSearchAndStop) {
  ASSERT_TRUE(engine->set_thread_count(4));
  for (const char* f : {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
                        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"}) {
    const Board b = fen(f);
    Move_Vector pv;
    search_to(b, 14, pv);
    ASSERT_GT(pv.count, 0) << f;
    EXPECT_TRUE(is_legal_line(b, pv)) << f;
    EXPECT_GT(engine->stats.helper_nodes_total, 0u) << f;
    EXPECT_FALSE(engine->threads->running());
  }
  // Short timed searches, each ended by the clock.
  const Board b = fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  for (int i = 0; i < 10; ++i) {
    engine->clock.set_fixed_time(20);
    engine->clock.set_fixed_depth(-1);
    Move_Vector pv;
    testing::internal::CaptureStdout();
    engine->compute_pv(b, 256, pv);
    testing::internal::GetCapturedStdout();
    ASSERT_GT(pv.count, 0);
    EXPECT_TRUE(is_legal_line(b, pv));
  }
  // The mate is found with helpers too (its distance may be a longer one
  // that a helper's table entries led the main thread to).
  Move_Vector pv;
  const Score s = search_to(fen("k7/8/2K5/8/8/8/8/7R w - - 0 1"), 12, pv);
  EXPECT_GT(s, MATE_BOUND);
  EXPECT_GE(mate_in_moves(s), 2);
}

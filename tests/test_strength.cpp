// The strength limit: its levels, the choice among the best root moves and
// the depth drawn for a position, and the limited search's moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "strength.h"

namespace {

// Draws for many positions: the keys 1, 2, ... mixed well enough by the
// limit's own hashing.
const int KEYS = 20000;

// The share of KEYS positions for which choose() picks `line`.
double share_of(const Strength_Limit& l, const std::vector<Score>& scores, int line) {
  int n = 0;
  for (int k = 1; k <= KEYS; ++k) n += l.choose(hash_t(k), scores.data(), int(scores.size())) == line;
  return double(n) / KEYS;
}

}  // namespace

TEST(Strength, LevelsWeakenStepByStepAndTheTopIsTheWholeSearch) {
  EXPECT_FALSE(Strength_Limit::at(0).active());
  EXPECT_EQ(Strength_Limit::at(1000).elo, Strength_Limit::MIN_ELO);
  EXPECT_EQ(Strength_Limit::at(2500).elo, Strength_Limit::MAX_ELO);
  Strength_Limit before = Strength_Limit::at(Strength_Limit::MIN_ELO);
  for (int elo = Strength_Limit::MIN_ELO + 10; elo <= Strength_Limit::MAX_ELO; elo += 10) {
    const Strength_Limit l = Strength_Limit::at(elo);
    SCOPED_TRACE(elo);
    EXPECT_GE(l.nodes, before.nodes);
    EXPECT_LE(l.temperature, before.temperature);
    EXPECT_LE(l.noise, before.noise);
    EXPECT_TRUE(l.depth == 0 || l.depth >= before.depth);
    EXPECT_GE(l.lines, 1);
    EXPECT_LE(l.lines, Strength_Limit::MAX_LINES);
    before = l;
  }
  const Strength_Limit top = Strength_Limit::at(Strength_Limit::MAX_ELO);
  EXPECT_EQ(top.depth, 0);
  EXPECT_EQ(top.blind, 0);
  EXPECT_EQ(top.lines, 1);
  EXPECT_EQ(top.temperature, 0);
  EXPECT_EQ(top.noise, 0);
}

TEST(Strength, ChoiceWeighsTheLinesByTheirScores) {
  const Strength_Limit weak = Strength_Limit::at(1400), strong = Strength_Limit::at(1800);
  // Two good moves 20 cp apart and two that lose a piece.
  const std::vector<Score> scores = {50, 30, -250, -260};
  for (int k = 1; k <= 100; ++k)
    EXPECT_EQ(weak.choose(hash_t(k), scores.data(), 4), weak.choose(hash_t(k), scores.data(), 4));
  const double quiet = share_of(weak, scores, 1);
  EXPECT_GT(quiet, 0.25);
  EXPECT_LT(share_of(weak, scores, 2) + share_of(weak, scores, 3), 0.01);
  EXPECT_LT(share_of(strong, scores, 1), quiet);
  // A mate seen is played, a line into a mate is never chosen, and one
  // line, or the full strength, leaves no choice.
  EXPECT_EQ(share_of(weak, {Score(MATE - 3), 0, 0}, 0), 1.0);
  EXPECT_EQ(share_of(weak, {0, Score(-MATE + 4)}, 1), 0.0);
  EXPECT_EQ(share_of(weak, {0}, 0), 1.0);
  EXPECT_EQ(share_of(Strength_Limit::at(Strength_Limit::MAX_ELO), scores, 0), 1.0);
}

TEST(Strength, DepthDrawnForAPosition) {
  Strength_Limit l;
  l.elo = 1500;
  l.depth = 3.25;
  int counts[8] = {};
  for (int k = 1; k <= KEYS; ++k) {
    const int d = l.depth_for(hash_t(k), 64);
    ASSERT_GE(d, 3);
    ASSERT_LE(d, 4);
    ++counts[d];
    EXPECT_EQ(l.depth_for(hash_t(k), 64), d);
    EXPECT_LE(l.depth_for(hash_t(k), 1), 1);  // never more than asked for
  }
  EXPECT_NEAR(counts[4] / double(KEYS), 0.25, 0.02);
  EXPECT_EQ(Strength_Limit().depth_for(1, 64), 64);
}

TEST(Strength, BlindSpotsOverlookTheSacrifices) {
  struct Case {
    const char* fen;
    std::vector<std::string> unseen, seen;
  } cases[] = {
      // Qxh7+, Qxg7+ and Qxg6 give the queen for a pawn or a bishop, and
      // on f8 the rook takes it; the quiet moves and Ng5 lose nothing.
      {"r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - 0 1",
       {"h6h7", "h6g7", "h6g6", "h6f8"}, {"a2a3", "c1b1", "f3g5"}},
      // The pawn may take the defended knight (it wins material) but the
      // rook may not (it loses the exchange), nor go where the pawn takes.
      {"4k3/8/2p5/3n4/4P3/8/8/3RK3 w - - 0 1", {"d1d5", "d1b5"}, {"e4d5", "d1d2", "e1f2"}},
  };
  Strength_Limit l = Strength_Limit::at(1400);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    const Board b = Board::from_fen(c.fen, false);
    Move_Vector roots;
    l.blind = 1;
    l.seen_moves(b, roots);
    std::vector<std::string> got;
    for (unsigned i = 0; i < roots.count; ++i) {
      got.push_back(b.to_calg(roots.move[i]));
      EXPECT_NE(legal_move_like(b, roots.move[i]), NULL_MOVE) << got.back();
    }
    for (const std::string& m : c.unseen) EXPECT_EQ(std::count(got.begin(), got.end(), m), 0) << m;
    for (const std::string& m : c.seen) EXPECT_EQ(std::count(got.begin(), got.end(), m), 1) << m;
    l.blind = 0;
    l.seen_moves(b, roots);
    EXPECT_EQ(roots.count, 0);
  }
  // Nothing to overlook (no move loses anything): no restriction.
  Move_Vector roots;
  l.blind = 1;
  l.seen_moves(Board::from_fen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false), roots);
  EXPECT_EQ(roots.count, 0);
}

struct Strength_Search_Test : Engine_Fixture {};

TEST_F(Strength_Search_Test, LimitedMovesAreLegalRepeatableAndSometimesNotTheBest) {
  const char* fens[] = {
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
      "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
      "2r2rk1/1bqnbppp/p2ppn2/1p6/3NPP2/1BN1B3/PPP1Q1PP/2KR3R w - - 0 14",
      "r2q1rk1/1b2bppp/p2ppn2/1p6/3BP3/1BN5/PPP2PPP/R2Q1RK1 w - - 0 12",
      "8/5pk1/6p1/3R4/7P/6P1/r4PK1/8 w - - 0 40",
      "4rrk1/pp3ppp/2p5/3q4/3P4/2P2Q2/P4PPP/R4RK1 b - - 0 20",
      "r3k2r/pp1n1ppp/2p1pn2/q7/1bPP4/2N1PN2/PP1B1PPP/R2QKB1R w KQkq - 3 9",
  };
  engine->strength = Strength_Limit::at(Strength_Limit::MIN_ELO);
  int not_best = 0;
  for (const char* f : fens) {
    SCOPED_TRACE(f);
    const Board b = Board::from_fen(f, false);
    Move_Vector pv, again;
    engine->reset();
    search_to(b, 256, pv);
    ASSERT_GT(pv.count, 0);
    EXPECT_NE(legal_move_like(b, pv.move[0]), NULL_MOVE);
    EXPECT_EQ(output.find("multipv"), std::string::npos);
    ASSERT_GE(engine->line_count, 2);
    not_best += pv.move[0] != engine->lines[0].pv.move[0];
    engine->reset();
    search_to(b, 256, again);
    EXPECT_EQ(again.move[0], pv.move[0]);
  }
  EXPECT_GE(not_best, 1);
  // Off, the search is the one-line search of the full strength.
  EXPECT_EQ(engine->multipv, 1);
}

// Both searches keep to the moves a limited strength sees: with every
// position blind, the queen sacrifices never begin a line.
TEST_F(Strength_Search_Test, EitherStyleSearchesOnlyTheSeenRootMoves) {
  const Board b = Board::from_fen("r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - 0 1", false);
  for (const Search_Style style : {Search_Style::CLASSIC, Search_Style::MODERN}) {
    SCOPED_TRACE(style == Search_Style::MODERN ? "modern" : "classic");
    ASSERT_TRUE(engine->set_style(style));
    engine->reset();
    engine->strength = Strength_Limit::at(1400);
    engine->strength.blind = 1;
    Move_Vector pv;
    search_to(b, 256, pv);
    ASSERT_GT(pv.count, 0);
    ASSERT_GE(engine->line_count, 1);
    for (int k = 0; k < engine->line_count; ++k) {
      const std::string first = b.to_calg(engine->lines[k].pv.move[0]);
      for (const char* unseen : {"h6h7", "h6g7", "h6g6", "h6f8"}) EXPECT_NE(first, unseen);
    }
  }
}

// Chess960: castling by the rooks' squares in every special case, the
// castling fields of FEN (X-FEN and Shredder-FEN), the move text of castling
// under both rules, and the keys of the rights.
#include <gtest/gtest.h>

#include <string>

#include "board.h"
#include "gentables.h"
#include "util.h"

namespace {

// Chess960 text rules for one test.
class Chess960 : public ::testing::Test {
 protected:
  void SetUp() override { chess960 = true; }
  void TearDown() override { chess960 = false; }
  static Board fen(const std::string& text) { return Board::from_fen_checked(tokenize(text), false); }
};

// Each row: a position, a castling move as the king taking its rook, and the
// position after it (empty when the move is illegal).  The outcomes are
// those of stockfish's move generator with UCI_Chess960 on.
TEST_F(Chess960, CastlingEdgeCases) {
  struct Row {
    const char* fen;
    const char* move;
    const char* after;
    const char* why;
  } rows[] = {
      {"4k3/8/8/8/8/8/8/6KR w H - 0 1", "g1h1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1", "the king stays"},
      {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1",
       "king and rook on each other's target"},
      {"4k3/8/8/8/8/8/8/4KR2 w F - 0 1", "e1f1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1", "the rook stays"},
      {"4k3/8/8/8/8/8/8/RK6 w A - 0 1", "b1a1", "4k3/8/8/8/8/8/8/2KR4 b - - 1 1", "queenside from b1"},
      {"4k3/8/8/8/8/8/8/1RK5 w B - 0 1", "c1b1", "4k3/8/8/8/8/8/8/2KR4 b - - 1 1",
       "queenside, the king stays"},
      {"4k3/8/8/8/8/8/8/2RK4 w C - 0 1", "d1c1", "4k3/8/8/8/8/8/8/2KR4 b - - 1 1",
       "queenside, the two swap"},
      {"4k3/8/8/8/8/8/8/R3K1R1 w GA - 0 1", "e1g1", "4k3/8/8/8/8/8/8/R4RK1 b - - 1 1",
       "the king onto its rook's square"},
      {"4k3/8/8/8/8/8/8/R3K1R1 w GA - 0 1", "e1a1", "4k3/8/8/8/8/8/8/2KR2R1 b - - 1 1",
       "the other rook stays"},
      {"r1k3r1/8/8/8/8/8/8/4K3 b ga - 0 1", "c8g8", "r4rk1/8/8/8/8/8/8/4K3 w - - 1 2", "Black kingside"},
      {"r1k3r1/8/8/8/8/8/8/4K3 b ga - 0 1", "c8a8", "2kr2r1/8/8/8/8/8/8/4K3 w - - 1 2", "Black queenside"},
      {"4k3/8/8/8/8/8/8/1R3KN1 w B - 0 1", "f1b1", "4k3/8/8/8/8/8/8/2KR2N1 b - - 1 1",
       "a piece outside both paths"},
      {"1r2k3/8/8/8/8/8/8/1R3K2 w B - 0 1", "f1b1", "1r2k3/8/8/8/8/8/8/2KR4 b - - 1 1",
       "the rook attacked"},
      {"4k3/8/8/8/8/8/7r/5K1R w H - 0 1", "f1h1", "4k3/8/8/8/8/8/7r/5RK1 b - - 1 1",
       "the rook's start attacked"},
      {"rk6/8/8/8/8/8/8/4K2B b a - 0 1", "b8a8", "2kr4/8/8/8/8/8/8/4K2B w - - 1 2",
       "a8 on the bishop's diagonal"},
      {"4k3/8/8/8/8/8/8/RK1N4 w A - 0 1", "b1a1", "", "the rook's target held"},
      {"4k3/8/8/8/8/8/8/RN4K1 w A - 0 1", "g1a1", "", "a piece on a square only the rook crosses"},
      {"4k3/8/8/8/8/8/8/qRK5 w B - 0 1", "c1b1", "", "the rook shielded the king from a1"},
      {"4k3/8/8/8/8/8/5r2/1K4R1 w G - 0 1", "b1g1", "", "a square the king crosses attacked"},
      {"4k3/8/8/8/8/8/6r1/5K1R w H - 0 1", "f1h1", "", "the king's target attacked"},
      {"4k3/8/8/8/8/8/8/2r2K1R w H - 0 1", "f1h1", "", "in check"},
  };
  for (const Row& r : rows) {
    const Board b = fen(r.fen);
    const Move m = b.find_legal_move(r.move);
    if (!*r.after) {
      EXPECT_EQ(m, NULL_MOVE) << r.why;
      continue;
    }
    ASSERT_NE(m, NULL_MOVE) << r.why;
    EXPECT_EQ(b.to_calg(m), r.move) << r.why;
    const bool kingside = r.move[2] > r.move[0];
    EXPECT_EQ(b.to_san(m), kingside ? "O-O" : "O-O-O") << r.why;
    EXPECT_EQ(b.from_san(kingside ? "O-O" : "O-O-O"), m) << r.why;
    Board after = b;
    ASSERT_TRUE(after.apply(m)) << r.why;
    EXPECT_EQ(after.to_fen(), r.after) << r.why;
    EXPECT_EQ(after.check_invariants(), "") << r.why;
    EXPECT_EQ(after.hash, b.key_after(m)) << r.why;
    EXPECT_TRUE(kingside ? after.flags.white_castled_kingside || after.flags.black_castled_kingside
                         : after.flags.white_castled_queenside || after.flags.black_castled_queenside)
        << r.why;
  }
}

// The castling field: K and Q name the outermost rook, a file letter any
// rook; both forms give the same board and key, and the board writes X-FEN
// (a letter only where K or Q would name another rook).
TEST_F(Chess960, CastlingFields) {
  const char* placement = "rr2k1r1/8/8/8/8/8/8/1R2K1RR";
  struct Row {
    const char* field;
    const char* written;
  } rows[] = {
      {"GBgb", "GQkb"}, {"HBga", "KQkq"}, {"KQkq", "KQkq"}, {"Bb", "Qb"}, {"-", "-"},
  };
  for (const Row& r : rows) {
    const Board b = fen(std::string(placement) + " w " + r.field + " - 0 1");
    EXPECT_EQ(b.to_fen(), std::string(placement) + " w " + r.written + " - 0 1") << r.field;
    EXPECT_EQ(b.check_invariants(), "") << r.field;
    EXPECT_EQ(fen(b.to_fen()).hash, b.hash) << r.field;
  }
  // Rights by different rooks are different positions.
  EXPECT_NE(fen(std::string(placement) + " w G - 0 1").hash, fen(std::string(placement) + " w H - 0 1").hash);
  // A letter for a square without a rook, or a king off its first rank,
  // gives no right.
  EXPECT_EQ(fen("4k3/8/8/8/8/8/8/1R2K2R w CHa - 0 1").to_fen(), "4k3/8/8/8/8/8/8/1R2K2R w K - 0 1");
  EXPECT_EQ(fen("4k3/8/8/8/8/8/4K3/R6R w KQ - 0 1").to_fen(), "4k3/8/8/8/8/8/4K3/R6R w - - 0 1");
  EXPECT_THROW(fen("4k3/8/8/8/8/8/8/R3K2R w KX - 0 1"), std::string);
  // A placement alone keeps the default rights only where they are
  // orthodox ones.
  for (const char* placement : {"4k3/8/8/8/8/8/8/R3BK2", "4k3/8/8/8/8/8/8/5KR1"}) {
    const Board b = Board::from_fen_checked(tokenize(placement), false);
    EXPECT_EQ(b.to_fen(), std::string(placement) + " w - - 0 0");
    EXPECT_EQ(b.check_invariants(), "") << placement;
  }
  EXPECT_EQ(Board::from_fen_checked(tokenize("r3k2r/8/8/8/8/8/8/R3K2R"), false).to_fen(),
            "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 0");
}

// The orthodox position under Chess960 rules: the same board and key, and
// castling written as the king taking its rook; orthodox rules keep e1g1
// and refuse the Chess960 forms.
TEST_F(Chess960, OrthodoxPositionUnderBothRules) {
  const std::string text = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  const Board b = fen(text), shredder = fen("r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1");
  EXPECT_FALSE(b.castle_960);
  EXPECT_EQ(shredder.to_fen(), text);
  EXPECT_EQ(shredder.hash, b.hash);
  EXPECT_EQ(b.to_calg(b.find_legal_move("e1h1")), "e1h1");
  EXPECT_EQ(b.find_legal_move("e1a1"), Move(4, 2, WHITE, KING));
  EXPECT_EQ(b.find_legal_move("e1g1"), NULL_MOVE);
  EXPECT_EQ(b.find_legal_move("O-O-O"), Move(4, 2, WHITE, KING));
  EXPECT_EQ(b.find_legal_move("O-O-O-O"), NULL_MOVE);

  chess960 = false;
  const Board o = fen(text);
  EXPECT_EQ(o.hash, b.hash);
  EXPECT_EQ(o.hash, o.compute_hash());
  EXPECT_EQ(o.to_calg(o.find_legal_move("e1g1")), "e1g1");
  EXPECT_EQ(o.find_legal_move("e1h1"), NULL_MOVE);
  EXPECT_EQ(o.find_legal_move("O-O"), NULL_MOVE);
  EXPECT_THROW(fen("r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1"), std::string);
  // The orthodox reader keeps rights only for kings on e1 and e8.
  EXPECT_EQ(fen("1r4kr/8/8/8/8/8/8/1R4KR w KQkq - 0 1").to_fen(), "1r4kr/8/8/8/8/8/8/1R4KR w - - 0 1");
}

// A Chess960 board's king steps are no castling, and SAN names castling
// only as O-O or O-O-O.
TEST_F(Chess960, KingStepBesideCastling) {
  const Board b = fen("4k3/8/8/8/8/8/8/5K1R w H - 0 1");
  const Move step = b.find_legal_move("f1g1"), castle = b.find_legal_move("f1h1");
  ASSERT_NE(step, NULL_MOVE);
  ASSERT_NE(castle, NULL_MOVE);
  EXPECT_EQ(b.to_san(step), "Kg1");
  EXPECT_EQ(b.to_san(castle), "O-O");
  EXPECT_THROW(b.from_san("Kh1"), std::string);
  EXPECT_THROW(b.from_san("O-O-O"), std::string);
  Board after = b;
  ASSERT_TRUE(after.apply(step));
  EXPECT_EQ(after.to_fen(), "4k3/8/8/8/8/8/8/6KR b - - 1 1");
  // A rook that moves, or is taken, ends its own right only.
  const Board two = fen("1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1");
  Board rook_moved = two;
  ASSERT_TRUE(rook_moved.apply(two.find_legal_move("b1b8")));
  EXPECT_EQ(rook_moved.to_fen(), "1R2k1r1/8/8/8/8/8/8/4K1R1 b Kk - 0 1");
  EXPECT_EQ(rook_moved.hash, rook_moved.compute_hash());
}

}  // namespace

// Attack detection, the move record, Board::apply and the generators.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "board.h"
#include "gentables.h"
#include "util.h"

namespace {

Coord sq(const char* name) { return Coord((name[1] - '1') * 8 + (name[0] - 'a')); }

bitboard squares(std::initializer_list<const char*> names) {
  bitboard b = 0;
  for (const char* n : names) b |= masks_0[sq(n)];
  return b;
}

Board fen(const std::string& text) { return Board::from_fen_checked(tokenize(text), false); }

std::string calg_list(const Board& b, const Move_Vector& v) {
  std::string s;
  for (unsigned i = 0; i < v.count; ++i) s += (i ? " " : "") + b.to_calg(v.move[i]);
  return s;
}

// The generated move with this coordinate text.
Move find(const Board& b, const std::string& text) {
  const Move_Vector v(b);
  for (unsigned i = 0; i < v.count; ++i)
    if (b.to_calg(v.move[i]) == text) return v.move[i];
  ADD_FAILURE() << "no move " << text << " in " << b.to_fen();
  return NULL_MOVE;
}

// --- attacks ---------------------------------------------------------------

TEST(Attacks, PawnAttackSets) {
  const Board start = Board::startpos();
  EXPECT_EQ(start.get_pawn_attacks(WHITE), 0xFF0000ULL);
  EXPECT_EQ(start.get_pawn_attacks(BLACK), 0xFF0000000000ULL);
  EXPECT_EQ(fen("4k3/8/8/8/8/8/P7/4K3 w - - 0 1").get_pawn_attacks(WHITE), squares({"b3"}));
  EXPECT_EQ(fen("4k3/8/8/8/8/8/7P/4K3 w - - 0 1").get_pawn_attacks(WHITE), squares({"g3"}));
  EXPECT_EQ(fen("4k3/p6p/8/8/8/8/8/4K3 w - - 0 1").get_pawn_attacks(BLACK), squares({"b6", "g6"}));
  // The en-passant square plays no part: after e2-e4 the square e3 is in
  // Black's set only because of the d4 pawn.
  EXPECT_EQ(fen("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1").get_pawn_attacks(BLACK), squares({"c3", "e3"}));
  EXPECT_EQ(fen("4k3/8/8/8/p3P3/8/8/4K3 b - e3 0 1").get_pawn_attacks(BLACK), squares({"b3"}));
}

TEST(Attacks, IsAttacked) {
  struct Case {
    const char* fen;
    const char* square;
    Color by;
    bool attacked;
  } cases[] = {
      // A rook behind its own knight reaches the knight but not beyond.
      {"4k3/8/8/8/N7/8/8/R3K3 w - - 0 1", "a4", WHITE, true},
      {"4k3/8/8/8/N7/8/8/R3K3 w - - 0 1", "a3", WHITE, true},
      {"4k3/8/8/8/N7/8/8/R3K3 w - - 0 1", "a5", WHITE, false},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a8", WHITE, true},
      {"4k3/8/8/8/8/8/8/4K2B w - - 0 1", "a8", WHITE, true},
      {"4k3/8/8/8/8/8/1P6/B3K3 w - - 0 1", "c3", WHITE, true},   // the pawn, not the bishop
      {"4k3/8/8/8/8/8/1P6/B3K3 w - - 0 1", "d4", WHITE, false},  // the bishop is blocked
      {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", "h3", WHITE, true},
      {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", "h2", WHITE, false},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "f2", WHITE, true},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e3", WHITE, false},
      {"4k3/8/8/8/8/8/p7/4K3 w - - 0 1", "b1", BLACK, true},
      {"4k3/8/8/8/8/8/p7/4K3 w - - 0 1", "a1", BLACK, false},    // straight ahead is no attack
      {"4k3/8/8/8/8/8/7p/4K3 w - - 0 1", "a1", BLACK, false},    // no wrap across the edge
      {"4k3/8/8/8/8/8/8/q3K3 w - - 0 1", "e1", BLACK, true},
      {"4k3/8/8/8/8/8/8/q2NK3 w - - 0 1", "e1", BLACK, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fen(c.fen).is_attacked(sq(c.square), c.by), c.attacked) << c.fen << " " << c.square;
}

TEST(Attacks, InCheck) {
  // Kings attack like any piece (such a position only arises inside apply).
  Board b = Board::from_fen("8/8/8/8/8/8/4k3/4K3 b - - 0 1", false);
  EXPECT_TRUE(b.in_check(WHITE));
  EXPECT_TRUE(b.in_check(BLACK));
  EXPECT_TRUE(fen("4k3/8/8/8/8/8/3p4/4K3 w - - 0 1").in_check(WHITE));
  EXPECT_FALSE(fen("4k3/8/8/8/8/8/4p3/4K3 w - - 0 1").in_check(WHITE));
  EXPECT_TRUE(fen("4k3/8/8/8/8/3n4/8/4K3 w - - 0 1").in_check(WHITE));
  EXPECT_FALSE(Board::startpos().in_check(WHITE));
}

TEST(Attacks, AttackMap) {
  // From Black's side in the start position: the whole sixth rank.
  EXPECT_EQ(Board::startpos().attack_map(BLACK), 0xFF0000000000ULL);
  // Own pieces are never in the map, defended enemy pieces are.
  const Board b = fen("4k3/8/8/8/3p4/2p5/1B6/4K3 w - - 0 1");
  const bitboard map = b.attack_map(WHITE);
  EXPECT_FALSE(map & b.white);
  EXPECT_TRUE(map & squares({"c3"}));
  EXPECT_FALSE(map & squares({"d4"}));  // behind the c3 pawn
  EXPECT_EQ(map, squares({"a1", "c1", "a3", "c3", "d1", "d2", "e2", "f2", "f1"}));
}

TEST(Attacks, LeastValuableCapture) {
  struct Case {
    const char* fen;
    const char* square;
    const char* from;  // nullptr: NULL_MOVE
    Kind kind, capture;
  } cases[] = {
      {"4k3/8/8/3q4/4p3/3N4/8/4K3 b - - 0 1", "d3", "e4", PAWN, KNIGHT},  // pawn before queen
      {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "c3", "b1", KNIGHT, NULL_KIND},
      {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "c4", nullptr, NULL_KIND, NULL_KIND},
      {"4k3/8/8/8/8/3p4/2P1P3/4K3 w - - 0 1", "d3", "e2", PAWN, PAWN},    // s - 7 first
      {"4k3/8/8/8/8/p7/7P/4K3 w - - 0 1", "a3", nullptr, NULL_KIND, NULL_KIND},  // no wrap
      {"4k3/8/8/8/8/p7/1P6/4K3 w - - 0 1", "a3", "b2", PAWN, PAWN},
      {"4k3/8/8/3r4/8/1N6/8/B3K3 w - - 0 1", "d4", "b3", KNIGHT, NULL_KIND},  // knight first
      {"4k3/8/8/3r4/8/8/8/B2RK3 w - - 0 1", "d4", "a1", BISHOP, NULL_KIND},   // bishop first
      {"4k3/8/8/3r4/8/8/3Q4/3RK3 w - - 0 1", "d5", "d2", QUEEN, ROOK},       // rook blocked
      {"1R6/4k3/8/8/8/8/8/R3K3 w - - 0 1", "a8", "a1", ROOK, NULL_KIND},     // lowest square
      {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "d2", "e1", KING, ROOK},
      {"4k3/3P4/8/8/8/8/8/4K3 b - - 0 1", "d7", "e8", KING, PAWN},
      {"2r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "c8", "b7", PAWN, ROOK},          // no promotion
  };
  for (const Case& c : cases) {
    const Board b = fen(c.fen);
    const Move m = b.least_valuable_capture(sq(c.square));
    if (!c.from) {
      EXPECT_EQ(m, NULL_MOVE) << c.fen;
      EXPECT_EQ(m.kind, NULL_KIND) << c.fen;
      continue;
    }
    EXPECT_EQ(int(m.from), sq(c.from)) << c.fen;
    EXPECT_EQ(int(m.to), sq(c.square)) << c.fen;
    EXPECT_EQ(m.color, b.to_move) << c.fen;
    EXPECT_EQ(m.kind, c.kind) << c.fen;
    EXPECT_EQ(m.capture, c.capture) << c.fen;
    EXPECT_EQ(m.promote, NULL_KIND) << c.fen;
    EXPECT_FALSE(m.en_passant) << c.fen;
  }
}

TEST(Attacks, PrintBitboard) {
  std::stringstream captured;
  std::streambuf* old = std::cerr.rdbuf(captured.rdbuf());
  print_bitboard(squares({"a8", "h1"}));
  std::cerr.rdbuf(old);
  EXPECT_EQ(captured.str(),
            "X . . . . . . . \n"
            ". . . . . . . . \n. . . . . . . . \n. . . . . . . . \n"
            ". . . . . . . . \n. . . . . . . . \n. . . . . . . . \n"
            ". . . . . . . X \n\n");
}

// --- the move record --------------------------------------------------------

TEST(Move, BitLayout) {
  const Move m(sq("b7"), sq("a8"), BLACK, PAWN, ROOK, QUEEN, true);
  uint32_t word;
  std::memcpy(&word, &m, 4);
  EXPECT_EQ(word & 63, sq("b7"));
  EXPECT_EQ((word >> 6) & 63, sq("a8"));
  EXPECT_EQ((word >> 12) & 3, 1u);
  EXPECT_EQ((word >> 14) & 15, unsigned(PAWN));
  EXPECT_EQ((word >> 18) & 15, unsigned(ROOK));
  EXPECT_EQ((word >> 22) & 15, unsigned(QUEEN));
  EXPECT_EQ((word >> 26) & 1, 1u);
  std::memcpy(&word, &NULL_MOVE, 4);
  EXPECT_EQ(word, 0x3FFF000u);  // from, to 0; colour and kinds all ones; flag and top bits 0
  EXPECT_EQ(NULL_MOVE.color, NULL_COLOR);
  EXPECT_EQ(NULL_MOVE.kind, NULL_KIND);
  EXPECT_EQ(Move().promote, NULL_KIND);
}

TEST(Move, EqualityAndText) {
  EXPECT_EQ(Move(12, 28, WHITE, PAWN), Move(12, 28, BLACK, QUEEN, ROOK));
  EXPECT_NE(Move(52, 60, WHITE, PAWN, NULL_KIND, QUEEN), Move(52, 60, WHITE, PAWN, NULL_KIND, ROOK));
  EXPECT_NE(Move(12, 28, WHITE, PAWN), Move(12, 20, WHITE, PAWN));
  EXPECT_TRUE(Move(1, 2, WHITE, PAWN, PAWN, NULL_KIND, true).is_capture());
  EXPECT_FALSE(Move(1, 2, WHITE, PAWN).is_capture());
  std::ostringstream os;
  os << Move(12, 28, WHITE, PAWN);
  EXPECT_EQ(os.str(), "[Move from 12 => 28 WHITE PAWN NULL_KIND NULL_KIND 0]");
  Move_Vector tail;
  tail.push(Move(1, 2, WHITE, PAWN));
  const Move_Vector pv(Move(3, 4, BLACK, KING), tail);
  ASSERT_EQ(pv.count, 2);
  EXPECT_EQ(pv[0], Move(3, 4, BLACK, KING));
  EXPECT_EQ(pv[1], Move(1, 2, WHITE, PAWN));
}

// --- apply ------------------------------------------------------------------

TEST(Apply, KingCaptureIsRefusedUntouched) {
  const Board before = Board::from_fen("4k3/8/8/8/8/8/4q3/4K3 b - - 5 9", false);
  Board b = before;
  Undo undo;
  undo.en_passant = 77;
  undo.flags = 0x5A;
  undo.half_move_clock = 4321;
  EXPECT_FALSE(b.apply(Move(sq("e2"), sq("e1"), BLACK, QUEEN, KING), undo));
  EXPECT_EQ(b.to_fen(), before.to_fen());
  EXPECT_EQ(b.hash, before.hash);
  EXPECT_EQ(b.occupied, before.occupied);
  EXPECT_EQ(undo.en_passant, 77);
  EXPECT_EQ(undo.flags, 0x5A);
  EXPECT_EQ(undo.half_move_clock, 4321);
}

TEST(Apply, ClocksAndEnPassantSquare) {
  Board b = Board::startpos();
  Undo undo;
  ASSERT_TRUE(b.apply(find(b, "e2e4"), undo));
  EXPECT_EQ(b.en_passant, 20);
  EXPECT_EQ(b.half_move_clock, 0);
  EXPECT_EQ(b.full_move_clock, 1);
  EXPECT_EQ(b.to_move, BLACK);
  EXPECT_EQ(b.hash, b.compute_hash());
  EXPECT_EQ(undo.en_passant, 0);
  EXPECT_EQ(undo.flags, 0xCC);
  ASSERT_TRUE(b.apply(find(b, "g8f6"), undo));
  EXPECT_EQ(b.en_passant, 0);
  EXPECT_EQ(b.half_move_clock, 1);
  EXPECT_EQ(b.full_move_clock, 2);
  EXPECT_EQ(b.hash, b.compute_hash());
  EXPECT_EQ(undo.en_passant, 20);
  // Reaching the same position by another order gives the same key.
  Board a = Board::startpos(), c = Board::startpos();
  for (const char* m : {"g1f3", "b8c6", "f3g1", "c6b8"}) ASSERT_TRUE(a.apply(find(a, m)));
  EXPECT_EQ(a.hash, c.hash);
  EXPECT_EQ(a.half_move_clock, 4);
  EXPECT_EQ(a.full_move_clock, 3);
}

TEST(Apply, CastlingRightsLost) {
  struct Case {
    const char* fen;
    const char* move;
    const char* rights;  // afterwards, as the writer prints them
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", "kq"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a2", "Kkq"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h8", "Qq"},   // rook takes rook
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8a1", "Kk"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8d8", "KQ"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8h7", "KQq"},
      {"r3k2r/8/8/8/8/8/6N1/R3K2R w KQkq - 0 1", "g2h4", "KQkq"},
      {"r3k2r/8/8/8/8/5N2/8/R3K2R w KQkq - 0 1", "f3h4", "KQkq"},
      {"r3k2r/6P1/8/8/8/8/8/R3K2R w KQkq - 0 1", "g7h8q", "KQq"},  // promotion takes rook
      {"r3k2r/8/8/8/2b5/8/8/R3K2R b KQkq - 0 1", "c4f1", "KQkq"},
  };
  for (const Case& c : cases) {
    Board b = fen(c.fen);
    ASSERT_TRUE(b.apply(find(b, c.move))) << c.fen << " " << c.move;
    EXPECT_EQ(tokenize(b.to_fen())[2], c.rights) << c.fen << " " << c.move;
    EXPECT_EQ(b.hash, b.compute_hash()) << c.fen << " " << c.move;
  }
  // The rights stay lost when the king comes back.
  Board b = fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  for (const char* m : {"e1f1", "e8f8", "f1e1", "f8e8"}) ASSERT_TRUE(b.apply(find(b, m)));
  EXPECT_EQ(tokenize(b.to_fen())[2], "-");
  EXPECT_EQ(b.count_legal_moves(), 24u);  // 5 king moves, 10 + 9 rook moves, no castling
}

TEST(Apply, CastlingThroughAttackedSquares) {
  struct Case {
    const char* fen;
    const char* move;
    bool legal;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", true},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", true},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", true},
      {"4k3/4r3/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", false},  // in check
      {"4k3/5r2/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", false},  // through f1
      {"4k3/6r1/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", false},  // into g1
      {"4k3/7r/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", true},    // h1 may be attacked
      {"4k3/1r6/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", true},   // b1 may be attacked
      {"4k3/2r5/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", false},
      {"4k3/3r4/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", false},
      {"4k3/4r3/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", false},
      {"4k3/8/8/8/8/8/5p2/R3K2R w KQ - 0 1", "e1g1", false},  // a pawn checks
      {"4k3/8/8/8/8/8/6p1/R3K2R w KQ - 0 1", "e1g1", false},  // a pawn guards f1
      {"4k3/8/8/8/8/8/4n3/R3K2R w KQ - 0 1", "e1c1", false},  // a knight guards c1
      {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8g8", true},
      {"r3k2r/8/8/8/8/8/8/4KR2 b kq - 0 1", "e8g8", false},
      {"r3k2r/8/8/8/8/8/8/1R2K3 b kq - 0 1", "e8c8", true},
      {"r3k2r/8/8/8/8/8/8/3RK3 b kq - 0 1", "e8c8", false},
  };
  for (const Case& c : cases) {
    const Board before = fen(c.fen);
    Board b = before;
    const Move m = find(b, c.move);
    EXPECT_EQ(b.apply(m), c.legal) << c.fen << " " << c.move;
    EXPECT_EQ(b.hash, b.compute_hash()) << c.fen << " " << c.move;
    EXPECT_EQ(b.check_invariants(), "") << c.fen << " " << c.move;
  }
  Board b = fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 3 1");
  ASSERT_TRUE(b.apply(find(b, "e1g1")));
  EXPECT_EQ(b.to_fen(), "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 4 1");
  EXPECT_TRUE(b.flags.white_castled_kingside);
  EXPECT_FALSE(b.flags.white_castled_queenside);
  ASSERT_TRUE(b.apply(find(b, "e8c8")));
  EXPECT_EQ(b.to_fen(), "2kr3r/8/8/8/8/8/8/R4RK1 w - - 5 2");
  EXPECT_TRUE(b.flags.black_castled_queenside);
  EXPECT_TRUE(b.flags.white_castled_kingside);
  // The marks stay after later king moves.
  ASSERT_TRUE(b.apply(find(b, "g1g2")));
  EXPECT_TRUE(b.flags.white_castled_kingside);
  EXPECT_EQ(b.hash, b.compute_hash());
}

TEST(Apply, EnPassant) {
  const Board before = fen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 3 20");
  const Move generated = find(before, "e5d6");
  EXPECT_TRUE(generated.en_passant);
  EXPECT_EQ(generated.capture, PAWN);
  // As generated, and as a move reader may build it (no captured kind).
  Move from_text = generated;
  from_text.capture = NULL_KIND;
  for (const Move& m : {generated, from_text}) {
    Board b = before;
    ASSERT_TRUE(b.apply(m));
    EXPECT_EQ(b.to_fen(), "4k3/8/3P4/8/8/8/8/4K3 b - - 0 20");
    EXPECT_EQ(b.material[BLACK], 0);
    EXPECT_EQ(b.pawn_counts[BLACK][3], 0);
    EXPECT_EQ(b.piece_counts[BLACK][PAWN], 0);
    EXPECT_EQ(b.check_invariants(), "");
  }
  // Black takes en passant on the other wing; the captured pawn stands above.
  Board b = fen("4k3/8/8/8/Pp6/8/8/4K3 b - a3 0 7");
  ASSERT_TRUE(b.apply(find(b, "b4a3")));
  EXPECT_EQ(b.to_fen(), "4k3/8/8/8/8/p7/8/4K3 w - - 0 8");
  EXPECT_EQ(b.check_invariants(), "");
  // An en-passant capture that exposes the king along the rank is illegal.
  b = fen("8/8/8/K2pP2r/8/8/8/4k3 w - d6 0 1");
  EXPECT_FALSE(b.apply(find(b, "e5d6")));
  EXPECT_EQ(b.check_invariants(), "");
}

TEST(Apply, Promotions) {
  const Board before = fen("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  const Kind kinds[4] = {ROOK, KNIGHT, BISHOP, QUEEN};
  for (Kind k : kinds) {
    for (const char* to : {"a8", "b8"}) {
      Board b = before;
      const std::string text = std::string("a7") + to + char(std::tolower(to_char(k)));
      ASSERT_TRUE(b.apply(find(b, text))) << text;
      EXPECT_EQ(b.material[WHITE], before.material[WHITE] + value(k) - 100) << text;
      EXPECT_EQ(b.material[BLACK], before.material[BLACK] - (to[0] == 'b' ? 500 : 0)) << text;
      EXPECT_EQ(b.get_kind(sq(to)), k) << text;
      EXPECT_EQ(b.piece_counts[WHITE][PAWN], 0) << text;
      EXPECT_EQ(b.piece_counts[WHITE][k], 1) << text;
      EXPECT_EQ(b.pawn_counts[WHITE][0], 0) << text;
      EXPECT_EQ(b.half_move_clock, 0) << text;
      EXPECT_EQ(b.check_invariants(), "") << text;
    }
  }
}

TEST(Apply, MovesIntoCheckAreIllegal) {
  struct Case {
    const char* fen;
    const char* move;
  } cases[] = {
      {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3"},  // pinned knight
      {"4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", "e1f2"},    // king stays in the queen's reach
      {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "e1d1"},
      {"4k3/8/8/8/8/5p2/8/4K3 w - - 0 1", "e1e2"},  // into a pawn's attack
      {"4k3/8/8/b7/8/8/3P4/4K3 w - - 0 1", "d2d3"},
  };
  for (const Case& c : cases) {
    Board b = fen(c.fen);
    EXPECT_FALSE(b.apply(find(b, c.move))) << c.fen << " " << c.move;
    EXPECT_EQ(b.check_invariants(), "") << c.fen << " " << c.move;
  }
  // The copy shows the illegal position.
  Board b = fen("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
  b.apply(find(b, "e2c3"));
  EXPECT_EQ(b.to_fen(), "4k3/4r3/8/8/8/2N5/8/4K3 b - - 1 1");
}

// Random games from the suite's positions: every pseudo-legal move of every
// position reached is applied to a copy, and every copy must be consistent
// (the square array among the rest: it must name the kind the bitboards
// hold on every square), and every move's word must be what the Move
// constructor makes of its fields.
TEST(Apply, EveryMoveKeepsTheBoardConsistent) {
  std::ifstream in(std::string(TREVLIN_TEST_DATA) + "/perftsuite.epd");
  std::string line;
  uint32_t seed = 2024;
  int positions = 0;
  while (std::getline(in, line)) {
    Board b = Board::from_fen_checked(tokenize(line.substr(0, line.find(';'))), true);
    for (int ply = 0; ply < 40; ++ply) {
      const Move_Vector moves(b);
      Move_Vector legal;
      for (unsigned i = 0; i < moves.count; ++i) {
        // Every field of the word as the constructor makes it, the kinds
        // read from the bitboards.
        const Move m = moves.move[i];
        const Kind victim = m.en_passant ? PAWN : b.get_kind(Coord(m.to));
        ASSERT_EQ(m.word(), Move(Coord(m.from), Coord(m.to), b.to_move, b.get_kind(Coord(m.from)),
                                 victim, m.promote, m.en_passant).word())
            << b.to_fen() << " " << b.to_calg(m);
        Board copy = b;
        const bool ok = copy.apply(moves.move[i]);
        if (moves.move[i].capture == KING) continue;
        ASSERT_EQ(copy.check_invariants(), "") << b.to_fen() << " " << b.to_calg(moves.move[i]);
        if (ok) legal.push(moves.move[i]);
      }
      ASSERT_EQ(legal.count, b.count_legal_moves());
      ++positions;
      if (!legal.count) break;
      seed = seed * 1664525u + 1013904223u;
      ASSERT_TRUE(b.apply(legal.move[(seed >> 8) % legal.count]));
    }
  }
  EXPECT_GT(positions, 3000);
}

// --- generation order -------------------------------------------------------

TEST(Generate, StartPositionOrder) {
  const Board b = Board::startpos();
  EXPECT_EQ(calg_list(b, Move_Vector(b)),
            "a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 "
            "b1a3 b1c3 g1f3 g1h3");
}

TEST(Generate, OrderCases) {
  struct Case {
    const char* fen;
    const char* moves;
  } cases[] = {
      // Promotions: destinations ascending, R N B Q for each.
      {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1",
       "b7a8r b7a8n b7a8b b7a8q b7b8r b7b8n b7b8b b7b8q e1d1 e1f1 e1d2 e1e2 e1f2"},
      // Pieces by kind: pawns, rooks, knights, bishops, queens, king, castling.
      {"4k3/8/8/8/8/8/PPPPPPPP/RN2K2R w K - 0 1",
       "a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 "
       "h1f1 h1g1 b1a3 b1c3 e1d1 e1f1 e1g1"},
      // Black: pawns step down; the queen-side castling comes after the king-side.
      {"r3k2r/p7/8/8/8/8/8/4K3 b kq - 0 1",
       "a7a5 a7a6 a8b8 a8c8 a8d8 h8h1 h8h2 h8h3 h8h4 h8h5 h8h6 "
       "h8h7 h8f8 h8g8 e8d7 e8e7 e8f7 e8d8 e8f8 e8g8 e8c8"},
      // En passant from both sides, the d-pawn first; straight pushes blocked.
      {"4k3/8/8/8/3pPp2/8/8/4K3 b - e3 0 1",
       "d4d3 d4e3 f4e3 f4f3 e8d7 e8e7 e8f7 e8d8 e8f8"},
      // One pawn's destinations ascend: the capture on b3 comes between the
      // two steps; the blocked b-pawn has none.
      {"4k3/8/8/8/8/1n6/PP6/4K3 w - - 0 1", "a2a3 a2b3 a2a4 e1d1 e1f1 e1d2 e1e2 e1f2"},
      // A double step needs both squares empty.
      {"4k3/8/8/8/p7/1p6/PP6/4K3 w - - 0 1", "a2a3 a2b3 e1d1 e1f1 e1d2 e1e2 e1f2"},
  };
  for (const Case& c : cases) {
    const Board b = fen(c.fen);
    EXPECT_EQ(calg_list(b, Move_Vector(b)), c.moves) << c.fen;
  }
  // An en-passant square no pawn can use gives no move.
  const Board b = fen("4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1");
  EXPECT_EQ(b.en_passant, 20);
  EXPECT_EQ(calg_list(b, Move_Vector(b)), "e8d7 e8e7 e8f7 e8d8 e8f8");
}

TEST(Generate, CastlingListedEvenInCheck) {
  const Board b = fen("4k3/4r3/8/8/8/8/8/R3K2R w KQ - 0 1");
  ASSERT_TRUE(b.in_check(WHITE));
  const Move_Vector v(b);
  int castles = 0;
  for (unsigned i = 0; i < v.count; ++i) {
    const std::string t = b.to_calg(v.move[i]);
    if (t != "e1g1" && t != "e1c1") continue;
    ++castles;
    Board copy = b;
    EXPECT_FALSE(copy.apply(v.move[i])) << t;
  }
  EXPECT_EQ(castles, 2);
  // Castling moves are plain king moves of two files.
  const Move m = find(b, "e1g1");
  EXPECT_EQ(m.kind, KING);
  EXPECT_EQ(m.capture, NULL_KIND);
  EXPECT_EQ(m.promote, NULL_KIND);
}

TEST(Generate, CapturesAndPromotions) {
  const Board b = fen("r3k3/1P5P/8/3p4/4P3/8/6p1/R3K2R w KQ d6 0 1");
  Move_Vector captures;
  b.gen_captures(captures);
  EXPECT_EQ(calg_list(b, captures), "e4d5 b7a8r b7a8n b7a8b b7a8q a1a8");
  Move_Vector promotions;
  b.gen_promotions(promotions);
  EXPECT_EQ(calg_list(b, promotions), "b7b8q h7h8q");
  for (unsigned i = 0; i < promotions.count; ++i) EXPECT_EQ(promotions.move[i].capture, NULL_KIND);
  const Board black = fen("4k3/8/8/8/8/8/p6p/1N2K3 b - - 0 1");
  Move_Vector v;
  black.gen_promotions(v);
  black.gen_captures(v);
  EXPECT_EQ(calg_list(black, v), "a2a1q h2h1q a2b1r a2b1n a2b1b a2b1q");
}

// gen_captures lists exactly the captures of gen_moves, in the same order.
TEST(Generate, CapturesAreTheCapturingMovesInOrder) {
  std::ifstream in(std::string(TREVLIN_TEST_DATA) + "/perftsuite.epd");
  std::string line;
  while (std::getline(in, line)) {
    const Board root = Board::from_fen_checked(tokenize(line.substr(0, line.find(';'))), true);
    const Move_Vector children(root);
    for (unsigned i = 0; i <= children.count; ++i) {
      Board b = root;
      if (i < children.count && !b.apply(children.move[i])) continue;
      const Move_Vector all(b);
      Move_Vector expected, captures;
      for (unsigned j = 0; j < all.count; ++j)
        if (all.move[j].is_capture()) expected.push(all.move[j]);
      b.gen_captures(captures);
      ASSERT_EQ(calg_list(b, captures), calg_list(b, expected)) << b.to_fen();
    }
  }
}

TEST(Generate, MateAndStalemate) {
  struct Case {
    const char* fen;
    unsigned legal;
    bool check;
  } cases[] = {
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 0, true},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0, false},
      {"k7/8/1QK5/8/8/8/8/8 b - - 0 1", 0, false},
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", 0, true},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 5, false},
  };
  for (const Case& c : cases) {
    const Board b = fen(c.fen);
    EXPECT_EQ(b.count_legal_moves(), c.legal) << c.fen;
    EXPECT_EQ(b.in_check(b.to_move), c.check) << c.fen;
  }
}

// The most crowded positions stay far below the 256 slots of a move list.
TEST(Generate, CrowdedPositionsFitTheMoveList) {
  const char* texts[] = {
      "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1",  // 218 legal moves
      "3Q4/1Q4Q1/4Q3/2Q4R/Q4Q2/3Q4/1Q4Rp/1K1BBNNk w - - 0 1",
  };
  const unsigned expected[] = {218, 218};
  for (int i = 0; i < 2; ++i) {
    const Board b = fen(texts[i]);
    EXPECT_EQ(b.count_legal_moves(), expected[i]) << texts[i];
    EXPECT_LT(Move_Vector(b).count, 250) << texts[i];
  }
}

}  // namespace

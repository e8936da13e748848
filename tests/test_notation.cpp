// Move text: coordinate and SAN in both directions, MOVES and APPLY.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "board.h"
#include "notation.h"
#include "util.h"

namespace {

Board position(const std::string& fen) { return Board::from_fen_checked(tokenize(fen), false); }

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Knight d2 pinned against the king by the bishop on b4; knight g5 free.
const char* const PINNED = "4k3/8/8/6N1/1b6/8/3N4/4K3 w - - 0 1";
// White pawn e7 with an empty e8.
const char* const PROMOTE = "8/4P3/8/8/8/8/k7/4K3 w - - 0 1";
// White pawn b7 beside a black rook on a8, black king on h8.
const char* const PROMOTE_CAPTURE = "r6k/1P6/8/8/8/8/8/4K3 w - - 0 1";
// Black pawn just stepped f7-f5 beside the white pawn on e5.
const char* const EN_PASSANT = "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3";
// The king would pass f1, which the rook on f2 attacks.
const char* const CASTLE_THROUGH_CHECK = "4k3/8/8/8/8/8/5r2/4K2R w K - 0 1";

// ---------------------------------------------------------------- to_san

struct San_Case {
  const char* fen;
  const char* calg;
  const char* san;
};

TEST(To_San, WritesTheStandardText) {
  const San_Case cases[] = {
      {START, "g1f3", "Nf3"},
      {START, "e2e4", "e4"},
      {START, "b1c3", "Nc3"},
      // Disambiguation: a rival off both lines asks for the file, one on the
      // same file for the rank, rivals on both lines for both.
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2", "Nbd2"},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "f3d2", "Nfd2"},
      {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},
      {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a5a3", "R5a3"},
      {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1b1", "Rb1"},
      {"8/8/1k6/8/4Q2Q/8/8/K6Q w - - 0 1", "h4e1", "Qh4e1"},
      {"8/8/1k6/8/4Q2Q/8/8/K6Q w - - 0 1", "e4e1", "Qee1"},
      // The rival on e4 (off both lines) comes first and asks for the file,
      // the one on h4 then for the rank.
      {"8/8/1k6/8/4Q2Q/8/8/K6Q w - - 0 1", "h1e1", "Qh1e1"},
      // A pinned knight is still a rival.
      {PINNED, "g5e4", "Nge4"},
      {PINNED, "d2e4", "Nde4 <illegal>"},
      // Pawn captures show their file, en passant included.
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "e4d5", "exd5"},
      {"rnbqkbnr/ppp1pppp/8/3p4/2P1P3/8/PP1P1PPP/RNBQKBNR w KQkq - 0 2", "e4d5", "exd5"},
      {"rnbqkbnr/ppp1pppp/8/3p4/2P1P3/8/PP1P1PPP/RNBQKBNR w KQkq - 0 2", "c4d5", "cxd5"},
      {EN_PASSANT, "e5f6", "exf6"},
      // Promotions: the pawn's other promotions are not rivals.
      {PROMOTE, "e7e8q", "e8=Q"},
      {PROMOTE, "e7e8n", "e8=N"},
      {PROMOTE_CAPTURE, "b7a8q", "bxa8=Q+"},
      {PROMOTE_CAPTURE, "b7a8n", "bxa8=N"},
      {PROMOTE_CAPTURE, "b7b8r", "b8=R+"},
      {"1r5k/P1P5/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", "axb8=Q+"},
      {"1r5k/P1P5/8/8/8/8/8/4K3 w - - 0 1", "c7b8q", "cxb8=Q+"},
      {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1q", "a1=Q+"},
      // Check and mate marks.
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "Ra8+"},
      {"6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "Ra8#"},
      {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3 0 2", "d8h4", "Qh4#"},
      // Castling, and castling that gives check, carries no mark.
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"},
      {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O"},
      {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", "O-O-O"},
      {CASTLE_THROUGH_CHECK, "e1g1", "O-O <illegal>"},
      // A king move of one square from e1 is no castling.
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1d1", "Kd1"},
  };
  for (const San_Case& c : cases) {
    const Board b = position(c.fen);
    const Move m = b.from_calg(c.calg);
    ASSERT_NE(m, NULL_MOVE) << c.fen << " " << c.calg;
    EXPECT_EQ(b.to_san(m), c.san) << c.fen << " " << c.calg;
  }
}

TEST(To_San, NeverFailsOnMovesThatAreNotInThePosition) {
  const Board b = Board::startpos();
  EXPECT_EQ(b.to_san(NULL_MOVE), "<null>");
  // From an empty square: the moving kind is unknown.
  EXPECT_EQ(b.to_san(b.from_calg("e4e5")), "<san?>");
  // Moves the generator does not make are marked and never applied.
  EXPECT_EQ(b.to_san(Move(12, 36, WHITE, PAWN)), "e5 <illegal>");
  EXPECT_EQ(b.to_san(Move(1, 18, WHITE, BISHOP)), "Bc3 <illegal>");
  EXPECT_EQ(b.to_san(Move(4, 6, WHITE, KING)), "O-O <illegal>");
  EXPECT_EQ(b.to_san(Move(59, 51, BLACK, QUEEN, PAWN)), "Qxd7 <illegal>");
  EXPECT_EQ(b.check_invariants(), "");
}

// ------------------------------------------------------- to_standard_san

struct Standard_San_Case {
  const char* fen;
  const char* calg;  // a Chess960 castling as the king onto its rook
  const char* san;
  const char* old_san;  // what to_san writes, where it differs (else null)
};

// White's rook d5 is pinned along the fifth rank and cannot go down to d1;
// the one on e4 is pinned along the e-file and can still go to e2.
const char* const RANK_PIN = "6k1/8/8/K2R2r1/8/8/8/7R w - - 0 1";
const char* const FILE_PIN = "4r1k1/8/8/8/4R3/8/R7/4K3 w - - 0 1";
// The knight d7 is pinned to its king by the queen on a4.
const char* const KNIGHT_PIN = "4k1n1/3n4/8/8/Q7/8/8/4K3 b - - 0 1";
// Queens on e4, h4 and h1 all reach e1.
const char* const THREE_QUEENS = "8/8/1k6/8/4Q2Q/8/8/K6Q w - - 0 1";

TEST(To_Standard_San, WritesWhatPgnReadersExpect) {
  const Standard_San_Case cases[] = {
      // Castling that checks or mates, both sides and both colours.
      {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", "O-O-O+", "O-O-O"},
      {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O+", "O-O"},
      {"r3k3/8/8/8/8/8/8/3K4 b q - 0 1", "e8c8", "O-O-O+", "O-O-O"},
      {"4k2r/8/8/8/8/8/8/5K2 b k - 0 1", "e8g8", "O-O+", "O-O"},
      {"4rkr1/4p1p1/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O#", "O-O"},
      {"r3k3/8/8/8/8/8/2P1P3/2RKR3 b q - 0 1", "e8c8", "O-O-O#", "O-O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O", nullptr},
      {CASTLE_THROUGH_CHECK, "e1g1", "O-O <illegal>", nullptr},
      // A pinned rival is none; one pinned along the line it moves on is.
      {KNIGHT_PIN, "g8f6", "Nf6", "Ngf6"},
      {KNIGHT_PIN, "d7f6", "Ndf6 <illegal>", nullptr},
      {RANK_PIN, "h1d1", "Rd1", "Rhd1"},
      {FILE_PIN, "a2e2", "Rae2", nullptr},
      {FILE_PIN, "e4e2", "Ree2", nullptr},
      {PINNED, "g5e4", "Ne4", "Nge4"},
      // Two legal rivals: the file, else the rank, else both.
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2", "Nbd2", nullptr},
      {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a5a3", "R5a3", nullptr},
      {THREE_QUEENS, "e4e1", "Qee1", nullptr},
      {THREE_QUEENS, "h1e1", "Q1e1", "Qh1e1"},
      {THREE_QUEENS, "h4e1", "Qh4e1", nullptr},
      // Promotions with and without capture, check and mate; en passant.
      {PROMOTE, "e7e8q", "e8=Q", nullptr},
      {PROMOTE_CAPTURE, "b7a8q", "bxa8=Q+", nullptr},
      {PROMOTE_CAPTURE, "b7a8n", "bxa8=N", nullptr},
      {PROMOTE_CAPTURE, "b7b8r", "b8=R+", nullptr},
      {"1r5k/P1P5/8/8/8/8/8/4K3 w - - 0 1", "c7b8q", "cxb8=Q+", nullptr},
      {"k7/2P5/1K6/8/8/8/8/8 w - - 0 1", "c7c8q", "c8=Q#", nullptr},
      {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1q", "a1=Q+", nullptr},
      {EN_PASSANT, "e5f6", "exf6", nullptr},
      // Checks and mates of other moves.
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "Ra8+", nullptr},
      {"6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "Ra8#", nullptr},
  };
  for (const Standard_San_Case& c : cases) {
    const Board b = position(c.fen);
    const Move m = b.from_calg(c.calg);
    ASSERT_NE(m, NULL_MOVE) << c.fen << " " << c.calg;
    EXPECT_EQ(b.to_standard_san(m), c.san) << c.fen << " " << c.calg;
    // The engine's own notation stays as it was.
    EXPECT_EQ(b.to_san(m), c.old_san ? c.old_san : c.san) << c.fen << " " << c.calg;
  }
}

TEST(To_Standard_San, CastlesInChess960) {
  const Standard_San_Case cases[] = {
      // The king onto its rook; on g1 it stays where it is.
      {"5k2/8/8/8/8/8/8/5K1R w K - 0 1", "f1h1", "O-O+", nullptr},
      {"5k2/8/8/8/8/8/8/6KR w K - 0 1", "g1h1", "O-O+", nullptr},
      {"1r2k3/8/8/8/8/8/8/3K4 b q - 0 1", "e8b8", "O-O-O+", nullptr},
      {"bqnbrknr/pppppppp/8/8/8/5NPN/PPPPPPBP/BQ1RK2R w HDhe - 0 1", "e1h1", "O-O", nullptr},
  };
  for (const Standard_San_Case& c : cases) {
    const Board b = Board::from_fen_checked(tokenize(c.fen), false, true);
    ASSERT_TRUE(b.castle_960) << c.fen;
    const Move m = b.from_calg(c.calg);
    ASSERT_TRUE(b.is_castling(m)) << c.fen << " " << c.calg;
    EXPECT_EQ(b.to_standard_san(m), c.san) << c.fen << " " << c.calg;
  }
}

// Every legal move of the perft suite's positions and of the positions one
// move on from them.
TEST(To_Standard_San, NamesEachLegalMoveOfThePerftSuiteOnce) {
  std::ifstream in(std::string(TREVLIN_TEST_DATA) + "/perftsuite.epd");
  ASSERT_TRUE(in);
  std::vector<Board> boards;
  std::string line;
  while (std::getline(in, line)) {
    const size_t semi = line.find(';');
    if (semi == std::string::npos) continue;
    const Board b = Board::from_fen_checked(tokenize(line.substr(0, semi)), true);
    boards.push_back(b);
    const Move_Vector moves(b);
    for (unsigned i = 0; i < moves.count; ++i) {
      Board after = b;
      if (after.apply(moves.move[i])) boards.push_back(after);
    }
  }
  unsigned moves_seen = 0, differing = 0;
  for (const Board& b : boards) {
    const Move_Vector moves(b);
    for (unsigned i = 0; i < moves.count; ++i) {
      const Move m = moves.move[i];
      Board after = b;
      if (!after.apply(m)) continue;
      ++moves_seen;
      const std::string san = b.to_standard_san(m);
      // The one legal move of that text (a rival left out would make it
      // ambiguous), and a mark exactly where the move checks.
      EXPECT_EQ(b.find_san_move(san), m) << b.to_fen() << " " << san;
      const char last = san.back();
      EXPECT_EQ(last == '+' || last == '#', after.in_check(after.to_move)) << b.to_fen() << " " << san;
      differing += san != b.to_san(m);
    }
  }
  EXPECT_GT(moves_seen, 20000u);
  // Pins and castling checks among them, where the two notations part.
  EXPECT_GT(differing, 0u);
}

// ------------------------------------------------------- from_calg / find

TEST(From_Calg, ReadsCoordinateText) {
  const Board b = position(PROMOTE);
  const Move queen = b.from_calg("e7e8q");
  EXPECT_EQ(queen.from, 52u);
  EXPECT_EQ(queen.to, 60u);
  EXPECT_EQ(queen.kind, PAWN);
  EXPECT_EQ(queen.promote, QUEEN);
  EXPECT_EQ(b.from_calg("e7e8N").promote, KNIGHT);
  const Move plain = b.from_calg("e7e8");
  EXPECT_EQ(plain.to, 60u);
  EXPECT_EQ(plain.promote, NULL_KIND);

  const Board s = Board::startpos();
  const Move knight = s.from_calg("g1f3x");
  EXPECT_EQ(knight, Move(6, 21, WHITE, KNIGHT));
  EXPECT_EQ(knight.kind, KNIGHT);
  EXPECT_EQ(s.to_calg(knight), "g1f3");
  EXPECT_EQ(s.to_calg(s.from_calg("e2e4")), "e2e4");
  EXPECT_EQ(b.to_calg(queen), "e7e8q");
  EXPECT_EQ(s.to_calg(Move(4, 2, WHITE, KING)), "e1c1");

  const Board ep = position(EN_PASSANT);
  const Move m = ep.from_calg("e5f6");
  EXPECT_TRUE(m.en_passant);
  EXPECT_EQ(m.capture, NULL_KIND);
  EXPECT_FALSE(ep.from_calg("e5e6").en_passant);
}

TEST(From_Calg, RejectsTextThatNamesNoMove) {
  const Board b = position(PROMOTE);
  const char* const bad[] = {
      "",      "e",     "e7",    "e7e",   "i7e8",  "e7i8",  "e0e8",  "e7e9",  "E7E8",
      "e7E8",  "77e8",  "e7ee",  "e7e7",  "a1a1",  "e7e8k", "e7e8p", "e7e8x", "e7e8=",
      "e7e8=q", "-7e8", "e7e8 ", "\xff\xff\xff\xff",
  };
  for (const char* text : bad) EXPECT_EQ(b.from_calg(text), NULL_MOVE) << '"' << text << '"';
}

TEST(Find_Legal_Move, AcceptsOnlyLegalMoves) {
  struct Case {
    const char* fen;
    const char* calg;
    bool legal;
  };
  const Case cases[] = {
      {START, "e2e4", true},       {START, "g1f3", true},
      {START, "e2e5", false},      {START, "e2e4q", false},      {START, "e7e5", false},  // the other side's pawn
      {START, "e3e4", false},      {START, "g1e2", false},  // empty square, own piece
      {START, "e1g1", false},      {START, "zzzz", false},
      {PINNED, "g5e4", true},      {PINNED, "d2e4", false},  // pinned
      {PROMOTE, "e7e8q", true},    {PROMOTE, "e7e8b", true},
      {PROMOTE, "e7e8", false},    {PROMOTE, "e7e8k", false},
      {EN_PASSANT, "e5f6", true},  {EN_PASSANT, "e5d6", false},
      {CASTLE_THROUGH_CHECK, "e1g1", false},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", true},
  };
  for (const Case& c : cases) {
    const Board b = position(c.fen);
    const Move m = b.find_legal_move(c.calg);
    EXPECT_EQ(m != NULL_MOVE, c.legal) << c.fen << " " << c.calg;
    if (c.legal) {
      EXPECT_EQ(b.to_calg(m), c.calg);
    }
  }
  // The generator's fields come back: the en-passant capture takes a pawn.
  const Move ep = position(EN_PASSANT).find_legal_move("e5f6");
  EXPECT_EQ(ep.capture, PAWN);
  EXPECT_TRUE(ep.en_passant);
}

// --------------------------------------------------------------- from_san

struct From_San_Case {
  const char* fen;
  const char* san;
  const char* calg;  // "" when the text must fail
};

TEST(From_San, ReadsTheLegalMoveOrFails) {
  const char* const BLACK_CASTLES =
      "rnbqk2r/pppp1ppp/5n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 4 4";
  const From_San_Case cases[] = {
      {START, "Nf3", "g1f3"},
      {START, "N1f3", "g1f3"},
      {START, "Ngf3", "g1f3"},
      {START, "Ng1f3", "g1f3"},
      {START, "Nf3+!?", "g1f3"},
      {START, "e4", "e2e4"},
      {START, "e3", "e2e3"},
      {START, "Pe4", "e2e4"},
      {START, "Nxf3", ""},   // captures nothing
      {START, "Nf4", ""},    // no knight reaches f4
      {START, "Nhf3", ""},   // no knight on the h-file
      {START, "N2f3", ""},
      {START, "e5", ""},
      {START, "O-O", ""},
      {START, "O-O-O", ""},
      {BLACK_CASTLES, "O-O+", "e8g8"},
      {BLACK_CASTLES, "O-O", "e8g8"},
      {BLACK_CASTLES, "O-O-O", ""},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O-O", "e1c1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O", "e1g1"},
      // Castling must be a legal move of the position.
      {CASTLE_THROUGH_CHECK, "O-O", ""},
      {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", "O-O", ""},      // no right
      {"4k3/8/8/8/8/8/8/4K1NR w K - 0 1", "O-O", ""},     // blocked
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "0-0", ""},
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "o-o", ""},
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "O-", ""},
      // Illegal candidates are skipped, so the free knight answers.
      {PINNED, "Ne4", "g5e4"},
      {PINNED, "Nde4", ""},
      // Captures; one written without "x" is accepted.
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "exd5", "e4d5"},
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "ed5", "e4d5"},
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "exd6", ""},
      {EN_PASSANT, "exf6", "e5f6"},
      {EN_PASSANT, "exd6", ""},
      // Promotions name their piece; without one, or with a king or pawn,
      // the pawn move to the last rank names nothing.
      {PROMOTE, "e8=Q", "e7e8q"},
      {PROMOTE, "e8=N", "e7e8n"},
      {PROMOTE, "e8=b", "e7e8b"},
      {PROMOTE, "e7e8=R", "e7e8r"},
      {PROMOTE, "e8", ""},
      {PROMOTE, "e8=K", ""},
      {PROMOTE, "e8=P", ""},
      {PROMOTE, "e8=", ""},
      {PROMOTE, "Ke2=Q", ""},
      {START, "e4=Q", ""},
      {PROMOTE_CAPTURE, "bxa8=Q+", "b7a8q"},
      {PROMOTE_CAPTURE, "bxa8=N", "b7a8n"},
      {PROMOTE_CAPTURE, "b8=Q", "b7b8q"},
      {PROMOTE_CAPTURE, "bxa8", ""},
      {PROMOTE_CAPTURE, "bxb8=Q", ""},
      // Text that is no move at all.
      {START, "", ""},
      {START, "N", ""},
      {START, "x", ""},
      {START, "=", ""},
      {START, "e", ""},
      {START, "e9", ""},
      {START, "i3", ""},
      {START, "33", ""},
      {START, "Nf", ""},
      {START, "N3", ""},
      {START, "Ngh", ""},
      {START, "-", ""},
      {START, "\xff\xfe", ""},
      {START, "Nf3Nf3Nf3Nf3Nf3Nf3Nf3Nf3Nf3Nf3Nf3Nf3Nf3", "g1f3"},
  };
  for (const From_San_Case& c : cases) {
    const Board b = position(c.fen);
    const std::string before = b.to_fen();
    if (*c.calg) {
      Move m;
      ASSERT_NO_THROW(m = b.from_san(c.san)) << c.fen << " " << c.san;
      EXPECT_EQ(b.to_calg(m), c.calg) << c.fen << " " << c.san;
      Board after = b;
      EXPECT_TRUE(after.apply(m)) << c.fen << " " << c.san;
      EXPECT_EQ(after.check_invariants(), "");
    } else {
      testing::internal::CaptureStderr();
      EXPECT_THROW(b.from_san(c.san), std::string) << c.fen << " " << c.san;
      testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(b.to_fen(), before);
  }
}

TEST(From_San, LettersThatAreNoPieceRaiseTheKindError) {
  const Board b = position(PROMOTE);
  for (const char* text : {"Zf3", "Oxf3", "e8=X", "e8=1"}) {
    try {
      b.from_san(text);
      ADD_FAILURE() << text << " was accepted";
    } catch (const std::string& e) {
      EXPECT_EQ(e, "Failure in to_kind") << text;
    }
  }
}

TEST(From_San, FailureReportsOnStandardErrorAndRaisesTheText) {
  const Board b = Board::startpos();
  testing::internal::CaptureStderr();
  std::string error;
  try {
    b.from_san("Nf4");
  } catch (const std::string& e) {
    error = e;
  }
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(error, "from_san: failed parsing Nf4");
  EXPECT_EQ(report, "Error parsing a SAN string: Nf4\n" + b.picture() + "\n");
}

TEST(From_San, ScrambledTextGivesALegalMoveOrTheError) {
  // Deterministic scrambles of SAN-like characters: every text either names
  // a legal move of the position or raises a text error; the board is never
  // touched.
  const char alphabet[] = "NBRQKPZxO0o-=+#abcdefghi0123456789 ";
  const char* const fens[] = {START, PINNED, PROMOTE, PROMOTE_CAPTURE, EN_PASSANT,
                              CASTLE_THROUGH_CHECK, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"};
  uint32_t seed = 12345;
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  testing::internal::CaptureStderr();
  unsigned accepted = 0;
  for (const char* fen : fens) {
    const Board b = position(fen);
    const std::string before = b.to_fen();
    for (int n = 0; n < 3000; ++n) {
      std::string text;
      for (unsigned len = next() % 7; len; --len) text += alphabet[next() % (sizeof alphabet - 1)];
      try {
        const Move m = b.from_san(text);
        Board after = b;
        ASSERT_NE(b.find_legal_move(b.to_calg(m)), NULL_MOVE) << fen << " " << text;
        ASSERT_TRUE(after.apply(m)) << fen << " " << text;
        ++accepted;
      } catch (const std::string&) {
      }
      // A coordinate reading gives back the squares (and promotion) written.
      const Move c = b.from_calg(text);
      if (c != NULL_MOVE) {
        std::string lower = text;
        for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        const std::string calg = b.to_calg(c);
        ASSERT_EQ(calg, lower.substr(0, calg.size())) << text;
      }
    }
    ASSERT_EQ(b.to_fen(), before);
  }
  testing::internal::GetCapturedStderr();
  EXPECT_GT(accepted, 0u);
}

// -------------------------------------------------------------- round trip

TEST(Notation, RoundTripsEveryLegalMoveOfThePerftSuite) {
  std::ifstream in(std::string(TREVLIN_TEST_DATA) + "/perftsuite.epd");
  ASSERT_TRUE(in);
  std::string line;
  unsigned positions = 0, moves_seen = 0;
  while (std::getline(in, line)) {
    const size_t semi = line.find(';');
    if (semi == std::string::npos) continue;
    const Board b = Board::from_fen_checked(tokenize(line.substr(0, semi)), true);
    ++positions;
    const Move_Vector moves(b);
    std::set<std::string> texts;  // no two legal moves may share a text
    unsigned legal = 0;
    for (unsigned i = 0; i < moves.count; ++i) {
      const Move m = moves.move[i];
      Board after = b;
      if (!after.apply(m)) continue;
      ++moves_seen;
      ++legal;
      const std::string san = b.to_san(m);
      texts.insert(san);
      const std::string calg = b.to_calg(m);
      EXPECT_EQ(san.find(' '), std::string::npos) << line << " " << san;
      Move back;
      ASSERT_NO_THROW(back = b.from_san(san)) << line << " " << san;
      EXPECT_EQ(back, m) << line << " " << san;
      EXPECT_EQ(back.kind, m.kind) << line << " " << san;
      EXPECT_EQ(b.from_calg(calg), m) << line << " " << calg;
      EXPECT_EQ(b.find_legal_move(calg), m) << line << " " << calg;
    }
    EXPECT_EQ(texts.size(), legal) << line;
  }
  EXPECT_EQ(positions, 126u);
  EXPECT_GT(moves_seen, 1000u);
}

// ---------------------------------------------------------- MOVES, APPLY

TEST(Moves_Command, ListsThePseudoLegalMovesInSan) {
  testing::internal::CaptureStdout();
  EXPECT_TRUE(cmd_moves(Board::startpos()));
  std::istringstream out(testing::internal::GetCapturedStdout());
  std::vector<std::string> lines;
  for (std::string l; std::getline(out, l);) lines.push_back(l);
  std::sort(lines.begin(), lines.end());
  const std::vector<std::string> expected = {"Na3", "Nc3", "Nf3", "Nh3", "a3", "a4", "b3",
                                             "b4",  "c3",  "c4",  "d3",  "d4", "e3", "e4",
                                             "f3",  "f4",  "g3",  "g4",  "h3", "h4"};
  EXPECT_EQ(lines, expected);

  // The pinned knight's moves are listed and marked.
  testing::internal::CaptureStdout();
  cmd_moves(position(PINNED));
  const std::string pinned = testing::internal::GetCapturedStdout();
  EXPECT_NE(pinned.find("\nNde4 <illegal>\n"), std::string::npos) << pinned;
  EXPECT_NE(pinned.find("\nNge4\n"), std::string::npos) << pinned;
  EXPECT_NE(pinned.find("\nKf2\n"), std::string::npos) << pinned;
}

struct Apply_Case {
  std::vector<std::string> args;
  const char* fen_after;  // the board after the command
  const char* out;        // what it writes on standard output
  unsigned moves_made;    // lines on standard error
};

TEST(Apply_Command, MakesTheMovesAndStopsAtTheFirstBadOne) {
  const std::string after_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
  const std::string after_nf3 =
      "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2";
  const Apply_Case cases[] = {
      {{}, START, "", 0},
      {{"e4"}, after_e4.c_str(), "", 1},
      {{"e4", "e5", "Nf3"}, after_nf3.c_str(), "", 3},
      {{"e5"}, START, "Error (illegal move): e5\n", 0},
      {{"e4", "Qxf7", "e5"}, after_e4.c_str(), "Error (illegal move): Qxf7\n", 1},
      {{"e4", "Zz", "e5"}, after_e4.c_str(), "Error (illegal move): Zz\n", 1},
      {{"O-O"}, START, "Error (illegal move): O-O\n", 0},
      {{"e4", "e5", "Nf3", "Nc6", "Bc4", "Nf6", "O-O", "O-O"},
       "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4",
       "Error (illegal move): O-O\n", 7},
  };
  for (const Apply_Case& c : cases) {
    Board b = Board::startpos();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(cmd_apply(b, c.args));
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(b.to_fen(), c.fen_after);
    EXPECT_EQ(b.check_invariants(), "");
    EXPECT_EQ(out, c.out);
    // One "[Move from ...]" line per move made, after any SAN report.
    unsigned made = 0;
    std::istringstream lines(err);
    for (std::string l; std::getline(lines, l);)
      if (l.rfind("[Move from ", 0) == 0) ++made;
    EXPECT_EQ(made, c.moves_made) << err;
  }
  // The stream form of the first move.
  Board b = Board::startpos();
  testing::internal::CaptureStderr();
  cmd_apply(b, {"Nf3"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[Move from 6 => 21 WHITE KNIGHT NULL_KIND NULL_KIND 0]\n");
}

}  // namespace

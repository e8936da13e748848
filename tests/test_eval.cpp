// Static evaluation and the pawn hash.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board.h"
#include "eval.h"
#include "gentables.h"
#include "util.h"

namespace {

Board position(const std::string& fen) { return Board::from_fen_checked(tokenize(fen), false); }

Pawn_Entry& slot_of(const Board& b) {
  return pawn_table.entries[Eval(b, 0, 0).pawn_key() % PAWN_TABLE_SIZE];
}

// The pawn table is shared by the whole test program: tests that care about
// what the cache holds empty their slot first and compare counter deltas.
Score fresh_pawn_score(const Board& b) {
  slot_of(b) = Pawn_Entry{};
  return Eval(b, -INFINITE_SCORE, INFINITE_SCORE).pawn_score();
}

// The positions of the sample games (their moves in coordinate text, one
// game a line after its result), each game from the start position.
std::vector<std::vector<Board>> sample_game_boards() {
  std::vector<std::vector<Board>> games;
  std::ifstream in(std::string(TREVLIN_TEST_DATA) + "/games_sample.uci");
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string word;
    words >> word;  // the result
    std::vector<Board> game{Board::startpos()};
    while (words >> word) {
      Board next = game.back();
      const Move m = next.find_legal_move(word);
      if (m == NULL_MOVE) break;
      next.apply(m);
      game.push_back(next);
    }
    games.push_back(game);
  }
  return games;
}

struct Score_Case {
  const char* what;
  const char* fen;
  int expected;
};

// Whole evaluations, side to move's point of view.
const Score_Case score_cases[] = {
    {"start, White to move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
    {"start, Black to move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 0},
    {"bare kings", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
    {"bare kings, Black to move", "4k3/8/8/8/8/8/8/4K3 b - - 0 1", 0},
    {"K+N v K", "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", 0},
    {"K+N v K, Black to move", "4k3/8/8/8/8/8/8/1N2K3 b - - 0 1", 0},
    {"K+N+B v K", "4k3/8/8/8/8/8/8/1NB1K3 w - - 0 1", 0},
    {"K+2B on dark squares v K", "4k3/8/8/8/8/8/1B6/2B1K3 w - - 0 1", 0},
    {"K+2B on light squares v K", "4k3/8/8/8/8/8/8/2B1K1B1 w - - 0 1", 0},
    {"K v K+B", "2b1k3/8/8/8/8/8/8/4K3 b - - 0 1", 0},
    // Bishops on both square colours can win: Black cannot, +10000.
    {"K+2B on both colours v K", "4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 10808},
    {"K+R v K+B", "4kb2/8/8/8/8/8/8/R3K3 w - - 0 1", 10115},
    {"K+R v K+B, Black to move", "4kb2/8/8/8/8/8/8/R3K3 b - - 0 1", -10115},
    {"K+2N v K", "4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", 10600},
    {"K v K+2N", "1n2k1n1/8/8/8/8/8/8/4K3 w - - 0 1", -10600},
    // Blend -150000 / 8150 truncates to -18, not -19.
    {"doubled e-pawns v K", "8/8/8/8/8/4P3/4P3/K6k w - - 0 1", 10172},
    // Pawn score +60, blend -116250 / 8150 = -14.
    {"backward e3", "7k/8/8/5p2/3P4/4P3/8/K7 w - - 0 1", 146},
    {"middle game", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 53},
    {"middle game, Black to move", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1", -53},
    {"opening", "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 1", -253},
    {"attack", "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", -98},
    // 9025 material on the board: the endgame table weighs -875 / 8150, so
    // the blend is (1 * 9025 + -20 * -875) / 8150 = 3.
    {"extra queen", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPQ/RNBQKBNR w KQkq - 0 1", 918},
    {"extra queen, Black to move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPQ/RNBQKBNR b KQkq - 0 1", -918},
    // 21391 by the sum; held just inside the non-mate range.
    {"nine queens v K", "QQQQQQQQ/QNNBBRRK/8/8/8/8/8/7k w - - 0 1", MATE_BOUND},
    {"nine queens v K, Black to move", "QQQQQQQQ/QNNBBRRK/8/8/8/8/8/7k b - - 0 1", -MATE_BOUND},
};

TEST(Eval, ScoresOfKnownPositions) {
  for (const auto& c : score_cases) {
    const Board b = position(c.fen);
    slot_of(b) = Pawn_Entry{};
    EXPECT_EQ(Eval(b, -INFINITE_SCORE, -INFINITE_SCORE).score(), c.expected) << c.what << ": " << c.fen;
    // The window is carried but never read; the cached pawn score is reused.
    EXPECT_EQ(Eval(b, 0, 0).score(), c.expected) << c.what;
    EXPECT_EQ(Eval(b, -INFINITE_SCORE, INFINITE_SCORE).score(), c.expected) << c.what;
  }
}

TEST(Eval, RookAgainstBishopIsDecisiveForWhiteOnly) {
  EXPECT_GT(Eval(position("4kb2/8/8/8/8/8/8/R3K3 w - - 0 1"), 0, 0).score(), 9000);
  EXPECT_LT(Eval(position("4kb2/8/8/8/8/8/8/R3K3 b - - 0 1"), 0, 0).score(), -9000);
}

TEST(Eval, CannotWin) {
  const struct {
    const char* fen;
    Color c;
    bool expected;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", WHITE, true},
      {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", WHITE, true},
      {"4k3/8/8/8/8/8/8/1NB1KB2 w - - 0 1", WHITE, true},  // one knight, whatever bishops
      {"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", WHITE, false},
      {"4k3/8/8/8/8/4B3/8/2B1K3 w - - 0 1", WHITE, true},  // c1, e3: both dark
      {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", WHITE, false},  // c1 dark, f1 light
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", WHITE, false},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", WHITE, false},
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", WHITE, false},
      {"4kb2/8/8/8/8/8/8/R3K3 w - - 0 1", BLACK, true},
      {"2b1kb2/8/8/8/8/8/8/4K3 w - - 0 1", BLACK, false},
      {"4k3/p7/8/8/8/8/8/4K3 w - - 0 1", BLACK, false},
  };
  for (const auto& c : cases) {
    const Board b = position(c.fen);
    EXPECT_EQ(Eval(b, 0, 0).cannot_win(c.c), c.expected) << c.fen << " colour " << c.c;
  }
}

TEST(Eval, KingShelter) {
  const struct {
    const char* fen;
    Color c;
    bool castled;
    int expected;
  } cases[] = {
      {"4k3/8/8/8/8/6P1/5P1P/6K1 w - - 0 1", WHITE, true, 60},
      {"4k3/8/8/8/8/6P1/5P1P/4K3 w - - 0 1", WHITE, true, 35},
      {"4k3/8/8/8/8/6P1/5P1P/6K1 w - - 0 1", WHITE, false, 25},
      {"4k3/8/8/8/8/5PP1/5P1p/6K1 w - - 0 1", WHITE, false, 15},  // f2 once, not f3; h2 is Black's
      {"4k3/8/8/8/P7/2P5/1P6/1K6 w - - 0 1", WHITE, false, 15},   // a4 is too far forward
      {"4k3/8/8/8/8/6P1/5PKP/8 w - - 0 1", WHITE, true, 35},      // off the home rank
      {"6k1/5p1p/6p1/8/8/8/8/4K3 w - - 0 1", BLACK, true, 60},
      {"2k5/ppp5/8/8/8/8/8/4K3 w - - 0 1", BLACK, false, 30},
      {"3k4/ppp5/8/8/8/8/8/4K3 w - - 0 1", BLACK, false, 0},
  };
  for (const auto& c : cases) {
    Board b = position(c.fen);
    if (c.castled) {
      if (c.c == WHITE)
        b.flags.white_castled_queenside = 1;
      else
        b.flags.black_castled_kingside = 1;
    }
    EXPECT_EQ(Eval(b, 0, 0).king_shelter(c.c), c.expected) << c.fen << " colour " << c.c;
  }
}

TEST(Eval, CastledMarkEntersTheScore) {
  Board b = Board::startpos();
  b.flags.white_castled_kingside = 1;
  EXPECT_EQ(Eval(b, 0, 0).score(), 35);
  b.flags.black_castled_queenside = 1;
  EXPECT_EQ(Eval(b, 0, 0).score(), 0);
}

TEST(Eval, Mobility) {
  const struct {
    const char* fen;
    Color c;
    int expected;
  } cases[] = {
      {"7k/8/8/8/3R4/8/8/K7 w - - 0 1", WHITE, 70},   // a free rook: 14 squares
      {"7k/8/8/8/8/8/8/N3K3 w - - 0 1", WHITE, 12},   // a corner knight: 2 squares
      {"7k/8/8/8/8/8/P7/R1n1K3 w - - 0 1", WHITE, 10},  // b1 and the knight on c1
      {"6k1/8/8/8/3Q4/8/8/K7 w - - 0 1", WHITE, 104},  // 26 squares, a1 is its own king
      {"7k/8/8/8/8/8/8/K1B5 w - - 0 1", WHITE, 56},   // 7 squares
      {"r6k/8/8/8/8/8/8/K7 w - - 0 1", BLACK, 65},    // a8 rook: 13 squares, a1 king counted
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", BLACK, 24},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Eval(position(c.fen), 0, 0).mobility(c.c), c.expected) << c.fen << " colour " << c.c;
  }
}

TEST(Eval, PawnStructure) {
  const struct {
    const char* what;
    const char* fen;
    int white, black;
  } cases[] = {
      {"a2 b2 c2 side by side", "8/8/8/8/8/8/PPP5/K6k w - - 0 1", 30, 0},
      {"lone e4: passed, isolated", "8/8/8/8/4P3/8/8/K6k w - - 0 1", 30, 0},
      {"e2 e3: one penalty for isolated and doubled", "8/8/8/8/8/4P3/4P3/K6k w - - 0 1", -10, 0},
      {"backward e3, passed d4, isolated f5", "7k/8/8/5p2/3P4/4P3/8/K7 w - - 0 1", 40, -20},
      {"backward and doubled e3: one penalty", "7k/8/8/5p2/3P4/4P3/4P3/K7 w - - 0 1", 20, -20},
      {"backward e3 although f2 supports it", "7k/8/8/5p2/3P4/4P3/5P2/K7 w - - 0 1", 40, -20},
      {"the same for Black", "7k/8/4p3/3p4/5P2/8/8/K7 b - - 0 1", -20, 40},
      {"pawns behind do not stop a passer", "7k/8/8/8/4P3/3p4/8/K7 w - - 0 1", 30, 105},
      {"connected yet doubled", "7k/8/8/8/8/4P3/3PP3/K7 w - - 0 1", 10, 0},
      {"supported, not passed", "7k/8/8/3p4/8/3P4/2P5/K7 w - - 0 1", 10, -20},
      {"Black side by side", "7k/pp6/8/8/8/8/8/K7 w - - 0 1", 0, 20},
  };
  for (const auto& c : cases) {
    const Board b = position(c.fen);
    Eval e(b, 0, 0);
    EXPECT_EQ(e.pawn_structure(WHITE), c.white) << c.what;
    EXPECT_EQ(e.pawn_structure(BLACK), c.black) << c.what;
    EXPECT_EQ(fresh_pawn_score(b), c.white - c.black) << c.what;
  }
}

// The pawn rules pawn by pawn, as the evaluation once counted them: the
// reference for the count by sets.
int pawn_structure_pawn_by_pawn(const Board& board, Color c) {
  static const int passed_connected[8] = {0, 10, 30, 60, 100, 150, 250, 0};
  static const int passed_alone[8] = {0, 10, 20, 50, 75, 125, 150, 0};
  static const int connected_only[8] = {0, 0, 10, 20, 35, 50, 100, 0};
  const auto ahead = [c](bitboard b) { return c == WHITE ? b << 8 : b >> 8; };
  const auto behind = [c](bitboard b) { return c == WHITE ? b >> 8 : b << 8; };
  const Color them = invert(c);
  const bitboard own = board.pawns & board.color_to_board(c);
  const bitboard enemy = board.pawns & board.color_to_board(them);
  const bitboard enemy_attacks = board.get_pawn_attacks(them);
  int total = 0;
  for (bitboard b = own; b; b = clear_lowest(b)) {
    const Coord s = lowest_square(b);
    const int f = file_of(s), r = c == WHITE ? rank_of(s) : 7 - rank_of(s);
    const bitboard rank = bitboard(0xFF) << (8 * rank_of(s));
    const bitboard beside = own & adjacent_files[s];
    const bitboard stop = ahead(masks_0[s]);
    const bool side_neighbour = beside & rank, forward_neighbour = beside & ahead(rank);
    const bool supported = beside & behind(rank);
    const bool stop_free = !(stop & board.occupied), stop_attacked = stop & enemy_attacks;
    const bool passed =
        !(enemy & ((0x0101010101010101ULL << f) | adjacent_files[s]) & ranks_ahead[c][s]);
    const bool isolated = !beside, doubled = board.pawn_counts[c][f] >= 2;
    bool connected = false, is_backward = false;
    if (side_neighbour)
      connected = true;
    else if (stop_free && forward_neighbour)
      (stop_attacked ? is_backward : connected) = true;
    else if (supported)
      connected = true;
    int v = passed ? (connected ? passed_connected[r] : passed_alone[r])
                   : connected ? connected_only[r] : 0;
    if (is_backward || isolated || doubled) v -= 20;
    total += v;
  }
  return total;
}

// The count by sets against the one pawn by pawn: every position of the
// sample games, and boards crowded with pawns at random, on the edge ranks
// too (as a board built piece by piece may have them).
TEST(Eval, PawnStructureBySetsAgreesPawnByPawn) {
  int positions = 0;
  for (const auto& game : sample_game_boards()) {
    for (const Board& b : game) {
      Eval e(b, 0, 0);
      for (Color c : {WHITE, BLACK})
        ASSERT_EQ(e.pawn_structure(c), pawn_structure_pawn_by_pawn(b, c)) << b.to_fen() << " " << c;
      ++positions;
    }
  }
  EXPECT_GT(positions, 1000);
  uint32_t seed = 99;
  const auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int trial = 0; trial < 3000; ++trial) {
    Board b;
    const unsigned pieces = 2 + next(30);
    for (unsigned i = 0; i < pieces; ++i) {
      const Coord s = Coord(next(64));
      if (b.occupied & masks_0[s]) continue;
      // Mostly pawns, some other pieces to block their stop squares.
      b.set_piece(next(4) ? PAWN : KNIGHT, Color(next(2)), s);
    }
    Eval e(b, 0, 0);
    for (Color c : {WHITE, BLACK})
      ASSERT_EQ(e.pawn_structure(c), pawn_structure_pawn_by_pawn(b, c)) << b.to_fen() << " " << c;
  }
}

TEST(Pawn_Hash, MissThenHit) {
  const Board b = position("7k/8/8/5p2/3P4/4P3/8/K7 w - - 0 1");
  slot_of(b) = Pawn_Entry{};
  const uint64_t hits = pawn_table.ph_hits, misses = pawn_table.ph_misses, stores = pawn_table.ph_stores, collisions = pawn_table.ph_collisions;
  EXPECT_EQ(Eval(b, 0, 0).pawn_score(), 60);
  EXPECT_EQ(pawn_table.ph_misses - misses, 1u);
  EXPECT_EQ(pawn_table.ph_stores - stores, 1u);
  EXPECT_EQ(pawn_table.ph_hits - hits, 0u);
  EXPECT_EQ(slot_of(b).key, b.pawn_hash);
  EXPECT_EQ(slot_of(b).score, 60);

  EXPECT_EQ(Eval(b, 0, 0).pawn_score(), 60);
  EXPECT_EQ(pawn_table.ph_hits - hits, 1u);
  EXPECT_EQ(pawn_table.ph_misses - misses, 1u);
  EXPECT_EQ(pawn_table.ph_stores - stores, 1u);
  EXPECT_EQ(pawn_table.ph_collisions - collisions, 0u);
}

TEST(Pawn_Hash, BlockedStopSquaresAreKeyed) {
  // A knight on e4 blocks e3, which is then no longer backward: the same
  // pawns are worth 60 open and 80 blocked, and neither may be served the
  // other's cached score.
  const Board open = position("7k/8/8/5p2/3P4/4P3/8/K7 w - - 0 1");
  const Board blocked = position("7k/8/8/5p2/3PN3/4P3/8/K7 w - - 0 1");
  ASSERT_EQ(open.pawn_hash, blocked.pawn_hash);
  EXPECT_NE(Eval(open, 0, 0).pawn_key(), Eval(blocked, 0, 0).pawn_key());
  EXPECT_EQ(fresh_pawn_score(open), 60);
  EXPECT_EQ(Eval(blocked, 0, 0).pawn_score(), 80);
  EXPECT_EQ(Eval(open, 0, 0).pawn_score(), 60);

  // A piece that stands on no stop square leaves the entry shared.
  const Board elsewhere = position("7k/8/8/5p2/3P4/4P3/8/K5N1 w - - 0 1");
  EXPECT_EQ(Eval(elsewhere, 0, 0).pawn_key(), Eval(open, 0, 0).pawn_key());

  // The side to move is part of the key: Black to move is another entry.
  const Board black_to_move = position("7k/8/8/5p2/3P4/4P3/8/K7 b - - 0 1");
  EXPECT_NE(black_to_move.pawn_hash, open.pawn_hash);
}

// Every evaluation equals a fresh one, whatever was evaluated before: each
// position of the sample games is scored after its predecessors have warmed
// the table, then again with its slot emptied.
TEST(Pawn_Hash, WarmTableGivesFreshScores) {
  const std::string warm = "4k3/8/8/3nP3/3P4/8/8/4K3 w - - 0 1";
  const std::string probe = "4k3/8/8/4P3/3P4/8/8/n3K3 w - - 0 1";
  Eval(position(warm), 0, 0).score();
  const Score warmed = Eval(position(probe), 0, 0).score();
  slot_of(position(probe)) = Pawn_Entry{};
  EXPECT_EQ(warmed, Eval(position(probe), 0, 0).score());
  EXPECT_EQ(warmed, 10095);

  int positions = 0;
  for (const auto& game : sample_game_boards()) {
    for (const Board& b : game) {
      const Score cached = Eval(b, -INFINITE_SCORE, INFINITE_SCORE).score();
      slot_of(b) = Pawn_Entry{};
      ASSERT_EQ(cached, Eval(b, -INFINITE_SCORE, INFINITE_SCORE).score()) << b.to_fen();
      ++positions;
    }
  }
  EXPECT_GT(positions, 1000);
}

TEST(Pawn_Hash, OverwritingAnotherKeyIsACollision) {
  const Board b = position("8/8/8/8/8/8/PPP5/K6k w - - 0 1");
  // Another key that maps to the same slot, with a score that must not leak.
  slot_of(b) = Pawn_Entry{b.pawn_hash ^ (hash_t(1) << 40), 999, {{99, 99}, {99, 99}}};
  const uint64_t misses = pawn_table.ph_misses, stores = pawn_table.ph_stores, collisions = pawn_table.ph_collisions;
  EXPECT_EQ(Eval(b, 0, 0).pawn_score(), 30);
  EXPECT_EQ(pawn_table.ph_misses - misses, 1u);
  EXPECT_EQ(pawn_table.ph_stores - stores, 1u);
  EXPECT_EQ(pawn_table.ph_collisions - collisions, 1u);
  EXPECT_EQ(slot_of(b).key, b.pawn_hash);
  EXPECT_EQ(slot_of(b).score, 30);
  EXPECT_EQ(slot_of(b).shelter[WHITE][0], 30);
  EXPECT_EQ(slot_of(b).shelter[WHITE][1], 0);
  EXPECT_EQ(slot_of(b).shelter[BLACK][0], 0);
}

// The pawn parts of the king shelter that the table keeps, against a count
// written out afresh, on every position of the sample games: per file of
// the king's three, 10 for an own pawn one rank in front of the home rank,
// else 5 for one two ranks in front.
TEST(Pawn_Hash, ShelterPartsOfTheSampleGames) {
  int positions = 0;
  for (const auto& game : sample_game_boards()) {
    for (const Board& b : game) {
      Eval(b, 0, 0).score();
      const Pawn_Entry& e = slot_of(b);
      ASSERT_EQ(e.key, Eval(b, 0, 0).pawn_key());
      for (int c = WHITE; c <= BLACK; ++c) {
        for (int side = 0; side < 2; ++side) {
          int want = 0;
          for (int f = side ? 5 : 0; f < (side ? 8 : 3); ++f) {
            const int second = c == WHITE ? 8 + f : 48 + f, third = c == WHITE ? 16 + f : 40 + f;
            const auto own_pawn = [&](int s) {
              return b.get_kind(Coord(s)) == PAWN && b.get_color(Coord(s)) == Color(c);
            };
            want += own_pawn(second) ? 10 : own_pawn(third) ? 5 : 0;
          }
          ASSERT_EQ(e.shelter[c][side], want) << b.to_fen() << " colour " << c << " side " << side;
        }
      }
      ++positions;
    }
  }
  EXPECT_GT(positions, 1000);
}

TEST(Pawn_Hash, NoPawnsBlackToMoveReadsTheZeroKey) {
  const Board b = position("4k3/8/8/8/8/8/8/R3K3 b - - 0 1");
  ASSERT_EQ(b.pawn_hash, 0u);
  EXPECT_EQ(Eval(b, 0, 0).pawn_score(), 0);
}

// Boards outside the chess rules (no king, extra kings, pawns on the edge
// ranks) can be built piece by piece; the evaluation must stay defined on
// them and keep to its rules.
TEST(Eval, BoardsOutsideTheRules) {
  Board edge_pawns;  // a8, h1 White; h8, a1 Black; no kings
  edge_pawns.set_piece(PAWN, WHITE, 56);
  edge_pawns.set_piece(PAWN, WHITE, 7);
  edge_pawns.set_piece(PAWN, BLACK, 63);
  edge_pawns.set_piece(PAWN, BLACK, 0);
  Eval e(edge_pawns, 0, 0);
  EXPECT_EQ(e.pawn_structure(WHITE), -40);
  EXPECT_EQ(e.pawn_structure(BLACK), -40);
  EXPECT_EQ(e.king_shelter(WHITE), 0);
  EXPECT_EQ(e.score(), 0);

  Board lone_queen;  // Black queen d5 and nothing else
  lone_queen.set_piece(QUEEN, BLACK, 35);
  EXPECT_EQ(Eval(lone_queen, 0, 0).score(), -11083);

  Board many_kings;  // White kings a8, h8, g1, h1 and pawns f2, g2, h2
  for (Coord s : {56, 63, 6, 7}) many_kings.set_piece(KING, WHITE, s);
  for (Coord s : {13, 14, 15}) many_kings.set_piece(PAWN, WHITE, s);
  EXPECT_EQ(Eval(many_kings, 0, 0).king_shelter(WHITE), 30);  // the king on g1
  EXPECT_EQ(Eval(many_kings, 0, 0).score(), 10388);
}

TEST(Eval, EvalCommandPrintsTheBareScore) {
  testing::internal::CaptureStdout();
  const bool go_on = cmd_eval(Board::startpos());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "0\n");
  EXPECT_TRUE(go_on);

  testing::internal::CaptureStdout();
  cmd_eval(position("4kb2/8/8/8/8/8/8/R3K3 b - - 0 1"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "-10115\n");
}

}  // namespace

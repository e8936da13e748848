// The precomputed tables: slider lookups, stepping attacks,
// the key drawing and the constant piece data.
#include <gtest/gtest.h>

#include <boost/random/mersenne_twister.hpp>

#include "board.h"
#include "eval.h"
#include "gentables.h"

namespace {

Coord sq(const char* name) { return Coord((name[1] - '1') * 8 + (name[0] - 'a')); }

bitboard squares(std::initializer_list<const char*> names) {
  bitboard b = 0;
  for (const char* n : names) b |= masks_0[sq(n)];
  return b;
}

// Attacks by walking the board square by square in each direction.
bitboard ray_walk(int s, bitboard occupied, const int (*dirs)[2]) {
  bitboard result = 0;
  for (int i = 0; i < 4; ++i) {
    int f = s % 8 + dirs[i][0], r = s / 8 + dirs[i][1];
    for (; f >= 0 && f < 8 && r >= 0 && r < 8; f += dirs[i][0], r += dirs[i][1]) {
      result |= bitboard(1) << (r * 8 + f);
      if (occupied & (bitboard(1) << (r * 8 + f))) break;
    }
  }
  return result;
}

// The next of a 64-bit xorshift sequence (never 0 from a non-zero seed).
uint64_t xorshift(uint64_t& seed) {
  seed ^= seed << 13;
  seed ^= seed >> 7;
  seed ^= seed << 17;
  return seed;
}

const int ROOK_DIRS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
const int BISHOP_DIRS[4][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};

TEST(Tables, SliderLookupsMatchARayWalk) {
  uint64_t seed = 0x9E3779B97F4A7C15ULL;
  const auto next = [&seed]() { return xorshift(seed); };
  for (int trial = 0; trial < 1500; ++trial) {
    // Sparse, medium and dense boards.
    bitboard occ = next();
    if (trial % 3 == 0) occ &= next();
    if (trial % 3 == 1) occ &= next() & next();
    for (int s = 0; s < 64; ++s) {
      const Coord c = Coord(s);
      ASSERT_EQ(rook_attacks_on(c, occ), ray_walk(s, occ, ROOK_DIRS))
          << "square " << s << " occupancy " << occ;
      ASSERT_EQ(bishop_attacks_on(c, occ), ray_walk(s, occ, BISHOP_DIRS))
          << "square " << s << " occupancy " << occ;
    }
  }
}

// Every occupancy of every square's lines, each with the rest of the board
// filled at random (the squares off the lines and the edge squares must not
// matter): the magic lookups against the ray walk, entry by entry.
TEST(Tables, MagicLookupsOfEveryLineOccupancy) {
  uint64_t seed = 0x2545F4914F6CDD1DULL;
  const auto next = [&seed]() { return xorshift(seed); };
  for (int s = 0; s < 64; ++s) {
    const Coord c = Coord(s);
    for (const Slider_Magic* m : {&rook_magics[s], &bishop_magics[s]}) {
      const bool rook = m == &rook_magics[s];
      // The mask is the lines short of the edge: what a slider on an empty
      // board reaches, less the edge squares that a line ends on.
      const bitboard reach = ray_walk(s, 0, rook ? ROOK_DIRS : BISHOP_DIRS);
      ASSERT_EQ(m->mask & ~reach, 0u) << s;
      ASSERT_EQ(m->shift, unsigned(64 - popcount(m->mask))) << s;
      bitboard sub = 0;
      do {
        const bitboard occ = sub | (next() & ~m->mask);
        const bitboard want = ray_walk(s, occ, rook ? ROOK_DIRS : BISHOP_DIRS);
        ASSERT_EQ(rook ? rook_attacks_on(c, occ) : bishop_attacks_on(c, occ), want)
            << (rook ? "rook" : "bishop") << " square " << s << " occupancy " << occ;
        sub = (sub - m->mask) & m->mask;
      } while (sub);
    }
    ASSERT_EQ(queen_attacks_on(c, 0), ray_walk(s, 0, ROOK_DIRS) | ray_walk(s, 0, BISHOP_DIRS));
  }
}

TEST(Tables, SliderAttackExamples) {
  // A rook on d1 with a1 and d1 occupied: the blocker is included, the rays
  // to the right and up run to the edge.
  EXPECT_EQ(rook_attacks_on(sq("d1"), squares({"a1", "d1"})),
            squares({"a1", "b1", "c1", "e1", "f1", "g1", "h1", "d2", "d3", "d4", "d5", "d6", "d7",
                     "d8"}));
  // A bishop on c1 behind a pawn on d2: that diagonal stops there.
  EXPECT_EQ(bishop_attacks_on(sq("c1"), squares({"c1", "d2", "b2"})), squares({"b2", "d2"}));
  // The lines on an empty board.
  EXPECT_EQ(rook_rays[sq("a1")], (0x0101010101010101ULL | 0xFFULL) & ~masks_0[sq("a1")]);
  EXPECT_EQ(bishop_rays[sq("a1")], 0x8040201008040200ULL);
}

TEST(Tables, SteppingAttacks) {
  struct Case {
    const char* square;
    bitboard knight, king;
  } cases[] = {
      {"a1", squares({"b3", "c2"}), squares({"a2", "b1", "b2"})},
      {"h8", squares({"g6", "f7"}), squares({"g8", "g7", "h7"})},
      {"b7", squares({"a5", "c5", "d6", "d8"}),
       squares({"a8", "b8", "c8", "a7", "c7", "a6", "b6", "c6"})},
      {"e4", squares({"d2", "f2", "c3", "g3", "c5", "g5", "d6", "f6"}),
       squares({"d3", "e3", "f3", "d4", "f4", "d5", "e5", "f5"})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(knight_attacks[sq(c.square)], c.knight) << c.square;
    EXPECT_EQ(king_attacks[sq(c.square)], c.king) << c.square;
  }
}

TEST(Tables, PawnStructureMasks) {
  const bitboard file_a = 0x0101010101010101ULL;
  EXPECT_EQ(adjacent_files[sq("a1")], file_a << 1);
  EXPECT_EQ(adjacent_files[sq("h5")], file_a << 6);
  EXPECT_EQ(adjacent_files[sq("e4")], (file_a << 3) | (file_a << 5));
  EXPECT_EQ(ranks_ahead[WHITE][sq("e4")], 0xFFFFFFFF00000000ULL);
  EXPECT_EQ(ranks_ahead[BLACK][sq("e4")], 0x0000000000FFFFFFULL);
  EXPECT_EQ(ranks_ahead[WHITE][sq("h8")], 0u);
  EXPECT_EQ(ranks_ahead[BLACK][sq("a1")], 0u);
  EXPECT_EQ(ranks_ahead[WHITE][sq("a1")], ~bitboard(0) << 8);
}

TEST(Tables, FirstKeyIsTheGeneratorsFirstTwoOutputs) {
  // The standard MT19937 with seed 5489 begins 3499211612, 581869302.
  EXPECT_EQ(uint32_t(zobrist_side_key), 3499211612u);
  EXPECT_EQ(uint32_t(zobrist_side_key >> 32), 581869302u);
}

TEST(Tables, KeysAreDrawnInTableOrder) {
  boost::random::mt19937 gen;
  const auto draw = [&gen]() {
    const hash_t low = gen();
    return low | (hash_t(gen()) << 32);
  };
  EXPECT_EQ(draw(), zobrist_side_key);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(draw(), zobrist_piece_keys[i]) << "piece key " << i;
  EXPECT_EQ(zobrist_ep_keys[0], 0u);
  for (int i = 1; i < 64; ++i) ASSERT_EQ(draw(), zobrist_ep_keys[i]) << "en-passant key " << i;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(draw(), zobrist_castle_keys[i]) << "castling key " << i;
  // White's pieces use the second slot of six kinds.
  EXPECT_EQ(get_zobrist_piece_key(WHITE, KNIGHT, 1), zobrist_piece_keys[(6 + KNIGHT) * 64 + 1]);
  EXPECT_EQ(get_zobrist_piece_key(BLACK, KING, 60), zobrist_piece_keys[KING * 64 + 60]);
}

TEST(Tables, PieceValues) {
  const Score expected[6] = {100, 500, 325, 325, 975, 0};
  for (int k = PAWN; k <= KING; ++k) EXPECT_EQ(value(Kind(k)), expected[k]) << Kind(k);
}

TEST(Tables, PieceSquareSpotChecks) {
  // Entries are (row - 1) * 8 + column of the diagrams, row 1 the far rank.
  struct Case {
    Kind k;
    int entry;
    Score mid, end;
  } cases[] = {
      {PAWN, 6 * 8 + 7, -1, 20},      // the asymmetric h-pawn entry
      {PAWN, 1 * 8 + 3, 50, 5},       // d7 from the owner's side
      {ROOK, 27, 0, -25},
      {KNIGHT, 2 * 8 + 6, 0, -25},    // row 3, column g
      {BISHOP, 7 * 8 + 5, 10, 35},    // row 8, column f
      {QUEEN, 7 * 8 + 3, 75, 0},
      {KING, 7 * 8 + 2, 40, 20},
      {KING, 7 * 8 + 3, -20, 30},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Eval::psq_mid_table[c.k][c.entry], c.mid) << c.k << " " << c.entry;
    EXPECT_EQ(Eval::psq_end_table[c.k][c.entry], c.end) << c.k << " " << c.entry;
  }
  // A White piece reads the mirrored entry, a Black one the square itself.
  EXPECT_EQ(psq_entries[WHITE][KING][sq("g1")][0], Eval::psq_mid_table[KING][sq("g8")]);
  EXPECT_EQ(psq_entries[BLACK][KING][sq("g8")][0], Eval::psq_mid_table[KING][sq("g8")]);
  EXPECT_EQ(psq_entries[WHITE][PAWN][sq("h2")][0], -1);
  EXPECT_EQ(psq_entries[BLACK][PAWN][sq("h7")][0], -1);
}

}  // namespace

#include "gentables.h"

#include <boost/random/mersenne_twister.hpp>

#include "eval.h"

bitboard masks_0[64];
bitboard masks_45[64];
bitboard masks_90[64];
bitboard masks_135[64];
int32_t* rot_45 = nullptr;
int32_t* rot_135 = nullptr;

uint8_t* diag_shifts_45 = nullptr;
uint8_t* diag_bitpos_45 = nullptr;
uint8_t* diag_widths_45 = nullptr;
uint8_t* diag_shifts_135 = nullptr;
uint8_t* diag_bitpos_135 = nullptr;
uint8_t* diag_widths_135 = nullptr;

bitboard knight_attacks[64];
bitboard pawn_attacks[2][64];
bitboard king_attacks[64];
bitboard rank_attacks[64][256];
bitboard file_attacks[64][256];
bitboard diag_attacks_45[64][256];
bitboard diag_attacks_135[64][256];

bitboard rook_rays[64];
bitboard bishop_rays[64];
bitboard squares_between[64][64];
bitboard line_through[64][64];
Score psq_entries[2][6][64][2];

bitboard ranks_ahead[2][64];
bitboard adjacent_files[64];

hash_t zobrist_side_key;
hash_t zobrist_piece_keys[768];
hash_t zobrist_ep_keys[64];
hash_t zobrist_castle_keys[4];
hash_t zobrist_castle_file_keys[4][8];

namespace {

int32_t rot_45_storage[64];
int32_t rot_135_storage[64];
uint8_t byte_tables[6][64];

// The three source tables indexed by rotated bit index, the same for both
// diagonal layouts: the start of the run holding the bit, the bit's position
// in its run, and the run's length (runs of 1, 2, ..., 8, 7, ..., 1 bits).
struct Run_Tables {
  uint8_t start[64], pos[64], width[64];
  Run_Tables() {
    int b = 0;
    for (int d = 0; d < 15; ++d) {
      const int w = d <= 7 ? d + 1 : 15 - d;
      const int s = b;
      for (int p = 0; p < w; ++p, ++b) {
        start[b] = uint8_t(s);
        pos[b] = uint8_t(p);
        width[b] = uint8_t(w);
      }
    }
  }
};
const Run_Tables runs;

uint8_t* scatter(int which, const uint8_t* source, const int32_t* rot) {
  uint8_t* table = byte_tables[which];
  for (int b = 0; b < 64; ++b) table[rot[b]] = source[b];
  return table;
}

bool on_board(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

bitboard step_table(Coord s, const int (*offsets)[2]) {
  bitboard result = 0;
  for (int i = 0; i < 8; ++i) {
    const int f = file_of(s) + offsets[i][0], r = rank_of(s) + offsets[i][1];
    if (on_board(f, r)) result |= bitboard(1) << (r * 8 + f);
  }
  return result;
}

// Squares reached along a line of n squares, from position pos, with the
// occupied positions in pattern; square_at maps a position to its square.
template <typename F>
bitboard line_attacks(int pos, int n, unsigned pattern, F square_at) {
  bitboard result = 0;
  for (int p = pos - 1; p >= 0; --p) {
    result |= masks_0[square_at(p)];
    if (pattern & (1u << p)) break;
  }
  for (int p = pos + 1; p < n; ++p) {
    result |= masks_0[square_at(p)];
    if (pattern & (1u << p)) break;
  }
  return result;
}

hash_t draw_key(boost::random::mt19937& gen) {
  const hash_t low = gen();
  const hash_t high = gen();
  return low | (high << 32);
}

}  // namespace

uint8_t* init_diag_shifts_45() {
  assert(rot_45 != 0);
  return scatter(0, runs.start, rot_45);
}
uint8_t* init_diag_bitpos_45() {
  assert(rot_45 != 0);
  return scatter(1, runs.pos, rot_45);
}
uint8_t* init_diag_widths_45() {
  assert(rot_45 != 0);
  return scatter(2, runs.width, rot_45);
}
uint8_t* init_diag_shifts_135() {
  assert(rot_135 != 0);
  return scatter(3, runs.start, rot_135);
}
uint8_t* init_diag_bitpos_135() {
  assert(rot_135 != 0);
  return scatter(4, runs.pos, rot_135);
}
uint8_t* init_diag_widths_135() {
  assert(rot_135 != 0);
  return scatter(5, runs.width, rot_135);
}

void init_tables() {
  for (int s = 0; s < 64; ++s) masks_0[s] = bitboard(1) << s;

  // Rotated layouts: 45 degrees walks the diagonals from a1, a2, ..., a8,
  // b8, ..., h8 down-right; 135 degrees from a8, ..., h8, h7, ..., h1
  // down-left.  Consecutive bit indices follow the walk.
  int bit = 0;
  for (int d = 0; d < 15; ++d) {
    int f = d <= 7 ? 0 : d - 7, r = d <= 7 ? d : 7;
    for (; on_board(f, r); ++f, --r, ++bit) {
      masks_45[r * 8 + f] = bitboard(1) << bit;
      rot_45_storage[bit] = r * 8 + f;
    }
  }
  bit = 0;
  for (int e = 0; e < 15; ++e) {
    int f = e <= 7 ? e : 7, r = e <= 7 ? 7 : 14 - e;
    for (; on_board(f, r); --f, --r, ++bit) {
      masks_135[r * 8 + f] = bitboard(1) << bit;
      rot_135_storage[bit] = r * 8 + f;
    }
  }
  for (int s = 0; s < 64; ++s) masks_90[s] = bitboard(1) << (8 * file_of(s) + 7 - rank_of(s));
  rot_45 = rot_45_storage;
  rot_135 = rot_135_storage;

  diag_shifts_45 = init_diag_shifts_45();
  diag_bitpos_45 = init_diag_bitpos_45();
  diag_widths_45 = init_diag_widths_45();
  diag_shifts_135 = init_diag_shifts_135();
  diag_bitpos_135 = init_diag_bitpos_135();
  diag_widths_135 = init_diag_widths_135();

  static const int knight_offsets[8][2] = {{2, 1},   {1, 2},   {-1, 2}, {-2, 1},
                                           {-2, -1}, {-1, -2}, {1, -2}, {2, -1}};
  static const int king_offsets[8][2] = {{1, 0},   {1, 1},   {0, 1},  {-1, 1},
                                         {-1, 0},  {-1, -1}, {0, -1}, {1, -1}};
  static const int white_pawn_offsets[8][2] = {{-1, 1}, {1, 1}, {-1, 1}, {1, 1},
                                               {-1, 1}, {1, 1}, {-1, 1}, {1, 1}};
  static const int black_pawn_offsets[8][2] = {{-1, -1}, {1, -1}, {-1, -1}, {1, -1},
                                               {-1, -1}, {1, -1}, {-1, -1}, {1, -1}};
  for (int s = 0; s < 64; ++s) {
    knight_attacks[s] = step_table(Coord(s), knight_offsets);
    king_attacks[s] = step_table(Coord(s), king_offsets);
    pawn_attacks[WHITE][s] = step_table(Coord(s), white_pawn_offsets);
    pawn_attacks[BLACK][s] = step_table(Coord(s), black_pawn_offsets);
  }

  for (int s = 0; s < 64; ++s) {
    const int f = file_of(s), r = rank_of(s);
    for (unsigned pattern = 0; pattern < 256; ++pattern) {
      rank_attacks[s][pattern] =
          line_attacks(f, 8, pattern, [r](int p) { return r * 8 + p; });
      // File pattern position j is rank 7 - j.
      file_attacks[s][pattern] =
          line_attacks(7 - r, 8, pattern, [f](int p) { return (7 - p) * 8 + f; });
      const int start45 = diag_shifts_45[s];
      diag_attacks_45[s][pattern] =
          line_attacks(diag_bitpos_45[s], diag_widths_45[s], pattern,
                       [start45](int p) { return rot_45[start45 + p]; });
      const int start135 = diag_shifts_135[s];
      diag_attacks_135[s][pattern] =
          line_attacks(diag_bitpos_135[s], diag_widths_135[s], pattern,
                       [start135](int p) { return rot_135[start135 + p]; });
    }
  }

  for (int s = 0; s < 64; ++s) {
    rook_rays[s] = rank_attacks[s][0] | file_attacks[s][0];
    bishop_rays[s] = diag_attacks_45[s][0] | diag_attacks_135[s][0];
  }
  // Lines and the squares between, walked step by step in the eight
  // directions from every square.
  for (int a = 0; a < 64; ++a) {
    static const int steps[8][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0},
                                    {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const auto& d : steps) {
      bitboard ray = 0, behind = 0, gap = 0;
      for (int r = rank_of(a) - d[0], f = file_of(a) - d[1]; r >= 0 && r < 8 && f >= 0 && f < 8;
           r -= d[0], f -= d[1])
        behind |= masks_0[r * 8 + f];
      for (int r = rank_of(a) + d[0], f = file_of(a) + d[1]; r >= 0 && r < 8 && f >= 0 && f < 8;
           r += d[0], f += d[1])
        ray |= masks_0[r * 8 + f];
      for (int r = rank_of(a) + d[0], f = file_of(a) + d[1]; r >= 0 && r < 8 && f >= 0 && f < 8;
           r += d[0], f += d[1]) {
        const int b = r * 8 + f;
        squares_between[a][b] = gap;
        line_through[a][b] = ray | behind | masks_0[a];
        gap |= masks_0[b];
      }
    }
  }
  for (int c = 0; c < 2; ++c)
    for (int k = 0; k < 6; ++k)
      for (int s = 0; s < 64; ++s) {
        const int e = c == WHITE ? s ^ 56 : s;
        psq_entries[c][k][s][0] = Eval::psq_mid_table[k][e];
        psq_entries[c][k][s][1] = Eval::psq_end_table[k][e];
      }

  // Keys: the standard 32-bit Mersenne Twister with its default seed; two
  // outputs per key, the first as the low half.
  boost::random::mt19937 gen;
  zobrist_side_key = draw_key(gen);
  for (int i = 0; i < 768; ++i) zobrist_piece_keys[i] = draw_key(gen);
  zobrist_ep_keys[0] = 0;
  for (int i = 1; i < 64; ++i) zobrist_ep_keys[i] = draw_key(gen);
  for (int i = 0; i < 4; ++i) zobrist_castle_keys[i] = draw_key(gen);
  // A right's key by its rook's file (Chess960): the corner files keep the
  // keys above, the other files draw theirs after every other key.
  for (int i = 0; i < 4; ++i)
    for (int f = 0; f < 8; ++f)
      zobrist_castle_file_keys[i][f] = f == (i & 1) * 7 ? zobrist_castle_keys[i] : 0;

  for (int s = 0; s < 64; ++s) {
    const int r = rank_of(s), f = file_of(s);
    ranks_ahead[WHITE][s] = r == 7 ? 0 : ~bitboard(0) << ((r + 1) * 8);
    ranks_ahead[BLACK][s] = r == 0 ? 0 : ~bitboard(0) >> ((8 - r) * 8);
    const bitboard file_a = 0x0101010101010101ULL;
    adjacent_files[s] = (f > 0 ? file_a << (f - 1) : 0) | (f < 7 ? file_a << (f + 1) : 0);
  }
  for (int i = 0; i < 4; ++i)
    for (int f = 0; f < 8; ++f)
      if (f != (i & 1) * 7) zobrist_castle_file_keys[i][f] = draw_key(gen);
}

// Piece-square tables, written as diagrams from the owner's side: the first
// row is the far rank, the last row the owner's home rank.  A White piece on
// square s reads entry s ^ 56, a Black piece entry s.
const Score Eval::psq_mid_table[6][64] = {
    {// PAWN
     0,   0,  0,  0,   0,   0,  0,  0,   6,   12, 25, 50,  50,  25, 12, 6,
     6,   12, 25, 50,  50,  25, 12, 6,   -3,  3,  17, 28,  28,  17, 3,  -3,
     -10, -5, 10, 20,  20,  10, -5, -10, -10, -5, 5,  15,  15,  5,  -5, -10,
     -10, -5, 5,  -10, -10, 5,  -5, -1,  0,   0,  0,  0,   0,   0,  0,  0},
    {// ROOK
     0},
    {// KNIGHT
     -50, -20, -20, -10, -10, -20, -20, -50, -20, 15, 15, 25, 25, 15, 15, -20,
     -10, 15,  20,  25,  25,  20,  0,   -10, 0,   10, 20, 25, 25, 20, 10, 0,
     0,   10,  15,  20,  20,  15,  10,  0,   0,   0,  15, 10, 10, 15, 0,  0,
     0,   0,   0,   0,   0,   0,   0,   0,   -50, -20, -20, -20, -20, -20, -20, -50},
    {// BISHOP
     0,   0,   0,   5,  5,  0,  0,  0,   0, 5, 5,  5,  5,  5,  5, 0,
     0,   5,   10,  10, 10, 10, 5,  0,   0, 5, 10, 15, 15, 10, 5, 0,
     0,   5,   10,  15, 15, 10, 5,  0,   0, 5, 10, 10, 10, 10, 5, 0,
     0,   5,   5,   5,  5,  5,  5,  0,   -10, -10, -10, -5, -5, 10, 10, -10},
    {// QUEEN
     0, 0, 0,  0,  0,  0,  0, 0, 0, 0, 0,  0,  0,  0,  0, 0,
     0, 0, 0,  0,  0,  0,  0, 0, 0, 0, 0,  0,  0,  0,  0, 0,
     0, 0, 0,  0,  0,  0,  0, 0, 0, 0, 0,  0,  0,  0,  0, 0,
     0, 0, 25, 50, 50, 25, 0, 0, 0, 0, 50, 75, 75, 50, 0, 0},
    {// KING
     -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40,
     -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40,
     -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40,
     -20, -20, -20, -20, -20, -20, -20, -20, 0,   20,  40,  -20, 0,   -20, 40,  20},
};

const Score Eval::psq_end_table[6][64] = {
    {// PAWN
     0,  0,  0,  0,   0,   0,  0,  0,  45, 29, 16, 5,   5,   16, 29, 45,
     45, 29, 16, 5,   5,   16, 29, 45, 33, 17, 7,  1,   1,   7,  17, 33,
     25, 10, 0,  -5,  -5,  0,  10, 25, 20, 5,  -5, -10, -10, -5, 5,  20,
     20, 5,  -5, -10, -10, -5, 5,  20, 0,  0,  0,  0,   0,   0,  0,  0},
    {// ROOK
     -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25,
     -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25,
     -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25,
     -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25},
    {// KNIGHT
     -75, -45, -45, -35, -35, -45, -45, -75, -45, -10, -10, 0,   0,   -10, -10, -45,
     -35, -10, -5,  0,   0,   -5,  -25, -35, -25, -15, -5,  0,   0,   -5,  -15, -25,
     -25, -15, -10, -5,  -5,  -10, -15, -25, -25, -25, -10, -15, -15, -10, -25, -25,
     -25, -25, -25, -25, -25, -25, -25, -25, -75, -45, -45, -45, -45, -45, -45, -75},
    {// BISHOP
     25, 25, 25, 30, 30, 25, 25, 25, 25, 30, 30, 30, 30, 30, 30, 25,
     25, 30, 35, 35, 35, 35, 30, 25, 25, 30, 35, 40, 40, 35, 30, 25,
     25, 30, 35, 40, 40, 35, 30, 25, 25, 30, 35, 35, 35, 35, 30, 25,
     25, 30, 30, 30, 30, 30, 30, 25, 15, 15, 15, 20, 20, 35, 35, 15},
    {// QUEEN
     0},
    {// KING
     0,  10, 20, 30, 30, 20, 10, 0,  10, 20, 30, 40, 40, 30, 20, 10,
     20, 30, 40, 50, 50, 40, 30, 20, 30, 40, 50, 60, 60, 50, 40, 30,
     30, 40, 50, 60, 60, 50, 40, 30, 20, 30, 40, 50, 50, 40, 30, 20,
     10, 20, 30, 40, 40, 30, 20, 10, 0,  10, 20, 30, 30, 20, 10, 0},
};

// Precomputed masks, slider attack tables (magic bitboards), stepping
// attacks and Zobrist keys.
// init_tables() builds them once at start-up; afterwards they are read-only.
#ifndef TREVLIN_GENTABLES_H
#define TREVLIN_GENTABLES_H

#include "common.h"

#if defined(TREVLIN_PEXT)
#include <immintrin.h>
#endif

extern bitboard masks_0[64];
extern bitboard knight_attacks[64];
extern bitboard pawn_attacks[2][64];  // [colour][s]: squares a pawn on s attacks
extern bitboard king_attacks[64];
// Lines a rook and a bishop on s would attack on an empty board: a cheap
// first test before the occupancy lookups.
extern bitboard rook_rays[64];
extern bitboard bishop_rays[64];
// For two squares on one rank, file or diagonal: the squares strictly
// between them, and the whole line through both (edge to edge, both
// included).  Zero for squares that share no line, and for a square and
// itself.
extern bitboard squares_between[64][64];
extern bitboard line_through[64][64];

// The piece-square entries of both tables for a piece of colour c and kind k
// on square s, with White's ranks already mirrored: [c][k][s][0] middle game,
// [c][k][s][1] endgame.
extern Score psq_entries[2][6][64][2];

extern bitboard ranks_ahead[2][64];
extern bitboard adjacent_files[64];

extern hash_t zobrist_side_key;
extern hash_t zobrist_piece_keys[768];
extern hash_t zobrist_ep_keys[64];
extern hash_t zobrist_castle_keys[4];
// Right r (0 White queenside, 1 White kingside, 2 and 3 Black's) with its
// rook on file f; entry [r][0 or 7] is zobrist_castle_keys[r].
extern hash_t zobrist_castle_file_keys[4][8];

void init_tables();

inline hash_t get_zobrist_piece_key(Color c, Kind k, Coord idx) {
  assert(c != NULL_COLOR);
  assert(k != NULL_KIND);
  assert(idx < 64);
  const int i = c == WHITE ? 1 : 0, j = k;
  assert((i * (64 * 6) + j * (64) + idx) < 2 * 6 * 64);
  return zobrist_piece_keys[i * (64 * 6) + j * 64 + idx];
}

// Slider attacks by magic bitboards.  A slider's attack set depends only on
// the occupancy of its lines without their edge squares (`mask`).  That
// occupancy times the square's `magic` number gives, in its top bits, a
// collision-free index into the square's own part of the table; a build with
// TREVLIN_PEXT gathers the masked bits with the processor's PEXT instruction
// instead (fast on recent processors, slow on some older ones).
struct Slider_Magic {
  bitboard mask;
  bitboard magic;
  const bitboard* attacks;
  unsigned shift;  // 64 - bits in mask
};
extern Slider_Magic rook_magics[64];
extern Slider_Magic bishop_magics[64];

inline unsigned magic_index(const Slider_Magic& m, bitboard occupied) {
#if defined(TREVLIN_PEXT)
  return unsigned(_pext_u64(occupied, m.mask));
#else
  return unsigned(((occupied & m.mask) * m.magic) >> m.shift);
#endif
}
// What a rook, a bishop and a queen on s attack with these squares occupied
// (the first blocker on each line included).
inline bitboard rook_attacks_on(Coord s, bitboard occupied) {
  const Slider_Magic& m = rook_magics[s];
  return m.attacks[magic_index(m, occupied)];
}
inline bitboard bishop_attacks_on(Coord s, bitboard occupied) {
  const Slider_Magic& m = bishop_magics[s];
  return m.attacks[magic_index(m, occupied)];
}
inline bitboard queen_attacks_on(Coord s, bitboard occupied) {
  return rook_attacks_on(s, occupied) | bishop_attacks_on(s, occupied);
}

#endif

// Precomputed masks, rotated-bitboard tables, attack tables and Zobrist keys.
// init_tables() builds them once at start-up; afterwards they are read-only.
#ifndef TREVLIN_GENTABLES_H
#define TREVLIN_GENTABLES_H

#include "common.h"

extern bitboard masks_0[64];
extern bitboard masks_45[64];
extern bitboard masks_90[64];
extern bitboard masks_135[64];
extern int32_t* rot_45;   // rotated bit index -> square, used while building
extern int32_t* rot_135;

extern uint8_t* diag_shifts_45;
extern uint8_t* diag_bitpos_45;
extern uint8_t* diag_widths_45;
extern uint8_t* diag_shifts_135;
extern uint8_t* diag_bitpos_135;
extern uint8_t* diag_widths_135;

extern bitboard knight_attacks[64];
extern bitboard pawn_attacks[2][64];  // [colour][s]: squares a pawn on s attacks
extern bitboard king_attacks[64];
extern bitboard rank_attacks[64][256];
extern bitboard file_attacks[64][256];
extern bitboard diag_attacks_45[64][256];
extern bitboard diag_attacks_135[64][256];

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

uint8_t* init_diag_shifts_45();
uint8_t* init_diag_bitpos_45();
uint8_t* init_diag_widths_45();
uint8_t* init_diag_shifts_135();
uint8_t* init_diag_bitpos_135();
uint8_t* init_diag_widths_135();

inline hash_t get_zobrist_piece_key(Color c, Kind k, Coord idx) {
  assert(c != NULL_COLOR);
  assert(k != NULL_KIND);
  assert(idx < 64);
  const int i = c == WHITE ? 1 : 0, j = k;
  assert((i * (64 * 6) + j * (64) + idx) < 2 * 6 * 64);
  return zobrist_piece_keys[i * (64 * 6) + j * 64 + idx];
}

// The four slider lookups on a board's occupancy boards.
inline bitboard rank_attacks_of(Coord s, bitboard occupied) {
  return rank_attacks[s][(occupied >> (s & 0x38)) & 0xFF];
}
inline bitboard file_attacks_of(Coord s, bitboard occupied_90) {
  return file_attacks[s][(occupied_90 >> ((s & 7) * 8)) & 0xFF];
}
inline bitboard diag45_attacks_of(Coord s, bitboard occupied_45) {
  return diag_attacks_45[s][(occupied_45 >> diag_shifts_45[s]) & 0xFF];
}
inline bitboard diag135_attacks_of(Coord s, bitboard occupied_135) {
  return diag_attacks_135[s][(occupied_135 >> diag_shifts_135[s]) & 0xFF];
}

#endif

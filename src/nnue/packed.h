// The training record of the network's data: one position, its search
// score and its game's result in a fixed 32 bytes, so that a shard is an
// array of records the trainer maps straight into memory.
//
// Layout, little-endian, no padding (doc/nnue.md has it too):
//   bytes  0-7   occupied: bit s set when square s holds a piece (a1 = 0,
//                h1 = 7, a8 = 56, h8 = 63)
//   bytes  8-23  pieces: one nibble per set bit of `occupied`, in rising
//                square order, the low nibble of each byte first; the
//                nibble is the kind (0 pawn, 1 rook, 2 knight, 3 bishop,
//                4 queen, 5 king) plus 6 for a Black piece
//   bytes 24-25  score: the search's score in centipawns from White's
//                point of view (int16)
//   byte  26     result: 0 Black won, 1 draw, 2 White won
//   byte  27     side to move: 0 White, 1 Black
//   byte  28     castling rights (bit 0 White O-O, 1 White O-O-O, 2 Black
//                O-O, 3 Black O-O-O) and, in bits 4-7, the en-passant
//                file plus one (0: none)
//   byte  29     half-move clock (capped at 255)
//   bytes 30-31  full-move number (uint16)
#ifndef TREVLIN_NNUE_PACKED_H
#define TREVLIN_NNUE_PACKED_H

#include <cstdint>
#include <string>

#include "board.h"

struct Packed_Position {
  uint8_t bytes[32];
};
static_assert(sizeof(Packed_Position) == 32, "a record is 32 bytes");

// The game's result from White's side, as the record stores it.
enum Packed_Result : uint8_t { BLACK_WON = 0, DRAWN = 1, WHITE_WON = 2 };

// b with its score (White's view, clamped to the int16 range) and result.
// Orthodox castling only: a Chess960 board's rights are stored as rights,
// not as rook squares.
Packed_Position pack_position(const Board& b, int white_score, Packed_Result result);

// The record's position as a board; false, with `error` naming the fault,
// for a record that is no position (more than 32 pieces, a nibble beyond
// 11, a bad result or side, a board the strict FEN reader refuses).
bool unpack_position(const Packed_Position& p, Board& b, int& white_score,
                     Packed_Result& result, std::string& error);

#endif

/*
 * Converts a board to the 32-byte training record and back. Both directions walk the occupied
 * squares from the lowest bit up, and this shared order is all that ties a nibble to its square.
 * Unpacking builds a FEN string and lets the strict reader judge it, instead of filling in the
 * board's fields itself.
 */
#include "nnue/packed.h"

#include <algorithm>

#include "util.h"

Packed_Position pack_position(const Board& b, int white_score, Packed_Result result) {
  Packed_Position p{};
  uint8_t* out = p.bytes;
  const uint64_t occ = b.occupied;
  for (int i = 0; i < 8; ++i) out[i] = uint8_t(occ >> (8 * i));
  int n = 0;
  // The bound of 32 keeps the nibbles within bytes 8 to 23, before the score.
  for (uint64_t rest = occ; rest && n < 32; rest &= rest - 1, ++n) {
    const Coord s = Coord(__builtin_ctzll(rest));
    const int code = int(b.kind_on(s)) + (b.black >> s & 1 ? 6 : 0);
    // Or-ing relies on the record starting zeroed. Piece 2 goes to the low nibble of byte 9 and
    // piece 3 to its high one; a Black queen is 4 + 6 = 10.
    out[8 + n / 2] |= uint8_t(code << (n % 2 ? 4 : 0));
  }
  const int score = std::clamp(white_score, -32767, 32767);
  out[24] = uint8_t(score & 0xFF);
  out[25] = uint8_t((score >> 8) & 0xFF);
  out[26] = uint8_t(result);
  out[27] = b.to_move == WHITE ? 0 : 1;
  uint8_t rights = 0;
  if (b.flags.white_can_castle_kingside) rights |= 1;
  if (b.flags.white_can_castle_queenside) rights |= 2;
  if (b.flags.black_can_castle_kingside) rights |= 4;
  if (b.flags.black_can_castle_queenside) rights |= 8;
  // Only the file is kept, as the side to move settles the rank. For e3, square 20, the file is 4
  // and the high nibble 5.
  if (b.en_passant) rights |= uint8_t(((b.en_passant & 7) + 1) << 4);
  out[28] = rights;
  out[29] = uint8_t(std::min<int>(b.half_move_clock, 255));
  out[30] = uint8_t(b.full_move_clock & 0xFF);
  out[31] = uint8_t(b.full_move_clock >> 8);
  return p;
}

bool unpack_position(const Packed_Position& p, Board& b, int& white_score,
                     Packed_Result& result, std::string& error) {
  const uint8_t* in = p.bytes;
  uint64_t occ = 0;
  for (int i = 0; i < 8; ++i) occ |= uint64_t(in[i]) << (8 * i);
  // This must precede the nibble loop, which would otherwise read score bytes as pieces.
  if (__builtin_popcountll(occ) > 32) {
    error = "more than 32 pieces";
    return false;
  }
  char grid[64];
  std::fill(grid, grid + 64, '.');
  int n = 0;
  for (uint64_t rest = occ; rest; rest &= rest - 1, ++n) {
    const int code = (in[8 + n / 2] >> (n % 2 ? 4 : 0)) & 15;
    if (code > 11) {
      error = "a piece code beyond 11";
      return false;
    }
    // The letters stand in the order of the codes, so code 10 gives q.
    grid[__builtin_ctzll(rest)] = "PRNBQKprnbqk"[code];
  }
  if (in[26] > 2) {
    error = "a result beyond 2";
    return false;
  }
  if (in[27] > 1) {
    error = "a side to move beyond 1";
    return false;
  }
  std::string fen;
  for (int r = 7; r >= 0; --r) {
    int run = 0;
    for (int f = 0; f < 8; ++f) {
      const char c = grid[r * 8 + f];
      if (c == '.') {
        ++run;
        continue;
      }
      if (run) fen += char('0' + run);
      run = 0;
      fen += c;
    }
    if (run) fen += char('0' + run);
    if (r) fen += '/';
  }
  const uint8_t rights = in[28];
  std::string castle;
  if (rights & 1) castle += 'K';
  if (rights & 2) castle += 'Q';
  if (rights & 4) castle += 'k';
  if (rights & 8) castle += 'q';
  const bool white = in[27] == 0;
  std::string ep = "-";
  if (const int file = rights >> 4) {
    if (file > 8) {
      error = "an en-passant file beyond h";
      return false;
    }
    // The target square lies behind the pawn the opponent just moved, hence rank 6 with White to
    // move and rank 3 with Black.
    ep = std::string(1, char('a' + file - 1)) + (white ? '6' : '3');
  }
  const int full = in[30] | in[31] << 8;
  // A stored full-move number of 0 is raised to 1.
  fen += std::string(white ? " w " : " b ") + (castle.empty() ? "-" : castle) + " " + ep + " " +
         std::to_string(in[29]) + " " + std::to_string(std::max(full, 1));
  try {
    b = Board::from_fen_checked(tokenize(fen), false, false);
  } catch (const std::string& why) {
    error = why;
    return false;
  }
  // The score and result are written only once the board is accepted. The cast through 16 bits
  // restores the sign: bytes 9C FF give -100.
  white_score = int16_t(uint16_t(in[24] | in[25] << 8));
  result = Packed_Result(in[26]);
  return true;
}

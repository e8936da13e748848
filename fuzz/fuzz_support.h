// Shared pieces of the fuzz targets: one-time start-up, the failure report,
// the board checks made after every step, and a set of real positions that
// the move-text targets start from.
#ifndef TREVLIN_FUZZ_SUPPORT_H
#define TREVLIN_FUZZ_SUPPORT_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "board.h"
#include "eval.h"
#include "gentables.h"
#include "move.h"
#include "util.h"

namespace fuzz {

// Builds the tables once and silences the diagnostics the engine writes to
// standard error (the SAN reader's failure report above all); libFuzzer's
// own report does not go through std::cerr.
inline void start_up() {
  static const bool done = [] {
    init_tables();
    init_pawn_table();
    std::cerr.rdbuf(nullptr);
    return true;
  }();
  (void)done;
}

// A broken promise: print what and where, then abort so that libFuzzer
// records the input.
[[noreturn]] inline void fail(const std::string& what, const std::string& context) {
  std::fprintf(stderr, "\nFUZZ FAILURE: %s\n  while handling: %s\n", what.c_str(), context.c_str());
  std::abort();
}

inline void require(bool ok, const std::string& what, const std::string& context) {
  if (!ok) fail(what, context);
}

// The input as text, NUL bytes and all.
inline std::string as_text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

inline string_vector split_lines(const std::string& text) {
  string_vector lines;
  std::string line;
  for (char ch : text) {
    if (ch == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += ch;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// An en-passant square names the square a pawn of the side not to move
// has just passed over: on the right rank, empty, its start square empty
// and the pawn beyond it.
inline bool sound_en_passant(const Board& b) {
  if (b.en_passant == 0) return true;
  const int ep = b.en_passant;
  const bool white = b.to_move == WHITE;
  if (ep > 63 || rank_of(ep) != (white ? 5 : 2)) return false;
  const int pawn = white ? ep - 8 : ep + 8, start = white ? ep + 8 : ep - 8;
  const bitboard enemy = b.pawns & (white ? b.black : b.white);
  return !(b.occupied & (masks_0[ep] | masks_0[start])) && (enemy & masks_0[pawn]);
}

// Every derived field of a board that is a chess position: the board's own
// full check must find nothing, and the en-passant square must be one that
// the last move can have left.
inline void check_position(const Board& b, const std::string& context) {
  const std::string fault = b.check_invariants();
  if (!fault.empty()) fail("board invariants: " + fault + "\n  board: " + b.picture(), context);
  if (!sound_en_passant(b)) fail("an en-passant square no pawn has passed\n  board: " + b.picture(), context);
}

// The derived fields only (occupancies, the square array, keys, material,
// piece-square sums, counts), for boards that the lenient FEN reader builds
// from text that is no chess position: a missing king or a castling right
// without its rook is allowed there, a wrong running sum is not.  (A side
// of more than 16 pieces is beyond what the 16-bit material sum holds: 34
// queens already overflow it.  Only the lenient reader builds such boards,
// the strict one refuses them, so the sums are not compared there.)
inline void check_derived_fields(const Board& b, const std::string& context) {
  const bool crowded = popcount(b.white) > 16 || popcount(b.black) > 16;
  std::string fault = b.check_invariants(), kept;
  std::string item;
  std::istringstream parts(fault);
  while (std::getline(parts, item, ';')) {
    while (!item.empty() && item.front() == ' ') item.erase(0, 1);
    while (!item.empty() && item.back() == ' ') item.pop_back();
    if (item.empty() || item == "not one king per side" ||
        item == "castling right without its king and rook")
      continue;
    if (crowded && (item == "material disagrees" || item == "material or piece-square sums disagree"))
      continue;
    kept += item + "; ";
  }
  if (!kept.empty()) fail("derived fields: " + kept + "\n  board: " + b.picture(), context);
}

// The legal moves of a position, in generator order.
inline Move_Vector legal_moves(const Board& b) {
  const Move_Vector all(b);
  Move_Vector legal;
  for (unsigned i = 0; i < all.count; ++i) {
    Board copy = b;
    if (copy.apply(all.move[i])) legal.push(all.move[i]);
  }
  return legal;
}

inline bool contains(const Move_Vector& moves, const Move& m) {
  for (unsigned i = 0; i < moves.count; ++i)
    if (moves.move[i] == m && moves.move[i].kind == m.kind) return true;
  return false;
}

// Real positions: the start position and a spread of the perft suite's
// (castling both ways, en passant, promotions, checks, pins, bare kings).
const char* const REAL_POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "4k3/8/8/8/8/8/8/4K2R w K - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
    "8/1n4N1/2k5/8/8/5K2/1N4n1/8 w - - 0 1",
    "8/PPPk4/8/8/8/8/4Kppp/8 b - - 0 1",
    "n1n5/1Pk5/8/8/8/8/5Kp1/5N1N w - - 0 1",
    "8/2k1p3/3pP3/3P2K1/8/8/8/8 w - - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 3",
    "8/8/3k4/3p4/8/3P4/3K4/8 w - - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1",
    "7k/8/8/8/8/8/8/K6R w - - 0 1",
    "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
    "3Q4/1Q4Q1/4Q3/2Q4R/Q4Q2/3Q4/1Q4Rp/1K1BBNNk w - - 0 1",
};
const unsigned REAL_POSITION_COUNT = sizeof REAL_POSITIONS / sizeof REAL_POSITIONS[0];

// The position a move-text input starts from: its first line when that is a
// well-formed FEN text, else one of the real positions picked by the line.
inline Board first_position(const std::string& line) {
  try {
    return Board::from_fen_checked(tokenize(line), false);
  } catch (const std::string&) {
  }
  unsigned pick = 0;
  for (unsigned char ch : line) pick = pick * 31 + ch;
  return Board::from_fen(std::string(REAL_POSITIONS[pick % REAL_POSITION_COUNT]), false);
}

}  // namespace fuzz

#endif

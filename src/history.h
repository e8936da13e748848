// The Modern search's move-ordering memory: the quiet moves' histories
// (by colour and squares; by the move before and the one before that), the
// captures' history, the killers and the counter moves.  Each search thread
// has its own; none is shared.
//
// A history entry moves toward +HISTORY_MAX when its move cuts off and
// toward -HISTORY_MAX when it is tried and fails to, by a share of the
// distance left ("gravity"), so entries stay in range and old results fade.
#ifndef TREVLIN_HISTORY_H
#define TREVLIN_HISTORY_H

#include <cstdint>

#include "common.h"
#include "move.h"

// A piece on its square: (colour * 6 + kind) * 64 + square, 0 .. 767.
inline int piece_square(Color c, Kind k, int sq) { return (int(c) * 6 + int(k)) * 64 + sq; }
const int PIECE_SQUARES = 12 * 64;

struct Histories {
  // Quiet moves by the mover's colour, origin and destination.
  int16_t main[2][64][64];
  // Quiet moves by the piece-square of the move before (counter-move
  // history, [0]) and of the move two plies before (follow-up history,
  // [1]), then their own piece and destination.
  int16_t continuation[2][PIECE_SQUARES][PIECE_SQUARES];
  // Captures by the mover's piece-square and the kind taken.
  int16_t capture[PIECE_SQUARES][6];
  // The quiet move that last cut off after each move (by its piece-square).
  Move counter[PIECE_SQUARES];
  // Two quiet moves that cut off at each ply, the newest first.
  Move killers[MAX_PLY + 1][2];

  // Everything to nothing (a new game).
  void clear();
  // A new search: the histories keep half of what they hold, the killers
  // go (they belong to the plies of the last search's root).
  void age();

  // The gravity update of one entry by a bonus (negative: a malus).
  static void update(int16_t& entry, int bonus);
  // The bonus of a move that cut off at remaining depth `depth`.
  static int bonus(int depth);

  void add_killer(int ply, const Move& m) {
    if (killers[ply][0] == m) return;
    killers[ply][1] = killers[ply][0];
    killers[ply][0] = m;
  }
};

#endif

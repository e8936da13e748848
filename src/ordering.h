// Move ordering: the order in which the search tries the moves of a node.
// The exchange evaluation of captures, the killer tables (per ply), the
// history tables (per from and to square) with their updates when a move
// is best or cuts off, and their ageing between searches; the stable sort
// by score; and the lazy order of the quiescence search's captures.
//
// Each search thread has its own tables (they belong to its engine); the
// exchange evaluation reads only the board.
#ifndef TREVLIN_ORDERING_H
#define TREVLIN_ORDERING_H

#include <cstdint>

#include "board.h"
#include "common.h"
#include "move.h"

// Makes a capture on b only as far as attack detection needs it (the
// bitboards and the side to move); used by the exchange evaluation.
void apply_fast_capture(Board& b, const Move& m);

// The ordering's stable sort of the moves by score, best first: a move
// passes another only with a strictly greater score, so ties keep the list
// order.  scores[i] is the score of moves.move[i], between -2^23 and 2^23.
void sort_by_score(Move_Vector& moves, const int* scores);

// n / d (d not 0) for the history scores: by the 32-bit division when both
// operands fit in 32 bits, as they do but for very deep searches (fewer
// cycles than the 64-bit one, and on a 32-bit processor no library call).
inline uint64_t history_quotient(uint64_t n, uint64_t d) {
  return (n | d) >> 32 ? n / d : uint32_t(n) / uint32_t(d);
}

class Move_Ordering {
 public:
  uint64_t history[64][64] = {};
  uint64_t history_max = 0;
  uint64_t mate_history[64][64] = {};
  uint64_t mate_history_max = 0;
  Move killers[MAX_PLY];
  Move killers2[MAX_PLY];
  Move mate_killers[MAX_PLY];

  Move_Ordering();

  // The exchange value of the capture m on b, making the captures on b.
  static Score see_inner(Board& b, const Move& m);
  // The same exchange value as see_inner on a copy of b, worked out on
  // local bitboards (b is neither copied nor changed).
  static Score see(const Board& b, const Move& m);

  // Sorts the moves of b at `ply`, best first: the table's move
  // (hash_move), mate killers, good captures (a recapture on the square of
  // `previous`, the move before), queen promotions, killers, castling,
  // then by history.
  void order_moves(const Board& b, int ply, Move_Vector& moves, const Move& hash_move,
                   const Move& previous) const;
  // The move that cut off at `ply`, the i-th tried, with `score`.
  void collect_fail_high(int ply, const Move& m, Score score, int i);
  // m was the best move of a node with `depth` plies to go.
  void update_history(int depth, int ply, const Move& m, Score score);
  // Between two searches of a game: two plies were played, the history
  // weighs less.
  void age_tables();
  void clear_ordering_tables();
};

// The quiescence search's order of its captures and promotions: by score,
// best first, ties in list order (a stable sort), leaving out the moves
// that score below 0.  A capture scores its exchange value, an en-passant
// capture 100, a promotion to a queen 875, another promotion 0.  The
// exchange value of a capture is worked out only when the capture could be
// next, that is when the value of its victim (never below the exchange
// value) is not below the other moves' scores or bounds: a cut-off leaves
// the weaker captures unworked.
class Quiescence_Order {
 public:
  Quiescence_Order(const Board& b, const Move_Vector& moves)
      : b(b), moves(moves), n(moves.count), left(n) {
    for (unsigned k = 0; k < n; ++k) {
      const Move m = moves.move[k];
      if (m.en_passant) {
        keys[k] = 100;
        exact[k] = true;
      } else if (m.is_capture()) {
        keys[k] = value(Kind(m.capture));
        exact[k] = false;
      } else {
        keys[k] = m.promote == QUEEN ? 875 : 0;
        exact[k] = true;
      }
    }
    if (left) candidate = first_highest();
  }

  // The place in the list of the next move, or -1 when no move is left.
  int next() {
    if (!left) return -1;
    while (!exact[candidate]) {
      keys[candidate] = Move_Ordering::see(b, moves.move[candidate]);
      exact[candidate] = true;
      candidate = first_highest();
    }
    if (keys[candidate] < 0) {
      left = 0;
      return -1;
    }
    const unsigned k = candidate;
    keys[k] = TAKEN;
    if (--left) candidate = first_highest();
    return int(k);
  }
  // The move next() is likely to give (the move it gives unless a capture
  // before it turns out weaker); valid while a move is left.
  const Move& likely_next() const { return moves.move[candidate]; }
  bool empty() const { return left == 0; }

 private:
  static const int TAKEN = INT32_MIN;
  unsigned first_highest() const {
    unsigned j = 0;
    int best = keys[0];
    for (unsigned k = 1; k < n; ++k)
      if (keys[k] > best) {
        best = keys[k];
        j = k;
      }
    return j;
  }

  const Board& b;
  const Move_Vector& moves;
  const unsigned n;
  unsigned left;
  unsigned candidate = 0;
  int keys[256];
  bool exact[256];
};

#endif

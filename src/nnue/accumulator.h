// The network's first layer for each position of the line being searched:
// one accumulator per ply, each side's perspective in it.  A node's
// accumulator is made only when its evaluation is asked for, from its
// parent's by the pieces the move added and removed (found by comparing
// the two boards, so every kind of move, castling in both rules and the
// null move included, takes the same path); a full refresh only at the
// root or when no parent's is at hand.  Nothing is allocated after the
// stack is made.
#ifndef TREVLIN_NNUE_ACCUMULATOR_H
#define TREVLIN_NNUE_ACCUMULATOR_H

#include "board.h"
#include "common.h"
#include "nnue/network.h"

namespace nnue {

struct Accumulator {
  alignas(64) int16_t half[2][HIDDEN];  // by perspective: WHITE, BLACK
};

// The first layer of b from nothing.
void refresh(const Board& b, Accumulator& acc);
// The first layer of `child` from that of its parent `parent`; the boards
// may differ by any number of pieces (more than a move changes makes a
// refresh).
void update(const Board& parent, const Accumulator& from, const Board& child, Accumulator& to);
// The network's score of b with its accumulator, for the side to move, in
// centipawns, before the drawn endings' scaling.
int evaluate(const Board& b, const Accumulator& acc);
// The same from nothing (refresh, then evaluate).
int evaluate(const Board& b);

class Accumulator_Stack {
 public:
  // The node at `ply` holds b from now on; its parent is the node at
  // ply - 1 (none at ply 0).  b must stay where it is while the node is
  // searched.
  void enter(int ply, const Board& b) {
    entries[ply].board = &b;
    entries[ply].fresh = false;
  }
  // The network's score of the node at `ply` (entered) for its side to move.
  int evaluate(int ply);
  // The accumulator of the node at `ply`, brought up to date.
  const Accumulator& at(int ply);

 private:
  struct Entry {
    Accumulator acc;
    const Board* board = nullptr;
    bool fresh = false;
  };
  Entry entries[MAX_PLY + 2];
};

}  // namespace nnue

#endif

/*
 * Prints moves as text and builds move lists, either from a board's generator or by putting one
 * move before a variation.
 */
#include "move.h"

#include <ostream>

#include "board.h"

const Move NULL_MOVE;

std::ostream& operator<<(std::ostream& os, const Move& m) {
  return os << "[Move from " << unsigned(m.from) << " => " << unsigned(m.to) << " "
            << Color(m.color) << " " << Kind(m.kind) << " " << Kind(m.capture) << " "
            << Kind(m.promote) << " " << (m.en_passant ? 1 : 0) << "]";
}

Move_Vector::Move_Vector(const Board& b) { b.gen_moves(*this); }

// When v holds 255 moves, m and the first 254 of them fit and the last is dropped.
Move_Vector::Move_Vector(const Move& m, const Move_Vector& v) {
  move[0] = m;
  count = 1;
  // A variation longer than 255 moves is cut rather than overflowing.
  for (unsigned i = 0; i < v.count && count < 255; ++i) move[count++] = v.move[i];
}

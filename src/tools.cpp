#include "tools.h"

#include <iostream>

#include "gentables.h"

uint64_t perft(const Board& b, int depth) {
  if (depth <= 0) return 1;
  Move_Vector moves(b);
  uint64_t sum = 0;
  for (unsigned i = 0; i < moves.count; ++i) {
    Board copy = b;
    if (copy.apply(moves.move[i])) sum += depth == 1 ? 1 : perft(copy, depth - 1);
  }
  return sum;
}

void divide(const Board& b, int depth) {
  if (depth < 1) return;
  Move_Vector moves(b);
  for (unsigned i = 0; i < moves.count; ++i) {
    Board copy = b;
    if (copy.apply(moves.move[i]))
      std::cerr << b.to_calg(moves.move[i]) << " " << perft(copy, depth - 1) << "\n";
  }
}

int64_t Board::test_hashing(int depth) const {
  Move_Vector moves(*this);
  int64_t result = 1;
  if (hash != compute_hash()) {
    std::cout << "FAIL at depth: " << depth << "\n";
    result = 0;
  }
  if (depth <= 0) return result;
  for (unsigned i = 0; i < moves.count; ++i) {
    Board copy = *this;
    if (copy.apply(moves.move[i])) result += copy.test_hashing(depth - 1);
  }
  return result;
}

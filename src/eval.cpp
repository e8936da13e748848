#include "eval.h"

#include <cstdlib>

Pawn_Entry* pawn_table = nullptr;
uint64_t ph_hits = 0, ph_misses = 0, ph_stores = 0, ph_collisions = 0;

void init_pawn_table() {
  if (!pawn_table) pawn_table = static_cast<Pawn_Entry*>(std::calloc(PAWN_TABLE_SIZE, sizeof(Pawn_Entry)));
}

// Placeholder until the evaluation lands: material only.
Eval::Eval(const Board& b, Score a, Score be) : board(b), alpha(a), beta(be) {}

Score Eval::score() {
  const Score s = Score(board.material[WHITE] - board.material[BLACK]);
  return board.to_move == WHITE ? s : Score(-s);
}

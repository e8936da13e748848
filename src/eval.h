// Static evaluation and the cached pawn-structure score.
#ifndef TREVLIN_EVAL_H
#define TREVLIN_EVAL_H

#include "board.h"
#include "common.h"

const uint32_t PAWN_TABLE_SIZE = 1048576;

struct Pawn_Entry {
  uint64_t key;
  Score score;
};

// The process-wide pawn hash; zero-filled at start-up, never cleared.
extern Pawn_Entry* pawn_table;
extern uint64_t ph_hits, ph_misses, ph_stores, ph_collisions;

// Makes the pawn table ready (idempotent); called once at start-up.
void init_pawn_table();

// An evaluator made on the caller's stack for one position.
class Eval {
 public:
  static const Score psq_mid_table[6][64];
  static const Score psq_end_table[6][64];

  const Board& board;
  Score alpha, beta;
  int32_t pawn_total[2];
  int32_t major_total[2];
  int32_t minor_total[2];

  Eval(const Board& b, Score alpha, Score beta);

  // From the side to move's point of view.
  Score score();
  bool cannot_win(Color c);
  Score mobility(Color c);
  Score king_shelter(Color c);
  // White minus Black, through the pawn hash.
  Score pawn_score();
  // The pawn table's key: the pawns and the side to move (the board's
  // pawn_hash) and which of the pawns' stop squares hold a piece, which is
  // all that pawn_structure reads.
  hash_t pawn_key() const;
  Score pawn_structure(Color c);

 private:
  void count_pieces();
};

// The pawn table's key of b (Eval::pawn_key), and a prefetch of its slot
// for an evaluation that is coming.
hash_t pawn_key_of(const Board& b);
inline void prefetch_pawn_entry(const Board& b) {
  __builtin_prefetch(&pawn_table[pawn_key_of(b) % PAWN_TABLE_SIZE]);
}
// The pawn table's key of the board after a legal move m, worked out
// without making the move, and the prefetch of that slot.
hash_t pawn_key_after(const Board& b, const Move& m);
inline void prefetch_pawn_entry_after(const Board& b, const Move& m) {
  __builtin_prefetch(&pawn_table[pawn_key_after(b, m) % PAWN_TABLE_SIZE]);
}

// The EVAL command: prints the static evaluation of b, from the side to
// move's point of view, as a bare integer and a newline.
bool cmd_eval(const Board& b);

#endif

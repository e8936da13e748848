// Static evaluation and the cached pawn-structure score.
#ifndef TREVLIN_EVAL_H
#define TREVLIN_EVAL_H

#include "board.h"
#include "common.h"

const uint32_t PAWN_TABLE_SIZE = 1048576;

struct Pawn_Entry {
  uint64_t key;
  Score score;
  // The pawn part of each side's king shelter, for a king on its home rank
  // on files a-c ([c][0]) or f-h ([c][1]); it depends on the pawns alone.
  uint8_t shelter[2][2];
};

// A pawn hash: the cached pawn scores and their counters.  Each search
// thread has its own, so no entry is ever shared between threads.  The size
// is a power of two; the entries are never cleared (each carries its full
// key, and the cached score is a function of that key alone).
struct Pawn_Table {
  Pawn_Entry* entries;
  uint32_t mask;  // size - 1
  uint64_t ph_hits, ph_misses, ph_stores, ph_collisions;
};

// The process-wide pawn hash of the main search thread and the EVAL
// command: PAWN_TABLE_SIZE entries, zero-filled at start-up, never cleared.
extern Pawn_Table pawn_table;

// A table of 2^bits zero-filled entries on the heap, for a helper thread;
// freed with free_pawn_table.  Throws std::bad_alloc.
Pawn_Table make_pawn_table(int bits);
void free_pawn_table(Pawn_Table& t);

// Makes the pawn table ready (idempotent); called once at start-up.
void init_pawn_table();

// An evaluator made on the caller's stack for one position.
class Eval {
 public:
  static const Score psq_mid_table[6][64];
  static const Score psq_end_table[6][64];

  const Board& board;
  Pawn_Table& pawns;
  Score alpha, beta;
  int32_t pawn_total[2];
  int32_t major_total[2];
  int32_t minor_total[2];

  Eval(const Board& b, Score alpha, Score beta, Pawn_Table& pawns = pawn_table);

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
  // The pawn table's entry of the board (whose pawn key is `key`), filled
  // first on a miss.
  const Pawn_Entry& pawn_entry() { return pawn_entry(pawn_key()); }
  const Pawn_Entry& pawn_entry(hash_t key);
  // king_shelter, the pawns' part read from e when it is given.
  Score shelter_of(Color c, const Pawn_Entry* e);
};

// The pawn table's key of b (Eval::pawn_key), and a prefetch of its slot
// in table t for an evaluation that is coming.
hash_t pawn_key_of(const Board& b);
inline void prefetch_pawn_entry(const Pawn_Table& t, const Board& b) {
  __builtin_prefetch(&t.entries[pawn_key_of(b) & t.mask]);
}
// The pawn table's key of the board after a legal move m, worked out
// without making the move, and the prefetch of that slot.
hash_t pawn_key_after(const Board& b, const Move& m);
inline void prefetch_pawn_entry_after(const Pawn_Table& t, const Board& b, const Move& m) {
  __builtin_prefetch(&t.entries[pawn_key_after(b, m) & t.mask]);
}

// The EVAL command: prints the static evaluation of b, from the side to
// move's point of view, as a bare integer and a newline.
bool cmd_eval(const Board& b);

#endif

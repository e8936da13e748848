// The transposition table: one table of search results that every search
// thread reads and writes at once, without locks.
//
// A slot is two 64-bit words written and read one at a time: the result
// (move, score, depth, bound) and the position's key exclusive-or'ed with
// the result.  A reader takes both words and recovers the key from them;
// when two threads wrote the slot at the same moment, the words it sees
// may come from different writes, and then the recovered key is no
// position's key, so the slot reads as holding another position.  A torn
// slot can therefore never pass for a valid entry of the probed position.
//
// A position has one slot, and a store replaces what is there (the Modern
// form's store keeps a much deeper entry of the same position, see
// write_eval, but never one of another position).  Several threads fill
// the table several times as fast, and the deep results that save the
// most work are soon overwritten by the leaves of other lines; a
// table in the paired form (set_shared, not yet the engine's default: the
// benchmarks compare it) lets a position stand in either slot of its pair
// (the slot and its neighbour, in one cache line), and a store of another
// position replaces the one of the two from the oldest search, or else the
// shallower.
#ifndef TREVLIN_TT_H
#define TREVLIN_TT_H

#include <atomic>
#include <cstdint>

#include "common.h"
#include "move.h"

enum Bound { NO_BOUND = 0, LOWER_BOUND = 1, UPPER_BOUND = 2, EXACT_BOUND = 3 };

// A mate score is kept in the table as the distance from the stored node,
// not from the root: these convert between the root's point of view (the
// search's, at `ply`) and the node's.
inline Score score_to_tt(Score s, int ply) {
  if (s > MATE_BOUND) return Score(s + ply);
  if (s < -MATE_BOUND) return Score(s - ply);
  return s;
}
inline Score score_from_tt(Score s, int ply) {
  if (s > MATE_BOUND) return Score(s - ply);
  if (s < -MATE_BOUND) return Score(s + ply);
  return s;
}

// One result as the search sees it.  A mate score is kept as the distance
// from the stored node, not from the root.
struct TT_Entry {
  hash_t key;  // 0: never written
  Move move;   // NULL_MOVE when the stored search had no best move
  Score score;
  int8_t depth;
  uint8_t bound;
};

// The Modern style's form of the same slots: besides the result it keeps
// the node's static evaluation, and the move in 16 bits (from, to and the
// promotion, which the search resolves against the position's moves).  A
// table holds the entries of one form only: it is cleared when the style
// changes.
struct Eval_Entry {
  hash_t key;       // 0: never written
  uint16_t move;    // see pack_move; 0 when the stored search had none
  Score score;
  Score eval;       // the static evaluation (Eval_Entry::NO_EVAL: none)
  int8_t depth;
  uint8_t bound;
  static const Score NO_EVAL = -32768;

  // from | to << 6 | (promoted kind + 1) << 12, 0 for NULL_MOVE.
  static uint16_t pack_move(const Move& m) {
    if (m == NULL_MOVE) return 0;
    return uint16_t(m.from | m.to << 6 | (m.promote == NULL_KIND ? 0 : m.promote + 1) << 12);
  }
  // A move equal (Move::operator==) to the generated move it names.
  static Move unpack_move(uint16_t w) {
    if (w == 0) return NULL_MOVE;
    const int promo = w >> 12;
    return Move(Coord(w & 63), Coord((w >> 6) & 63), NULL_COLOR, NULL_KIND, NULL_KIND,
                promo == 0 ? NULL_KIND : Kind(promo - 1));
  }
};

class Transposition_Table {
 public:
  // The size is a power of two, at least 1; a slot is found by masking.
  explicit Transposition_Table(uint64_t entries);
  ~Transposition_Table();
  Transposition_Table(const Transposition_Table&) = delete;
  Transposition_Table& operator=(const Transposition_Table&) = delete;

  // Bytes a slot takes.
  static const uint64_t SLOT_BYTES = 16;
  uint64_t size() const { return mask + 1; }
  uint64_t bytes() const { return size() * SLOT_BYTES; }
  // A new, empty table of the given number of entries (a power of two).
  // Throws std::bad_alloc and keeps the old table when there is no memory.
  // No search may run meanwhile.
  void resize(uint64_t entries);
  // Empties every slot.  No search may run meanwhile.
  void clear();

  // The paired form (two slots a position, see above); no search may run
  // meanwhile.  A new search of the shared table
  // begins with next_search(), which makes older entries the first to go.
  void set_shared(bool on) { shared = on; }
  bool is_shared() const { return shared; }
  void next_search() { generation = uint8_t((generation + 1) & GENERATION_MASK); }

  // The slot of h as stored; its key is 0 when the slot was never written,
  // and another position's key (or a key of no position) when it holds
  // something else (shared: the slot that a store of h would replace).
  TT_Entry read(hash_t h) const {
    if (shared) return read_pair(h);
    const Slot& s = slots[h & mask];
    const uint64_t data = s.data.load(std::memory_order_relaxed);
    const uint64_t check = s.check.load(std::memory_order_relaxed);
    return unpack(check ^ data, data);
  }
  // Overwrites the slot of e.key with e (shared: the one read() names).
  void write(const TT_Entry& e) {
    if (shared) return write_pair(e);
    Slot& s = slots[e.key & mask];
    const uint64_t data = pack(e);
    s.data.store(data, std::memory_order_relaxed);
    s.check.store(e.key ^ data, std::memory_order_relaxed);
  }
  // The Modern form (one slot a position): the slot of h as stored, and a
  // store that replaces whatever another position left in the slot, deep
  // or not, and of any search.  The position's own entry of this search
  // stays when the new result is only a bound and at least four plies
  // shallower; a store without a move keeps the position's stored move.
  Eval_Entry read_eval(hash_t h) const {
    const Slot& s = slots[h & mask];
    const uint64_t data = s.data.load(std::memory_order_relaxed);
    const uint64_t check = s.check.load(std::memory_order_relaxed);
    return unpack_eval(check ^ data, data);
  }
  void write_eval(const Eval_Entry& e);
  void prefetch(hash_t h) const { __builtin_prefetch(&slots[h & mask]); }
  // Whether slot i holds anything (for the table's use in per mille).
  bool slot_used(uint64_t i) const {
    const Slot& s = slots[i & mask];
    return (s.check.load(std::memory_order_relaxed) ^ s.data.load(std::memory_order_relaxed)) != 0;
  }

 private:
  // The bound takes the low two bits of its byte; a store to the shared
  // table keeps its search's generation in the other six.
  static const uint8_t BOUND_MASK = 3;
  static const uint8_t GENERATION_MASK = 63;
  TT_Entry read_pair(hash_t h) const;
  void write_pair(const TT_Entry& e);
  // Which slot of h's pair a store of h takes.
  uint64_t pair_index(hash_t h) const;

  struct Slot {
    std::atomic<uint64_t> check;  // key ^ data
    std::atomic<uint64_t> data;   // move | score << 32 | depth << 48 | bound << 56
  };
  static uint64_t pack(const TT_Entry& e);
  static TT_Entry unpack(hash_t key, uint64_t data);
  // The Modern form: move | score << 16 | eval << 32 | depth << 48 |
  // bound << 56 | generation << 58.
  static Eval_Entry unpack_eval(hash_t key, uint64_t data) {
    Eval_Entry e;
    e.key = key;
    e.move = uint16_t(data);
    e.score = Score(uint16_t(data >> 16));
    e.eval = Score(uint16_t(data >> 32));
    e.depth = int8_t(uint8_t(data >> 48));
    e.bound = uint8_t(data >> 56) & BOUND_MASK;
    return e;
  }

  Slot* slots = nullptr;
  uint64_t mask = 0;
  bool shared = false;
  uint8_t generation = 0;
};

inline uint64_t Transposition_Table::pack(const TT_Entry& e) {
  static_assert(sizeof(Move) == 4, "a move fills the low word");
  uint32_t move_bits;
  __builtin_memcpy(&move_bits, &e.move, 4);
  return uint64_t(move_bits) | uint64_t(uint16_t(e.score)) << 32 |
         uint64_t(uint8_t(e.depth)) << 48 | uint64_t(e.bound) << 56;
}

inline TT_Entry Transposition_Table::unpack(hash_t key, uint64_t data) {
  TT_Entry e;
  e.key = key;
  const uint32_t move_bits = uint32_t(data);
  __builtin_memcpy(static_cast<void*>(&e.move), &move_bits, 4);  // Move is trivially copyable
  e.score = Score(uint16_t(data >> 32));
  e.depth = int8_t(uint8_t(data >> 48));
  e.bound = uint8_t(data >> 56) & BOUND_MASK;
  return e;
}

#endif

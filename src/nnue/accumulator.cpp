/*
 * Computes first-layer sums either from the bias and the pieces on the board, or from a parent's
 * sums and the pieces that differ, and turns them into a score. Accumulator_Stack defers this work
 * until a score is asked for, then marks each ply it computes as fresh so that later descendants
 * can build on it. Boards are held by pointer and compared late, so they must be unchanged by
 * then. The sums belong to the network in use when they were made.
 */
#include "nnue/accumulator.h"

#include "nnue/simd.h"

namespace nnue {

namespace {

// The pieces of colour c and kind k on b.
inline bitboard pieces(const Board& b, Color c, Kind k) {
  return b.color_to_board(c) & b.kind_to_board(k);
}

// The inputs of both perspectives that differ between two boards; false
// when more differ than one move changes.
struct Changes {
  int add[2][MAX_CHANGES], sub[2][MAX_CHANGES];
  int adds = 0, subs = 0;

  // A plain move gives one sub and one add, a capture two subs and one add, castling two of each.
  // After false the lists are incomplete and must not be used.
  bool find(const Board& from, const Board& to) {
    for (int c = WHITE; c <= BLACK; ++c)
      for (int k = PAWN; k <= KING; ++k) {
        const bitboard before = pieces(from, Color(c), Kind(k)), after = pieces(to, Color(c), Kind(k));
        if (before == after) continue;
        for (bitboard gone = before & ~after; gone; gone &= gone - 1) {
          if (subs == MAX_CHANGES) return false;
          const Coord s = Coord(__builtin_ctzll(gone));
          sub[WHITE][subs] = feature(WHITE, Color(c), Kind(k), s);
          // The count rises only with the second write, so both perspectives fill the same slot.
          sub[BLACK][subs++] = feature(BLACK, Color(c), Kind(k), s);
        }
        for (bitboard come = after & ~before; come; come &= come - 1) {
          if (adds == MAX_CHANGES) return false;
          const Coord s = Coord(__builtin_ctzll(come));
          add[WHITE][adds] = feature(WHITE, Color(c), Kind(k), s);
          add[BLACK][adds++] = feature(BLACK, Color(c), Kind(k), s);
        }
      }
    return true;
  }
};

}  // namespace

void refresh(const Board& b, Accumulator& acc) {
  const Network& n = active();
  for (int p = WHITE; p <= BLACK; ++p) {
    int16_t* h = acc.half[p];
    for (int j = 0; j < HIDDEN; ++j) h[j] = n.ft_bias[j];
    int add[MAX_CHANGES];
    int adds = 0;
    for (int c = WHITE; c <= BLACK; ++c)
      for (int k = PAWN; k <= KING; ++k)
        for (bitboard rest = pieces(b, Color(c), Kind(k)); rest; rest &= rest - 1) {
          add[adds++] = feature(Color(p), Color(c), Kind(k), Coord(__builtin_ctzll(rest)));
          if (adds == MAX_CHANGES) {
            // Source and destination are the same half, so each full batch adds to the sums so far
            // and the buffer can be reused.
            update_half(h, h, add, adds, nullptr, 0);
            adds = 0;
          }
        }
    if (adds) update_half(h, h, add, adds, nullptr, 0);
  }
}

void update(const Board& parent, const Accumulator& from, const Board& child, Accumulator& to) {
  Changes ch;
  if (!ch.find(parent, child)) {
    refresh(child, to);
    return;
  }
  // This runs even when no piece differs, as after a null move, because `to` still has to receive
  // the parent's sums.
  for (int p = WHITE; p <= BLACK; ++p)
    update_half(to.half[p], from.half[p], ch.add[p], ch.adds, ch.sub[p], ch.subs);
}

int evaluate(const Board& b, const Accumulator& acc) {
  const Color us = b.to_move;
  return output(acc.half[us], acc.half[invert(us)], output_bucket(popcount(b.occupied)));
}

int evaluate(const Board& b) {
  Accumulator acc;
  refresh(b, acc);
  return evaluate(b, acc);
}

const Accumulator& Accumulator_Stack::at(int ply) {
  Entry& e = entries[ply];
  // enter clears only its own ply's flag, so after a ply is entered again, deeper plies must be
  // entered again too before they are asked for.
  if (e.fresh) return e.acc;
  // The nearest fresh ancestor, then down the line from it.
  int q = ply;
  while (q > 0 && !entries[q].fresh && entries[q - 1].board) --q;
  if (!entries[q].fresh) {
    refresh(*entries[q].board, entries[q].acc);
    entries[q].fresh = true;
  }
  // If ply 5 is asked for and ply 3 is the nearest fresh one, this makes 4 and then 5, each from
  // the ply above it.
  for (int r = q + 1; r <= ply; ++r) {
    update(*entries[r - 1].board, entries[r - 1].acc, *entries[r].board, entries[r].acc);
    entries[r].fresh = true;
  }
  return e.acc;
}

int Accumulator_Stack::evaluate(int ply) { return nnue::evaluate(*entries[ply].board, at(ply)); }

}  // namespace nnue

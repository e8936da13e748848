#include "ordering.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "gentables.h"

namespace {

// Weight of a best move found with `depth` plies to go: 2^depth, with the
// exponent capped so that a very deep line cannot overflow the tables.
inline uint64_t depth_weight(int depth) { return uint64_t(1) << std::min(std::max(depth, 0), 30); }

inline void saturating_add(uint64_t& entry, uint64_t amount) {
  entry = entry > UINT64_MAX - amount ? UINT64_MAX : entry + amount;
}

}  // namespace

Move_Ordering::Move_Ordering() {
  for (int i = 0; i < MAX_PLY; ++i) killers[i] = killers2[i] = mate_killers[i] = NULL_MOVE;
}

// ---------------------------------------------------------------------------
// Exchange evaluation and move ordering

// The moves that score 0 (most quiet moves) keep their order between the
// others, which are sorted apart by insertion: each as one word of its
// score, its place in the list (earlier is greater) and the move, so that
// the words are distinct and their order is the stable order.
void sort_by_score(Move_Vector& moves, const int* scores) {
  const unsigned n = moves.count;
  const auto packed = [&](unsigned i) {
    return uint64_t(uint32_t(scores[i] + (1 << 23))) << 40 | uint64_t(255 - i) << 32 |
           moves.move[i].word();
  };
  const auto insert = [](uint64_t* words, unsigned count, uint64_t w) {
    unsigned j = count;
    while (j > 0 && words[j - 1] < w) {
      words[j] = words[j - 1];
      --j;
    }
    words[j] = w;
  };
  uint64_t above[256], below[256];
  unsigned n_above = 0, n_below = 0, n_zero = 0;
  for (unsigned i = 0; i < n; ++i) {
    if (scores[i] > 0) {
      insert(above, n_above++, packed(i));
    } else if (scores[i] < 0) {
      insert(below, n_below++, packed(i));
    } else {
      moves.move[n_zero++] = moves.move[i];
    }
  }
  const auto unpacked = [](uint64_t w) {
    Move m;
    const uint32_t word = uint32_t(w);
    std::memcpy(static_cast<void*>(&m), &word, sizeof m);
    return m;
  };
  for (unsigned k = n_zero; k-- > 0;) moves.move[n_above + k] = moves.move[k];
  for (unsigned k = 0; k < n_above; ++k) moves.move[k] = unpacked(above[k]);
  for (unsigned k = 0; k < n_below; ++k) moves.move[n_above + n_zero + k] = unpacked(below[k]);
}

namespace {

// The kind boards by kind, in the order of Kind.
bitboard Board::*const KIND_BOARDS[6] = {&Board::pawns,   &Board::rooks,  &Board::knights,
                                         &Board::bishops, &Board::queens, &Board::kings};

}  // namespace

void apply_fast_capture(Board& b, const Move& m) {
  assert(m.is_capture());
  assert(m.kind >= PAWN && m.kind <= KING && m.capture >= PAWN && m.capture <= KING);
  const bitboard from = masks_0[m.from], to = masks_0[m.to];
  const Color c = Color(m.color);
  bitboard& own = c == WHITE ? b.white : b.black;
  bitboard& other = c == WHITE ? b.black : b.white;
  own &= ~from;
  b.*KIND_BOARDS[m.kind] &= ~from;
  b.occupied &= ~from;
  if (!m.en_passant) {
    own |= to;
    other &= ~to;
    b.*KIND_BOARDS[m.capture] &= ~to;
    b.*KIND_BOARDS[m.kind] |= to;
  } else {
    // The capturing pawn lands on the empty en-passant square (it must be
    // visible as a pawn there for the recaptures); the captured pawn stands
    // beside it.
    const Coord victim = Coord(c == WHITE ? m.to - 8 : m.to + 8);
    own |= to;
    b.pawns |= to;
    b.occupied |= to;
    const bitboard v = masks_0[victim];
    other &= ~v;
    b.pawns &= ~v;
    b.occupied &= ~v;
  }
  b.to_move = invert(b.to_move);
}

Score Move_Ordering::see_inner(Board& b, const Move& m) {
  assert(m.is_capture());
  if (!(b.kings & b.color_to_board(b.to_move))) return Score(-INFINITE_SCORE);
  const Score v = value(Kind(m.capture));
  apply_fast_capture(b, m);
  const Move lvc = b.least_valuable_capture(Coord(m.to));
  if (lvc == NULL_MOVE) return v;
  assert(lvc.to == m.to);
  return Score(v - std::max<Score>(0, see_inner(b, lvc)));
}

Score Move_Ordering::see(const Board& b, const Move& m) {
  assert(m.is_capture());
  assert(m.kind >= PAWN && m.kind <= KING && m.capture >= PAWN && m.capture <= KING);
  Color side = b.to_move;
  if (!(b.kings & b.color_to_board(side))) return Score(-INFINITE_SCORE);
  const unsigned s = m.to;
  // No piece of the other side on a line, a knight's jump, a pawn's or the
  // king's step from s: nothing takes back.
  if (!(((pawn_attacks[side][s] & b.pawns) | (knight_attacks[s] & b.knights) |
         (king_attacks[s] & b.kings) | (bishop_rays[s] & (b.bishops | b.queens)) |
         (rook_rays[s] & (b.rooks | b.queens))) &
        b.color_to_board(invert(side))))
    return value(Kind(m.capture));
  // The occupancy of the slider lookups, and the squares whose pieces have
  // left for s (or were taken en passant).
  bitboard occ = b.occupied, gone = 0;
  const auto lift = [&](unsigned sq) {
    gone |= masks_0[sq];
    occ &= ~masks_0[sq];
  };
  lift(m.from);
  if (m.en_passant) lift(side == WHITE ? s - 8 : s + 8);
  // The pieces of both sides that attack s through the occupancy: the
  // pawns, knights and kings once, the sliders again along a line that a
  // departing piece opens.
  const bitboard diag_sliders = b.bishops | b.queens, straight_sliders = b.rooks | b.queens;
  const auto diag_attackers = [&]() {
    return bishop_rays[s] & diag_sliders & ~gone
               ? bishop_attacks_on(Coord(s), occ) & diag_sliders
               : 0;
  };
  const auto straight_attackers = [&]() {
    return rook_rays[s] & straight_sliders & ~gone
               ? rook_attacks_on(Coord(s), occ) & straight_sliders
               : 0;
  };
  bitboard attackers = ((pawn_attacks[BLACK][s] & b.pawns & b.white) |
                        (pawn_attacks[WHITE][s] & b.pawns & b.black) |
                        (knight_attacks[s] & b.knights) | (king_attacks[s] & b.kings) |
                        diag_attackers() | straight_attackers()) &
                       ~gone;
  // value[i]: what the i-th capture of the sequence takes.
  int value_taken[34];
  int n = 0;
  value_taken[n++] = value(Kind(m.capture));
  Kind on_square = Kind(m.kind);
  bool king_taken = m.capture == KING;
  side = invert(side);
  while (!king_taken && n < 34) {
    // The least valuable piece of `side` that attacks s, in the order of
    // Board::least_valuable_capture (of two pawns, White's from s - 7 and
    // Black's from s + 7).
    const bitboard own = attackers & b.color_to_board(side);
    if (!own) break;
    bitboard a;
    Kind kind;
    unsigned from;
    if ((a = own & b.pawns)) {
      kind = PAWN;
      from = side == WHITE ? 63 - __builtin_clzll(a) : lowest_square(a);
    } else {
      if ((a = own & b.knights))
        kind = KNIGHT;
      else if ((a = own & b.bishops))
        kind = BISHOP;
      else if ((a = own & b.rooks))
        kind = ROOK;
      else if ((a = own & b.queens))
        kind = QUEEN;
      else if ((a = own & b.kings))
        kind = KING;
      else
        break;
      from = lowest_square(a);
    }
    value_taken[n++] = value(on_square);
    king_taken = on_square == KING;
    on_square = kind;
    lift(from);
    attackers &= ~masks_0[from];
    if (bishop_rays[s] & masks_0[from]) attackers |= diag_attackers() & ~gone;
    if (rook_rays[s] & masks_0[from]) attackers |= straight_attackers() & ~gone;
    side = invert(side);
  }
  // Back from the last capture: each side stops when going on loses.  (A
  // capture that takes a king ends the sequence; it is worth 0.)
  int v = value_taken[--n];
  while (n > 0) v = Score(value_taken[--n] - std::max(0, v));
  return Score(v);
}

void Move_Ordering::order_moves(const Board& b, int ply, Move_Vector& moves, const Move& hash_move,
                                const Move& previous) const {
  assert(ply >= 0 && ply < MAX_PLY);
  int scores[256];
  // The destinations of the moves named by the tables: a move going
  // elsewhere equals none of them.
  const Move two_back[3] = {ply >= 2 ? mate_killers[ply - 2] : NULL_MOVE,
                            ply >= 2 ? killers[ply - 2] : NULL_MOVE,
                            ply >= 2 ? killers2[ply - 2] : NULL_MOVE};
  const bitboard named = masks_0[hash_move.to] | masks_0[mate_killers[ply].to] |
                         masks_0[two_back[0].to] | masks_0[killers[ply].to] |
                         masks_0[two_back[1].to] | masks_0[killers2[ply].to] |
                         masks_0[two_back[2].to];
  for (unsigned i = 0; i < moves.count; ++i) {
    const Move m = moves.move[i];
    const bool maybe_named = named & masks_0[m.to];
    int s = 0;
    if (maybe_named) {
      if (m == hash_move && hash_move != NULL_MOVE) {
        scores[i] = 150000;
        continue;
      }
      if (m == mate_killers[ply]) {
        scores[i] = 125000;
        continue;
      }
      if (ply >= 2 && m == mate_killers[ply - 2]) {
        scores[i] = 124999;
        continue;
      }
    }
    if (m.is_capture()) {
      const int see = Move_Ordering::see(b, m);
      if (ply >= 1 && m.to == previous.to) {
        scores[i] = see + 50000;
        continue;
      }
      if (see > 0) {
        scores[i] = see + 100000;
        continue;
      }
      if (see == 0) {
        scores[i] = 50000;
        continue;
      }
      s = see;
    } else if (m.promote == QUEEN) {
      scores[i] = 75000;
      continue;
    }
    if (maybe_named && m == killers[ply])
      s += 25000;
    else if (maybe_named && ply >= 2 && m == killers[ply - 2])
      s += 24999;
    else if (maybe_named && m == killers2[ply])
      s += 10000;
    else if (maybe_named && ply >= 2 && m == killers2[ply - 2])
      s += 9999;
    else if (m.kind == KING && b.is_castling(m))  // (in Chess960 too: the king onto its rook)
      s += 5000;
    else {
      // (An entry of 0 adds 0: the division is left out, and with a
      // maximum of 0 every entry is 0.)
      if (mate_history_max) {
        const uint64_t mh = mate_history[m.from][m.to];
        if (mh) s += int(history_quotient(mh * 500, mate_history_max));
      }
      if (history_max) {
        const uint64_t h = history[m.from][m.to];
        if (h) s += int(history_quotient(h * 100, history_max));
      }
    }
    scores[i] = s;
  }
  sort_by_score(moves, scores);
}

void Move_Ordering::collect_fail_high(int ply, const Move& m, Score score, int i) {
  if (i == 0) return;
  if (score > MATE_BOUND && m != mate_killers[ply]) {
    mate_killers[ply] = m;
    return;
  }
  if (m.is_capture() || m.promote == QUEEN) return;
  if (m == killers[ply]) return;
  killers2[ply] = killers[ply];
  killers[ply] = m;
  assert(killers[ply] != killers2[ply]);
}

// A mate found through a move weighs like any best move of that depth; the
// ordering reads the entries only relative to the running maximum.
void Move_Ordering::update_history(int depth, int, const Move& m, Score score) {
  const uint64_t w = depth_weight(depth);
  uint64_t& h = history[m.from][m.to];
  saturating_add(h, w);
  history_max = std::max(history_max, h);
  if (score > MATE_BOUND) {
    uint64_t& mh = mate_history[m.from][m.to];
    saturating_add(mh, w);
    mate_history_max = std::max(mate_history_max, mh);
  }
}

void Move_Ordering::age_tables() {
  for (auto& row : history)
    for (auto& e : row) e >>= 2;
  for (auto& row : mate_history)
    for (auto& e : row) e >>= 2;
  history_max >>= 2;
  mate_history_max >>= 2;
  for (Move* table : {killers, killers2, mate_killers}) {
    for (int i = 0; i < MAX_PLY - 2; ++i) table[i] = table[i + 2];
    table[MAX_PLY - 2] = table[MAX_PLY - 1] = NULL_MOVE;
  }
}

void Move_Ordering::clear_ordering_tables() {
  for (auto& row : history)
    for (auto& e : row) e = 0;
  for (auto& row : mate_history)
    for (auto& e : row) e = 0;
  history_max = mate_history_max = 0;
  for (int i = 0; i < MAX_PLY; ++i) killers[i] = killers2[i] = mate_killers[i] = NULL_MOVE;
}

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
void sort_by_score(Move* move, unsigned n, const int* scores) {
  const auto packed = [&](unsigned i) {
    return uint64_t(uint32_t(scores[i] + (1 << 23))) << 40 | uint64_t(255 - i) << 32 |
           move[i].word();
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
      move[n_zero++] = move[i];
    }
  }
  const auto unpacked = [](uint64_t w) {
    Move m;
    const uint32_t word = uint32_t(w);
    std::memcpy(static_cast<void*>(&m), &word, sizeof m);
    return m;
  };
  for (unsigned k = n_zero; k-- > 0;) move[n_above + k] = move[k];
  for (unsigned k = 0; k < n_above; ++k) move[k] = unpacked(above[k]);
  for (unsigned k = 0; k < n_below; ++k) move[n_above + n_zero + k] = unpacked(below[k]);
}

void sort_by_score(Move_Vector& moves, const int* scores) {
  sort_by_score(moves.move, moves.count, scores);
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

namespace {

template <bool KING_RULE>
Score exchange_value(const Board& b, const Move& m) {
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
    if (KING_RULE && kind == KING) {
      // The king may not take where a piece of the other side, or one
      // behind the king on the line it leaves, could take it.
      const bitboard other = b.color_to_board(invert(side)) & ~gone;
      const bitboard occ_after = occ & ~masks_0[from];
      if ((attackers & other) ||
          (bishop_attacks_on(Coord(s), occ_after) & diag_sliders & other) ||
          (rook_attacks_on(Coord(s), occ_after) & straight_sliders & other))
        break;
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

}  // namespace

Score Move_Ordering::see(const Board& b, const Move& m) { return exchange_value<false>(b, m); }

Score Move_Ordering::see_legal(const Board& b, const Move& m) { return exchange_value<true>(b, m); }

Move_Ordering::Node_Scorer::Node_Scorer(const Move_Ordering& o, int ply, const Move& hash_move,
                                        const Move& previous)
    : history(o.history),
      mate_history(o.mate_history),
      history_max(o.history_max),
      mate_history_max(o.mate_history_max),
      hash_move(hash_move),
      previous(previous),
      mate_killer(o.mate_killers[ply]),
      mate_killer_up(ply >= 2 ? o.mate_killers[ply - 2] : NULL_MOVE),
      killer(o.killers[ply]),
      killer_up(ply >= 2 ? o.killers[ply - 2] : NULL_MOVE),
      killer2(o.killers2[ply]),
      killer2_up(ply >= 2 ? o.killers2[ply - 2] : NULL_MOVE),
      has_previous(ply >= 1) {
  assert(ply >= 0 && ply < MAX_PLY);
  // The destinations of the moves named by the tables: a move going
  // elsewhere equals none of them.
  named = masks_0[hash_move.to] | masks_0[mate_killer.to] | masks_0[mate_killer_up.to] |
          masks_0[killer.to] | masks_0[killer_up.to] | masks_0[killer2.to] | masks_0[killer2_up.to];
}

// The killer, castling or history part of a move's score.
__attribute__((always_inline)) inline int Move_Ordering::Node_Scorer::quiet_part(
    const Board& b, const Move& m, bool maybe_named) const {
  if (maybe_named) {
    if (m == killer) return 25000;
    if (m == killer_up) return 24999;
    if (m == killer2) return 10000;
    if (m == killer2_up) return 9999;
  }
  if (m.kind == KING && b.is_castling(m))  // (in Chess960 too: the king onto its rook)
    return 5000;
  // (An entry of 0 adds 0: the division is left out, and with a maximum of
  // 0 every entry is 0.)
  int s = 0;
  if (mate_history_max) {
    const uint64_t mh = mate_history[m.from][m.to];
    if (mh) s += int(history_quotient(mh * 500, mate_history_max));
  }
  if (history_max) {
    const uint64_t h = history[m.from][m.to];
    if (h) s += int(history_quotient(h * 100, history_max));
  }
  return s;
}

__attribute__((always_inline)) inline Move_Ordering::Move_Score Move_Ordering::Node_Scorer::score(
    const Board& b, const Move& m) const {
  const bool maybe_named = named & masks_0[m.to];
  if (maybe_named) {
    if (m == hash_move && hash_move != NULL_MOVE) return {150000, 0, true, false};
    if (m == mate_killer) return {125000, 0, true, false};
    if (m == mate_killer_up) return {124999, 0, true, false};
  }
  if (m.is_capture()) {
    const bool recapture = is_recapture(m);
    return {capture_bound(m, recapture), quiet_part(b, m, maybe_named), false, recapture};
  }
  if (m.promote == QUEEN) return {75000, 0, true, false};
  return {quiet_part(b, m, maybe_named), 0, true, false};
}

void Move_Ordering::order_moves(const Board& b, int ply, Move_Vector& moves, const Move& hash_move,
                                const Move& previous) const {
  const Node_Scorer scorer(*this, ply, hash_move, previous);
  int scores[256];
  for (unsigned i = 0; i < moves.count; ++i) scores[i] = scorer.exact_score(b, moves.move[i]);
  sort_by_score(moves, scores);
}

// ---------------------------------------------------------------------------
// The main search's lazy order

void Search_Order::start(Move_Ordering& o, const Board& board, int node_ply, Move_Vector& list,
                         const Move& table_move, const Move& previous_move) {
  ordering = &o;
  b = &board;
  moves = &list;
  n = list.count;
  ply = node_ply;
  hash_move = table_move;
  previous = previous_move;
  held = false;
  finished = false;
  Move* const move = list.move;
  // The table's move scores above every other: it goes first.
  if (table_move != NULL_MOVE) {
    for (unsigned h = 0; h < n; ++h) {
      if (move[h] != table_move) continue;
      to_front(h);
      wait();
      return;
    }
  }
  // Otherwise the first move is a mate killer, a capture, a queen
  // promotion or the killer whenever one of them scores 25000 or more: the
  // killer scores 25000, any other quiet move or losing capture less.
  // Their scores do not depend on the history; a capture's exchange value
  // is worked out only while its bound (its victim's value, never below
  // the exchange value) could still beat the best so far.
  const Move_Ordering::Node_Scorer scorer(o, ply, hash_move, previous);
  unsigned best = 0, pending = 0;
  int best_key = INT32_MIN;
  for (unsigned k = 0; k < n; ++k) {
    bool capture, recapture;
    const int key = scorer.first_score(move[k], capture, recapture);
    if (key == Move_Ordering::Node_Scorer::NONE) continue;
    keys[k] = key;
    if (capture) {
      pending_place[pending] = uint8_t(k);
      pending_recapture[pending] = recapture;
      ++pending;
    } else if (key > best_key) {
      best_key = key;
      best = k;
    }
  }
  while (pending) {
    unsigned p = 0;
    for (unsigned q = 1; q < pending; ++q)
      if (keys[pending_place[q]] > keys[pending_place[p]] ||
          (keys[pending_place[q]] == keys[pending_place[p]] && pending_place[q] < pending_place[p]))
        p = q;
    const unsigned k = pending_place[p];
    if (keys[k] < best_key || (keys[k] == best_key && k > best)) break;
    const int key = Move_Ordering::Node_Scorer::first_capture_score(
        Move_Ordering::see(board, move[k]), pending_recapture[p]);
    --pending;
    pending_place[p] = pending_place[pending];
    pending_recapture[p] = pending_recapture[pending];
    if (key > best_key || (key == best_key && k < best)) {
      best_key = key;
      best = k;
    }
  }
  if (best_key >= 25000) {
    to_front(best);
    wait();
    return;
  }
  // No such move: every move is scored now, and the best goes first.
  unscored = false;
  for (unsigned k = 0; k < n; ++k) {
    keys[k] = scorer.exact_score(board, move[k]);
    if (k == 0 || keys[k] > best_key) {
      best_key = keys[k];
      best = k;
    }
  }
  const int first = keys[best];
  for (unsigned k = best; k > 0; --k) keys[k] = keys[k - 1];
  keys[0] = first;
  to_front(best);
}

// The h-th move goes first; those before it move up one, so that the
// others keep their order.
void Search_Order::to_front(unsigned h) {
  Move* const move = moves->move;
  const Move m = move[h];
  for (unsigned k = h; k > 0; --k) move[k] = move[k - 1];
  move[0] = m;
}

// The others wait for their scores, which the history must then give as it
// is now.
void Search_Order::wait() {
  unscored = true;
  if (n > 1) ordering->hold(*this);
}

// The scores of the moves after the first, with every exchange value
// (the history is as the node found it).
void Search_Order::score_all_but_first() {
  const Move_Ordering::Node_Scorer scorer(*ordering, ply, hash_move, previous);
  for (unsigned k = 1; k < n; ++k) keys[k] = scorer.exact_score(*b, moves->move[k]);
  unscored = false;
}

void Search_Order::finish() {
  if (finished || n <= 1) return;
  if (unscored) {
    if (held) {
      ordering->as_at(mark, [this] { score_all_but_first(); });
      ordering->release(*this);
    } else {
      score_all_but_first();
    }
  }
  sort_by_score(moves->move + 1, n - 1, keys + 1);
  finished = true;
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
  if (waiting_count) note(h);
  saturating_add(h, w);
  if (h > history_max) {
    if (waiting_count) note(history_max);
    history_max = h;
  }
  if (score > MATE_BOUND) {
    uint64_t& mh = mate_history[m.from][m.to];
    if (waiting_count) note(mh);
    saturating_add(mh, w);
    if (mh > mate_history_max) {
      if (waiting_count) note(mate_history_max);
      mate_history_max = mh;
    }
  }
}

// ---------------------------------------------------------------------------
// The history as the waiting nodes saw it

void Move_Ordering::hold(Search_Order& o) {
  assert(waiting_count < unsigned(MAX_PLY));
  o.mark = change_count;
  o.held = true;
  waiting[waiting_count++] = &o;
}

void Move_Ordering::release(Search_Order& o) {
  assert(waiting_count > 0 && waiting[waiting_count - 1] == &o);
  (void)o;
  waiting[--waiting_count]->held = false;
  if (!waiting_count) change_count = 0;
}

void Move_Ordering::release_all() {
  while (waiting_count) waiting[--waiting_count]->held = false;
  change_count = 0;
}

void Move_Ordering::note(uint64_t& entry) {
  // Full: every waiting node takes its scores now, as it would have when
  // it began; nothing is waiting after that.
  if (change_count == CHANGES) settle_all();
  if (!waiting_count) return;
  History_Change& c = changes[change_count++];
  c.entry = &entry;
  c.before = entry;
}

void Move_Ordering::rewind(unsigned from, unsigned to) {
  for (unsigned i = to; i-- > from;) {
    History_Change& c = changes[i];
    c.after = *c.entry;
    *c.entry = c.before;
  }
}

void Move_Ordering::replay(unsigned from) {
  for (unsigned i = from; i < change_count; ++i) *changes[i].entry = changes[i].after;
}

void Move_Ordering::settle_all() {
  unsigned top = change_count;
  for (unsigned k = waiting_count; k-- > 0;) {
    Search_Order& o = *waiting[k];
    rewind(o.mark, top);
    o.score_all_but_first();
    top = o.mark;
  }
  replay(waiting_count ? waiting[0]->mark : 0);
  release_all();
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

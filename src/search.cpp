#include "search.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <new>
#include <sstream>

#include "eval.h"
#include "gentables.h"
#include "platform.h"
#include "session.h"
#include "thread.h"

namespace {

const uint64_t TT_ENTRIES = 1048576;
const Score INF = Score(INFINITE_SCORE);

inline bool is_mate_score(int s) { return s > MATE_BOUND || s < -MATE_BOUND; }

// Weight of a best move found with `depth` plies to go: 2^depth, with the
// exponent capped so that a very deep line cannot overflow the tables.
inline uint64_t depth_weight(int depth) { return uint64_t(1) << std::min(std::max(depth, 0), 30); }

inline void saturating_add(uint64_t& entry, uint64_t amount) {
  entry = entry > UINT64_MAX - amount ? UINT64_MAX : entry + amount;
}

// pv = m followed by the child's line, built in place (a line longer than
// 255 moves is cut).
inline void set_line(Move_Vector& pv, const Move& m, const Move_Vector& child) {
  pv.move[0] = m;
  const unsigned n = std::min<unsigned>(child.count, 254);
  for (unsigned i = 0; i < n; ++i) pv.move[i + 1] = child.move[i];
  pv.count = uint8_t(n + 1);
}

// The search and the legality test need a king of each colour.
inline bool has_both_kings(const Board& b) { return (b.kings & b.white) && (b.kings & b.black); }

inline bool is_castling(const Move& m) {
  if (m.kind != KING) return false;
  if (m.color == WHITE) return m.from == 4 && (m.to == 6 || m.to == 2);
  if (m.color == BLACK) return m.from == 60 && (m.to == 62 || m.to == 58);
  return false;
}

// Prints 100 * num / den with two decimals, "?" when den is 0.
void write_ratio(std::ostream& os, double num, double den) {
  if (den == 0)
    os << "?";
  else
    os << std::fixed << std::setprecision(2) << 100.0 * num / den;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and reset

Search_Engine::Search_Engine() : own_tt(new Transposition_Table(TT_ENTRIES)), tt(own_tt.get()) {
  static_assert((TT_ENTRIES & (TT_ENTRIES - 1)) == 0, "the slot is found by masking");
  rt.reserve(1024);
  for (int i = 0; i < MAX_PLY; ++i)
    line_moves[i] = killers[i] = killers2[i] = mate_killers[i] = NULL_MOVE;
}

Search_Engine::Search_Engine(Transposition_Table& shared, Pawn_Table& own_pawns)
    : tt(&shared), pawns(&own_pawns) {
  rt.reserve(1024);
  for (int i = 0; i < MAX_PLY; ++i)
    line_moves[i] = killers[i] = killers2[i] = mate_killers[i] = NULL_MOVE;
}

Search_Engine::~Search_Engine() = default;

void Search_Engine::reset() {
  // A helper shares the main engine's table, which that one clears.
  if (own_tt)
    tt_clear();
  else
    tt_hits = tt_misses = tt_stores = tt_collisions = 0;
  if (threads) threads->reset();
  rt.clear();
  line_length = 0;
  ponder_pv.clear();
  ponder_time = 0;
  ponder_score = 0;
  mode = EXACT;
  moves_ptc = time_ptc = increment = fixed_time = fixed_depth = time_remaining = moves_remaining =
      -1;
  interrupted = false;
  deadline = -1;
  time_allocated = 1;
  search_start = 0;
  post = true;
  iteration_start = 0;
  reset_statistics();
  clear_ordering_tables();
}

void Search_Engine::reset_statistics() {
  tt_hits = tt_misses = tt_stores = tt_collisions = 0;
  asp_count = dlt_count = ext_count = xft_count = fut_count = lmr_count = null_count = rzr_count =
      0;
  qnodes = nodes = 0;
  helper_nodes_base = helper_qnodes_base = helper_nodes_total = 0;
  std::fill(std::begin(nodes_by_depth), std::end(nodes_by_depth), 0);
  std::fill(std::begin(time_by_depth), std::end(time_by_depth), 0);
  std::fill(std::begin(pv_hist), std::end(pv_hist), 0);
  std::fill(std::begin(qpv_hist), std::end(qpv_hist), 0);
}

// ---------------------------------------------------------------------------
// Repetition map

void Search_Engine::rt_push(const Board& b) { ++rt[b.hash]; }

void Search_Engine::rt_pop(const Board& b) {
  auto i = rt.find(b.hash);
  assert(i != rt.end());
  if (i == rt.end()) return;
  if (--i->second <= 0) rt.erase(i);
}

int Search_Engine::rt_count(const Board& b) const {
  auto i = rt.find(b.hash);
  return i == rt.end() ? 0 : i->second;
}

// A fourth or later occurrence (play went on after the draw) is still a
// repetition.
bool Search_Engine::is_triple_rep(const Board& b) const { return rt_count(b) >= 3; }

int Search_Engine::repetitions(const Board& b) const {
  int n = rt.empty() ? 0 : rt_count(b);
  for (int i = 0; i < line_length; ++i) n += line_keys[i] == b.hash;
  return n;
}

// ---------------------------------------------------------------------------
// Transposition table

void Search_Engine::tt_clear() {
  tt->clear();
  tt_hits = tt_misses = tt_stores = tt_collisions = 0;
}

Score Search_Engine::score_to_tt(Score s, int ply) {
  if (s > MATE_BOUND) return Score(s + ply);
  if (s < -MATE_BOUND) return Score(s - ply);
  return s;
}

Score Search_Engine::score_from_tt(Score s, int ply) {
  if (s > MATE_BOUND) return Score(s - ply);
  if (s < -MATE_BOUND) return Score(s + ply);
  return s;
}

// Remaining depths are kept in 8 bits; deeper searches are stored as 127,
// and a probe asks for at most 127 as well.
static inline int8_t clamp_depth(int d) { return int8_t(std::min(std::max(d, -128), 127)); }

void Search_Engine::tt_update(const Board& b, int32_t depth, int32_t ply, const Move_Vector& pv,
                              Score score, int32_t alpha, int32_t beta) {
  assert(alpha <= beta);
  const TT_Entry e = tt->read(b.hash);
  if (pv.count == 0 && e.key != 0) return;
  uint8_t bound;
  if (score >= beta)
    bound = LOWER_BOUND;
  else if (score > alpha)
    bound = EXACT_BOUND;
  else
    bound = UPPER_BOUND;
  ++tt_stores;
  if (e.key != 0 && e.key != b.hash) ++tt_collisions;
  tt->write(TT_Entry{b.hash, pv.count ? pv.move[0] : NULL_MOVE, score_to_tt(score, ply),
                     clamp_depth(depth), bound});
}

void Search_Engine::tt_store_root(const Board& b, const Move& m, Score score, int depth) {
  const TT_Entry e = tt->read(b.hash);
  ++tt_stores;
  if (e.key != 0 && e.key != b.hash) ++tt_collisions;
  tt->write(TT_Entry{b.hash, m, score, clamp_depth(depth), EXACT_BOUND});
}

Move Search_Engine::tt_move(const Board& b) {
  const TT_Entry e = tt->read(b.hash);
  if (e.key == b.hash && e.bound != NO_BOUND) {
    ++tt_hits;
    return e.move;
  }
  ++tt_misses;
  return NULL_MOVE;
}

Move legal_move_like(const Board& b, const Move& m) {
  if (m == NULL_MOVE) return NULL_MOVE;
  Move_Vector moves;
  b.gen_moves(moves);
  for (unsigned i = 0; i < moves.count; ++i) {
    if (moves.move[i] != m) continue;
    Board copy = b;
    return copy.apply(moves.move[i]) ? moves.move[i] : NULL_MOVE;
  }
  return NULL_MOVE;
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
  b.occupied_45 &= ~masks_45[m.from];
  b.occupied_90 &= ~masks_90[m.from];
  b.occupied_135 &= ~masks_135[m.from];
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
    b.occupied_45 |= masks_45[m.to];
    b.occupied_90 |= masks_90[m.to];
    b.occupied_135 |= masks_135[m.to];
    const bitboard v = masks_0[victim];
    other &= ~v;
    b.pawns &= ~v;
    b.occupied &= ~v;
    b.occupied_45 &= ~masks_45[victim];
    b.occupied_90 &= ~masks_90[victim];
    b.occupied_135 &= ~masks_135[victim];
  }
  b.to_move = invert(b.to_move);
}

Score Search_Engine::see_inner(Board& b, const Move& m) const {
  assert(m.is_capture());
  if (!(b.kings & b.color_to_board(b.to_move))) return Score(-INFINITE_SCORE);
  const Score v = value(Kind(m.capture));
  apply_fast_capture(b, m);
  const Move lvc = b.least_valuable_capture(Coord(m.to));
  if (lvc == NULL_MOVE) return v;
  assert(lvc.to == m.to);
  return Score(v - std::max<Score>(0, see_inner(b, lvc)));
}

Score Search_Engine::see(const Board& b, const Move& m) const {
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
  // The occupancy in the four layouts of the slider lookups, and the
  // squares whose pieces have left for s (or were taken en passant).
  bitboard occ = b.occupied, occ45 = b.occupied_45, occ90 = b.occupied_90, occ135 = b.occupied_135;
  bitboard gone = 0;
  const auto lift = [&](unsigned sq) {
    gone |= masks_0[sq];
    occ &= ~masks_0[sq];
    occ45 &= ~masks_45[sq];
    occ90 &= ~masks_90[sq];
    occ135 &= ~masks_135[sq];
  };
  lift(m.from);
  if (m.en_passant) lift(side == WHITE ? s - 8 : s + 8);
  // The pieces of both sides that attack s through the occupancy: the
  // pawns, knights and kings once, the sliders again along a line that a
  // departing piece opens.
  const bitboard diag_sliders = b.bishops | b.queens, straight_sliders = b.rooks | b.queens;
  const auto diag_attackers = [&]() {
    return bishop_rays[s] & diag_sliders & ~gone
               ? (diag45_attacks_of(Coord(s), occ45) | diag135_attacks_of(Coord(s), occ135)) &
                     diag_sliders
               : 0;
  };
  const auto straight_attackers = [&]() {
    return rook_rays[s] & straight_sliders & ~gone
               ? (rank_attacks_of(Coord(s), occ) | file_attacks_of(Coord(s), occ90)) &
                     straight_sliders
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

void Search_Engine::order_moves(const Board& b, int ply, Move_Vector& moves) {
  assert(ply >= 0 && ply < MAX_PLY);
  const Move hash_move = tt_move(b);
  if (moves.count == 0) return;
  int scores[256];
  const Move previous = ply >= 1 ? line_moves[ply - 1] : NULL_MOVE;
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
      const int see = this->see(b, m);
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
    else if (is_castling(m))
      s += 5000;
    else {
      // (An entry of 0 adds 0: the division is left out.)
      const uint64_t mh = mate_history[m.from][m.to], h = history[m.from][m.to];
      if (mate_history_max && mh) s += int(mh * 500 / mate_history_max);
      if (history_max && h) s += int(h * 100 / history_max);
    }
    scores[i] = s;
  }
  sort_by_score(moves, scores);
}

void Search_Engine::collect_fail_high(int ply, const Move& m, Score score, int i) {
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
void Search_Engine::update_history(int depth, int, const Move& m, Score score) {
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

void Search_Engine::age_tables() {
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

void Search_Engine::clear_ordering_tables() {
  for (auto& row : history)
    for (auto& e : row) e = 0;
  for (auto& row : mate_history)
    for (auto& e : row) e = 0;
  history_max = mate_history_max = 0;
  for (int i = 0; i < MAX_PLY; ++i) killers[i] = killers2[i] = mate_killers[i] = NULL_MOVE;
}

// ---------------------------------------------------------------------------
// Thinking output

void Search_Engine::print_header(const Board& b) const {
  if (!post || Session::output_mode == UCI_OUTPUT) return;
  std::cout << b.to_fen() << "\n";
  if (Session::output_mode == 2)
    std::cout << "Ply    Eval    Time     Nodes   Principal Variation\n";
  else
    std::cout << "Ply    Eval    Time     Nodes    QNodes   Principal Variation\n";
}

void Search_Engine::write_post(std::ostream& os, const Board& b, int depth, Score score,
                               const Move_Vector& pv, uint64_t node_count, uint64_t qnode_count,
                               int64_t elapsed_ms) {
  os << std::right << std::setw(3) << depth;
  if (is_mate_score(score) && Session::output_mode == 2) {
    // The protocol's number for a mate: 100000 + N for a mate in N moves,
    // -100000 - N for being mated in N.
    const int n = mate_in_moves(score);
    os << std::setw(8) << (n > 0 ? 100000 + n : -100000 + n);
  } else if (is_mate_score(score)) {
    os << std::setw(2) << (score > 0 ? "+" : "-") << std::setw(4) << "Mate" << std::setw(2)
       << (MATE - std::abs(int(score)));
  } else {
    os << std::setw(8) << score;
  }
  const double t = double(elapsed_ms) * 0.001;
  if (Session::output_mode == 2)
    os << std::fixed << std::setprecision(0) << std::setw(8) << t * 100;
  else
    os << std::fixed << std::setprecision(2) << std::setw(8) << t;
  if (Session::output_mode == 2)
    os << std::setw(10) << node_count + qnode_count;
  else
    os << std::setw(10) << node_count << std::setw(10) << qnode_count;
  os << "   ";
  Board copy = b;
  for (unsigned i = 0; i < pv.count; ++i) {
    // A move that does not fit the position (never expected) ends the line
    // rather than being applied blindly.
    const Move m = legal_move_like(copy, pv.move[i]);
    if (m == NULL_MOVE) break;
    os << copy.to_san(m) << " ";
    copy.apply(m);
  }
  os << "\n";
}

void Search_Engine::print_post(const Board& b, int depth, Score score,
                               const Move_Vector& pv) const {
  if (Session::output_mode == UCI_OUTPUT) {
    write_uci_info(std::cout, depth, score, pv, b, "");
    return;
  }
  if (!post) return;
  uint64_t n = nodes, q = qnodes;
  if (threads) {
    // The helpers' nodes since this iteration began.
    n += threads->nodes() - helper_nodes_base;
    q += threads->qnodes() - helper_qnodes_base;
  }
  write_post(std::cout, b, depth, score, pv, n, q, now_ms() - iteration_start);
}

void Search_Engine::write_stats(std::ostream& os) const {
  os << "\n";
  const uint64_t* hists[2] = {pv_hist, qpv_hist};
  const char* names[2] = {"pv hist: ", "qpv hist: "};
  for (int h = 0; h < 2; ++h) {
    uint64_t sum = 0;
    for (int i = 0; i < 10; ++i) sum += hists[h][i];
    os << names[h];
    for (int i = 0; i < 10; ++i) {
      write_ratio(os, double(hists[h][i]), double(sum));
      os << "% ";
    }
    os << "\n";
  }
  os << "tt hit rate ";
  write_ratio(os, double(tt_hits), double(tt_hits) + double(tt_misses));
  os << "%, coll rate ";
  write_ratio(os, double(tt_collisions), double(tt_stores));
  // The pawn hashes count since the program started, every thread's.
  uint64_t ph_hits = pawns->ph_hits, ph_misses = pawns->ph_misses, ph_stores = pawns->ph_stores,
           ph_collisions = pawns->ph_collisions;
  if (threads) threads->add_pawn_counters(ph_hits, ph_misses, ph_stores, ph_collisions);
  os << "%, ph hit ";
  write_ratio(os, double(ph_hits), double(ph_hits) + double(ph_misses));
  os << "%, ph coll ";
  write_ratio(os, double(ph_collisions), double(ph_stores));
  os << "%, asp: " << asp_count << "\n";
  os << "null: " << null_count << ", ext: " << ext_count << " rzr: " << rzr_count
     << ", fut: " << fut_count << ", xft: " << xft_count << ", lmr: " << lmr_count << "\n";
  uint64_t n = helper_nodes_total, t = 0;
  for (int i = 0; i < 256; ++i) {
    n += nodes_by_depth[i];
    t += time_by_depth[i];
  }
  os << "dlt: " << dlt_count;
  if (t == 0)
    os << "? knps.";
  else
    os << ", " << std::fixed << std::setprecision(2) << double(n) / double(t) << " knps.";
  os << "\n";
}

void Search_Engine::print_stats() const {
  if (post && Session::output_mode != UCI_OUTPUT) write_stats(std::cout);
}

void Search_Engine::add_helper_statistics() {
  for (int i = 0; i < threads->started_count(); ++i) {
    const Search_Engine& h = threads->helper(i);
    tt_hits += h.tt_hits;
    tt_misses += h.tt_misses;
    tt_stores += h.tt_stores;
    tt_collisions += h.tt_collisions;
    asp_count += h.asp_count;
    dlt_count += h.dlt_count;
    ext_count += h.ext_count;
    xft_count += h.xft_count;
    fut_count += h.fut_count;
    lmr_count += h.lmr_count;
    null_count += h.null_count;
    rzr_count += h.rzr_count;
    for (int j = 0; j < 10; ++j) {
      pv_hist[j] += h.pv_hist[j];
      qpv_hist[j] += h.qpv_hist[j];
    }
    helper_nodes_total += h.finished_nodes + h.finished_qnodes;
  }
}

// ---------------------------------------------------------------------------
// Driver

Score Search_Engine::compute_pv(const Board& b, int depth, Move_Vector& pv) {
  pv.clear();
  // Callers search only positions in play; a bad request still gets an
  // answer rather than stopping the program.
  if (depth < 1) depth = 1;
  if (!has_both_kings(b)) return 0;
  if (b.count_legal_moves() == 0) return b.in_check(b.to_move) ? Score(-MATE) : Score(0);
  const Score s = new_search(b, std::min(depth, MAX_PLY), pv);
  if (pv.count == 0 || legal_move_like(b, pv.move[0]) == NULL_MOVE) {
    // No iteration finished: play the move the ordering likes best.
    pv.clear();
    const Move m = fallback_move(b);
    if (m != NULL_MOVE) pv.push(m);
  }
  extend_pv(b, pv, 10);
  return s;
}

Move Search_Engine::fallback_move(const Board& b) {
  Move_Vector moves;
  b.gen_moves(moves);
  order_moves(b, 0, moves);
  for (unsigned i = 0; i < moves.count; ++i) {
    Board copy = b;
    if (copy.apply(moves.move[i])) return moves.move[i];
  }
  return NULL_MOVE;
}

Score Search_Engine::new_search(const Board& b, int depth, Move_Vector& pv) {
  if (Session::ponder)
    clear_ordering_tables();
  else
    age_tables();
  reset_statistics();
  new_deadline();
  if (b.hash == ponder_board.hash && ponder_pv.count > 0 && ponder_time >= time_allocated) {
    std::cout << "ponder hit: " << ponder_time << "\n";
    pv = ponder_pv;
    return ponder_score;
  }
  if (fixed_depth > 0 && depth > fixed_depth) depth = fixed_depth;
  return iterative_deepening(b, depth, pv);
}

Score Search_Engine::iterative_deepening(const Board& b, int max_depth, Move_Vector& pv) {
  max_depth = std::min(max_depth, MAX_PLY);
  const Repetition_Map saved = rt;
  print_header(b);
  // With helpers, they search beside this thread until it is done; however
  // this function is left, none of them is still running afterwards.
  struct Helpers_Stopper {
    Thread_Pool* pool;
    ~Helpers_Stopper() {
      if (pool) pool->stop();
    }
  } stopper{threads.get()};
  if (threads && max_depth >= 1) threads->start(b, Session::ponder, max_depth);
  Score score = 0;
  bool mate_seen = false;
  int best_mate = 0;
  Move_Vector ipv;
  for (int d = 1; d <= max_depth; ++d) {
    ipv.clear();
    // A line that arrived during a short iteration ends the search here,
    // where the node-count check may not have come round.
    if (d > 1 && input_interrupts()) {
      interrupted = true;
      break;
    }
    if ((mode == CONVENTIONAL || mode == ICS) && deadline > 0 &&
        0.2 * double(time_allocated) > double(deadline - now_ms()))
      break;
    qnodes = nodes = 0;
    iteration_start = now_ms();
    if (threads) {
      helper_nodes_base = threads->nodes();
      helper_qnodes_base = threads->qnodes();
    }
    Score s = score;
    iteration_depth = d;
    overtaken = false;
    // A helper may have finished this depth already; else the periodic
    // check ends this iteration when one does.
    bool take_over = threads && threads->deepest_depth() >= d;
    if (!take_over) {
      try {
        s = search_root(b, d, ipv, score);
        pv = ipv;
      } catch (int) {
        if (!overtaken) break;
        take_over = true;
      }
    }
    if (take_over) {
      // The helper's iteration (at least as deep as this one) in place of
      // this one: its depth, score and variation.
      const Thread_Pool::Result r = threads->deepest_result();
      d = r.depth;
      s = r.score;
      pv = r.pv;
    }
    // (An iteration of depth 256 shares the last slot.)
    nodes_by_depth[std::min(d, 255)] = qnodes + nodes;
    time_by_depth[std::min(d, 255)] = uint64_t(now_ms() - iteration_start);
    const int a = std::abs(int(s));
    if (!(mate_seen && a <= best_mate)) {
      if (a > MATE_BOUND) {
        best_mate = std::max(best_mate, a);
        mate_seen = true;
      }
      print_post(b, d, s, pv);
    }
    score = s;
    if (limited && limits_end_search(d, s)) break;
  }
  if (threads) {
    threads->stop();
    add_helper_statistics();
  }
  print_stats();
  rt = saved;
  return score;
}

Score Search_Engine::search_root(const Board& b, int depth, Move_Vector& pv, Score previous) {
  ++nodes;
  line_length = 0;  // an interrupted iteration leaves its line behind
  const Score lo = Score(previous - 15), hi = Score(previous + 15);
  const bool restricted = limited && limits.root_moves.count > 0;
  Score v = restricted ? previous : search_with_memory(b, depth, 0, pv, lo, hi, true);
  if (!restricted && lo < v && v < hi && pv.count > 0) {
    ++asp_count;
    tt_store_root(b, pv.move[0], v, depth);
    return v;
  }
  if (!restricted) report_window_fail(b, depth, v, lo, hi);
  pv.clear();
  Move_Vector moves;
  b.gen_moves(moves);
  order_moves(b, 0, moves);
  Score best = -INF;
  Move_Vector cpv;
  for (unsigned i = 0; i < moves.count; ++i) {
    const Move m = moves.move[i];
    if (restricted && !root_move_allowed(m)) continue;
    line_moves[0] = m;
    cpv.clear();
    Board child = b;
    if (!child.apply(m)) continue;
    const int e = compute_extension(b, m, 0);
    const int d = depth - 1 + e;
    if (i == 0) {
      v = Score(-search_with_memory(child, d, 1, cpv, -INF, Score(-best), true));
    } else {
      v = Score(-search_with_memory(child, d, 1, cpv, Score(-best - 1), Score(-best), true));
      if (v > best) {
        cpv.clear();
        v = Score(-search_with_memory(child, d, 1, cpv, -INF, Score(-best), true));
      }
    }
    if (v > best) {
      set_line(pv, m, cpv);
      update_history(depth, 0, m, v);
      best = v;
    }
  }
  // (The best of some moves only is no entry for the position.)
  if (pv.count > 0 && !restricted) tt_store_root(b, pv.move[0], best, depth);
  return best;
}

int Search_Engine::compute_extension(const Board& b, const Move& m, int ply) {
  int e = 0;
  if (b.in_check(b.to_move)) ++e;
  if (ply >= 1 && ply < MAX_PLY && line_moves[ply - 1].is_capture() &&
      line_moves[ply - 1].to == m.to)
    ++e;
  if (m.kind == PAWN && (rank_of(m.to) == 1 || rank_of(m.to) == 6)) ++e;
  ext_count += unsigned(e);
  return e;
}

void Search_Engine::extend_pv(const Board& b, Move_Vector& pv, int length) {
  Board copy = b;
  for (unsigned i = 0; i < pv.count; ++i) {
    const Move m = legal_move_like(copy, pv.move[i]);
    if (m == NULL_MOVE) return;
    copy.apply(m);
  }
  while (pv.count < length && pv.count < 255) {
    const Move m = legal_move_like(copy, tt_move(copy));
    if (m == NULL_MOVE) return;
    pv.push(m);
    copy.apply(m);
  }
}

void Search_Engine::ponder(const Board& b) {
  ponder_pv.clear();
  if (!has_both_kings(b)) return;
  ponder_board = b;
  ponder_time = now_ms();
  const int32_t saved_mode = mode;
  mode = UNLIMITED;
  deadline = -1;
  ponder_score = new_search(b, MAX_PLY, ponder_pv);
  mode = saved_mode;
  ponder_time = now_ms() - ponder_time;
}

// ---------------------------------------------------------------------------
// Searches under stated limits (UCI, analysis)

Score Search_Engine::search_limited(const Board& b, const Search_Limits& l, Move_Vector& pv) {
  pv.clear();
  if (!has_both_kings(b)) return 0;
  if (b.count_legal_moves() == 0) return b.in_check(b.to_move) ? Score(-MATE) : Score(0);
  limits = l;
  limited = true;
  completed_depth = 0;
  const int32_t saved_mode = mode;
  mode = UNLIMITED;
  age_tables();
  reset_statistics();
  new_deadline();
  if (limits.hard_ms >= 0) deadline = search_start + std::max<int64_t>(limits.hard_ms, 1);
  const Score s = iterative_deepening(b, std::max(1, std::min(limits.depth, MAX_PLY)), pv);
  mode = saved_mode;
  limited = false;
  const bool restricted = limits.root_moves.count > 0;
  if (pv.count == 0 || legal_move_like(b, pv.move[0]) == NULL_MOVE ||
      (restricted && !root_move_allowed(pv.move[0]))) {
    // No iteration finished: the move the ordering likes best (of the
    // allowed ones).
    pv.clear();
    Move m = NULL_MOVE;
    if (restricted) {
      for (unsigned i = 0; i < limits.root_moves.count && m == NULL_MOVE; ++i)
        m = legal_move_like(b, limits.root_moves.move[i]);
    }
    if (m == NULL_MOVE) m = fallback_move(b);
    if (m != NULL_MOVE) pv.push(m);
  }
  extend_pv(b, pv, 10);
  return s;
}

bool Search_Engine::limits_end_search(int depth, Score score) {
  completed_depth = depth;
  if (limits.mate > 0 && score > MATE_BOUND && mate_in_moves(score) <= limits.mate) return true;
  if (limits.soft_ms >= 0 && now_ms() - search_start >= limits.soft_ms) return true;
  return limits.nodes > 0 && search_nodes() >= limits.nodes;
}

bool Search_Engine::root_move_allowed(const Move& m) const {
  for (unsigned i = 0; i < limits.root_moves.count; ++i)
    if (limits.root_moves.move[i] == m) return true;
  return false;
}

uint64_t Search_Engine::search_nodes() const {
  uint64_t n = nodes + qnodes;
  for (int d = 1; d <= completed_depth && d < 256; ++d) n += nodes_by_depth[d];
  // Every thread's nodes: the helpers' as far as they have published them.
  if (threads) n += threads->nodes() + threads->qnodes();
  return n;
}

int Search_Engine::hashfull() const {
  const uint64_t sample = std::min<uint64_t>(1000, tt->size());
  uint64_t used = 0;
  for (uint64_t i = 0; i < sample; ++i) used += tt->read(i).key != 0;
  return int(used * 1000 / sample);
}

bool Search_Engine::resize_tt(uint64_t bytes) {
  // Only the engine that owns the table resizes it (the helpers share it).
  if (!own_tt) return false;
  uint64_t entries = 1;
  while (entries <= (uint64_t(1) << 40) && entries * 2 * Transposition_Table::SLOT_BYTES <= bytes)
    entries *= 2;
  try {
    tt->resize(entries);
  } catch (const std::bad_alloc&) {
    return false;
  }
  tt_hits = tt_misses = tt_stores = tt_collisions = 0;
  return true;
}

void Search_Engine::write_uci_info(std::ostream& os, int depth, Score score,
                                   const Move_Vector& pv, const Board& b,
                                   const char* bound) const {
  const uint64_t n = search_nodes();
  const int64_t ms = std::max<int64_t>(0, now_ms() - search_start);
  os << "info depth " << depth << " seldepth " << std::max<int>(depth, pv.count);
  if (is_mate_score(score))
    os << " score mate " << mate_in_moves(score);
  else
    os << " score cp " << score;
  if (*bound) os << " " << bound;
  os << " nodes " << n << " nps " << n * 1000 / uint64_t(std::max<int64_t>(ms, 1)) << " time "
     << ms << " hashfull " << hashfull();
  if (pv.count > 0) {
    os << " pv";
    Board copy = b;
    for (unsigned i = 0; i < pv.count; ++i) {
      const Move m = legal_move_like(copy, pv.move[i]);
      if (m == NULL_MOVE) break;
      os << " " << copy.to_calg(m);
      copy.apply(m);
    }
  }
  os << "\n";
}

void Search_Engine::report_window_fail(const Board& b, int depth, Score v, Score lo,
                                       Score hi) const {
  // Only the main thread writes output.
  if (stop_signal || Session::output_mode != UCI_OUTPUT || (v > lo && v < hi)) return;
  write_uci_info(std::cout, depth, v, Move_Vector(), b, v >= hi ? "lowerbound" : "upperbound");
}

// ---------------------------------------------------------------------------
// Alpha-beta

Score Search_Engine::search_with_memory(const Board& b, int depth, int ply, Move_Vector& pv,
                                        Score alpha, Score beta, bool allow_null) {
  assert(pv.count == 0);
  ++nodes;
  if (((nodes + qnodes) & check_mask) == 0) check_for_interrupt();

  const TT_Entry e = tt->read(b.hash);
  if (e.key != b.hash || e.bound == NO_BOUND) {
    ++tt_misses;
  } else {
    ++tt_hits;
    if (e.depth >= clamp_depth(depth) && b.half_move_clock <= 89 && repetitions(b) == 0) {
      const Score s = score_from_tt(e.score, ply);
      if (e.bound == LOWER_BOUND) {
        alpha = std::max(alpha, s);
      } else if (e.bound == UPPER_BOUND) {
        beta = std::min(beta, s);
      } else {
        if (e.move != NULL_MOVE) pv.push(e.move);
        return s;
      }
    }
  }
  if (alpha >= beta) return alpha;

  // The line's keys in an array, not the map: a node costs no insertion.
  const bool pushed = line_length < int(sizeof line_keys / sizeof line_keys[0]);
  if (pushed) line_keys[line_length++] = b.hash;
  const Score r = search(b, depth, ply, pv, alpha, beta, allow_null);
  if (pushed) --line_length;
  tt_update(b, depth, ply, pv, r, alpha, beta);
  if (pv.count > 0) update_history(depth, ply, pv.move[0], r);
  return r;
}

Score Search_Engine::search(const Board& b, int depth, int ply, Move_Vector& pv, Score alpha,
                            Score beta, bool allow_null) {
  assert(pv.count == 0);
  if (b.half_move_clock == 100) return 0;
  if (repetitions(b) > 1) return 0;
  const Check_Info ci = b.check_info();
  const bool in_check = ci.exact ? ci.checkers != 0 : b.in_check(b.to_move);

  alpha = std::max(alpha, Score(ply - MATE));
  beta = std::min(beta, Score(MATE - ply));
  if (alpha >= beta) return alpha;

  // A line as long as the per-ply tables ends in the quiescence search.
  if (depth <= 0 || ply >= MAX_PLY - 1) return quiesce(b, alpha, beta);

  if (allow_null && !in_check && popcount(b.occupied) > 11) {
    const int R = depth > 5 ? 3 : 2;
    Board copy = b;
    copy.hash ^= zobrist_ep_keys[copy.en_passant] ^ zobrist_ep_keys[0];
    copy.en_passant = 0;
    copy.set_color(invert(copy.to_move));
    tt->prefetch(copy.hash);
    Move_Vector& npv = null_pv_stack[ply];
    npv.clear();
    const Score v = Score(
        -search_with_memory(copy, depth - 1 - R, ply, npv, Score(-beta), Score(-beta + 1), false));
    if (v >= beta) {
      ++null_count;
      return v;
    }
  }

  // The lists live in the engine, one per ply, so that no node pays for
  // constructing them.  A null-move child runs at its parent's ply, but
  // before the parent has used its lists.
  Move_Vector& moves = move_stack[ply];
  moves.clear();
  b.gen_moves(moves);
  order_moves(b, ply, moves);
  if (moves.count == 0) return in_check ? Score(ply - MATE) : Score(0);

  const int sign = b.to_move == WHITE ? 1 : -1;
  const int balance = sign * (b.material[WHITE] - b.material[BLACK]);
  int legal = 0;
  bool raised = false;
  unsigned i = 0;
  Move_Vector& cpv = child_pv_stack[ply];
  tt->prefetch(b.key_after(moves.move[0]));
  for (; i < moves.count; ++i) {
    const Move m = moves.move[i];
    line_moves[ply] = m;
    // The next child's slot is on its way while this one is searched.
    if (i + 1u < moves.count) tt->prefetch(b.key_after(moves.move[i + 1]));
    if (!b.is_legal(m, ci)) continue;
    Board child = b;
    child.apply_legal(m);
    if (depth <= 1) prefetch_pawn_entry(*pawns, child);
    ++legal;
    const bool gives_check = child.in_check(child.to_move);

    int e = 0;
    if (in_check) ++e;
    if (ply >= 1 && line_moves[ply - 1].is_capture() && line_moves[ply - 1].to == m.to) ++e;
    const bool to_seventh = m.kind == PAWN && (rank_of(m.to) == 1 || rank_of(m.to) == 6);
    if (to_seventh) ++e;
    ext_count += unsigned(e);

    if (depth <= 3 && !to_seventh && e == 0 && !in_check && !gives_check && !raised &&
        m.promote == NULL_KIND) {
      // The exchange value only matters here, so it is worked out here.
      int see = 0;
      if (m.is_capture()) {
        see = this->see(b, m);
      }
      const int base = balance + see;
      if (depth == 1) {
        if (base + 300 < alpha) {
          ++fut_count;
          continue;
        }
      } else if (depth == 2) {
        if (base + 500 < alpha) {
          ++xft_count;
          continue;
        }
      } else if (depth == 3) {
        if (base + 1075 <= alpha) {
          ++rzr_count;
          depth = 2;
        }
      }
    }

    const int d = depth - 1 + e;
    const int next = ply + 1;
    Score v;
    cpv.clear();
    if (i == 0) {
      v = Score(-search_with_memory(child, d, next, cpv, Score(-beta), Score(-alpha), true));
    } else if (i <= 3 || depth <= 2 || m.promote == QUEEN || e != 0 || in_check || gives_check) {
      v = Score(-search_with_memory(child, d, next, cpv, Score(-alpha - 1), Score(-alpha), true));
      if (v > alpha && v < beta) {
        cpv.clear();
        v = Score(-search_with_memory(child, d, next, cpv, Score(-beta), Score(-alpha), true));
      }
    } else {
      v = Score(
          -search_with_memory(child, depth - 2, next, cpv, Score(-alpha - 1), Score(-alpha), true));
      if (v <= alpha) {
        ++lmr_count;
        continue;
      }
      cpv.clear();
      v = Score(
          -search_with_memory(child, depth - 1, next, cpv, Score(-alpha - 1), Score(-alpha), true));
      if (v > alpha && v < beta) {
        cpv.clear();
        v = Score(
            -search_with_memory(child, depth - 1, next, cpv, Score(-beta), Score(-alpha), true));
      }
    }

    if (v <= alpha) continue;
    alpha = v;
    set_line(pv, m, cpv);
    if (v < beta) {
      raised = true;
      continue;
    }
    collect_fail_high(ply, m, v, int(i));
    break;
  }

  if (legal == 0) return in_check ? Score(ply - MATE) : Score(0);
  if (pv.count > 0) ++pv_hist[std::min(i, 9u)];
  return alpha;
}

Score Search_Engine::quiesce(const Board& b, Score alpha, Score beta) {
  return quiesce_at(b, alpha, beta, 0);
}

// qply counts the quiescence plies below the main search; each has its own
// move list in the engine.  A capture sequence never gets near the limit.
Score Search_Engine::quiesce_at(const Board& b, Score alpha, Score beta, int qply) {
  if (((nodes + qnodes) & check_mask) == 0 && nodes + qnodes != 0) check_for_interrupt();
  ++qnodes;
  Eval eval(b, alpha, beta, *pawns);
  const Score stand = eval.score();
  if (int(stand) + 975 < int(alpha)) {
    ++dlt_count;
    return alpha;
  }
  Score best = std::max(alpha, stand);
  if (best >= beta) return best;

  if (qply >= QS_MAX_PLY) return best;
  Move_Vector& moves = qmove_stack[qply];
  moves.clear();
  b.gen_captures(moves);
  b.gen_promotions(moves);
  if (moves.count == 0) return best;
  Quiescence_Order order(*this, b, moves);
  prefetch_pawn_entry_after(*pawns, b, order.likely_next());
  Check_Info ci;
  bool have_ci = false;
  unsigned i = 0;
  for (int k; (k = order.next()) >= 0; ++i) {
    const Move m = moves.move[k];
    if (!have_ci) {
      ci = b.check_info();
      have_ci = true;
    }
    // The likely next child's pawn slot is on its way while this one is
    // searched.
    if (!order.empty()) prefetch_pawn_entry_after(*pawns, b, order.likely_next());
    if (!b.is_legal(m, ci)) continue;
    Board child = b;
    child.apply_legal(m);
    const Score v = Score(-quiesce_at(child, Score(-beta), Score(-best), qply + 1));
    best = std::max(best, v);
    if (best >= beta) break;
  }
  ++qpv_hist[std::min(i, 9u)];
  return best;
}

#include "modern_search.h"

#include <algorithm>
#include <cmath>

#include "gentables.h"
#include "ordering.h"
#include "search.h"
#include "search_params.h"
#include "tt.h"

using namespace modern;

namespace {

const int INF = INFINITE_SCORE;

// A move the capture stages give: a capture or a queen promotion.
inline bool is_noisy(const Move& m) { return m.is_capture() || m.promote == QUEEN; }

// Whether the side to move has a piece besides its king and pawns (a null
// move is unsound in pawn endings: zugzwang).
inline bool has_pieces(const Board& b) {
  return (b.color_to_board(b.to_move) & ~(b.pawns | b.kings)) != 0;
}

inline bool in_check_now(const Board& b, const Check_Info& ci) {
  return ci.exact ? ci.checkers != 0 : b.in_check(b.to_move);
}

}  // namespace

Modern_Search::Modern_Search(Search_Engine& engine) : e(engine) {
  hist.clear();
  for (int d = 0; d < 64; ++d)
    for (int m = 0; m < 64; ++m)
      reductions[d][m] =
          d == 0 || m == 0
              ? 0
              : int((LMR_BASE + 100.0 * std::log(d) * std::log(m) * 100.0 / LMR_DIVISOR) / 100.0);
}

void Modern_Search::clear() { hist.clear(); }

void Modern_Search::begin_search() {
  hist.age();
  // The main thread's new search makes the last one's entries the first to
  // go (the helpers share its table).
  if (e.own_tt) e.tt->next_search();
}

Move Modern_Search::table_move(const Board& b) const {
  const Eval_Entry t = e.tt->read_eval(b.hash);
  if (t.key != b.hash || t.bound == NO_BOUND) return NULL_MOVE;
  return legal_move_like(b, Eval_Entry::unpack_move(t.move));
}

inline void Modern_Search::count_node() {
  ++e.nodes;
  if (((e.nodes + e.qnodes) & e.check_mask) == 0) e.check_for_interrupt();
}

inline void Modern_Search::count_qnode() {
  ++e.qnodes;
  if (((e.nodes + e.qnodes) & e.check_mask) == 0) e.check_for_interrupt();
}

const int16_t* Modern_Search::continuation_row(int ply, int back) const {
  if (ply < back) return nullptr;
  const int ps = frames[ply - back].piece_sq;
  return ps < 0 ? nullptr : hist.continuation[back - 1][ps];
}

bool Modern_Search::root_move_allowed(const Move& m) const {
  // The limits' root moves, or those a limited strength sees.
  const Move_Vector* allowed = e.root_set();
  if (allowed && !allowed->contains(m)) return false;
  for (int k = 0; k < skip_lines; ++k)
    if (e.lines[k].pv.move[0] == m) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Iterations

Score Modern_Search::iteration(const Board& b, int depth, Move_Vector& pv, Score previous) {
  e.rt.clear_line();  // an interrupted iteration leaves its line behind
  for (Frame& f : frames) f.excluded = NULL_MOVE;  // and its excluded moves
  const auto take_line = [&](Move_Vector& line) {
    line.clear();
    for (int i = 0; i < frames[0].pv_length && i < 255; ++i) line.push(frames[0].pv[i]);
  };
  skip_lines = 0;
  if (e.multipv <= 1) {
    const Score s = aspiration(b, depth, previous);
    take_line(pv);
    return s;
  }
  // MultiPV: each line is the best of the root moves that the lines above
  // it do not begin with; the first with a window, the others in full.
  const int wanted = std::min(e.multipv, MAX_MULTIPV);
  int count = 0;
  while (count < wanted) {
    skip_lines = count;
    const Score s = count == 0 ? aspiration(b, depth, previous) : search(b, depth, 0, -INF, INF, false);
    if (frames[0].pv_length == 0) break;  // no root move left
    e.lines[count].score = s;
    take_line(e.lines[count].pv);
    ++count;
  }
  skip_lines = 0;
  std::stable_sort(e.lines, e.lines + count,
                   [](const Search_Engine::Root_Line& x, const Search_Engine::Root_Line& y) {
                     return x.score > y.score;
                   });
  e.line_count = count;
  pv = e.lines[0].pv;
  return e.lines[0].score;
}

// Step by step wider windows until the score falls inside one.
Score Modern_Search::aspiration(const Board& b, int depth, Score previous) {
  int delta = ASPIRATION_DELTA;
  int alpha = -INF, beta = INF;
  if (depth >= ASPIRATION_DEPTH && std::abs(previous) < MATE_BOUND) {
    alpha = std::max(previous - delta, -INF);
    beta = std::min(previous + delta, INF);
  }
  for (;;) {
    const Score v = search(b, depth, 0, Score(alpha), Score(beta), false);
    if (v > alpha && v < beta) return v;
    e.report_window_fail(b, depth, v, Score(alpha), Score(beta));
    if (v <= alpha) {
      beta = (alpha + beta) / 2;
      alpha = std::max(v - delta, -INF);
    } else {
      beta = std::min(v + delta, INF);
    }
    delta += delta / 2;
  }
}

Score Modern_Search::search_node(const Board& b, int depth, int ply, Score alpha, Score beta) {
  for (int p = 0; p < ply; ++p) {
    Frame& f = frames[p];
    f.move = NULL_MOVE;
    f.piece_sq = -1;
    f.static_eval = Eval_Entry::NO_EVAL;
    f.excluded = NULL_MOVE;
    accumulators.enter(p, b);
  }
  frames[ply].excluded = NULL_MOVE;
  return search(b, depth, ply, alpha, beta, false);
}

// ---------------------------------------------------------------------------
// The main search

Score Modern_Search::search(const Board& b, int depth, int ply, Score alpha, Score beta,
                            bool cut_node) {
  const bool pv_node = beta - alpha > 1;
  const bool root = ply == 0;
  Frame& f = frames[ply];
  f.pv_length = 0;
  if (depth <= 0) return quiesce(b, ply, alpha, beta);
  count_node();
  accumulators.enter(ply, b);

  const Check_Info ci = b.check_info();
  const bool in_check = in_check_now(b, ci);
  f.in_check = in_check;

  // Step 1. Draws, the end of the line, mate distance.
  if (!root) {
    if (b.half_move_clock >= 100 && (!in_check || b.count_legal_moves() > 0)) return 0;
    if (e.rt.repetitions(b) > 0) return 0;
    if (ply >= MAX_PLY - 1) return in_check ? Score(0) : static_eval(b, ply);
    alpha = std::max(alpha, Score(ply - MATE));
    beta = std::min(beta, Score(MATE - ply - 1));
    if (alpha >= beta) return alpha;
  }

  // Step 2. The table: a cut-off outside the principal variation, else its
  // move and static evaluation.  A search without one move has entries of
  // its own, under the position's key changed by that move.
  const Move excluded = f.excluded;
  const hash_t key =
      excluded == NULL_MOVE ? b.hash : b.hash ^ (Eval_Entry::pack_move(excluded) * 0x9E3779B97F4A7C15ull);
  const Eval_Entry t = e.tt->read_eval(key);
  const bool hit = t.key == key && t.bound != NO_BOUND;
  const Move tt_move = hit ? Eval_Entry::unpack_move(t.move) : NULL_MOVE;
  const Score tt_score = hit ? score_from_tt(t.score, ply) : Score(0);
  if (hit) ++e.stats.tt_hits; else ++e.stats.tt_misses;
  if (!pv_node && hit && t.depth >= depth && b.half_move_clock < 90 &&
      (t.bound == EXACT_BOUND || (t.bound == LOWER_BOUND && tt_score >= beta) ||
       (t.bound == UPPER_BOUND && tt_score <= alpha)))
    return tt_score;

  // Step 3. The static evaluation (none in check), kept in the table.
  Score eval = 0;
  if (in_check) {
    f.static_eval = Eval_Entry::NO_EVAL;
  } else {
    f.static_eval = hit && t.eval != Eval_Entry::NO_EVAL ? t.eval : static_eval(b, ply);
    eval = f.static_eval;
    // A bound from the table on the same side is a better guess.
    if (hit && ((t.bound == LOWER_BOUND && tt_score > eval) ||
                (t.bound == UPPER_BOUND && tt_score < eval)))
      eval = tt_score;
  }
  // Whether the position is better than two plies before (the last time
  // this side was to move); out of check there, true.
  const bool improving =
      !in_check && ply >= 2 && (frames[ply - 2].static_eval == Eval_Entry::NO_EVAL ||
                                f.static_eval > frames[ply - 2].static_eval);

  // Step 4. Reverse futility: far enough above beta this close to the
  // leaves, the node stands.
  if (!pv_node && !in_check && excluded == NULL_MOVE && depth <= REVERSE_FUTILITY_DEPTH &&
      eval < MATE_BOUND &&
      eval - REVERSE_FUTILITY_MARGIN * (depth - (improving ? 1 : 0)) >= beta)
    return eval;

  // Step 5. Null move: a position so good that even passing keeps it above
  // beta is cut off, after a search reduced by more the deeper and the
  // better it is.
  const bool after_null = ply >= 1 && frames[ply - 1].move == NULL_MOVE && frames[ply - 1].piece_sq < 0 &&
                          !root;
  if (!pv_node && !in_check && excluded == NULL_MOVE && depth >= NULL_MOVE_DEPTH &&
      eval >= beta && !after_null &&
      has_pieces(b) && std::abs(beta) < MATE_BOUND) {
    const int r = NULL_MOVE_BASE + depth / NULL_MOVE_DEPTH_DIVISOR +
                  std::min((eval - beta) / NULL_MOVE_EVAL_DIVISOR, NULL_MOVE_EVAL_MAX);
    const Board child = null_move_child(b);
    e.tt->prefetch(child.hash);
    f.move = NULL_MOVE;
    f.piece_sq = -1;
    const bool pushed = e.rt.push_line(b.hash);
    const Score v = Score(-search(child, depth - r, ply + 1, Score(-beta), Score(-beta + 1), !cut_node));
    if (pushed) e.rt.pop_line();
    if (v >= beta) {
      ++e.stats.null_count;
      return v >= MATE_BOUND ? beta : v;
    }
  }

  // Step 6. Internal iterative reduction: without a table move here, less
  // deeply (the next iteration has one).
  if (depth >= IIR_DEPTH && tt_move == NULL_MOVE && excluded == NULL_MOVE && (pv_node || cut_node))
    --depth;

  // Step 7. Singular extension of the table's move (before this node's own
  // picker starts: the search without it runs at this ply).
  int singular = 0;
  if (!root && excluded == NULL_MOVE && depth >= SINGULAR_DEPTH && hit &&
      (t.bound == LOWER_BOUND || t.bound == EXACT_BOUND) && t.depth >= depth - SINGULAR_TT_DEPTH &&
      std::abs(int(tt_score)) < MATE_BOUND && tt_move != NULL_MOVE) {
    Score cut;
    singular = singular_extension(b, depth, ply, beta, cut_node, tt_move, tt_score, cut);
    if (cut != INF) return cut;
  }

  // Step 8. The moves.
  const int16_t* const cont[2] = {continuation_row(ply, 1), continuation_row(ply, 2)};
  const int prev_ps = ply >= 1 ? frames[ply - 1].piece_sq : -1;
  const Move counter = prev_ps >= 0 ? hist.counter[prev_ps] : NULL_MOVE;
  f.picker.start(b, tt_move, hist, ply, cont, counter);
  f.quiets.clear();
  f.captures.clear();
  const int lmp_count = (LMP_BASE + depth * depth) / (improving ? 1 : 2);
  bool skip_quiets = false;
  const Score original_alpha = alpha;
  Score best = Score(-INF);
  Move best_move = NULL_MOVE;
  int legal = 0;
  const bool pushed = e.rt.push_line(b.hash);
  for (Move m; (m = f.picker.next(skip_quiets)) != NULL_MOVE;) {
    if (m == excluded) continue;
    if (root && !root_move_allowed(m)) continue;
    if (!b.is_legal(m, ci)) continue;
    ++legal;
    const bool quiet = !is_noisy(m);
    const int ps = piece_square(m.color, Kind(m.kind), m.to);
    const int history = quiet ? hist.main[m.color][m.from][m.to] + (cont[0] ? cont[0][ps] : 0) +
                                    (cont[1] ? cont[1][ps] : 0)
                              : 0;

    Board child = b;
    child.apply_legal(m);
    const bool gives_check = child.in_check(child.to_move);

    // Step 9. Pruning near the leaves, once a line that is no loss stands
    // (not for a move that checks: it may mate).
    if (!root && best > -MATE_BOUND) {
      if (quiet && !gives_check) {
        // Late-move pruning: the late quiet moves go.
        if (depth <= LMP_DEPTH && legal > lmp_count) continue;
        // Futility: no quiet move lifts this one near alpha (the picker
        // gives no more of them).
        if (!in_check && depth <= FUTILITY_DEPTH &&
            eval + FUTILITY_BASE + FUTILITY_MARGIN * depth <= alpha) {
          skip_quiets = true;
          ++e.stats.fut_count;
          continue;
        }
        // History pruning: a move that has failed everywhere.
        if (depth <= HISTORY_PRUNING_DEPTH && history < -HISTORY_PRUNING_MARGIN * depth) continue;
      } else if (!quiet && !gives_check && depth <= SEE_PRUNING_DEPTH && m.is_capture() &&
                 Move_Ordering::see_legal(b, m) < -SEE_CAPTURE_MARGIN * depth) {
        continue;
      }
    }
    e.tt->prefetch(child.hash);

    // Step 10. Extensions: a move that gives check, a singular move.
    const int new_depth = depth - 1 + std::max(gives_check ? 1 : 0, m == tt_move ? singular : 0);
    f.move = m;
    f.piece_sq = ps;

    // Step 11. The first move with the full window; the others with a null
    // window, late quiet ones reduced, and again in full when they beat
    // alpha.
    Score v;
    if (legal == 1) {
      v = Score(-search(child, new_depth, ply + 1, Score(-beta), Score(-alpha), false));
    } else {
      int r = 0;
      if (depth >= LMR_MIN_DEPTH && legal > LMR_MIN_MOVES && quiet) {
        r = reductions[std::min(depth, 63)][std::min(legal, 63)];
        // Less in the principal variation and for moves that check or
        // escape check, more at expected cut nodes and when the position
        // is getting worse.
        if (pv_node) --r;
        if (gives_check || in_check) --r;
        if (cut_node) ++r;
        if (!improving) ++r;
        // Moves with a good history less, bad ones more.
        r -= history / LMR_HISTORY_DIVISOR;
        r = std::max(0, std::min(r, new_depth - 1));
        if (r > 0) ++e.stats.lmr_count;
      }
      v = Score(-search(child, new_depth - r, ply + 1, Score(-alpha - 1), Score(-alpha), true));
      if (v > alpha && r > 0)
        v = Score(-search(child, new_depth, ply + 1, Score(-alpha - 1), Score(-alpha), !cut_node));
      if (v > alpha && pv_node)
        v = Score(-search(child, new_depth, ply + 1, Score(-beta), Score(-alpha), false));
    }

    if (v > best) {
      best = v;
      if (v > alpha) {
        best_move = m;
        alpha = v;
        if (pv_node) {
          const Frame& below = frames[ply + 1];
          f.pv[0] = m;
          for (int i = 0; i < below.pv_length; ++i) f.pv[i + 1] = below.pv[i];
          f.pv_length = below.pv_length + 1;
        }
        if (v >= beta) break;
      }
    }
    if (m != best_move) (quiet ? f.quiets : f.captures).push(m);
  }
  if (pushed) e.rt.pop_line();

  // (Without the excluded move and no other: that move is singular.)
  if (legal == 0) return excluded != NULL_MOVE ? alpha : in_check ? Score(ply - MATE) : Score(0);
  if (best >= beta) update_histories(b, ply, depth, best_move);

  // Step 12. The result into the table (not a root's that left moves out:
  // it is no result of the position).
  if (root && (skip_lines > 0 || e.root_set())) return best;
  const uint8_t bound =
      best >= beta ? LOWER_BOUND : best > original_alpha ? EXACT_BOUND : UPPER_BOUND;
  ++e.stats.tt_stores;
  e.tt->write_eval(Eval_Entry{key, Eval_Entry::pack_move(best_move),
                              score_to_tt(best, ply), f.static_eval,
                              int8_t(std::min(depth, 127)), bound});
  return best;
}

int Modern_Search::singular_extension(const Board& b, int depth, int ply, Score beta,
                                      bool cut_node, const Move& tt_move, Score tt_score,
                                      Score& cut) {
  cut = Score(INF);
  // The table's move must be a legal move here (another position may have
  // left it under the same slot).
  if (legal_move_like(b, tt_move) == NULL_MOVE) return 0;
  const Score singular_beta = Score(std::max(tt_score - SINGULAR_MARGIN * depth, -MATE_BOUND));
  frames[ply].excluded = tt_move;
  const Score v =
      search(b, (depth - 1) / 2, ply, Score(singular_beta - 1), singular_beta, cut_node);
  frames[ply].excluded = NULL_MOVE;
  if (v < singular_beta) return 1;
  if (singular_beta >= beta) cut = singular_beta;
  return 0;
}

void Modern_Search::update_histories(const Board& b, int ply, int depth, const Move& best) {
  const Frame& f = frames[ply];
  const int bonus = Histories::bonus(depth);
  const Color c = b.to_move;
  if (!is_noisy(best)) {
    int16_t* cont[2] = {nullptr, nullptr};
    for (int back = 1; back <= 2; ++back) {
      const int ps = ply >= back ? frames[ply - back].piece_sq : -1;
      if (ps >= 0) cont[back - 1] = hist.continuation[back - 1][ps];
    }
    const auto reward = [&](const Move& m, int amount) {
      Histories::update(hist.main[c][m.from][m.to], amount);
      const int ps = piece_square(c, Kind(m.kind), m.to);
      for (int16_t* row : cont)
        if (row) Histories::update(row[ps], amount);
    };
    reward(best, bonus);
    for (unsigned i = 0; i < f.quiets.count; ++i) reward(f.quiets.move[i], -bonus);
    hist.add_killer(ply, best);
    const int prev_ps = ply >= 1 ? frames[ply - 1].piece_sq : -1;
    if (prev_ps >= 0) hist.counter[prev_ps] = best;
  } else if (best.is_capture()) {
    Histories::update(hist.capture[piece_square(c, Kind(best.kind), best.to)][best.capture], bonus);
  }
  for (unsigned i = 0; i < f.captures.count; ++i) {
    const Move& m = f.captures.move[i];
    if (m.is_capture())
      Histories::update(hist.capture[piece_square(c, Kind(m.kind), m.to)][m.capture], -bonus);
  }
}

// ---------------------------------------------------------------------------
// Quiescence

Score Modern_Search::quiesce(const Board& b, int ply, Score alpha, Score beta) {
  Frame& f = frames[ply];
  f.pv_length = 0;
  count_qnode();
  accumulators.enter(ply, b);
  const Check_Info ci = b.check_info();
  const bool in_check = in_check_now(b, ci);
  f.in_check = in_check;
  if (ply >= MAX_PLY - 1) return in_check ? Score(0) : static_eval(b, ply);
  const bool pv_node = beta - alpha > 1;

  const Eval_Entry t = e.tt->read_eval(b.hash);
  const bool hit = t.key == b.hash && t.bound != NO_BOUND;
  const Score tt_score = hit ? score_from_tt(t.score, ply) : Score(0);
  if (!pv_node && hit &&
      (t.bound == EXACT_BOUND || (t.bound == LOWER_BOUND && tt_score >= beta) ||
       (t.bound == UPPER_BOUND && tt_score <= alpha)))
    return tt_score;

  // The score of standing pat (none in check: every evasion is searched).
  Score best = Score(ply - MATE), stand = 0;
  f.static_eval = Eval_Entry::NO_EVAL;
  if (!in_check) {
    f.static_eval = hit && t.eval != Eval_Entry::NO_EVAL ? t.eval : static_eval(b, ply);
    stand = f.static_eval;
    if (hit && ((t.bound == LOWER_BOUND && tt_score > stand) ||
                (t.bound == UPPER_BOUND && tt_score < stand)))
      stand = tt_score;
    if (stand >= beta) return stand;
    best = stand;
    alpha = std::max(alpha, stand);
  }

  const Score original_alpha = alpha;
  Move best_move = NULL_MOVE;
  f.picker.start_quiescence(b, hit ? Eval_Entry::unpack_move(t.move) : NULL_MOVE, hist, in_check);
  int legal = 0;
  for (Move m; (m = f.picker.next()) != NULL_MOVE;) {
    if (!b.is_legal(m, ci)) continue;
    ++legal;
    // Delta pruning: a capture that cannot lift the score near alpha even
    // with the victim's whole value.
    if (!in_check && m.promote == NULL_KIND && m.is_capture() &&
        stand + value(Kind(m.capture)) + QS_DELTA_MARGIN <= alpha) {
      ++e.stats.dlt_count;
      continue;
    }
    Board child = b;
    child.apply_legal(m);
    f.move = m;
    f.piece_sq = piece_square(m.color, Kind(m.kind), m.to);
    const Score v = Score(-quiesce(child, ply + 1, Score(-beta), Score(-alpha)));
    if (v > best) {
      best = v;
      if (v > alpha) {
        alpha = v;
        best_move = m;
        if (v >= beta) break;
      }
    }
  }
  if (in_check && legal == 0) return Score(ply - MATE);

  const uint8_t bound =
      best >= beta ? LOWER_BOUND : best > original_alpha ? EXACT_BOUND : UPPER_BOUND;
  e.tt->write_eval(Eval_Entry{b.hash, Eval_Entry::pack_move(best_move),
                              score_to_tt(best, ply), f.static_eval, 0, bound});
  return best;
}

// The classic search: the root with its aspiration window and MultiPV
// lines, the alpha-beta search with the table, null move, futility and
// late-move reductions, and the quiescence search; with the table's classic
// entry form and the classic move ordering.
#include <algorithm>
#include <cassert>

#include "eval.h"
#include "gentables.h"
#include "search.h"
#include "thread.h"

namespace {

const Score INF = Score(INFINITE_SCORE);

// pv = m followed by the child's line, built in place (a line longer than
// 255 moves is cut).
inline void set_line(Move_Vector& pv, const Move& m, const Move_Vector& child) {
  pv.move[0] = m;
  const unsigned n = std::min<unsigned>(child.count, 254);
  for (unsigned i = 0; i < n; ++i) pv.move[i + 1] = child.move[i];
  pv.count = uint8_t(n + 1);
}

// Remaining depths are kept in 8 bits; deeper searches are stored as 127,
// and a probe asks for at most 127 as well.
inline int8_t clamp_depth(int d) { return int8_t(std::min(std::max(d, -128), 127)); }

}  // namespace

// ---------------------------------------------------------------------------
// Transposition table (the classic entries)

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
  ++stats.tt_stores;
  if (e.key != 0 && e.key != b.hash) ++stats.tt_collisions;
  tt->write(TT_Entry{b.hash, pv.count ? pv.move[0] : NULL_MOVE, score_to_tt(score, ply),
                     clamp_depth(depth), bound});
}

void Search_Engine::tt_store_root(const Board& b, const Move& m, Score score, int depth) {
  const TT_Entry e = tt->read(b.hash);
  ++stats.tt_stores;
  if (e.key != 0 && e.key != b.hash) ++stats.tt_collisions;
  tt->write(TT_Entry{b.hash, m, score, clamp_depth(depth), EXACT_BOUND});
}

Move Search_Engine::tt_move(const Board& b) {
  const TT_Entry e = tt->read(b.hash);
  if (e.key == b.hash && e.bound != NO_BOUND) {
    ++stats.tt_hits;
    return e.move;
  }
  ++stats.tt_misses;
  return NULL_MOVE;
}

void Search_Engine::order_moves(const Board& b, int ply, Move_Vector& moves) {
  assert(ply >= 0 && ply < MAX_PLY);
  const Move hash_move = tt_move(b);
  if (moves.count == 0) return;
  ordering.order_moves(b, ply, moves, hash_move, ply >= 1 ? line_moves[ply - 1] : NULL_MOVE);
}

// ---------------------------------------------------------------------------
// The root

Score Search_Engine::search_root(const Board& b, int depth, Move_Vector& pv, Score previous) {
  ++nodes;
  rt.clear_line();  // an interrupted iteration leaves its line behind
  ordering.release_all();  // and its waiting nodes
  const Score lo = Score(previous - 15), hi = Score(previous + 15);
  const bool restricted = root_set() != nullptr;
  Score v = restricted ? previous : search_with_memory(b, depth, 0, pv, lo, hi, true);
  if (!restricted && lo < v && v < hi && pv.count > 0) {
    ++stats.asp_count;
    tt_store_root(b, pv.move[0], v, depth);
    return v;
  }
  if (!restricted) report_window_fail(b, depth, v, lo, hi);
  return search_root_moves(b, depth, pv, 0);
}

Score Search_Engine::search_root_moves(const Board& b, int depth, Move_Vector& pv,
                                       int skip_lines) {
  const Move_Vector* allowed = root_set();
  const bool restricted = allowed != nullptr;
  pv.clear();
  Move_Vector moves;
  b.gen_moves(moves);
  order_moves(b, 0, moves);
  Score best = -INF, v;
  Move_Vector cpv;
  unsigned searched = 0;
  for (unsigned i = 0; i < moves.count; ++i) {
    const Move m = moves.move[i];
    if (restricted && !allowed->contains(m)) continue;
    bool skipped = false;
    for (int k = 0; k < skip_lines && !skipped; ++k) skipped = lines[k].pv.move[0] == m;
    if (skipped) continue;
    line_moves[0] = m;
    cpv.clear();
    Board child = b;
    if (!child.apply(m)) continue;
    const int e = compute_extension(b, m, 0);
    const int d = depth - 1 + e;
    // The first move gets the full window (in the search of all moves, the
    // first generated one, as it always has).
    if (skip_lines > 0 ? searched == 0 : i == 0) {
      v = Score(-search_with_memory(child, d, 1, cpv, -INF, Score(-best), true));
    } else {
      v = Score(-search_with_memory(child, d, 1, cpv, Score(-best - 1), Score(-best), true));
      if (v > best) {
        cpv.clear();
        v = Score(-search_with_memory(child, d, 1, cpv, -INF, Score(-best), true));
      }
    }
    ++searched;
    if (v > best) {
      set_line(pv, m, cpv);
      ordering.update_history(depth, 0, m, v);
      best = v;
    }
  }
  // (The best of some moves only is no entry for the position.)
  if (pv.count > 0 && !restricted && skip_lines == 0) tt_store_root(b, pv.move[0], best, depth);
  return best;
}

Score Search_Engine::search_root_lines(const Board& b, int depth, Move_Vector& pv,
                                       Score previous) {
  // The first line is the search of one line; the lines below it are
  // searched without the root moves above them, each with a full window.
  const Score first = search_root(b, depth, pv, previous);
  if (pv.count == 0) return first;
  // The UCI form prints whole lines: each goes on from the table at once,
  // before the searches of the lines below it overwrite the entries it
  // needs (the other forms keep the lines as they are).
  const bool whole = output.form == UCI_OUTPUT;
  int count = 1;
  lines[0].score = first;
  lines[0].pv = pv;
  if (whole) whole_line(b, lines[0].pv, depth);
  const int wanted = std::min(multipv, MAX_MULTIPV);
  Move_Vector line;
  while (count < wanted) {
    const Score s = search_root_moves(b, depth, line, count);
    if (line.count == 0) break;  // no root move left
    lines[count].score = s;
    lines[count].pv = line;
    if (whole) whole_line(b, lines[count].pv, depth);
    ++count;
  }
  // The lines that ended in a table entry go on as the table has them.
  for (int k = 0; k < count; ++k) extend_pv(b, lines[k].pv, depth);
  // Best first (a later line may have found more than an earlier one).
  std::stable_sort(lines, lines + count,
                   [](const Root_Line& x, const Root_Line& y) { return x.score > y.score; });
  line_count = count;
  pv = lines[0].pv;
  return lines[0].score;
}

int Search_Engine::compute_extension(const Board& b, const Move& m, int ply) {
  int e = 0;
  if (b.in_check(b.to_move)) ++e;
  if (ply >= 1 && ply < MAX_PLY && line_moves[ply - 1].is_capture() &&
      line_moves[ply - 1].to == m.to)
    ++e;
  if (m.kind == PAWN && (rank_of(m.to) == 1 || rank_of(m.to) == 6)) ++e;
  stats.ext_count += unsigned(e);
  return e;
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
    ++stats.tt_misses;
  } else {
    ++stats.tt_hits;
    if (e.depth >= clamp_depth(depth) && b.half_move_clock <= 89 && rt.repetitions(b) == 0) {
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
  const bool pushed = rt.push_line(b.hash);
  const Score r = search(b, depth, ply, pv, alpha, beta, allow_null);
  if (pushed) rt.pop_line();
  tt_update(b, depth, ply, pv, r, alpha, beta);
  if (pv.count > 0) ordering.update_history(depth, ply, pv.move[0], r);
  return r;
}

Score Search_Engine::search(const Board& b, int depth, int ply, Move_Vector& pv, Score alpha,
                            Score beta, bool allow_null) {
  assert(pv.count == 0);
  if (b.half_move_clock == 100) return 0;
  if (rt.repetitions(b) > 1) return 0;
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
      ++stats.null_count;
      return v;
    }
  }

  // The lists live in the engine, one per ply, so that no node pays for
  // constructing them.  A null-move child runs at its parent's ply, but
  // before the parent has used its lists.
  Move_Vector& moves = move_stack[ply];
  moves.clear();
  b.gen_moves(moves);
  const Move hash_move = tt_move(b);
  if (moves.count == 0) return in_check ? Score(ply - MATE) : Score(0);
  // Near the root, a node another thread is searching now gets its late
  // moves searched less deeply here.
  const bool marked_by_other =
      marks.active() && ply < Node_Marks::MARKED_PLIES && marks.mark(this, b.hash, ply);
  const int late_depth = marked_by_other ? depth - 3 : depth - 2;
  Search_Order& order = order_stack[ply];
  order.start(ordering, b, ply, moves, hash_move, ply >= 1 ? line_moves[ply - 1] : NULL_MOVE);

  const int sign = b.to_move == WHITE ? 1 : -1;
  const int balance = sign * (b.material[WHITE] - b.material[BLACK]);
  int legal = 0;
  bool raised = false;
  unsigned i = 0;
  Move_Vector& cpv = child_pv_stack[ply];
  // The child's slot in the table is fetched ahead, but not for a quiet
  // move that the futility test below will most likely prune.
  const auto fetch_slot = [&](const Move& next) {
    if (!in_check && !next.is_capture() && next.promote == NULL_KIND &&
        ((depth == 1 && balance + 300 < alpha) || (depth == 2 && balance + 500 < alpha)))
      return;
    tt->prefetch(b.key_after(next));
  };
  fetch_slot(moves.move[0]);
  for (; i < moves.count; ++i) {
    // The moves after the first are put in order once the first has not
    // cut off (most nodes that cut off do so at the first).
    if (i == 1) {
      order.finish();
      fetch_slot(moves.move[1]);
    }
    const Move m = moves.move[i];
    line_moves[ply] = m;
    // The next child's slot is on its way while this one is searched.
    if (i >= 1 && i + 1u < moves.count) fetch_slot(moves.move[i + 1]);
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
    stats.ext_count += unsigned(e);

    if (depth <= 3 && !to_seventh && e == 0 && !in_check && !gives_check && !raised &&
        m.promote == NULL_KIND) {
      // The exchange value only matters here, so it is worked out here.
      int see = 0;
      if (m.is_capture()) {
        see = Move_Ordering::see(b, m);
      }
      const int base = balance + see;
      if (depth == 1) {
        if (base + 300 < alpha) {
          ++stats.fut_count;
          continue;
        }
      } else if (depth == 2) {
        if (base + 500 < alpha) {
          ++stats.xft_count;
          continue;
        }
      } else if (depth == 3) {
        if (base + 1075 <= alpha) {
          ++stats.rzr_count;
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
      v = Score(-search_with_memory(child, late_depth, next, cpv, Score(-alpha - 1), Score(-alpha),
                                    true));
      if (v <= alpha) {
        ++stats.lmr_count;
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
    ordering.collect_fail_high(ply, m, v, int(i));
    break;
  }

  order.close();
  if (ply < Node_Marks::MARKED_PLIES) marks.lift(ply);
  if (legal == 0) return in_check ? Score(ply - MATE) : Score(0);
  if (pv.count > 0) ++stats.pv_hist[std::min(i, 9u)];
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
  Score stand = eval.score();
  if (strength.noise) stand = Score(stand + strength.noise_for(b.hash));
  if (int(stand) + 975 < int(alpha)) {
    ++stats.dlt_count;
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
  Quiescence_Order order(b, moves);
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
  ++stats.qpv_hist[std::min(i, 9u)];
  return best;
}

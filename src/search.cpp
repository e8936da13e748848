#include "search.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <new>

#include "eval.h"
#include "gentables.h"
#include "modern_search.h"
#include "platform.h"
#include "thread.h"

namespace {

const uint64_t TT_ENTRIES = 1048576;
const Score INF = Score(INFINITE_SCORE);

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

// pv lengthened to `length` moves with the table's moves for the positions
// after it, as long as they are legal there; with `stop_at_repetition`, not
// past a position the line has reached before; `modern` reads the entries
// of the Modern search (the table's second form).  The probes are counted in
// `counts` when given; nothing else changes, so the search goes on as it
// would have.
void lengthen_line(const Transposition_Table& tt, const Board& b, Move_Vector& pv, int length,
                   Search_Statistics* counts, bool stop_at_repetition, bool modern) {
  hash_t seen[256];
  Board copy = b;
  seen[0] = copy.hash;
  for (unsigned i = 0; i < pv.count; ++i) {
    const Move m = legal_move_like(copy, pv.move[i]);
    if (m == NULL_MOVE) return;
    copy.apply(m);
    seen[i + 1] = copy.hash;
  }
  while (pv.count < length && pv.count < 255) {
    // The Modern search keeps its entries in the table's second form.
    Move stored = NULL_MOVE;
    bool hit;
    if (modern) {
      const Eval_Entry e = tt.read_eval(copy.hash);
      hit = e.key == copy.hash && e.bound != NO_BOUND;
      if (hit) stored = Eval_Entry::unpack_move(e.move);
    } else {
      const TT_Entry e = tt.read(copy.hash);
      hit = e.key == copy.hash && e.bound != NO_BOUND;
      if (hit) stored = e.move;
    }
    if (counts) ++(hit ? counts->tt_hits : counts->tt_misses);
    const Move m = legal_move_like(copy, stored);
    if (m == NULL_MOVE) return;
    Board next = copy;
    next.apply(m);
    if (stop_at_repetition && std::find(seen, seen + pv.count + 1, next.hash) != seen + pv.count + 1)
      return;
    pv.push(m);
    copy = next;
    seen[pv.count] = copy.hash;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and reset

Search_Engine::Search_Engine() : own_tt(new Transposition_Table(TT_ENTRIES)), tt(own_tt.get()) {
  static_assert((TT_ENTRIES & (TT_ENTRIES - 1)) == 0, "the slot is found by masking");
  for (Move& m : line_moves) m = NULL_MOVE;
}

Search_Engine::Search_Engine(Transposition_Table& shared, Pawn_Table& own_pawns)
    : tt(&shared), pawns(&own_pawns) {
  for (Move& m : line_moves) m = NULL_MOVE;
}

Search_Engine::~Search_Engine() = default;

void Search_Engine::reset() {
  // A helper shares the main engine's table, which that one clears.
  if (own_tt)
    tt_clear();
  else
    stats.tt_hits = stats.tt_misses = stats.tt_stores = stats.tt_collisions = 0;
  if (threads) threads->reset();
  rt.clear();
  ponder_pv.clear();
  ponder_time = 0;
  ponder_score = 0;
  clock = Clock();
  interrupted = false;
  output.post = true;
  iteration_start = 0;
  reset_statistics();
  ordering.clear_ordering_tables();
  if (modern) modern->clear();
}

bool Search_Engine::use_style(Search_Style s) {
  if (s == Search_Style::MODERN && !modern) {
    try {
      modern.reset(new Modern_Search(*this));
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  style = s;
  return true;
}

bool Search_Engine::set_style(Search_Style s) {
  const Search_Style old = style;
  if (!use_style(s)) return false;
  if (threads && !threads->use_style(s)) {
    use_style(old);
    threads->use_style(old);
    return false;
  }
  if (s != old) tt_clear();
  return true;
}

void Search_Engine::reset_statistics() {
  stats = Search_Statistics();
  qnodes = nodes = 0;
  helper_nodes_base = helper_qnodes_base = 0;
}

// ---------------------------------------------------------------------------
// Transposition table

void Search_Engine::tt_clear() {
  tt->clear();
  stats.tt_hits = stats.tt_misses = stats.tt_stores = stats.tt_collisions = 0;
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
// Thinking output

void Search_Engine::print_header(const Board& b) const {
  printed_count = 0;  // a new search: no lines printed yet
  output.print_header(b);
}

void Search_Engine::print_post(const Board& b, int depth, Score score, const Move_Vector& pv,
                               int line) const {
  // A UCI line goes on as the table has it, as the final variation does;
  // the console and XBoard forms print the searched line.
  Move_Vector whole;
  if (output.form == UCI_OUTPUT) {
    whole = pv;
    lengthen_line(*tt, b, whole, std::max(depth, 10), nullptr, true, modern_style());
    // Where the table has lost the entry after the first move (a full
    // table overwrites it), the line goes on as the last one printed for
    // that move did.
    if (printed_root != b.hash) {
      printed_root = b.hash;
      printed_count = 0;
    }
    int k = 0;
    while (whole.count > 0 && k < printed_count && printed[k].move[0] != whole.move[0]) ++k;
    if (whole.count == 1 && k < printed_count && printed[k].count > 1) {
      whole = printed[k];
      lengthen_line(*tt, b, whole, std::max(depth, 10), nullptr, true, modern_style());
    }
    if (whole.count > 0 && k == printed_count && printed_count < MAX_MULTIPV) ++printed_count;
    if (whole.count > 0 && k < printed_count) printed[k] = whole;
  }
  Iteration_Report r = report(depth, score, output.form == UCI_OUTPUT ? whole : pv);
  r.multipv = line;
  r.nodes = nodes;
  r.qnodes = qnodes;
  if (threads) {
    // The helpers' nodes since this iteration began.
    r.nodes += threads->nodes() - helper_nodes_base;
    r.qnodes += threads->qnodes() - helper_qnodes_base;
  }
  r.iteration_ms = now_ms() - iteration_start;
  output.print_post(b, r);
}

void Search_Engine::report_window_fail(const Board& b, int depth, Score v, Score lo,
                                       Score hi) const {
  // Only the main thread writes output; with several lines, a bound on
  // the first would read as that line without its moves.
  if (stop_signal || multipv > 1 || (v > lo && v < hi)) return;
  const Move_Vector none;
  Iteration_Report r = report(depth, v, none);
  r.bound = v >= hi ? "lowerbound" : "upperbound";
  output.report_window_fail(b, r);
}

Iteration_Report Search_Engine::report(int depth, Score score, const Move_Vector& pv) const {
  Iteration_Report r;
  r.depth = depth;
  r.score = score;
  r.pv = &pv;
  r.search_nodes = search_nodes();
  r.search_ms = now_ms() - clock.search_start;
  r.hashfull = hashfull();
  return r;
}

Search_Statistics Search_Engine::statistics() const {
  Search_Statistics s = stats;
  // The pawn hashes count since the program started, every thread's.
  s.ph_hits = pawns->ph_hits;
  s.ph_misses = pawns->ph_misses;
  s.ph_stores = pawns->ph_stores;
  s.ph_collisions = pawns->ph_collisions;
  if (threads) threads->add_pawn_counters(s.ph_hits, s.ph_misses, s.ph_stores, s.ph_collisions);
  return s;
}

void Search_Engine::print_stats() const { output.print_stats(statistics()); }

void Search_Engine::add_helper_statistics() {
  for (int i = 0; i < threads->started_count(); ++i) {
    const Search_Engine& h = threads->helper(i);
    stats.add(h.stats);
    stats.helper_nodes_total += h.finished_nodes + h.finished_qnodes;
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
  if (ponder_on)
    ordering.clear_ordering_tables();
  else
    ordering.age_tables();
  reset_statistics();
  new_deadline();
  if (b.hash == ponder_board.hash && ponder_pv.count > 0 && ponder_time >= clock.time_allocated) {
    output.report_ponder_hit(ponder_time);
    pv = ponder_pv;
    return ponder_score;
  }
  if (clock.fixed_depth > 0 && depth > clock.fixed_depth) depth = clock.fixed_depth;
  return iterative_deepening(b, depth, pv);
}

Score Search_Engine::iterative_deepening(const Board& b, int max_depth, Move_Vector& pv) {
  max_depth = std::min(max_depth, MAX_PLY);
  const Repetition_Map saved = rt.counts();
  if (modern_style()) modern->begin_search(ponder_on);
  print_header(b);
  // With helpers, they search beside this thread until it is done; however
  // this function is left, none of them is still running afterwards.
  struct Helpers_Stopper {
    Thread_Pool* pool;
    ~Helpers_Stopper() {
      if (pool) pool->stop();
    }
  } stopper{threads.get()};
  // A limited strength plays with one thread: the helpers would only make
  // it stronger and less predictable.
  if (threads && max_depth >= 1) {
    tt->next_search();
    if (strength.active())
      threads->start_none();
    else
      threads->start(b, ponder_on, max_depth);
    if (threads->started_count() > 0) marks = &threads->marks;
  }
  struct Marks_Off {
    Search_Engine& e;
    ~Marks_Off() {
      e.release_marks();
      e.marks = nullptr;
    }
  } marks_off{*this};
  // A limited strength searches a few best root moves to the depth its
  // level draws for the position, and plays one of them (strength.h); the
  // output shows the lines asked for.
  const int shown_lines = multipv;
  struct Strength_Back {
    Search_Engine& e;
    int lines;
    ~Strength_Back() {
      e.multipv = lines;
      e.strength_roots.clear();
    }
  } strength_back{*this, multipv};
  if (strength.active()) {
    max_depth = strength.depth_for(b.hash, max_depth);
    multipv = std::max(multipv, strength.lines);
    strength.seen_moves(b, strength_roots);
  }
  bool lines_whole = false;  // the last iteration's lines are all there
  uint64_t strength_nodes = 0;
  Score score = 0;
  bool mate_seen = false;
  int best_mate = 0;
  Move_Vector ipv;
  Move last_best = NULL_MOVE;
  for (int d = 1; d <= max_depth; ++d) {
    ipv.clear();
    // A line that arrived during a short iteration ends the search here,
    // where the node-count check may not have come round.
    if (d > 1 && input_interrupts()) {
      interrupted = true;
      break;
    }
    if ((clock.mode == CONVENTIONAL || clock.mode == ICS) && clock.deadline > 0 &&
        0.2 * double(clock.time_allocated) > double(clock.deadline - now_ms()))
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
    // (Not in a MultiPV search: a helper finds one line only.)
    bool take_over = threads && multipv == 1 && threads->deepest_depth() >= d;
    if (!take_over) {
      lines_whole = false;
      try {
        s = search_iteration(b, d, ipv, score);
        pv = ipv;
        lines_whole = multipv > 1;
      } catch (int) {
        ordering.release_all();  // the nodes the stop left waiting
        release_marks();         // and marked
        if (!overtaken) break;
        take_over = true;
      }
    }
    if (take_over) {
      // The helper's iteration (at least as deep as this one) in place of
      // this one: its depth, score and variation.
      const Thread_Pool::Result r = threads->deepest_result();
      ++stats.takeovers;
      if (!overtaken) ++stats.takeovers_unsearched;
      d = r.depth;
      s = r.score;
      pv = r.pv;
    }
    if (stats.depth_reached > 0 && pv.count > 0 && pv.move[0] != last_best) ++stats.move_changes;
    if (pv.count > 0) last_best = pv.move[0];
    stats.depth_reached = d;
    stats.deepest_taken_over = take_over;
    // (An iteration of depth 256 shares the last slot.)
    stats.nodes_by_depth[std::min(d, 255)] = qnodes + nodes;
    stats.time_by_depth[std::min(d, 255)] = uint64_t(now_ms() - iteration_start);
    const int a = std::abs(int(s));
    if (!(mate_seen && a <= best_mate)) {
      if (a > MATE_BOUND) {
        best_mate = std::max(best_mate, a);
        mate_seen = true;
      }
      if (shown_lines > 1 && !take_over) {
        for (int k = 0; k < line_count; ++k)
          print_post(b, d, lines[k].score, lines[k].pv, k + 1);
      } else {
        print_post(b, d, s, pv);
      }
    }
    score = s;
    if (limited && limits_end_search(d, s)) break;
    strength_nodes += qnodes + nodes;
    if (strength.active() && strength_nodes >= strength.nodes) break;
  }
  if (strength.active() && lines_whole) {
    Score scores[Strength_Limit::MAX_LINES];
    const int n = std::min(line_count, int(Strength_Limit::MAX_LINES));
    for (int k = 0; k < n; ++k) scores[k] = lines[k].score;
    const int k = strength.choose(b.hash, scores, n);
    pv = lines[k].pv;
    score = lines[k].score;
  }
  if (threads) {
    threads->stop();
    add_helper_statistics();
  }
  print_stats();
  rt.set_counts(saved);
  return score;
}

Score Search_Engine::search_iteration(const Board& b, int depth, Move_Vector& pv,
                                      Score previous) {
  if (modern_style()) return modern->iteration(b, depth, pv, previous);
  return multipv > 1 ? search_root_lines(b, depth, pv, previous) : search_root(b, depth, pv, previous);
}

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
  if (whole) lengthen_line(*tt, b, lines[0].pv, std::max(depth, 10), nullptr, true, modern_style());
  const int wanted = std::min(multipv, MAX_MULTIPV);
  Move_Vector line;
  while (count < wanted) {
    const Score s = search_root_moves(b, depth, line, count);
    if (line.count == 0) break;  // no root move left
    lines[count].score = s;
    lines[count].pv = line;
    if (whole) lengthen_line(*tt, b, lines[count].pv, std::max(depth, 10), nullptr, true, modern_style());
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

void Search_Engine::extend_pv(const Board& b, Move_Vector& pv, int length) {
  lengthen_line(*tt, b, pv, length, &stats, false, modern_style());
}

void Search_Engine::ponder(const Board& b) {
  ponder_pv.clear();
  if (!has_both_kings(b)) return;
  ponder_board = b;
  ponder_time = now_ms();
  const int32_t saved_mode = clock.mode;
  clock.mode = UNLIMITED;
  clock.deadline = -1;
  ponder_score = new_search(b, MAX_PLY, ponder_pv);
  clock.mode = saved_mode;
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
  const int32_t saved_mode = clock.mode;
  clock.mode = UNLIMITED;
  ordering.age_tables();
  reset_statistics();
  new_deadline();
  if (limits.hard_ms >= 0) clock.deadline = clock.search_start + std::max<int64_t>(limits.hard_ms, 1);
  const Score s = iterative_deepening(b, std::max(1, std::min(limits.depth, MAX_PLY)), pv);
  clock.mode = saved_mode;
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
  if (limits.soft_ms >= 0 && now_ms() - clock.search_start >= limits.soft_ms) return true;
  return limits.nodes > 0 && search_nodes() >= limits.nodes;
}

bool Search_Engine::root_move_allowed(const Move& m) const { return limits.root_moves.contains(m); }

const Move_Vector* Search_Engine::root_set() const {
  if (limited && limits.root_moves.count > 0) return &limits.root_moves;
  return strength_roots.count > 0 ? &strength_roots : nullptr;
}

uint64_t Search_Engine::search_nodes() const {
  uint64_t n = nodes + qnodes;
  for (int d = 1; d <= completed_depth && d < 256; ++d) n += stats.nodes_by_depth[d];
  // Every thread's nodes: the helpers' as far as they have published them.
  if (threads) n += threads->nodes() + threads->qnodes();
  return n;
}

int Search_Engine::hashfull() const {
  const uint64_t sample = std::min<uint64_t>(1000, tt->size());
  uint64_t used = 0;
  for (uint64_t i = 0; i < sample; ++i) used += tt->slot_used(i);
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
  stats.tt_hits = stats.tt_misses = stats.tt_stores = stats.tt_collisions = 0;
  return true;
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
  const bool marked_by_other = marks && ply < MARKED_PLIES && mark_node(b, ply);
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
  if (ply < MARKED_PLIES) lift_mark(ply);
  if (legal == 0) return in_check ? Score(ply - MATE) : Score(0);
  if (pv.count > 0) ++stats.pv_hist[std::min(i, 9u)];
  return alpha;
}

// A free slot takes this thread's mark until the node is done (search()
// lifts it at the end, release_marks() after a stop); a slot that another
// thread holds for the same position says that thread is searching it.
bool Search_Engine::mark_node(const Board& b, int ply) {
  Search_Marks::Slot& slot = marks->slots[b.hash & (Search_Marks::SIZE - 1)];
  const Search_Engine* owner = slot.owner.load(std::memory_order_relaxed);
  if (owner == nullptr) {
    slot.owner.store(this, std::memory_order_relaxed);
    slot.key.store(b.hash, std::memory_order_relaxed);
    held_marks[ply] = &slot.owner;
    return false;
  }
  return owner != this && slot.key.load(std::memory_order_relaxed) == b.hash;
}

void Search_Engine::release_marks() {
  for (int ply = 0; ply < MARKED_PLIES; ++ply) lift_mark(ply);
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

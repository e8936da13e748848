// The engine around the searches: construction, the style, the table's
// upkeep, the thinking output, iterative deepening with its helpers and
// limits, pondering, and the periodic check that stops a search.  The
// classic search's own algorithm is in classic_search.cpp, the Modern
// style's in modern_search.cpp.
#include "search.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "input.h"
#include "modern_search.h"
#include "platform.h"
#include "session.h"
#include "thread.h"

namespace {

const uint64_t TT_ENTRIES = 1048576;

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
    whole_line(b, whole, depth);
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
      whole_line(b, whole, depth);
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
  if (modern_style()) modern->begin_search();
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
    if (threads->started_count() > 0) marks.attach(&threads->marks);
  }
  struct Marks_Off {
    Node_Marks& m;
    ~Marks_Off() { m.detach(); }
  } marks_off{marks};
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
    if (!clock.room_for_iteration(now_ms())) break;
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
        marks.release_all();     // and marked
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

void Search_Engine::extend_pv(const Board& b, Move_Vector& pv, int length) {
  lengthen_line(*tt, b, pv, length, &stats, false, modern_style());
}

void Search_Engine::whole_line(const Board& b, Move_Vector& pv, int depth) const {
  lengthen_line(*tt, b, pv, std::max(depth, 10), nullptr, true, modern_style());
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
  if (clock.past_soft_limit(limits.soft_ms, now_ms())) return true;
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
// Stopping: the clock's allotment at the start, the periodic check during
// the search

void Search_Engine::new_deadline() {
  interrupted = false;
  clock.new_deadline();
  check_mask = clock.checks_often() ? 0x3FF : 0xFFFF;
}

// The search stops by throwing: the check runs deep in the recursion, and
// the driver's catch unwinds every node at once (the lists and marks the
// nodes leave behind are released there).
void Search_Engine::check_for_interrupt() {
  if (stop_signal) {
    // A helper: the main thread's signal ends its search, or its share of
    // a node limit.  Its counts so far go out for the main thread's output.
    published_nodes.store(finished_nodes + nodes, std::memory_order_relaxed);
    published_qnodes.store(finished_qnodes + qnodes, std::memory_order_relaxed);
    if (stop_signal->load(std::memory_order_relaxed) ||
        (limited && limits.nodes > 0 &&
         finished_nodes + finished_qnodes + nodes + qnodes >= limits.nodes)) {
      interrupted = true;
      throw 1;
    }
    return;
  }
  if (threads && multipv == 1 && threads->deepest_depth() >= iteration_depth) {
    overtaken = true;
    throw 1;
  }
  const int64_t now = now_ms();
  if (clock.expired(now) || input_interrupts() ||
      (limited && limits.nodes > 0 && search_nodes() >= limits.nodes)) {
    interrupted = true;
    throw 1;
  }
}

bool Search_Engine::input_interrupts() {
  if (input_hook) return input_hook();
  return Session::search_polls_input && Input::waiting();
}

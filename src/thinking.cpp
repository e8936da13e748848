/*
 * Turns what the search reports into lines of text for the console, XBoard or UCI. The print
 * functions and report_window_fail decide from form and post whether anything appears and send it
 * to std::cout; the write functions format for whatever stream they are given and do no such
 * check. A finished iteration goes through print_post to either write_post or write_uci_info. Both
 * replay the principal variation on a copy of the board, since each move has to be written from
 * the position it is played in.
 */
#include "thinking.h"

#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <iostream>

namespace {

// Prints 100 * num / den with two decimals, "?" when den is 0.
void write_ratio(std::ostream& os, double num, double den) {
  // Without this test an empty count would print as nan or inf; callers add the percent sign
  // themselves.
  if (den == 0)
    os << "?";
  else
    os << std::fixed << std::setprecision(2) << 100.0 * num / den;
}

}  // namespace

// The node and time arrays and the pawn-hash counters are not summed here: write_stats takes the
// helpers' nodes from helper_nodes_total instead.
void Search_Statistics::add(const Search_Statistics& o) {
  tt_hits += o.tt_hits;
  tt_misses += o.tt_misses;
  tt_stores += o.tt_stores;
  tt_collisions += o.tt_collisions;
  asp_count += o.asp_count;
  dlt_count += o.dlt_count;
  ext_count += o.ext_count;
  xft_count += o.xft_count;
  fut_count += o.fut_count;
  lmr_count += o.lmr_count;
  null_count += o.null_count;
  rzr_count += o.rzr_count;
  for (int j = 0; j < 10; ++j) {
    pv_hist[j] += o.pv_hist[j];
    qpv_hist[j] += o.qpv_hist[j];
  }
}

void Thinking_Output::print_header(const Board& b) const {
  if (!post || form == UCI_OUTPUT) return;
  std::cout << b.to_fen() << "\n";
  if (form == XBOARD_OUTPUT)
    std::cout << "Ply    Eval    Time     Nodes   Principal Variation\n";
  else
    std::cout << "Ply    Eval    Time     Nodes    QNodes   Principal Variation\n";
}

void Thinking_Output::write_post(std::ostream& os, const Board& b, int depth, Score score,
                                 const Move_Vector& pv, uint64_t node_count,
                                 uint64_t qnode_count, int64_t elapsed_ms) const {
  const bool xboard = form == XBOARD_OUTPUT;
  os << std::right << std::setw(3) << depth;
  if (is_mate_score(score) && xboard) {
    // The protocol's number for a mate: 100000 + N for a mate in N moves,
    // -100000 - N for being mated in N.
    const int n = mate_in_moves(score);
    // n is negative when being mated, so adding it moves away from zero: n = 3 gives 100003, n =
    // -3 gives -100003.
    os << std::setw(8) << (n > 0 ? 100000 + n : -100000 + n);
  } else if (is_mate_score(score)) {
    // The widths 2 + 4 + 2 fill the same eight columns as a plain score. The number is the raw
    // distance to MATE, not converted to moves: a score of MATE - 5 prints as " +Mate 5".
    os << std::setw(2) << (score > 0 ? "+" : "-") << std::setw(4) << "Mate" << std::setw(2)
       << (MATE - std::abs(int(score)));
  } else {
    os << std::setw(8) << score;
  }
  // Seconds for the console, hundredths for XBoard: 1234 ms prints as 1.23 or as 123.
  const double t = double(elapsed_ms) * 0.001;
  if (xboard)
    os << std::fixed << std::setprecision(0) << std::setw(8) << t * 100;
  else
    os << std::fixed << std::setprecision(2) << std::setw(8) << t;
  if (xboard)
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
    // The SAN text must be made before the move is applied, as it describes the move from the
    // position before it.
    os << copy.to_san(m) << " ";
    copy.apply(m);
  }
  os << "\n";
}

// r.pv must not be null. The post line gets the iteration's own nodes and time, the UCI line those
// of the whole search.
void Thinking_Output::print_post(const Board& b, const Iteration_Report& r) const {
  if (form == UCI_OUTPUT) {
    write_uci_info(std::cout, b, r);
    return;
  }
  if (!post) return;
  write_post(std::cout, b, r.depth, r.score, *r.pv, r.nodes, r.qnodes, r.iteration_ms);
}

void Thinking_Output::write_stats(std::ostream& os, const Search_Statistics& s) const {
  os << "\n";
  const uint64_t* hists[2] = {s.pv_hist, s.qpv_hist};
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
  // Hits as a share of all probes: 30 hits and 10 misses give 75.00. Collisions below are a share
  // of the stores.
  write_ratio(os, double(s.tt_hits), double(s.tt_hits) + double(s.tt_misses));
  os << "%, coll rate ";
  write_ratio(os, double(s.tt_collisions), double(s.tt_stores));
  os << "%, ph hit ";
  write_ratio(os, double(s.ph_hits), double(s.ph_hits) + double(s.ph_misses));
  os << "%, ph coll ";
  write_ratio(os, double(s.ph_collisions), double(s.ph_stores));
  os << "%, asp: " << s.asp_count << "\n";
  os << "null: " << s.null_count << ", ext: " << s.ext_count << " rzr: " << s.rzr_count
     << ", fut: " << s.fut_count << ", xft: " << s.xft_count << ", lmr: " << s.lmr_count << "\n";
  // Nodes per millisecond equal thousands per second: 3000000 nodes in 1500 ms are 2000.00 knps.
  // The helpers add nodes but no time.
  uint64_t n = s.helper_nodes_total, t = 0;
  for (int i = 0; i < 256; ++i) {
    n += s.nodes_by_depth[i];
    t += s.time_by_depth[i];
  }
  os << "dlt: " << s.dlt_count;
  if (t == 0)
    os << "? knps.";
  else
    os << ", " << std::fixed << std::setprecision(2) << double(n) / double(t) << " knps.";
  os << "\n";
}

void Thinking_Output::print_stats(const Search_Statistics& s) const {
  if (post && form != UCI_OUTPUT) write_stats(std::cout, s);
}

void Thinking_Output::write_uci_info(std::ostream& os, const Board& b, const Iteration_Report& r) {
  const uint64_t n = r.search_nodes;
  const int64_t ms = std::max<int64_t>(0, r.search_ms);
  const Move_Vector& pv = *r.pv;
  // The depth shown as seldepth is at least the nominal one: depth 10 with a variation of 14 moves
  // gives 14.
  os << "info depth " << r.depth << " seldepth " << std::max<int>(r.depth, pv.count);
  if (r.multipv > 0) os << " multipv " << r.multipv;
  if (is_mate_score(r.score))
    os << " score mate " << mate_in_moves(r.score);
  else
    os << " score cp " << r.score;
  if (*r.bound) os << " " << r.bound;
  // Counting at least 1 ms avoids a division by zero: 500 nodes in 0 ms give 500000 nps.
  os << " nodes " << n << " nps " << n * 1000 / uint64_t(std::max<int64_t>(ms, 1)) << " time "
     << ms << " hashfull " << r.hashfull;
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

void Thinking_Output::report_window_fail(const Board& b, const Iteration_Report& r) const {
  if (form == UCI_OUTPUT) write_uci_info(std::cout, b, r);
}

void Thinking_Output::report_ponder_hit(int64_t ponder_ms) const {
  std::cout << "ponder hit: " << ponder_ms << "\n";
}

// Thinking output: what the search tells the user or the interface about
// its work, in the form of the protocol in use.  The search hands over what
// it knows (the position, each iteration's depth, score, bound, principal
// variation, node counts and times, and at the end its statistics); the
// console, XBoard and UCI forms are written here.  The session and the UCI
// layer choose the form when the protocol is set.
#ifndef TREVLIN_THINKING_H
#define TREVLIN_THINKING_H

#include <cstdint>
#include <iosfwd>

#include "board.h"
#include "common.h"
#include "move.h"

// The forms, numbered as Session::output_mode.
enum Output_Form { CONSOLE_OUTPUT = 0, XBOARD_OUTPUT = 2, UCI_OUTPUT = 3 };

// The counters of one search, every thread's once the helpers have joined.
// The pawn-hash counters count since the program started; the engine fills
// them in for the output.
struct Search_Statistics {
  uint64_t tt_hits = 0, tt_misses = 0, tt_stores = 0, tt_collisions = 0;
  uint64_t asp_count = 0, dlt_count = 0, ext_count = 0, xft_count = 0, fut_count = 0,
           lmr_count = 0, null_count = 0, rzr_count = 0;
  // How many moves a node of the main search or the quiescence search
  // tried: 1 .. 9, the last slot for 10 or more.
  uint64_t pv_hist[10] = {};
  uint64_t qpv_hist[10] = {};
  // The nodes and milliseconds of each finished iteration, by depth.
  uint64_t nodes_by_depth[256] = {};
  uint64_t time_by_depth[256] = {};
  // The helpers' nodes of their finished iterations.
  uint64_t helper_nodes_total = 0;
  uint64_t ph_hits = 0, ph_misses = 0, ph_stores = 0, ph_collisions = 0;
  // The main thread's iterations: the deepest one finished, how many were
  // taken over from a helper (and of those, how many the main thread had
  // not begun to search), and how often the best move changed from one
  // iteration to the next, and whether the deepest came from a helper.  Not
  // summed over helpers.
  int depth_reached = 0;
  bool deepest_taken_over = false;
  uint64_t takeovers = 0, takeovers_unsearched = 0, move_changes = 0;

  // Adds a helper's table and pruning counters and histograms.
  void add(const Search_Statistics& o);
};

// One iteration (or a failed aspiration window) as the search reports it.
struct Iteration_Report {
  int depth = 0;
  Score score = 0;
  const Move_Vector* pv = nullptr;
  // "" for an exact score, else "lowerbound" or "upperbound".
  const char* bound = "";
  // The line's number in a MultiPV search; 0 when the search has one.
  int multipv = 0;
  // The iteration's own nodes (every thread's) and time.
  uint64_t nodes = 0, qnodes = 0;
  int64_t iteration_ms = 0;
  // The whole search's nodes and time, and the table's use in per mille.
  uint64_t search_nodes = 0;
  int64_t search_ms = 0;
  int hashfull = 0;
};

class Thinking_Output {
 public:
  Output_Form form = CONSOLE_OUTPUT;
  // Whether the console and XBoard forms print (the UCI form always does).
  bool post = true;

  // The position and the column heads, before the first iteration.
  void print_header(const Board& b) const;
  // The post line (or UCI info line) of a finished iteration.
  void print_post(const Board& b, const Iteration_Report& r) const;
  // The statistics block at the end of a search.
  void print_stats(const Search_Statistics& s) const;
  // An aspiration window that failed: an info line in the UCI form.
  void report_window_fail(const Board& b, const Iteration_Report& r) const;
  // A search answered from the last ponder search.
  void report_ponder_hit(int64_t ponder_ms) const;

  // The post line for an iteration that took `elapsed_ms`.
  void write_post(std::ostream& os, const Board& b, int depth, Score score, const Move_Vector& pv,
                  uint64_t node_count, uint64_t qnode_count, int64_t elapsed_ms) const;
  void write_stats(std::ostream& os, const Search_Statistics& s) const;
  // The UCI form of a thinking line.
  static void write_uci_info(std::ostream& os, const Board& b, const Iteration_Report& r);
};

#endif

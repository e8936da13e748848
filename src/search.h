// The search engine: iterative deepening over a principal-variation
// alpha-beta search with quiescence, the principal variation, pondering
// and searches under stated limits.  The engine's driver is in search.cpp,
// the classic search in classic_search.cpp and the Modern style's in
// modern_search.h.  Its parts stand in files of their own: the move
// ordering in ordering.h, the repetition map in repetition.h, the clock and
// every time allotment in timeman.h, the thinking output in thinking.h, the
// shared table in tt.h, the helper threads of a parallel search and their
// node marks in thread.h and the strength limit in strength.h.
#ifndef TREVLIN_SEARCH_H
#define TREVLIN_SEARCH_H

#include <atomic>
#include <cstdint>
#include <memory>

#include "board.h"
#include "common.h"
#include "eval.h"
#include "move.h"
#include "ordering.h"
#include "repetition.h"
#include "strength.h"
#include "thinking.h"
#include "thread.h"
#include "timeman.h"
#include "tt.h"

class Modern_Search;

// The engine's two ways of searching: the classic search (the default)
// and the Modern style's (modern_search.h), with its own evaluation.
enum class Search_Style { CLASSIC, MODERN };

// The most principal variations a search reports (MultiPV).
const int MAX_MULTIPV = 64;

// Move lists kept for the quiescence plies below one main-search node.
const int QS_MAX_PLY = 64;

// The limits of a search that a protocol states in full (a UCI go, an
// analysis): every field off by default.
struct Search_Limits {
  int depth = MAX_PLY;     // iterations
  uint64_t nodes = 0;      // 0: no node limit
  int mate = 0;            // stop at a mate in at most this many moves; 0: no
  int64_t soft_ms = -1;    // no new iteration after this long; -1: none
  int64_t hard_ms = -1;    // the search ends here; -1: none
  Move_Vector root_moves;  // the only root moves to search; empty: all
};

class Thread_Pool;

// One search thread's engine.  The program's engine (Session::engine) is the
// main thread's: it owns the transposition table, the clock and the output,
// and, with more than one thread, the helper threads' engines (Thread_Pool),
// which share its table and have everything else of their own.
class Search_Engine {
 public:
  // Transposition table: the main engine's own, or the one it shares.
  std::unique_ptr<Transposition_Table> own_tt;
  Transposition_Table* tt = nullptr;

  // Repetition map: game record plus the line being searched.
  Repetition_Table rt;
  // Move ordering tables: killers, history, mate history.
  Move_Ordering ordering;
  // The style of the search (set_style) and the Modern search with its
  // tables, made when the style is first chosen.
  Search_Style style = Search_Style::CLASSIC;
  std::unique_ptr<Modern_Search> modern;

  // This thread's pawn hash: the process-wide one for the main engine.
  Pawn_Table* pawns = &pawn_table;

  // Threads.  The helper threads of the main engine (none with one thread);
  // for a helper, the main thread's signal that ends its search, and its
  // node counts so far, published for the main thread's output.
  std::unique_ptr<Thread_Pool> threads;
  const std::atomic<bool>* stop_signal = nullptr;
  Thread_Pool* pool = nullptr;  // a helper's pool, where it offers its iterations
  // The marks this engine holds on the threads' shared marks of their
  // current nodes, while it searches beside other threads.
  Node_Marks marks;
  std::atomic<uint64_t> published_nodes{0}, published_qnodes{0};
  uint64_t finished_nodes = 0, finished_qnodes = 0;  // of the helper's finished iterations

  // The last ponder search.
  Board ponder_board;
  int64_t ponder_time = 0;  // start of the last ponder, then its length (ms)
  Score ponder_score = 0;
  Move_Vector ponder_pv;

  // Time control, and whether the last search was cut short.
  Clock clock;
  bool interrupted = false;
  // With pondering on, every search starts from clean ordering tables.
  bool ponder_on = false;
  // How many best root moves each iteration finds, each with its line
  // (1: the principal variation alone); changed between searches only.
  // The lines of the last iteration with more than one, best first.
  int multipv = 1;
  struct Root_Line {
    Score score = 0;
    Move_Vector pv;
  };
  Root_Line lines[MAX_MULTIPV];
  int line_count = 0;
  // The strength limit (off by default); changed between searches only.
  // The root moves it sees in the current search (empty: all).
  Strength_Limit strength;
  Move_Vector strength_roots;
  // The thinking output (only the main thread's prints).  The UCI lines
  // the current search has printed last from the root printed_root, one
  // for each first move.
  Thinking_Output output;
  mutable hash_t printed_root = 0;
  mutable Move_Vector printed[MAX_MULTIPV];
  mutable int printed_count = 0;
  // The periodic check runs when the node count is a multiple of
  // check_mask + 1.
  uint64_t check_mask = 0xFFFF;

  // Statistics.
  int64_t iteration_start = 0;
  uint64_t qnodes = 0, nodes = 0;
  Search_Statistics stats;
  // The helpers' published counts at the start of the iteration (for the
  // post line).
  uint64_t helper_nodes_base = 0, helper_qnodes_base = 0;

  // The move being searched at each ply of the current line.
  Move line_moves[MAX_PLY];

  // Scratch move lists of the search, one per ply.
  Move_Vector move_stack[MAX_PLY];
  Search_Order order_stack[MAX_PLY];
  Move_Vector child_pv_stack[MAX_PLY];
  Move_Vector null_pv_stack[MAX_PLY];
  Move_Vector qmove_stack[QS_MAX_PLY];

  // A search under Search_Limits (search_limited) instead of the time
  // control fields; `limited` is true while one runs.
  Search_Limits limits;
  bool limited = false;
  // The depth of the last iteration that finished in the current search.
  int completed_depth = 0;
  // The main thread's current iteration, and whether the periodic check
  // ended it because a helper has finished one at least as deep.
  int iteration_depth = 0;
  bool overtaken = false;
  // When set, asked at every periodic check instead of the pending-input
  // test; true ends the search.  It may read lines and change `limits`.
  bool (*input_hook)() = nullptr;

  Search_Engine();
  // A helper thread's engine, sharing the main engine's table.
  Search_Engine(Transposition_Table& shared, Pawn_Table& own_pawns);
  ~Search_Engine();
  Search_Engine(const Search_Engine&) = delete;
  Search_Engine& operator=(const Search_Engine&) = delete;

  // Back to the values of construction (NEW, the EPD runner); the table is
  // cleared in place.
  void reset();

  // Searches b to at most `depth` plies and leaves the principal variation
  // in pv.  pv always holds a legal move when b has one.
  Score compute_pv(const Board& b, int depth, Move_Vector& pv);
  // Searches b without time limit until input arrives; the result serves a
  // later search of the same position (a ponder hit).
  void ponder(const Board& b);
  // Searches b under l (no time control fields, no ponder result) and
  // leaves the principal variation in pv; it holds a legal move (one of
  // l.root_moves when given) whenever b has one.
  Score search_limited(const Board& b, const Search_Limits& l, Move_Vector& pv);
  // Nodes of the current search, all iterations.
  uint64_t search_nodes() const;
  // Per mille of the transposition table in use (a sample of its slots).
  int hashfull() const;
  // A table of the largest power-of-two number of entries that fits in
  // `bytes` (at least one); false, keeping the old table, if it cannot be
  // allocated.  The new table is empty.
  bool resize_tt(uint64_t bytes);

  // Changes the style between searches, with the helpers', and clears the
  // table (its entries are in the form of the style that wrote them);
  // false, changing nothing, when the Modern tables cannot be allocated.
  bool set_style(Search_Style s);
  // This engine's style without touching the table (a helper taking the
  // main engine's); false when the Modern tables cannot be allocated.
  bool use_style(Search_Style s);
  bool modern_style() const { return style == Search_Style::MODERN; }

  // Search threads, counting the main one: 1 .. MAX_THREADS.  Changed only
  // between searches; false (and nothing changes) for a count out of range
  // or when the memory for the helpers' tables is not there.
  int thread_count() const;
  bool set_thread_count(int n);
  // A helper thread's search: iterative deepening of b (depths varied by
  // the helper's number), no output, until the stop signal.  It does not
  // stop at the main thread's last depth: until the main thread is done,
  // deeper results still help it.
  void helper_search(const Board& b, int helper_index, bool fresh_tables);

  // Time control: the clock's allotment for a new search.
  void new_deadline();
  // Throws the int 1 when the deadline has passed or input is waiting.
  void check_for_interrupt();
  // Whether waiting input ends the search (the input hook when set).
  bool input_interrupts();
  // After an iteration of a limited search: whether the limits end it.
  bool limits_end_search(int depth, Score score);
  bool root_move_allowed(const Move& m) const;
  // The only root moves to search: the limits' when given, else those a
  // limited strength sees; nullptr: all.
  const Move_Vector* root_set() const;

  // Thinking output: what the search knows, handed to `output`.
  void print_header(const Board& b) const;
  // `line`: the number of a MultiPV line, 0 when the search has one.
  void print_post(const Board& b, int depth, Score score, const Move_Vector& pv,
                  int line = 0) const;
  void print_stats() const;
  // An aspiration window that failed.
  void report_window_fail(const Board& b, int depth, Score v, Score lo, Score hi) const;
  // The statistics with the pawn hashes' counters, every thread's.
  Search_Statistics statistics() const;

  // Driver.
  Score new_search(const Board& b, int depth, Move_Vector& pv);
  Score iterative_deepening(const Board& b, int depth, Move_Vector& pv);
  // One iteration in the engine's style: search_root or
  // search_root_lines, or the Modern search's iteration.
  Score search_iteration(const Board& b, int depth, Move_Vector& pv, Score previous);
  Score search_root(const Board& b, int depth, Move_Vector& pv, Score previous);
  // An iteration of a MultiPV search: up to `multipv` lines, each the best
  // line of the root moves the lines before it do not begin with; pv is
  // the best of them.
  Score search_root_lines(const Board& b, int depth, Move_Vector& pv, Score previous);
  int compute_extension(const Board& b, const Move& m, int ply);
  void extend_pv(const Board& b, Move_Vector& pv, int length);
  // pv lengthened from the table as a printed UCI line is (to the depth or
  // 10 moves, never back to a position the line has reached).
  void whole_line(const Board& b, Move_Vector& pv, int depth) const;

  // Alpha-beta and quiescence.
  Score search_with_memory(const Board& b, int depth, int ply, Move_Vector& pv, Score alpha,
                           Score beta, bool allow_null);
  Score search(const Board& b, int depth, int ply, Move_Vector& pv, Score alpha, Score beta,
               bool allow_null);
  Score quiesce(const Board& b, Score alpha, Score beta);
  Score quiesce_at(const Board& b, Score alpha, Score beta, int qply);

  // Transposition table.
  void tt_clear();
  // The table's slot for h, as stored (TT_Entry::key 0 when empty).
  TT_Entry tt_entry(hash_t h) const { return tt->read(h); }
  void tt_update(const Board& b, int32_t depth, int32_t ply, const Move_Vector& pv, Score score,
                 int32_t alpha, int32_t beta);
  void tt_store_root(const Board& b, const Move& m, Score score, int depth);
  Move tt_move(const Board& b);

  // Move ordering: the ordering's sort with the table's move and the move
  // before.
  void order_moves(const Board& b, int ply, Move_Vector& moves);

 private:
  void reset_statistics();
  // The root search over every allowed move (a full window) but those
  // that begin the first `skip_lines` lines.
  Score search_root_moves(const Board& b, int depth, Move_Vector& pv, int skip_lines);
  // What the output is told of an iteration of the whole search.
  Iteration_Report report(int depth, Score score, const Move_Vector& pv) const;
  // Adds the joined helpers' statistics to this engine's.
  void add_helper_statistics();
  // The best-ordered legal move of b, NULL_MOVE when b has none.
  Move fallback_move(const Board& b);
};

#endif

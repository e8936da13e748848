// The search engine: iterative deepening over a principal-variation
// alpha-beta search with a transposition table, a repetition map, move
// ordering (exchange evaluation, killers, history), time control and the
// thinking output.  The shared table is in tt.h, the helper threads of a
// parallel search in thread.h, the time control in timeman.cpp.
#ifndef TREVLIN_SEARCH_H
#define TREVLIN_SEARCH_H

#include <boost/unordered_map.hpp>
#include <atomic>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <new>
#include <utility>

#include "board.h"
#include "common.h"
#include "eval.h"
#include "move.h"
#include "timeman.h"
#include "tt.h"

// The repetition map hashes the Zobrist key as it is: it is random already.
struct Identity_Hash {
  size_t operator()(hash_t h) const { return size_t(h); }
};

// Map nodes are taken from and given back to a free list of the engine
// that owns the map, so that pushing and popping positions during the search
// does not go to the heap once the list holds as many nodes as the longest
// line needed.  Each search thread has its own engine, map and list; a list
// is only ever used by its engine's thread.
struct Node_Pool {
  struct Free_Node {
    Free_Node* next;
  };
  Free_Node* free_list = nullptr;
  size_t node_size = 0;  // the size of the blocks on the list, 0 before the first

  Node_Pool() = default;
  Node_Pool(const Node_Pool&) = delete;
  Node_Pool& operator=(const Node_Pool&) = delete;
  ~Node_Pool() {
    while (free_list) {
      Free_Node* f = free_list;
      free_list = f->next;
      ::operator delete(f);
    }
  }
};

template <class T>
struct Recycling_Allocator {
  typedef T value_type;
  Node_Pool* pool = nullptr;  // none: every block comes from the heap

  Recycling_Allocator() = default;
  explicit Recycling_Allocator(Node_Pool* p) : pool(p) {}
  template <class U>
  Recycling_Allocator(const Recycling_Allocator<U>& o) : pool(o.pool) {}

  T* allocate(size_t n) {
    if (recycles(n) && pool->free_list) {
      Node_Pool::Free_Node* f = pool->free_list;
      pool->free_list = f->next;
      return reinterpret_cast<T*>(f);
    }
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) {
    if (recycles(n)) {
      Node_Pool::Free_Node* f = reinterpret_cast<Node_Pool::Free_Node*>(p);
      f->next = pool->free_list;
      pool->free_list = f;
      return;
    }
    ::operator delete(p);
  }

 private:
  // Single blocks of the one size the pool keeps (the first that came).
  bool recycles(size_t n) const {
    if (!pool || n != 1 || sizeof(T) < sizeof(Node_Pool::Free_Node) ||
        alignof(T) > alignof(std::max_align_t))
      return false;
    if (pool->node_size == 0) pool->node_size = sizeof(T);
    return pool->node_size == sizeof(T);
  }
};
template <class T, class U>
bool operator==(const Recycling_Allocator<T>& a, const Recycling_Allocator<U>& b) {
  return a.pool == b.pool;
}
template <class T, class U>
bool operator!=(const Recycling_Allocator<T>& a, const Recycling_Allocator<U>& b) {
  return a.pool != b.pool;
}

typedef boost::unordered_map<hash_t, int, Identity_Hash, std::equal_to<hash_t>,
                             Recycling_Allocator<std::pair<const hash_t, int>>>
    Repetition_Map;

// The per-ply tables hold plies 0 .. MAX_PLY - 1.
const int MAX_PLY = 256;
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

// Makes a capture on b only as far as attack detection needs it (the
// bitboards and the side to move); used by the exchange evaluation.
void apply_fast_capture(Board& b, const Move& m);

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
  uint64_t tt_hits = 0, tt_misses = 0, tt_stores = 0, tt_collisions = 0;

  // Repetition map: game record plus the line being searched.
  Node_Pool rt_pool;
  Repetition_Map rt{0, Identity_Hash(), std::equal_to<hash_t>(),
                    Recycling_Allocator<std::pair<const hash_t, int>>(&rt_pool)};

  // This thread's pawn hash: the process-wide one for the main engine.
  Pawn_Table* pawns = &pawn_table;

  // Threads.  The helper threads of the main engine (none with one thread);
  // for a helper, the main thread's signal that ends its search, and its
  // node counts so far, published for the main thread's output.
  std::unique_ptr<Thread_Pool> threads;
  const std::atomic<bool>* stop_signal = nullptr;
  Thread_Pool* pool = nullptr;  // a helper's pool, where it offers its iterations
  std::atomic<uint64_t> published_nodes{0}, published_qnodes{0};
  uint64_t finished_nodes = 0, finished_qnodes = 0;  // of the helper's finished iterations

  // The last ponder search.
  Board ponder_board;
  int64_t ponder_time = 0;  // start of the last ponder, then its length (ms)
  Score ponder_score = 0;
  Move_Vector ponder_pv;

  // Time control.
  int32_t mode = EXACT;
  int32_t moves_ptc = -1, time_ptc = -1, increment = -1, fixed_time = -1, fixed_depth = -1,
          time_remaining = -1, moves_remaining = -1;
  int64_t time_allocated = 1, search_start = 0, deadline = -1;
  bool interrupted = false;
  bool post = true;
  // The periodic check runs when the node count is a multiple of
  // check_mask + 1.
  uint64_t check_mask = 0xFFFF;

  // Statistics.
  int64_t iteration_start = 0;
  uint64_t qnodes = 0, nodes = 0;
  uint64_t nodes_by_depth[256] = {};
  uint64_t time_by_depth[256] = {};
  uint64_t pv_hist[10] = {};
  uint64_t qpv_hist[10] = {};
  uint64_t asp_count = 0, dlt_count = 0, ext_count = 0, xft_count = 0, fut_count = 0, lmr_count = 0,
           null_count = 0, rzr_count = 0;
  // The helpers' nodes: published counts at the start of the iteration
  // (for the post line) and their whole search (for the statistics).
  uint64_t helper_nodes_base = 0, helper_qnodes_base = 0, helper_nodes_total = 0;

  // The move being searched at each ply of the current line.
  Move line_moves[MAX_PLY];
  // The keys of the positions on the line being searched, pushed and
  // popped by search_with_memory (a null move's child adds one at the same
  // ply); the repetition map holds the game before the search.
  hash_t line_keys[2 * MAX_PLY + 2];
  int line_length = 0;

  // Move ordering tables.
  uint64_t history[64][64] = {};
  uint64_t history_max = 0;
  uint64_t mate_history[64][64] = {};
  uint64_t mate_history_max = 0;
  Move killers[MAX_PLY];
  Move killers2[MAX_PLY];
  Move mate_killers[MAX_PLY];

  // Scratch move lists of the search, one per ply.
  Move_Vector move_stack[MAX_PLY];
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

  // Repetition map.
  void rt_push(const Board& b);
  void rt_pop(const Board& b);
  int rt_count(const Board& b) const;
  bool is_triple_rep(const Board& b) const;
  // rt_count of b plus its occurrences on the line being searched.
  int repetitions(const Board& b) const;

  // Time control.
  void set_fixed_time(int ms);
  void set_level(int moves, int time_ms, int inc);
  void set_time_remaining(int ms);
  void set_fixed_depth(int depth);
  void new_deadline();
  // Throws the int 1 when the deadline has passed or input is waiting.
  void check_for_interrupt();
  // Whether waiting input ends the search (the input hook when set).
  bool input_interrupts();
  // After an iteration of a limited search: whether the limits end it.
  bool limits_end_search(int depth, Score score);
  bool root_move_allowed(const Move& m) const;

  // Thinking output on standard output.
  void print_header(const Board& b) const;
  void print_post(const Board& b, int depth, Score score, const Move_Vector& pv) const;
  void print_stats() const;
  // The post line for an iteration that took `elapsed_ms`.
  static void write_post(std::ostream& os, const Board& b, int depth, Score score,
                         const Move_Vector& pv, uint64_t node_count, uint64_t qnode_count,
                         int64_t elapsed_ms);
  void write_stats(std::ostream& os) const;
  // The UCI form of a thinking line; bound is "", "lowerbound" or
  // "upperbound".
  void write_uci_info(std::ostream& os, int depth, Score score, const Move_Vector& pv,
                      const Board& b, const char* bound) const;
  // An aspiration window that failed, in the UCI form.
  void report_window_fail(const Board& b, int depth, Score v, Score lo, Score hi) const;

  // Driver.
  Score new_search(const Board& b, int depth, Move_Vector& pv);
  Score iterative_deepening(const Board& b, int depth, Move_Vector& pv);
  Score search_root(const Board& b, int depth, Move_Vector& pv, Score previous);
  int compute_extension(const Board& b, const Move& m, int ply);
  void extend_pv(const Board& b, Move_Vector& pv, int length);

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
  // Mate scores between the root's and the node's point of view.
  static Score score_to_tt(Score s, int ply);
  static Score score_from_tt(Score s, int ply);

  // Move ordering.
  Score see_inner(Board& b, const Move& m) const;
  // The same exchange value as see_inner on a copy of b, worked out on
  // local bitboards (b is neither copied nor changed).
  Score see(const Board& b, const Move& m) const;
  void order_moves(const Board& b, int ply, Move_Vector& moves);
  void collect_fail_high(int ply, const Move& m, Score score, int i);
  void update_history(int depth, int ply, const Move& m, Score score);
  void age_tables();
  void clear_ordering_tables();

 private:
  void reset_statistics();
  // Adds the joined helpers' statistics to this engine's.
  void add_helper_statistics();
  // The best-ordered legal move of b, NULL_MOVE when b has none.
  Move fallback_move(const Board& b);
};

// The ordering's stable sort of the moves by score, best first: a move
// passes another only with a strictly greater score, so ties keep the list
// order.  scores[i] is the score of moves.move[i], between -2^23 and 2^23.
void sort_by_score(Move_Vector& moves, const int* scores);

// The quiescence search's order of its captures and promotions: by score,
// best first, ties in list order (a stable sort), leaving out the moves
// that score below 0.  A capture scores its exchange value, an en-passant
// capture 100, a promotion to a queen 875, another promotion 0.  The
// exchange value of a capture is worked out only when the capture could be
// next, that is when the value of its victim (never below the exchange
// value) is not below the other moves' scores or bounds: a cut-off leaves
// the weaker captures unworked.
class Quiescence_Order {
 public:
  Quiescence_Order(const Search_Engine& engine, const Board& b, const Move_Vector& moves)
      : engine(engine), b(b), moves(moves), n(moves.count), left(n) {
    for (unsigned k = 0; k < n; ++k) {
      const Move m = moves.move[k];
      if (m.en_passant) {
        keys[k] = 100;
        exact[k] = true;
      } else if (m.is_capture()) {
        keys[k] = value(Kind(m.capture));
        exact[k] = false;
      } else {
        keys[k] = m.promote == QUEEN ? 875 : 0;
        exact[k] = true;
      }
    }
    if (left) candidate = first_highest();
  }

  // The place in the list of the next move, or -1 when no move is left.
  int next() {
    if (!left) return -1;
    while (!exact[candidate]) {
      keys[candidate] = engine.see(b, moves.move[candidate]);
      exact[candidate] = true;
      candidate = first_highest();
    }
    if (keys[candidate] < 0) {
      left = 0;
      return -1;
    }
    const unsigned k = candidate;
    keys[k] = TAKEN;
    if (--left) candidate = first_highest();
    return int(k);
  }
  // The move next() is likely to give (the move it gives unless a capture
  // before it turns out weaker); valid while a move is left.
  const Move& likely_next() const { return moves.move[candidate]; }
  bool empty() const { return left == 0; }

 private:
  static const int TAKEN = INT32_MIN;
  unsigned first_highest() const {
    unsigned j = 0;
    int best = keys[0];
    for (unsigned k = 1; k < n; ++k)
      if (keys[k] > best) {
        best = keys[k];
        j = k;
      }
    return j;
  }

  const Search_Engine& engine;
  const Board& b;
  const Move_Vector& moves;
  const unsigned n;
  unsigned left;
  unsigned candidate = 0;
  int keys[256];
  bool exact[256];
};

// The number of moves to the mate a mate score announces: positive when the
// side to move mates, negative when it is mated.
inline int mate_in_moves(int score) {
  const int plies = MATE - (score < 0 ? -score : score);
  return score > 0 ? (plies + 1) / 2 : -((plies + 1) / 2);
}

// The generated move of b equal to m if it is legal there, else NULL_MOVE.
Move legal_move_like(const Board& b, const Move& m);

#endif

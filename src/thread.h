// The helper threads of a parallel search.  With N threads, the main thread
// and N - 1 helpers search the same root at once; they share only the
// transposition table, and each helper has its own engine (board copies,
// repetition map, killers, history, pawn hash, statistics).  What a helper
// finds reaches the main thread through the table alone: the main thread
// keeps the clock, prints the thinking output and decides the move.
//
// The helpers' threads live for one search: start() launches them and
// stop() raises the stop signal and joins every one, so no thread runs
// between searches.
#ifndef TREVLIN_THREAD_H
#define TREVLIN_THREAD_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board.h"
#include "eval.h"
#include "move.h"

class Search_Engine;
enum class Search_Style;

// Marks of the nodes near the root that some thread is searching now, so
// that another thread reaching the same node searches its late moves less
// deeply and goes on to other work sooner.  A mark is a hint: two threads
// may race for a slot, and then one of them leaves no mark.
struct Search_Marks {
  static const int SIZE = 1024;
  struct alignas(16) Slot {
    std::atomic<const void*> owner{nullptr};  // the engine searching the node
    std::atomic<uint64_t> key{0};
  };
  Slot slots[SIZE];
};

// The marks one search thread holds, by ply: while it searches beside other
// threads (attach), its nodes at the first MARKED_PLIES plies take a free
// slot until they are done.
class Node_Marks {
 public:
  static const int MARKED_PLIES = 8;

  void attach(Search_Marks* shared) { marks = shared; }
  // Lifts every mark and searches alone from now on.
  void detach() {
    release_all();
    marks = nullptr;
  }
  bool active() const { return marks != nullptr; }

  // Marks the node `key` at `ply` (below MARKED_PLIES) as owner's when its
  // slot is free; whether another thread is searching that node now.
  bool mark(const void* owner, uint64_t key, int ply) {
    Search_Marks::Slot& slot = marks->slots[key & (Search_Marks::SIZE - 1)];
    const void* holder = slot.owner.load(std::memory_order_relaxed);
    if (holder == nullptr) {
      slot.owner.store(owner, std::memory_order_relaxed);
      slot.key.store(key, std::memory_order_relaxed);
      held[ply] = &slot.owner;
      return false;
    }
    return holder != owner && slot.key.load(std::memory_order_relaxed) == key;
  }
  // Lifts the mark held at `ply`, if any (at the end of the node).
  void lift(int ply) {
    if (!held[ply]) return;
    held[ply]->store(nullptr, std::memory_order_relaxed);
    held[ply] = nullptr;
  }
  // Lifts every mark held (after a stop, nodes are left without reaching
  // their end).
  void release_all() {
    for (int ply = 0; ply < MARKED_PLIES; ++ply) lift(ply);
  }

 private:
  Search_Marks* marks = nullptr;
  std::atomic<const void*>* held[MARKED_PLIES] = {};
};

// Threads of one search, the main thread included.
const int MAX_THREADS = 64;
// The most threads a search may have on this platform: MAX_THREADS, or
// fewer where the platform runs fewer (the web build without shared
// memory runs one).
int max_threads();
// A helper's pawn hash: 2^16 entries (the score cached under a key depends
// on the key only, so a smaller table changes the speed, not the result).
const int HELPER_PAWN_TABLE_BITS = 16;

class Thread_Pool {
 public:
  // The helpers' engines and tables; throws std::bad_alloc.
  Thread_Pool(Search_Engine& main, int helper_count);
  ~Thread_Pool();
  Thread_Pool(const Thread_Pool&) = delete;
  Thread_Pool& operator=(const Thread_Pool&) = delete;

  int helper_count() const { return int(helpers.size()); }
  // The helpers of the last start() that got a thread (all but on a system
  // out of threads); only their statistics belong to the last search.
  int started_count() const { return started; }
  // Whether helpers were started and not yet stopped.
  bool running() const { return !threads.empty(); }
  const Search_Engine& helper(int i) const { return *helpers[size_t(i)]; }

  // Starts every helper on b with a copy of the
  // main engine's repetition map.  Called by the main thread before its own
  // iterations, of at most max_depth; a helper whose thread cannot be made
  // is left out.
  void start(const Board& b, bool fresh_tables, int max_depth);
  // A search without the helpers: nothing of the last one's results and
  // counts is left for the main thread to read.
  void start_none();
  // Ends the helpers' searches and waits for all of them.
  void stop();
  // Every helper's style (Search_Engine::use_style); false when one of
  // them has no memory for its tables.
  bool use_style(Search_Style s);
  // The ordering tables and statistics of every helper back to nothing
  // (NEW, the EPD runner).
  void reset();

  // Node counts published by the running helpers (exact after stop()).
  uint64_t nodes() const;
  uint64_t qnodes() const;
  // The deepest iteration a helper has finished in this search (depth 0:
  // none yet), up to the main thread's last depth: deeper ones only reach
  // the main thread through the table, so that a search to a depth reports
  // that depth.  A helper offers each iteration it finishes with a
  // principal variation; only a deeper one than the last replaces it.
  struct Result {
    int depth = 0;
    Score score = 0;
    Move_Vector pv;
  };
  int deepest_depth() const { return deepest.load(std::memory_order_acquire); }
  Result deepest_result() const;
  void offer(int depth, Score score, const Move_Vector& pv);

  // Pawn-hash counters of the helpers' tables, summed.
  void add_pawn_counters(uint64_t& hits, uint64_t& misses, uint64_t& stores,
                         uint64_t& collisions) const;

  Search_Marks marks;

 private:
  Search_Engine& main;
  std::vector<Pawn_Table> pawn_tables;
  std::vector<std::unique_ptr<Search_Engine>> helpers;
  std::vector<std::thread> threads;
  std::atomic<bool> stop_signal{false};
  int started = 0;
  std::atomic<int> deepest{0};
  int depth_limit = 0;  // of the results taken, set by start()
  mutable std::mutex result_lock;
  Result result;  // guarded by result_lock
};

#endif

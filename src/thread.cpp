#include "thread.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "platform.h"
#include "modern_search.h"
#include "search.h"

namespace {

// Depths a helper leaves out, so that the helpers do not all search the same
// tree at the same time: helper i skips depth d when
// ((d + phase) / size) is odd, with size and phase taken from row i mod 20.
// The first helpers take every other depth, later ones runs of two, three
// and four depths, each run starting somewhere else.
const int SKIP_SIZE[20] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
const int SKIP_PHASE[20] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};

bool skips_depth(int helper_index, int depth) {
  const int row = (helper_index - 1) % 20;
  return ((depth + SKIP_PHASE[row]) / SKIP_SIZE[row]) % 2 != 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The pool

Thread_Pool::Thread_Pool(Search_Engine& m, int helper_count) : main(m) {
  pawn_tables.reserve(size_t(helper_count));
  helpers.reserve(size_t(helper_count));
  try {
    for (int i = 0; i < helper_count; ++i) {
      pawn_tables.push_back(make_pawn_table(HELPER_PAWN_TABLE_BITS));
      helpers.emplace_back(new Search_Engine(*main.tt, pawn_tables.back()));
      helpers.back()->stop_signal = &stop_signal;
      helpers.back()->pool = this;
      helpers.back()->marks.attach(&marks);
    }
  } catch (...) {
    helpers.clear();
    for (Pawn_Table& t : pawn_tables) free_pawn_table(t);
    throw;
  }
}

Thread_Pool::~Thread_Pool() {
  stop();
  helpers.clear();
  for (Pawn_Table& t : pawn_tables) free_pawn_table(t);
}

void Thread_Pool::start_none() {
  stop();
  started = 0;
  deepest.store(0, std::memory_order_relaxed);
  result = Result();
  for (auto& h : helpers) {
    h->published_nodes.store(0, std::memory_order_relaxed);
    h->published_qnodes.store(0, std::memory_order_relaxed);
    h->finished_nodes = h->finished_qnodes = 0;
  }
}

void Thread_Pool::start(const Board& b, bool fresh_tables, int max_depth) {
  start_none();
  stop_signal.store(false, std::memory_order_relaxed);
  depth_limit = max_depth;
  for (size_t i = 0; i < helpers.size(); ++i) {
    Search_Engine* h = helpers[i].get();
    const int index = int(i) + 1;
    // A search of only some root moves (UCI searchmoves) is that for every
    // thread.
    h->limited = main.limited;
    h->limits = main.limits;
    // Under a node limit each helper stops at its share; the main thread
    // stops at the limit on the sum, which the helpers cannot see.
    if (h->limited && h->limits.nodes > 0)
      h->limits.nodes = std::max<uint64_t>(1, main.limits.nodes / (helpers.size() + 1));
    if (!h->use_style(main.style)) break;  // no memory for its tables
    try {
      h->rt = main.rt;
      threads.emplace_back(
          [h, b, index, fresh_tables] { h->helper_search(b, index, fresh_tables); });
    } catch (const std::system_error&) {
      // The system has no thread (or no memory) for it: search with those
      // there are.
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
    ++started;
  }
}

void Thread_Pool::stop() {
  stop_signal.store(true, std::memory_order_relaxed);
  for (std::thread& t : threads) t.join();
  threads.clear();
}

bool Thread_Pool::use_style(Search_Style s) {
  for (auto& h : helpers)
    if (!h->use_style(s)) return false;
  return true;
}

void Thread_Pool::reset() {
  for (auto& h : helpers) h->reset();
}

Thread_Pool::Result Thread_Pool::deepest_result() const {
  std::lock_guard<std::mutex> hold(result_lock);
  return result;
}

void Thread_Pool::offer(int depth, Score score, const Move_Vector& pv) {
  if (pv.count == 0 || depth > depth_limit || depth <= deepest.load(std::memory_order_relaxed))
    return;
  std::lock_guard<std::mutex> hold(result_lock);
  if (depth <= result.depth) return;
  result.depth = depth;
  result.score = score;
  result.pv = pv;
  deepest.store(depth, std::memory_order_release);
}

uint64_t Thread_Pool::nodes() const {
  uint64_t n = 0;
  for (const auto& h : helpers) n += h->published_nodes.load(std::memory_order_relaxed);
  return n;
}

uint64_t Thread_Pool::qnodes() const {
  uint64_t n = 0;
  for (const auto& h : helpers) n += h->published_qnodes.load(std::memory_order_relaxed);
  return n;
}

void Thread_Pool::add_pawn_counters(uint64_t& hits, uint64_t& misses, uint64_t& stores,
                                    uint64_t& collisions) const {
  // Read by the main thread between searches only (the helpers are joined).
  for (const Pawn_Table& t : pawn_tables) {
    hits += t.ph_hits;
    misses += t.ph_misses;
    stores += t.ph_stores;
    collisions += t.ph_collisions;
  }
}

// ---------------------------------------------------------------------------
// The engine's side

int max_threads() {
  const int limit = platform_thread_limit();
  return limit > 0 && limit < MAX_THREADS ? limit : MAX_THREADS;
}

int Search_Engine::thread_count() const { return threads ? threads->helper_count() + 1 : 1; }

bool Search_Engine::set_thread_count(int n) {
  if (n < 1 || n > max_threads()) return false;
  if (n == thread_count()) return true;
  if (n == 1) {
    threads.reset();
    tt->set_shared(false);
    return true;
  }
  std::unique_ptr<Thread_Pool> pool;
  try {
    pool.reset(new Thread_Pool(*this, n - 1));
  } catch (const std::bad_alloc&) {
    return false;
  }
  threads = std::move(pool);
  return true;
}

void Search_Engine::helper_search(const Board& b, int helper_index, bool fresh_tables) {
  try {
    if (fresh_tables)
      ordering.clear_ordering_tables();
    else
      ordering.age_tables();
    reset_statistics();
    if (modern_style()) modern->begin_search();
    interrupted = false;
    clock.mode = UNLIMITED;
    clock.deadline = -1;
    check_mask = 0x3FF;
    Score score = 0;
    Move_Vector ipv;
    // A helper goes on past the main thread's last depth: until the main
    // thread is done, deeper results of its own still help it.
    for (int d = 1; d <= MAX_PLY; ++d) {
      if (stop_signal->load(std::memory_order_relaxed)) break;
      if (skips_depth(helper_index, d) && d < MAX_PLY) continue;
      ipv.clear();
      qnodes = nodes = 0;
      Score s;
      try {
        s = search_iteration(b, d, ipv, score);
      } catch (int) {
        ordering.release_all();  // the nodes the stop left waiting
        marks.release_all();         // and marked
        break;
      }
      finished_nodes += nodes;
      finished_qnodes += qnodes;
      stats.nodes_by_depth[std::min(d, 255)] = nodes + qnodes;
      qnodes = nodes = 0;
      score = s;
      // The counts of every finished iteration are out before the main
      // thread may take it over.
      published_nodes.store(finished_nodes, std::memory_order_relaxed);
      published_qnodes.store(finished_qnodes, std::memory_order_relaxed);
      pool->offer(d, s, ipv);
    }
  } catch (const std::bad_alloc&) {
    // Out of memory in the repetition map: this helper stops, the others
    // and the main thread go on.
    marks.release_all();
  }
  finished_nodes += nodes;
  finished_qnodes += qnodes;
  nodes = qnodes = 0;
  published_nodes.store(finished_nodes, std::memory_order_relaxed);
  published_qnodes.store(finished_qnodes, std::memory_order_relaxed);
}

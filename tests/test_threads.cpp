// The parallel search: the shared table under concurrent writes, the thread
// count, and searches with helper threads (run under ThreadSanitizer in CI).
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board.h"
#include "engine_fixture.h"
#include "platform.h"
#include "search.h"
#include "session.h"
#include "thread.h"

namespace {

// The result stored with each key in the race test: a function of the key,
// so a reader can tell a whole entry from a mixed one.
TT_Entry entry_for(hash_t key) {
  Move m(Coord(key & 63), Coord((key >> 6) & 63), WHITE, Kind((key >> 12) % 6));
  return TT_Entry{key, m, Score(int16_t(key >> 20)), int8_t(key >> 36), uint8_t(1 + (key >> 44) % 3)};
}

// Two writers storing different positions into the slots of key 0, two
// readers: whatever a reader takes for one of the positions must be exactly
// what was stored for it.
void race_on_one_slot(Transposition_Table& table) {
  const hash_t keys[4] = {0x0123456789ABCDEFULL, 0xFEDCBA9876543210ULL, 0x0F0F0F0F0F0F0F0FULL,
                          0x7777777733333333ULL};
  // The writers go on until both readers are done, and the readers start
  // after the first write, so reads and writes overlap however the threads
  // are scheduled.
  std::atomic<int> readers_done{0};
  std::atomic<long> writes{0}, mismatches{0}, seen{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < 2; ++w)
    threads.emplace_back([&, w] {
      for (int i = 0; readers_done.load() < 2; ++i) {
        table.write(entry_for(keys[2 * w + (i & 1)]));
        ++writes;
      }
    });
  for (int r = 0; r < 2; ++r)
    threads.emplace_back([&] {
      while (writes.load() == 0) std::this_thread::yield();
      for (int i = 0; i < 300000; ++i) {
        const TT_Entry e = table.read(0);
        for (hash_t k : keys) {
          if (e.key != k) continue;
          ++seen;
          const TT_Entry x = entry_for(k);
          if (!(e.move == x.move) || e.score != x.score || e.depth != x.depth || e.bound != x.bound)
            ++mismatches;
        }
      }
      ++readers_done;
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_GT(seen.load(), 0);
}

TEST(Transposition_Table, ConcurrentWritesNeverReadAsAnotherEntry) {
  Transposition_Table table(1);
  race_on_one_slot(table);
  // In the paired form every position may take either slot of a pair, and
  // the readers look at both.
  Transposition_Table pair(2);
  pair.set_shared(true);
  race_on_one_slot(pair);
}

TEST(Transposition_Table, SharedTableKeepsThePairsDeeperAndNewerEntries) {
  // Keys of one pair of slots (index 6 and 7 of 1024).
  const hash_t a = 6 | 0xA000, b = 7 | 0xB000, c = 6 | 0xC000, d = 7 | 0xD000, e = 6 | 0xE000;
  auto entry = [](hash_t key, int depth) {
    return TT_Entry{key, NULL_MOVE, Score(int(key >> 12)), int8_t(depth), EXACT_BOUND};
  };
  auto holds = [](const Transposition_Table& t, hash_t key, int depth) {
    const TT_Entry x = t.read(key);
    return x.key == key && x.depth == depth && x.bound == EXACT_BOUND && x.score == Score(key >> 12);
  };
  // One thread: a store replaces whatever the position's one slot holds.
  Transposition_Table one(1024);
  one.write(entry(a, 5));
  one.write(entry(c, 1));
  EXPECT_FALSE(holds(one, a, 5));
  EXPECT_TRUE(holds(one, c, 1));

  Transposition_Table t(1024);
  t.set_shared(true);
  t.write(entry(a, 5));
  t.write(entry(b, 3));
  EXPECT_TRUE(holds(t, a, 5));
  EXPECT_TRUE(holds(t, b, 3));
  // A third position of the pair replaces the shallower one.
  t.write(entry(c, 4));
  EXPECT_TRUE(holds(t, a, 5));
  EXPECT_FALSE(holds(t, b, 3));
  EXPECT_TRUE(holds(t, c, 4));
  // The same position is stored over itself, deeper or not.
  t.write(entry(c, 2));
  EXPECT_TRUE(holds(t, c, 2));
  EXPECT_TRUE(holds(t, a, 5));
  // In a new search the entries of the old one go first, the shallower
  // first, before a shallow entry of this search.
  t.next_search();
  t.write(entry(d, 1));
  EXPECT_TRUE(holds(t, a, 5));
  EXPECT_TRUE(holds(t, d, 1));
  t.write(entry(e, 0));
  EXPECT_FALSE(holds(t, a, 5));
  EXPECT_TRUE(holds(t, d, 1));
  EXPECT_TRUE(holds(t, e, 0));
  // Back to one thread, the entries read as they were stored.
  t.set_shared(false);
  const TT_Entry x = t.read(e);
  EXPECT_EQ(x.key, e);
  EXPECT_EQ(x.bound, EXACT_BOUND);
  EXPECT_EQ(x.depth, 0);
}

TEST(Transposition_Table, EmptySlotsAndResize) {
  Transposition_Table table(1024);
  EXPECT_EQ(table.read(12345).key, 0u);
  EXPECT_EQ(table.read(12345).bound, NO_BOUND);
  table.write(entry_for(12345));
  EXPECT_EQ(table.read(12345).key, 12345u);
  // Another position in the same slot reads as another key.
  EXPECT_NE(table.read(12345 + 1024).key, hash_t(12345 + 1024));
  table.resize(4096);
  EXPECT_EQ(table.size(), 4096u);
  EXPECT_EQ(table.read(12345).key, 0u);
  EXPECT_THROW(table.resize(3000), std::bad_alloc);
  EXPECT_EQ(table.size(), 4096u);
  // Cleared: every slot empty again, the size kept.
  for (hash_t k = 1; k <= 4096; ++k) table.write(entry_for(k * 0x9E3779B97F4A7C15ULL));
  table.clear();
  EXPECT_EQ(table.size(), 4096u);
  for (uint64_t i = 0; i < 4096; ++i) {
    EXPECT_EQ(table.read(i).key, 0u) << i;
    EXPECT_EQ(table.read(i).bound, NO_BOUND) << i;
  }
}

struct Threads_Test : Engine_Fixture {
  // The nodes still marked as being searched by some thread, once the
  // search is over (a stopped search leaves none either).
  int marks_left() const {
    int n = 0;
    for (const Search_Marks::Slot& s : engine->threads->marks.slots)
      if (s.owner.load() != nullptr) ++n;
    return n;
  }
  uint64_t main_nodes() const {
    uint64_t n = 0;
    for (uint64_t c : engine->stats.nodes_by_depth) n += c;
    return n;
  }
};

TEST_F(Threads_Test, ThreadCountLimits) {
  EXPECT_EQ(engine->thread_count(), 1);
  for (int bad : {0, -1, MAX_THREADS + 1, 1000}) {
    EXPECT_FALSE(engine->set_thread_count(bad)) << bad;
    EXPECT_EQ(engine->thread_count(), 1);
  }
  EXPECT_TRUE(engine->set_thread_count(MAX_THREADS));
  EXPECT_EQ(engine->thread_count(), MAX_THREADS);
  EXPECT_FALSE(engine->set_thread_count(0));
  EXPECT_EQ(engine->thread_count(), MAX_THREADS);
  EXPECT_TRUE(engine->set_thread_count(3));
  EXPECT_EQ(engine->thread_count(), 3);
  // One slot a position whatever the thread count (the paired form is only
  // taken on request).
  EXPECT_FALSE(engine->tt->is_shared());
  EXPECT_TRUE(engine->set_thread_count(1));
  EXPECT_EQ(engine->thread_count(), 1);
  EXPECT_EQ(engine->threads, nullptr);
  EXPECT_FALSE(engine->tt->is_shared());
}

TEST_F(Threads_Test, OneThreadAfterSeveralSearchesAsBefore) {
  const Board b = Board::from_fen(
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8", false);
  Move_Vector pv1, pv2;
  search_to(b, 6, pv1);
  const uint64_t single = main_nodes();
  ASSERT_TRUE(engine->set_thread_count(4));
  engine->reset();
  search_to(b, 6, pv2);
  ASSERT_TRUE(engine->set_thread_count(1));
  engine->reset();
  search_to(b, 6, pv2);
  EXPECT_EQ(main_nodes(), single);
  EXPECT_EQ(pv2.move[0], pv1.move[0]);
}

TEST_F(Threads_Test, FourThreadsSearchToDepthAndStop) {
  ASSERT_TRUE(engine->set_thread_count(4));
  struct Case {
    const char* fen;
    int depth;
  } cases[] = {
      {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", 6},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 8},
  };
  for (const Case& c : cases) {
    const Board b = Board::from_fen(c.fen, false);
    Move_Vector pv;
    search_to(b, c.depth, pv);
    ASSERT_GT(pv.count, 0) << c.fen;
    EXPECT_TRUE(is_legal_line(b, pv)) << c.fen;
    // The helpers searched and were all joined; their nodes are counted.
    EXPECT_GT(engine->stats.helper_nodes_total, 0u) << c.fen;
    for (int i = 0; i < engine->threads->helper_count(); ++i) {
      const Search_Engine& h = engine->threads->helper(i);
      EXPECT_EQ(h.published_nodes.load(), h.finished_nodes);
      EXPECT_EQ(h.published_qnodes.load(), h.finished_qnodes);
    }
    EXPECT_FALSE(engine->threads->running());
    EXPECT_EQ(marks_left(), 0) << c.fen;
    EXPECT_FALSE(engine->marks.active());
  }
  // The mate is found with helpers as without.
  Move_Vector pv;
  EXPECT_EQ(search_to(Board::from_fen("k7/8/2K5/8/8/8/8/7R w - - 0 1", false), 6, pv), MATE - 3);
}

TEST_F(Threads_Test, ThinkingLinesRiseInDepthWithLegalLines) {
  // The main thread's iterations and the helpers' it takes over in their
  // place: every line is deeper than the one before, its variation is
  // legal from the root, and the search ends at its depth (a helper's
  // deeper iteration is not reported).
  ASSERT_TRUE(engine->set_thread_count(4));
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  for (int round = 0; round < 3; ++round) {
    for (const char* fen : fens) {
      const Board root = Board::from_fen(fen, false);
      engine->reset();
      Move_Vector pv;
      search_to(root, 7, pv);
      std::istringstream lines(output);
      std::string line;
      int last = 0, posts = 0;
      while (std::getline(lines, line)) {
        if (line.empty() || line[0] != ' ') continue;  // a thinking line is right-aligned
        std::istringstream fields(line);
        int depth;
        std::string score, time, nodes, qnodes;
        if (!(fields >> depth >> score >> time >> nodes >> qnodes)) continue;
        ++posts;
        EXPECT_GT(depth, last) << fen << "\n" << output;
        last = depth;
        Board b = root;
        std::string san;
        while (fields >> san) {
          Move m = NULL_MOVE;
          ASSERT_NO_THROW(m = b.from_san(san)) << fen << ": " << line;
          b.apply(m);
        }
      }
      EXPECT_GT(posts, 0) << fen;
      EXPECT_EQ(last, 7) << fen << "\n" << output;
      ASSERT_GT(pv.count, 0u);
      EXPECT_TRUE(is_legal_line(root, pv)) << fen;
    }
  }
}

TEST_F(Threads_Test, ManyShortTimedSearches) {
  // Start and stop of the helpers, over and over: every search ends soon
  // after its deadline with a legal move and no helper left running.
  ASSERT_TRUE(engine->set_thread_count(8));
  Board b = Board::from_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            false);
  for (int i = 0; i < 40; ++i) {
    engine->clock.set_fixed_time(i % 4 == 0 ? 0 : 5 * (i % 7));
    Move_Vector pv;
    testing::internal::CaptureStdout();
    const int64_t t0 = now_ms();
    engine->compute_pv(b, 256, pv);
    const int64_t elapsed = now_ms() - t0;
    testing::internal::GetCapturedStdout();
    ASSERT_GT(pv.count, 0);
    ASSERT_TRUE(is_legal_line(b, pv));
    EXPECT_LT(elapsed, 10000);  // far beyond any deadline here: a helper left running
    EXPECT_FALSE(engine->threads->running());
    EXPECT_EQ(marks_left(), 0) << i;
  }
}

TEST_F(Threads_Test, PonderWithHelpersEndsOnInput) {
  ASSERT_TRUE(engine->set_thread_count(4));
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int saved = dup(STDIN_FILENO);
  dup2(fds[0], STDIN_FILENO);
  Session::search_polls_input = true;
  std::thread typist([&] {
    usleep(100000);
    ASSERT_EQ(write(fds[1], "usermove e7e5\n", 14), 14);
  });
  const Board b = Board::from_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", false);
  testing::internal::CaptureStdout();
  engine->ponder(b);
  testing::internal::GetCapturedStdout();
  typist.join();
  EXPECT_TRUE(engine->interrupted);
  EXPECT_FALSE(engine->threads->running());
  ASSERT_GT(engine->ponder_pv.count, 0);
  EXPECT_TRUE(is_legal_line(b, engine->ponder_pv));
  char buf[32] = {};
  EXPECT_EQ(read(STDIN_FILENO, buf, sizeof buf), 14);
  dup2(saved, STDIN_FILENO);
  close(saved);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(Threads_Test, StatisticsSumTheThreads) {
  ASSERT_TRUE(engine->set_thread_count(4));
  Move_Vector pv;
  search_to(Board::startpos(), 6, pv);
  const uint64_t helpers = engine->stats.helper_nodes_total;
  EXPECT_GT(helpers, 0u);
  // The statistics' speed counts every thread's nodes.
  uint64_t t = 0;
  for (uint64_t c : engine->stats.time_by_depth) t += c;
  if (t > 0) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.2f knps.",
                  double(main_nodes() + helpers) / double(t));
    EXPECT_NE(output.find(expected), std::string::npos) << output;
  }
}

}  // namespace

// Threads at game speed: every position searched for a fixed time a move
// (the clock's own allotment, as in a game) with each thread count in turn,
// the counts interleaved position by position.  Per thread count it prints
// the depths reached (mean, median, most), the main thread's iterations
// taken over from a helper (per search, and those it had not begun), the
// share of searches whose deepest iteration was a helper's, how often the
// best move changed between iterations, how often the move agrees with a
// reference search (one thread, four times the time), and the nodes per
// second.  Then the cost of starting
// the helpers: the mean time of a depth-1 search with each thread count.
//
// usage: smp_clock_bench [--hash MB] [--full] [ms-a-move [rounds [fen-file [threads...]]]]
//        (defaults 440 1, the bench positions only, 1 4); a count written
//        -N is N threads with the table's paired form (two slots a position);
//        --hash: the table's size (default 16 MB); --full: before each
//        search the table is filled by a search of the next position (the
//        same threads, half the time), so that stores meet a full table
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "board.h"
#include "eval.h"
#include "gentables.h"
#include "notation.h"
#include "platform.h"
#include "search.h"
#include "session.h"
#include "thread.h"
#include "thread_counts.h"
#include "tools.h"

namespace {

bool fill_table = false;

struct Outcome {
  int depth = 0;
  uint64_t takeovers = 0, unsearched = 0, changes = 0, nodes = 0;
  bool helpers_move = false;  // the deepest iteration was a helper's
  int64_t ms = 0;
  Move move = NULL_MOVE;
};

// A search of b as the clock would give it in a game of `ms` a move (the
// fixed-time mode keeps a tenth, at most 50 ms, for the reply).
void search_for(Search_Engine& e, const Board& b, int ms, Move_Vector& pv) {
  e.output.post = false;
  e.clock.set_fixed_time(std::max(ms + 50, ms * 10 / 9));
  e.clock.set_fixed_depth(0);
  e.compute_pv(b, MAX_PLY, pv);
}

Outcome timed_search(Search_Engine& e, const Board& b, int threads, int ms,
                     const Board* filler = nullptr) {
  e.set_thread_count(std::abs(threads));
  e.tt->set_shared(threads < 0);
  e.reset();
  Move_Vector pv;
  if (filler) {
    search_for(e, *filler, ms / 2, pv);
    // The filler's killers and history go; its table entries stay.
    e.ordering.clear_ordering_tables();
    if (e.threads) e.threads->reset();
    pv.clear();
  }
  e.output.post = false;
  e.clock.set_fixed_time(std::max(ms + 50, ms * 10 / 9));
  e.clock.set_fixed_depth(0);
  const int64_t t0 = now_ms();
  e.compute_pv(b, MAX_PLY, pv);
  Outcome o;
  o.ms = std::max<int64_t>(1, now_ms() - t0);
  o.depth = e.stats.depth_reached;
  o.takeovers = e.stats.takeovers;
  o.unsearched = e.stats.takeovers_unsearched;
  o.changes = e.stats.move_changes;
  o.helpers_move = e.stats.deepest_taken_over;
  o.nodes = e.stats.helper_nodes_total;
  for (uint64_t c : e.stats.nodes_by_depth) o.nodes += c;
  if (e.interrupted) o.nodes += e.nodes + e.qnodes;  // the unfinished iteration
  o.move = pv.count ? pv.move[0] : NULL_MOVE;
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  init_tables();
  init_pawn_table();
  int64_t hash_mb = 0;
  for (; argc > 1 && argv[1][0] == '-' && argv[1][1] == '-'; --argc, ++argv) {
    if (std::strcmp(argv[1], "--full") == 0) {
      fill_table = true;
    } else if (std::strcmp(argv[1], "--hash") == 0 && argc > 2) {
      hash_mb = std::atoll(argv[2]);
      --argc;
      ++argv;
    } else {
      std::fprintf(stderr, "smp_clock_bench: unknown option %s\n", argv[1]);
      return 2;
    }
  }
  const int ms = argc > 1 ? std::max(10, std::atoi(argv[1])) : 440;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  std::vector<std::string> fens;
  for (const Bench_Position& p : bench_positions) fens.push_back(p.fen);
  if (argc > 3) {
    std::ifstream in(argv[3]);
    if (!in) {
      std::fprintf(stderr, "smp_clock_bench: cannot read %s\n", argv[3]);
      return 2;
    }
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] != '#') fens.push_back(line);
  }
  std::vector<int> counts;
  if (!read_thread_counts(argc, argv, 4, {1, 4}, "smp_clock_bench", counts)) return 2;
  Session::search_polls_input = false;
  std::unique_ptr<Search_Engine> engine(new Search_Engine());
  if (hash_mb > 0 && !engine->resize_tt(uint64_t(hash_mb) << 20)) {
    std::fprintf(stderr, "smp_clock_bench: no memory for %lld MB\n", (long long)hash_mb);
    return 1;
  }
  const size_t k = counts.size();
  std::vector<std::vector<Outcome>> runs(k);
  int agree_total = 0;
  std::vector<int> agree(k, 0);
  std::printf("%-50s %4s", "position", "ref");
  for (int n : counts) std::printf(" %3dthr:depth,takeovers,move", n);
  std::printf("\n");
  std::vector<Board> boards;
  for (const std::string& fen : fens) {
    try {
      boards.push_back(Board::from_fen(fen, false));
    } catch (...) {
      std::fprintf(stderr, "smp_clock_bench: bad FEN %s\n", fen.c_str());
      return 2;
    }
  }
  for (int r = 0; r < rounds; ++r) {
    for (size_t p = 0; p < fens.size(); ++p) {
      const std::string& fen = fens[p];
      const Board& b = boards[p];
      const Board* filler = fill_table ? &boards[(p + 1) % boards.size()] : nullptr;
      const Outcome ref = timed_search(*engine, b, 1, ms * 4);
      ++agree_total;
      std::printf("%-50.50s %4d", fen.c_str(), ref.depth);
      for (size_t i = 0; i < k; ++i) {
        const Outcome o = timed_search(*engine, b, counts[i], ms, filler);
        runs[i].push_back(o);
        agree[i] += o.move == ref.move;
        std::printf("   %2d,%llu,%s", o.depth, (unsigned long long)o.takeovers,
                    o.move == ref.move ? "=" : "x");
        std::fflush(stdout);
      }
      std::printf("\n");
    }
  }
  std::printf("\n%7s %6s %6s %4s %10s %10s %8s %10s %8s %8s\n", "threads", "depth", "median",
              "max", "takeovers", "unsearched", "helper%", "changes", "agree%", "knps");
  for (size_t i = 0; i < k; ++i) {
    std::vector<int> depths;
    double tk = 0, un = 0, hm = 0, ch = 0, nodes = 0, t = 0;
    for (const Outcome& o : runs[i]) {
      depths.push_back(o.depth);
      tk += double(o.takeovers);
      un += double(o.unsearched);
      hm += o.helpers_move;
      ch += double(o.changes);
      nodes += double(o.nodes);
      t += double(o.ms);
    }
    std::sort(depths.begin(), depths.end());
    double mean = 0;
    for (int d : depths) mean += d;
    const double n = double(depths.size());
    std::printf("%7d %6.2f %6d %4d %10.2f %10.2f %8.1f %10.2f %8.1f %8.0f\n", counts[i], mean / n,
                depths[depths.size() / 2], depths.back(), tk / n, un / n, 100.0 * hm / n, ch / n,
                100.0 * agree[i] / agree_total, nodes / t);
  }
  // The helpers' start and join, per search: a depth-1 search is nearly
  // nothing else.
  std::printf("\n%7s %14s\n", "threads", "depth-1 us");
  const Board start = Board::from_fen(std::string(bench_positions[0].fen), false);
  for (int n : counts) {
    engine->set_thread_count(std::abs(n));
    engine->reset();
    engine->output.post = false;
    engine->clock.set_fixed_time(1 << 30);
    engine->clock.set_fixed_depth(1);
    const int reps = 2000;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) {
      Move_Vector pv;
      engine->compute_pv(start, 1, pv);
    }
    std::printf("%7d %14.1f\n", n, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / reps);
  }
  return 0;
}

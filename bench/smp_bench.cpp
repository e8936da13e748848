// Time to depth with several search threads: every bench position searched
// to its fixed depth (plus an offset) with each thread count in turn, the
// counts interleaved position by position so that the machine's load falls
// on all of them alike.  Prints the time of each search and, per thread
// count, the total time, the speed-up over the first count (total time and
// geometric mean of the per-position ratios) and the nodes per second.
//
// usage: smp_bench [--hash MB] [depth-offset [rounds [threads...]]]   (defaults 2 1 1 2 4 8)
//        smp_bench --positions   (prints the number of positions a round)
// A count written -N is N threads with the table in its paired form (two
// slots a position), to compare the table's replacement in the same run.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "board.h"
#include "eval.h"
#include "gentables.h"
#include "platform.h"
#include "search.h"
#include "session.h"
#include "thread.h"
#include "thread_counts.h"
#include "tools.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--positions") == 0) {
    std::printf("%zu\n", bench_positions.size());
    return 0;
  }
  init_tables();
  init_pawn_table();
  // --hash: the table's size (default 16 MB).
  int64_t hash_mb = 0;
  if (argc > 2 && std::strcmp(argv[1], "--hash") == 0) {
    hash_mb = std::atoll(argv[2]);
    argc -= 2;
    argv += 2;
    if (hash_mb < 1) {
      std::fprintf(stderr, "smp_bench: --hash takes a size in MB\n");
      return 2;
    }
  }
  const int extra = argc > 1 ? std::atoi(argv[1]) : 2;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  std::vector<int> counts;
  if (!read_thread_counts(argc, argv, 3, {1, 2, 4, 8}, "smp_bench", counts)) return 2;
  Session::search_polls_input = false;
  std::unique_ptr<Search_Engine> engine(new Search_Engine());
  if (hash_mb > 0 && !engine->resize_tt(uint64_t(hash_mb) << 20)) {
    std::fprintf(stderr, "smp_bench: no memory for %lld MB\n", (long long)hash_mb);
    return 1;
  }
  const size_t k = counts.size();
  std::vector<int64_t> total_ms(k, 0);
  std::vector<uint64_t> total_nodes(k, 0);
  std::vector<double> log_ratio(k, 0.0);
  int samples = 0;
  std::printf("%-60s %5s", "position", "depth");
  for (int n : counts) std::printf(" %7d thr", n);
  std::printf("   (ms)\n");
  for (int r = 0; r < rounds; ++r) {
    for (const Bench_Position& p : bench_positions) {
      const Board b = Board::from_fen(p.fen, false);
      const int depth = std::max(1, p.depth + extra);
      std::printf("%-60.60s %5d", p.fen, depth);
      std::vector<int64_t> ms(k);
      for (size_t i = 0; i < k; ++i) {
        if (!engine->set_thread_count(std::abs(counts[i]))) {
          std::fprintf(stderr, "smp_bench: no memory for %d threads\n", counts[i]);
          return 1;
        }
        engine->tt->set_shared(counts[i] < 0);
        engine->reset();
        engine->output.post = false;
        engine->clock.set_fixed_time(1 << 30);
        engine->clock.set_fixed_depth(depth);
        Move_Vector pv;
        const int64_t t0 = now_ms();
        engine->compute_pv(b, 256, pv);
        ms[i] = std::max<int64_t>(1, now_ms() - t0);
        uint64_t nodes = engine->stats.helper_nodes_total;
        for (uint64_t c : engine->stats.nodes_by_depth) nodes += c;
        total_ms[i] += ms[i];
        total_nodes[i] += nodes;
        std::printf(" %11lld", (long long)ms[i]);
        std::fflush(stdout);
      }
      for (size_t i = 0; i < k; ++i) log_ratio[i] += std::log(double(ms[0]) / double(ms[i]));
      ++samples;
      std::printf("\n");
    }
  }
  std::printf("\n%7s %10s %10s %10s %12s\n", "threads", "time ms", "speed-up", "geo mean",
              "knps");
  for (size_t i = 0; i < k; ++i)
    std::printf("%7d %10lld %10.2f %10.2f %12.0f\n", counts[i], (long long)total_ms[i],
                double(total_ms[0]) / double(total_ms[i]), std::exp(log_ratio[i] / samples),
                double(total_nodes[i]) / double(total_ms[i]));
  return 0;
}

// Fixed-depth searches over a fixed set of positions.  Prints the total node
// count, a signature that only changes when the search or the evaluation
// does, and the speed.
//
// Usage: search_bench [depth-offset] [--expect N] [--fixed-only]
// The offset adds to every depth (negative for a quick run).  With --expect
// only the fixed searches run, and the exit status is 1 unless their node
// total is N (the test of the signature).  --fixed-only leaves out the
// searches under a running clock.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "bench_positions.h"
#include "board.h"
#include "eval.h"
#include "gentables.h"
#include "platform.h"
#include "search.h"
#include "session.h"

int main(int argc, char** argv) {
  init_tables();
  init_pawn_table();
  int extra = 0;
  bool check = false, fixed_only = false;
  unsigned long long expected = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--expect") == 0 && i + 1 < argc) {
      check = true;
      expected = std::strtoull(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--fixed-only") == 0) {
      fixed_only = true;
    } else {
      extra = std::atoi(argv[i]);
    }
  }
  Session::search_polls_input = false;
  std::unique_ptr<Search_Engine> engine(new Search_Engine());
  uint64_t total_nodes = 0;
  int64_t total_ms = 0;
  std::clock_t cpu_ticks = 0;
  for (const Bench_Position& p : positions) {
    engine->reset();
    engine->output.post = false;
    engine->clock.set_fixed_time(1 << 30);
    engine->clock.set_fixed_depth(std::max(1, p.depth + extra));
    const Board b = Board::from_fen(p.fen, false);
    Move_Vector pv;
    const int64_t t0 = now_ms();
    const std::clock_t c0 = std::clock();
    const Score s = engine->compute_pv(b, 256, pv);
    cpu_ticks += std::clock() - c0;
    const int64_t ms = now_ms() - t0;
    uint64_t n = 0;
    for (uint64_t c : engine->stats.nodes_by_depth) n += c;
    total_nodes += n;
    total_ms += ms;
    std::printf("%-72s depth %2d score %6d nodes %10llu %6lld ms  %s\n", p.fen, engine->clock.fixed_depth,
                int(s), (unsigned long long)n, (long long)ms,
                pv.count ? b.to_calg(pv.move[0]).c_str() : "-");
  }
  // (Like the time above, only the searches: not the clearing of the tables.)
  const double cpu_ms = 1000.0 * double(cpu_ticks) / CLOCKS_PER_SEC;
  std::printf("Bench: %llu\n", (unsigned long long)total_nodes);
  if (check) {
    if (total_nodes == expected) return 0;
    std::printf("expected Bench: %llu\n", expected);
    return 1;
  }
  std::printf("Time: %lld ms\n", (long long)total_ms);
  std::printf("Nodes per second: %llu\n",
              (unsigned long long)(total_ms > 0 ? total_nodes * 1000 / uint64_t(total_ms) : 0));
  // Processor time is the steadier figure on a busy machine.
  std::printf("Processor time: %.0f ms\n", cpu_ms);
  std::printf("Nodes per processor second: %llu\n",
              (unsigned long long)(cpu_ms > 0 ? double(total_nodes) * 1000.0 / cpu_ms : 0));
  if (fixed_only) return 0;

  // Under a running clock: how far past its allotment a search runs, from
  // a generous clock down to one that gives nothing.
  const Board middlegame = Board::from_fen(positions[2].fen, false);
  std::fclose(stderr);  // the allotment lines
  for (int clock_ms : {10000, 1000, 100, 10}) {
    engine->reset();
    engine->output.post = false;
    engine->clock.set_level(40, clock_ms, 0);
    int64_t worst = 0;
    for (int i = 0; i < 10; ++i) {
      Move_Vector pv;
      const int64_t t0 = now_ms();
      engine->compute_pv(middlegame, 256, pv);
      worst = std::max(worst, now_ms() - t0 - engine->clock.time_allocated);
    }
    std::printf("Clock %5d ms, 40 moves: allotment %4lld ms, worst overrun %lld ms\n", clock_ms,
                (long long)engine->clock.time_allocated, (long long)worst);
  }
  return 0;
}

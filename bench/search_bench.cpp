// Fixed-depth searches over a fixed set of positions.  Prints the total node
// count, a signature that only changes when the search or the evaluation
// does, and the speed.
//
// Usage: search_bench [depth-offset] [--style modern] [--expect N] [--fixed-only]
// The offset adds to every depth (negative for a quick run).  With --expect
// only the fixed searches run, and the exit status is 1 unless their node
// total is N (the test of the signature).  --fixed-only leaves out the
// searches under a running clock; --style modern runs the Modern search,
// whose signature is its own.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "board.h"
#include "eval.h"
#include "gentables.h"
#include "platform.h"
#include "search.h"
#include "session.h"
#include "tools.h"

int main(int argc, char** argv) {
  init_tables();
  init_pawn_table();
  int extra = 0;
  bool check = false, fixed_only = false, modern = false;
  unsigned long long expected = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--expect") == 0 && i + 1 < argc) {
      check = true;
      expected = std::strtoull(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--style") == 0 && i + 1 < argc) {
      modern = std::strcmp(argv[++i], "modern") == 0;
    } else if (std::strcmp(argv[i], "--fixed-only") == 0) {
      fixed_only = true;
    } else {
      extra = std::atoi(argv[i]);
    }
  }
  Session::search_polls_input = false;
  std::unique_ptr<Search_Engine> engine(new Search_Engine());
  if (modern && !engine->set_style(Search_Style::MODERN)) return 1;
  const Bench_Totals totals = run_bench(*engine, extra, 0);
  const uint64_t total_nodes = totals.nodes;
  const int64_t total_ms = totals.ms;
  // (Like the time, only the searches: not the clearing of the tables.)
  const double cpu_ms = totals.cpu_ms;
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
  const Board middlegame = Board::from_fen(bench_positions[2].fen, false);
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

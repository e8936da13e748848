// Fixed-depth searches over a fixed set of positions.  Prints the total node
// count, a signature that only changes when the search or the evaluation
// does, and the speed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
  // An optional argument adds to every depth (negative for a quick run).
  const int extra = argc > 1 ? std::atoi(argv[1]) : 0;
  Session::search_polls_input = false;
  std::unique_ptr<Search_Engine> engine(new Search_Engine());
  uint64_t total_nodes = 0;
  int64_t total_ms = 0;
  for (const Bench_Position& p : positions) {
    engine->reset();
    engine->post = false;
    engine->set_fixed_time(1 << 30);
    engine->set_fixed_depth(std::max(1, p.depth + extra));
    const Board b = Board::from_fen(p.fen, false);
    Move_Vector pv;
    const int64_t t0 = now_ms();
    const Score s = engine->compute_pv(b, 256, pv);
    const int64_t ms = now_ms() - t0;
    uint64_t n = 0;
    for (uint64_t c : engine->nodes_by_depth) n += c;
    total_nodes += n;
    total_ms += ms;
    std::printf("%-72s depth %2d score %6d nodes %10llu %6lld ms  %s\n", p.fen, engine->fixed_depth,
                int(s), (unsigned long long)n, (long long)ms,
                pv.count ? b.to_calg(pv.move[0]).c_str() : "-");
  }
  std::printf("Bench: %llu\n", (unsigned long long)total_nodes);
  std::printf("Time: %lld ms\n", (long long)total_ms);
  std::printf("Nodes per second: %llu\n",
              (unsigned long long)(total_ms > 0 ? total_nodes * 1000 / uint64_t(total_ms) : 0));

  // Under a running clock: how far past its allotment a search runs, from
  // a generous clock down to one that gives nothing.
  const Board middlegame = Board::from_fen(positions[2].fen, false);
  std::fclose(stderr);  // the allotment lines
  for (int clock_ms : {10000, 1000, 100, 10}) {
    engine->reset();
    engine->post = false;
    engine->set_level(40, clock_ms, 0);
    int64_t worst = 0;
    for (int i = 0; i < 10; ++i) {
      Move_Vector pv;
      const int64_t t0 = now_ms();
      engine->compute_pv(middlegame, 256, pv);
      worst = std::max(worst, now_ms() - t0 - engine->time_allocated);
    }
    std::printf("Clock %5d ms, 40 moves: allotment %4lld ms, worst overrun %lld ms\n", clock_ms,
                (long long)engine->time_allocated, (long long)worst);
  }
  return 0;
}

// Times the Modern evaluation against the classic one on the same positions:
// modern_eval_bench <position file> [passes] [rounds]
// Reads one position a line (the first four fields; EPD operations and a
// trailing result are ignored; lines that do not read are skipped).  Each
// round times `passes` passes of the classic Eval, then of
// Modern_Evaluator::evaluate, so that both meet the same machine load; the
// figures are the best round's.  Both keep their pawn caches warm, as in
// a search.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "board.h"
#include "eval.h"
#include "gentables.h"
#include "modern_eval.h"
#include "position_file.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: modern_eval_bench <position file> [passes] [rounds]\n");
    return 2;
  }
  init_tables();
  init_pawn_table();
  const long passes = argc > 2 ? std::max(1L, std::atol(argv[2])) : 20;
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  std::vector<Board> boards;
  if (!read_position_file(argv[1], boards)) return 2;
  Modern_Evaluator modern;
  long checksum = 0;
  double best_classic = 1e30, best_modern = 1e30;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    for (long p = 0; p < passes; ++p)
      for (const Board& b : boards) checksum += Eval(b, -INFINITE_SCORE, INFINITE_SCORE).score();
    best_classic = std::min(best_classic, seconds_since(t0));
    t0 = std::chrono::steady_clock::now();
    for (long p = 0; p < passes; ++p)
      for (const Board& b : boards) checksum += modern.evaluate(b);
    best_modern = std::min(best_modern, seconds_since(t0));
  }
  const double n = double(passes) * double(boards.size());
  std::printf("positions %zu\n", boards.size());
  std::printf("classic_ns_per_eval %.1f\n", best_classic * 1e9 / n);
  std::printf("classic_evals_per_second %.0f\n", n / best_classic);
  std::printf("modern_ns_per_eval %.1f\n", best_modern * 1e9 / n);
  std::printf("modern_evals_per_second %.0f\n", n / best_modern);
  std::printf("checksum %ld\n", checksum);
  return 0;
}

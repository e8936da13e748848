// Times the static evaluation: eval_bench <EPD or FEN file> [passes]
// Reads one position per line (the first four fields; lines that do not read
// as a position are skipped), then evaluates every position `passes` times.
// Prints one "name value" figure per line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "board.h"
#include "eval.h"
#include "gentables.h"
#include "position_file.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: eval_bench <EPD file> [passes]\n");
    return 2;
  }
  init_tables();
  init_pawn_table();
  const long passes = argc > 2 ? std::max(1L, std::atol(argv[2])) : 2000;

  std::vector<Board> boards;
  if (!read_position_file(argv[1], boards)) return 2;

  // Cached: the search's case, where nearly every pawn structure is a hit.
  long checksum = 0;
  const uint64_t hits0 = pawn_table.ph_hits, misses0 = pawn_table.ph_misses;
  auto t0 = std::chrono::steady_clock::now();
  for (long p = 0; p < passes; ++p)
    for (const Board& b : boards) checksum += Eval(b, -INFINITE_SCORE, INFINITE_SCORE).score();
  const double cached = seconds_since(t0);
  const uint64_t hits = pawn_table.ph_hits - hits0, misses = pawn_table.ph_misses - misses0;

  // The pawn structure itself, as on every miss.
  t0 = std::chrono::steady_clock::now();
  for (long p = 0; p < passes; ++p)
    for (const Board& b : boards) {
      Eval e(b, -INFINITE_SCORE, INFINITE_SCORE);
      checksum += e.pawn_structure(WHITE) - e.pawn_structure(BLACK);
    }
  const double structure = seconds_since(t0);

  const double n = double(passes) * double(boards.size());
  std::printf("positions %zu\n", boards.size());
  std::printf("evaluations %.0f\n", n);
  std::printf("ns_per_eval %.1f\n", cached * 1e9 / n);
  std::printf("evals_per_second %.0f\n", n / cached);
  std::printf("ns_per_pawn_structure %.1f\n", structure * 1e9 / n);
  std::printf("pawn_hash_hit_percent %.2f\n", 100.0 * double(hits) / double(hits + misses));
  std::printf("checksum %ld\n", checksum);
  return 0;
}

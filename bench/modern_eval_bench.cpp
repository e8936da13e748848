// Times the Modern evaluation against the classic one on the same positions:
// modern_eval_bench <position file> [passes] [rounds]
// Reads one position a line (the first four fields; EPD operations and a
// trailing result are ignored; lines that do not read are skipped).  Each
// round times `passes` passes of the classic Eval, then of
// Modern_Evaluator::evaluate, then, when a network is built in (or given by
// --eval-file FILE before the file), of the network: from nothing (both
// accumulators refreshed) and from an accumulator made by a quiet move from
// the parent (the search's usual case: the update and the output); all meet
// the same machine load, and the figures are the best round's.  The fitted
// evaluations keep their pawn caches warm, as in a search.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board.h"
#include "eval.h"
#include "gentables.h"
#include "modern_eval.h"
#include "nnue/accumulator.h"
#include "nnue/network.h"
#include "position_file.h"

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--eval-file") {
    std::string error;
    if (!nnue::load_network_file(argv[2], error)) {
      std::fprintf(stderr, "modern_eval_bench: %s\n", error.c_str());
      return 2;
    }
    argv += 2;
    argc -= 2;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: modern_eval_bench [--eval-file FILE] <position file> [passes] [rounds]\n");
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
  double best_classic = 1e30, best_modern = 1e30, best_refresh = 1e30, best_update = 1e30;
  // For the update: each position's parent, by one of its quiet moves
  // taken back (a position with none counts as its own parent).
  std::vector<Board> children;
  std::vector<nnue::Accumulator> parents(boards.size());
  for (size_t i = 0; i < boards.size(); ++i) {
    Move_Vector moves;
    boards[i].gen_moves(moves);
    Board child = boards[i];
    for (unsigned m = 0; m < moves.count; ++m) {
      Board c = boards[i];
      if (!moves.move[m].is_capture() && moves.move[m].promote == NULL_KIND && c.apply(moves.move[m])) {
        child = c;
        break;
      }
    }
    children.push_back(child);
    if (nnue::available()) nnue::refresh(boards[i], parents[i]);
  }
  nnue::Accumulator acc;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    for (long p = 0; p < passes; ++p)
      for (const Board& b : boards) checksum += Eval(b, -INFINITE_SCORE, INFINITE_SCORE).score();
    best_classic = std::min(best_classic, seconds_since(t0));
    t0 = std::chrono::steady_clock::now();
    for (long p = 0; p < passes; ++p)
      for (const Board& b : boards) checksum += modern.evaluate(b);
    best_modern = std::min(best_modern, seconds_since(t0));
    if (!nnue::available()) continue;
    t0 = std::chrono::steady_clock::now();
    for (long p = 0; p < passes; ++p)
      for (const Board& b : boards) checksum += nnue::evaluate(b);
    best_refresh = std::min(best_refresh, seconds_since(t0));
    t0 = std::chrono::steady_clock::now();
    for (long p = 0; p < passes; ++p)
      for (size_t i = 0; i < boards.size(); ++i) {
        nnue::update(boards[i], parents[i], children[i], acc);
        checksum += nnue::evaluate(children[i], acc);
      }
    best_update = std::min(best_update, seconds_since(t0));
  }
  const double n = double(passes) * double(boards.size());
  std::printf("positions %zu\n", boards.size());
  std::printf("classic_ns_per_eval %.1f\n", best_classic * 1e9 / n);
  std::printf("classic_evals_per_second %.0f\n", n / best_classic);
  std::printf("modern_ns_per_eval %.1f\n", best_modern * 1e9 / n);
  std::printf("modern_evals_per_second %.0f\n", n / best_modern);
  if (nnue::available()) {
    std::printf("network %s\n", nnue::description().c_str());
    std::printf("network_refresh_ns_per_eval %.1f\n", best_refresh * 1e9 / n);
    std::printf("network_update_ns_per_eval %.1f\n", best_update * 1e9 / n);
  }
  std::printf("checksum %ld\n", checksum);
  return 0;
}

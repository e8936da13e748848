// Times perft on one position: perft_bench <depth> <FEN fields...>
// Prints "<leaves> <wall milliseconds> <processor milliseconds>" on one line
// (the processor time is the steadier figure on a busy machine).  A stand-in for the PERFT
// command while the benchmark script cannot drive the engine itself.
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board.h"
#include "gentables.h"
#include "tools.h"
#include "util.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: perft_bench <depth> <FEN>\n");
    return 2;
  }
  init_tables();
  const int depth = std::atoi(argv[1]);
  std::string fen;
  for (int i = 2; i < argc; ++i) fen += std::string(i > 2 ? " " : "") + argv[i];
  Board b;
  try {
    b = Board::from_fen_checked(tokenize(fen), false);
  } catch (const std::string& e) {
    std::fprintf(stderr, "bad FEN: %s\n", e.c_str());
    return 2;
  }
  const std::clock_t c0 = std::clock();
  const auto t0 = std::chrono::steady_clock::now();
  const uint64_t n = perft(b, depth);
  const auto t1 = std::chrono::steady_clock::now();
  const std::clock_t c1 = std::clock();
  const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
  const double cpu_ms = 1000.0 * double(c1 - c0) / CLOCKS_PER_SEC;
  std::printf("%llu %.1f %.1f\n", static_cast<unsigned long long>(n), ms, cpu_ms);
  return 0;
}

// Developer tools: perft, divide and the hash test, the EPD test runner,
// BENCH and the self-play commands.
#ifndef TREVLIN_TOOLS_H
#define TREVLIN_TOOLS_H

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "board.h"
#include "common.h"

class Search_Engine;

// Leaves of the legal move tree of b to the given depth (0 or more).
// The last ply is counted in bulk with the legality test.
uint64_t perft(const Board& b, int depth);
// The same count with every move of the tree applied to a board copy and
// judged by apply: the reference that perft is tested against.
uint64_t perft_by_apply(const Board& b, int depth);

// The legal moves of b in generator order, each with the perft count of the
// position it leads to (depth - 1 plies); none for a depth below 1.
std::vector<std::pair<Move, uint64_t>> divide_counts(const Board& b, int depth);

// One line per legal move on standard error: the move and its perft count.
// Prints nothing for a depth below 1.
void divide(const Board& b, int depth);

// EPD: perft (D<digit> count) and move tests (bm: best moves, am: moves to
// avoid, SAN) of one record, its operations in any order, unknown opcodes
// skipped; the tokens include the command word.
bool epd_test(const string_vector& tokens);

// BENCH [depth]: a fixed-depth search of the game position.
bool bench(const string_vector& tokens);

// The fixed searches of the bench: positions and their depths.  The node
// count over all of them is the bench signature (trevlin bench,
// bench/search); the thread benchmark (bench/smp) times the same searches
// with more threads.
struct Bench_Position {
  const char* fen;
  int depth;
};
extern const std::array<Bench_Position, 8> bench_positions;

struct Bench_Totals {
  uint64_t nodes = 0;     // the helpers' nodes included
  int64_t ms = 0;         // wall time of the searches
  double cpu_ms = 0;      // processor time of the searches
};

// The fixed searches on `engine`, each from cleared tables, with no output
// of the search's own and no look at standard input: every position to
// its own depth plus `offset` (at least 1), or to `depth` when above 0.
// One line per position on standard output.
Bench_Totals run_bench(Search_Engine& engine, int offset, int depth);

// trevlin bench [depth [threads [hash]]]: the fixed searches with that
// many threads and megabytes of tables (0 for a default), then "Bench: N"
// and "N nodes M nps".  Returns the exit status.
int bench_program(int depth, int threads, int64_t hash_mb);

// PLAYSELF: one self-play game from the start position.
bool play_self();

// DUMPPAWNS: endless self-play writing the pawn placement of every position
// to "pawn_struct"; never returns.
bool dump_pawns();

#endif

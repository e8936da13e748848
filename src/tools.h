// Developer tools: perft, divide and the hash test, the EPD test runner,
// BENCH and the self-play commands.
#ifndef TREVLIN_TOOLS_H
#define TREVLIN_TOOLS_H

#include <cstdint>
#include <utility>
#include <vector>

#include "board.h"
#include "common.h"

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

// PLAYSELF: one self-play game from the start position.
bool play_self();

// DUMPPAWNS: endless self-play writing the pawn placement of every position
// to "pawn_struct"; never returns.
bool dump_pawns();

#endif

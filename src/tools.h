// Developer tools: perft, divide and the hash test.
#ifndef TREVLIN_TOOLS_H
#define TREVLIN_TOOLS_H

#include <cstdint>

#include "board.h"

// Leaves of the legal move tree of b to the given depth (0 or more).
uint64_t perft(const Board& b, int depth);

// One line per legal move on standard error: the move and its perft count.
// Prints nothing for a depth below 1.
void divide(const Board& b, int depth);

#endif

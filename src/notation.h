// Position text (FEN, the picture) and move text (coordinate and SAN); the
// operations are members of Board (board.h).  The two console commands that
// list and apply moves as SAN text live here too.
#ifndef TREVLIN_NOTATION_H
#define TREVLIN_NOTATION_H

#include "board.h"
#include "common.h"

// MOVES: every pseudo-legal move of b in generator order, one SAN text per
// line on standard output; moves that leave the mover's king attacked are
// marked " <illegal>".  Returns true.
bool cmd_moves(const Board& b);

// APPLY: args are the tokens after the command word, each a SAN move.  Each
// is read in b, written to standard error in the move's stream form and made
// on b.  A text that names no legal move is reported on standard output as
// "Error (illegal move): <text>" and the remaining arguments are skipped;
// the moves made before it stay on the board.  Returns true.  (The caller
// stops the engine from moving on its own.)
bool cmd_apply(Board& b, const string_vector& args);

#endif

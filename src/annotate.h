// trevlin annotate: every game of a PGN file searched position by position
// on several job threads, written out again with an evaluation after each
// main-line move, glyphs for the moves that lose winning chances, the
// engine's better move after a mistake or blunder and per-game counts in
// tags, and optionally one SVG graph of the evaluation per game.
#ifndef TREVLIN_ANNOTATE_H
#define TREVLIN_ANNOTATE_H

#include <string>

#include "common.h"

// The winning chances of a side whose evaluation is cp centipawns, from -1
// (lost) to 1 (won): 2 / (1 + exp(-0.00368208 cp)) - 1.
double winning_chances(int cp);

// The glyph for a move that drops the mover's winning chances by `drop`:
// $4 (blunder) from 0.3, $2 (mistake) from 0.2, $6 (inaccuracy) from 0.1,
// else 0.
int judgement_nag(double drop);

// A score of the side to move (centipawns or a mate score) in the form of a
// [%eval] mark from White's point of view: "0.35", "-1.20", "#3", "#-2";
// after the mate itself "#0" when White has mated, "#-0" when Black has.
std::string eval_mark(Score score, Color to_move);

// The text of a comment of the game without its [%eval ...] commands, each
// taken out with the blanks after it (before it, at the end of the text);
// the rest as it was.  The annotator writes its own evaluation in their
// place, and leaves out a comment that had nothing else.
std::string drop_eval_marks(const std::string& comment);

// The command: args are the words after "annotate".  Returns the exit
// status: 0, 1 when a game could not be read or a file not written, 2 for
// a usage error.
int annotate_program(int argc, char** argv);

// The lines of --help that describe the command.
extern const char* const annotate_usage;

#endif

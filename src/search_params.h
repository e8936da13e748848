// The Modern search's parameters, each in one place with the reason for it.
// The values are this engine's own, set by hand and kept by self-play
// matches (bench/match --sprt); a change of any of them changes the Modern
// bench's signature.
#ifndef TREVLIN_SEARCH_PARAMS_H
#define TREVLIN_SEARCH_PARAMS_H

namespace modern {

// ---- Aspiration windows ----
// From this depth on, an iteration starts with a window around the last
// one's score; shallower iterations are too unsteady for a window to pay.
constexpr int ASPIRATION_DEPTH = 5;
// The first window's half-width (centipawns); each failure widens the side
// that failed by half as much again as the last step.
constexpr int ASPIRATION_DELTA = 16;

// ---- Null move ----
// Not in shallow nodes (the reduced search would be quiescence anyway) and
// only with pieces besides pawns for the side to move (zugzwang is common
// in pawn endings).
constexpr int NULL_MOVE_DEPTH = 2;
// The reduction: a base, a ply more every NULL_MOVE_DEPTH_DIVISOR plies of
// depth, and a ply more for every NULL_MOVE_EVAL_DIVISOR centipawns the
// static evaluation stands above beta (at most NULL_MOVE_EVAL_MAX plies).
constexpr int NULL_MOVE_BASE = 3;
constexpr int NULL_MOVE_DEPTH_DIVISOR = 4;
constexpr int NULL_MOVE_EVAL_DIVISOR = 200;
constexpr int NULL_MOVE_EVAL_MAX = 3;

// ---- Late-move reductions ----
// Quiet moves after the first LMR_MIN_MOVES at depth LMR_MIN_DEPTH or more
// are searched less deeply: log(depth) * log(move number) / LMR_DIVISOR
// plies, plus LMR_BASE (both in hundredths).
constexpr int LMR_MIN_DEPTH = 3;
constexpr int LMR_MIN_MOVES = 2;
constexpr int LMR_BASE = 75;
constexpr int LMR_DIVISOR = 225;
// A quiet move's history (the sum of its three tables) changes the
// reduction by a ply for every LMR_HISTORY_DIVISOR points.
constexpr int LMR_HISTORY_DIVISOR = 8192;

// ---- Histories ----
// The most a history entry holds either way; a bonus moves an entry toward
// this bound by the share it has left (so entries never overflow and old
// knowledge fades).
constexpr int HISTORY_MAX = 16384;
// The bonus for a move at depth d: d * d * HISTORY_BONUS_SCALE, at most
// HISTORY_BONUS_MAX.
constexpr int HISTORY_BONUS_SCALE = 16;
constexpr int HISTORY_BONUS_MAX = 1600;

// ---- Move ordering ----
// A capture's score before its exchange value: the victim's value times
// this, so that any victim order beats any capture history.
constexpr int MVV_WEIGHT = 32;
// A good capture is one whose exchange value is at least this (centipawns).
constexpr int GOOD_CAPTURE_SEE = 0;

// ---- Quiescence ----
// A capture whose exchange value is below this is not searched.
constexpr int QS_SEE_MARGIN = 0;
// Delta pruning: a capture that cannot raise alpha even with this margin
// over the victim's value is not searched.
constexpr int QS_DELTA_MARGIN = 200;

// ---- The bench ----
// The Modern bench searches each bench position this many plies deeper
// than the classic one (about as long in time, and deep enough for the
// reductions and pruning to show in its signature).
constexpr int BENCH_EXTRA_DEPTH = 4;

}  // namespace modern

#endif

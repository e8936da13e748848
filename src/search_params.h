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

// ---- Reverse futility ----
// A node this shallow whose static evaluation stands above beta by a margin
// for each ply left (one ply less when the position improves) is cut off:
// the opponent's moves below it would hardly bring it back.
constexpr int REVERSE_FUTILITY_DEPTH = 8;
constexpr int REVERSE_FUTILITY_MARGIN = 75;

// ---- Pruning in the move loop ----
// Once a line that is not a loss stands, shallow nodes leave out:
// quiet moves after the first (LMP_BASE + depth * depth) / 2 (twice as many
// when the position improves): late ones rarely matter so close to the
// leaves;
constexpr int LMP_DEPTH = 8;
constexpr int LMP_BASE = 3;
// quiet moves when even the static evaluation plus a margin per ply cannot
// reach alpha (futility);
constexpr int FUTILITY_DEPTH = 8;
constexpr int FUTILITY_BASE = 100;
constexpr int FUTILITY_MARGIN = 90;
// quiet moves whose history is below -HISTORY_PRUNING_MARGIN per ply;
constexpr int HISTORY_PRUNING_DEPTH = 3;
constexpr int HISTORY_PRUNING_MARGIN = 3000;
// captures that lose more than SEE_CAPTURE_MARGIN per ply by exchange
// value.
constexpr int SEE_PRUNING_DEPTH = 6;
constexpr int SEE_CAPTURE_MARGIN = 100;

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

// ---- Extensions and reductions by the table ----
// Singular extension: at depth SINGULAR_DEPTH or more, a table move whose
// lower bound (from at most SINGULAR_TT_DEPTH plies shallower) no other
// move comes within SINGULAR_MARGIN per ply of, searched at half the depth,
// is searched a ply deeper; when even the others reach beta, the node is
// cut off (multi-cut).
constexpr int SINGULAR_DEPTH = 8;
constexpr int SINGULAR_TT_DEPTH = 3;
constexpr int SINGULAR_MARGIN = 2;
// Internal iterative reduction: a node expected to matter (principal
// variation or cut node) without a table move is searched a ply less
// deeply, from this depth on: its ordering is a guess, and the next
// iteration finds the move in the table.
constexpr int IIR_DEPTH = 4;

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
// A capture's place among the captures, before its exchange value is
// looked at: the victim's value (with a queen promotion's, if any) times
// this, plus the capture history.  A pawn of victim value weighs 3200 and
// the history spans 2 * HISTORY_MAX (over ten pawns of it), so the history
// orders captures of like victims and, near the ends of its range,
// reorders captures of any two victims: a pawn taken with a history near
// +HISTORY_MAX goes before a queen taken with one near -HISTORY_MAX.
constexpr int MVV_WEIGHT = 32;
// A good capture is one whose exchange value is at least this (centipawns).
constexpr int GOOD_CAPTURE_SEE = 0;

// ---- Quiescence ----
// (Out of check the quiescence search takes the table's move, when it is
// a capture or a queen promotion, and the picker's good captures: the
// other captures that lose material by exchange value, below
// GOOD_CAPTURE_SEE, are not searched.)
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

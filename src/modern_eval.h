// The Modern style's evaluation: tapered middle-game and endgame terms
// whose weights are fitted to game results.  Each search thread owns one
// evaluator, which keeps its caches to itself, so evaluations on different
// threads share nothing.
//
// The weights are the table of modern_params.h.  Every term is linear in
// its weights: the middle-game and endgame sums are blended by the phase
// (0 bare kings and pawns .. 24 all pieces), and the blend is multiplied by
// a scale (of 64) that brings drawn and drawish endings towards 0.  King
// safety is linear too: the attacked king-zone squares by attacking kind, a
// table by the number of attackers (which gives the growth a quadratic
// would) and safe checks by kind.  The trace records each weight's
// coefficient with the phase and the scale, so that the tuner works the
// evaluation out as a dot product and keeps the scale as a fixed factor.
#ifndef TREVLIN_MODERN_EVAL_H
#define TREVLIN_MODERN_EVAL_H

#include <iosfwd>
#include <memory>

#include "board.h"
#include "common.h"
#include "modern_params.h"

struct Modern_Eval_State;

// What the evaluation of one position used: per weight the count for White
// minus the count for Black, the phase and the scale.
struct Modern_Trace {
  int16_t coeff[MODERN_WEIGHT_COUNT];
  int phase;  // 0 .. 24
  int scale;  // 0 .. 64
};

// The full scale: the endings that are not drawish.
const int MODERN_FULL_SCALE = 64;

class Modern_Evaluator {
 public:
  // Throws std::bad_alloc when its caches cannot be had.
  Modern_Evaluator();
  ~Modern_Evaluator();
  Modern_Evaluator(const Modern_Evaluator&) = delete;
  Modern_Evaluator& operator=(const Modern_Evaluator&) = delete;

  // The position's value for the side to move, in centipawns, always
  // strictly inside the mate bounds (|score| < MATE_BOUND).
  Score evaluate(const Board& b);
  // Starts fetching the pawn-cache slot of b, for an evaluation to come.
  void prefetch(const Board& b) const;

  // The evaluation from White's point of view, with every weight's use
  // recorded in t (no cache is read or written).
  static Score trace(const Board& b, Modern_Trace& t);

 private:
  std::unique_ptr<Modern_Eval_State> state;
};

// The evaluation, from White's point of view, that a trace and the weights
// w give: the same arithmetic as evaluate (so equal to trace's result for
// the table's own weights).
Score modern_score_of_trace(const Modern_Trace& t, const Weight* w);

// The scale (of MODERN_FULL_SCALE) of the endings that are known to be
// drawn or drawish for the side `strong` (the side the evaluation favours):
// the fitted evaluation's rules, and king, bishop and rook's pawns against
// a king in the corner the bishop does not control.  The network's score
// is scaled by it.
int known_draw_scale(const Board& b, Color strong);
// The network's raw score v of b (side to move's view) with the known
// draws scaled and the result kept inside the mate bounds.
Score network_score(const Board& b, int v);
// The network's evaluation of b from nothing (no accumulator at hand).
Score network_evaluate(const Board& b);

// The Modern form of the EVAL command: prints the evaluation of b from the
// side to move's point of view, as a bare integer and a newline.
bool cmd_modern_eval(const Board& b);
// Each term's part of the evaluation of b (White's view, middle game and
// endgame sums), then the phase, the scale and the score: for developers.
void print_modern_terms(const Board& b, std::ostream& os);

#endif

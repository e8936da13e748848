// The Modern style's evaluation: tapered middle-game and endgame terms
// whose weights are fitted to game results.  Each search thread owns one
// evaluator, which keeps its caches to itself, so evaluations on different
// threads share nothing.
#ifndef TREVLIN_MODERN_EVAL_H
#define TREVLIN_MODERN_EVAL_H

#include <memory>

#include "board.h"
#include "common.h"

struct Modern_Eval_State;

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

 private:
  std::unique_ptr<Modern_Eval_State> state;
};

#endif

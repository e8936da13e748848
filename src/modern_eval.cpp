#include "modern_eval.h"

#include <algorithm>

#include "eval.h"

// Until the fitted terms stand here, the Modern evaluation is the classic
// one, on a pawn table of the evaluator's own.
struct Modern_Eval_State {
  Pawn_Table pawns = make_pawn_table(16);
  ~Modern_Eval_State() { free_pawn_table(pawns); }
};

Modern_Evaluator::Modern_Evaluator() : state(new Modern_Eval_State) {}
Modern_Evaluator::~Modern_Evaluator() = default;

Score Modern_Evaluator::evaluate(const Board& b) {
  Eval e(b, Score(-INFINITE_SCORE), Score(INFINITE_SCORE), state->pawns);
  const int s = e.score();
  return Score(std::max(-MATE_BOUND + 1, std::min(MATE_BOUND - 1, s)));
}

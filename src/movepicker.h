// The Modern search's staged move picker.  A node asks it for one move at a
// time and gets them in stages, each generated or scored only when the node
// gets that far (most nodes that cut off do so early):
//
//   table move      the transposition table's move, once found among the
//                   position's moves
//   good captures   captures and queen promotions by victim and capture
//                   history, those that lose material (exchange value
//                   below GOOD_CAPTURE_SEE, a king taking back only where
//                   it may) put aside
//   killers         the ply's two killers, then the counter move of the
//                   move before
//   quiet moves     by the main, counter-move and follow-up histories
//   bad captures    the ones put aside, in their order
//
// The quiescence form has the table move, the good captures and of the bad
// ones those that give check, or, in check, every stage but the killers
// (every evasion).  Moves come as
// generated (pseudo-legal): the node tests legality.  A picker lives in
// the search's per-ply stack; it allocates nothing.
#ifndef TREVLIN_MOVEPICKER_H
#define TREVLIN_MOVEPICKER_H

#include <cstdint>

#include "board.h"
#include "history.h"
#include "move.h"

class Move_Picker {
 public:
  // A main-search node of b at `ply`.  cont[0] and cont[1] are the
  // continuation-history rows of the moves one and two plies before (null
  // when there was none: the root, a null move); counter is the counter
  // move of the move before (NULL_MOVE if none).
  void start(const Board& b, const Move& table_move, const Histories& h, int ply,
             const int16_t* const cont[2], const Move& counter);
  // A quiescence node of b.
  void start_quiescence(const Board& b, const Move& table_move, const Histories& h, bool in_check);

  // The next move, NULL_MOVE when none is left.  With skip_quiets, the
  // quiet stages (killers, counter move, quiet moves) give no more moves.
  Move next(bool skip_quiets = false);

 private:
  enum Stage {
    TABLE,
    GEN_NOISY,
    GOOD_NOISY,
    KILLER_1,
    KILLER_2,
    COUNTER,
    GEN_QUIET,
    QUIET,
    BAD_NOISY,
    DONE
  };

  const Board* board = nullptr;
  const Histories* hist = nullptr;
  const int16_t* cont[2] = {nullptr, nullptr};
  Stage stage = DONE;
  bool quiescence = false, evasions = false;
  Move table_move, killers[2], counter;
  Move_Vector noisy, quiet, bad;
  int noisy_scores[256], quiet_scores[256];
  unsigned noisy_at = 0, quiet_at = 0, bad_at = 0;
  bool noisy_made = false, quiet_made = false;

  void make_noisy();
  void make_quiet();
  // Whether m was given already by the table or killer stages.
  bool given_before(const Move& m, Stage before) const;
  // The move of `list` equal to m, NULL_MOVE when there is none.
  static Move find(const Move_Vector& list, const Move& m);
  // The best-scored move from `at` on, swapped to `at`.
  static Move pick_best(Move_Vector& list, int* scores, unsigned& at);
};

#endif

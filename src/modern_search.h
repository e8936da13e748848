// The Modern style's search: a principal-variation alpha-beta search with
// the selectivity of today's engines (null move, late-move reductions, the
// histories of a staged move picker), the static evaluation kept in the
// transposition table, and a whole principal variation at every ply.
//
// It is one part of its thread's Search_Engine, which keeps what both
// styles share: the iterative-deepening driver and its output, the clock
// and its interrupt check, the limits, the repetition map, the shared table
// and the helper threads.  The driver calls iteration() once per depth.
#ifndef TREVLIN_MODERN_SEARCH_H
#define TREVLIN_MODERN_SEARCH_H

#include <cstdint>

#include "board.h"
#include "common.h"
#include "gentables.h"
#include "history.h"
#include "modern_eval.h"
#include "move.h"
#include "movepicker.h"
#include "nnue/accumulator.h"
#include "nnue/network.h"

class Search_Engine;

// The board after a null move: the other side to move, no en-passant
// square, and the key of that position.
inline Board null_move_child(const Board& b) {
  Board copy = b;
  copy.hash ^= zobrist_ep_keys[copy.en_passant] ^ zobrist_ep_keys[0];
  copy.en_passant = 0;
  copy.set_color(invert(copy.to_move));
  return copy;
}

class Modern_Search {
 public:
  // The search of `engine`'s thread; throws std::bad_alloc.
  explicit Modern_Search(Search_Engine& engine);
  Modern_Search(const Modern_Search&) = delete;
  Modern_Search& operator=(const Modern_Search&) = delete;

  // A new game: the histories to nothing.
  void clear();
  // The start of a search: the histories aged (with pondering on too: what
  // the last search learnt of the game goes on serving).
  void begin_search();
  // One iteration to `depth` plies: an aspiration window around `previous`
  // (the last iteration's score), or with MultiPV the engine's lines.  The
  // best line goes to pv.  Ends by the engine's interrupt (a thrown int).
  Score iteration(const Board& b, int depth, Move_Vector& pv, Score previous);
  // The table's move for b when it is legal there, else NULL_MOVE.
  Move table_move(const Board& b) const;
  // The Modern evaluation of b (EVAL): the network's when one is loaded,
  // else the fitted terms'.
  Score evaluate(const Board& b) {
    return nnue::available() ? network_evaluate(b) : evaluator.evaluate(b);
  }
  // One node searched as if `ply` plies below a root, b at each ply above
  // and no move made on the way (as after null moves), with the window
  // given (depth 0: a quiescence node): how a table entry stored at one
  // ply reads at another.  Ends by the engine's interrupt like an
  // iteration.
  Score search_node(const Board& b, int depth, int ply, Score alpha, Score beta);
  // The move-ordering memory as the searches left it.
  const Histories& histories() const { return hist; }

 private:
  // What the search keeps for each ply of the current line.
  struct Frame {
    Move_Picker picker;
    // The line found below this node (the triangular principal variation).
    Move pv[MAX_PLY + 1];
    int pv_length = 0;
    // The move made here (NULL_MOVE for a null move) and its piece-square
    // (-1 for none), for the continuation histories of the plies below.
    Move move;
    int piece_sq = -1;
    Score static_eval = 0;
    bool in_check = false;
    // The move a singular-extension search leaves out here (NULL_MOVE: none).
    Move excluded;
    // The quiet moves and captures tried here that did not cut off.
    Move_Vector quiets, captures;
  };

  Search_Engine& e;
  Modern_Evaluator evaluator;
  // The network's first layer along the current line (the node at ply p
  // is entered when its search begins).
  nnue::Accumulator_Stack accumulators;
  Histories hist;
  Frame frames[MAX_PLY + 2];
  // Root moves that begin the first skip_lines MultiPV lines are left out.
  int skip_lines = 0;
  // Late-move reductions by depth and move number (in plies).
  int reductions[64][64];

  Score aspiration(const Board& b, int depth, Score previous);
  // The static evaluation of the node at `ply`, which holds b.
  Score static_eval(const Board& b, int ply) {
    return nnue::available() ? network_score(b, accumulators.evaluate(ply)) : evaluator.evaluate(b);
  }
  // The extension of the table's move at `ply` (0 or 1), or, when every
  // other move reaches beta as well, a score of at least beta to cut the
  // node off with (returned in `cut`, else INFINITE_SCORE).
  int singular_extension(const Board& b, int depth, int ply, Score beta, bool cut_node,
                         const Move& tt_move, Score tt_score, Score& cut);
  Score search(const Board& b, int depth, int ply, Score alpha, Score beta, bool cut_node);
  Score quiesce(const Board& b, int ply, Score alpha, Score beta);
  // Whether m may be searched at the root (UCI searchmoves, the analysis's
  // exclusions, the MultiPV lines found already).
  bool root_move_allowed(const Move& m) const;
  // The rewards of a move that cut off at `ply`, the penalties of those
  // tried before it.
  void update_histories(const Board& b, int ply, int depth, const Move& best);
  // The evaluation and the counter of the periodic interrupt check.
  void count_node();
  void count_qnode();
  const int16_t* continuation_row(int ply, int back) const;
};

#endif

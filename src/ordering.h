// Move ordering: the order in which the search tries the moves of a node.
// The exchange evaluation of captures, the killer tables (per ply), the
// history tables (per from and to square) with their updates when a move
// is best or cuts off, and their ageing between searches; the stable sort
// by score; and the lazy orders of the main search's moves and of the
// quiescence search's captures.
//
// Each search thread has its own tables (they belong to its engine); the
// exchange evaluation reads only the board.
#ifndef TREVLIN_ORDERING_H
#define TREVLIN_ORDERING_H

#include <cstdint>
#include <vector>

#include "board.h"
#include "common.h"
#include "move.h"

// Makes a capture on b only as far as attack detection needs it (the
// bitboards and the side to move); used by the exchange evaluation.
void apply_fast_capture(Board& b, const Move& m);

// The ordering's stable sort of the moves by score, best first: a move
// passes another only with a strictly greater score, so ties keep the list
// order.  scores[i] is the score of moves.move[i], between -2^23 and 2^23.
void sort_by_score(Move_Vector& moves, const int* scores);
// The same for the n moves from `move` on.
void sort_by_score(Move* move, unsigned n, const int* scores);

// n / d (d not 0) for the history scores: by the 32-bit division when both
// operands fit in 32 bits, as they do but for very deep searches (fewer
// cycles than the 64-bit one, and on a 32-bit processor no library call).
inline uint64_t history_quotient(uint64_t n, uint64_t d) {
  return (n | d) >> 32 ? n / d : uint32_t(n) / uint32_t(d);
}

class Search_Order;

class Move_Ordering {
 public:
  uint64_t history[64][64] = {};
  uint64_t history_max = 0;
  uint64_t mate_history[64][64] = {};
  uint64_t mate_history_max = 0;
  Move killers[MAX_PLY];
  Move killers2[MAX_PLY];
  Move mate_killers[MAX_PLY];

  Move_Ordering();

  // The history as a node saw it.  A node that tries the table's move first
  // (Search_Order) scores its other moves only if that move does not cut
  // off, with the history as it was when the node began; while such nodes
  // wait, every change of the history tables is kept, so that it can be
  // undone for the scoring and done again after.  The node that began
  // last is the first to score or be done.
  void hold(Search_Order& o);
  void release(Search_Order& o);
  // Undoes the changes made since `mark`, runs `score`, then does them again.
  template <class F>
  void as_at(unsigned mark, F score) {
    rewind(mark, change_count);
    score();
    replay(mark);
  }
  // Forgets every waiting node (a search that was stopped).
  void release_all();

  // The exchange value of the capture m on b, making the captures on b.
  static Score see_inner(Board& b, const Move& m);
  // The same exchange value as see_inner on a copy of b, worked out on
  // local bitboards (b is neither copied nor changed).
  static Score see(const Board& b, const Move& m);
  // The same, except that a king takes back only where no piece of the
  // other side is left to take it (in see the king's capture of a defended
  // piece counts, the king being worth nothing).
  static Score see_legal(const Board& b, const Move& m);

  // Sorts the moves of b at `ply`, best first: the table's move
  // (hash_move), mate killers, good captures (a recapture on the square of
  // `previous`, the move before), queen promotions, killers, castling,
  // then by history.
  void order_moves(const Board& b, int ply, Move_Vector& moves, const Move& hash_move,
                   const Move& previous) const;

  // A move's score in that order as far as it is known before the capture's
  // exchange value: `exact`, or for a capture the bound `score` (never
  // below the score it will have), whether it takes back on the square of
  // the move before, and `rest`, what a losing capture adds to its
  // exchange value (the killer, castling and history part).
  struct Move_Score {
    int score;
    int rest;
    bool exact;
    bool recapture;
  };
  // Scores the moves of one node: what order_moves gives each move.
  class Node_Scorer {
   public:
    Node_Scorer(const Move_Ordering& o, int ply, const Move& hash_move, const Move& previous);
    Move_Score score(const Board& b, const Move& m) const;
    // The score of m, with a capture's exchange value worked out.
    __attribute__((always_inline)) int exact_score(const Board& b, const Move& m) const {
      const Move_Score s = score(b, m);
      return s.exact ? s.score : with_see(s, Move_Ordering::see(b, m));
    }
    // What first_score gives a move that is none of those below.
    static const int NONE = INT32_MIN;
    // The score of m if it is a mate killer, a queen promotion or the
    // killer, or for a capture (`capture` set, `recapture` if it takes back
    // on the square of the move before) its bound; NONE for the other
    // moves, whose scores depend on the history.
    int first_score(const Move& m, bool& capture, bool& recapture) const {
      capture = recapture = false;
      if (m == mate_killer) return 125000;
      if (m == mate_killer_up) return 124999;
      if (m.is_capture()) {
        capture = true;
        recapture = is_recapture(m);
        return capture_bound(m, recapture);
      }
      if (m.promote == QUEEN) return 75000;
      return m == killer ? 25000 : NONE;
    }
    // The score of a capture that scored `s`, given its exchange value.
    static int with_see(const Move_Score& s, int see) {
      if (s.recapture) return see + 50000;
      if (see > 0) return see + 100000;
      if (see == 0) return 50000;
      return see + s.rest;
    }
    // A capture's score as first_score can know it: a losing capture that
    // is no recapture (its score depends on the history) gets NONE.
    static int first_capture_score(int see, bool recapture) {
      return !recapture && see < 0 ? NONE : with_see({0, 0, false, recapture}, see);
    }

   private:
    int quiet_part(const Board& b, const Move& m, bool maybe_named) const;
    bool is_recapture(const Move& m) const { return has_previous && m.to == previous.to; }
    // A capture's bound: its victim's value, never below its exchange value.
    static int capture_bound(const Move& m, bool recapture) {
      const int victim = value(Kind(m.capture));
      return recapture ? victim + 50000 : victim > 0 ? victim + 100000 : 50000;
    }
    // Copies of what the scores read of the tables (the lists being
    // written cannot change them); the killers of two plies up are the
    // null move above ply 2, which equals no move.
    const uint64_t (*const history)[64];
    const uint64_t (*const mate_history)[64];
    const uint64_t history_max, mate_history_max;
    const Move hash_move, previous;
    const Move mate_killer, mate_killer_up, killer, killer_up, killer2, killer2_up;
    const bool has_previous;
    bitboard named;
  };
  // The move that cut off at `ply`, the i-th tried, with `score`.
  void collect_fail_high(int ply, const Move& m, Score score, int i);
  // m was the best move of a node with `depth` plies to go.
  void update_history(int depth, int ply, const Move& m, Score score);
  // Between two searches of a game: two plies were played, the history
  // weighs less.
  void age_tables();
  void clear_ordering_tables();

 private:
  struct History_Change {
    uint64_t* entry;
    uint64_t before, after;
  };
  void note(uint64_t& entry);
  void rewind(unsigned from, unsigned to);
  void replay(unsigned from);
  void settle_all();
  std::vector<History_Change> changes = std::vector<History_Change>(CHANGES);
  unsigned change_count = 0;
  Search_Order* waiting[MAX_PLY];
  unsigned waiting_count = 0;
  static const unsigned CHANGES = 4096;
};

// The quiescence search's order of its captures and promotions: by score,
// best first, ties in list order (a stable sort), leaving out the moves
// that score below 0.  A capture scores its exchange value, an en-passant
// capture 100, a promotion to a queen 875, another promotion 0.  The
// exchange value of a capture is worked out only when the capture could be
// next, that is when the value of its victim (never below the exchange
// value) is not below the other moves' scores or bounds: a cut-off leaves
// the weaker captures unworked.
class Quiescence_Order {
 public:
  Quiescence_Order(const Board& b, const Move_Vector& moves)
      : b(b), moves(moves), n(moves.count), left(n) {
    for (unsigned k = 0; k < n; ++k) {
      const Move m = moves.move[k];
      if (m.en_passant) {
        keys[k] = 100;
        exact[k] = true;
      } else if (m.is_capture()) {
        keys[k] = value(Kind(m.capture));
        exact[k] = false;
      } else {
        keys[k] = m.promote == QUEEN ? 875 : 0;
        exact[k] = true;
      }
    }
    if (left) candidate = first_highest();
  }

  // The place in the list of the next move, or -1 when no move is left.
  int next() {
    if (!left) return -1;
    while (!exact[candidate]) {
      keys[candidate] = Move_Ordering::see(b, moves.move[candidate]);
      exact[candidate] = true;
      candidate = first_highest();
    }
    if (keys[candidate] < 0) {
      left = 0;
      return -1;
    }
    const unsigned k = candidate;
    keys[k] = TAKEN;
    if (--left) candidate = first_highest();
    return int(k);
  }
  // The move next() is likely to give (the move it gives unless a capture
  // before it turns out weaker); valid while a move is left.
  const Move& likely_next() const { return moves.move[candidate]; }
  bool empty() const { return left == 0; }

 private:
  static const int TAKEN = INT32_MIN;
  unsigned first_highest() const {
    unsigned j = 0;
    int best = keys[0];
    for (unsigned k = 1; k < n; ++k)
      if (keys[k] > best) {
        best = keys[k];
        j = k;
      }
    return j;
  }

  const Board& b;
  const Move_Vector& moves;
  const unsigned n;
  unsigned left;
  unsigned candidate = 0;
  int keys[256];
  bool exact[256];
};

// The main search's order of a node's moves: the order of
// Move_Ordering::order_moves, made as the search asks for it.  With the
// table's move in the list (the first of the order), the other moves are
// scored only when that move has not cut off, with the history as the node
// found it (Move_Ordering::hold); without it, the scores are taken at once
// and the first move is found working out only the exchange values it
// needs.  The others are sorted when the second move is asked for.  An
// engine keeps one per ply, as it keeps the move lists.
class Search_Order {
 public:
  // Orders the moves of b at `ply` (the list is the one ordered, not empty)
  // as far as its first move, which goes to moves.move[0].
  void start(Move_Ordering& o, const Board& b, int ply, Move_Vector& moves,
             const Move& hash_move, const Move& previous);
  // Puts the moves from rank 1 on in their places of the order.
  void finish();
  // The node is done with its moves.
  void close() {
    if (held) ordering->release(*this);
  }

 private:
  friend class Move_Ordering;
  void to_front(unsigned h);
  void wait();
  void score_all_but_first();

  Move_Ordering* ordering = nullptr;
  const Board* b = nullptr;
  Move_Vector* moves = nullptr;
  unsigned n = 0;
  bool finished = false;
  int ply = 0;
  Move hash_move, previous;
  // The moves after the first still wait for their scores; the node waits
  // in Move_Ordering; where its history changes begin.
  bool unscored = false;
  bool held = false;
  unsigned mark = 0;
  // The scores by place in the list, and while the first move is sought,
  // the captures whose exchange values are not yet worked out.
  int keys[256];
  uint8_t pending_place[256];
  bool pending_recapture[256];
};

#endif

// The strength limit: a level on an Elo scale and what it comes to in the
// search.  A limited search looks a few plies deep (the depth drawn for
// each position between two whole numbers), within a budget of nodes,
// overlooks the sacrifices in some positions (its blind spots), finds
// its few best root moves (as a MultiPV search does) and plays one of them
// chosen at random, weighted by its score with a temperature that falls as
// the level rises: a move a pawn worse is chosen now and then, one that
// loses a piece almost never, a mate it has seen always.  The leaves'
// evaluation may be off by a fixed amount for each position as well.  Every
// draw comes from the position's key and a fixed seed: the same position at
// the same level, searched from the same table, gets the same search and
// the same move.
#ifndef TREVLIN_STRENGTH_H
#define TREVLIN_STRENGTH_H

#include <cstdint>

#include "board.h"
#include "common.h"
#include "move.h"

struct Strength_Limit {
  static constexpr int MIN_ELO = 1350;
  static constexpr int MAX_ELO = 1900;  // full strength
  // The most root moves a level chooses among.
  static constexpr int MAX_LINES = 8;
  int elo = 0;  // 0: off, the full-strength search
  // The search stops starting iterations once it has this many nodes.
  uint64_t nodes = 0;
  // The iterations of a move: the whole part of `depth` and, for a share of
  // the positions as large as its fraction, one more; 0: no limit.
  double depth = 0;
  // The share of the positions that are the player's blind spots: there
  // the search looks at no sacrifice at the root (a capture that loses in
  // the exchange, a move to a square where the piece is lost).
  double blind = 0;
  // The root moves the choice is among, and the temperature of their
  // weights (centipawns; 0: the best move always).
  int lines = 1;
  int temperature = 0;
  // The static evaluation at the leaves is off by up to this many
  // centipawns either way, the same for a position all game (a player's
  // misjudgements).
  int noise = 0;
  uint64_t seed = 0x9E3779B97F4A7C15ull;

  bool active() const { return elo > 0; }
  // The limit for a level, clamped to MIN_ELO .. MAX_ELO; 0 switches it off.
  static Strength_Limit at(int elo);
  int noise_for(hash_t key) const;
  // The deepest iteration for a search of the position (at most `wanted`).
  int depth_for(hash_t key, int wanted) const;
  // The root moves of b a search looks at: in a blind spot its legal moves
  // but the sacrifices, else (or when every move is one) none, meaning all.
  void seen_moves(const Board& b, Move_Vector& roots) const;
  // Which of `count` root lines to play, their scores best first: an index
  // below count (0 with a single line or at temperature 0).
  int choose(hash_t key, const Score* scores, int count) const;
};

#endif

// The transposition table's Modern form: an entry's fields read back as
// stored at their extremes, moves in 16 bits, mate scores by the distance
// from the stored node, and which store replaces which.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board.h"
#include "tt.h"
#include "util.h"

namespace {

bool same(const Eval_Entry& a, const Eval_Entry& b) {
  return a.key == b.key && a.move == b.move && a.score == b.score && a.eval == b.eval &&
         a.depth == b.depth && a.bound == b.bound;
}

std::string text(const Eval_Entry& e) {
  return "key " + std::to_string(e.key) + " move " + std::to_string(e.move) + " score " +
         std::to_string(e.score) + " eval " + std::to_string(e.eval) + " depth " +
         std::to_string(e.depth) + " bound " + std::to_string(e.bound);
}

// Keys of one slot of a table of `size` entries.
hash_t slot_key(uint64_t size, uint64_t slot, uint64_t n) { return slot + size * n; }

}  // namespace

TEST(Eval_Table, EntryReadsBackAsStoredAtEveryFieldsExtremes) {
  Transposition_Table tt(16);
  const hash_t keys[] = {1, 0x8000000000000000ull, ~hash_t(0), 0x123456789ABCDEF0ull};
  const uint16_t moves[] = {0, 1, 0x0FFF, 0x7FFF, 0xFFFF, Eval_Entry::pack_move(Move(12, 28, WHITE, PAWN))};
  const Score scores[] = {-32768, -MATE, -1, 0, 1, MATE, 32767};
  const Score evals[] = {Eval_Entry::NO_EVAL, -1, 0, 32767};
  const int8_t depths[] = {-128, -1, 0, 1, 127};
  // Every generation, the last one with every bit of its field set, beside
  // every other field: none spills into another.
  for (int generation = 0; generation < 64; ++generation) {
    for (hash_t key : keys)
      for (uint16_t move : moves)
        for (Score score : scores)
          for (Score eval : evals)
            for (int8_t depth : depths)
              for (uint8_t bound = NO_BOUND; bound <= EXACT_BOUND; ++bound) {
                if (generation % 21 != 0 && (move != 0xFFFF || score != -1)) continue;
                tt.clear();
                const Eval_Entry e{key, move, score, eval, depth, bound};
                tt.write_eval(e);
                const Eval_Entry r = tt.read_eval(key);
                ASSERT_TRUE(same(r, e)) << "generation " << generation << ": wrote " << text(e)
                                        << ", read " << text(r);
                EXPECT_TRUE(tt.slot_used(key));
              }
    tt.next_search();
  }
  // A slot never written reads as key 0, no bound.
  tt.clear();
  const Eval_Entry empty = tt.read_eval(5);
  EXPECT_EQ(empty.key, 0u);
  EXPECT_EQ(empty.bound, NO_BOUND);
  EXPECT_FALSE(tt.slot_used(5));
}

TEST(Eval_Table, MovesInSixteenBitsNameTheirGeneratedMove) {
  const struct {
    const char* fen;
    bool rules_960;
  } positions[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", false},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", false},
      {"1n2k1r1/P1P4P/8/8/8/8/4p3/4K3 w - - 0 1", false},
      {"4k3/8/8/8/8/8/1p4p1/R3K2N b Q - 0 1", false},
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", true},
  };
  for (const auto& p : positions) {
    const Board b = Board::from_fen(tokenize(p.fen), false, p.rules_960);
    Move_Vector moves;
    b.gen_moves(moves);
    std::set<uint16_t> codes;
    for (unsigned i = 0; i < moves.count; ++i) {
      const Move& m = moves.move[i];
      const uint16_t w = Eval_Entry::pack_move(m);
      EXPECT_NE(w, 0) << p.fen << " " << b.to_calg(m);
      EXPECT_TRUE(Eval_Entry::unpack_move(w) == m) << p.fen << " " << b.to_calg(m);
      EXPECT_TRUE(codes.insert(w).second) << p.fen << " " << b.to_calg(m) << " shares its code";
    }
  }
  EXPECT_EQ(Eval_Entry::pack_move(NULL_MOVE), 0);
  EXPECT_TRUE(Eval_Entry::unpack_move(0) == NULL_MOVE);
}

// A mate score goes into the table as the distance from the node that
// stores it and comes out as the distance from the node that reads it.
TEST(Eval_Table, MateScoresKeepTheirDistanceFromTheNode) {
  struct Case {
    int score, store_ply, stored, read_ply, read;
  } cases[] = {
      {MATE - 5, 3, MATE - 2, 7, MATE - 9},     // mate in 2 plies from the node
      {5 - MATE, 3, 2 - MATE, 7, 9 - MATE},     // mated in 2 plies
      {MATE - 9, 7, MATE - 2, 3, MATE - 5},     // read nearer the root
      {9 - MATE, 7, 2 - MATE, 0, 2 - MATE},     // read at the root
      {MATE - 1, 0, MATE - 1, 0, MATE - 1},     // stored and read at the root
      {MATE - 100, 90, MATE - 10, 1, MATE - 11},
      {MATE_BOUND + 1, 2, MATE_BOUND + 3, 5, MATE_BOUND - 2},
      {MATE_BOUND, 2, MATE_BOUND, 5, MATE_BOUND},  // no mate: as it is
      {-MATE_BOUND, 2, -MATE_BOUND, 5, -MATE_BOUND},
      {350, 4, 350, 9, 350},
      {0, 4, 0, 9, 0},
  };
  Transposition_Table tt(16);
  for (const Case& c : cases) {
    EXPECT_EQ(score_to_tt(Score(c.score), c.store_ply), c.stored) << c.score;
    tt.write_eval(Eval_Entry{77, 0, score_to_tt(Score(c.score), c.store_ply), 0, 5, EXACT_BOUND});
    const Eval_Entry e = tt.read_eval(77);
    EXPECT_EQ(e.score, c.stored) << c.score;
    EXPECT_EQ(score_from_tt(e.score, c.read_ply), c.read)
        << c.score << " stored at ply " << c.store_ply << ", read at ply " << c.read_ply;
    EXPECT_EQ(score_from_tt(score_to_tt(Score(c.score), c.store_ply), c.store_ply), c.score);
  }
}

// The Modern form's store: another position's entry always goes, whatever
// its depth and search; the position's own entry of this search stays
// against a bound at least four plies shallower; a store without a move
// keeps the position's move.
TEST(Eval_Table, StoreReplacesAnotherPositionAndKeepsADeepOwnEntry) {
  const uint64_t SIZE = 64, SLOT = 9;
  const hash_t a = slot_key(SIZE, SLOT, 1), b = slot_key(SIZE, SLOT, 2);
  const uint16_t move_a = Eval_Entry::pack_move(Move(12, 28, WHITE, PAWN));
  const uint16_t move_b = Eval_Entry::pack_move(Move(6, 21, WHITE, KNIGHT));
  struct Case {
    const char* what;
    int old_depth, old_bound;
    bool same_position;
    int searches_between;  // next_search calls between the stores
    int new_depth, new_bound;
    bool new_move;
    bool replaced;
  } cases[] = {
      // Another position: replaced, deeper or shallower, of this search or an older one.
      {"another, shallower, bound", 20, LOWER_BOUND, false, 0, 1, UPPER_BOUND, true, true},
      {"another, shallower, exact over exact", 20, EXACT_BOUND, false, 0, 0, EXACT_BOUND, true, true},
      {"another, deeper", 3, UPPER_BOUND, false, 0, 12, LOWER_BOUND, true, true},
      {"another, older search", 30, EXACT_BOUND, false, 1, 2, UPPER_BOUND, true, true},
      {"another, much deeper, no move", 60, EXACT_BOUND, false, 0, -1, UPPER_BOUND, false, true},
      // The same position of this search: a bound four or more plies
      // shallower leaves the entry as it was.
      {"own, bound 4 shallower", 10, EXACT_BOUND, true, 0, 6, LOWER_BOUND, true, false},
      {"own, bound 9 shallower", 10, LOWER_BOUND, true, 0, 1, UPPER_BOUND, true, false},
      {"own, bound 3 shallower", 10, LOWER_BOUND, true, 0, 7, UPPER_BOUND, true, true},
      {"own, exact much shallower", 10, LOWER_BOUND, true, 0, 1, EXACT_BOUND, true, true},
      {"own, deeper", 4, EXACT_BOUND, true, 0, 9, UPPER_BOUND, true, true},
      {"own, older search, bound shallower", 10, EXACT_BOUND, true, 1, 2, UPPER_BOUND, true, true},
      {"own, 63 searches before", 10, EXACT_BOUND, true, 63, 2, UPPER_BOUND, true, true},
      // The generation counts searches modulo 64: an entry 64 searches old
      // passes for one of this search.
      {"own, 64 searches before", 10, EXACT_BOUND, true, 64, 2, UPPER_BOUND, true, false},
      // A store without a move keeps the position's stored one.
      {"own, no move", 5, LOWER_BOUND, true, 0, 7, EXACT_BOUND, false, true},
  };
  for (const Case& c : cases) {
    for (int start_generation : {0, 40}) {
      Transposition_Table tt(SIZE);
      for (int i = 0; i < start_generation; ++i) tt.next_search();
      const Eval_Entry old_entry{a, move_a, 111, 5, int8_t(c.old_depth), uint8_t(c.old_bound)};
      tt.write_eval(old_entry);
      for (int i = 0; i < c.searches_between; ++i) tt.next_search();
      const hash_t key = c.same_position ? a : b;
      const Eval_Entry fresh{key, uint16_t(c.new_move ? move_b : 0), -222, -7, int8_t(c.new_depth),
                             uint8_t(c.new_bound)};
      tt.write_eval(fresh);
      const Eval_Entry r = tt.read_eval(key);
      const std::string what = std::string(c.what) + " (from generation " +
                               std::to_string(start_generation) + ")";
      if (!c.replaced) {
        EXPECT_TRUE(same(r, old_entry)) << what << ": " << text(r);
        continue;
      }
      EXPECT_EQ(r.key, key) << what;
      EXPECT_EQ(r.score, -222) << what;
      EXPECT_EQ(r.eval, -7) << what;
      EXPECT_EQ(r.depth, c.new_depth) << what;
      EXPECT_EQ(r.bound, c.new_bound) << what;
      EXPECT_EQ(r.move, c.new_move ? move_b : c.same_position ? move_a : 0) << what;
      if (!c.same_position) {
        EXPECT_NE(tt.read_eval(a).key, a) << what << ": the other position is still there";
      }
    }
  }
}

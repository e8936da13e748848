// The Modern search's staged move picker: on a table of positions and for
// every combination of what its stages are given (the table's move, the
// killers, the counter move, the continuation rows, quiescence, evasions
// and the skipping of quiet moves), each move comes exactly once, and the
// quiescence form gives exactly the captures it is meant to.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board.h"
#include "history.h"
#include "movepicker.h"
#include "ordering.h"
#include "search_params.h"
#include "tt.h"
#include "util.h"

namespace {

// Builds a board from each table row and takes the board's own move generators as the reference
// for what a move picker must give. One fixture fills the histories with random values and owns a
// single picker, which is restarted for case after case. A case stores its killers in the
// histories, starts the picker, drains it to NULL_MOVE and compares the result with the reference
// lists by membership and count. Order is checked for the table's move alone. The second test runs
// no picker: it checks that the positions contain the kinds of move the first one relies on.
struct Position {
  const char* fen;
  // Handed to the FEN reader; true for the rows whose castling field names rook files, such as
  // GBgb.
  bool rules_960;
  const char* what;
};

const Position POSITIONS[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, "quiet"},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", false,
     "tactical, castling both sides"},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1", false,
     "tactical, Black castles both sides"},
    {"r1bqk1nr/pppp1ppp/2n5/4p3/1b2P3/2NP4/PPP2PPP/R1BQKBNR w KQkq - 1 4", false,
     "a pinned knight"},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", false, "en passant"},
    {"8/8/8/8/k2pP2R/8/8/4K3 b - e3 0 1", false, "en passant that exposes the king"},
    {"rnbqkbnr/ppp2ppp/8/1B1pp3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq - 1 3", false, "in check"},
    {"4k3/8/8/8/8/5n2/6P1/R3K2R w KQ - 0 1", false, "in check by a knight, a capture evades"},
    {"4k3/8/8/8/1b6/8/8/R3K2q w Q - 0 1", false, "double check"},
    {"1n2k1r1/P1P4P/8/8/8/8/4p3/4K3 w - - 0 1", false, "promotions, with captures"},
    {"4k3/8/8/8/8/8/1p4p1/R3K2N b Q - 0 1", false, "Black's promotions, with captures"},
    {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", true, "Chess960 castling both sides"},
    {"rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w AHah - 0 1", true, "Chess960 castling by a1"},
};

Board position(const Position& p) { return Board::from_fen(tokenize(p.fen), false, p.rules_960); }

// Reduces a move to an integer the counting maps can order. Moves that differ only outside
// COMPARED_BITS get the same key and so count as one move.
uint32_t key(const Move& m) { return m.word() & Move::COMPARED_BITS; }

std::vector<Move> listed(const Move_Vector& v) { return std::vector<Move>(v.move, v.move + v.count); }

bool in(const std::vector<Move>& list, const Move& m) {
  for (const Move& x : list)
    if (x == m) return true;
  return false;
}

// A move that no list of b holds: a knight's step from a square of no
// piece of the side to move.
Move foreign_move(const Board& b) {
  for (int from = 0; from < 64; ++from) {
    // Generated moves start from a piece of the side to move, so a move from any other square can
    // equal none of them.
    if (b.color_to_board(b.to_move) & (bitboard(1) << from)) continue;
    // The target is the first square other than from: 1 when from is 0, otherwise 0. The step need
    // not have a knight's shape, since the move is there to be rejected.
    for (int to = 0; to < 64; ++to)
      if (to != from) return Move(Coord(from), Coord(to), b.to_move, KNIGHT);
  }
  return NULL_MOVE;
}

// The moves a picker gives until NULL_MOVE, skipping the quiet ones from
// the skip_after-th move on (-1: never).
std::vector<Move> drain(Move_Picker& p, int skip_after) {
  std::vector<Move> out;
  for (;;) {
    // Decided before each call from the number of moves already given: with skip_after 3 the first
    // three calls pass false and the fourth passes true; with 0 the first call already skips.
    const bool skip = skip_after >= 0 && int(out.size()) >= skip_after;
    const Move m = p.next(skip);
    if (m == NULL_MOVE) return out;
    out.push_back(m);
    // Stops at 513 moves, more than a chess position can have, so the caller's check for repeated
    // or unknown moves fails instead of the test hanging.
    if (out.size() > 512) return out;  // a picker that never ends
  }
}

struct Picker_Test : ::testing::Test {
  std::unique_ptr<Histories> h{new Histories()};
  // Reused for all cases of a test, so state that a start fails to reset would show up in a later
  // case.
  std::unique_ptr<Move_Picker> picker{new Move_Picker()};

  // Histories of every sign and size, so that each stage has an order to
  // sort by.
  void SetUp() override {
    h->clear();
    // The fixed seed makes a failure repeatable with the same standard library; the distribution's
    // mapping may differ between libraries.
    std::mt19937 rng(40);
    // Drawn as int and then narrowed to the tables' 16-bit entries, which relies on HISTORY_MAX
    // fitting in int16_t.
    std::uniform_int_distribution<int> any(-modern::HISTORY_MAX, modern::HISTORY_MAX);
    for (auto& side : h->main)
      for (auto& row : side)
        for (int16_t& v : row) v = int16_t(any(rng));
    for (auto& table : h->continuation)
      for (auto& row : table)
        for (int16_t& v : row) v = int16_t(any(rng));
    for (auto& row : h->capture)
      for (int16_t& v : row) v = int16_t(any(rng));
  }
};

// What a case gives the picker, and the text that names it.
struct Inputs {
  Move table, killer[2], counter;
  bool rows;
  int skip_after;
  std::string name;
};

}  // namespace

TEST_F(Picker_Test, EveryMoveExactlyOnce) {
  // The killers are written under this ply and start is given the same one; the two must agree or
  // the picker would look at other killers.
  const int PLY = 5;
  int cases = 0;
  for (const Position& p : POSITIONS) {
    const Board b = position(p);
    ASSERT_EQ(b.check_invariants(), "") << p.fen;
    const Check_Info ci = b.check_info();
    const bool in_check = b.in_check(b.to_move);
    Move_Vector all_v, noisy_v;
    b.gen_moves(all_v);
    // Both generators fill the same vector, so noisy is the captures and the promotions together.
    b.gen_captures(noisy_v);
    b.gen_promotions(noisy_v);
    const std::vector<Move> all = listed(all_v), noisy = listed(noisy_v);
    // The generated list may hold moves that leave the king in check. The picker is expected to
    // give those too, so the split serves to choose sample moves, not to shorten the expected
    // list.
    std::vector<Move> legal, quiet, illegal;
    for (const Move& m : all) {
      (b.is_legal(m, ci) ? legal : illegal).push_back(m);
      // Quiet means absent from noisy, whatever the move's flags say, so a promotion that the two
      // noisy generators leave out counts as quiet.
      if (!in(noisy, m)) quiet.push_back(m);
    }
    ASSERT_FALSE(legal.empty()) << p.fen;
    for (const Move& m : noisy) ASSERT_TRUE(in(all, m)) << p.fen << " " << b.to_calg(m);
    // Gives NULL_MOVE when nothing matches, so any sample below may be empty, as with quiet moves
    // in a position that has few evasions.
    const auto first_of = [](const std::vector<Move>& list, auto wanted) {
      for (const Move& m : list)
        if (wanted(m)) return m;
      return NULL_MOVE;
    };
    const auto is_legal_quiet = [&](const Move& m) { return in(legal, m) && in(quiet, m); };
    const Move q1 = first_of(quiet, is_legal_quiet);
    // Distinct from q1, as q3 is from both, so that killers and counter move can be three
    // different moves and repeats arise just where a case asks for them.
    const Move q2 = first_of(quiet, [&](const Move& m) { return is_legal_quiet(m) && m != q1; });
    const Move q3 =
        first_of(quiet, [&](const Move& m) { return is_legal_quiet(m) && m != q1 && m != q2; });
    const Move capture = first_of(noisy, [](const Move& m) { return m.is_capture(); });
    const Move losing = first_of(noisy, [&](const Move& m) {
      return m.is_capture() && Move_Ordering::see_legal(b, m) < modern::GOOD_CAPTURE_SEE;
    });
    const Move promotion = first_of(noisy, [](const Move& m) { return m.promote == QUEEN; });
    const Move under = first_of(quiet, [](const Move& m) { return m.promote != NULL_KIND; });
    const Move castle = first_of(all, [&](const Move& m) { return b.is_castling(m); });
    const Move ep = first_of(all, [](const Move& m) { return bool(m.en_passant); });
    const Move not_here = foreign_move(b);
    const Move pseudo = illegal.empty() ? NULL_MOVE : illegal.front();

    // The table's move as the search has it: unpacked from its 16 bits.
    std::vector<std::pair<Move, std::string>> tables = {{NULL_MOVE, "none"},
                                                        {not_here, "another position's"}};
    // Samples the position lacks are left out, since "none" already covers NULL_MOVE. One move may
    // enter under two names, for example when the first capture is also a losing one.
    for (const auto& t : {std::make_pair(q1, "quiet"), std::make_pair(capture, "capture"),
                          std::make_pair(losing, "losing capture"),
                          std::make_pair(promotion, "queen promotion"),
                          std::make_pair(under, "underpromotion"), std::make_pair(castle, "castling"),
                          std::make_pair(ep, "en passant"), std::make_pair(pseudo, "illegal")})
      if (t.first != NULL_MOVE)
        tables.push_back({Eval_Entry::unpack_move(Eval_Entry::pack_move(t.first)), t.second});

    for (const auto& t : tables) {
      const Move tm = t.first;
      // The killers: legal, of another position, the table's move, a
      // capture here, both the same; the counter move besides.
      const std::vector<std::pair<std::vector<Move>, std::string>> killer_sets = {
          {{NULL_MOVE, NULL_MOVE}, "none"},
          {{q1, q2}, "legal"},
          {{not_here, q2}, "another position's, legal"},
          {{tm, q2}, "table move, legal"},
          {{q1, tm}, "legal, table move"},
          {{capture, q1}, "a capture here, legal"},
          {{pseudo, q1}, "illegal, legal"},
          {{q2, q2}, "the same twice"},
      };
      // Eight killer sets, seven counter moves, rows or none and three skip settings make 8 * 7 *
      // 2 * 3 = 336 cases for each table move.
      for (const auto& k : killer_sets) {
        // The counters that repeat a killer or the table's move would come twice if a stage forgot
        // what an earlier one gave.
        const std::vector<std::pair<Move, std::string>> counters = {
            {NULL_MOVE, "none"}, {k.first[0], "first killer"}, {k.first[1], "second killer"},
            {tm, "table move"},  {q3, "another quiet"},        {not_here, "another position's"},
            {capture, "a capture here"}};
        for (const auto& c : counters)
          for (bool rows : {false, true})
            for (int skip_after : {-1, 0, 3}) {
              const Inputs in_{tm, {k.first[0], k.first[1]}, c.first, rows, skip_after,
                               std::string(p.what) + "; table " + t.second + "; killers " +
                                   k.second + "; counter " + c.second +
                                   (rows ? "; rows" : "; no rows") +
                                   "; skip from " + std::to_string(skip_after)};
              // Killers reach the picker through the histories, not as arguments, so they must be
              // in place before start.
              h->killers[PLY][0] = in_.killer[0];
              h->killers[PLY][1] = in_.killer[1];
              // The rows are two arbitrary filled ones; null pointers stand for having no previous
              // move to look up. The array lives until the picker has been drained.
              const int16_t* const cont[2] = {rows ? h->continuation[0][100] : nullptr,
                                              rows ? h->continuation[1][500] : nullptr};
              picker->start(b, in_.table, *h, PLY, cont, in_.counter);
              const std::vector<Move> got = drain(*picker, in_.skip_after);
              ++cases;
              std::map<uint32_t, int> seen;
              for (const Move& m : got) {
                ASSERT_TRUE(in(all, m)) << in_.name << ": " << b.to_calg(m) << " is no move here";
                ASSERT_EQ(++seen[key(m)], 1) << in_.name << ": " << b.to_calg(m) << " twice";
              }
              // Applies to an illegal table move as well, because all contains it, and to a quiet
              // one even when quiet moves are skipped from the start. NULL_MOVE and the foreign
              // move are not in all and must not appear.
              if (in(all, tm)) {
                ASSERT_FALSE(got.empty());
                EXPECT_EQ(got.front(), tm) << in_.name << ": not first";
              }
              if (skip_after < 0) {
                for (const Move& m : all)
                  ASSERT_EQ(seen.count(key(m)), 1u) << in_.name << ": " << b.to_calg(m) << " missing";
              } else {
                // Skipping the quiet moves keeps every capture and promotion.
                for (const Move& m : noisy)
                  ASSERT_EQ(seen.count(key(m)), 1u) << in_.name << ": " << b.to_calg(m) << " missing";
                // With 3, quiet moves may rightly be among the first three, so this stricter check
                // is kept for skipping from the first call.
                if (skip_after == 0) {
                  for (const Move& m : got)
                    EXPECT_TRUE(in(noisy, m) || m == tm) << in_.name << ": " << b.to_calg(m);
                }
              }
            }
      }
    }

    // Quiescence: every evasion in check; out of check the table's move
    // when it is a capture or promotion, the captures that lose no
    // material and those that give check.  Killers and counter moves play no part.
    for (const auto& t : tables) {
      const Move tm = t.first;
      // start_quiescence takes no ply, so the killers go to ply 0; out of check, a quiet killer
      // that came through would fail as not expected.
      h->killers[0][0] = q1;
      h->killers[0][1] = q2;
      picker->start_quiescence(b, tm, *h, in_check);
      const std::vector<Move> got = drain(*picker, -1);
      ++cases;
      const std::string name = std::string(p.what) + "; quiescence; table " + t.second;
      std::vector<Move> expected;
      if (in_check) {
        expected = all;
      } else {
        for (const Move& m : noisy) {
          // A fresh copy for each move, because apply changes the board.
          Board child = b;
          // The order matters: apply runs only for a losing capture that is not the table's move.
          // A promotion without capture is accepted by the second test. After apply the opponent
          // is to move, so in_check asks whether the capture gives check; an illegal capture makes
          // apply fail and is not expected.
          if (m == tm || !m.is_capture() ||
              Move_Ordering::see_legal(b, m) >= modern::GOOD_CAPTURE_SEE ||
              (child.apply(m) && child.in_check(child.to_move)))
            expected.push_back(m);
        }
      }
      std::map<uint32_t, int> seen;
      for (const Move& m : got) {
        ASSERT_EQ(++seen[key(m)], 1) << name << ": " << b.to_calg(m) << " twice";
        EXPECT_TRUE(in(expected, m)) << name << ": " << b.to_calg(m) << " not meant to come";
      }
      for (const Move& m : expected)
        EXPECT_EQ(seen.count(key(m)), 1u) << name << ": " << b.to_calg(m) << " missing";
      // A losing capture from the table must still lead. A quiet table move out of check is not in
      // expected, so the loop above rejects it if it comes.
      if (in(expected, tm)) {
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front(), tm) << name << ": not first";
      }
    }
  }
  // Guards against loops that quietly run empty. The 13 positions with just the two fixed table
  // entries would give 13 * 2 * 336 = 8736 main cases, so the bound also needs real table moves.
  EXPECT_GT(cases, 10000);
}

// The table's cases above are only as good as their positions: each kind
// of move the table names is there.
TEST_F(Picker_Test, TablePositionsHoldEveryKindOfMove) {
  bool castle_both[2] = {false, false}, castle_960 = false, ep = false, ep_pinned = false,
       promotion_capture = false, under = false, evasion_capture = false, losing = false;
  for (const Position& p : POSITIONS) {
    const Board b = position(p);
    const Check_Info ci = b.check_info();
    Move_Vector all;
    b.gen_moves(all);
    for (unsigned i = 0; i < all.count; ++i) {
      const Move& m = all.move[i];
      const bool legal = b.is_legal(m, ci);
      // Chess960 castling sets its own flag, so both directions of castle_both must come from the
      // ordinary positions.
      if (b.is_castling(m) && legal) {
        (b.castle_960 ? castle_960 : castle_both[m.to > m.from ? 0 : 1]) = true;
      }
      // In the e3 position, taking en passant removes both pawns from the fourth rank and opens
      // the rook's line to the king on a4; that refused move sets ep_pinned.
      if (m.en_passant) (legal ? ep : ep_pinned) = true;
      if (m.promote != NULL_KIND && m.is_capture()) promotion_capture = true;
      // Leaves out capturing underpromotions, so the flag proves that a plain one exists for the
      // quiet sample in the first test.
      if (m.promote != NULL_KIND && m.promote != QUEEN && !m.is_capture()) under = true;
      if (b.in_check(b.to_move) && m.is_capture() && legal) evasion_capture = true;
      if (m.is_capture() && Move_Ordering::see(b, m) < 0) losing = true;
    }
  }
  EXPECT_TRUE(castle_both[0] && castle_both[1]);
  EXPECT_TRUE(castle_960);
  EXPECT_TRUE(ep);
  EXPECT_TRUE(ep_pinned);
  EXPECT_TRUE(promotion_capture);
  EXPECT_TRUE(under);
  EXPECT_TRUE(evasion_capture);
  EXPECT_TRUE(losing);
}

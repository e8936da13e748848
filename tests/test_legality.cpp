// The legality test without making the move (checkers, pinned pieces,
// Board::is_legal, the bulk count of legal moves) and the keys of a child
// found without making the move, against Board::apply.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "board.h"
#include "eval.h"
#include "gentables.h"
#include "tools.h"
#include "util.h"

namespace {

Board fen(const std::string& text) { return Board::from_fen_checked(tokenize(text), false); }

bitboard squares(std::initializer_list<const char*> names) {
  bitboard b = 0;
  for (const char* n : names) b |= masks_0[(n[1] - '1') * 8 + (n[0] - 'a')];
  return b;
}

// Every generated move of b: is_legal answers what apply returns, and the
// bulk count is the number of moves apply accepts.  Returns the number of
// moves compared.
unsigned expect_agreement(const Board& b) {
  const Check_Info ci = b.check_info();
  // The checkers are the enemy pieces whose attacks reach the king.
  if (ci.exact) {
    const bitboard enemy = b.color_to_board(invert(b.to_move));
    bitboard attackers = 0;
    for (bitboard p = enemy; p; p = clear_lowest(p)) {
      const Coord s = lowest_square(p);
      const Kind k = b.get_kind(s);
      const bitboard reach = k == PAWN     ? pawn_attacks[invert(b.to_move)][s]
                             : k == KNIGHT ? knight_attacks[s]
                             : k == KING   ? king_attacks[s]
                             : k == ROOK   ? b.rook_attacks(s)
                             : k == BISHOP ? b.bishop_attacks(s)
                                           : b.rook_attacks(s) | b.bishop_attacks(s);
      if (reach & masks_0[ci.king]) attackers |= masks_0[s];
    }
    EXPECT_EQ(ci.checkers, attackers) << b.to_fen();
  }
  const Move_Vector moves(b);
  unsigned legal = 0;
  for (unsigned i = 0; i < moves.count; ++i) {
    Board copy = b;
    const bool applied = copy.apply(moves.move[i]);
    EXPECT_EQ(b.is_legal(moves.move[i], ci), applied) << b.to_fen() << " " << b.to_calg(moves.move[i]);
    legal += applied;
    if (!applied) continue;
    // The keys of the child, found without making the move.
    EXPECT_EQ(b.key_after(moves.move[i]), copy.hash) << b.to_fen() << " " << b.to_calg(moves.move[i]);
    EXPECT_EQ(pawn_key_after(b, moves.move[i]), pawn_key_of(copy))
        << b.to_fen() << " " << b.to_calg(moves.move[i]);
  }
  EXPECT_EQ(b.count_legal_moves_bulk(), legal) << b.to_fen();
  return moves.count;
}

std::vector<Board> suite_roots(const char* name = "perftsuite.epd") {
  std::vector<Board> roots;
  std::ifstream in(std::string(TREVLIN_TEST_DATA) + "/" + name);
  for (std::string line; std::getline(in, line);)
    roots.push_back(Board::from_fen_checked(tokenize(line.substr(0, line.find(';'))), true));
  return roots;
}

}  // namespace

// Hand-made positions where a short cut would go wrong.
TEST(Legality, TrickyPositions) {
  const char* cases[] = {
      // En passant that uncovers the king along the rank (both pawns leave it).
      "8/8/8/K2pP2r/8/8/8/7k w - d6 0 1",
      // En passant that takes the checking pawn, and one that is pinned on a
      // diagonal.
      "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",
      "8/8/8/8/k2Pp2Q/8/8/4K3 b - d3 0 1",
      "7k/8/8/3pP3/8/8/8/B3K3 w - d6 0 1",
      "7k/8/5b2/3pP3/8/8/8/K7 w - d6 0 1",
      // The king may not step back along the checking rook's line.
      "8/8/8/8/r3K3/8/8/7k w - - 0 1",
      // Castling out of, through and into check; through an attacked b1
      // square is allowed.
      "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
      "4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1",
      "4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1",
      "4k3/8/8/8/8/8/6r1/R3K2R w KQ - 0 1",
      "4k3/8/8/8/8/8/1r6/R3K2R w KQ - 0 1",
      // Double check: only the king moves.
      "4k3/8/8/8/1b6/8/4r3/R3K2R w KQ - 0 1",
      // Pinned pieces: a rook along its file, a bishop off its diagonal, a
      // queen on a diagonal pin, a knight.
      "4r2k/8/8/8/8/8/4R3/4K3 w - - 0 1",
      "6k1/8/8/b7/8/2B5/8/4K3 w - - 0 1",
      "6k1/8/8/b7/8/2Q5/8/4K3 w - - 0 1",
      "4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1",
      // Check by a knight and by a pawn: capture only, or the king moves.
      "4k3/8/8/8/8/3n4/8/R3K2R w KQ - 0 1",
      "4k3/8/8/8/8/8/3p4/R3K2R w KQ - 0 1",
      // A pawn that takes a rook on its corner square, ending a castling
      // right (the child's key); a rook that leaves its corner.
      "r3k2r/6P1/8/8/8/8/8/4K3 w kq - 0 1",
      "r3k2r/1P6/8/8/8/8/8/R3K2R w KQkq - 0 1",
      // Promotions that block a check or take the checker.
      "1r2k3/P7/8/8/8/8/8/1K6 w - - 0 1",
      "4k2r/6P1/8/8/8/8/8/7K w - - 0 1",
  };
  for (const char* text : cases) {
    expect_agreement(fen(text));
  }
}

TEST(Legality, CheckersAndPinnedPieces) {
  struct Case {
    const char* fen;
    bitboard checkers, pinned;
  } cases[] = {
      {"4k3/8/8/8/1b6/8/4r3/R3K2R w KQ - 0 1", squares({"b4", "e2"}), 0},
      {"4r2k/8/8/8/8/8/4R3/4K3 w - - 0 1", 0, squares({"e2"})},
      // Two pieces between: nothing is pinned; an enemy piece between pins
      // nothing either.
      {"4r2k/8/8/8/8/4R3/4R3/4K3 w - - 0 1", 0, 0},
      {"4r2k/8/8/8/8/4n3/4R3/4K3 w - - 0 1", 0, 0},
      {"6k1/8/8/b7/8/2Q5/8/4K3 w - - 0 1", 0, squares({"c3"})},
      {"4k3/8/8/8/8/3n4/8/R3K2R w KQ - 0 1", squares({"d3"}), 0},
      {"4k3/8/8/8/8/8/3p4/R3K2R w KQ - 0 1", squares({"d2"}), 0},
  };
  for (const Case& c : cases) {
    const Check_Info ci = fen(c.fen).check_info();
    EXPECT_TRUE(ci.exact) << c.fen;
    EXPECT_EQ(ci.checkers, c.checkers) << c.fen;
    EXPECT_EQ(ci.pinned, c.pinned) << c.fen;
  }
}

// A board the lenient reader lets through with the side not to move in
// check: taking the king is no legal move, for the test as for apply.  A
// side without a king is judged by apply.
TEST(Legality, BoardsTheSetsCannotJudge) {
  const Board b = Board::from_fen("4k3/8/8/8/8/8/4R3/4K3 b - - 0 1", false);
  EXPECT_TRUE(b.check_info().exact);
  expect_agreement(Board::from_fen("4k3/8/8/8/8/8/8/4KR2 w - - 0 1", false));
  expect_agreement(Board::from_fen("4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1", false));
  const Board two_kings = Board::from_fen("4k3/8/8/8/8/8/8/K3K3 w - - 0 1", false);
  EXPECT_FALSE(two_kings.check_info().exact);
}

// Boards the lenient reader builds with pawns on the edge ranks, where a
// pawn's steps and captures would leave the board, and pinned pawns beside
// an en-passant square: the counts by sets against apply, both sides.
TEST(Legality, PawnSetsAtTheEdges) {
  const char* const fens[] = {
      "P3k2p/8/8/8/8/8/8/p3K2P w - - 0 1",       "P3k2p/8/8/8/8/8/8/p3K2P b - - 0 1",
      "1P2k1Pp/P7/8/8/8/8/p7/pP2K1pP w - - 0 1", "1P2k1Pp/P7/8/8/8/8/p7/pP2K1pP b - - 0 1",
      "4k3/8/8/K2pP2r/8/8/8/8 w - d6 0 1",       "4k3/8/4b3/3pP3/8/8/8/K7 w - d6 0 1",
      "8/8/8/8/k2Pp2R/8/8/4K3 b - d3 0 1",       "4k3/8/8/8/3pP3/8/6B1/7K b - e3 0 1"};
  for (const char* fen : fens)
    expect_agreement(Board::from_fen(fen, false));
}

// Every position of the perft suite and every position one and two plies
// below it.
TEST(Legality, AgreesWithApplyOnThePerftSuite) {
  unsigned moves = 0;
  for (const Board& root : suite_roots()) {
    moves += expect_agreement(root);
    const Move_Vector first(root);
    for (unsigned i = 0; i < first.count; ++i) {
      Board child = root;
      if (!child.apply(first.move[i])) continue;
      moves += expect_agreement(child);
      const Move_Vector second(child);
      for (unsigned j = 0; j < second.count; ++j) {
        Board grandchild = child;
        if (grandchild.apply(second.move[j])) moves += expect_agreement(grandchild);
      }
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(moves, 500000u);
}

// The same for Chess960 castling (the king onto its rook, the rights by the
// rooks' squares): every position of its suite and one ply below.
TEST(Legality, AgreesWithApplyOnTheChess960Suite) {
  chess960 = true;
  const std::vector<Board> roots = suite_roots("chess960_perft.epd");
  chess960 = false;
  ASSERT_EQ(roots.size(), 40u);
  unsigned moves = 0;
  for (const Board& root : roots) {
    EXPECT_TRUE(root.check_invariants().empty()) << root.to_fen();
    moves += expect_agreement(root);
    const Move_Vector first(root);
    for (unsigned i = 0; i < first.count; ++i) {
      Board child = root;
      if (child.apply(first.move[i])) moves += expect_agreement(child);
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(moves, 20000u);
}

// Every position of the sample games.
TEST(Legality, AgreesWithApplyOnTheSampleGames) {
  std::ifstream in(std::string(TREVLIN_TEST_DATA) + "/games_sample.uci");
  unsigned positions = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string word;
    words >> word;  // the result
    Board b = Board::startpos();
    expect_agreement(b);
    while (words >> word) {
      // Games from a set-up position do not fit the start position: they
      // end at their first move.
      const Move m = b.find_legal_move(word);
      if (m == NULL_MOVE) break;
      b.apply(m);
      expect_agreement(b);
      ++positions;
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(positions, 15000u);
}

// The bulk-counted perft against the one that applies every leaf.
TEST(Legality, BulkPerftEqualsAppliedPerft) {
  for (const Board& root : suite_roots()) EXPECT_EQ(perft(root, 3), perft_by_apply(root, 3)) << root.to_fen();
}

// Moves are equal when from, to and promote agree, whatever the other
// fields hold.
TEST(Legality, MoveEqualityReadsFromToAndPromotion) {
  const Move a(12, 28, WHITE, PAWN);
  EXPECT_EQ(a, Move(12, 28, BLACK, QUEEN, ROOK, NULL_KIND, true));
  EXPECT_NE(a, Move(12, 20, WHITE, PAWN));
  EXPECT_NE(a, Move(13, 28, WHITE, PAWN));
  EXPECT_NE(Move(52, 60, WHITE, PAWN, NULL_KIND, QUEEN), Move(52, 60, WHITE, PAWN, NULL_KIND, KNIGHT));
  EXPECT_NE(Move(52, 60, WHITE, PAWN, NULL_KIND, QUEEN), Move(52, 60, WHITE, PAWN));
  EXPECT_EQ(NULL_MOVE, Move());
  EXPECT_NE(NULL_MOVE, Move(0, 0, WHITE, PAWN, NULL_KIND, QUEEN));
}

// The exchange evaluation on local bitboards (Move_Ordering::see) against
// the one that makes the captures on a board copy (see_inner), and the
// quiescence order against the sort by exchange values.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board.h"
#include "ordering.h"
#include "util.h"

namespace {

// Every capture of b: both exchange values agree.  Returns the number of
// captures compared.
unsigned expect_same_exchange(const Board& b) {
  const Move_Vector moves(b);
  unsigned n = 0;
  for (unsigned i = 0; i < moves.count; ++i) {
    const Move m = moves.move[i];
    if (!m.is_capture()) continue;
    Board scratch = b;
    EXPECT_EQ(Move_Ordering::see(b, m), Move_Ordering::see_inner(scratch, m))
        << b.to_fen() << " " << b.to_calg(m);
    ++n;
  }
  return n;
}

// The quiescence order of b's captures and promotions equals the stable
// sort by fully worked-out scores, cut before the first negative score.
// Returns the number of moves compared.
unsigned expect_same_quiescence_order(const Board& b) {
  Move_Vector moves;
  b.gen_captures(moves);
  b.gen_promotions(moves);
  std::vector<std::pair<int, unsigned>> sorted;
  for (unsigned i = 0; i < moves.count; ++i) {
    const Move m = moves.move[i];
    const int score = m.en_passant      ? 100
                      : m.is_capture()  ? Move_Ordering::see(b, m)
                      : m.promote == QUEEN ? 875
                                           : 0;
    sorted.emplace_back(score, i);
  }
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const std::pair<int, unsigned>& x, const std::pair<int, unsigned>& y) {
                     return x.first > y.first;
                   });
  std::vector<int> expected, got;
  for (const auto& e : sorted)
    if (e.first >= 0) expected.push_back(int(e.second));
  Quiescence_Order order(b, moves);
  for (int k; (k = order.next()) >= 0;) got.push_back(k);
  EXPECT_EQ(order.next(), -1) << b.to_fen();
  EXPECT_EQ(expected, got) << b.to_fen();
  return unsigned(got.size());
}

// Both checks on b.
unsigned expect_same(const Board& b) {
  expect_same_quiescence_order(b);
  return expect_same_exchange(b);
}

}  // namespace

// And the quiescence order that works out only the exchange values it
// needs is the order of the sort by all of them.
TEST(Exchange, FastValueEqualsTheCopyingOneOnTheSuiteAndTheGames) {
  unsigned captures = 0;
  std::ifstream suite(std::string(TREVLIN_TEST_DATA) + "/perftsuite.epd");
  for (std::string line; std::getline(suite, line);) {
    const Board root = Board::from_fen_checked(tokenize(line.substr(0, line.find(';'))), true);
    captures += expect_same(root);
    const Move_Vector first(root);
    for (unsigned i = 0; i < first.count; ++i) {
      Board child = root;
      if (!child.apply(first.move[i])) continue;
      captures += expect_same(child);
      const Move_Vector second(child);
      for (unsigned j = 0; j < second.count; ++j) {
        Board grandchild = child;
        if (grandchild.apply(second.move[j])) captures += expect_same(grandchild);
      }
    }
    if (HasFailure()) return;
  }
  std::ifstream games(std::string(TREVLIN_TEST_DATA) + "/games_sample.uci");
  for (std::string line; std::getline(games, line);) {
    std::istringstream words(line);
    std::string word;
    words >> word;  // the result
    Board b = Board::startpos();
    while (words >> word) {
      const Move m = b.find_legal_move(word);
      if (m == NULL_MOVE) break;  // a game from a set-up position
      b.apply(m);
      captures += expect_same(b);
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(captures, 50000u);
}

// Exchanges where a king takes part: a king that takes into a defended
// square is taken in turn, which ends the sequence.
TEST(Exchange, KingsInTheSequence) {
  const char* fens[] = {
      "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1",      // the king takes an undefended queen
      "4k3/8/8/8/8/4n3/3q4/4K3 w - - 0 1",    // ... a defended one
      "4k3/8/8/8/8/2b5/3q4/3RK3 w - - 0 1",   // rook, then king, against bishop
      "8/8/8/3k4/3p4/4K3/8/3R4 w - - 0 1",    // kings on both sides of the pawn
  };
  for (const char* f : fens) expect_same(Board::from_fen_checked(tokenize(f), false));
}


// see_legal: a king takes back only where nothing of the other side is
// left to take it; see counts the king's capture (the king is worth 0).
TEST(Exchange, KingTakesBackOnlyWhereItMay) {
  struct Case {
    const char* fen;
    const char* move;
    int see, legal;
  };
  const Case cases[] = {
      // The rook takes h7; the bishop on b1 guards it: the king cannot take.
      {"6k1/7p/8/8/8/8/8/1B4KR w - - 0 1", "h1h7", -400, 100},
      // Unguarded, the king takes the rook in both.
      {"6k1/7p/8/8/8/8/8/6KR w - - 0 1", "h1h7", -400, -400},
      // Rook takes queen, bishop takes rook, the king takes the bishop last.
      {"4k3/8/8/8/8/2b5/3q4/3RK3 w - - 0 1", "d1d2", 800, 800},
      // Rook takes h7, knight takes back, bishop takes the knight: then the
      // queen behind the rook guards h7 and the king may not take.
      {"5nk1/7p/8/8/8/7R/8/1B4KQ w - - 0 1", "h3h7", -400, -75},
  };
  for (const Case& c : cases) {
    const Board b = Board::from_fen_checked(tokenize(c.fen), false);
    const Move m = b.find_legal_move(c.move);
    ASSERT_NE(m, NULL_MOVE) << c.fen << " " << c.move;
    EXPECT_EQ(Move_Ordering::see(b, m), c.see) << c.fen << " " << c.move;
    EXPECT_EQ(Move_Ordering::see_legal(b, m), c.legal) << c.fen << " " << c.move;
  }
}

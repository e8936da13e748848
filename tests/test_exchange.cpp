// The exchange evaluation on local bitboards (Search_Engine::see) against
// the one that makes the captures on a board copy (see_inner).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "board.h"
#include "search.h"
#include "util.h"

namespace {

// Every capture of b: both exchange values agree.  Returns the number of
// captures compared.
unsigned expect_same_exchange(const Search_Engine& engine, const Board& b) {
  const Move_Vector moves(b);
  unsigned n = 0;
  for (unsigned i = 0; i < moves.count; ++i) {
    const Move m = moves.move[i];
    if (!m.is_capture()) continue;
    Board scratch = b;
    EXPECT_EQ(engine.see(b, m), engine.see_inner(scratch, m)) << b.to_fen() << " " << b.to_calg(m);
    ++n;
  }
  return n;
}

}  // namespace

TEST(Exchange, FastValueEqualsTheCopyingOneOnTheSuiteAndTheGames) {
  std::unique_ptr<Search_Engine> engine(new Search_Engine());
  unsigned captures = 0;
  std::ifstream suite(std::string(TREVLIN_TEST_DATA) + "/perftsuite.epd");
  for (std::string line; std::getline(suite, line);) {
    const Board root = Board::from_fen_checked(tokenize(line.substr(0, line.find(';'))), true);
    captures += expect_same_exchange(*engine, root);
    const Move_Vector first(root);
    for (unsigned i = 0; i < first.count; ++i) {
      Board child = root;
      if (!child.apply(first.move[i])) continue;
      captures += expect_same_exchange(*engine, child);
      const Move_Vector second(child);
      for (unsigned j = 0; j < second.count; ++j) {
        Board grandchild = child;
        if (grandchild.apply(second.move[j])) captures += expect_same_exchange(*engine, grandchild);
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
      captures += expect_same_exchange(*engine, b);
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(captures, 50000u);
}

// Exchanges where a king takes part: a king that takes into a defended
// square is taken in turn, which ends the sequence.
TEST(Exchange, KingsInTheSequence) {
  std::unique_ptr<Search_Engine> engine(new Search_Engine());
  const char* fens[] = {
      "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1",      // the king takes an undefended queen
      "4k3/8/8/8/8/4n3/3q4/4K3 w - - 0 1",    // ... a defended one
      "4k3/8/8/8/8/2b5/3q4/3RK3 w - - 0 1",   // rook, then king, against bishop
      "8/8/8/3k4/3p4/4K3/8/3R4 w - - 0 1",    // kings on both sides of the pawn
  };
  for (const char* f : fens) expect_same_exchange(*engine, Board::from_fen_checked(tokenize(f), false));
}


// Perft counts of a public suite: every position at its cheap depths.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "board.h"
#include "tools.h"
#include "util.h"

namespace {

struct Perft_Case {
  std::string fen;
  std::vector<uint64_t> counts;  // counts[d - 1] for depth d
};

std::vector<Perft_Case> load_suite() {
  std::ifstream in(std::string(TREVLIN_TEST_DATA) + "/perftsuite.epd");
  std::vector<Perft_Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    const size_t semi = line.find(';');
    if (semi == std::string::npos) continue;
    Perft_Case c;
    c.fen = line.substr(0, semi);
    std::istringstream ops(line.substr(semi));
    std::string tag;
    uint64_t n;
    while (ops >> tag >> n) c.counts.push_back(n);
    cases.push_back(c);
  }
  return cases;
}

TEST(Perft, SuiteMatchesAtCheapDepths) {
  const auto cases = load_suite();
  ASSERT_EQ(cases.size(), 126u);
  for (const auto& c : cases) {
    const Board b = Board::from_fen_checked(tokenize(c.fen), true);
    for (size_t d = 1; d <= c.counts.size(); ++d) {
      if (c.counts[d - 1] > 200000) break;
      EXPECT_EQ(perft(b, int(d)), c.counts[d - 1]) << c.fen << " depth " << d;
    }
  }
}

TEST(Perft, HashStaysIncrementalOverTheSuite) {
  for (const auto& c : load_suite()) {
    const Board b = Board::from_fen_checked(tokenize(c.fen), true);
    EXPECT_EQ(uint64_t(b.test_hashing(2)), 1 + c.counts[0] + c.counts[1]) << c.fen;
  }
}

TEST(Perft, StartPositionTree) {
  const Board b = Board::startpos();
  EXPECT_EQ(perft(b, 0), 1u);
  EXPECT_EQ(perft(b, 4), 197281u);
  EXPECT_EQ(b.test_hashing(4), 1 + 20 + 400 + 8902 + 197281);
}

}  // namespace

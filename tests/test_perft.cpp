// Perft counts of a public suite: every position at its cheap depths.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

#include "board.h"
#include "tools.h"
#include "util.h"

namespace {

struct Perft_Case {
  std::string fen;
  std::vector<uint64_t> counts;  // counts[d - 1] for depth d
};

std::vector<Perft_Case> load_suite(const char* name = "perftsuite.epd") {
  std::ifstream in(std::string(TREVLIN_TEST_DATA) + "/" + name);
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

// Chess960 rules for the text forms while one lives (the FEN readers take
// X-FEN and Shredder-FEN castling fields only under them).
struct Chess960_Rules {
  Chess960_Rules() { chess960 = true; }
  ~Chess960_Rules() { chess960 = false; }
};

TEST(Perft, Chess960SuiteMatches) {
  const Chess960_Rules rules;
  const auto cases = load_suite("chess960_perft.epd");
  ASSERT_EQ(cases.size(), 40u);
  for (const auto& c : cases) {
    const Board b = Board::from_fen_checked(tokenize(c.fen), true);
    for (size_t d = 1; d <= c.counts.size(); ++d) {
      if (c.counts[d - 1] > 400000) break;
      EXPECT_EQ(perft(b, int(d)), c.counts[d - 1]) << c.fen << " depth " << d;
    }
    // The generator's moves made one by one agree with the legality test,
    // and the keys stay incremental.
    EXPECT_EQ(perft_by_apply(b, 2), c.counts[1]) << c.fen;
    EXPECT_EQ(uint64_t(b.test_hashing(2)), 1 + c.counts[0] + c.counts[1]) << c.fen;
  }
}

// Whether a board made for counting agrees with the fully made one in
// every field the generators and the legality test read.
bool same_for_counting(const Board& a, const Board& b) {
  return a.white == b.white && a.black == b.black && a.pawns == b.pawns && a.rooks == b.rooks &&
         a.knights == b.knights && a.bishops == b.bishops && a.queens == b.queens &&
         a.kings == b.kings && a.occupied == b.occupied && a.to_move == b.to_move &&
         a.en_passant == b.en_passant && a.flags.bits() == b.flags.bits() &&
         a.castle_960 == b.castle_960 && std::equal(a.squares, a.squares + 64, b.squares) &&
         std::equal(a.castle_rooks, a.castle_rooks + 4, b.castle_rooks);
}

// Every legal move of `full` made both ways onto `counted` (equal to it
// for counting), `plies` deep; `line` names the moves so far.
void compare_counting_moves(const Board& full, const Board& counted, int plies,
                            const std::string& line) {
  Move_Vector moves(full);
  for (unsigned i = 0; i < moves.count; ++i) {
    Board full_child = full;
    if (!full_child.apply(moves.move[i])) continue;
    Board counted_child = counted;
    counted_child.apply_for_count(moves.move[i]);
    const std::string child_line = line + " " + full.to_calg(moves.move[i]);
    EXPECT_TRUE(same_for_counting(full_child, counted_child)) << child_line;
    if (plies > 1) compare_counting_moves(full_child, counted_child, plies - 1, child_line);
  }
}

// A board made for counting keeps what the generators and the legality
// test read as the full move makes it, two plies deep over both suites
// (castling of both kinds, en passant, promotions, pins).
TEST(Perft, CountingMoveKeepsWhatTheCountsRead) {
  const auto check_suite = [](const char* name) {
    for (const auto& c : load_suite(name)) {
      const Board root = Board::from_fen_checked(tokenize(c.fen), true);
      compare_counting_moves(root, root, 2, c.fen);
    }
  };
  check_suite("perftsuite.epd");
  const Chess960_Rules rules;
  check_suite("chess960_perft.epd");
}

TEST(Perft, StartPositionTree) {
  const Board b = Board::startpos();
  EXPECT_EQ(perft(b, 0), 1u);
  EXPECT_EQ(perft(b, 4), 197281u);
  EXPECT_EQ(b.test_hashing(4), 1 + 20 + 400 + 8902 + 197281);
}

// Runs f with standard error (or output) captured.
template <typename F>
std::string captured(std::ostream& stream, F f) {
  std::stringstream text;
  std::streambuf* old = stream.rdbuf(text.rdbuf());
  f();
  stream.rdbuf(old);
  return text.str();
}

TEST(Perft, Divide) {
  const Board start = Board::startpos();
  const std::string one = captured(std::cerr, [&] { divide(start, 1); });
  EXPECT_EQ(one.rfind("a2a3 1\na2a4 1\nb2b3 1\n", 0), 0u) << one;
  std::istringstream lines(captured(std::cerr, [&] { divide(start, 3); }));
  std::string move;
  uint64_t n, sum = 0;
  int count = 0;
  while (lines >> move >> n) {
    sum += n;
    ++count;
  }
  EXPECT_EQ(count, 20);
  EXPECT_EQ(sum, 8902u);
  EXPECT_EQ(captured(std::cerr, [&] { divide(start, 0); }), "");
  EXPECT_EQ(captured(std::cerr, [&] { divide(start, -3); }), "");
  // Mated: nothing to count or print.
  const Board mated = Board::from_fen_checked(
      tokenize("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3"), false);
  EXPECT_EQ(perft(mated, 1), 0u);
  EXPECT_EQ(perft(mated, 3), 0u);
  EXPECT_EQ(captured(std::cerr, [&] { divide(mated, 2); }), "");
  // The pinned knight's moves are neither counted nor printed.
  const Board pinned =
      Board::from_fen_checked(tokenize("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1"), false);
  EXPECT_EQ(captured(std::cerr, [&] { divide(pinned, 1); }),
            "e1d1 1\ne1f1 1\ne1d2 1\ne1f2 1\n");
  EXPECT_EQ(perft(pinned, 1), 4u);
}

TEST(Perft, HashTestReportsAStaleKey) {
  Board b = Board::from_fen_checked(tokenize("4k3/8/8/8/8/8/8/4K3 w - - 0 1"), false);
  EXPECT_EQ(captured(std::cout, [&] { EXPECT_EQ(b.test_hashing(2), 1 + 5 + 25); }), "");
  // A stale key is reported.  (Only at the root: debug builds stop at the
  // first move applied to a board whose fields disagree.)
  b.hash ^= 1;
  std::string out;
  out = captured(std::cout, [&] { EXPECT_EQ(b.test_hashing(0), 0); });
  EXPECT_EQ(out, "FAIL at depth: 0\n");
}

}  // namespace

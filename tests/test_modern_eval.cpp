// The Modern evaluation: symmetry, drawn endings, bounds, the trace, and the
// parameter table's text form.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board.h"
#include "modern_eval.h"
#include "modern_params.h"
#include "util.h"

namespace {

Board position(const std::string& fen) { return Board::from_fen_checked(tokenize(fen), false); }

// The FEN of the position with colours exchanged and ranks mirrored: the
// same position for the other side.
std::string flipped_fen(const std::string& fen) {
  const string_vector f = tokenize(fen);
  std::vector<std::string> ranks;
  std::stringstream placement(f[0]);
  for (std::string r; std::getline(placement, r, '/');) ranks.insert(ranks.begin(), r);
  std::string out;
  for (size_t i = 0; i < ranks.size(); ++i) {
    if (i) out += '/';
    for (char ch : ranks[i])
      out += std::isupper(static_cast<unsigned char>(ch)) ? char(std::tolower(ch)) : char(std::toupper(ch));
  }
  out += f[1] == "w" ? " b " : " w ";
  std::string castling;
  for (char ch : f[2])
    castling += ch == '-' ? '-'
                          : std::isupper(static_cast<unsigned char>(ch)) ? char(std::tolower(ch))
                                                                         : char(std::toupper(ch));
  out += castling + " ";
  out += f[3] == "-" ? "-" : std::string(1, f[3][0]) + char('1' + ('8' - f[3][1]));
  for (size_t i = 4; i < f.size(); ++i) out += " " + f[i];
  return out;
}

// The first four fields of each line of a data file.
std::vector<std::string> fens_of(const std::string& file, size_t limit) {
  std::vector<std::string> fens;
  std::ifstream in(std::string(TREVLIN_TEST_DATA) + "/" + file);
  for (std::string line; std::getline(in, line) && fens.size() < limit;) {
    string_vector f = tokenize(line.substr(0, line.find(';')));
    if (f.size() < 4 || line[0] == '#') continue;
    fens.push_back(f[0] + " " + f[1] + " " + f[2] + " " + f[3]);
  }
  return fens;
}

std::vector<std::string> test_positions() {
  std::vector<std::string> all = fens_of("perftsuite.epd", 1000);
  const std::vector<std::string> sample = fens_of("modern_sample.txt", 3000);
  all.insert(all.end(), sample.begin(), sample.end());
  return all;
}

TEST(ModernEval, SymmetricBoundedAndEqualToItsTrace) {
  const std::vector<std::string> fens = test_positions();
  ASSERT_GT(fens.size(), 1000u);
  Modern_Evaluator e;
  Modern_Trace t;
  int scaled = 0;
  for (const std::string& fen : fens) {
    const Board b = position(fen);
    const Board f = position(flipped_fen(fen));
    const Score v = e.evaluate(b);
    EXPECT_EQ(v, e.evaluate(f)) << fen << " and " << flipped_fen(fen);
    EXPECT_LT(std::abs(int(v)), MATE_BOUND) << fen;
    // The cache gives what the computation does; the trace's dot product
    // with the table is the evaluation itself.
    const Score white = Modern_Evaluator::trace(b, t);
    EXPECT_EQ(white, b.to_move == WHITE ? v : Score(-v)) << fen;
    EXPECT_EQ(modern_score_of_trace(t, modern_weights), white) << fen;
    scaled += t.scale != MODERN_FULL_SCALE;
  }
  // The positions are mostly in full scale, where the trace is linear.
  EXPECT_LT(scaled, int(fens.size()) / 10);

  // The developers' breakdown names the terms that count and ends with the
  // score.
  const Board pawn_down = position("rnbqkbnr/pppppppp/8/8/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1");
  std::ostringstream terms;
  print_modern_terms(pawn_down, terms);
  EXPECT_NE(terms.str().find("MATERIAL"), std::string::npos) << terms.str();
  EXPECT_NE(terms.str().find("score " + std::to_string(Modern_Evaluator::trace(pawn_down, t))),
            std::string::npos)
      << terms.str();
}

struct Ending_Case {
  const char* what;
  const char* fen;
  bool drawish;  // |score| at most 50; otherwise above 100 for White
};

const Ending_Case ending_cases[] = {
    {"bare kings", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
    {"K+N v K", "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", true},
    {"K+B v K", "4k3/8/8/8/8/8/8/2B1K3 b - - 0 1", true},
    {"K+2N v K", "4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", true},
    {"K+N v K+B", "4kb2/8/8/8/8/8/8/1N2K3 w - - 0 1", true},
    {"K+B v K+B", "4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", true},
    {"K+R v K+B", "4kb2/8/8/8/8/8/8/R3K3 w - - 0 1", true},
    {"K+R v K+N", "4kn2/8/8/8/8/8/8/R3K3 b - - 0 1", true},
    {"K+R+N v K+R", "4kr2/8/8/8/8/8/8/R3K1N1 w - - 0 1", true},
    {"K+B v K+P, the bishop cannot win", "8/8/7p/3k4/8/8/2KB4/8 w - - 0 1", true},
    {"K+B+N v K", "4k3/8/8/8/8/8/8/1NB1K3 w - - 0 1", false},
    {"K+R v K", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false},
    {"K+Q v K+R", "4kr2/8/8/8/8/8/8/Q3K3 b - - 0 1", false},
    {"K+2P v K", "4k3/8/8/PP6/8/8/8/4K3 w - - 0 1", false},
};

TEST(ModernEval, DrawnAndDrawishEndingsNearZero) {
  Modern_Evaluator e;
  for (const Ending_Case& c : ending_cases) {
    const Board b = position(c.fen);
    const int white = b.to_move == WHITE ? e.evaluate(b) : -e.evaluate(b);
    if (c.drawish)
      EXPECT_LE(std::abs(white), 50) << c.what;
    else
      EXPECT_GT(white, 100) << c.what;
  }
  // Opposite-coloured bishops with pawns: scaled, yet still for the side
  // with more pawns.
  const Board ocb = position("4k3/4b3/8/2P5/1P6/P7/4B3/4K3 w - - 0 1");
  Modern_Trace t;
  EXPECT_GT(Modern_Evaluator::trace(ocb, t), 0);
  EXPECT_LT(t.scale, MODERN_FULL_SCALE);
}

TEST(ModernEval, BoardsWithoutKingsStayInBounds) {
  Modern_Evaluator e;
  const Board b = Board::from_fen("QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/8/8/8/8/8 w - - 0 1", false);
  EXPECT_LT(std::abs(int(e.evaluate(b))), MATE_BOUND);
}

TEST(ModernParams, TextFormRoundTripsAndRejectsDamage) {
  const std::string text = modern_params_source(modern_weights, "a note\nof two lines");
  std::vector<Weight> read(MODERN_WEIGHT_COUNT);
  std::string error;
  ASSERT_TRUE(read_modern_params_source(text, read.data(), error)) << error;
  for (int i = 0; i < MODERN_WEIGHT_COUNT; ++i) {
    EXPECT_EQ(read[size_t(i)].mg, modern_weights[i].mg) << i;
    EXPECT_EQ(read[size_t(i)].eg, modern_weights[i].eg) << i;
  }
  // The compiled table's own source reads back as the compiled table.
  std::ifstream in(std::string(TREVLIN_SOURCE_DIR) + "/src/modern_params.cpp");
  std::stringstream file;
  file << in.rdbuf();
  ASSERT_TRUE(read_modern_params_source(file.str(), read.data(), error)) << error;
  for (int i = 0; i < MODERN_WEIGHT_COUNT; ++i) EXPECT_EQ(read[size_t(i)].eg, modern_weights[i].eg) << i;

  const size_t last = text.rfind("S(");
  const std::string damaged[] = {
      text.substr(0, last) + "};\n",                            // one pair short
      text.substr(0, last) + "S(1, 2), S(3, 4), S(5, 6)\n};\n",  // one too many
      text.substr(0, last) + "S(1, x)\n};\n",                    // not a number
      text.substr(0, last) + "S(1, 99999)\n};\n",                // out of range
      text.substr(0, last),                                      // not closed
      "no table here",
  };
  for (const std::string& d : damaged) EXPECT_FALSE(read_modern_params_source(d, read.data(), error));
}

}  // namespace

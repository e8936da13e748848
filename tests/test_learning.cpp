// Piece-square learning (GENPSQ) and material statistics (GENMSTATS).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "learning.h"
#include "pgn.h"
#include "capture.h"

namespace {

// A file of its own for each test process (CTest runs the tests in
// parallel), removed when the process ends.
struct Fixture_File {
  const std::string path =
      testing::TempDir() + "trevlin_learning_" + std::to_string(getpid()) + ".pgn";
  ~Fixture_File() { std::remove(path.c_str()); }
};

std::string fixture(const std::string& text) {
  static const Fixture_File file;
  std::ofstream(file.path, std::ios::binary) << text;
  return file.path;
}

std::string sample_file() { return std::string(TREVLIN_TEST_DATA) + "/games_sample.pgn"; }

// Runs a command on a file and returns its standard output.
std::string run(bool (*command)(const string_vector&), const string_vector& args) {
  Capture out(std::cout);
  Capture err(std::cerr);
  EXPECT_TRUE(command(args));
  return out.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

PSQ_Learner& learn(PSQ_Learner& learner, const std::string& pgn) {
  Capture err(std::cerr);
  EXPECT_TRUE(learner.reader.open(fixture(pgn)));
  learner.count_games();
  return learner;
}

TEST(Logit_Score, LimitsAndNotANumber) {
  EXPECT_DOUBLE_EQ(logit_score(0.5), 0);
  EXPECT_NEAR(logit_score(1 / (1 + std::exp(1.0))), -LOGIT_SCALE, 1e-9);
  EXPECT_NEAR(logit_score(0.75), LOGIT_SCALE * std::log(3.0), 1e-9);
  // Certain outcomes are limited, not infinite.
  EXPECT_EQ(logit_score(0), -LOGIT_LIMIT);
  EXPECT_EQ(logit_score(1e-300), -LOGIT_LIMIT);
  EXPECT_EQ(logit_score(1), LOGIT_LIMIT);
  for (double z : {-0.5, 2.0, std::nan("")}) EXPECT_TRUE(std::isnan(logit_score(z))) << z;
}

TEST(GENPSQ, EachSideOfAPositionCountsOnce) {
  const struct {
    const char* result;
    double wins, losses, draws;
  } cases[] = {
      {"1-0", 6, 6, 0},
      {"0-1", 6, 6, 0},
      {"1/2-1/2", 0, 0, 12},
      {"*", 0, 0, 0},
  };
  for (const auto& c : cases) {
    // Three positions are counted: the last move's result is never seen.
    PSQ_Learner learner;
    learn(learner, std::string("[Event \"x\"]\n\n1. e4 e5 2. Nf3 ") + c.result + "\n");
    EXPECT_EQ(learner.positions, 12) << c.result;
    EXPECT_EQ(learner.wins, c.wins) << c.result;
    EXPECT_EQ(learner.losses, c.losses) << c.result;
    EXPECT_EQ(learner.draws, c.draws) << c.result;
    // Sixteen pawns in each of the three positions, each seen twice.
    double pawns = 0;
    for (int e = 0; e < 64; ++e) pawns += learner.seen[PAWN][e];
    EXPECT_EQ(pawns, 3 * 16 * 2) << c.result;
  }
}

TEST(GENPSQ, WinsOfEitherColourWeighTheSame) {
  // The second game is the first with the colours swapped (Black moves
  // first from the start position): won by the other side, it must teach
  // exactly the same table.
  PSQ_Learner white, black;
  learn(white, "[Event \"w\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 1-0\n");
  learn(black,
        "[Event \"b\"]\n[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1\"]\n\n"
        "1... e5 2. e4 Nf6 3. Nc3 Bb4 0-1\n");
  EXPECT_EQ(white.wins, black.wins);
  int scored = 0;
  for (int k = PAWN; k <= KING; ++k)
    for (int e = 0; e < 64; ++e) {
      EXPECT_NEAR(white.score(Kind(k), e), black.score(Kind(k), e), 1e-9) << k << " " << e;
      scored += white.score(Kind(k), e) != 0;
    }
  EXPECT_GT(scored, 0);
}

TEST(GENPSQ, SquareNeverSeenInAWinIsClampedNotInfinite) {
  // White's pawn stood on e4 (and, mirrored, d4) only in a game White lost.
  PSQ_Learner learner;
  learn(learner, "[Event \"x\"]\n\n1. e4 e5 0-1\n");
  EXPECT_DOUBLE_EQ(learner.score(PAWN, 28), -2 * LOGIT_LIMIT / 3);
  EXPECT_DOUBLE_EQ(learner.score(PAWN, 27), -2 * LOGIT_LIMIT / 3);
  // A square never seen scores 0.
  EXPECT_EQ(learner.score(QUEEN, 36), 0);
  std::ostringstream out;
  learner.print_table(out);
  EXPECT_NE(out.str().find(" -666,"), std::string::npos);
  EXPECT_EQ(out.str().find("inf"), std::string::npos);
  EXPECT_EQ(out.str().find("nan"), std::string::npos);
  // The stream's number format is as it was.
  out << 0.25;
  EXPECT_EQ(out.str().substr(out.str().size() - 4), "0.25");
}

std::string zero_table() {
  const char* names[] = {"PAWN", "ROOK", "KNIGHT", "BISHOP", "QUEEN", "KING"};
  std::string t = "const int Eval::piece_square_table[6][64] =\n{\n";
  for (int k = 0; k < 6; ++k) {
    t += std::string("  // ") + names[k] + "\n  { \n";
    for (int line = 0; line < 8; ++line) {
      t += "  ";
      for (int i = 0; i < 8; ++i) t += line == 7 && i == 7 ? "    0" : "    0,";
      t += "\n";
    }
    t += k == 5 ? "  }\n" : "  },\n\n";
  }
  return t + "};\n";
}

TEST(GENPSQ, FilesWithoutGamesPrintTheZeroTable) {
  for (const char* text : {"", "[Event \"x\"]\n\n1-0\n", "[Event \"x\"]\n\n1. e4 *\n"}) {
    // (The unfinished game counts one position, but no result to score.)
    EXPECT_EQ(run(cmd_genpsq, {fixture(text)}), zero_table()) << text;
  }
}

TEST(GENPSQ, ExactTableOfOneShortGame) {
  // Two positions of a game Black won.  Pieces that never moved stand on
  // their entries for both sides alike and learn nothing; White's pawn on e4
  // (and d4) was seen only on the losing side; the e2 and d2 entries were
  // empty of White's pawn once but always held Black's, the winner's.
  std::string expected = zero_table();
  const std::string zeros = "      0,    0,    0,    0,    0,    0,    0,    0,\n";
  const size_t top = expected.find(zeros);  // the PAWN block's first line, rank 8
  expected.replace(top + 4 * zeros.size(), zeros.size(), "      0,    0,    0, -666, -666,    0,    0,    0,\n");
  expected.replace(top + 6 * zeros.size(), zeros.size(), "      0,    0,    0,   16,   16,    0,    0,    0,\n");
  EXPECT_EQ(run(cmd_genpsq, {fixture("[Event \"x\"]\n\n1. e4 e5 0-1\n")}), expected);
}

TEST(GENPSQ, TableFromRealGames) {
  const std::vector<std::string> lines = lines_of(run(cmd_genpsq, {sample_file()}));
  ASSERT_EQ(lines.size(), 2 + 6 * 12 - 1 + 1u);
  EXPECT_EQ(lines[0], "const int Eval::piece_square_table[6][64] =");
  EXPECT_EQ(lines[1], "{");
  EXPECT_EQ(lines.back(), "};");
  const char* names[] = {"PAWN", "ROOK", "KNIGHT", "BISHOP", "QUEEN", "KING"};
  int nonzero = 0;
  for (int k = 0; k < 6; ++k) {
    const size_t top = 2 + 12 * k;
    EXPECT_EQ(lines[top], std::string("  // ") + names[k]);
    EXPECT_EQ(lines[top + 1], "  { ");
    for (int row = 0; row < 8; ++row) {
      const std::string& line = lines[top + 2 + row];
      const bool last = row == 7;
      ASSERT_EQ(line.size(), 2 + 8 * 6 - (last ? 1u : 0u)) << line;
      EXPECT_EQ(line.substr(0, 2), "  ");
      int values[8];
      for (int i = 0; i < 8; ++i) {
        const std::string field = line.substr(2 + 6 * i, 5);
        if (!last || i < 7) {
          EXPECT_EQ(line[2 + 6 * i + 5], ',') << line;
        }
        EXPECT_EQ(field.find_first_not_of(" -0123456789"), std::string::npos) << line;
        EXPECT_NE(field.back(), ' ') << line;
        values[i] = std::stoi(field);
        nonzero += values[i] != 0;
      }
      for (int i = 0; i < 4; ++i) EXPECT_EQ(values[i], values[7 - i]) << line;  // left-right symmetric
      if (k == PAWN && (row == 0 || row == 7)) {
        for (int v : values) EXPECT_EQ(v, 0) << line;
      }
    }
    EXPECT_EQ(lines[top + 10], k == 5 ? "  }" : "  },");
    if (k < 5) {
      EXPECT_EQ(lines[top + 11], "");
    }
  }
  EXPECT_GT(nonzero, 200);
}

TEST(Learning_Commands, MissingOrUnreadableFileIsOneLine) {
  for (auto command : {cmd_genpsq, cmd_genmstats}) {
    std::string out = run(command, {});
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("needs the name of a PGN file"), std::string::npos) << out;
    for (const std::string& path : {testing::TempDir() + "no_such_dir/x.pgn", testing::TempDir()}) {
      out = run(command, {path});
      EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
      EXPECT_EQ(out.find("Cannot open PGN file " + path + ": "), 0u) << out;
    }
  }
}

Material_Stats collect(const std::string& pgn) {
  Capture err(std::cerr);
  PGN_Reader reader;
  EXPECT_TRUE(reader.open(fixture(pgn)));
  Material_Stats stats;
  stats.count_games(reader);
  return stats;
}

TEST(GENMSTATS, SamplesQuietStretches) {
  const struct {
    const char* game;
    Balance_Histogram won_at, lost_at;
  } cases[] = {
      // Ten quiet moves: the positions before moves 5 to 10 are sampled.
      {"1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nf3 Nf6 1-0", {{0, 6}}, {{0, 6}}},
      {"1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nf3 Nf6 0-1", {{0, 6}}, {{0, 6}}},
      // Too short, drawn, or without a result: nothing.
      {"1. Nf3 Nf6 2. Ng1 Ng8 1-0", {}, {}},
      {"1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nf3 Nf6 1/2-1/2", {}, {}},
      {"1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nf3 Nf6 *", {}, {}},
      // White wins a pawn, then five quiet moves; Black wins the game.
      {"1. e4 d5 2. exd5 Nf6 3. Nc3 a6 4. Nf3 b6 5. d4 0-1", {{-100, 2}}, {{100, 2}}},
      // An en-passant capture restarts the count too.
      {"1. e4 Nf6 2. e5 d5 3. exd6 a6 4. a3 b6 5. b3 c5 6. c3 1-0", {{100, 2}}, {{-100, 2}}},
  };
  for (const auto& c : cases) {
    const Material_Stats s = collect(std::string("[Event \"x\"]\n\n") + c.game + "\n");
    EXPECT_EQ(s.won_at, c.won_at) << c.game;
    EXPECT_EQ(s.lost_at, c.lost_at) << c.game;
  }
}

TEST(GENMSTATS, GoodTuringSmoothing) {
  // Two distinct counts with one balance each: the slope is 0.
  Balance_Histogram h = {{0, 1}, {5, 2}};
  good_turing_smooth(h);
  EXPECT_DOUBLE_EQ(h[0], 2);
  EXPECT_DOUBLE_EQ(h[5], 3);
  // Counts 1, 2 and 4: Z = 1, 2/3 and 1/2, on a line of slope -1/2.
  h = {{-7, 1}, {0, 2}, {7, 4}};
  good_turing_smooth(h);
  EXPECT_NEAR(h[-7], std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(h[0], std::sqrt(6.0), 1e-12);
  EXPECT_NEAR(h[7], std::sqrt(20.0), 1e-12);
  // One distinct count: no line, every count becomes not a number.
  h = {{0, 6}, {100, 6}};
  good_turing_smooth(h);
  EXPECT_TRUE(std::isnan(h[0]) && std::isnan(h[100]));
  h.clear();
  good_turing_smooth(h);
  EXPECT_TRUE(h.empty());
}

TEST(GENMSTATS, PrintsTwentyCharacterLines) {
  // Two balances seen once and one seen twice: the smoothing line has slope
  // -1 and every count stays as it is.  -300 is out of range; at 100 the
  // winners have no share.
  Material_Stats s;
  s.won_at = {{-300, 1}, {-100, 1}, {0, 2}};
  s.lost_at = {{-100, 1}, {0, 1}, {100, 2}};
  std::ostringstream out;
  s.print_table(out);
  EXPECT_EQ(out.str(),
            "      -100    0.5000\n"
            "         0    0.6667\n");
  out << 0.25;
  EXPECT_EQ(out.str().substr(out.str().size() - 4), "0.25");
}

TEST(GENMSTATS, ExactTableOfTwoGames) {
  // won_at {0: 6, -100: 2} and lost_at {0: 6, 100: 2} smooth to counts one
  // higher (slope 0); at 100 the winners have no share.
  const std::string games =
      "[Event \"a\"]\n\n1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nf3 Nf6 1-0\n\n"
      "[Event \"b\"]\n\n1. e4 d5 2. exd5 Nf6 3. Nc3 a6 4. Nf3 b6 5. d4 0-1\n";
  EXPECT_EQ(run(cmd_genmstats, {fixture(games)}), "      -100    1.0000\n         0    0.5000\n");
}

TEST(GENMSTATS, NothingToPrint) {
  const std::string drawn = "[Event \"x\"]\n\n1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nf3 Nf6 1/2-1/2\n";
  const std::string one_count = "[Event \"x\"]\n\n1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nf3 Nf6 1-0\n";
  for (const std::string& text : {std::string(), drawn, one_count})
    EXPECT_EQ(run(cmd_genmstats, {fixture(text)}), "") << text;
}

TEST(GENMSTATS, TableFromRealGames) {
  const std::vector<std::string> lines = lines_of(run(cmd_genmstats, {sample_file()}));
  ASSERT_GT(lines.size(), 10u);
  long previous = -201;
  for (const std::string& line : lines) {
    ASSERT_EQ(line.size(), 20u) << line;
    const long balance = std::stol(line.substr(0, 10));
    const double share = std::stod(line.substr(10));
    EXPECT_GT(balance, previous) << line;
    EXPECT_LE(balance, 200) << line;
    EXPECT_GT(share, 0) << line;
    EXPECT_LE(share, 1) << line;
    previous = balance;
  }
  // Even material is the commonest balance and shows up.
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.substr(0, 10) == "         0"; }),
            lines.end());
}

}  // namespace

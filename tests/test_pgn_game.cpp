// The annotator's PGN reader (pgn_game.h) and the judgement of a move
// (annotate.h).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "annotate.h"
#include "gentables.h"
#include "pgn_game.h"

namespace {

// Feeds PGN text, inline and from a sample collection, to read_pgn_games and compares the games it
// returns with expected moves, items, tags, results and errors. Two helpers flatten a game into
// strings: main_line replays its moves from the start board, and items lists what was read in file
// order. Board work needs the tables that the fixture sets up once before its first test. The
// Annotate_Judgement tests at the end call plain functions on scores and comment strings, so they
// do without the fixture.
class PGN_Game_Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { init_tables(); }
};

// The main line's moves as SAN, each in the position before it.
std::string main_line(const PGN_Game_Text& g) {
  // The replay moves a copy, so the game's own start position stays as read.
  Board b = g.start;
  std::string s;
  for (const Move& m : g.moves) {
    // to_san has to run before apply, since the same move reads differently, or not at all, once
    // it has been played.
    s += (s.empty() ? "" : " ") + b.to_san(m);
    b.apply(m);
  }
  return s;
}

// The items as text, type letter and text, then those after the result.
std::string items(const PGN_Game_Text& g) {
  // Indexed by the item's type, so the order of the letters must follow that enum: a main-line
  // move prints as M, a glyph as N, and the moves and move numbers inside variations as T.
  static const char* const letters = "MNC;()T";
  std::string s;
  for (const PGN_Item& i : g.items) s += std::string(s.empty() ? "" : " ") + letters[i.type] + ":" + i.text;
  for (const PGN_Item& i : g.trailing) s += std::string(" | ") + letters[i.type] + ":" + i.text;
  return s;
}

TEST_F(PGN_Game_Test, ReadsWhatRealFilesHold) {
  struct Case {
    const char* what;
    std::string text;
    // An empty items string means the items are not compared, as in the en passant case.
    std::string moves, items, result;
  };
  // A suffix becomes a glyph item after its move: e5?! gives M:e5 N:$6. Main-line move numbers
  // leave no item, while those in variations are kept as text. A CRLF inside a comment comes out
  // as a plain newline, and a game without a result reads as *.
  const std::vector<Case> cases = {
      {"comments, glyphs and nested variations", "[Event \"x\"]\n\n{Start} 1. e4 $1 {good} ; rest of line\n"
       "e5?! (1... c5 (1... e6 2. d4) 2. Nf3) 2. Nf3 1-0\n",
       "e4 e5 Nf3", "C:Start M:e4 N:$1 C:good ;: rest of line M:e5 N:$6 (:( T:1... T:c5 (:( T:1... T:e6 T:2. T:d4 ):) "
       "T:2. T:Nf3 ):) M:Nf3", "1-0"},
      {"CRLF, glued move numbers, long forms, no result", "[Event \"x\"]\r\n\r\n1.e2-e4 e7e5 2.Nf3 Nc6 3.Bc4 Bc5 4.0-0 {a\r\nb}\r\n",
       "e4 e5 Nf3 Nc6 Bc4 Bc5 O-O", "M:e2-e4 M:e7e5 M:Nf3 M:Nc6 M:Bc4 M:Bc5 M:0-0 C:a\nb", "*"},
      {"en passant, promotion without =, long captures", "[FEN \"r3k3/1P6/8/3pP3/8/8/8/4K2R w K d6 0 1\"]\n\n"
       "1. exd6e.p. Ra1+ 2. Ke1-f2 Kd7 3. b8Q Ra1xh1 *",
       "exd6 Ra1+ Kf2 Kd7 b8=Q Rxh1", "", "*"},
      {"a FEN start, Black to move", "[SetUp \"1\"]\n[FEN \"6k1/8/6K1/8/8/8/8/r7 b - - 0 1\"]\n\n"
       "1... Ra6+ 2. Kf5 Kg7 0-1\n",
       "Ra6+ Kf5 Kg7", "M:Ra6+ M:Kf5 M:Kg7", "0-1"},
      {"Chess960 castling by the Variant tag", "[Variant \"Chess960\"]\n[FEN \"bqnbrknr/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKNR w EHeh - 0 1\"]\n\n"
       "1. Nh3 Nh6 2. O-O O-O *\n",
       "Nh3 Nh6 O-O O-O", "M:Nh3 M:Nh6 M:O-O M:O-O", "*"},
      {"comments after the result", "[Event \"x\"]\n\n1. d4 1/2-1/2\n; note\n{more}\n",
       "d4", "M:d4 | ;: note | C:more", "1/2-1/2"},
  };
  for (const Case& c : cases) {
    const std::vector<PGN_Game_Text> games = read_pgn_games(c.text);
    ASSERT_EQ(games.size(), 1u) << c.what;
    const PGN_Game_Text& g = games[0];
    EXPECT_TRUE(g.ok()) << c.what << ": " << g.error << " at line " << g.error_line;
    EXPECT_EQ(main_line(g), c.moves) << c.what;
    if (!c.items.empty()) {
      EXPECT_EQ(items(g), c.items) << c.what;
    }
    EXPECT_EQ(g.result, c.result) << c.what;
    // raw is compared with the untouched input, CRLFs included, although the items have their line
    // ends converted.
    EXPECT_EQ(g.raw, c.text) << c.what;
  }
}

TEST_F(PGN_Game_Test, BadGamesAreReportedAndTheOthersRead) {
  struct Case {
    const char* what;
    std::string bad;
    std::string error;
    int line;  // within the bad game
  };
  const std::vector<Case> cases = {
      {"illegal move", "[Event \"b\"]\n\n1. e4 e5\n2. Ke3 *\n", "no legal move reads 'Ke3' (2.)", 4},
      {"null move", "[Event \"b\"]\n\n1. e4 -- 2. d4 *\n", "a null move (--) in the main line", 3},
      {"unclosed comment", "[Event \"b\"]\n\n1. e4 {never closed\n\n", "a comment is not closed", 3},
      {"unclosed variation", "[Event \"b\"]\n\n1. e4 (1. d4 d5\n2. c4 *\n", "a variation is not closed", 3},
      {"stray bracket", "[Event \"b\"]\n\n1. e4 ) e5 *\n", "')' without '('", 3},
      {"bad FEN", "[Event \"b\"]\n[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n\n*\n", "bad FEN tag: White does not have exactly one king", 2},
      {"variant", "[Variant \"crazyhouse\"]\n\n1. e4 *\n", "the variant \"crazyhouse\" is not played here", 1},
      {"tag not closed", "[Event \"b\n\n1. e4 *\n", "the tag Event is not closed", 1},
      {"ambiguous move", "[FEN \"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1\"]\n\n1. Nd2 *\n", "no legal move reads 'Nd2' (1.)", 3},
  };
  const std::string good = "[Event \"g\"]\n\n1. e4 e5 1-0\n\n";
  for (const Case& c : cases) {
    // With a good game on both sides, the reader must find the next game even from inside an
    // unclosed comment, variation or tag.
    const std::string text = good + c.bad + good;
    const std::vector<PGN_Game_Text> games = read_pgn_games(text);
    ASSERT_EQ(games.size(), 3u) << c.what;
    EXPECT_TRUE(games[0].ok() && games[2].ok()) << c.what << ": " << games[2].error;
    EXPECT_EQ(main_line(games[2]), "e4 e5") << c.what;
    EXPECT_EQ(games[1].error, c.error) << c.what;
    EXPECT_EQ(games[1].error_line, 4 + c.line) << c.what;
    EXPECT_EQ(games[0].raw + games[1].raw + games[2].raw, text) << c.what;
  }
}

TEST_F(PGN_Game_Test, TagsKeepTheirOrderAndBytes) {
  // A blank line inside the tag section, an escaped quote, a Latin-1 byte.
  const std::string text = "[Event \"a \\\"b\\\"\"]\n\n[White \"Polg\xe1r\"]  [Black \"x\\ y\"]\n\n1. e4 *\n";
  // Copies the game out, because the vector that holds it is gone at the end of this statement.
  const PGN_Game_Text g = read_pgn_games(text)[0];
  ASSERT_TRUE(g.ok()) << g.error;
  ASSERT_EQ(g.tags.size(), 3u);
  EXPECT_EQ(g.tags[0].value, "a \"b\"");
  // value has the escapes resolved, while text keeps the bytes between the quotes as written.
  EXPECT_EQ(g.tags[0].text, "a \\\"b\\\"");
  EXPECT_EQ(g.tags[1].name, "White");
  EXPECT_EQ(*g.tag("White"), "Polg\xe1r");
  EXPECT_EQ(g.tags[2].text, "x\\ y");  // a backslash before no quote is kept as written
  EXPECT_EQ(g.tag("Site"), nullptr);
}

// The sample collection: every game read but the one with a null move in
// its main line, the games' bytes joined give the file, and the moves are
// those pgn-extract reads (games_sample.uci: the result, then coordinate
// moves with promotions in lower case).
TEST_F(PGN_Game_Test, ReadsTheSampleCollection) {
  // Binary mode keeps line ends from being translated, which the byte comparison at the end relies
  // on.
  std::ifstream in(std::string(TREVLIN_TEST_DATA) + "/games_sample.pgn", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<PGN_Game_Text> games = read_pgn_games(bytes);
  ASSERT_EQ(games.size(), 305u);
  std::ifstream uci(std::string(TREVLIN_TEST_DATA) + "/games_sample.uci");
  std::string joined, line;
  for (size_t i = 0; i < games.size(); ++i) {
    const PGN_Game_Text& g = games[i];
    joined += g.raw;
    // Game 101, counted from 1, has no line in the .uci file. Skipping it before getline keeps the
    // later games level with their lines, and its raw bytes have been joined by then.
    if (i + 1 == 101) {
      EXPECT_EQ(g.error, "a null move (Z0) in the main line");
      continue;
    }
    ASSERT_TRUE(g.ok()) << "game " << i + 1 << ": " << g.error << " at line " << g.error_line;
    ASSERT_TRUE(std::getline(uci, line));
    std::string moves = g.result;
    Board b = g.start;
    for (const Move& m : g.moves) {
      moves += " " + b.to_calg(m);
      b.apply(m);
    }
    EXPECT_EQ(moves, line) << "game " << i + 1;
  }
  EXPECT_EQ(joined, bytes);
}

TEST(Annotate_Judgement, WinningChancesAndGlyphs) {
  EXPECT_DOUBLE_EQ(winning_chances(0), 0.0);
  EXPECT_NEAR(winning_chances(100), 0.18206, 1e-4);
  EXPECT_NEAR(winning_chances(-300), -0.50225, 1e-4);
  struct Case {
    double drop;
    int nag;
  };
  for (const Case& c : std::vector<Case>{{0.0, 0}, {0.099, 0}, {0.1, 6}, {0.199, 6}, {0.2, 2}, {0.3, 4}, {1.5, 4}})
    EXPECT_EQ(judgement_nag(c.drop), c.nag) << c.drop;
}

TEST(Annotate_Judgement, EvaluationMarks) {
  struct Case {
    int score;
    Color to_move;
    const char* mark;
  };
  // Scores are from the side to move and marks from White's side, so 35 with Black to move reads
  // -0.35. Mate distances turn from plies into moves, rounded up: MATE - 5 is 5 plies, hence #3. A
  // mated side to move keeps its sign even at distance 0: #0 when Black is mated, #-0 when White
  // is.
  const std::vector<Case> cases = {
      {35, WHITE, "0.35"},    {35, BLACK, "-0.35"},       {-120, BLACK, "1.20"},   {0, BLACK, "0.00"},
      {MATE - 5, WHITE, "#3"}, {MATE - 3, BLACK, "#-2"},   {-(MATE - 2), WHITE, "#-1"}, {-MATE, BLACK, "#0"},
      {-MATE, WHITE, "#-0"},
  };
  for (const Case& c : cases) EXPECT_EQ(eval_mark(Score(c.score), c.to_move), c.mark) << c.score;
}

TEST(Annotate_Judgement, EvaluationsTakenOutOfComments) {
  struct Case {
    const char* comment;
    const char* left;
  };
  // Blanks around a removed mark shrink to a single space between words, even across a newline,
  // and disappear at the end of the comment or when nothing else is left.
  const std::vector<Case> cases = {
      {" [%eval 0.35] ", ""},
      {"[%eval #-3]", ""},
      {" [%eval 0.30] [%clk 0:01:00] ", " [%clk 0:01:00] "},
      {"[%clk 0:01:00] [%eval -1.20,22]", "[%clk 0:01:00]"},
      {"[%eval 0.2] a fine reply", "a fine reply"},
      {"a fine [%eval 0.2]\n reply", "a fine reply"},
      {"twice [%eval 1] [%eval 2] over", "twice over"},
      // Not the command: another name, no closing bracket, plain words.
      {"[%evaluation 3] [%eval 0.1]", "[%evaluation 3]"},
      {"[%eval 0.1", "[%eval 0.1"},
      {"eval 0.35", "eval 0.35"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(drop_eval_marks(c.comment), c.left) << c.comment;
}

}  // namespace

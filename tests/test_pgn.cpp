// The PGN reader on small fixtures and on a sample of real game files, and
// the DUMPPGN report.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "board.h"
#include "pgn.h"
#include "capture.h"
#include "util.h"

namespace {

// Files of their own for each test process: CTest runs the tests in parallel.
std::string temp_path(const std::string& name) {
  return testing::TempDir() + "trevlin_pgn_" + std::to_string(getpid()) + "_" + name;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

struct Read_Result {
  std::vector<PGN_Game> games;  // every game returned before the reader reached its end
  std::vector<int> states;      // the state after each of those calls
  std::string errors;           // what the reader wrote to standard error
};

Read_Result read_file(const std::string& path) {
  Read_Result r;
  Capture err(std::cerr);
  PGN_Reader reader;
  reader.open(path);
  // A reader that never reaches its end would hang the callers' loops.
  for (int calls = 0; calls < 100000; ++calls) {
    PGN_Game g = reader.read_game();
    if (reader.state == PGN_Reader::AT_END) {
      EXPECT_TRUE(g.moves.empty());
      EXPECT_TRUE(g.tags.empty());
      r.errors = err.str();
      return r;
    }
    r.games.push_back(g);
    r.states.push_back(reader.state);
  }
  ADD_FAILURE() << "the reader never reached the end of " << path;
  return r;
}

Read_Result read_text(const std::string& bytes) {
  const std::string path = temp_path("fixture.pgn");
  write_file(path, bytes);
  Read_Result r = read_file(path);
  std::remove(path.c_str());
  return r;
}

// The moves of a game in coordinate text, replayed from its start position.
std::string coordinates(const PGN_Game& g) {
  Board b = start_position(g);
  std::string s;
  for (const Move& m : g.moves) {
    if (!s.empty()) s += ' ';
    s += b.to_calg(m);
    EXPECT_TRUE(b.apply(m)) << s;
  }
  return s;
}

// Text with every "@" replaced by a NUL byte.
std::string with_nul(std::string s) {
  for (char& ch : s)
    if (ch == '@') ch = '\0';
  return s;
}

const std::string TWO_TAGS = "[Event \"Casual\"]\n[Site \"Paris\"]\n\n";

TEST(PGN_Reader, TagsMovesAndResult) {
  for (const std::string moves : {"1. e4 e5 2. Nf3 Nc6 1-0\n", "1.e4 e5 2.Nf3 Nc6 1-0\n",
                                  "1. e4 1... e5 2. Nf3 2... Nc6 1-0\n"}) {
    const Read_Result r = read_text(TWO_TAGS + moves);
    ASSERT_EQ(r.games.size(), 1u) << moves;
    const PGN_Game& g = r.games[0];
    EXPECT_EQ(g.tags.size(), 2u);
    EXPECT_EQ(g.tags.at("Event"), "Casual");
    EXPECT_EQ(g.tags.at("Site"), "Paris");
    EXPECT_EQ(coordinates(g), "e2e4 e7e5 g1f3 b8c6") << moves;
    EXPECT_EQ(g.result, WHITE);
    EXPECT_EQ(r.errors, "");
  }
}

TEST(PGN_Reader, ResultTexts) {
  const struct {
    const char* text;
    Color result;
  } cases[] = {{"1-0", WHITE}, {"0-1", BLACK}, {"1/2-1/2", NULL_COLOR}};
  for (const auto& c : cases) {
    const Read_Result r = read_text(TWO_TAGS + "1. d4 d5 " + c.text + "\n");
    ASSERT_EQ(r.games.size(), 1u);
    EXPECT_EQ(r.games[0].result, c.result) << c.text;
    EXPECT_TRUE(r.games[0].has_result());
  }
}

TEST(PGN_Reader, CommentsVariationsAndGlyphsAreSkipped) {
  const Read_Result r = read_text(
      TWO_TAGS +
      "{Opening remark} 1. e4 {best (by test)} e5 (1... c5 2. Nf3 (2. c3 d5) d6 {a } comment) "
      "2. Nf3 ! Nc6 += 3. Bb5 ? a6 +/- 4. Ba4 -/+ Nf6 = 5. O-O =+ Be7 +- 6. Re1 -+ {end}\n"
      "1/2-1/2\n");
  ASSERT_EQ(r.games.size(), 1u);
  EXPECT_EQ(coordinates(r.games[0]), "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1");
  EXPECT_EQ(r.games[0].result, NULL_COLOR);
  EXPECT_EQ(r.errors, "");
}

TEST(PGN_Reader, TagValuesKeepTheQuotedText) {
  const Read_Result r = read_text(
      "[White   \"Kasparov,  Garry\"   ]\n[Black \"Deep [Blue] \"]\n[Round \"\"]\n"
      "[Event \"first\"]\n[Event \"second\"]\n[Annotator\"glued\"]\n\n1. e4 1-0\n");
  ASSERT_EQ(r.games.size(), 1u);
  const auto& tags = r.games[0].tags;
  EXPECT_EQ(tags.at("White"), "Kasparov,  Garry");
  EXPECT_EQ(tags.at("Black"), "Deep [Blue]");
  EXPECT_EQ(tags.at("Round"), "");
  EXPECT_EQ(tags.at("Event"), "second");  // the last of a repeated tag
  EXPECT_EQ(tags.at("Annotator"), "glued");
  EXPECT_EQ(tags.size(), 5u);
  EXPECT_EQ(r.games[0].result, WHITE);
}

// The line the reader writes last for a bad game.  A move it cannot play is
// reported either by the SAN reader's own text or as a bad move, depending on
// which of the two catches it.
bool reports(const std::string& errors, const std::string& reason) {
  const std::string line = "Parse error reading PGN:" + reason + "\n";
  return errors.size() >= line.size() && errors.compare(errors.size() - line.size(), line.size(), line) == 0;
}
bool reports_bad_move(const std::string& errors, const std::string& token) {
  return reports(errors, "Got bad move: " + token) || reports(errors, "from_san: failed parsing " + token);
}

TEST(PGN_Reader, BadGamesAreReportedAndTheNextGameIsRead) {
  const std::string next = "[Event \"next\"]\n\n1. d4 d5 0-1\n";
  const struct {
    const char* moves;
    const char* bad_result;  // the result text reported, or null
    const char* bad_move;    // the move token reported, or null
    size_t moves_kept;
  } cases[] = {
      {"1. e4 e5 *", "*", nullptr, 2},
      {"1. e4 e5 2-1", "2-1", nullptr, 2},
      {"1. e4 e5 0-0", "0-0", nullptr, 2},  // castling with zeros reads as a result
      {"1. e4 e5 2. O-O Nc6 1-0", nullptr, "O-O", 2},
      {"1. e4 e5 2. Nf3=Q Nc6 1-0", nullptr, "Nf3=Q", 2},
      {"1. e4 e5 2. Nxf3 1-0", nullptr, "Nxf3", 2},
      {"1. e4 Ke6 1-0", nullptr, "Ke6", 1},
      {"1. e4 e5 $1 1-0", nullptr, "$1", 2},
      {"1. e4 e5 2. Nf3 !! 1-0", nullptr, "!!", 3},
      {"1. e4 e5 2. Nf3 ?! 1-0", nullptr, "?!", 3},
  };
  for (const auto& c : cases) {
    const Read_Result r = read_text(TWO_TAGS + c.moves + "\n\n" + next);
    ASSERT_EQ(r.games.size(), 2u) << c.moves;
    const PGN_Game& bad = r.games[0];
    EXPECT_EQ(bad.moves.size(), c.moves_kept) << c.moves;
    EXPECT_EQ(bad.tags.at("Event"), "Casual");
    EXPECT_FALSE(bad.has_result()) << c.moves;
    EXPECT_EQ(r.states[0], PGN_Reader::RESYNC);
    if (c.bad_result) {
      EXPECT_TRUE(reports(r.errors, std::string("Bad result string: ") + c.bad_result)) << r.errors;
    }
    if (c.bad_move) {
      EXPECT_TRUE(reports_bad_move(r.errors, c.bad_move)) << r.errors;
    }
    EXPECT_EQ(r.games[1].tags.at("Event"), "next") << c.moves;
    EXPECT_EQ(coordinates(r.games[1]), "d2d4 d7d5");
    EXPECT_EQ(r.games[1].result, BLACK);
  }
}

TEST(PGN_Reader, ResynchronisesOnlyAtATagSectionThatStartsALine) {
  // The broken game is followed by comments holding "[" marks, as many
  // servers write clock times.
  const Read_Result r = read_text(
      TWO_TAGS + "1. e4 { [%clk 0:03:00] } 1... e5 $2 { [%clk 0:02:59] }\n"
                 "2. Nf3 { [%eval 0.3] [%clk 0:02:58] } 1-0\n\n"
                 "  [Event \"indented\"]\n\n1. c4 1/2-1/2\n"
                 "[Event \"last\"]\n\n1. e4 c5 0-1\n");
  ASSERT_EQ(r.games.size(), 3u);
  EXPECT_EQ(r.games[0].moves.size(), 2u);
  EXPECT_EQ(r.games[1].tags.at("Event"), "indented");
  EXPECT_EQ(r.games[1].result, NULL_COLOR);
  EXPECT_EQ(r.games[2].tags.at("Event"), "last");
  EXPECT_EQ(r.games[2].result, BLACK);
}

TEST(PGN_Reader, MissingResultBeforeTheNextGame) {
  const Read_Result r =
      read_text(TWO_TAGS + "1. e4 e5\n[Event \"next\"]\n\n1. d4 0-1\n 1. e4 \n  [Event \"last\"]\n1. c4 1-0\n");
  ASSERT_EQ(r.games.size(), 4u);
  EXPECT_EQ(r.states[0], PGN_Reader::NORMAL);
  EXPECT_EQ(r.games[3].tags.at("Event"), "last");
  EXPECT_EQ(r.games[3].result, WHITE);
  EXPECT_EQ(r.games[0].moves.size(), 2u);
  EXPECT_FALSE(r.games[0].has_result());
  EXPECT_NE(r.errors.find("Missing result"), std::string::npos);
  EXPECT_EQ(r.games[1].tags.at("Event"), "next");
  EXPECT_EQ(r.games[1].result, BLACK);
}

TEST(PGN_Reader, FenTag) {
  const Read_Result r = read_text(
      "[FEN \"4k3/8/8/8/8/8/4P3/4K2R w K - 0 1\"]\n\n1. O-O Kd7 2. e4 1-0\n\n"
      "[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. O-O 1-0\n\n"
      "[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n\n1. e4 1-0\n\n"
      "[Event \"after\"]\n\n1. e4 1-0\n");
  ASSERT_EQ(r.games.size(), 4u);
  EXPECT_EQ(coordinates(r.games[0]), "e1g1 e8d7 e2e4");
  EXPECT_EQ(r.games[0].result, WHITE);
  // Castling without a rook, and a position without kings.
  EXPECT_TRUE(r.games[1].moves.empty());
  EXPECT_FALSE(r.games[1].has_result());
  EXPECT_TRUE(r.games[2].moves.empty());
  EXPECT_FALSE(r.games[2].has_result());
  EXPECT_NE(r.errors.find("Parse error reading PGN:Bad FEN tag: "), std::string::npos);
  EXPECT_EQ(r.games[3].result, WHITE);
}

TEST(PGN_Reader, PromotionsMustBeWritten) {
  const std::string fen = "[FEN \"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1\"]\n\n";
  Read_Result r = read_text(fen + "1. b8=N 1-0\n");
  ASSERT_EQ(r.games.size(), 1u);
  EXPECT_EQ(coordinates(r.games[0]), "b7b8n");
  // A pawn left on the last rank would break the board.
  r = read_text(fen + "1. b8 1-0\n");
  ASSERT_EQ(r.games.size(), 1u);
  EXPECT_TRUE(r.games[0].moves.empty());
  EXPECT_TRUE(reports_bad_move(r.errors, "b8")) << r.errors;
}

TEST(PGN_Reader, EndOfInput) {
  // A result as the very last character.
  Read_Result r = read_text(TWO_TAGS + "1. e4 e5 0-1");
  ASSERT_EQ(r.games.size(), 1u);
  EXPECT_EQ(r.games[0].result, BLACK);
  EXPECT_EQ(r.states[0], PGN_Reader::NORMAL);

  // Move text cut short: a game without a result, no error.
  for (const std::string cut : {"1. e4 e5", "1. e4 e5 2.", "1. e4 {unfinished", "1. e4 (1. d4 (1. c4"}) {
    r = read_text(TWO_TAGS + cut);
    ASSERT_EQ(r.games.size(), 1u) << cut;
    EXPECT_EQ(r.games[0].moves.size(), cut == "1. e4 e5" || cut == "1. e4 e5 2." ? 2u : 1u) << cut;
    EXPECT_FALSE(r.games[0].has_result());
    EXPECT_EQ(r.errors, "");
  }

  // A tag section cut short, or nothing after it.
  for (const std::string cut : {"[Event \"x\"]\n", "[Event \"x", "[Event \"x\"", "[Event"}) {
    r = read_text(cut);
    ASSERT_EQ(r.games.size(), 1u) << cut;
    EXPECT_EQ(r.states[0], PGN_Reader::INCOMPLETE) << cut;
    EXPECT_TRUE(r.games[0].moves.empty());
  }

  // No game at all.
  for (const std::string empty : {"", "\n\n  \t\r\n", "{only a comment}\n"}) {
    r = read_text(empty);
    EXPECT_TRUE(r.games.empty());
  }
}

TEST(PGN_Reader, HostileBytes) {
  const std::string game = TWO_TAGS + "1. e4 e5 1-0\n\n";
  const std::string megabyte(1 << 20, 'x');
  const struct {
    const char* name;
    std::string text;
    size_t complete;  // games read with a result
  } cases[] = {
      {"CRLF line ends", "[Event \"Casual\"]\r\n[Site \"Paris\"]\r\n\r\n1. e4 e5 1-0\r\n\r\n" + game, 2},
      {"Latin-1 and UTF-8 in tags and comments",
       "[White \"Polg\xe1r\"]\n[Black \"\xc3\x89mile\"]\n\n1. e4 {caf\xe9} e5 1-0\n\n" + game, 2},
      {"bytes above 127 as a move", TWO_TAGS + "1. e4 \xe9\xff 1-0\n\n" + game, 1},
      {"NUL in a comment", TWO_TAGS + with_nul("1. e4 {a@b} e5 1-0\n\n") + game, 2},
      {"NUL as a move", TWO_TAGS + with_nul("1. e4 @ e5 1-0\n\n") + game, 1},
      {"NUL glued to a move", TWO_TAGS + with_nul("1. e4@ e5 1-0\n\n") + game, 2},
      {"NUL in a tag", with_nul("[Event \"a@b\"]\n\n1. e4 1-0\n\n") + game, 2},
      {"megabyte comment", TWO_TAGS + "1. e4 {" + megabyte + "} e5 1-0\n\n" + game, 2},
      {"megabyte token", TWO_TAGS + "1. e4 " + megabyte + " e5 1-0\n\n" + game, 1},
      {"megabyte tag value", "[Event \"" + megabyte + "\"]\n\n1. e4 1-0\n\n" + game, 2},
      {"megabyte variation", TWO_TAGS + "1. e4 (" + megabyte + ") e5 1-0\n\n" + game, 2},
      {"unbalanced closers", TWO_TAGS + "1. e4 ) } ] e5 1-0\n\n" + game, 1},
      {"no final newline", game + TWO_TAGS + "1. d4 1/2-1/2", 2},
  };
  for (const auto& c : cases) {
    const Read_Result r = read_text(c.text);
    size_t complete = 0;
    for (const PGN_Game& g : r.games) complete += g.has_result();
    EXPECT_EQ(complete, c.complete) << c.name;
    EXPECT_LT(r.errors.size(), 10000u) << c.name;
    ASSERT_FALSE(r.games.empty()) << c.name;
    EXPECT_TRUE(r.games.back().has_result()) << c.name;
  }
}

TEST(PGN_Reader, ScrambledTextNeverBreaksTheReader) {
  // Real-looking games with bytes overwritten by the characters that steer
  // the scanner: whatever comes out must be games whose moves replay.
  const std::string base =
      "[Event \"a\"]\n[FEN \"r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1\"]\n\n"
      "1. exd6 {ep} O-O 2. bxa8=Q+ (2. b8=N Rd8) Kg7 3. O-O-O ! Kf6 1-0\n\n"
      "[Event \"b\"]\n\n1.e4 e5 2.Nf3 (2.f4 exf4) Nc6 3.Bb5 a6 ; aside\n4.Ba4 Nf6 1/2-1/2\n";
  const char steer[] = "[]{}()\";\n \r*$.-/=+!?0123456789OxKQRBNPabcdefgh#\0\xff";
  const Read_Result clean = read_text(base);
  ASSERT_EQ(clean.games.size(), 2u);
  EXPECT_EQ(coordinates(clean.games[0]), "e5d6 e8g8 b7a8q g8g7 e1c1 g7f6");
  EXPECT_EQ(clean.games[1].result, NULL_COLOR);
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    std::string text = base;
    const int changes = 1 + int(random() % 6);
    for (int i = 0; i < changes; ++i) text[random() % text.size()] = steer[random() % (sizeof steer - 1)];
    if (round % 3 == 0) text.resize(random() % text.size());
    const Read_Result r = read_text(text);
    for (const PGN_Game& g : r.games) {
      Board b = start_position(g);
      for (const Move& m : g.moves) {
        ASSERT_NE(b.find_legal_move(b.to_calg(m)), NULL_MOVE) << text;
        ASSERT_TRUE(b.apply(m)) << text;
        ASSERT_EQ(b.check_invariants(), "") << text;
      }
    }
  }
}

TEST(PGN_Reader, OnlySoundMovesArePlayed) {
  // White: Ke1, Ra1, Rh1, pawns b7 and e5; Black: Ke8, Ra8, Rh8, pawn d5,
  // just pushed.  White may castle short only.
  const Board b = Board::from_fen_checked(tokenize("r3k2r/1P6/8/3pP3/8/8/8/R3K2R w Kq d6 0 1"), false);
  const Board no_ep = Board::from_fen_checked(tokenize("r3k2r/1P6/8/3pP3/8/8/8/R3K2R w Kq - 0 1"), false);
  const Kind N = NULL_KIND;
  const struct {
    const char* what;
    const Board& board;
    Move move;
    bool sound;
  } cases[] = {
      {"pawn step", b, Move(36, 44, WHITE, PAWN), true},
      {"en passant", b, Move(36, 43, WHITE, PAWN, PAWN, N, true), true},
      {"capture and promotion", b, Move(49, 56, WHITE, PAWN, ROOK, QUEEN), true},
      {"promotion to a knight", b, Move(49, 57, WHITE, PAWN, N, KNIGHT), true},
      {"short castling", b, Move(4, 6, WHITE, KING), true},
      {"last rank without promotion", b, Move(49, 57, WHITE, PAWN), false},
      {"promotion on the sixth rank", b, Move(36, 44, WHITE, PAWN, N, QUEEN), false},
      {"promotion to a king", b, Move(49, 57, WHITE, PAWN, N, KING), false},
      {"promotion to a pawn", b, Move(49, 57, WHITE, PAWN, N, PAWN), false},
      {"long castling without the right", b, Move(4, 2, WHITE, KING), false},
      {"en passant without its square", no_ep, Move(36, 43, WHITE, PAWN, PAWN, N, true), false},
      {"no piece there", b, Move(12, 28, WHITE, PAWN), false},
      {"another kind there", b, Move(4, 5, WHITE, QUEEN), false},
      {"the opponent's piece", b, Move(60, 59, WHITE, KING), false},
      {"the wrong colour", b, Move(4, 5, BLACK, KING), false},
      {"onto its own piece", b, Move(0, 7, WHITE, ROOK, ROOK), false},
      {"a capture not marked", b, Move(0, 56, WHITE, ROOK), false},
      {"a capture of nothing", b, Move(4, 12, WHITE, KING, PAWN), false},
      {"taking the king", b, Move(4, 60, WHITE, KING, KING), false},
      {"standing still", b, Move(4, 4, WHITE, KING), false},
  };
  for (const auto& c : cases) EXPECT_EQ(playable(c.board, c.move), c.sound) << c.what;

  // Every move the generator makes in the perft suite's positions is sound.
  std::ifstream suite(std::string(TREVLIN_TEST_DATA) + "/perftsuite.epd");
  int positions = 0;
  for (std::string line; std::getline(suite, line);) {
    const Board p = Board::from_fen_checked(tokenize(line.substr(0, line.find(';'))), true);
    const Move_Vector moves(p);
    for (unsigned i = 0; i < moves.count; ++i)
      EXPECT_TRUE(playable(p, moves.move[i])) << line << " " << p.to_calg(moves.move[i]);
    ++positions;
  }
  EXPECT_EQ(positions, 126);
}

TEST(PGN_Reader, FileThatCannotBeOpened) {
  PGN_Reader reader;
  for (const std::string& path : {temp_path("no_such_dir/none.pgn"), testing::TempDir()}) {
    EXPECT_FALSE(reader.open(path)) << path;
    EXPECT_EQ(reader.state, PGN_Reader::INCOMPLETE);
    EXPECT_EQ(reader.file, nullptr);
    reader.read_game();
    EXPECT_EQ(reader.state, PGN_Reader::AT_END);
  }
}

TEST(PGN_Reader, TrimRemovesLineEndsAndBlanks) {
  EXPECT_EQ(trim(" \t\r\n a b \r\n"), "a b");
  EXPECT_EQ(trim("\r\n"), "");
  EXPECT_EQ(trim(""), "");
  EXPECT_EQ(trim("\va\f"), "\va\f");  // only blanks, tabs and line ends go
}

// Runs DUMPPGN in a fresh directory holding the given "all.pgn" (none when
// the text is null) and returns what it printed.
std::string dumppgn(const char* all_pgn) {
  std::string dir = temp_path("dumpXXXXXX");
  EXPECT_NE(mkdtemp(&dir[0]), nullptr);
  char cwd[4096];
  EXPECT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(chdir(dir.c_str()), 0);
  if (all_pgn) write_file("all.pgn", all_pgn);
  std::string out;
  {
    Capture cout_capture(std::cout);
    Capture cerr_capture(std::cerr);
    EXPECT_TRUE(cmd_dumppgn());
    out = cout_capture.str();
  }
  std::remove("all.pgn");
  EXPECT_EQ(chdir(cwd), 0);
  rmdir(dir.c_str());
  return out;
}

TEST(DUMPPGN, ReportsEachGame) {
  EXPECT_EQ(dumppgn("[Event \"One\"]\n\n1. e4 1-0\n"),
            "Reading a game...\nFinished a game.\n\nReading a game...\nOneNull game.\n");
  EXPECT_EQ(dumppgn("[Event \"One\"]\n\n1. e4 1-0\n\n[Site \"x\"]\n\n1. d4 *\n\n"
                    "[Event \"Three\"]\n\n1. c4 0-1"),
            "Reading a game...\nFinished a game.\n\n"
            "Reading a game...\nOneFinished a game.\n\n"
            "Reading a game...\nFinished a game.\n\n"
            "Reading a game...\nThreeNull game.\n");
  EXPECT_EQ(dumppgn(""), "Reading a game...\nNull game.\n");
}

TEST(DUMPPGN, MissingFileIsOneLine) {
  const std::string out = dumppgn(nullptr);
  EXPECT_EQ(out.find("Cannot open PGN file all.pgn"), 0u) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
}

// A sample of real game files: some games of each of the published parts of
// the project's game collection (see tests/data/README.md), with CRLF and LF
// line ends, Latin-1 and UTF-8 text, comments with clock marks, comments to
// the end of the line, variations, numeric glyphs and puzzles from FEN
// positions.  games_sample.uci holds, for each game another PGN tool accepts
// as valid, its result and its moves in coordinate text.  That tool also
// accepts "*" results, which this reader rejects; every other game must come
// out the same, in the same order.
TEST(PGN_Reader, RealGamesAgreeWithAnotherReader) {
  const Read_Result r = read_file(std::string(TREVLIN_TEST_DATA) + "/games_sample.pgn");
  EXPECT_EQ(r.games.size(), 305u);  // every game of the file, complete or not

  std::vector<std::string> expected;
  std::ifstream in(std::string(TREVLIN_TEST_DATA) + "/games_sample.uci");
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, 2, "* ") != 0 && line != "*") expected.push_back(line);
  ASSERT_EQ(expected.size(), 239u);

  std::vector<std::string> got;
  for (const PGN_Game& g : r.games) {
    if (!g.has_result()) continue;
    const char* result = g.result == WHITE ? "1-0" : g.result == BLACK ? "0-1" : "1/2-1/2";
    const std::string moves = coordinates(g);
    got.push_back(moves.empty() ? result : result + (" " + moves));
  }
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "complete game " << i;

  // The games left incomplete: 58 ending in "*", 7 more with numeric
  // glyphs (all of them "*" games too), and one with a null move written
  // "Z0", which the other tool rejects as well.
  const auto count = [&](const std::string& text) {
    size_t n = 0;
    for (size_t at = r.errors.find(text); at != std::string::npos; at = r.errors.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Parse error reading PGN:"), 66u);
  EXPECT_EQ(count("Parse error reading PGN:Bad result string: *\n"), 58u);
  EXPECT_EQ(count("Parse error reading PGN:from_san: failed parsing $"), 7u);
  EXPECT_EQ(count("Parse error reading PGN:Failure in to_kind\n"), 1u);
}

}  // namespace

// Regression tests for faults the fuzz targets found (fuzz/): each test
// replays the smallest input that showed the fault.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "board.h"
#include "session.h"
#include "util.h"

namespace {

// Runs command lines in the session with its output stream captured.
class Session_Lines : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_out = Session::out;
    Session::board = Board::startpos();
    Session::engine_color = BLACK;
    Session::running = false;
    Session::engine.reset();
  }
  void TearDown() override {
    Session::out = saved_out;
    Session::running = false;
    Session::board = Board::startpos();
  }

  // The text the lines wrote to the session's output stream.
  std::string run(const string_vector& lines) {
    char* text = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&text, &size);
    Session::out = memory;
    for (const std::string& line : lines) Session::execute(line);
    std::fclose(memory);
    Session::out = saved_out;
    std::string result(text, size);
    std::free(text);
    return result;
  }

  FILE* saved_out = nullptr;
};

// WHITE and BLACK once handed the move over whatever the position: the
// side in check handed it to the side that could take its king, and the
// en-passant square of the last move went to the wrong side, which then
// had a diagonal pawn step onto the empty square as a legal "capture".
TEST_F(Session_Lines, WhiteAndBlackKeepThePositionSound) {
  struct Case {
    const char* fen;
    const char* command;
  };
  // Black to move in check from the rook; White to move in check.
  for (const Case& c : {Case{"4k3/8/8/8/8/8/8/4R1K1 b - - 0 1", "white"},
                        Case{"4k3/8/8/8/8/8/8/4r1K1 w - - 0 1", "BLACK"}}) {
    SCOPED_TRACE(c.fen);
    run({std::string("setboard ") + c.fen});
    const std::string out = run({c.command});
    EXPECT_EQ(out, std::string("Error (the side to move is in check): ") + c.command + "\n");
    EXPECT_EQ(Session::board.to_fen(), c.fen);
    EXPECT_EQ(Session::engine_color, BLACK);
  }

  // After the double step f7-f5 the square f6 is White's to take on; handed
  // to Black and back it is gone.
  run({"setboard rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"});
  EXPECT_EQ(run({"black"}), "");
  const Board& b = Session::board;
  EXPECT_EQ(b.to_move, BLACK);
  EXPECT_EQ(b.en_passant, 0);
  EXPECT_EQ(b.hash, b.compute_hash());
  EXPECT_EQ(b.check_invariants(), "");
  EXPECT_EQ(Session::engine_color, WHITE);
  EXPECT_EQ(run({"white", "usermove e5f6"}), "Illegal move: e5f6\n");
  EXPECT_EQ(Session::board.to_fen(), "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3");
}

}  // namespace

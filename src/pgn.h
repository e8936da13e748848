// Reading games in Portable Game Notation: a character scanner over a stdio
// stream with one character of push-back.  Moves are resolved from their SAN
// text and played on a board as they are read, so every move of a returned
// game is legal in the position before it.
#ifndef TREVLIN_PGN_H
#define TREVLIN_PGN_H

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "board.h"
#include "common.h"
#include "move.h"

// The result of a game whose result text was not read: none of WHITE, BLACK
// and NULL_COLOR (a draw).
const Color NO_RESULT = Color(-2);

struct PGN_Game {
  Color result = NO_RESULT;  // the winner; NULL_COLOR for a draw
  std::vector<Move> moves;
  std::map<std::string, std::string> tags;

  bool has_result() const { return result == WHITE || result == BLACK || result == NULL_COLOR; }
};

class PGN_Reader {
 public:
  // Reader states.
  static constexpr int NORMAL = 0;
  static constexpr int AT_END = 1;        // no further game
  static constexpr int RESYNC = 2;        // skip to the next tag section first
  static constexpr int INCOMPLETE = 3;    // no file, or input ended in a tag section

  Board board;    // the position while a game's moves are read
  int state = NORMAL;
  FILE* file = nullptr;

  PGN_Reader() {}
  ~PGN_Reader() { close(); }
  PGN_Reader(const PGN_Reader&) = delete;
  PGN_Reader& operator=(const PGN_Reader&) = delete;

  // Opens a file for reading; false (state INCOMPLETE, no file) when it
  // cannot be opened.
  bool open(const std::string& path);
  void close();

  // Reads the next game.  Call until state is AT_END after a call; the game
  // returned by that call is empty.  A game whose move text is bad is
  // reported on standard error and returned as far as it was read, without
  // a result.
  PGN_Game read_game();

 private:
  int last_char = '\n';     // the character get() returned last ('\n' at the start)
  int previous_char = '\n'; // the one before, restored by unget()

  int get();
  void unget(int c);
  int peek();
  void skip_blanks();
  void skip_variation();
  void skip_to_tag_section();
  void read_tags(PGN_Game& game);
  void read_moves(PGN_Game& game);
  void play(PGN_Game& game, const std::string& token);
};

// Whether playing m on b keeps the board sound: the mover's piece stands on
// the origin, the capture and promotion fields agree with the squares, no
// king is taken, and castling is one the position offers.  (Whether the
// move leaves the mover in check is Board::apply's answer.)
bool playable(const Board& b, const Move& m);

// Removes blanks, tabs, carriage returns and newlines from both ends.
std::string trim(const std::string& s);

// The position a game's moves start from: its FEN tag, else the standard
// start position (also when the tag does not hold a valid position).
Board start_position(const PGN_Game& game);

// Console command DUMPPGN: reads "all.pgn" in the current directory and
// reports each game.
bool cmd_dumppgn();

#endif

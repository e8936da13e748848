// The session: all state of the running program as static members, the
// command loop and the game.
#ifndef TREVLIN_SESSION_H
#define TREVLIN_SESSION_H

#include <cstdio>
#include <string>

#include "board.h"
#include "common.h"
#include "move.h"
#include "search.h"

// The engine's name and version, shown in the banner and to the interface.
extern const char* const ENGINE_NAME;
extern const char* const ENGINE_VERSION;

enum Status { GAME_IN_PROGRESS = 0, GAME_WIN_WHITE = 1, GAME_WIN_BLACK = 2, GAME_DRAW = 3 };

class Session {
 public:
  static FILE* in;
  static FILE* out;
  static int quiet;
  static std::string prompt;
  static bool xboard_mode;
  static int output_mode;
  static bool search_polls_input;

  static Board board;
  static Move_Vector pv;
  static Color engine_color;
  static bool running;
  static bool ponder;
  static Search_Engine engine;  // the one search engine, alive for the run

  static void init();
  static void main_loop();
  static void print_prompt();
  // The start-up text of console mode (name, version, copyright, licence).
  static std::string banner();
  static bool execute(const std::string& line);
  static void work();
  static Status game_status(const Board& b);
  static void handle_end_of_game(Status s);
  static Move find_move();
  static bool level(const string_vector& args);
};

#endif

// The session: all state of the running program as static members, the
// command loop and the game.
#ifndef TREVLIN_SESSION_H
#define TREVLIN_SESSION_H

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "board.h"
#include "common.h"
#include "move.h"
#include "search.h"

// The engine's name and version, shown in the banner and to the interface.
extern const char* const ENGINE_NAME;
extern const char* const ENGINE_VERSION;

// The ranges of the LEVEL arguments: moves per control, minutes of base
// time (a week), increment in seconds (an hour).
const int64_t LEVEL_MAX_MOVES = 10000;
const int64_t LEVEL_MAX_MINUTES = 10080;
const int64_t LEVEL_MAX_INCREMENT = 3600;

enum Status { GAME_IN_PROGRESS = 0, GAME_WIN_WHITE = 1, GAME_WIN_BLACK = 2, GAME_DRAW = 3 };

class Session {
 public:
  static FILE* in;
  static FILE* out;
  static int quiet;
  static std::string prompt;
  static bool xboard_mode;
  static Output_Form& output_mode;  // the engine's thinking output form
  static bool search_polls_input;

  static Board board;
  static Move_Vector pv;
  static Color engine_color;
  static bool running;
  static bool& ponder;  // HARD and EASY; the engine's ponder_on
  static Search_Engine engine;  // the one search engine, alive for the run

  // The positions before each move of the game since NEW or SETBOARD, the
  // latest last: what UNDO and REMOVE go back to.
  static std::vector<Board> history;
  // Whether the engine stopped because the game ended (not by FORCE).
  static bool stopped_by_result;
  // XBoard analysis mode, and whether the position changed since the
  // analysis of it began.
  static bool analyzing;
  static bool analysis_stale;
  // Lines read while a search ran and not executed yet, oldest first.
  static std::deque<std::string> pending;
  // Set by the commands that give the engine the move (GO, the user's
  // move in a game it plays): the command loop lets the engine make its
  // move before it runs the next line, even one that has already arrived,
  // so that the output of what follows (PING's pong) comes after the move.
  // That line ends the search as any line does.
  static bool move_requested;

  // The strength limit as the interface sets it: on or off, and the level
  // (kept while it is off).  Both go to the engine's Strength_Limit.
  // The root moves an analysis searches (EXCLUDE and INCLUDE); with
  // root_set_active false, every legal move.  Any new position resets it.
  static bool root_set_active;
  static Move_Vector root_set;
  static void reset_root_set() { root_set_active = false; }
  static bool limit_strength;
  static int strength_elo;
  static void set_strength(bool on, int elo);

  // The search style by name, Classic or Modern in any case: a name that
  // is neither, or a style without memory for its tables, throws the
  // reason as a std::string and changes nothing.  A change clears the
  // table.
  static void set_style(const std::string& name);
  static const char* style_name();
  // The Modern style's network: "<built-in>" (or an empty name) for the one
  // built into the program, else a network file's path.  A file that
  // cannot be used throws the reason and the network in use stays; a
  // change empties the table (its entries hold the old evaluations).
  static void set_eval_file(const std::string& name);
  // What the Modern style evaluates with: "built in <name>" or a file's
  // path, with the vector path in parentheses, or "fitted terms" when there
  // is no network.
  static std::string eval_file_description();

  static void init();
  static void main_loop();
  static void print_prompt();
  // The start-up text of console mode (name, version, copyright, licence).
  static std::string banner();
  static bool execute(const std::string& line);
  static void work();
  // Whether work() would make the engine's move now: a game in progress,
  // the engine running and on move, no analysis.
  static bool engine_on_move();
  static Status game_status(const Board& b);
  static void handle_end_of_game(Status s);
  static Move find_move();
  // LEVEL <moves> <time> <increment>: checks every argument given (a wrong
  // one throws its reason and changes nothing); false, with nothing set,
  // when fewer than three are given.
  static bool level(const string_vector& args);

  // The next command line: a pending one first, then standard input.
  static bool next_line(std::string& line);
  // Whether a line waits, pending or on the input.
  static bool line_waiting();
  // A move of the game: the position before it goes into the history.
  static void record_move(const Board& before);
  // Takes back the last `plies` moves; false (nothing changed) if the game
  // has fewer.
  static bool take_back(int plies);
  // Resizes the tables to fit `megabytes` together; false (tables kept) if
  // the size is too large to allocate.
  static bool set_memory(int64_t megabytes);
  // The size of the tables together now, in megabytes.
  static int64_t memory_mb();
  // The most megabytes the tables may be given: 2^20, or what the platform
  // allows where that is less (the web build).
  static int64_t max_memory_mb();
  // The "." status line of an analysis: with `searching`, the search under
  // way (its time, nodes, depth and current move); else zeros.
  static void print_analysis_status(bool searching);
  // One step of the analysis mode: searches the position until input
  // arrives, unless it has been analysed to the end already.
  static void analyse();
};

#endif

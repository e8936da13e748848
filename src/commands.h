// The command language: the table of the commands, their case-blind
// lookup and the handlers that Session::execute dispatches to.
#ifndef TREVLIN_COMMANDS_H
#define TREVLIN_COMMANDS_H

#include <string>

#include "board.h"
#include "common.h"
#include "move.h"

// The row numbers of the command table, in table order.  Scoped, because
// several command words are also colours or time modes.
enum class Command : int {
  NONE = -1,
  BLACK = 0, DISP, DTC, EVAL, FEN, FORCE, GO, HELP, QUESTION, LEVEL, MOVE, MOVES, NEW,
  PLAYOTHER, PLAYSELF, QUIT, SD, SETBOARD, ST, TIME, WHITE,
  APPLY, ATTACKS, BENCH, DIV, DUMPPAWNS, DUMPPGN, EPD, HASH, PERFT, TESTHASHING,
  GENMSTATS, GENPSQ,
  ACCEPTED, ANALYZE, BK, COMPUTER, DRAW, EASY, EDIT, HARD, HINT, ICS, NAME, NOPOST, OTIM,
  PAUSE, PING, POST, PROTOVER, QMARK, RANDOM, RATING, REJECTED, REMOVE, RESULT, RESUME,
  USERMOVE, VARIANT, XBOARD,
  CORES, DOT, EXIT, MEMORY, UNDO,
  THREADS, OPTION, EXCLUDE, INCLUDE, STYLE, EVALFILE
};

const int COMMAND_COUNT = 71;

// 0 = user command (listed by HELP), 1 = developer tool, 2 = statistics
// generator, 3 = XBoard protocol command.
enum Command_Category { USER_COMMAND = 0, DEVELOPER_TOOL = 1, STATISTICS = 2, PROTOCOL = 3 };

// A handler receives every token of the line, the command word first, and
// returns false only to end the session.
typedef bool (*Command_Handler)(const string_vector& tokens);

struct Command_Row {
  Command code;
  int category;
  const char* name;
  const char* args;
  const char* help;
  Command_Handler handler;
};

extern const Command_Row commands[COMMAND_COUNT];

// The row whose name equals the word in upper case; Command::NONE if none.
Command match_command(const std::string& word);

#endif

// Reading PGN games with everything written in them: tags in their order,
// comments (braces and semicolons), annotation glyphs, variations at any
// depth and results, with each game's bytes as they stand in the file.  The
// main line's moves are resolved and played from the game's start position
// (its FEN tag, with Chess960 castling when its Variant tag says so); the
// variations are kept as text.  Any byte may stand in a tag value or a
// comment and is kept as it is (Latin-1 as well as UTF-8); CRLF line ends
// are read like LF.
//
// (The reader of the statistics commands, pgn.h, takes only the moves and
// goes on past a bad move; this one is for tools that write the games out
// again.)
#ifndef TREVLIN_PGN_GAME_H
#define TREVLIN_PGN_GAME_H

#include <string>
#include <vector>

#include "board.h"
#include "move.h"

struct PGN_Tag {
  std::string name;
  std::string value;  // without its quotes and escapes
  std::string text;   // as it is to be written between the quotes (as read)
};

// One item of a game's move text.  The main line's moves are read; the
// variations are kept as they are written, word by word.
struct PGN_Item {
  enum Type {
    MOVE,          // a move of the main line, as written (without a suffix glyph)
    NAG,           // an annotation glyph, as $n ("?!" after a main-line move: $6)
    COMMENT,       // {text}: the text between the braces
    LINE_COMMENT,  // ;text: the text to the end of the line
    OPEN,          // "(": a variation begins
    CLOSE,         // ")": it ends
    TEXT,          // a word inside a variation (move number, move, glyph) as written
  };
  Type type;
  std::string text;
  int line;   // of the item's first byte, from 1 for the file's first line
  int depth;  // variations open around the item (an OPEN or CLOSE: outside it)
};

struct PGN_Game_Text {
  // The game's bytes in the file, from the start of its first line to the
  // start of the next game's (blank lines and anything between games
  // included), and the line the game begins on.
  std::string raw;
  int first_line = 1;

  std::vector<PGN_Tag> tags;
  // The move text: comments before the first move, then each main-line move
  // followed by its glyphs, comments and variations.
  std::vector<PGN_Item> items;
  // Comments after the result, before the next game (the form of each
  // kept: a LINE_COMMENT or a COMMENT).
  std::vector<PGN_Item> trailing;
  // The game's result as the move text ends it ("1-0", "0-1", "1/2-1/2" or
  // "*"); the Result tag's value, or "*", when the text has none.
  std::string result = "*";

  // The start position, the main line's moves (legal, in order) and where
  // each stands in items.
  Board start;
  bool chess960 = false;
  std::vector<Move> moves;
  std::vector<size_t> move_items;

  // Empty when the game was read in full; else what is wrong with it and
  // the line where that was found (the game is then to be taken as text).
  std::string error;
  int error_line = 0;

  bool ok() const { return error.empty(); }
  // The value of a tag; nullptr when the game has none of that name.
  const std::string* tag(const std::string& name) const;
  // Sets a tag (its text escaped), in place when the game has one of that
  // name, else at the end.
  PGN_Tag& set_tag(const std::string& name, const std::string& value);
};

// Every game of a file's bytes, in order.  A game begins at a tag section
// (a "[" at the start of a line outside comments, after move text or at the
// start) or, without tags, at the first text after the previous game; it ends
// with its result outside variations, or where the next tag section begins.
// Concatenating the games' raw bytes gives the file back, but for blank lines
// before the first game.
std::vector<PGN_Game_Text> read_pgn_games(const std::string& bytes);

// The move of b that a main-line move's text names, read leniently: "0-0"
// castling, "Ng1-f3" and "Ng1xf3" long forms, a promotion without "=" and
// "e.p." after an en-passant capture are taken; NULL_MOVE when the text
// names no legal move or more than one.
Move read_game_move(const Board& b, const std::string& text);

#endif

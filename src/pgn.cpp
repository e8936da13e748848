#include "pgn.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "util.h"

namespace {

// Tokens longer than this are cut when stored (the rest is still read), so a
// megabyte without a blank cannot grow a token or flood an error message.
// No move, glyph or result text comes close.
const size_t MAX_TOKEN = 255;

bool is_blank(int c) { return c != EOF && std::isspace(c); }

// Annotation glyphs that may stand between the moves as tokens of their own.
bool is_glyph(const std::string& t) {
  // No move begins like a glyph: most tokens are told at their first byte.
  if (t.empty() || t.size() > 3 || (t[0] != '=' && t[0] != '!' && t[0] != '?' && t[0] != '+' && t[0] != '-'))
    return false;
  static const char* const glyphs[] = {"=", "!", "?", "+=", "=+", "+/-", "-/+", "+-", "-+"};
  for (const char* g : glyphs)
    if (t == g) return true;
  return false;
}

// Whether m is one of the generator's moves of b (same squares, promotion
// and moving kind).
bool listed(const Board& b, const Move& m) {
  Move_Vector list(b);
  for (unsigned i = 0; i < list.count; ++i)
    if (list.move[i] == m && list.move[i].kind == m.kind) return true;
  return false;
}

}  // namespace

bool playable(const Board& b, const Move& m) {
  const Color c = b.to_move;
  if (m.from == m.to || m.color != c || b.get_color(m.from) != c || b.get_kind(m.from) != m.kind)
    return false;
  const Kind target = b.get_kind(m.to);
  // Chess960 castling: the king onto its own rook.
  if (b.castle_960 && m.kind == KING && target == ROOK && b.get_color(m.to) == c) return listed(b, m);
  if (target == KING || (target != NULL_KIND && b.get_color(m.to) == c)) return false;
  if (m.en_passant) {
    const int taken = c == WHITE ? b.en_passant - 8 : b.en_passant + 8;
    if (m.kind != PAWN || b.en_passant == 0 || m.to != b.en_passant || target != NULL_KIND ||
        taken < 0 || taken > 63 || b.get_kind(Coord(taken)) != PAWN || b.get_color(Coord(taken)) == c)
      return false;
  } else if (m.capture != target) {
    return false;
  }
  const bool last_rank = m.kind == PAWN && (rank_of(m.to) == 0 || rank_of(m.to) == 7);
  if (last_rank != (m.promote != NULL_KIND) || m.promote == PAWN || m.promote == KING) return false;
  // Castling moves the rook as well: the rights and the squares between are
  // the generator's business.
  if (m.kind == KING && (file_of(m.to) - file_of(m.from) > 1 || file_of(m.from) - file_of(m.to) > 1))
    return listed(b, m);
  return true;
}

std::string trim(const std::string& s) {
  const char* blanks = " \n\t\r";
  const size_t first = s.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  const size_t last = s.find_last_not_of(blanks);
  return s.substr(first, last - first + 1);
}

Board start_position(const PGN_Game& game) {
  const auto fen = game.tags.find("FEN");
  if (fen != game.tags.end()) {
    try {
      return Board::from_fen_checked(tokenize(fen->second), false);
    } catch (const std::string&) {
    }
  }
  return Board::startpos();
}

bool PGN_Reader::open(const std::string& path) {
  close();
  file = std::fopen(path.c_str(), "r");
  last_char = previous_char = '\n';
  if (file) {
    // A directory opens but cannot be read: find out now (errno tells why).
    const int c = std::getc(file);
    if (c == EOF && std::ferror(file)) {
      const int error = errno;
      std::fclose(file);
      file = nullptr;
      errno = error;
    } else {
      std::ungetc(c, file);
    }
  }
  if (!file) {
    state = INCOMPLETE;
    return false;
  }
  state = NORMAL;
  return true;
}

void PGN_Reader::close() {
  if (file) std::fclose(file);
  file = nullptr;
}

int PGN_Reader::get() {
  if (!file) return EOF;
  previous_char = last_char;
  last_char = std::getc(file);
  return last_char;
}

void PGN_Reader::unget(int c) {
  if (!file || c == EOF) return;
  std::ungetc(c, file);
  last_char = previous_char;
}

int PGN_Reader::peek() {
  const int c = get();
  unget(c);
  return c;
}

void PGN_Reader::skip_blanks() {
  for (;;) {
    const int c = get();
    int d;
    if (c == '{') {
      do d = get();
      while (d != '}' && d != EOF);
    } else if (c == ';') {
      // A comment to the end of the line.
      do d = get();
      while (d != '\n' && d != EOF);
    } else if (!is_blank(c)) {
      unget(c);
      return;
    }
  }
}

void PGN_Reader::skip_variation() {
  int depth = 0;
  for (;;) {
    const int c = get();
    if (c == EOF) return;
    if (c == '(') ++depth;
    if (c == ')' && --depth <= 0) return;
  }
}

// After a bad game: on to the next "[" that starts a line (blanks before it
// allowed).  A "[" elsewhere, such as the clock and evaluation marks inside
// comments, does not begin a tag section.
void PGN_Reader::skip_to_tag_section() {
  bool line_start = last_char == '\n' || last_char == '\r';
  for (;;) {
    const int c = get();
    if (c == EOF) {
      state = AT_END;
      return;
    }
    if (c == '[' && line_start) {
      unget(c);
      state = NORMAL;
      return;
    }
    if (c == '\n' || c == '\r')
      line_start = true;
    else if (c != ' ' && c != '\t')
      line_start = false;
  }
}

void PGN_Reader::read_tags(PGN_Game& game) {
  for (;;) {
    skip_blanks();
    int c = get();
    if (c != '[') {
      unget(c);
      return;
    }
    // The name runs to the first blank; a quote or "]" glued to it ends it
    // as well, so that [Event"x"] keeps its name and its value.
    std::string name;
    for (c = get(); c != EOF && !is_blank(c) && c != '"' && c != ']'; c = get()) name += char(c);
    unget(c);
    std::string value;
    for (;;) {
      c = get();
      if (c == EOF) {
        state = INCOMPLETE;
        return;
      }
      if (c == ']') break;
      if (c == '"') {
        for (c = get(); c != '"' && c != EOF; c = get()) value += char(c);
      } else {
        value += char(c);
      }
    }
    game.tags[trim(name)] = trim(value);
  }
}

void PGN_Reader::play(PGN_Game& game, const std::string& token) {
  const Move m = board.from_san(token);
  Board next = board;
  if (!playable(board, m) || !next.apply(m)) throw std::string("Got bad move: ") + token;
  board = next;
  game.moves.push_back(m);
}

void PGN_Reader::read_moves(PGN_Game& game) {
  if (game.tags.count("FEN")) {
    try {
      board = Board::from_fen_checked(tokenize(game.tags["FEN"]), false);
    } catch (const std::string& reason) {
      throw "Bad FEN tag: " + reason;
    }
  } else {
    board = Board::startpos();
  }

  std::string token, result_text;
  skip_blanks();
  for (;;) {
    skip_blanks();
    token.clear();
    int c = get();
    if (c == EOF) return;
    if (c == '[') {
      // The next game's tags: this game's move text ended without a result.
      // Its moves stand, and the next call reads the tags from here.
      unget(c);
      std::cerr << "Parse error reading PGN:Missing result before the next tag section\n";
      return;
    }
    if (c == '(') {
      unget(c);
      skip_variation();
      continue;
    }
    if (c == '*') {
      result_text = "*";
      break;
    }
    if (std::isdigit(c)) {
      const int e = get();
      if (e == '/' || e == '-') {
        result_text += char(c);
        result_text += char(e);
        for (int d = get(); d != EOF && !is_blank(d); d = get())
          if (result_text.size() < MAX_TOKEN) result_text += char(d);
        break;
      }
      unget(e);
      int d;
      do d = get();
      while (d != EOF && (std::isdigit(d) || d == '.'));
      unget(d);
      continue;
    }
    for (; c != EOF && !is_blank(c); c = get())
      if (token.size() < MAX_TOKEN) token += char(c);
    if (!token.empty() && !is_glyph(token)) play(game, token);
  }

  if (result_text == "1-0")
    game.result = WHITE;
  else if (result_text == "0-1")
    game.result = BLACK;
  else if (result_text == "1/2-1/2")
    game.result = NULL_COLOR;
  else
    throw "Bad result string: " + result_text;
}

PGN_Game PGN_Reader::read_game() {
  PGN_Game game;
  if (state == RESYNC) {
    skip_to_tag_section();
    if (state == AT_END) return game;
  }
  skip_blanks();
  if (peek() == EOF) {
    state = AT_END;
    return game;
  }
  read_tags(game);
  skip_blanks();
  if (peek() == EOF) {
    state = INCOMPLETE;
    return game;
  }
  try {
    read_moves(game);
  } catch (const std::string& e) {
    std::cerr << "Parse error reading PGN:" << e << "\n";
    game.result = NO_RESULT;
    state = RESYNC;
  }
  return game;
}

bool cmd_dumppgn() {
  PGN_Reader reader;
  const std::string path = "all.pgn";
  if (!reader.open(path)) {
    const int error = errno;
    std::cout << "Cannot open PGN file " << path << ": " << std::strerror(error) << "\n";
    return true;
  }
  PGN_Game game;
  for (;;) {
    std::cout << "Reading a game...\n";
    const auto event = game.tags.find("Event");
    if (event != game.tags.end()) std::cout << event->second;
    game = reader.read_game();
    if (reader.state == PGN_Reader::AT_END) {
      std::cout << "Null game.\n";
      reader.close();
      return true;
    }
    std::cout << "Finished a game.\n\n";
  }
}

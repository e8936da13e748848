/*
 * PGN bytes are scanned once, front to back, into games that keep both their text and their played
 * moves. read_pgn_games makes a Game_Scanner, whose run looks at the byte at p and hands over to a
 * reader, which moves p past what it takes and adds to the newest game. The board is set up when
 * move text first appears, since the Variant and FEN tags decide it. Main-line words then go
 * through read_game_move and are played on that board. The first fault is stored in the game and
 * scanning goes on, with later moves kept as text but not played.
 */
#include "pgn_game.h"

#include <cctype>
#include <cstring>

#include "util.h"

namespace {

// The annotation glyphs written as text, with their numbers.
struct Glyph {
  const char* text;
  int nag;
};
const Glyph GLYPHS[] = {{"!", 1},   {"?", 2},    {"!!", 3},   {"??", 4},  {"!?", 5},  {"?!", 6},
                        {"=", 10},  {"+=", 14},  {"=+", 15},  {"+/-", 16}, {"-/+", 17}, {"+-", 18},
                        {"-+", 19}};

// The glyph number of a text, 0 when it is none.
int glyph_nag(const std::string& t) {
  // The whole text is compared, so "+" alone does not match "+=" and the table's order does not
  // matter. No entry has the number 0, which lets callers test the result directly.
  for (const Glyph& g : GLYPHS)
    if (t == g.text) return g.nag;
  return 0;
}

bool is_result(const std::string& t) { return t == "1-0" || t == "0-1" || t == "1/2-1/2" || t == "*"; }

// The line feed is left out on purpose: loops that skip blanks stop at the end of the line, and
// the code that passes a line feed must count it in line.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool is_space(char c) { return is_blank(c) || c == '\n'; }
// Bytes that end a word of move text.
bool ends_word(char c) { return is_space(c) || std::strchr("{}();[$", c) != nullptr; }

// Text with the carriage returns before line feeds taken out.
std::string without_cr(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  // A carriage return that stands alone, or that ends the text, is kept.
  for (size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
  return out;
}

Kind piece_kind(char c) {
  switch (c) {
    case 'N': return KNIGHT;
    case 'B': return BISHOP;
    case 'R': return ROOK;
    case 'Q': return QUEEN;
    case 'K': return KING;
    default: return NULL_KIND;
  }
}

bool is_square(const std::string& t, size_t i) {
  // The length test comes first, so i may lie at or past the end of the text.
  return i + 1 < t.size() && t[i] >= 'a' && t[i] <= 'h' && t[i + 1] >= '1' && t[i + 1] <= '8';
}

// The long forms: [piece] from-square, "-" or "x", to-square, [=]promotion,
// then marks only.  NULL_MOVE when t is not one or names no legal move.
Move read_long_move(const Board& b, const std::string& t) {
  // Squares are numbered from a1 = 0 along the ranks. "Ng1-f3" gives KNIGHT, from 0 * 8 + 6 = 6
  // and to 2 * 8 + 5 = 21; "e2e4" has no piece letter and stays a PAWN move from 12 to 28.
  size_t i = 0;
  Kind kind = PAWN;
  if (i < t.size() && piece_kind(t[i]) != NULL_KIND) kind = piece_kind(t[i++]);
  if (!is_square(t, i)) return NULL_MOVE;
  const unsigned from = unsigned((t[i + 1] - '1') * 8 + (t[i] - 'a'));
  i += 2;
  if (i < t.size() && (t[i] == '-' || t[i] == 'x')) ++i;
  if (!is_square(t, i)) return NULL_MOVE;
  const unsigned to = unsigned((t[i + 1] - '1') * 8 + (t[i] - 'a'));
  i += 2;
  if (i < t.size() && t[i] == '=') ++i;
  Kind promote = NULL_KIND;
  if (i < t.size() && piece_kind(t[i]) != NULL_KIND && t[i] != 'K') promote = piece_kind(t[i++]);
  if (t.find_first_not_of("+#!?", i) != std::string::npos) return NULL_MOVE;
  const Move_Vector moves(b);
  for (unsigned j = 0; j < moves.count; ++j) {
    const Move& m = moves.move[j];
    // The capture is not compared, so "-", "x" or nothing between the squares all find the same
    // move. The promotion must agree: "e7-e8" without a piece letter does not match a promoting
    // move.
    if (m.from != from || m.to != to || m.kind != kind || m.promote != promote) continue;
    if (b.castle_960 && b.is_castling(m)) continue;  // written O-O or O-O-O only
    // The move is tried on a copy because apply changes the board, and it refuses a move that
    // leaves the mover in check.
    Board copy = b;
    if (copy.apply(m)) return m;
  }
  return NULL_MOVE;
}

// Scans a file's bytes into games.
class Game_Scanner {
 public:
  // The bytes are held by reference and must outlive the scanner.
  explicit Game_Scanner(const std::string& bytes) : s(bytes) {}
  std::vector<PGN_Game_Text> run();

 private:
  const std::string& s;
  size_t p = 0;
  // The line that p stands on. Whatever code moves p past a line feed has to add one here, or the
  // lines of later items and errors are wrong.
  int line = 1;

  std::vector<PGN_Game_Text> games;
  // Runs parallel to games; run cuts the raw texts from it at the end.
  std::vector<size_t> starts;  // each game's first byte
  bool in_game = false;
  bool ended = false;        // the current game's result has been read
  bool has_moves = false;    // the current game's move text has begun
  bool board_ready = false;  // its start position is set up
  int depth = 0;             // variations open
  int open_line = 0;         // of the outermost open variation
  int fen_line = 0, variant_line = 0;
  Board board;               // the main line's position

  PGN_Game_Text& game() { return games.back(); }
  // The first fault wins, so an error that merely follows from it does not hide it. A game must
  // have been begun, since game() takes the last element.
  void fail(const std::string& why, int at) {
    if (game().ok()) {
      game().error = why;
      game().error_line = at;
    }
  }
  size_t line_start(size_t at) const {
    while (at > 0 && s[at - 1] != '\n') --at;
    return at;
  }
  bool first_on_line(size_t at) const {
    for (size_t i = line_start(at); i < at; ++i)
      if (!is_blank(s[i])) return false;
    return true;
  }
  void begin_game(size_t at) {
    // The old game has to be finished before the new one is added, because finish_game works on
    // the last element of games.
    if (in_game) finish_game();
    games.emplace_back();
    // The first game starts at byte 0, so its raw text takes in whatever stands before it.
    starts.push_back(games.size() == 1 ? 0 : line_start(at));
    game().first_line = line;
    in_game = true;
    ended = has_moves = board_ready = false;
    depth = open_line = fen_line = variant_line = 0;
  }
  void finish_game();
  void set_up_board();
  // After the result, items go to trailing. The depth is the one at the time of the call, so its
  // order with changes to depth matters.
  void add(PGN_Item::Type type, const std::string& text, int at) {
    (ended ? game().trailing : game().items).push_back(PGN_Item{type, text, at, depth});
  }
  void read_tag();
  void read_comment();
  void read_word();
  void main_line_word(const std::string& word, int at);
};

void Game_Scanner::set_up_board() {
  board_ready = true;
  PGN_Game_Text& g = game();
  // The variant is settled before the FEN is read, because chess960 is passed on to the FEN
  // reader.
  const std::string* variant = g.tag("Variant");
  if (variant) {
    const std::string v = to_upper(*variant);
    if (v.find("960") != std::string::npos || v.find("FISCHER") != std::string::npos)
      g.chess960 = true;
    else if (!v.empty() && v != "STANDARD" && v != "NORMAL" && v != "CHESS" && v != "ORTHODOX")
      fail("the variant \"" + *variant + "\" is not played here", variant_line);
  }
  // Stays in force when from_fen_checked throws, so start holds a position even in a game with a
  // fault.
  g.start = Board::startpos();
  if (const std::string* fen = g.tag("FEN")) {
    try {
      g.start = Board::from_fen_checked(tokenize(*fen), false, g.chess960);
    } catch (const std::string& reason) {
      fail("bad FEN tag: " + reason, fen_line);
    }
  }
  board = g.start;
}

void Game_Scanner::finish_game() {
  in_game = false;
  PGN_Game_Text& g = game();
  // A game of tags alone has had no move text to trigger this, and still needs its start position
  // and the checks of its tags.
  if (!board_ready) set_up_board();
  if (depth > 0) fail("a variation is not closed", open_line);
  if (!ended) {
    const std::string* tag = g.tag("Result");
    // A Result tag with other text, such as "?", counts as none and gives "*".
    g.result = tag && is_result(*tag) ? *tag : "*";
  }
  // Reached by a comment or a lone "*" with no tags and no moves, for example.
  if (g.tags.empty() && g.moves.empty() && g.ok())
    fail("text outside a game (no tags and no moves)", g.first_line);
}

void Game_Scanner::read_tag() {
  const int at = line;
  ++p;  // '['
  std::string name, value, text;
  while (p < s.size() && !is_space(s[p]) && s[p] != '"' && s[p] != ']') name += s[p++];
  while (p < s.size() && is_blank(s[p])) ++p;
  bool closed = false, quoted = false;
  if (p < s.size() && s[p] == '"') {
    quoted = true;
    const size_t begin = p + 1;
    // Stopping at the line feed keeps a missing quote from swallowing the tags below it.
    for (++p; p < s.size() && s[p] != '"' && s[p] != '\n'; ++p) {
      if (s[p] == '\\' && p + 1 < s.size() && (s[p + 1] == '"' || s[p + 1] == '\\')) ++p;
      value += s[p];
    }
    text = s.substr(begin, p - begin);
    if (p < s.size() && s[p] == '"') {
      ++p;
      while (p < s.size() && is_blank(s[p])) ++p;
      closed = p < s.size() && s[p] == ']';
    }
  } else {
    // A value without quotes runs to the bracket.
    while (p < s.size() && s[p] != ']' && s[p] != '\n') value += s[p++];
    closed = p < s.size() && s[p] == ']';
    while (!value.empty() && is_blank(value.back())) value.pop_back();
  }
  if (!closed || name.empty()) {
    // The rest of the line is dropped, but its line feed is left for run to count.
    fail(name.empty() ? "a tag without a name" : "the tag " + name + " is not closed", at);
    while (p < s.size() && s[p] != '\n') ++p;
    return;
  }
  ++p;  // ']'
  // Kept for set_up_board, which finds faults in these tags after the scan has moved on.
  if (name == "FEN") fen_line = at;
  if (name == "Variant") variant_line = at;
  PGN_Tag& tag = game().set_tag(name, value);
  // Replaces the escaping made by set_tag with the bytes as read, so that writing the tag out
  // again does not change it.
  if (quoted) tag.text = text;
}

void Game_Scanner::read_comment() {
  const int at = line;
  size_t q = p + 1;
  // Starts true so that the brace's own line does not pass for a blank one.
  bool text_on_line = true;  // the line of the brace
  for (; q < s.size() && s[q] != '}'; ++q) {
    if (s[q] != '\n') {
      if (!is_blank(s[q])) text_on_line = true;
      continue;
    }
    // A tag section after a blank line begins the next game, whatever is
    // open: this comment is left unclosed.
    size_t r = q + 1;
    while (r < s.size() && is_blank(s[r])) ++r;
    // In "{abc", an empty line, then "[Event", the scan stops at the line feed of the empty line.
    // That one is not yet counted, and the "[" is left for run as the first byte of its line.
    if (!text_on_line && r < s.size() && s[r] == '[') break;
    text_on_line = false;
    ++line;
  }
  if (q >= s.size() || s[q] != '}') {
    fail("a comment is not closed", at);
    add(PGN_Item::COMMENT, without_cr(s.substr(p + 1, q - p - 1)), at);
    if (q < s.size()) ++line;  // the line feed before the tag section
    p = q < s.size() ? q + 1 : q;
    return;
  }
  add(PGN_Item::COMMENT, without_cr(s.substr(p + 1, q - p - 1)), at);
  p = q + 1;
}

void Game_Scanner::main_line_word(const std::string& word, int at) {
  if (const int nag = glyph_nag(word)) {
    add(PGN_Item::NAG, "$" + std::to_string(nag), at);
    return;
  }
  // A suffix glyph glued to the move.
  size_t end = word.size();
  while (end > 0 && (word[end - 1] == '!' || word[end - 1] == '?')) --end;
  const std::string move_text = word.substr(0, end), suffix = word.substr(end);
  // Taken before the move is added, as a suffix glyph may follow it into items.
  const size_t item = game().items.size();
  add(PGN_Item::MOVE, move_text, at);
  if (!suffix.empty()) {
    if (const int nag = glyph_nag(suffix)) add(PGN_Item::NAG, "$" + std::to_string(nag), at);
  }
  // The item is already stored, so the text stays complete, but board no longer matches the main
  // line after a fault.
  if (!game().ok()) return;  // moves after a fault are not played
  if (move_text == "--" || move_text == "Z0" || move_text == "0000" || move_text == "@@@@") {
    fail("a null move (" + move_text + ") in the main line", at);
    return;
  }
  const Move m = read_game_move(board, move_text);
  if (m == NULL_MOVE) {
    // With White moving first and five moves played, 5 / 2 + 1 = 3 and Black to move give "3...".
    fail("no legal move reads '" + move_text + "' (" + std::to_string(game().moves.size() / 2 + 1) +
             (board.to_move == WHITE ? "." : "...") + ")",
         at);
    return;
  }
  game().moves.push_back(m);
  // Keeps the two lists in step: moves[i] is written at items[move_items[i]].
  game().move_items.push_back(item);
  board.apply(m);
}

void Game_Scanner::read_word() {
  const int at = line;
  const size_t begin = p;
  while (p < s.size() && !ends_word(s[p])) ++p;
  std::string word = s.substr(begin, p - begin);
  if (word.empty()) {
    // A stray "}" (the other delimiters have their own readers).
    fail(std::string("unexpected '") + s[p] + "'", at);
    // Without this step run would meet the same byte again and not come to an end.
    ++p;
    return;
  }
  // A result inside a variation falls through and is kept as a word of it, so it does not end the
  // game.
  if (is_result(word) && depth == 0) {
    game().result = word;
    ended = true;
    return;
  }
  if (depth > 0) {
    add(PGN_Item::TEXT, word, at);
    return;
  }
  // A move number, maybe with the move glued to it ("12.e4", "12...Nf6").
  size_t digits = 0;
  while (digits < word.size() && std::isdigit(static_cast<unsigned char>(word[digits]))) ++digits;
  size_t dots = digits;
  while (dots < word.size() && word[dots] == '.') ++dots;
  // For "12...Nf6" digits is 2 and dots is 5, which leaves "Nf6"; "12." leaves nothing. Requiring
  // a dot keeps "0-0" and "0000" whole.
  if (digits > 0 && dots > digits) word = word.substr(dots);
  if (!word.empty()) main_line_word(word, at);
}

std::vector<PGN_Game_Text> Game_Scanner::run() {
  while (p < s.size()) {
    const char c = s[p];
    if (c == '\n') {
      ++line;
      ++p;
      continue;
    }
    if (is_blank(c)) {
      ++p;
      continue;
    }
    // Tested before a game is begun, so an escaped line does not start one.
    if (c == '%' && (p == 0 || s[p - 1] == '\n')) {
      // An escaped line: ignored.
      while (p < s.size() && s[p] != '\n') ++p;
      continue;
    }
    if (c == '[') {
      // While tags are still being read, a further "[" belongs to the same game; once move text or
      // a result has been seen, it opens the next.
      if (first_on_line(p) && (!in_game || ended || has_moves)) begin_game(p);
      if (!in_game) begin_game(p);
      if (has_moves) {
        fail("'[' in the move text", line);
        ++p;
        continue;
      }
      read_tag();
      continue;
    }
    // Comments after the result belong to the game (kept after it);
    // anything else begins the next game.
    if (!in_game || (ended && c != '{' && c != ';')) begin_game(p);
    if (!has_moves) {
      has_moves = true;
      // The tags are complete here, because a "[" at the start of a line now begins another game.
      set_up_board();
    }
    if (c == '{') {
      read_comment();
    } else if (c == ';') {
      const size_t begin = ++p;
      while (p < s.size() && s[p] != '\n') ++p;
      std::string text = s.substr(begin, p - begin);
      if (!text.empty() && text.back() == '\r') text.pop_back();
      add(PGN_Item::LINE_COMMENT, text, line);
    } else if (c == '(') {
      if (depth == 0) open_line = line;
      // Added before depth goes up, as CLOSE is added after it goes down, so both carry the depth
      // outside the variation.
      add(PGN_Item::OPEN, "(", line);
      ++depth;
      ++p;
    } else if (c == ')') {
      if (depth == 0) {
        fail("')' without '('", line);
      } else {
        --depth;
        add(PGN_Item::CLOSE, ")", line);
      }
      ++p;
    } else if (c == '$') {
      const size_t begin = p++;
      while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) ++p;
      // The length includes the "$", so one to three digits pass: "$6" is 2 long and "$139" is 4.
      if (p - begin < 2 || p - begin > 4)
        fail("a bad glyph number", line);
      else
        add(PGN_Item::NAG, s.substr(begin, p - begin), line);
    } else {
      read_word();
    }
  }
  if (in_game) finish_game();
  // Done last, since a game's raw text ends where the next one starts.
  for (size_t i = 0; i < games.size(); ++i)
    games[i].raw = s.substr(starts[i], (i + 1 < games.size() ? starts[i + 1] : s.size()) - starts[i]);
  // games is a member, so without the move the whole list would be copied.
  return std::move(games);
}

}  // namespace

// Names are compared with case. The pointer leads into tags, and a later set_tag that adds a tag
// may leave it dangling.
const std::string* PGN_Game_Text::tag(const std::string& name) const {
  for (const PGN_Tag& t : tags)
    if (t.name == name) return &t.value;
  return nullptr;
}

PGN_Tag& PGN_Game_Text::set_tag(const std::string& name, const std::string& value) {
  std::string text;
  for (char c : value) {
    if (c == '"' || c == '\\') text += '\\';
    text += c;
  }
  // A repeated name overwrites the value and keeps the first one's place. The reference returned
  // holds until tags grows again.
  for (PGN_Tag& t : tags)
    if (t.name == name) {
      t.value = value;
      t.text = text;
      return t;
    }
  tags.push_back(PGN_Tag{name, value, text});
  return tags.back();
}

std::vector<PGN_Game_Text> read_pgn_games(const std::string& bytes) { return Game_Scanner(bytes).run(); }

Move read_game_move(const Board& b, const std::string& text) {
  std::string t = text;
  // The long form is tested first, because "0-0-0" also begins with "0-0" and would become
  // "O-O-0".
  if (t.compare(0, 5, "0-0-0") == 0)
    t = "O-O-O" + t.substr(5);
  else if (t.compare(0, 3, "0-0") == 0)
    t = "O-O" + t.substr(3);
  const size_t ep = t.find("e.p.");
  if (ep != std::string::npos && ep > 0) t.erase(ep, 4);
  Move m = b.find_san_move(t);
  if (m != NULL_MOVE) return m;
  // A promotion without "=": e8Q, dxe8Q.
  const size_t mark = t.find_first_of("+#!?");
  const std::string body = t.substr(0, mark);
  // The first letter a to h limits this to pawn moves. "dxe8Q+" has the body "dxe8Q" and is tried
  // as "dxe8=Q", without the check mark.
  if (body.size() >= 3 && piece_kind(body.back()) != NULL_KIND && (body[body.size() - 2] == '8' || body[body.size() - 2] == '1') &&
      body[0] >= 'a' && body[0] <= 'h') {
    m = b.find_san_move(body.substr(0, body.size() - 1) + "=" + body.back());
    if (m != NULL_MOVE) return m;
  }
  // Gets t with its marks still on, which read_long_move accepts at the end.
  return read_long_move(b, t);
}

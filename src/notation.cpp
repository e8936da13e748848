// Text forms of positions (FEN, the picture) and of moves (coordinate and
// standard algebraic notation).
#include "notation.h"

#include <cctype>
#include <cstring>
#include <iostream>
#include <ostream>
#include <sstream>

#include "gentables.h"
#include "util.h"

const std::string start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

std::string square_name(Coord sq) {
  std::string s;
  s += char('a' + sq % 8);
  s += std::to_string(sq / 8 + 1);
  return s;
}

Board Board::startpos() { return from_fen(start_fen, false); }

Board Board::from_fen(const std::string& text, bool skip_clocks) {
  return from_fen(tokenize(text), skip_clocks);
}

namespace {

uint16_t clock_value(const std::string& s) {
  if (!all_digits(s)) return 0;
  uint32_t v = 0;
  for (char ch : s) v = (v * 10 + unsigned(ch - '0')) & 0xFFFF;
  return uint16_t(v);
}

// Chess960 castling field (X-FEN or Shredder-FEN): K and Q name the
// outermost rook on that side of the king, a file letter the rook on that
// file.  A right whose king is not on its first rank, or whose rook is not
// there, is left out.
void read_960_rights(Board& b, const std::string& field) {
  for (char ch : field) {
    const bool upper = std::isupper(static_cast<unsigned char>(ch));
    const Color c = upper ? WHITE : BLACK;
    const char letter = char(std::toupper(static_cast<unsigned char>(ch)));
    const unsigned home = c == WHITE ? 0 : 56;
    const bitboard side = b.color_to_board(c), rank = 0xFFULL << home;
    const bitboard king = b.kings & side;
    if (!king || clear_lowest(king) || !(king & rank)) continue;
    const int king_file = file_of(lowest_square(king));
    const bitboard own_rooks = b.rooks & side & rank;
    int rook_file = -1;
    if (letter == 'K') {
      for (int f = king_file + 1; f < 8; ++f)
        if (own_rooks & masks_0[home + f]) rook_file = f;
    } else if (letter == 'Q') {
      for (int f = king_file - 1; f >= 0; --f)
        if (own_rooks & masks_0[home + f]) rook_file = f;
    } else if (letter >= 'A' && letter <= 'H' && letter - 'A' != king_file &&
               (own_rooks & masks_0[home + (letter - 'A')])) {
      rook_file = letter - 'A';
    }
    if (rook_file < 0) continue;
    const int right = (c == WHITE ? 0 : 2) + (rook_file > king_file ? 1 : 0);
    b.set_castling_rook(right, Coord(home + rook_file));
  }
  // Castling is orthodox while every right's king is on the e-file and its
  // rook in the corner.
  for (int r = 0; r < 4; ++r) {
    if (!(b.flags.bits() & castle_right_bit(r))) continue;
    const bitboard side = r < 2 ? b.white : b.black;
    const unsigned home = r < 2 ? 0 : 56;
    if (!(b.kings & side & masks_0[home + 4]) || b.castle_rooks[r] != home + (r & 1) * 7)
      b.castle_960 = true;
  }
}

}  // namespace

Board Board::from_fen(const string_vector& fields, bool skip_clocks, bool rules_960) {
  Board b;
  if (fields.empty()) return b;

  int row = 7, file = 0;
  for (char ch : fields[0]) {
    if (std::isalpha(static_cast<unsigned char>(ch))) {
      const Kind k = to_kind(ch);
      const Color c = std::isupper(static_cast<unsigned char>(ch)) ? WHITE : BLACK;
      // A piece off the board or onto an occupied square is skipped.
      if (row >= 0 && row < 8 && file >= 0 && file < 8 && !(b.occupied & masks_0[row * 8 + file]))
        b.set_piece(k, c, row, file);
      ++file;
    } else if (std::isdigit(static_cast<unsigned char>(ch))) {
      file += ch - '0';
    } else if (ch == '/') {
      --row;
      file = 0;
    }
    if (file > 64) file = 64;  // keep the cursor small on absurd text
    if (row < -1) row = -1;
  }
  if (fields.size() < 2) return b;

  b.set_color(fields[1][0] == 'w' || fields[1][0] == 'W' ? WHITE : BLACK);
  for (int right = 0; right < 4; ++right) b.set_castling_right(right, false);
  if (fields.size() < 3) return b;

  if (rules_960) {
    read_960_rights(b, fields[2]);
  } else {
    for (char ch : fields[2]) {
      if (ch == 'K') b.set_castling_right(1, true);
      if (ch == 'Q') b.set_castling_right(0, true);
      if (ch == 'k') b.set_castling_right(3, true);
      if (ch == 'q') b.set_castling_right(2, true);
    }
  }

  if (fields.size() >= 4 && fields[3][0] != '-' && fields[3].size() >= 2) {
    const int f = fields[3][0] - 'a', r = fields[3][1] - '1';
    // Only a square on the board is stored.
    if (f >= 0 && f < 8 && r >= 0 && r < 8 && r * 8 + f != 0) {
      b.hash ^= zobrist_ep_keys[b.en_passant] ^ zobrist_ep_keys[r * 8 + f];
      b.en_passant = Coord(r * 8 + f);
    }
  }
  if (skip_clocks) return b;

  b.half_move_clock = fields.size() >= 5 ? clock_value(fields[4]) : 0;
  b.full_move_clock = fields.size() >= 6 ? clock_value(fields[5]) : 0;
  return b;
}

namespace {

// Checks the placement field and counts the pieces; throws the fault.
void check_placement(const std::string& placement) {
  int rows = 1, squares = 0;
  int pieces[2] = {0, 0}, counts[2][6] = {};
  for (char ch : placement) {
    if (ch == '/') {
      if (squares != 8) throw std::string("a row does not hold exactly eight squares");
      ++rows;
      squares = 0;
      if (rows > 8) throw std::string("more than eight rows");
    } else if (ch >= '1' && ch <= '8') {
      squares += ch - '0';
    } else if (std::isalpha(static_cast<unsigned char>(ch))) {
      Kind k;
      try {
        k = to_kind(ch);
      } catch (const std::string&) {
        throw std::string("'") + ch + "' is not a piece letter";
      }
      const Color c = std::isupper(static_cast<unsigned char>(ch)) ? WHITE : BLACK;
      if (k == PAWN && (rows == 1 || rows == 8)) throw std::string("a pawn on the first or last rank");
      ++squares;
      ++pieces[c];
      ++counts[c][k];
    } else {
      throw std::string("unexpected character '") + ch + "' in the placement";
    }
    if (squares > 8) throw std::string("a row holds more than eight squares");
  }
  if (rows != 8 || squares != 8) throw std::string("the placement does not have eight rows of eight squares");
  for (int c = 0; c < 2; ++c) {
    const char* side = c == WHITE ? "White" : "Black";
    if (counts[c][KING] != 1) throw std::string(side) + " does not have exactly one king";
    if (pieces[c] > 16 || counts[c][PAWN] > 8) throw std::string(side) + " has too many pieces";
    // Pieces beyond the starting set can only come from promoted pawns.
    const int extra = std::max(0, counts[c][QUEEN] - 1) + std::max(0, counts[c][ROOK] - 2) +
                      std::max(0, counts[c][KNIGHT] - 2) + std::max(0, counts[c][BISHOP] - 2);
    if (extra > 8 - counts[c][PAWN]) throw std::string(side) + " has more promoted pieces than missing pawns";
  }
}

}  // namespace

Board Board::from_fen_checked(const string_vector& fields, bool skip_clocks, bool rules_960) {
  if (fields.empty()) throw std::string("no position given");
  check_placement(fields[0]);
  if (fields.size() >= 2) {
    const std::string& side = fields[1];
    if (side.size() != 1 || std::string("wWbB").find(side[0]) == std::string::npos)
      throw std::string("the side to move is not w or b");
  }
  if (fields.size() >= 3 && fields[2] != "-") {
    const std::string letters = rules_960 ? "KQkqABCDEFGHabcdefgh" : "KQkq";
    for (char ch : fields[2])
      if (letters.find(ch) == std::string::npos) throw std::string("bad castling field");
  }
  if (fields.size() >= 4 && fields[3] != "-") {
    const std::string& ep = fields[3];
    if (ep.size() != 2 || ep[0] < 'a' || ep[0] > 'h' || (ep[1] != '3' && ep[1] != '6'))
      throw std::string("the en-passant field is not a square on the third or sixth rank");
  }

  Board b = from_fen(fields, skip_clocks, rules_960);

  // Castling rights whose king and rook have left their squares are dropped
  // (the Chess960 reader never takes them; the rights a short text leaves
  // at their default are orthodox ones).
  const bitboard wr = b.white & b.rooks, br = b.black & b.rooks;
  const bool wk = b.white & b.kings & masks_0[4], bk = b.black & b.kings & masks_0[60];
  if (!b.castle_960) {
    if (!wk || !(wr & masks_0[0])) b.set_castling_right(0, false);
    if (!wk || !(wr & masks_0[7])) b.set_castling_right(1, false);
    if (!bk || !(br & masks_0[56])) b.set_castling_right(2, false);
    if (!bk || !(br & masks_0[63])) b.set_castling_right(3, false);
  }

  // An en-passant square is kept only where a double step can just have been
  // played: the right rank for the side to move, empty squares passed over
  // and behind, and the enemy pawn beside them.
  if (b.en_passant) {
    const int ep = b.en_passant;
    const bool white_to_move = b.to_move == WHITE;
    const int pawn_sq = white_to_move ? ep - 8 : ep + 8, start_sq = white_to_move ? ep + 8 : ep - 8;
    const bitboard enemy_pawns = b.pawns & b.color_to_board(invert(b.to_move));
    const bool sound = rank_of(ep) == (white_to_move ? 5 : 2) && !(b.occupied & masks_0[ep]) &&
                       !(b.occupied & masks_0[start_sq]) && (enemy_pawns & masks_0[pawn_sq]);
    if (!sound) {
      b.hash ^= zobrist_ep_keys[b.en_passant];
      b.en_passant = 0;
    }
  }

  if (b.in_check(invert(b.to_move))) throw std::string("the side not to move is in check");
  return b;
}

namespace {

// X-FEN: K or Q for a right whose rook is the outermost one on its side of
// the king, else the rook's file letter; upper case for White.
std::string xfen_rights(const Board& b) {
  std::string rights;
  for (int r : {1, 0, 3, 2}) {
    if (!(b.flags.bits() & castle_right_bit(r))) continue;
    const unsigned home = r < 2 ? 0 : 56, rook = b.castle_rooks[r];
    const bitboard side = r < 2 ? b.white : b.black;
    bool outermost = true;
    for (int f = (r & 1) ? file_of(rook) + 1 : 0; f < ((r & 1) ? 8 : file_of(rook)); ++f)
      if (b.rooks & side & masks_0[home + f]) outermost = false;
    const char ch = outermost ? ((r & 1) ? 'K' : 'Q') : char('A' + file_of(rook));
    rights += r < 2 ? ch : char(std::tolower(ch));
  }
  return rights;
}

// Side to move, castling rights, en-passant square and both clocks: the FEN
// fields after the placement, and the first line of the picture.
std::string state_text(const Board& b) {
  std::string s(1, b.to_move == WHITE ? 'w' : 'b');
  std::string rights;
  if (b.castle_960) {
    rights = xfen_rights(b);
  } else {
    if (b.flags.white_can_castle_kingside) rights += 'K';
    if (b.flags.white_can_castle_queenside) rights += 'Q';
    if (b.flags.black_can_castle_kingside) rights += 'k';
    if (b.flags.black_can_castle_queenside) rights += 'q';
  }
  s += ' ' + (rights.empty() ? std::string("-") : rights) + ' ';
  s += b.en_passant ? square_name(b.en_passant) : "-";
  s += ' ' + std::to_string(b.half_move_clock) + ' ' + std::to_string(b.full_move_clock);
  return s;
}

}  // namespace

std::string Board::to_fen() const {
  std::string s;
  for (int r = 7; r >= 0; --r) {
    int run = 0;
    for (int f = 0; f < 8; ++f) {
      const Coord sq = Coord(r * 8 + f);
      const Kind k = get_kind(sq);
      if (k == NULL_KIND) {
        ++run;
        continue;
      }
      if (run) s += char('0' + run);
      run = 0;
      const char ch = to_char(k);
      s += (white & masks_0[sq]) ? ch : char(std::tolower(ch));
    }
    if (run) s += char('0' + run);
    if (r) s += '/';
  }
  s += ' ' + state_text(*this);
  return s;
}

std::string Board::picture() const {
  std::string s = state_text(*this);
  for (int r = 7; r >= 0; --r) {
    s += '\n';
    for (int f = 0; f < 8; ++f) {
      const Coord sq = Coord(r * 8 + f);
      const Kind k = get_kind(sq);
      if (f) s += ' ';
      if (k == NULL_KIND)
        s += '.';
      else
        s += (white & masks_0[sq]) ? to_char(k) : char(std::tolower(to_char(k)));
    }
  }
  return s;
}

std::ostream& operator<<(std::ostream& os, const Board& b) { return os << b.picture(); }

std::string Board::to_calg(const Move& m) const {
  if (is_castling(m)) {
    // Chess960 writes the king taking its rook, orthodox chess the king's
    // two-file step.
    const unsigned home = to_move == WHITE ? 0 : 56;
    const bool kingside = m.to > m.from;
    unsigned to = m.to;
    if (chess960 && !castle_960) to = kingside ? home + 7 : home;
    if (!chess960 && castle_960) to = home + (kingside ? 6 : 2);
    return square_name(Coord(m.from)) + square_name(Coord(to));
  }
  std::string s = square_name(Coord(m.from)) + square_name(Coord(m.to));
  if (m.promote != NULL_KIND) s += char(std::tolower(to_char(Kind(m.promote))));
  return s;
}

namespace {

inline bool is_file_char(char ch) { return ch >= 'a' && ch <= 'h'; }
inline bool is_rank_char(char ch) { return ch >= '1' && ch <= '8'; }

// The letter of a kind that a move field may hold, '?' for anything else.
char kind_letter(int k) { return k >= PAWN && k <= KING ? to_char(Kind(k)) : '?'; }

// The move of `moves` equal to m (same squares and promotion) and made by the
// same kind of piece; NULL_MOVE when the list holds none.
Move find_in_list(const Move_Vector& moves, const Move& m) {
  for (unsigned i = 0; i < moves.count; ++i)
    if (moves.move[i] == m && moves.move[i].kind == m.kind) return moves.move[i];
  return NULL_MOVE;
}

}  // namespace

Move Board::from_calg(const std::string& s) const {
  if (s.size() < 4) return NULL_MOVE;
  if (!is_file_char(s[0]) || !is_rank_char(s[1]) || !is_file_char(s[2]) || !is_rank_char(s[3]))
    return NULL_MOVE;
  const Coord from = Coord((s[1] - '1') * 8 + (s[0] - 'a'));
  const Coord to = Coord((s[3] - '1') * 8 + (s[2] - 'a'));
  if (from == to) return NULL_MOVE;

  Move m(from, to, to_move, get_kind(from), get_kind(to));
  if (m.kind == PAWN) {
    if (s.size() > 4) {
      // Only a piece a pawn may become; anything else names no move.
      const char p = char(std::tolower(static_cast<unsigned char>(s[4])));
      if (p == 'q')
        m.promote = QUEEN;
      else if (p == 'r')
        m.promote = ROOK;
      else if (p == 'b')
        m.promote = BISHOP;
      else if (p == 'n')
        m.promote = KNIGHT;
      else
        return NULL_MOVE;
    }
    // A diagonal step onto an empty square can only be the en-passant
    // capture; apply finds the captured pawn by the flag.
    m.en_passant = file_of(from) != file_of(to) && m.capture == NULL_KIND;
  }
  return m;
}

Move Board::find_legal_move(const std::string& calg) const {
  // XBoard's Chess960 writes castling O-O and O-O-O.
  const bool castling_text = chess960 && (calg == "O-O" || calg == "O-O-O");
  const Move m = castling_text ? NULL_MOVE : from_calg(calg);
  if (m == NULL_MOVE && !castling_text) return NULL_MOVE;
  const Move_Vector moves(*this);
  for (unsigned i = 0; i < moves.count; ++i) {
    // Castling is found by its text, whichever encoding the board uses.
    const Move& g = moves.move[i];
    if (castling_text ? !is_castling(g) || (g.to < g.from) != (calg.size() == 5)
        : is_castling(g) ? to_calg(g).compare(0, 4, calg, 0, 4) != 0
                         : g != m)
      continue;
    Board copy = *this;
    if (copy.apply(moves.move[i])) return moves.move[i];
  }
  return NULL_MOVE;
}

namespace {

// The generator's copy of `given` among `moves`, which carries the true
// capture (en passant included), with `known` true; else `given` itself, a
// move the generator does not know, written as given and marked illegal
// without being tried.
Move generated_copy(const Move_Vector& moves, const Move& given, bool& known) {
  const Move listed = find_in_list(moves, given);
  known = listed.kind == given.kind && listed == given;
  return known ? listed : given;
}

// The destination of a move that is not castling: the capture mark, the
// square and the promotion.
void append_target(std::string& s, const Move& m) {
  if (m.capture != NULL_KIND) s += 'x';
  s += square_name(Coord(m.to));
  if (m.promote != NULL_KIND) {
    s += '=';
    s += kind_letter(m.promote);
  }
}

// What follows a move's text on board b: " <illegal>" for one that is not
// legal there, else its check or mate mark (when `marked`).
std::string move_suffix(const Board& b, const Move& m, bool known, bool marked) {
  Board after = b;
  if (!known || !after.apply(m)) return " <illegal>";
  if (!marked || !after.in_check(after.to_move)) return "";
  return after.count_legal_moves() ? "+" : "#";
}

}  // namespace

std::string Board::to_san(const Move& given) const {
  if (given == NULL_MOVE) return "<null>";
  if (given.kind < PAWN || given.kind > KING) return "<san?>";

  const Move_Vector moves(*this);
  bool known = false;
  const Move m = generated_copy(moves, given, known);

  std::string s;
  bool castling = false;
  if (castle_960 && is_castling(m)) {
    s = m.to > m.from ? "O-O" : "O-O-O";
    castling = true;
  } else if (m.kind == KING && ((m.color == WHITE && m.from == 4) || (m.color == BLACK && m.from == 60))) {
    const int home = m.color == WHITE ? 0 : 56;
    if (m.to == unsigned(home + 2)) {
      s = "O-O-O";
      castling = true;
    } else if (m.to == unsigned(home + 6)) {
      s = "O-O";
      castling = true;
    }
  }

  if (!castling) {
    if (m.kind != PAWN) s += kind_letter(m.kind);

    // Rivals: other moves of the same kind to the same square.  A pawn's
    // other promotions on the same step are not rivals.
    bool file_needed = false, rank_needed = false;
    for (unsigned i = 0; i < moves.count; ++i) {
      const Move& r = moves.move[i];
      if (r.kind != m.kind || r.to != m.to || r.from == m.from) continue;
      if (rank_of(r.from) == rank_of(m.from)) file_needed = true;
      if (file_of(r.from) == file_of(m.from)) rank_needed = true;
      if (!file_needed && !rank_needed) file_needed = true;
    }
    if (file_needed || (m.kind == PAWN && m.capture != NULL_KIND)) s += char('a' + file_of(m.from));
    if (rank_needed) s += char('1' + rank_of(m.from));
    append_target(s, m);
  }
  // Castling is written without a check mark.
  return s + move_suffix(*this, m, known, !castling);
}

std::string Board::to_standard_san(const Move& given) const {
  if (given == NULL_MOVE) return "<null>";
  if (given.kind < PAWN || given.kind > KING) return "<san?>";

  const Move_Vector moves(*this);
  bool known = false;
  const Move m = generated_copy(moves, given, known);

  std::string s;
  if (is_castling(m)) {
    s = m.to > m.from ? "O-O" : "O-O-O";
  } else {
    if (m.kind != PAWN) {
      s += kind_letter(m.kind);
      // Rivals: the other legal moves of the same kind to the same square.
      // The file names the piece when no rival shares it, else the rank
      // when no rival shares that, else both.
      bool rivals = false, file_shared = false, rank_shared = false;
      for (unsigned i = 0; i < moves.count; ++i) {
        const Move& r = moves.move[i];
        if (r.kind != m.kind || r.to != m.to || r.from == m.from || is_castling(r)) continue;
        Board copy = *this;
        if (!copy.apply(r)) continue;
        rivals = true;
        if (file_of(r.from) == file_of(m.from)) file_shared = true;
        if (rank_of(r.from) == rank_of(m.from)) rank_shared = true;
      }
      if (rivals && (!file_shared || rank_shared)) s += char('a' + file_of(m.from));
      if (rivals && file_shared) s += char('1' + rank_of(m.from));
    } else if (m.capture != NULL_KIND) {
      s += char('a' + file_of(m.from));
    }
    append_target(s, m);
  }
  return s + move_suffix(*this, m, known, true);
}

namespace {

const char* const SAN_FAILURE = "from_san: failed parsing ";

[[noreturn]] void san_failure(const Board&, const std::string& s) {
  throw std::string(SAN_FAILURE) + s;
}

// True when s holds nothing but check and annotation marks from `from` on.
bool only_marks(const std::string& s, size_t from) {
  return s.find_first_not_of("+#!?", from) == std::string::npos;
}

}  // namespace

Move Board::from_san(const std::string& s) const {
  try {
    return read_san(s, false);
  } catch (const std::string& error) {
    if (error.compare(0, std::strlen(SAN_FAILURE), SAN_FAILURE) == 0)
      std::cerr << "Error parsing a SAN string: " << s << "\n" << picture() << "\n";
    throw;
  }
}

Move Board::find_san_move(const std::string& s) const {
  try {
    return read_san(s, true);
  } catch (const std::string&) {
    return NULL_MOVE;
  }
}

Move Board::read_san(const std::string& s, bool unique) const {
  const Move_Vector moves(*this);

  if (s.compare(0, 3, "O-O") == 0) {
    const int home = to_move == WHITE ? 0 : 56;
    const bool queenside = s.compare(0, 5, "O-O-O") == 0;
    const unsigned to = unsigned(home + (queenside ? 2 : 6));
    if (unique && !only_marks(s, queenside ? 5 : 3)) san_failure(*this, s);
    for (unsigned i = 0; i < moves.count; ++i) {
      const Move& m = moves.move[i];
      if (castle_960) {
        if (!is_castling(m) || (m.to < m.from) != queenside) continue;
      } else if (m.kind != KING || m.from != unsigned(home + 4) || m.to != to) {
        continue;
      }
      Board copy = *this;
      if (copy.apply(m)) return m;
    }
    san_failure(*this, s);
  }

  const size_t n = s.size();
  size_t i = 0;
  if (n == 0) san_failure(*this, s);
  Kind kind = PAWN;
  if (std::isupper(static_cast<unsigned char>(s[0]))) {
    kind = to_kind(s[0]);
    if (++i == n) san_failure(*this, s);
  }
  bool capture_mark = false;
  int file_hint = -1, rank_hint = -1, to_file = -1, to_rank = -1;
  if (i < n && s[i] == 'x') capture_mark = true, ++i;
  if (i < n && is_file_char(s[i])) file_hint = s[i++] - 'a';
  if (i < n && is_rank_char(s[i])) rank_hint = s[i++] - '1';
  if (i < n && s[i] == 'x') capture_mark = true, ++i;
  if (i < n && is_file_char(s[i])) {
    to_file = s[i++] - 'a';
    if (i < n && is_rank_char(s[i]))
      to_rank = s[i++] - '1';
    else
      to_rank = rank_hint;
  } else {
    // What was read as hints is the target square itself.
    to_file = file_hint;
    to_rank = rank_hint;
    file_hint = rank_hint = -1;
  }
  Kind promote = NULL_KIND;
  if (i < n && s[i] == '=') {
    if (++i == n) san_failure(*this, s);
    promote = to_kind(s[i]);
  }
  // Checks, mates and annotations after this are ignored; anything else
  // too, unless unique.
  if (to_file < 0 || to_rank < 0) san_failure(*this, s);
  if (unique && !only_marks(s, promote != NULL_KIND ? i + 1 : i)) san_failure(*this, s);
  const unsigned target = unsigned(to_rank * 8 + to_file);

  // The first legal move in generator order that fits (the only one, when
  // unique).  The promotion must fit too: a pawn step to the last rank
  // without one, or one written on any other move (or to a king or pawn),
  // names no move.
  Move found = NULL_MOVE;
  for (unsigned j = 0; j < moves.count; ++j) {
    const Move& m = moves.move[j];
    if (m.kind != kind || m.to != target || m.promote != promote) continue;
    if (castle_960 && is_castling(m)) continue;  // written O-O or O-O-O only
    if (file_hint >= 0 && file_of(m.from) != file_hint) continue;
    if (rank_hint >= 0 && rank_of(m.from) != rank_hint) continue;
    Board copy = *this;
    if (!copy.apply(m)) continue;
    if (found != NULL_MOVE) san_failure(*this, s);
    if (capture_mark && m.capture == NULL_KIND) san_failure(*this, s);
    found = m;
    if (!unique) break;
  }
  if (found == NULL_MOVE) san_failure(*this, s);
  return found;
}

bool cmd_moves(const Board& b) {
  const Move_Vector moves(b);
  for (unsigned i = 0; i < moves.count; ++i) std::cout << b.to_san(moves.move[i]) << "\n";
  return true;
}

bool cmd_apply(Board& b, const string_vector& args) {
  for (const std::string& text : args) {
    Move m;
    try {
      m = b.from_san(text);
    } catch (const std::string&) {
      std::cout << "Error (illegal move): " << text << "\n";
      return true;
    }
    std::cerr << m << "\n";
    // from_san only hands back moves whose apply succeeds.
    b.apply(m);
  }
  return true;
}

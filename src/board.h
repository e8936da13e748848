// The position record.  A Board is a flat, pointer-free value: the search,
// perft and the legality tests copy it, apply a move to the copy and throw
// the copy away.  Every derived field is kept up to date incrementally by
// set_piece and clear_piece.
#ifndef TREVLIN_BOARD_H
#define TREVLIN_BOARD_H

#include <cstring>
#include <iosfwd>
#include <string>

#include "common.h"
#include "move.h"

extern const std::string start_fen;

// Chess960 rules for position and move text: FEN castling fields are read as
// X-FEN or Shredder-FEN and written as X-FEN, and castling is written and
// read as the king taking its own rook.  Off by default; UCI_Chess960 and
// XBoard's variant fischerandom set it.  The board itself plays castling by
// its rooks' squares either way (castle_rooks).
extern bool chess960;

// Castling rights and castled marks, from the least significant bit.
struct Board_Flags {
  uint8_t white_castled_kingside : 1;
  uint8_t white_castled_queenside : 1;
  uint8_t white_can_castle_queenside : 1;
  uint8_t white_can_castle_kingside : 1;
  uint8_t black_castled_kingside : 1;
  uint8_t black_castled_queenside : 1;
  uint8_t black_can_castle_queenside : 1;
  uint8_t black_can_castle_kingside : 1;

  uint8_t bits() const {
    uint8_t b;
    std::memcpy(&b, this, 1);
    return b;
  }
  void set_bits(uint8_t b) { std::memcpy(this, &b, 1); }
};
static_assert(sizeof(Board_Flags) == 1, "flags are one byte");

// The bit of castling right r (0 White queenside, 1 White kingside, 2 and 3
// Black's) in Board_Flags::bits().
inline unsigned castle_right_bit(int r) { return r < 2 ? 4u << r : 64u << (r - 2); }

struct Psq_Sums {
  Score mid;
  Score end;
};

// What the legality test needs to know of a position, found once for it:
// the king of the side to move, the enemy pieces that give it check and the
// own pieces pinned to it.  `exact` is false for a board the test cannot
// judge by these sets (no king, or more than one, of the side to move); the
// test then applies the move to a copy.
struct Check_Info {
  bitboard checkers = 0;
  bitboard pinned = 0;
  Coord king = 0;
  bool exact = false;
};

class Board {
 public:
  bitboard white = 0;
  bitboard black = 0;
  bitboard pawns = 0;
  bitboard rooks = 0;
  bitboard knights = 0;
  bitboard bishops = 0;
  bitboard queens = 0;
  bitboard kings = 0;
  bitboard occupied = 0;
  Color to_move = WHITE;
  Coord en_passant = 0;
  Board_Flags flags;
  uint16_t half_move_clock = 0;
  uint16_t full_move_clock = 0;
  // The square of each castling right's rook (right r as in
  // set_castling_right): the corners, unless a Chess960 FEN put them
  // elsewhere.  castle_960 is set when a right's king or rook did not start
  // on the orthodox squares; such a board's castling moves are the king
  // "taking" its own rook, and the generators take the general path.  (Both
  // sit in what was padding: the board is no larger.)
  uint8_t castle_rooks[4] = {0, 7, 56, 63};
  bool castle_960 = false;
  hash_t hash = 0;
  hash_t pawn_hash = 0;
  Score material[2] = {0, 0};
  Psq_Sums psq[2] = {{0, 0}, {0, 0}};
  uint8_t piece_counts[2][6] = {};
  uint8_t pawn_counts[2][8] = {};
  // The kind on each square, NULL_KIND for an empty one: the victim and
  // mover lookups read it instead of testing the kind boards one by one.
  // set_piece, clear_piece and apply keep it; code that moves pieces by
  // editing the bitboards directly (the exchange evaluator's captures) leaves
  // it behind, so get_kind, which reads the bitboards, is the lookup there.
  int8_t squares[64];

  Board();

  // Positions and their text forms (notation module).
  static Board startpos();
  // The lenient reader: builds what it can from the fields and never checks.
  // Text that would break the board (pieces off the board or doubled, bad
  // en-passant squares) is skipped.  Throws "Failure in to_kind" for a letter
  // that is no piece.
  // Both readers take the castling field by the Chess960 rules when
  // `rules_960` is set: by default the global flag, while a reader of games
  // that each state their variant (the annotator's jobs) passes its own.
  static Board from_fen(const string_vector& fields, bool skip_clocks, bool rules_960 = chess960);
  static Board from_fen(const std::string& text, bool skip_clocks);
  // The strict reader for text from outside: throws a std::string naming the
  // fault for any position that is not a well-formed chess position.
  static Board from_fen_checked(const string_vector& fields, bool skip_clocks,
                                bool rules_960 = chess960);
  std::string to_fen() const;
  std::string picture() const;

  // Primitive updates.
  void set_piece(Kind k, Color c, Coord s);
  void set_piece(Kind k, Color c, int rank, int file) { set_piece(k, c, Coord(rank * 8 + file)); }
  void clear_piece(Kind k, Color c, Coord s);
  Kind get_kind(Coord s) const;
  Kind kind_on(Coord s) const { return Kind(squares[s]); }
  Color get_color(Coord s) const;
  void set_color(Color c);
  bitboard& color_to_board(Color c);
  bitboard color_to_board(Color c) const;
  bitboard& kind_to_board(Kind k);
  bitboard kind_to_board(Kind k) const;
  void set_castling_right(int right, bool on);
  // Right r with its rook on square `rook`; the right is on afterwards.
  void set_castling_rook(int right, Coord rook);
  // Whether m is a castling move of this board, in either encoding (the
  // orthodox king's two-file step, or the king onto its own rook).
  bool is_castling(const Move& m) const;
  hash_t compute_hash() const;

  // Recomputes every derived field from the pieces and compares; returns an
  // empty string when the board is consistent, else what disagrees.
  std::string check_invariants() const;

  // Move application (copy-make: nothing is ever taken back).
  bool apply(const Move& m, Undo& undo);
  bool apply(const Move& m) {
    Undo undo;
    return apply(m, undo);
  }
  // The same update for a move that is_legal accepted: the closing test
  // for the mover's king is left out (debug builds still make it).
  void apply_legal(const Move& m);
  // A legal move made for counting only (perft): the pieces, the squares'
  // kinds, the side to move, en passant and the castling rights follow the
  // move; the keys, the material and piece-square sums, the counts and the
  // clocks are left as they were.  Such a board is good for generating,
  // testing and counting moves and for nothing else.
  void apply_for_count(const Move& m);

  // The key the board will have after apply(m), worked out without making
  // the move (to fetch the child's table slot early).
  hash_t key_after(const Move& m) const;

  // Legality without making the move.  is_legal answers what apply would
  // return for a generated move of this position, given check_info() of it.
  Check_Info check_info() const;
  bool is_legal(const Move& m, const Check_Info& ci) const;

  // Attack detection.
  bitboard get_pawn_attacks(Color c) const;
  bool is_attacked(Coord s, Color by) const;
  bool in_check(Color c) const;
  bitboard attack_map(Color c) const;
  Move least_valuable_capture(Coord s) const;
  bitboard rook_attacks(Coord s) const;
  bitboard bishop_attacks(Coord s) const;

  // Move generation.
  void gen_moves(Move_Vector& moves) const;
  void gen_captures(Move_Vector& moves) const;
  void gen_promotions(Move_Vector& moves) const;
  unsigned count_legal_moves() const;
  // The number of legal moves, counted by destination sets rather than
  // move by move (perft's last ply): equals count_legal_moves.
  uint64_t count_legal_moves_bulk() const;

  // Move notation.
  std::string to_calg(const Move& m) const;
  // Coordinate text to move; NULL_MOVE when the text is shorter than four
  // characters, names a square outside a1-h8 (lower case only), names the
  // same square twice, or gives a pawn a fifth character that is not q, r, b
  // or n (either case).  Other pieces ignore what follows the squares.
  // Legality is the caller's test (see find_legal_move).
  Move from_calg(const std::string& s) const;
  // The legal move of this position that the coordinate text names (with
  // the generator's fields filled in), or NULL_MOVE when there is none.
  Move find_legal_move(const std::string& calg) const;
  // SAN of m in this position.  Never fails: "<null>" for the null move,
  // "<san?>" for an unknown moving kind, " <illegal>" appended to a move that
  // is not a legal move of the position.
  std::string to_san(const Move& m) const;
  // SAN of m as PGN writes it, for the annotator's games: a piece's file,
  // rank or both only as the other legal moves of its kind to the same
  // square require (a pinned rival is none), and a check or mate mark on
  // every move that gives one, castling included.  The same texts as
  // to_san for moves that are not legal moves of the position.  (to_san,
  // the console's and the protocols' text, counts pseudo-legal rivals and
  // marks no castling.)
  std::string to_standard_san(const Move& m) const;
  // SAN text to the legal move it names.  On failure writes a report and the
  // picture to standard error and throws "from_san: failed parsing <text>";
  // a piece or promotion letter that is no piece throws "Failure in to_kind".
  Move from_san(const std::string& s) const;
  // The one legal move that the SAN text names, without a report: NULL_MOVE
  // when the text names none, names more than one (a disambiguation left
  // out), is no SAN text at all or has anything but check and annotation
  // marks (+ # ! ?) after the move.
  Move find_san_move(const std::string& s) const;

  // Perft-style walk that compares the incremental hash with compute_hash.
  int64_t test_hashing(int depth) const;

 private:
  // apply's body; TEST_KING makes the closing test for the mover's king,
  // SUMS keeps the keys, the running sums and the clocks.
  template <bool TEST_KING, bool SUMS = true>
  bool apply_move(const Move& m, Undo& undo);
  // from_san's body, without the report; with unique set it is
  // find_san_move's stricter reading, which it throws on as from_san does.
  Move read_san(const std::string& s, bool unique) const;
  // Castling on a castle_960 board: the king on `from` onto its rook on
  // `to`; old_flags are the rights before the move, key_change the key
  // changes apply has gathered.
  template <bool TEST_KING, bool SUMS>
  bool apply_castling(unsigned from, unsigned to, uint8_t old_flags, hash_t key_change);
};

std::ostream& operator<<(std::ostream& os, const Board& b);

// The squares of one castling: where king and rook stand and go, the squares
// that must be empty but for those two, and the squares the king stands on,
// crosses and lands on, which no enemy piece may attack.
struct Castle_Path {
  Coord king_from, king_to, rook_from, rook_to;
  bitboard must_be_empty, must_be_safe;
};
// Right r (0 White queenside, 1 White kingside, 2 and 3 Black's) with the
// king on `king` and the rook on b.castle_rooks[r].
Castle_Path castle_path(const Board& b, int right, Coord king);

std::string square_name(Coord sq);

void print_bitboard(bitboard b);

// The generated move of b equal to m if it is legal there, else NULL_MOVE.
Move legal_move_like(const Board& b, const Move& m);

#endif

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
  bitboard occupied_45 = 0;
  bitboard occupied_90 = 0;
  bitboard occupied_135 = 0;
  Color to_move = WHITE;
  Coord en_passant = 0;
  Board_Flags flags;
  uint16_t half_move_clock = 0;
  uint16_t full_move_clock = 0;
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
  static Board from_fen(const string_vector& fields, bool skip_clocks);
  static Board from_fen(const std::string& text, bool skip_clocks);
  // The strict reader for text from outside: throws a std::string naming the
  // fault for any position that is not a well-formed chess position.
  static Board from_fen_checked(const string_vector& fields, bool skip_clocks);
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
  // SAN text to the legal move it names.  On failure writes a report and the
  // picture to standard error and throws "from_san: failed parsing <text>";
  // a piece or promotion letter that is no piece throws "Failure in to_kind".
  Move from_san(const std::string& s) const;

  // Perft-style walk that compares the incremental hash with compute_hash.
  int64_t test_hashing(int depth) const;

 private:
  // apply's body; TEST_KING makes the closing test for the mover's king.
  template <bool TEST_KING>
  bool apply_move(const Move& m, Undo& undo);
};

std::ostream& operator<<(std::ostream& os, const Board& b);

std::string square_name(Coord sq);

void print_bitboard(bitboard b);

#endif

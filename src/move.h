// The move record, the take-back record and the fixed-size move list.
#ifndef TREVLIN_MOVE_H
#define TREVLIN_MOVE_H

#include <cstring>
#include <iosfwd>

#include "common.h"

// One 32-bit word, from the least significant bit:
//   bits  0-5   from        origin square
//   bits  6-11  to          destination square
//   bits 12-13  color       colour of the mover (11 = NULL_COLOR)
//   bits 14-17  kind        kind of the moving piece (1111 = NULL_KIND)
//   bits 18-21  capture     kind captured; PAWN for a generated en passant
//   bits 22-25  promote     kind the pawn becomes, NULL_KIND if none
//   bit  26     en_passant  set for an en-passant capture
// Castling is a king move of two files.  Two moves are equal when from, to
// and promote agree; the other fields are not compared.
struct Move {
  unsigned from : 6;
  unsigned to : 6;
  Color color : 2;
  Kind kind : 4;
  Kind capture : 4;
  Kind promote : 4;
  unsigned en_passant : 1;
  // The five top bits are always 0, so that a move is stored as one whole
  // word (no read of the old slot to keep bits that mean nothing).
  unsigned spare : 5;

  Move() : from(0), to(0), color(NULL_COLOR), kind(NULL_KIND), capture(NULL_KIND),
           promote(NULL_KIND), en_passant(0), spare(0) {}
  Move(Coord f, Coord t, Color c, Kind k, Kind cap = NULL_KIND, Kind promo = NULL_KIND,
       bool ep = false)
      : from(f), to(t), color(c), kind(k), capture(cap), promote(promo), en_passant(ep),
        spare(0) {}

  // The move whose word is w (see word()).
  static Move from_word(uint32_t w) {
    Move m;
    std::memcpy(static_cast<void*>(&m), &w, sizeof w);
    return m;
  }

  bool is_capture() const { return capture != NULL_KIND; }
  // The fields compared, as bits of the word: from, to and promote.
  static const uint32_t COMPARED_BITS = 0x3C00FFFu;
  uint32_t word() const {
    uint32_t w;
    std::memcpy(&w, this, sizeof w);
    return w;
  }
  bool operator==(const Move& o) const { return ((word() ^ o.word()) & COMPARED_BITS) == 0; }
  bool operator!=(const Move& o) const { return !(*this == o); }
};

static_assert(sizeof(Move) == 4, "a move is one 32-bit word");

// The absence of a move: never applied.
extern const Move NULL_MOVE;

std::ostream& operator<<(std::ostream& os, const Move& m);

// What Board::apply records about the position before a move.
struct Undo {
  uint8_t en_passant = 0;
  uint8_t flags = 0;
  uint16_t half_move_clock = 0;
};

class Board;

// A fixed-capacity list of moves; no position has more than 218 legal or
// pseudo-legal moves, so 256 slots and an 8-bit count always suffice.
struct Move_Vector {
  // The slots are left uninitialised (a list is made at every node of the
  // search and of perft); only the first `count` of them are ever read.
  union {
    Move move[256];
  };
  uint8_t count = 0;

  Move_Vector() {}
  explicit Move_Vector(const Board& b);
  Move_Vector(const Move& m, const Move_Vector& v);
  Move_Vector(const Move_Vector& o) { *this = o; }
  Move_Vector& operator=(const Move_Vector& o) {
    count = o.count;
    for (unsigned i = 0; i < count; ++i) move[i] = o.move[i];
    return *this;
  }

  void clear() { count = 0; }
  void push(const Move& m) { move[count++] = m; }
  bool contains(const Move& m) const {
    for (unsigned i = 0; i < count; ++i)
      if (move[i] == m) return true;
    return false;
  }
  Move& operator[](uint8_t i) {
    assert(i < count);
    return move[i];
  }
  Move operator[](uint8_t i) const {
    assert(i < count);
    return move[i];
  }
};

#endif

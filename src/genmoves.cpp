// Attack detection and the pseudo-legal move generators.
#include "genmoves.h"

#include <iostream>

#include "board.h"
#include "gentables.h"

namespace {

const bitboard FILE_A = 0x0101010101010101ULL;
const bitboard FILE_H = 0x8080808080808080ULL;
const bitboard RANK_1 = 0xFFULL;
const bitboard RANK_8 = 0xFF00000000000000ULL;

inline bitboard pawn_attack_set(Coord s, Color c) { return pawn_attacks[c][s]; }

inline bitboard side_board(const Board& b, Color c) { return c == WHITE ? b.white : b.black; }

}  // namespace

bitboard Board::rook_attacks(Coord s) const { return rook_attacks_on(s, occupied); }

bitboard Board::bishop_attacks(Coord s) const { return bishop_attacks_on(s, occupied); }

bitboard Board::get_pawn_attacks(Color c) const {
  assert(c == WHITE || c == BLACK);
  const bitboard p = pawns & color_to_board(c);
  if (c == WHITE) return ((p & ~FILE_A) << 7) | ((p & ~FILE_H) << 9);
  return ((p & ~FILE_A) >> 9) | ((p & ~FILE_H) >> 7);
}

bool Board::is_attacked(Coord s, Color by) const {
  assert(by == WHITE || by == BLACK);
  const bitboard b = side_board(*this, by);
  // The answer does not depend on the order of the tests: the stepping
  // pieces first, in one go (a pawn of `by` attacks s exactly when a pawn of
  // the other colour on s would attack the pawn's square), then the sliders,
  // with the occupancy lookups only when a slider stands on one of s's lines.
  if (((knight_attacks[s] & knights) | (king_attacks[s] & kings) |
       (pawn_attack_set(s, invert(by)) & pawns)) & b)
    return true;
  const bitboard straight = (rooks | queens) & b, diagonal = (bishops | queens) & b;
  if ((rook_rays[s] & straight) && (rook_attacks(s) & straight)) return true;
  return (bishop_rays[s] & diagonal) && (bishop_attacks(s) & diagonal);
}

bool Board::in_check(Color c) const {
  assert(c == WHITE || c == BLACK);
  const bitboard k = side_board(*this, c) & kings;
  assert(k);
  return is_attacked(lowest_square(k), invert(c));
}

bitboard Board::attack_map(Color c) const {
  const bitboard own = color_to_board(c);
  bitboard map = get_pawn_attacks(c);
  for (bitboard b = rooks & own; b; b = clear_lowest(b)) map |= rook_attacks(lowest_square(b));
  for (bitboard b = knights & own; b; b = clear_lowest(b)) map |= knight_attacks[lowest_square(b)];
  for (bitboard b = bishops & own; b; b = clear_lowest(b)) map |= bishop_attacks(lowest_square(b));
  for (bitboard b = queens & own; b; b = clear_lowest(b)) {
    const Coord s = lowest_square(b);
    map |= rook_attacks(s) | bishop_attacks(s);
  }
  for (bitboard b = kings & own; b; b = clear_lowest(b)) map |= king_attacks[lowest_square(b)];
  return map & ~own;
}

Move Board::least_valuable_capture(Coord s) const {
  const Color c = to_move;
  const bitboard own = color_to_board(c);
  const Kind captured = get_kind(s);
  const int f = file_of(s);
  // Pawns: for White the pawn one rank below and one file right (s - 7),
  // then one file left (s - 9); for Black s + 7, then s + 9.
  if (c == WHITE) {
    if (f < 7 && s >= 7 && (pawns & own & masks_0[s - 7]))
      return Move(Coord(s - 7), s, c, PAWN, captured);
    if (f > 0 && s >= 9 && (pawns & own & masks_0[s - 9]))
      return Move(Coord(s - 9), s, c, PAWN, captured);
  } else {
    if (f > 0 && s + 7 < 64 && (pawns & own & masks_0[s + 7]))
      return Move(Coord(s + 7), s, c, PAWN, captured);
    if (f < 7 && s + 9 < 64 && (pawns & own & masks_0[s + 9]))
      return Move(Coord(s + 9), s, c, PAWN, captured);
  }
  bitboard b = knight_attacks[s] & knights & own;
  if (b) return Move(lowest_square(b), s, c, KNIGHT, captured);
  const bitboard diag = bishop_attacks(s), straight = rook_attacks(s);
  if ((b = diag & bishops & own)) return Move(lowest_square(b), s, c, BISHOP, captured);
  if ((b = straight & rooks & own)) return Move(lowest_square(b), s, c, ROOK, captured);
  if ((b = (diag | straight) & queens & own)) return Move(lowest_square(b), s, c, QUEEN, captured);
  if ((b = king_attacks[s] & kings & own)) return Move(lowest_square(b), s, c, KING, captured);
  return NULL_MOVE;
}

void print_bitboard(bitboard b) {
  for (int r = 7; r >= 0; --r) {
    for (int f = 0; f < 8; ++f) std::cerr << ((b >> (r * 8 + f)) & 1 ? 'X' : '.') << ' ';
    std::cerr << '\n';
  }
  std::cerr << '\n';
}

namespace {

// A move's word is put together from a part fixed for the piece (from,
// colour, kind, no promotion) and, per destination, the square and the
// victim's kind as the square array holds it (-1, all four bits set, for an
// empty square).
inline uint32_t move_base(Coord from, Color c, Kind k) {
  return uint32_t(from) | (uint32_t(c) & 3) << 12 | (uint32_t(k) & 15) << 14 | 15u << 22;
}
inline uint32_t word_with_victim(const Board& b, uint32_t base, Coord to) {
  return base | uint32_t(to) << 6 | (uint32_t(uint8_t(b.squares[to])) & 15) << 18;
}

// The rare pawn moves, kept out of the generators' loops: the four
// promotions of a step onto the last rank, and the en-passant capture.
__attribute__((noinline)) Move* add_pawn_specials(const Board& b, Move* out, Coord from, Coord to,
                                                 Color c, bool promotes) {
  const Kind captured = b.kind_on(to);
  if (promotes) {
    *out++ = Move(from, to, c, PAWN, captured, ROOK);
    *out++ = Move(from, to, c, PAWN, captured, KNIGHT);
    *out++ = Move(from, to, c, PAWN, captured, BISHOP);
    *out++ = Move(from, to, c, PAWN, captured, QUEEN);
  } else {
    *out++ = Move(from, to, c, PAWN, PAWN, NULL_KIND, true);
  }
  return out;
}

// Appends the moves of one pawn to the destinations in `targets`.
// The generators write through a cursor kept in a register and store the
// count once at the end.
inline void add_pawn_moves(const Board& b, Move*& out, Coord from, bitboard targets, Color c) {
  const bitboard last_rank = c == WHITE ? RANK_8 : RANK_1;
  const uint32_t base = move_base(from, c, PAWN);
  for (; targets; targets = clear_lowest(targets)) {
    const Coord to = lowest_square(targets);
    const bool promotes = masks_0[to] & last_rank;
    const bool plain = !promotes && (b.kind_on(to) != NULL_KIND || file_of(to) == file_of(from));
    if (__builtin_expect(plain, 1))
      *out++ = Move::from_word(word_with_victim(b, base, to));
    else
      out = add_pawn_specials(b, out, from, to, c, promotes);
  }
}

inline void add_piece_moves(const Board& b, Move*& out, Coord from, bitboard targets, Color c,
                            Kind k) {
  const uint32_t base = move_base(from, c, k);
  for (; targets; targets = clear_lowest(targets))
    *out++ = Move::from_word(word_with_victim(b, base, lowest_square(targets)));
}

// The destinations of a pawn on s: captures onto enemy pieces and the
// en-passant capture, plus the pushes when `quiet` is set.
inline bitboard pawn_targets(const Board& b, Coord s, Color c, bitboard enemy, bool quiet) {
  bitboard targets = pawn_attack_set(s, c) & enemy;
  const int r = rank_of(s);
  if (b.en_passant && r == (c == WHITE ? 4 : 3))
    targets |= pawn_attack_set(s, c) & masks_0[b.en_passant] & ~b.occupied;
  if (quiet) {
    // Pushes by shifting the pawn's bit, so that nothing indexes past the
    // board even for a pawn a lenient reader left on the last rank.
    const bitboard empty = ~b.occupied, bit = masks_0[s];
    const bitboard one = (c == WHITE ? bit << 8 : bit >> 8) & empty;
    const bitboard third = c == WHITE ? 0xFF0000ULL : 0xFF0000000000ULL;
    targets |= one | ((c == WHITE ? (one & third) << 8 : (one & third) >> 8) & empty);
  }
  return targets;
}

// Castling on a castle_960 board, kingside first: the king onto its own
// rook, where the right is held, king and rook stand on the first rank in
// the right order, and the squares both pass over and land on are empty but
// for them.  Attacks are the legality test's business, as below.
inline void add_castling_960(const Board& b, Move*& out) {
  const Color c = b.to_move;
  const bitboard own = side_board(b, c), rank = c == WHITE ? RANK_1 : RANK_8;
  const bitboard k = b.kings & own;
  if (!k || clear_lowest(k) || !(k & rank)) return;
  const Coord ks = lowest_square(k);
  const uint8_t bits = b.flags.bits();
  const int kingside = c == WHITE ? 1 : 3;
  for (int r : {kingside, kingside - 1}) {
    if (!(bits & castle_right_bit(r))) continue;
    const Coord rs = b.castle_rooks[r];
    if (rs > 63 || !(b.rooks & own & rank & masks_0[rs])) continue;
    if (r == kingside ? file_of(rs) < file_of(ks) : file_of(rs) > file_of(ks)) continue;
    if (b.occupied & castle_path(b, r, ks).must_be_empty) continue;
    *out++ = Move(ks, rs, c, KING);
  }
}

template <bool CAPTURES_ONLY>
void generate(const Board& b, Move_Vector& moves) {
  const Color c = b.to_move;
  const bitboard own = side_board(b, c), enemy = side_board(b, invert(c));
  const bitboard mask = CAPTURES_ONLY ? enemy : ~own;
  Move* out = moves.move + moves.count;
  for (bitboard p = b.pawns & own; p; p = clear_lowest(p)) {
    const Coord s = lowest_square(p);
    add_pawn_moves(b, out, s, pawn_targets(b, s, c, enemy, !CAPTURES_ONLY), c);
  }
  for (bitboard p = b.rooks & own; p; p = clear_lowest(p)) {
    const Coord s = lowest_square(p);
    add_piece_moves(b, out, s, b.rook_attacks(s) & mask, c, ROOK);
  }
  for (bitboard p = b.knights & own; p; p = clear_lowest(p)) {
    const Coord s = lowest_square(p);
    add_piece_moves(b, out, s, knight_attacks[s] & mask, c, KNIGHT);
  }
  for (bitboard p = b.bishops & own; p; p = clear_lowest(p)) {
    const Coord s = lowest_square(p);
    add_piece_moves(b, out, s, b.bishop_attacks(s) & mask, c, BISHOP);
  }
  for (bitboard p = b.queens & own; p; p = clear_lowest(p)) {
    const Coord s = lowest_square(p);
    add_piece_moves(b, out, s, (b.rook_attacks(s) | b.bishop_attacks(s)) & mask, c, QUEEN);
  }
  const bitboard k = b.kings & own;
  if (k) {
    const Coord s = lowest_square(k);
    add_piece_moves(b, out, s, king_attacks[s] & mask, c, KING);
  }
  if (!CAPTURES_ONLY && b.castle_960) {
    add_castling_960(b, out);
  } else if (!CAPTURES_ONLY) {
    // Castling: the squares are not tested for attacks here, Board::apply
    // decides.  The rights imply king and rook on their squares; both are
    // looked at anyway, so that a board read leniently from text with rights
    // it cannot have never gets a castling move that apply would botch.
    const bitboard occ = b.occupied, own_kings = b.kings & own, own_rooks = b.rooks & own;
    if (c == WHITE) {
      if (b.flags.white_can_castle_kingside && !(occ & 0x60ULL) && (own_kings & masks_0[4]) &&
          (own_rooks & masks_0[7]))
        *out++ = Move(4, 6, WHITE, KING);
      if (b.flags.white_can_castle_queenside && !(occ & 0x0EULL) && (own_kings & masks_0[4]) &&
          (own_rooks & masks_0[0]))
        *out++ = Move(4, 2, WHITE, KING);
    } else {
      if (b.flags.black_can_castle_kingside && !(occ & (0x60ULL << 56)) &&
          (own_kings & masks_0[60]) && (own_rooks & masks_0[63]))
        *out++ = Move(60, 62, BLACK, KING);
      if (b.flags.black_can_castle_queenside && !(occ & (0x0EULL << 56)) &&
          (own_kings & masks_0[60]) && (own_rooks & masks_0[56]))
        *out++ = Move(60, 58, BLACK, KING);
    }
  }
  moves.count = uint8_t(out - moves.move);
}

}  // namespace

void Board::gen_moves(Move_Vector& moves) const { generate<false>(*this, moves); }

void Board::gen_captures(Move_Vector& moves) const { generate<true>(*this, moves); }

void Board::gen_promotions(Move_Vector& moves) const {
  const Color c = to_move;
  const bitboard seventh = c == WHITE ? 0x00FF000000000000ULL : 0xFF00ULL;
  for (bitboard p = pawns & color_to_board(c) & seventh; p; p = clear_lowest(p)) {
    const Coord s = lowest_square(p);
    const Coord to = Coord(c == WHITE ? s + 8 : s - 8);
    if (!(occupied & masks_0[to])) moves.push(Move(s, to, c, PAWN, NULL_KIND, QUEEN));
  }
}

unsigned Board::count_legal_moves() const {
  Move_Vector moves(*this);
  unsigned n = 0;
  for (unsigned i = 0; i < moves.count; ++i) {
    Board copy = *this;
    if (copy.apply(moves.move[i])) ++n;
  }
  return n;
}

// ---------------------------------------------------------------------------
// Legality without making the move

namespace {

// Whether the pieces in `attackers` (all of colour `by`) attack s, the
// sliders' lines read on occupancy occ.
inline bool attacked_on(const Board& b, Coord s, Color by, bitboard attackers, bitboard occ) {
  if (((knight_attacks[s] & b.knights) | (king_attacks[s] & b.kings) |
       (pawn_attack_set(s, invert(by)) & b.pawns)) & attackers)
    return true;
  const bitboard straight = (b.rooks | b.queens) & attackers;
  const bitboard diagonal = (b.bishops | b.queens) & attackers;
  if ((rook_rays[s] & straight) && (rook_attacks_on(s, occ) & straight)) return true;
  return (bishop_rays[s] & diagonal) && (bishop_attacks_on(s, occ) & diagonal);
}

// Castling as apply recognises it: a king move of two files from e1 or e8
// by the king of that square's colour.
inline bool is_castling_move(const Move& m) {
  if (m.kind != KING || (m.from != 4 && m.from != 60)) return false;
  if (m.to != m.from + 2 && m.to + 2 != m.from) return false;
  return m.color == (m.from == 4 ? WHITE : BLACK);
}

}  // namespace

Check_Info Board::check_info() const {
  Check_Info ci;
  if (to_move != WHITE && to_move != BLACK) return ci;
  const Color c = to_move;
  const bitboard own = side_board(*this, c), enemy = side_board(*this, invert(c));
  const bitboard k = kings & own;
  if (!k || clear_lowest(k)) return ci;
  const Coord s = lowest_square(k);
  ci.king = s;
  ci.exact = true;
  const bitboard straight = (rooks | queens) & enemy, diagonal = (bishops | queens) & enemy;
  ci.checkers = ((knight_attacks[s] & knights) | (king_attacks[s] & kings) |
                 (pawn_attack_set(s, c) & pawns)) &
                enemy;
  // A slider on one of the king's lines with no piece between gives check;
  // with exactly one piece between, and that piece the king's own, it pins
  // it.
  for (bitboard b = (rook_rays[s] & straight) | (bishop_rays[s] & diagonal); b;
       b = clear_lowest(b)) {
    const Coord slider = lowest_square(b);
    const bitboard between = squares_between[s][slider] & occupied;
    if (!between)
      ci.checkers |= masks_0[slider];
    else if (!clear_lowest(between) && (between & own))
      ci.pinned |= between;
  }
  return ci;
}

bool Board::is_legal(const Move& m, const Check_Info& ci) const {
  if (!ci.exact) {
    Board copy = *this;
    return copy.apply(m);
  }
  if (m.capture == KING) return false;
  const Color c = to_move, o = invert(c);
  const bitboard enemy = side_board(*this, o);
  if (m.kind == KING) {
    if (castle_960 && (side_board(*this, c) & rooks & masks_0[m.to])) {
      // Castling onto the rook: the king's squares unattacked on the board
      // as it stands, and its last square also with both pieces moved.
      int right = c == WHITE ? 0 : 2;
      if (castle_rooks[right] != m.to || !(flags.bits() & castle_right_bit(right))) ++right;
      const Castle_Path p = castle_path(*this, right, Coord(m.from));
      for (bitboard b = p.must_be_safe; b; b = clear_lowest(b))
        if (is_attacked(lowest_square(b), o)) return false;
      // (Each square toggled: a piece that stays, or lands where the other
      // stood, leaves its square occupied.)
      const bitboard occ = occupied ^ masks_0[p.king_from] ^ masks_0[p.rook_from] ^
                           masks_0[p.king_to] ^ masks_0[p.rook_to];
      return !attacked_on(*this, p.king_to, o, enemy, occ);
    }
    // Castling: the start, passage and destination squares unattacked on
    // the board as it stands.
    if (is_castling_move(m)) {
      const unsigned lo = m.from < m.to ? m.from : m.to;
      for (unsigned s = lo; s <= lo + 2; ++s)
        if (is_attacked(Coord(s), o)) return false;
      return true;
    }
    // The destination, with the king lifted off its square (a slider's
    // line through the king goes on past it).
    return !attacked_on(*this, Coord(m.to), o, enemy, occupied ^ masks_0[m.from]);
  }
  if (m.en_passant) {
    // Both pawns leave their squares and the capturing one lands on the
    // en-passant square: the king is tested on that board.  A flag that
    // names no enemy pawn behind the square is left to apply.
    const unsigned victim = c == WHITE ? en_passant - 8u : en_passant + 8u;
    if (!en_passant || victim > 63 || !(pawns & enemy & masks_0[victim]) ||
        (occupied & masks_0[m.to]) || !(masks_0[m.from] & pawns & side_board(*this, c))) {
      Board copy = *this;
      return copy.apply(m);
    }
    const bitboard occ = occupied ^ masks_0[m.from] ^ masks_0[victim] ^ masks_0[m.to];
    return !attacked_on(*this, ci.king, o, enemy & ~masks_0[victim], occ);
  }
  const bitboard to_bb = masks_0[m.to];
  if (ci.checkers) {
    // Two checkers leave only king moves; one must be taken or blocked.
    if (clear_lowest(ci.checkers)) return false;
    const Coord checker = lowest_square(ci.checkers);
    if (!((squares_between[ci.king][checker] | ci.checkers) & to_bb)) return false;
  }
  return !(ci.pinned & masks_0[m.from]) || (line_through[ci.king][m.from] & to_bb);
}

namespace {

template <bool INSTRUCTION>
__attribute__((always_inline)) inline uint64_t count_bulk(const Board& b, const Check_Info& ci);

TREVLIN_POPCOUNT_TARGET uint64_t count_bulk_by_instruction(const Board& b, const Check_Info& ci) {
  return count_bulk<true>(b, ci);
}

}  // namespace

uint64_t Board::count_legal_moves_bulk() const {
  const Check_Info ci = check_info();
  if (!ci.exact) return count_legal_moves();
  return has_popcount_instruction ? count_bulk_by_instruction(*this, ci) : count_bulk<false>(*this, ci);
}

namespace {

template <bool INSTRUCTION>
inline uint64_t count_bulk(const Board& b, const Check_Info& ci) {
  const Color c = b.to_move, o = invert(c);
  const bitboard own = side_board(b, c), enemy = side_board(b, o);
  const Coord k = ci.king;
  uint64_t n = 0;

  // The king: every destination is tested with the king lifted.  Out of
  // check, a step found safe so is safe with the king on its square too
  // (a line through the king's square onto the step would be a check), so
  // castling takes its first square's test from here.
  bitboard safe_steps = 0;
  {
    const bitboard occ = b.occupied ^ masks_0[k];
    for (bitboard t = king_attacks[k] & ~own & ~b.kings; t; t = clear_lowest(t)) {
      const Coord s = lowest_square(t);
      const bool safe = !attacked_on(b, s, o, enemy, occ);
      n += safe;
      safe_steps |= bitboard(safe) << s;
    }
  }
  if (ci.checkers && clear_lowest(ci.checkers)) return n;

  // The other pieces may go to these squares (never onto a king): with a
  // checker only to its square or between it and the king.
  bitboard target = ~own & ~b.kings;
  if (ci.checkers) target &= squares_between[k][lowest_square(ci.checkers)] | ci.checkers;
  // A pinned piece keeps to the line through its king (no piece is pinned
  // in most positions).  __builtin_expect takes a long, which is 32 bits in
  // WebAssembly and on Windows: the set is tested against 0 before it goes
  // in, or the pins on the upper half of the board would be cut off there.
  const auto pin_line = [&](Coord s) {
    return __builtin_expect((ci.pinned & masks_0[s]) != 0, 0) ? line_through[k][s] : ~bitboard(0);
  };

  const bitboard last_rank = c == WHITE ? RANK_8 : RANK_1;
  const bitboard own_pawns = b.pawns & own;
  // Pinned pawns one by one, along their pin lines.  A diagonal step onto an
  // empty square is the en-passant capture, counted below.
  for (bitboard p = own_pawns & ci.pinned; p; p = clear_lowest(p)) {
    const Coord s = lowest_square(p);
    const bitboard all = pawn_targets(b, s, c, enemy, true);
    const bitboard ep = all & ~b.occupied & ~(FILE_A << file_of(s));
    const bitboard t = all & ~ep & target & line_through[k][s];
    n += count_bits<INSTRUCTION>(t) + 3 * count_bits<INSTRUCTION>(t & last_rank);
  }
  // The others all at once, a set of destinations for each kind of step
  // (one square of a set is one pawn's move): pushes and the captures to
  // either side, as pawn_targets finds them; a promotion counts four.
  {
    const bitboard free = own_pawns & ~ci.pinned, empty = ~b.occupied;
    const bitboard one = (c == WHITE ? free << 8 : free >> 8) & empty;
    const bitboard third = c == WHITE ? 0xFF0000ULL : 0xFF0000000000ULL;
    const bitboard two = (c == WHITE ? (one & third) << 8 : (one & third) >> 8) & empty;
    const bitboard west = (c == WHITE ? (free & ~FILE_A) << 7 : (free & ~FILE_A) >> 9) & enemy;
    const bitboard east = (c == WHITE ? (free & ~FILE_H) << 9 : (free & ~FILE_H) >> 7) & enemy;
    const bitboard one_t = one & target, west_t = west & target, east_t = east & target;
    n += count_bits<INSTRUCTION>(one_t) + count_bits<INSTRUCTION>(two & target) +
         count_bits<INSTRUCTION>(west_t) + count_bits<INSTRUCTION>(east_t);
    // Only a pawn on its seventh rank promotes (a double step never does).
    if (free & (c == WHITE ? RANK_8 >> 8 : RANK_1 << 8))
      n += 3 * (count_bits<INSTRUCTION>(one_t & last_rank) +
                count_bits<INSTRUCTION>(west_t & last_rank) +
                count_bits<INSTRUCTION>(east_t & last_rank));
  }
  // En passant: the full test, move by move, for each pawn beside the
  // double-stepped one (on its own fifth rank) that attacks the empty square.
  if (b.en_passant && !(b.occupied & masks_0[b.en_passant])) {
    const bitboard fifth = c == WHITE ? 0xFF00000000ULL : 0xFF000000ULL;
    for (bitboard p = own_pawns & fifth & pawn_attacks[o][b.en_passant]; p; p = clear_lowest(p))
      n += b.is_legal(Move(lowest_square(p), b.en_passant, c, PAWN, PAWN, NULL_KIND, true), ci);
  }
  for (bitboard p = b.knights & own; p; p = clear_lowest(p)) {
    const Coord s = lowest_square(p);
    if (!(ci.pinned & masks_0[s])) n += count_bits<INSTRUCTION>(knight_attacks[s] & target);
  }
  for (bitboard p = (b.rooks | b.queens) & own; p; p = clear_lowest(p)) {
    const Coord s = lowest_square(p);
    n += count_bits<INSTRUCTION>(b.rook_attacks(s) & target & pin_line(s));
  }
  for (bitboard p = (b.bishops | b.queens) & own; p; p = clear_lowest(p)) {
    const Coord s = lowest_square(p);
    n += count_bits<INSTRUCTION>(b.bishop_attacks(s) & target & pin_line(s));
  }

  // Castling, as the generator lists it, never in check.
  if (!ci.checkers && b.castle_960) {
    Move castles[2];
    Move* out = castles;
    add_castling_960(b, out);
    for (const Move* m = castles; m != out; ++m) n += b.is_legal(*m, ci);
  } else if (!ci.checkers) {
    const bitboard occ = b.occupied, own_rooks = b.rooks & own;
    const Coord home = c == WHITE ? 4 : 60;
    const bool rights_k = c == WHITE ? b.flags.white_can_castle_kingside : b.flags.black_can_castle_kingside;
    const bool rights_q =
        c == WHITE ? b.flags.white_can_castle_queenside : b.flags.black_can_castle_queenside;
    const unsigned shift = c == WHITE ? 0 : 56;
    if (k == home) {
      if (rights_k && !(occ & (0x60ULL << shift)) && (own_rooks & masks_0[home + 3]) &&
          (safe_steps & masks_0[home + 1]) && !b.is_attacked(Coord(home + 2), o))
        ++n;
      if (rights_q && !(occ & (0x0EULL << shift)) && (own_rooks & masks_0[home - 4]) &&
          (safe_steps & masks_0[home - 1]) && !b.is_attacked(Coord(home - 2), o))
        ++n;
    }
  }
  return n;
}

}  // namespace

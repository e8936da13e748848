/*
 * Scores a position as a sum of weighted terms, each with a middle-game and an endgame weight,
 * added for White and subtracted for Black. run() first sets up both sides' pawn and king attacks,
 * then adds the pieces' attacks, and only then scores what depends on the full attack sets. The
 * two sums are blended by the material left and scaled down in drawish endings. Pawn terms come
 * from a cache that each evaluator owns. The same code compiled with TRACE records how often each
 * weight was used, so that a score can be recomputed from other weights. A network's score goes
 * through the same ending scales.
 */
#include "modern_eval.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>

#include "gentables.h"
#include "nnue/accumulator.h"

namespace {

const bitboard FILE_A = 0x0101010101010101ULL;
const bitboard FILE_H = FILE_A << 7;
// Bit 0 is a1 and bit 7 is h1. The lowest byte, 0xAA, sets b1, d1, f1 and h1; the next, 0x55, sets
// a2, c2, e2 and g2.
const bitboard LIGHT_SQUARES = 0x55AA55AA55AA55AAULL;

// The pawn cache: 2^15 entries of 32 bytes (1 MB) an evaluator.
const int PAWN_CACHE_BITS = 15;

// Material units for the drawish-ending rules (minor 3, rook 5, queen 9).
const int MINOR_UNITS = 3, ROOK_UNITS = 5, QUEEN_UNITS = 9;
// Scales of drawish endings, of MODERN_FULL_SCALE: no pawns and an edge
// below a rook; opposite-coloured bishops alone, and with other pieces.
const int NO_PAWNS_SMALL_EDGE_SCALE = 4;
const int OPPOSITE_BISHOPS_SCALE = 32;
const int OPPOSITE_BISHOPS_WITH_PIECES_SCALE = 48;

inline bitboard bit(int s) { return bitboard(1) << s; }
inline bitboard file_mask(int f) { return FILE_A << f; }
inline bitboard rank_mask(int r) { return bitboard(0xFF) << (8 * r); }
// Squares pushed past the last rank drop out of the 64 bits, so no mask is needed.
inline bitboard forward(bitboard b, Color c) { return c == WHITE ? b << 8 : b >> 8; }
inline bitboard pawn_attacks_of(bitboard pawns, Color c) {
  // The edge file is masked off before each shift, or a capture would wrap round the board: a2 (8)
  // plus 7 is h2 (15). A white pawn on e4 (28) gives d5 (35) and f5 (37).
  return c == WHITE ? ((pawns & ~FILE_A) << 7) | ((pawns & ~FILE_H) << 9)
                    : ((pawns & ~FILE_A) >> 9) | ((pawns & ~FILE_H) >> 7);
}
// Squares attacked by two pawns of the set.
inline bitboard pawn_double_attacks(bitboard pawns, Color c) {
  // Each shift covers one capture direction, so a square in both has two attackers: d5 (35) is
  // reached from e4 (28 + 7) and from c4 (26 + 9).
  return c == WHITE ? ((pawns & ~FILE_A) << 7) & ((pawns & ~FILE_H) << 9)
                    : ((pawns & ~FILE_A) >> 9) & ((pawns & ~FILE_H) >> 7);
}
// The square seen from c's side (White's squares as they are).
inline int relative(Color c, int s) { return c == WHITE ? s : s ^ 56; }
// The larger of the file and rank gaps, which is the number of king moves on an empty board: a1 to
// c5 gives max(2, 4) = 4.
inline int distance(int a, int b) {
  return std::max(std::abs(file_of(a) - file_of(b)), std::abs(rank_of(a) - rank_of(b)));
}
// Of a non-empty set, the square nearest to c's side of the board.
inline int nearest(bitboard b, Color c) { return c == WHITE ? lowest_square(b) : 63 - __builtin_clzll(b); }

// pieces() computes indices as MATERIAL + k and PSQ_PAWN + 64 * k + square, so reordering the
// kinds or the weight tables would silently pick wrong weights.
static_assert(PSQ_KING == PSQ_PAWN + 64 * KING && MATERIAL + QUEEN == MATERIAL_END_,
              "the square and material tables go in kind order");

// The sums are White's minus Black's, unblended because the phase depends on the pieces. The
// passed pawns are kept by colour for passed_pawns(), which needs the whole board.
struct Pawn_Cache_Entry {
  uint64_t key;
  int32_t mg, eg;
  bitboard passed[2];
};

// The blend of the sums by the phase, then the scale: White's view.
inline int blend(int mg, int eg, int phase, int scale) {
  // Phase 24 is pure middle game, 0 pure endgame: mg 60 and eg 120 at phase 12 give (720 + 1440) /
  // 24 = 90. Both divisions round toward zero, so merging them could change scores by a point.
  const int v = (mg * phase + eg * (24 - phase)) / 24;
  return v * scale / MODERN_FULL_SCALE;
}

inline Score clamp_score(int v) {
  // Stays strictly inside MATE_BOUND, so an evaluation cannot be taken for a mate score.
  return Score(std::max(-(MATE_BOUND - 1), std::min(MATE_BOUND - 1, v)));
}

// The running sums of an evaluation; with TRACE, the coefficients as well.
template <bool TRACE>
struct Sums {
  int mg = 0, eg = 0;
  Modern_Trace* trace = nullptr;
  // n is how many times the term applies. Three for Black subtracts the weight pair three times
  // and lowers the coefficient by 3. Without TRACE the trace pointer is not touched and may be
  // null.
  void add(Color c, int index, int n = 1) {
    const int s = c == WHITE ? n : -n;
    mg += s * modern_weights[index].mg;
    eg += s * modern_weights[index].eg;
    if (TRACE) trace->coeff[index] = int16_t(trace->coeff[index] + s);
  }
};

// The terms of c's pawns that depend on the pawns and the kings' squares
// alone: material, squares, structure, passed pawns by rank, the king's
// shelter and the enemy's storm.
template <bool TRACE>
__attribute__((always_inline)) inline void pawn_terms(const Board& b, Color c, Sums<TRACE>& s,
                                                      Pawn_Cache_Entry& e) {
  const Color them = invert(c);
  const bitboard own = b.pawns & b.color_to_board(c), their = b.pawns & b.color_to_board(them);
  bitboard passed = 0;
  for (bitboard p = own; p; p = clear_lowest(p)) {
    const int sq = lowest_square(p);
    const int rel = relative(c, sq), r = rank_of(rel);
    s.add(c, MATERIAL + PAWN);
    s.add(c, PSQ_PAWN + rel);
    const bitboard ahead = file_mask(file_of(sq)) & ranks_ahead[c][sq];
    const bitboard adjacent = adjacent_files[sq];
    const bool opposed = (their & ahead) != 0;
    // The squares from which own pawns defend sq are those an enemy pawn on sq would attack.
    const bitboard supporters = pawn_attacks[them][sq] & own;
    const bitboard phalanx = adjacent & rank_mask(rank_of(sq)) & own;
    // Only pawns with an own pawn in front of them count, so a pair on one file gives the term
    // once.
    if (own & ahead) s.add(c, DOUBLED);
    if (!(own & adjacent)) {
      // Slot 0 is for a pawn with an enemy pawn ahead on its file, slot 1 for one without.
      s.add(c, ISOLATED + !opposed);
    } else if (!supporters && !phalanx && r < 7 && !(own & adjacent & ~ranks_ahead[c][sq])) {
      // Every neighbour has gone ahead, and an enemy pawn holds the stop.
      const int stop = c == WHITE ? sq + 8 : sq - 8;
      // An own pawn on the stop square would attack just the squares from which enemy pawns hold
      // it: for a white pawn on d3, those are c5 and e5. The test r < 7 above keeps the stop on
      // the board.
      if (pawn_attacks[c][stop] & their) s.add(c, BACKWARD + !opposed);
    }
    if (supporters) s.add(c, SUPPORTED + r);
    if (phalanx) s.add(c, PHALANX + r);
    // Of several own pawns on one file only the foremost can be passed.
    if (!(their & (ahead | (adjacent & ranks_ahead[c][sq]))) && !(own & ahead)) {
      s.add(c, PASSED + r);
      passed |= bit(sq);
    }
  }
  e.passed[c] = passed;

  const int k = lowest_square(b.kings & b.color_to_board(c));
  // A king on an edge file is treated as one file further in, so three files are looked at in any
  // case: h1 gives centre 6, the files f, g and h.
  const int centre = std::max(1, std::min(6, file_of(k)));
  for (int f = centre - 1; f <= centre + 1; ++f) {
    const bitboard front = file_mask(f) & ranks_ahead[c][k];
    const bitboard shelter = own & front, storm = their & front;
    // Slot 0 means no pawn in front of the king. It cannot clash with a real pawn, since one ahead
    // of the king stands at least on relative rank 1.
    s.add(c, SHELTER + (shelter ? rank_of(relative(c, nearest(shelter, c))) : 0));
    s.add(c, STORM + (storm ? rank_of(relative(c, nearest(storm, c))) : 0));
  }
}

// The squares that pawns of colour c attack or can attack after pushes.
inline bitboard pawn_attack_span(bitboard pawns, Color c) {
  bitboard a = pawn_attacks_of(pawns, c);
  if (c == WHITE) {
    // Doubling the shift fills to the edge in three steps, reaching 1, then 3, then 7 ranks
    // further. A white pawn on e4 gives d5 to d8 and f5 to f8.
    a |= a << 8;
    a |= a << 16;
    a |= a << 32;
  } else {
    a |= a >> 8;
    a |= a >> 16;
    a |= a >> 32;
  }
  return a;
}

// Side c's pieces, their attacks and what they attack.
struct Side {
  bitboard pieces;
  bitboard attacked_by[6];
  bitboard attacked, attacked_twice;
  int king;
  bitboard king_zone;  // the squares around this side's king
  int zone_attackers = 0;
  void attack(Kind k, bitboard a) {
    attacked_twice |= attacked & a;
    attacked |= a;
    attacked_by[k] |= a;
  }
};

// The scale of the endings that are drawn or drawish, for `strong` the side
// the blend favours.
int drawish_scale(const Board& b, Color strong) {
  const Color weak = invert(strong);
  auto units = [&](Color c) {
    const uint8_t* n = b.piece_counts[c];
    return MINOR_UNITS * (n[KNIGHT] + n[BISHOP]) + ROOK_UNITS * n[ROOK] + QUEEN_UNITS * n[QUEEN];
  };
  const uint8_t* ns = b.piece_counts[strong];
  const uint8_t* nw = b.piece_counts[weak];
  const int us = units(strong), uw = units(weak);
  if (ns[PAWN] == 0) {
    // A lone minor piece or none cannot mate; two knights cannot force it.
    if (us <= MINOR_UNITS) return 0;
    // Two knights score nothing against a bare side or one with pieces only. If the other side has
    // pawns, a small part of the score stays.
    if (us == 2 * MINOR_UNITS && ns[KNIGHT] == 2) return nw[PAWN] ? NO_PAWNS_SMALL_EDGE_SCALE : 0;
    const bool queen_against_none = ns[QUEEN] > 0 && nw[QUEEN] == 0;
    // Rook against minor is 5 - 3 = 2, below a rook, and is scaled down; rook against nothing is 5
    // and is not. Queen against rook is only 4 but is exempt, as the other side has no queen.
    if (us - uw < ROOK_UNITS && !queen_against_none) return NO_PAWNS_SMALL_EDGE_SCALE;
  }
  const bitboard wb = b.bishops & b.white, bb = b.bishops & b.black;
  // One bishop each, on squares of different colour. The smaller scale needs both sides to have no
  // other piece; pawns do not matter.
  if (ns[BISHOP] == 1 && nw[BISHOP] == 1 && ((wb & LIGHT_SQUARES) != 0) != ((bb & LIGHT_SQUARES) != 0))
    return us == MINOR_UNITS && uw == MINOR_UNITS ? OPPOSITE_BISHOPS_SCALE
                                                  : OPPOSITE_BISHOPS_WITH_PIECES_SCALE;
  return MODERN_FULL_SCALE;
}

// King, bishop and rook's pawns against a king that holds the corner the
// bishop cannot reach: no win, however many pawns on that file.
bool wrong_bishop_draw(const Board& b, Color strong) {
  const Color weak = invert(strong);
  const uint8_t* ns = b.piece_counts[strong];
  // The strong side must have pawns and bishops and nothing else besides its king.
  if (ns[BISHOP] == 0 || ns[KNIGHT] || ns[ROOK] || ns[QUEEN] || ns[PAWN] == 0) return false;
  const bitboard own = b.color_to_board(strong);
  const bitboard pawns = b.pawns & own, bishops = b.bishops & own;
  const bool a_file = (pawns & ~FILE_A) == 0, h_file = (pawns & ~FILE_H) == 0;
  if (!a_file && !h_file) return false;
  // The promotion corner: a8 (56) or h8 (63) for White, a1 (0) or h1 (7) for Black.
  const int corner = (a_file ? 0 : 7) + (strong == WHITE ? 56 : 0);
  const bool corner_light = (LIGHT_SQUARES & bit(corner)) != 0;
  // One bishop on the corner's colour is enough to rule the draw out; several on the other colour
  // are not.
  if (corner_light ? (bishops & LIGHT_SQUARES) != 0 : (bishops & ~LIGHT_SQUARES) != 0) return false;
  const uint8_t* nw = b.piece_counts[weak];
  if (nw[KNIGHT] || nw[BISHOP] || nw[ROOK] || nw[QUEEN]) return false;
  const int king = __builtin_ctzll(b.kings & b.color_to_board(weak));
  // On the corner or next to it. With a white pawn on h5 and a light-squared bishop, h8 is dark,
  // so a black king on g7 makes this a draw. The weak side may still have pawns.
  return std::abs(king % 8 - corner % 8) <= 1 && std::abs(king / 8 - corner / 8) <= 1;
}

// The evaluation of one position; POPCOUNT: counted by the processor's
// instruction (the whole evaluation is then compiled for it, see
// count_bits).
template <bool TRACE, bool POPCOUNT>
class Evaluation {
 public:
  // st may be null with TRACE, because neither the prefetch nor the cache lookup is then done.
  Evaluation(const Board& board, Modern_Eval_State* st, Modern_Trace* t) : b(board), state(st) {
    s.trace = t;
  }
  // White's view; the phase and scale used go to the trace.
  int run();

 private:
  const Board& b;
  Modern_Eval_State* state;
  Sums<TRACE> s;
  Side side[2];

  static int count(bitboard x) { return count_bits<POPCOUNT>(x); }

  // The pawn terms, from the cache at `key` (none with TRACE).
  inline const Pawn_Cache_Entry& pawn_entry(hash_t key, Pawn_Cache_Entry& scratch);
  void pieces(Color c);
  void king_safety(Color c);
  void threats(Color c);
  void passed_pawns(Color c, const Pawn_Cache_Entry& e);
  void material_balance(Color c);
};

}  // namespace

struct Modern_Eval_State {
  Pawn_Cache_Entry* entries;
  uint32_t mask;
  Modern_Eval_State() {
    entries = static_cast<Pawn_Cache_Entry*>(std::calloc(size_t(1) << PAWN_CACHE_BITS, sizeof(Pawn_Cache_Entry)));
    if (!entries) throw std::bad_alloc();
    // The entry count is a power of two, so key & mask keeps the low 15 bits as a slot number from
    // 0 to 32767.
    mask = (uint32_t(1) << PAWN_CACHE_BITS) - 1;
  }
  ~Modern_Eval_State() { std::free(entries); }
  // The object frees its array when destroyed, so a copy would free the same memory twice.
  Modern_Eval_State(const Modern_Eval_State&) = delete;
  Modern_Eval_State& operator=(const Modern_Eval_State&) = delete;
};

namespace {

// The cache's key: the pawns and both kings' squares (the shelter).
inline hash_t pawn_cache_key(const Board& b) {
  // The shelter and storm terms depend on where the kings stand, so equal pawns with a king moved
  // must give another key.
  const int wk = lowest_square(b.kings & b.white), bk = lowest_square(b.kings & b.black);
  return b.pawn_hash ^ get_zobrist_piece_key(WHITE, KING, Coord(wk)) ^
         get_zobrist_piece_key(BLACK, KING, Coord(bk)) ^ 0x6D6F6465726E5057ULL;
}

template <bool TRACE, bool POPCOUNT>
__attribute__((always_inline)) inline const Pawn_Cache_Entry& Evaluation<TRACE, POPCOUNT>::pawn_entry(hash_t key, Pawn_Cache_Entry& scratch) {
  // A cached sum cannot tell which weights went into it, so a trace works the terms out afresh,
  // straight into the running sums.
  if (TRACE) {
    pawn_terms(b, WHITE, s, scratch);
    pawn_terms(b, BLACK, s, scratch);
    return scratch;
  }
  Pawn_Cache_Entry& e = state->entries[key & state->mask];
  // Slots are shared by keys with equal low bits; the comparison of the full key tells them apart,
  // and the newer entry replaces the older.
  if (e.key != key) {
    // A separate sum, so that the entry holds the pawn terms alone and not what the pieces have
    // added to s already.
    Sums<false> p;
    pawn_terms(b, WHITE, p, e);
    pawn_terms(b, BLACK, p, e);
    e.mg = p.mg;
    e.eg = p.eg;
    e.key = key;
  }
  s.mg += e.mg;
  s.eg += e.eg;
  return e;
}

template <bool TRACE, bool POPCOUNT>
__attribute__((always_inline)) inline void Evaluation<TRACE, POPCOUNT>::pieces(Color c) {
  const Color them = invert(c);
  Side& me = side[c];
  // Only the enemy's king, king zone and pawn attacks may be read here: when White is evaluated,
  // Black's piece attacks have not been added yet.
  const Side& en = side[them];
  const bitboard own_pawns = b.pawns & me.pieces, their_pawns = b.pawns & en.pieces;
  const bitboard occ = b.occupied;
  // Safe squares: not held by an own pawn or the king, not attacked by an
  // enemy pawn.
  const bitboard area = ~(own_pawns | (b.kings & me.pieces) | en.attacked_by[PAWN]);
  // Outposts: ranks 4 to 6, out of the enemy pawns' reach.
  const bitboard outpost_ranks = c == WHITE ? 0x0000FFFFFF000000ULL : 0x000000FFFFFF0000ULL;
  // Takes out squares the enemy's pawns could attack later by advancing, not just those they
  // attack now.
  const bitboard outposts = outpost_ranks & ~pawn_attack_span(their_pawns, them);
  const bitboard light_pawns = own_pawns & LIGHT_SQUARES, dark_pawns = own_pawns & ~LIGHT_SQUARES;
  int attackers = 0;

  // Starts at the rooks, hence the index k - 1; pawns are scored in pawn_terms() and the king
  // after the loop.
  const bitboard by_kind[4] = {b.rooks, b.knights, b.bishops, b.queens};
  for (int k = ROOK; k <= QUEEN; ++k) {
    for (bitboard p = by_kind[k - 1] & me.pieces; p; p = clear_lowest(p)) {
      const int sq = lowest_square(p);
      const int rel = relative(c, sq);
      s.add(c, MATERIAL + k);
      s.add(c, PSQ_PAWN + 64 * k + rel);
      bitboard a;
      int mobility;
      switch (k) {
        case KNIGHT:
          a = knight_attacks[sq];
          mobility = count(a & area);
          s.add(c, MOBILITY_KNIGHT + mobility);
          // The second slot is for an outpost defended by an own pawn.
          if (outposts & bit(sq)) s.add(c, KNIGHT_OUTPOST + ((me.attacked_by[PAWN] & bit(sq)) != 0));
          break;
        case BISHOP:
          a = bishop_attacks_on(Coord(sq), occ);
          mobility = count(a & area);
          s.add(c, MOBILITY_BISHOP + mobility);
          if (outposts & bit(sq)) s.add(c, BISHOP_OUTPOST + ((me.attacked_by[PAWN] & bit(sq)) != 0));
          // Counts own pawns on the bishop's square colour, so the term grows with each of them.
          s.add(c, BAD_BISHOP, count((LIGHT_SQUARES & bit(sq)) ? light_pawns : dark_pawns));
          break;
        case ROOK:
          a = rook_attacks_on(Coord(sq), occ);
          mobility = count(a & area);
          s.add(c, MOBILITY_ROOK + mobility);
          if (!(own_pawns & file_mask(file_of(sq))))
            s.add(c, (their_pawns & file_mask(file_of(sq))) ? ROOK_HALF_OPEN : ROOK_OPEN);
          if (rank_of(rel) == 6 && (rank_of(relative(c, en.king)) == 7 || (their_pawns & rank_mask(rank_of(sq)))))
            s.add(c, ROOK_SEVENTH);
          break;
        default:  // QUEEN
          a = queen_attacks_on(Coord(sq), occ);
          // A queen attacks at most 27 squares, 14 along ranks and files and 13 along diagonals
          // from a centre square, which is also the last slot used.
          mobility = std::min(27, count(a & area));
          s.add(c, MOBILITY_QUEEN + mobility);
          if (!(own_pawns & file_mask(file_of(sq))))
            s.add(c, (their_pawns & file_mask(file_of(sq))) ? QUEEN_HALF_OPEN : QUEEN_OPEN);
          break;
      }
      me.attack(Kind(k), a);
      // Each piece that reaches the zone counts once as an attacker, while the weight of its kind
      // is applied for each zone square it attacks.
      if (a & en.king_zone) {
        ++attackers;
        s.add(c, KING_ATTACK + (k - ROOK), count(a & en.king_zone));
      }
    }
  }
  me.zone_attackers = attackers;
  s.add(c, PSQ_KING + relative(c, me.king));
}

template <bool TRACE, bool POPCOUNT>
__attribute__((always_inline)) inline void Evaluation<TRACE, POPCOUNT>::king_safety(Color c) {
  // Scores c's pressure on the enemy king, not the safety of c's own.
  const Color them = invert(c);
  const Side& me = side[c];
  const Side& en = side[them];
  s.add(c, KING_ATTACKERS + std::min(7, me.zone_attackers));
  // The king is left out: a zone square that only the king defends still counts as weak.
  const bitboard defended_by_pieces = en.attacked_by[PAWN] | en.attacked_by[ROOK] | en.attacked_by[KNIGHT] |
                                      en.attacked_by[BISHOP] | en.attacked_by[QUEEN];
  s.add(c, KING_ZONE_WEAK, count(en.king_zone & me.attacked & ~defended_by_pieces));
  // Here the king's own attacks do count, since it could capture an undefended checking piece
  // beside it.
  const bitboard safe = ~me.pieces & ~en.attacked;
  // Attacks are looked up from the king outward: a rook checks from exactly the squares a rook on
  // the king's square would attack. Crossed with the squares c's rooks attack, this gives the
  // possible checks.
  const bitboard rook_lines = rook_attacks_on(Coord(en.king), b.occupied);
  const bitboard bishop_lines = bishop_attacks_on(Coord(en.king), b.occupied);
  s.add(c, SAFE_CHECK + 0, count(rook_lines & me.attacked_by[ROOK] & safe));
  s.add(c, SAFE_CHECK + 1, count(knight_attacks[en.king] & me.attacked_by[KNIGHT] & safe));
  s.add(c, SAFE_CHECK + 2, count(bishop_lines & me.attacked_by[BISHOP] & safe));
  s.add(c, SAFE_CHECK + 3, count((rook_lines | bishop_lines) & me.attacked_by[QUEEN] & safe));
}

template <bool TRACE, bool POPCOUNT>
__attribute__((always_inline)) inline void Evaluation<TRACE, POPCOUNT>::threats(Color c) {
  const Color them = invert(c);
  const Side& me = side[c];
  const Side& en = side[them];
  const bitboard targets = en.pieces & ~b.kings;
  const bitboard undefended = targets & ~en.attacked;
  const bitboard by_kind[5] = {b.pawns, b.rooks, b.knights, b.bishops, b.queens};
  const bitboard minor_attacks = me.attacked_by[KNIGHT] | me.attacked_by[BISHOP];
  const bitboard majors = b.rooks | b.queens;
  for (int k = PAWN; k <= QUEEN; ++k) {
    const bitboard v = targets & by_kind[k];
    if (!v) continue;
    // Pawns attacking pawns are not counted, so this table starts at the rook.
    if (k != PAWN) s.add(c, THREAT_BY_PAWN + (k - ROOK), count(v & me.attacked_by[PAWN]));
    // Rooks and queens count even when defended, as they are worth more than the attacker; pawns
    // and minor pieces only when undefended. The rook line below does the same with queens.
    s.add(c, THREAT_BY_MINOR + k, count(v & minor_attacks & (majors | undefended)));
    s.add(c, THREAT_BY_ROOK + k, count(v & me.attacked_by[ROOK] & (b.queens | undefended)));
  }
  s.add(c, THREAT_BY_KING, count(undefended & me.attacked_by[KING]));
  s.add(c, HANGING, count(undefended & ~b.pawns & me.attacked));
  // Pawn pushes, one or two squares, onto squares the enemy's pawns do not
  // hold and that are defended or not attacked.
  const bitboard own_pawns = b.pawns & me.pieces;
  const bitboard third = c == WHITE ? rank_mask(2) : rank_mask(5);
  bitboard pushes = forward(own_pawns, c) & ~b.occupied;
  // A double step continues only from pawns whose single step reached the third rank, so both
  // squares must be empty: e2 goes to e3, then e4.
  pushes |= forward(pushes & third, c) & ~b.occupied;
  // Applied after the double steps are built, so a pawn may pass over a third-rank square it could
  // not safely stop on.
  pushes &= ~en.attacked_by[PAWN] & (me.attacked | ~en.attacked);
  s.add(c, PUSH_THREAT, count(pawn_attacks_of(pushes, c) & targets & ~b.pawns));
}

template <bool TRACE, bool POPCOUNT>
__attribute__((always_inline)) inline void Evaluation<TRACE, POPCOUNT>::passed_pawns(Color c, const Pawn_Cache_Entry& e) {
  const Color them = invert(c);
  for (bitboard p = e.passed[c]; p; p = clear_lowest(p)) {
    const int sq = lowest_square(p);
    const int r = rank_of(relative(c, sq));
    // Ahead of a pawn on the last rank there is no stop square; the shift by 8 would leave the
    // board.
    if (r >= 7) continue;
    const int stop = c == WHITE ? sq + 8 : sq - 8;
    // The distance is the multiplier, so these weights are per king move to the stop square.
    s.add(c, PASSED_OWN_KING + r, distance(side[c].king, stop));
    s.add(c, PASSED_ENEMY_KING + r, distance(side[them].king, stop));
    const bitboard path = file_mask(file_of(sq)) & ranks_ahead[c][sq];
    // A piece of either colour blocks. If the stop is empty but the path further on is occupied or
    // attacked, neither term is given.
    if (b.occupied & bit(stop))
      s.add(c, PASSED_BLOCKED + r);
    else if (!(path & (b.occupied | side[them].attacked)))
      s.add(c, PASSED_FREE + r);
  }
}

template <bool TRACE, bool POPCOUNT>
__attribute__((always_inline)) inline void Evaluation<TRACE, POPCOUNT>::material_balance(Color c) {
  const Color them = invert(c);
  const uint8_t* n = b.piece_counts[c];
  const uint8_t* o = b.piece_counts[them];
  const bitboard bishops = b.bishops & side[c].pieces;
  // Needs bishops on both square colours; two on the same colour are no pair.
  if ((bishops & LIGHT_SQUARES) && (bishops & ~LIGHT_SQUARES)) s.add(c, BISHOP_PAIR);
  // Negative below five pawns: two knights with eight pawns give 2 * 3 = 6, one rook with three
  // pawns gives -2.
  const int pawns_over_five = int(n[PAWN]) - 5;
  if (n[KNIGHT] && pawns_over_five) s.add(c, IMBALANCE + 0, n[KNIGHT] * pawns_over_five);
  if (n[ROOK] && pawns_over_five) s.add(c, IMBALANCE + 1, n[ROOK] * pawns_over_five);
  if (n[ROOK] >= 2) s.add(c, IMBALANCE + 2);
  // Two extra minor pieces against more enemy rooks, such as four minors and one rook against two
  // minors and two rooks.
  if (n[KNIGHT] + n[BISHOP] >= o[KNIGHT] + o[BISHOP] + 2 && o[ROOK] > n[ROOK]) s.add(c, IMBALANCE + 3);
}

template <bool TRACE, bool POPCOUNT>
__attribute__((always_inline)) inline int Evaluation<TRACE, POPCOUNT>::run() {
  // The pawn slot is on its way while the pieces are evaluated.
  const hash_t key = TRACE ? 0 : pawn_cache_key(b);
  if (!TRACE) __builtin_prefetch(&state->entries[key & state->mask]);
  for (int c = WHITE; c <= BLACK; ++c) {
    Side& sd = side[c];
    sd.pieces = b.color_to_board(Color(c));
    sd.king = lowest_square(b.kings & sd.pieces);
    const bitboard own_pawns = b.pawns & sd.pieces;
    for (bitboard& a : sd.attacked_by) a = 0;
    sd.attacked_by[PAWN] = pawn_attacks_of(own_pawns, Color(c));
    sd.attacked_by[KING] = king_attacks[sd.king];
    sd.attacked = sd.attacked_by[PAWN] | sd.attacked_by[KING];
    sd.attacked_twice = pawn_double_attacks(own_pawns, Color(c)) | (sd.attacked_by[PAWN] & sd.attacked_by[KING]);
    const bitboard ring = king_attacks[sd.king] | bit(sd.king);
    // The king's square and its neighbours, plus the same set one rank ahead: a white king on g1
    // has the nine squares f1 to h3.
    sd.king_zone = ring | forward(ring, Color(c));
  }
  // Both calls have to finish before the next loop, whose terms read the complete attacks of both
  // sides.
  pieces(WHITE);
  pieces(BLACK);
  for (int c = WHITE; c <= BLACK; ++c) {
    king_safety(Color(c));
    threats(Color(c));
    material_balance(Color(c));
  }
  // Left unset unless TRACE is on; otherwise pawn_entry() returns the cache slot instead.
  Pawn_Cache_Entry scratch;
  const Pawn_Cache_Entry& e = pawn_entry(key, scratch);
  for (int c = WHITE; c <= BLACK; ++c) passed_pawns(Color(c), e);
  s.add(b.to_move, TEMPO);

  const uint8_t* w = b.piece_counts[WHITE];
  const uint8_t* k = b.piece_counts[BLACK];
  // The starting position gives 8 minors + 2 * 4 rooks + 4 * 2 queens = 24. The cap matters after
  // promotions.
  const int phase = std::min(24, w[KNIGHT] + w[BISHOP] + k[KNIGHT] + k[BISHOP] + 2 * (w[ROOK] + k[ROOK]) +
                                     4 * (w[QUEEN] + k[QUEEN]));
  const int unscaled = blend(s.mg, s.eg, phase, MODERN_FULL_SCALE);
  // The unscaled sign decides whose winning chances are judged; a score of 0 favours nobody and
  // needs no scaling.
  const int scale = unscaled == 0 ? MODERN_FULL_SCALE : drawish_scale(b, unscaled > 0 ? WHITE : BLACK);
  if (TRACE) {
    s.trace->phase = phase;
    s.trace->scale = scale;
  }
  return blend(s.mg, s.eg, phase, scale);
}

// A board without one king each (the lenient FEN reader makes such ones)
// gets the material count alone.
bool has_kings(const Board& b) {
  // Clearing the lowest bit of a one-king set leaves nothing, so this demands exactly one king on
  // each side.
  const bitboard w = b.kings & b.white, k = b.kings & b.black;
  return w && !clear_lowest(w) && k && !clear_lowest(k);
}

// May run only on a processor with the popcount instruction, which evaluate() checks first.
TREVLIN_POPCOUNT_TARGET int evaluate_by_instruction(const Board& b, Modern_Eval_State* st) {
  return Evaluation<false, true>(b, st, nullptr).run();
}

int material_only(const Board& b) {
  int v = 0;
  for (int k = PAWN; k <= QUEEN; ++k)
    v += (b.piece_counts[WHITE][k] - b.piece_counts[BLACK][k]) * modern_weights[MATERIAL + k].mg;
  return v;
}

}  // namespace

Modern_Evaluator::Modern_Evaluator() : state(new Modern_Eval_State) {}
Modern_Evaluator::~Modern_Evaluator() = default;

Score Modern_Evaluator::evaluate(const Board& b) {
  // The king test comes first, because the full evaluation uses the king squares as table indices.
  const int v = !has_kings(b)               ? material_only(b)
                : has_popcount_instruction ? evaluate_by_instruction(b, state.get())
                                           : Evaluation<false, false>(b, state.get(), nullptr).run();
  // The value is White's view up to here; callers get it from the side to move.
  return clamp_score(b.to_move == WHITE ? v : -v);
}

int known_draw_scale(const Board& b, Color strong) {
  return wrong_bishop_draw(b, strong) ? 0 : drawish_scale(b, strong);
}

Score network_score(const Board& b, int v) {
  // v is from the mover's side, so a negative one favours the opponent. Zero stays zero whichever
  // side is taken.
  const Color strong = v >= 0 ? b.to_move : invert(b.to_move);
  return clamp_score(v * known_draw_scale(b, strong) / MODERN_FULL_SCALE);
}

Score network_evaluate(const Board& b) { return network_score(b, nnue::evaluate(b)); }

void Modern_Evaluator::prefetch(const Board& b) const {
  if (has_kings(b)) __builtin_prefetch(&state->entries[pawn_cache_key(b) & state->mask]);
}

// Returns White's view, unlike evaluate(), and bypasses the pawn cache.
Score Modern_Evaluator::trace(const Board& b, Modern_Trace& t) {
  std::memset(t.coeff, 0, sizeof t.coeff);
  // With phase 24 and full scale the blend is the middle-game sum alone, which is just what
  // material_only() counts for boards without proper kings.
  t.phase = 24;
  t.scale = MODERN_FULL_SCALE;
  if (!has_kings(b)) {
    for (int k = PAWN; k <= QUEEN; ++k)
      t.coeff[MATERIAL + k] = int16_t(b.piece_counts[WHITE][k] - b.piece_counts[BLACK][k]);
    return clamp_score(material_only(b));
  }
  return clamp_score(Evaluation<true, false>(b, nullptr, &t).run());
}

// Gives trace()'s score again when w is modern_weights. With other weights the recorded scale is
// kept, even if the favoured side changes.
Score modern_score_of_trace(const Modern_Trace& t, const Weight* w) {
  int mg = 0, eg = 0;
  for (int i = 0; i < MODERN_WEIGHT_COUNT; ++i) {
    mg += t.coeff[i] * w[i].mg;
    eg += t.coeff[i] * w[i].eg;
  }
  return clamp_score(blend(mg, eg, t.phase, t.scale));
}

bool cmd_modern_eval(const Board& b) {
  Modern_Evaluator e;
  std::printf("%i\n", int(e.evaluate(b)));
  return true;
}

void print_modern_terms(const Board& b, std::ostream& os) {
  Modern_Trace t;
  const Score v = Modern_Evaluator::trace(b, t);
  char line[160];
  for (int i = 0; i < modern_term_count; ++i) {
    const Modern_Term_Info& info = modern_terms[i];
    int mg = 0, eg = 0;
    for (int j = info.first; j < info.first + info.count; ++j) {
      mg += t.coeff[j] * modern_weights[j].mg;
      eg += t.coeff[j] * modern_weights[j].eg;
    }
    // Groups that cancel out or do not occur are left out. The sums shown are before blending and
    // scaling.
    if (mg == 0 && eg == 0) continue;
    std::snprintf(line, sizeof line, "%-18s %6d %6d\n", info.name, mg, eg);
    os << line;
  }
  std::snprintf(line, sizeof line, "phase %d scale %d score %d (White's view)\n", t.phase, t.scale, int(v));
  os << line;
}

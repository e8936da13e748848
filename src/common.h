// Vocabulary types of the engine: colours, piece kinds, squares, bitboards,
// hash keys and scores, with their text forms.  This header includes none of
// the engine's other headers.
#ifndef TREVLIN_COMMON_H
#define TREVLIN_COMMON_H

#include <cassert>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

typedef uint64_t bitboard;
typedef uint64_t hash_t;
typedef int16_t Score;
typedef uint8_t Coord;  // square = rank * 8 + file; a1 = 0, h1 = 7, a8 = 56

enum Color { NULL_COLOR = -1, WHITE = 0, BLACK = 1 };

// Every table indexed by kind uses this order: rook before knight and bishop.
enum Kind { NULL_KIND = -1, PAWN = 0, ROOK = 1, KNIGHT = 2, BISHOP = 3, QUEEN = 4, KING = 5 };

typedef std::vector<std::string> string_vector;

// Mate scores: MATE minus the distance in plies for the mating side.
const int MATE = 20000;
const int MATE_BOUND = 19744;
inline bool is_mate_score(int s) { return s > MATE_BOUND || s < -MATE_BOUND; }
// The number of moves to the mate a mate score announces: positive when the
// side to move mates, negative when it is mated.
inline int mate_in_moves(int score) {
  const int plies = MATE - (score < 0 ? -score : score);
  return score > 0 ? (plies + 1) / 2 : -((plies + 1) / 2);
}
const int INFINITE_SCORE = 30000;
// The search's per-ply tables (line, killers, move lists) hold plies
// 0 .. MAX_PLY - 1.
const int MAX_PLY = 256;

inline Color invert(Color c) { return Color(!c); }

// Without the processor's population-count instruction the compiler calls
// a library routine; the bit-parallel sum is faster than that call.
inline int popcount(bitboard b) {
#if defined(__POPCNT__)
  return __builtin_popcountll(b);
#else
  b = b - ((b >> 1) & 0x5555555555555555ULL);
  b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
  b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return int((b * 0x0101010101010101ULL) >> 56);
#endif
}
// Hot loops that count bits are compiled twice: once for the processor's
// population-count instruction (TREVLIN_POPCOUNT_TARGET on the function,
// count_bits<true> inside), once without it (count_bits<false>); the copy
// is chosen by has_popcount_instruction, tested once at start-up.  Both
// count the same.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && !defined(__POPCNT__)
#define TREVLIN_POPCOUNT_TARGET __attribute__((target("popcnt")))
#else
#define TREVLIN_POPCOUNT_TARGET
#endif
extern const bool has_popcount_instruction;
template <bool INSTRUCTION>
__attribute__((always_inline)) inline int count_bits(bitboard b) {
  return INSTRUCTION ? __builtin_popcountll(b) : popcount(b);
}

inline Coord lowest_square(bitboard b) { return Coord(__builtin_ctzll(b)); }
inline bitboard clear_lowest(bitboard b) { return b & (b - 1); }

inline int file_of(int sq) { return sq & 7; }
inline int rank_of(int sq) { return sq >> 3; }

// Text forms; failures throw the message as a std::string.
char to_char(Kind k);
Kind to_kind(char c);
std::ostream& operator<<(std::ostream& os, Color c);
std::ostream& operator<<(std::ostream& os, Kind k);

// Material value of a kind: pawn 100, rook 500, knight and bishop 325,
// queen 975, king 0.
inline Score value(Kind k) {
  static const Score values[6] = {100, 500, 325, 325, 975, 0};
  assert(k >= PAWN && k <= KING);
  return values[k];
}

// Reads the leading decimal digits of a text, 0 when there are none.  Values
// saturate instead of overflowing.
int32_t to_int(const std::string& s);

#endif

/*
 * Converts piece kinds and colours to text, reads kinds and integers back, and settles at start-up
 * which bit-counting copy the hot loops run. The conversions throw a std::string for a value they
 * do not cover, so a handler for std::exception will not catch it. The integer reader clamps
 * instead of throwing.
 */
#include "common.h"

#include <cctype>
#include <climits>
#include <ostream>

char to_char(Kind k) {
  switch (k) {
    case PAWN: return 'P';
    case ROOK: return 'R';
    case KNIGHT: return 'N';
    case BISHOP: return 'B';
    case QUEEN: return 'Q';
    case KING: return 'K';
    case NULL_KIND: return '?';
  }
  throw std::string("Failure in to_char");
}

// Accepts either case, but the '?' that to_char gives for NULL_KIND does not convert back: it
// throws.
Kind to_kind(char c) {
  switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'P': return PAWN;
    case 'R': return ROOK;
    case 'N': return KNIGHT;
    case 'B': return BISHOP;
    case 'Q': return QUEEN;
    case 'K': return KING;
  }
  throw std::string("Failure in to_kind");
}

std::ostream& operator<<(std::ostream& os, Color c) {
  switch (c) {
    case WHITE: return os << "WHITE";
    case BLACK: return os << "BLACK";
    // NULL_COLOR ends up here and throws, whereas NULL_KIND has a printable name.
    default: break;
  }
  throw std::string("Failure in operator<< (Color c)");
}

std::ostream& operator<<(std::ostream& os, Kind k) {
  switch (k) {
    case PAWN: return os << "PAWN";
    case ROOK: return os << "ROOK";
    case KNIGHT: return os << "KNIGHT";
    case BISHOP: return os << "BISHOP";
    case QUEEN: return os << "QUEEN";
    case KING: return os << "KING";
    case NULL_KIND: return os << "NULL_KIND";
  }
  throw std::string("Failure in operator<< (Kind k)");
}

int32_t to_int(const std::string& s) {
  // Like strtol in base 10: optional blanks, an optional sign, then digits.
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  // Only one sign is skipped, so "--5" stops at the second and gives 0.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long long v = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    v = v * 10 + (s[i] - '0');
    // Holding v at 2147483648, one past INT32_MAX, keeps the next v * 10 from overflowing however
    // many digits follow. The extra one lets "-2147483648" come out exact, while the same digits
    // unsigned are cut to 2147483647 below.
    if (v > INT32_MAX) v = INT32_MAX + 1LL;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return int32_t(v);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && !defined(__POPCNT__)
// The init call must come first, because this initialiser can run before the processor data is
// otherwise set up.
const bool has_popcount_instruction = (__builtin_cpu_init(), __builtin_cpu_supports("popcnt"));
#elif defined(__POPCNT__)
const bool has_popcount_instruction = true;
#else
const bool has_popcount_instruction = false;
#endif

// The Modern evaluation's weights, middle game and endgame, in the order
// of the term list in modern_params.h.  Written by bench/tune_bench.
// Hand-set starting values, before any fit.
#include "modern_params.h"

// clang-format off
const Weight modern_weights[MODERN_WEIGHT_COUNT] = {
  // MATERIAL: by kind: pawn, rook, knight, bishop, queen
  S(  80,  100), S( 460,  520), S( 320,  300), S( 330,  320), S( 920,  960),
  // PSQ_PAWN: pawn by square
  S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0),
  S(   0,    0), S(   0,    0), S(   0,    0), S(  -6,    0), S(  -6,    0), S(   0,    0), S(   0,    0), S(   0,    0),
  S(   3,    6), S(   3,    6), S(   8,    6), S(  13,    6), S(  13,    6), S(   8,    6), S(   3,    6), S(   3,    6),
  S(   6,   12), S(   6,   12), S(  11,   12), S(  16,   12), S(  16,   12), S(  11,   12), S(   6,   12), S(   6,   12),
  S(   9,   18), S(   9,   18), S(  14,   18), S(  19,   18), S(  19,   18), S(  14,   18), S(   9,   18), S(   9,   18),
  S(  12,   24), S(  12,   24), S(  12,   24), S(  12,   24), S(  12,   24), S(  12,   24), S(  12,   24), S(  12,   24),
  S(  15,   30), S(  15,   30), S(  15,   30), S(  15,   30), S(  15,   30), S(  15,   30), S(  15,   30), S(  15,   30),
  S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0),
  // PSQ_ROOK: rook by square
  S(   0,    0), S(   0,    0), S(   0,    0), S(   5,    0), S(   5,    0), S(   0,    0), S(   0,    0), S(   0,    0),
  S(   0,    0), S(   0,    0), S(   0,    0), S(   5,    0), S(   5,    0), S(   0,    0), S(   0,    0), S(   0,    0),
  S(   0,    0), S(   0,    0), S(   0,    0), S(   5,    0), S(   5,    0), S(   0,    0), S(   0,    0), S(   0,    0),
  S(   0,    0), S(   0,    0), S(   0,    0), S(   5,    0), S(   5,    0), S(   0,    0), S(   0,    0), S(   0,    0),
  S(   0,    0), S(   0,    0), S(   0,    0), S(   5,    0), S(   5,    0), S(   0,    0), S(   0,    0), S(   0,    0),
  S(   0,    0), S(   0,    0), S(   0,    0), S(   5,    0), S(   5,    0), S(   0,    0), S(   0,    0), S(   0,    0),
  S(  10,   10), S(  10,   10), S(  10,   10), S(  15,   10), S(  15,   10), S(  10,   10), S(  10,   10), S(  10,   10),
  S(   0,    0), S(   0,    0), S(   0,    0), S(   5,    0), S(   5,    0), S(   0,    0), S(   0,    0), S(   0,    0),
  // PSQ_KNIGHT: knight by square
  S( -34,  -24), S( -30,  -20), S( -26,  -16), S( -22,  -12), S( -22,  -12), S( -26,  -16), S( -30,  -20), S( -34,  -24),
  S( -20,  -20), S( -16,  -16), S( -12,  -12), S(  -8,   -8), S(  -8,   -8), S( -12,  -12), S( -16,  -16), S( -20,  -20),
  S( -16,  -16), S( -12,  -12), S(  -8,   -8), S(  -4,   -4), S(  -4,   -4), S(  -8,   -8), S( -12,  -12), S( -16,  -16),
  S( -12,  -12), S(  -8,   -8), S(  -4,   -4), S(   0,    0), S(   0,    0), S(  -4,   -4), S(  -8,   -8), S( -12,  -12),
  S( -12,  -12), S(  -8,   -8), S(  -4,   -4), S(   0,    0), S(   0,    0), S(  -4,   -4), S(  -8,   -8), S( -12,  -12),
  S( -16,  -16), S( -12,  -12), S(  -8,   -8), S(  -4,   -4), S(  -4,   -4), S(  -8,   -8), S( -12,  -12), S( -16,  -16),
  S( -20,  -20), S( -16,  -16), S( -12,  -12), S(  -8,   -8), S(  -8,   -8), S( -12,  -12), S( -16,  -16), S( -20,  -20),
  S( -24,  -24), S( -20,  -20), S( -16,  -16), S( -12,  -12), S( -12,  -12), S( -16,  -16), S( -20,  -20), S( -24,  -24),
  // PSQ_BISHOP: bishop by square
  S( -12,  -18), S( -10,  -15), S(  -8,  -12), S(  -6,   -9), S(  -6,   -9), S(  -8,  -12), S( -10,  -15), S( -12,  -18),
  S( -10,  -15), S(  -8,  -12), S(  -6,   -9), S(  -4,   -6), S(  -4,   -6), S(  -6,   -9), S(  -8,  -12), S( -10,  -15),
  S(  -8,  -12), S(  -6,   -9), S(  -4,   -6), S(  -2,   -3), S(  -2,   -3), S(  -4,   -6), S(  -6,   -9), S(  -8,  -12),
  S(  -6,   -9), S(  -4,   -6), S(  -2,   -3), S(   0,    0), S(   0,    0), S(  -2,   -3), S(  -4,   -6), S(  -6,   -9),
  S(  -6,   -9), S(  -4,   -6), S(  -2,   -3), S(   0,    0), S(   0,    0), S(  -2,   -3), S(  -4,   -6), S(  -6,   -9),
  S(  -8,  -12), S(  -6,   -9), S(  -4,   -6), S(  -2,   -3), S(  -2,   -3), S(  -4,   -6), S(  -6,   -9), S(  -8,  -12),
  S( -10,  -15), S(  -8,  -12), S(  -6,   -9), S(  -4,   -6), S(  -4,   -6), S(  -6,   -9), S(  -8,  -12), S( -10,  -15),
  S( -12,  -18), S( -10,  -15), S(  -8,  -12), S(  -6,   -9), S(  -6,   -9), S(  -8,  -12), S( -10,  -15), S( -12,  -18),
  // PSQ_QUEEN: queen by square
  S(  -6,  -18), S(  -5,  -15), S(  -4,  -12), S(  -3,   -9), S(  -3,   -9), S(  -4,  -12), S(  -5,  -15), S(  -6,  -18),
  S(  -5,  -15), S(  -4,  -12), S(  -3,   -9), S(  -2,   -6), S(  -2,   -6), S(  -3,   -9), S(  -4,  -12), S(  -5,  -15),
  S(  -4,  -12), S(  -3,   -9), S(  -2,   -6), S(  -1,   -3), S(  -1,   -3), S(  -2,   -6), S(  -3,   -9), S(  -4,  -12),
  S(  -3,   -9), S(  -2,   -6), S(  -1,   -3), S(   0,    0), S(   0,    0), S(  -1,   -3), S(  -2,   -6), S(  -3,   -9),
  S(  -3,   -9), S(  -2,   -6), S(  -1,   -3), S(   0,    0), S(   0,    0), S(  -1,   -3), S(  -2,   -6), S(  -3,   -9),
  S(  -4,  -12), S(  -3,   -9), S(  -2,   -6), S(  -1,   -3), S(  -1,   -3), S(  -2,   -6), S(  -3,   -9), S(  -4,  -12),
  S(  -5,  -15), S(  -4,  -12), S(  -3,   -9), S(  -2,   -6), S(  -2,   -6), S(  -3,   -9), S(  -4,  -12), S(  -5,  -15),
  S(  -6,  -18), S(  -5,  -15), S(  -4,  -12), S(  -3,   -9), S(  -3,   -9), S(  -4,  -12), S(  -5,  -15), S(  -6,  -18),
  // PSQ_KING: king by square
  S(  10,  -48), S(  20,  -40), S(  10,  -32), S(   0,  -24), S(   0,  -24), S(  10,  -32), S(  20,  -40), S(  10,  -48),
  S( -10,  -40), S( -10,  -32), S( -10,  -24), S( -10,  -16), S( -10,  -16), S( -10,  -24), S( -10,  -32), S( -10,  -40),
  S( -40,  -32), S( -40,  -24), S( -40,  -16), S( -40,   -8), S( -40,   -8), S( -40,  -16), S( -40,  -24), S( -40,  -32),
  S( -45,  -24), S( -45,  -16), S( -45,   -8), S( -45,    0), S( -45,    0), S( -45,   -8), S( -45,  -16), S( -45,  -24),
  S( -50,  -24), S( -50,  -16), S( -50,   -8), S( -50,    0), S( -50,    0), S( -50,   -8), S( -50,  -16), S( -50,  -24),
  S( -55,  -32), S( -55,  -24), S( -55,  -16), S( -55,   -8), S( -55,   -8), S( -55,  -16), S( -55,  -24), S( -55,  -32),
  S( -60,  -40), S( -60,  -32), S( -60,  -24), S( -60,  -16), S( -60,  -16), S( -60,  -24), S( -60,  -32), S( -60,  -40),
  S( -65,  -48), S( -65,  -40), S( -65,  -32), S( -65,  -24), S( -65,  -24), S( -65,  -32), S( -65,  -40), S( -65,  -48),
  // MOBILITY_KNIGHT: knight by safe squares
  S( -16,  -16), S( -12,  -12), S(  -8,   -8), S(  -4,   -4), S(   0,    0), S(   4,    4), S(   8,    8), S(  12,   12),
  S(  16,   16),
  // MOBILITY_BISHOP: bishop by safe squares
  S( -24,  -30), S( -20,  -25), S( -16,  -20), S( -12,  -15), S(  -8,  -10), S(  -4,   -5), S(   0,    0), S(   4,    5),
  S(   8,   10), S(  12,   15), S(  16,   20), S(  20,   25), S(  24,   30), S(  28,   35),
  // MOBILITY_ROOK: rook by safe squares
  S( -12,  -24), S( -10,  -20), S(  -8,  -16), S(  -6,  -12), S(  -4,   -8), S(  -2,   -4), S(   0,    0), S(   2,    4),
  S(   4,    8), S(   6,   12), S(   8,   16), S(  10,   20), S(  12,   24), S(  14,   28), S(  16,   32),
  // MOBILITY_QUEEN: queen by safe squares
  S( -12,  -24), S( -11,  -22), S( -10,  -20), S(  -9,  -18), S(  -8,  -16), S(  -7,  -14), S(  -6,  -12), S(  -5,  -10),
  S(  -4,   -8), S(  -3,   -6), S(  -2,   -4), S(  -1,   -2), S(   0,    0), S(   1,    2), S(   2,    4), S(   3,    6),
  S(   4,    8), S(   5,   10), S(   6,   12), S(   7,   14), S(   8,   16), S(   9,   18), S(  10,   20), S(  11,   22),
  S(  12,   24), S(  13,   26), S(  14,   28), S(  15,   30),
  // DOUBLED: a pawn with an own pawn in front on its file
  S( -10,  -20),
  // ISOLATED: isolated pawn: opposed, unopposed
  S( -10,  -10), S( -15,  -15),
  // BACKWARD: backward pawn: opposed, unopposed
  S(  -8,   -8), S( -12,  -12),
  // SUPPORTED: pawn defended by a pawn, by rank
  S(   0,    0), S(   3,    3), S(   6,    6), S(   9,    9), S(  12,   12), S(  15,   15), S(  18,   18), S(   0,    0),
  // PHALANX: pawn beside an own pawn on its rank, by rank
  S(   0,    0), S(   4,    4), S(   8,    8), S(  12,   12), S(  16,   16), S(  20,   20), S(  24,   24), S(   0,    0),
  // PASSED: passed pawn by rank
  S(   0,    0), S(   5,   10), S(   5,   15), S(  10,   25), S(  20,   45), S(  35,   75), S(  60,  120), S(   0,    0),
  // PASSED_BLOCKED: passed pawn whose stop square holds a piece, by rank
  S(   0,    0), S(   0,   -5), S(   0,  -10), S(   0,  -15), S(   0,  -20), S(   0,  -25), S(   0,  -30), S(   0,    0),
  // PASSED_FREE: passed pawn whose path is empty and unattacked, by rank
  S(   0,    0), S(   0,    0), S(   1,    2), S(   2,    5), S(   5,   10), S(  10,   20), S(  18,   35), S(   0,    0),
  // PASSED_OWN_KING: own king's distance to the stop square, times this, by rank
  S(   0,    0), S(   0,    0), S(   0,   -1), S(   0,   -2), S(   0,   -3), S(   0,   -4), S(   0,   -5), S(   0,    0),
  // PASSED_ENEMY_KING: enemy king's distance to the stop square, times this, by rank
  S(   0,    0), S(   0,    0), S(   0,    2), S(   0,    4), S(   0,    6), S(   0,    8), S(   0,   10), S(   0,    0),
  // SHELTER: per file at the king: nearest own pawn in front by rank (0 none)
  S( -20,    0), S(  15,    0), S(  10,    0), S(   3,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0),
  // STORM: per file at the king: nearest enemy pawn in front by rank (0 none)
  S(   0,    0), S(   0,    0), S(  -5,    0), S( -15,    0), S(  -8,    0), S(  -3,    0), S(   0,    0), S(   0,    0),
  // KING_ATTACK: king-zone squares attacked by kind: rook, knight, bishop, queen
  S(   7,    0), S(   6,    0), S(   5,    0), S(   8,    0),
  // KING_ATTACKERS: pieces attacking the king zone: 0 .. 7 or more
  S(   0,    0), S(   0,    0), S(  10,    0), S(  30,    0), S(  60,    0), S(  90,    0), S( 120,    0), S( 150,    0),
  // SAFE_CHECK: safe checking squares by kind: rook, knight, bishop, queen
  S(  30,    5), S(  25,    5), S(  15,    5), S(  25,    5),
  // KING_ZONE_WEAK: king-zone squares attacked and defended by the king alone or none
  S(   5,    0),
  // THREAT_BY_PAWN: pieces attacked by a pawn, by kind: rook, knight, bishop, queen
  S(  50,   40), S(  45,   35), S(  45,   35), S(  50,   40),
  // THREAT_BY_MINOR: by kind, attacked by a minor: majors, or undefended others
  S(   5,   15), S(  40,   30), S(  20,   20), S(  20,   20), S(  45,   40),
  // THREAT_BY_ROOK: by kind, attacked by a rook: queens, or undefended others
  S(   3,   12), S(  15,   15), S(  20,   20), S(  20,   20), S(  40,   30),
  // THREAT_BY_KING: undefended piece or pawn attacked by the king
  S(  10,   25),
  // HANGING: piece attacked and not defended
  S(  20,   15),
  // PUSH_THREAT: piece a safe pawn push would attack
  S(  15,   12),
  // ROOK_OPEN: rook on a file without pawns
  S(  25,    8),
  // ROOK_HALF_OPEN: rook on a file without own pawns
  S(  10,    5),
  // QUEEN_OPEN: queen on a file without pawns
  S(   3,    3),
  // QUEEN_HALF_OPEN: queen on a file without own pawns
  S(   2,    2),
  // ROOK_SEVENTH: rook on the 7th with the enemy king on the 8th or pawns on the 7th
  S(  10,   20),
  // BISHOP_PAIR: bishops on both square colours
  S(  30,   50),
  // BAD_BISHOP: per bishop, own pawns on its square colour
  S(  -2,   -4),
  // KNIGHT_OUTPOST: knight on an outpost: unsupported, supported by a pawn
  S(  10,    5), S(  25,   12),
  // BISHOP_OUTPOST: bishop on an outpost: unsupported, supported by a pawn
  S(   8,    3), S(  15,    6),
  // IMBALANCE: knights x (pawns - 5), rooks x (pawns - 5), two rooks, minors for a rook
  S(   2,    2), S(  -2,   -2), S( -10,  -10), S(  20,   10),
  // TEMPO: the side to move
  S(  15,    5),
};
// clang-format on

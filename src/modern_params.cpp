// The Modern evaluation's weights, middle game and endgame, in the order
// of the term list in modern_params.h.  Written by bench/tune_bench.
// Fitted to 2656850 positions of self-play games (bench/datagen), 1000 epochs, l2 1e-10:
// mean squared error 0.127625 before, 0.120612 after (held out: 0.127524, 0.120683), K 1.1002.
#include "modern_params.h"

// clang-format off
const Weight modern_weights[MODERN_WEIGHT_COUNT] = {
  // MATERIAL: by kind: pawn, rook, knight, bishop, queen
  S(  14,  129), S( 267,  770), S( 231,  414), S( 256,  444), S( 837, 1325),
  // PSQ_PAWN: pawn by square
  S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0),
  S(  -9,   12), S(  15,    5), S(   3,   10), S(  -1,   15), S(  -8,   32), S(   7,   21), S(  26,    7), S(  -4,    9),
  S(  -9,    5), S( -11,    5), S(  -1,    7), S(  -2,   -1), S(   8,    0), S(  -4,   11), S(  15,   -5), S( -11,    5),
  S( -13,   22), S( -13,   14), S(  -7,    5), S(  17,  -10), S(   5,   -6), S(   1,    7), S( -18,   15), S( -22,   18),
  S(  -1,   17), S(   1,   13), S(   6,    2), S(  12,  -13), S(   0,   -5), S(  -1,   -2), S(   2,    0), S( -12,   17),
  S(  37,   29), S(   9,   28), S(   7,   46), S(  10,   36), S(   7,   34), S(   7,   30), S(  18,   42), S(  16,   39),
  S(  25,   16), S(  12,   49), S(  35,   38), S(  33,   45), S(  12,   11), S(  37,   19), S(   4,   46), S(  12,   30),
  S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0),
  // PSQ_ROOK: rook by square
  S( -21,  -11), S( -16,   -4), S(   1,  -13), S(  13,  -24), S(  12,  -28), S(   6,  -12), S( -10,  -15), S( -12,  -20),
  S( -25,   -2), S( -12,   -5), S(  -2,   -4), S( -11,  -10), S(   8,  -16), S(   5,  -18), S(   0,  -15), S( -16,  -15),
  S( -39,    1), S( -23,    4), S( -22,    7), S( -35,    4), S( -12,   -4), S( -13,    3), S(   3,    0), S(  -7,  -20),
  S( -24,   21), S( -25,   20), S( -10,   19), S( -13,    8), S(  -4,    4), S(  11,   -1), S(   2,   10), S( -11,    7),
  S( -15,   28), S( -12,   25), S(  12,   16), S( -13,   17), S(  18,    5), S(  20,    9), S(  10,   16), S(  -4,   22),
  S( -12,   21), S(  -8,   23), S(  -3,   28), S(  20,    5), S(  26,   -1), S(  23,    3), S(  26,    3), S(  12,   17),
  S( -16,   14), S( -16,    2), S(  17,   -7), S(  34,   -8), S(   4,    4), S(  49,  -19), S(  -8,   -2), S(   5,    2),
  S(   8,   36), S(  18,   27), S( -13,   38), S(  10,   36), S(   1,   34), S(  21,   17), S(  -8,   30), S(  60,   24),
  // PSQ_KNIGHT: knight by square
  S( -55,  -19), S( -21,  -28), S(  -5,  -32), S( -34,  -15), S(  -5,  -27), S( -29,  -23), S( -12,  -22), S( -24,   -9),
  S( -42,  -24), S(   6,  -16), S(   9,  -45), S( -12,  -13), S(  -4,  -14), S(   0,  -21), S(   9,  -33), S( -29,  -38),
  S( -31,  -31), S(   1,  -30), S( -16,   -6), S(  -7,    8), S(   5,   -5), S(   6,  -18), S(  14,  -26), S(  -9,  -25),
  S( -12,    3), S(  -5,  -10), S(   6,   11), S(  16,   11), S(   7,   23), S(  13,   19), S(  14,    2), S(   5,   12),
  S( -10,   -6), S(  -3,   -1), S( -19,   37), S(  14,   24), S(   7,   33), S(  19,    6), S(  -2,   10), S(  10,  -13),
  S( -37,   -8), S( -12,    7), S( -28,   16), S(  -7,   25), S(  15,    8), S(  -7,    9), S( -22,   -4), S(  -9,    1),
  S( -36,  -27), S( -48,  -17), S( -17,   -5), S(  -4,    9), S(  11,  -10), S( -10,  -13), S( -25,  -27), S( -55,  -23),
  S( -83,  -71), S( -47,  -20), S( -77,  -14), S( -48,   -2), S( -32,  -18), S( -81,  -14), S(   2,  -39), S( -63,  -66),
  // PSQ_BISHOP: bishop by square
  S( -26,  -21), S( -22,  -27), S(  -8,  -25), S(  -9,  -14), S(  -7,  -28), S( -24,   -9), S(   9,  -57), S(  24,  -23),
  S(   8,  -34), S(   6,  -27), S(  -5,    3), S( -10,  -16), S(  -2,  -12), S(  18,  -31), S(  13,  -27), S(  22,  -47),
  S( -11,  -22), S(  19,    2), S(   4,   -6), S(  -3,    8), S(  -1,    0), S(   5,    2), S(  11,  -22), S(   0,  -10),
  S( -34,    1), S( -16,   -9), S(   6,   24), S(  17,   11), S(  18,    4), S(   6,    4), S(  -2,   15), S(  -2,  -30),
  S( -13,  -28), S(   5,    3), S(   5,   -7), S(  14,   23), S(   2,   25), S(  21,   -5), S(   8,   -1), S( -29,    6),
  S( -18,   12), S( -19,  -12), S(  -3,   -1), S(  12,   -4), S(  17,    0), S(   1,   20), S( -21,   -7), S( -16,   -1),
  S( -19,  -33), S( -33,   -2), S( -23,  -18), S(   0,    7), S(  -6,    5), S( -25,   24), S( -44,   10), S( -12,  -24),
  S( -22,   -7), S( -36,  -25), S( -29,    7), S( -49,   -1), S( -45,   25), S( -51,    2), S( -36,    8), S( -11,  -26),
  // PSQ_QUEEN: queen by square
  S( -30,  -55), S(  -5,  -56), S( -22,  -38), S( -11,  -39), S(  -4,  -51), S( -14,  -54), S(   9,  -65), S( -18,  -22),
  S( -21,  -16), S( -13,  -49), S(  -8,  -36), S(  -4,  -21), S(  -1,  -31), S(   1,  -47), S(  -2,  -67), S( -14,  -28),
  S( -24,  -38), S(  -8,    6), S( -24,   30), S( -13,   -6), S(  -3,   -8), S(  -7,   11), S(   9,  -16), S(  -6,  -21),
  S( -12,  -10), S(   2,  -18), S(  -3,   15), S(  -5,   31), S(   5,   20), S(   4,   -1), S(   8,   10), S( -12,   14),
  S( -14,   -3), S( -21,   36), S(  -4,   18), S(  -7,   46), S(  -5,   38), S(  15,   -3), S( -21,   66), S(   0,   17),
  S(   1,   -7), S( -16,   13), S( -26,   47), S(   5,   25), S(  -3,   30), S(  11,   14), S(   2,   19), S(  21,  -11),
  S( -27,    5), S( -28,    6), S(  -7,   36), S( -15,   25), S(  10,   16), S(  19,   39), S(  22,    5), S(  11,   -3),
  S(  -4,  -31), S(   6,   -2), S(  10,  -10), S(   6,    3), S(  25,   18), S(  14,   -9), S(   8,   11), S( -14,   -6),
  // PSQ_KING: king by square
  S( -42,  -71), S(  12,  -66), S(  -8,  -56), S( -50,  -66), S(  -5,  -78), S( -48,  -55), S(   8,  -81), S(   9, -104),
  S(   9,  -72), S(   9,  -55), S(  -2,  -39), S( -32,  -44), S( -29,  -42), S( -15,  -48), S(   8,  -61), S(  -3,  -65),
  S( -34,  -43), S(  -4,  -39), S( -62,  -23), S( -32,  -29), S( -55,  -29), S( -44,  -24), S( -28,  -36), S( -36,  -36),
  S( -78,  -54), S( -57,  -28), S( -49,  -15), S( -77,  -15), S( -65,  -10), S( -34,  -12), S( -77,  -18), S(-107,  -30),
  S( -10,  -28), S( -15,   -4), S( -65,   -7), S( -14,   -2), S( -41,   12), S( -46,   -3), S(  -6,  -13), S( -70,  -36),
  S( -36,   -9), S( -49,   34), S( -34,   11), S( -55,   20), S( -50,   25), S( -57,   25), S( -34,   31), S( -64,   -4),
  S( -49,  -23), S( -46,   32), S( -17,   29), S( -42,   -2), S( -56,   19), S( -30,   42), S( -60,   41), S( -45,  -29),
  S( -68,  -35), S( -64,  -47), S( -66,  -62), S( -64,   -9), S( -59,  -13), S( -66,  -28), S( -62,   -3), S( -61,  -53),
  // MOBILITY_KNIGHT: knight by safe squares
  S( -58,  -74), S( -39,  -28), S( -24,    5), S( -14,   17), S(  -4,   33), S(   1,   43), S(   6,   47), S(   6,   44),
  S(  14,   37),
  // MOBILITY_BISHOP: bishop by safe squares
  S( -57,  -60), S( -40,  -29), S( -19,   -7), S( -14,    3), S(  -9,   22), S(  -1,   22), S(   0,   29), S(   4,   28),
  S(   1,   35), S(   4,   30), S(  13,   26), S(  20,   22), S(  -1,   26), S(  39,   15),
  // MOBILITY_ROOK: rook by safe squares
  S(-118, -121), S( -43,  -36), S( -18,   -9), S( -18,   13), S(  -9,   20), S(  -7,   26), S(  -4,   34), S(  -1,   38),
  S(   3,   45), S(   5,   47), S(   6,   53), S(  10,   57), S(  15,   61), S(  31,   50), S(  15,   61),
  // MOBILITY_QUEEN: queen by safe squares
  S( -14,  -24), S( -38,  -25), S( -34,  -28), S( -35,  -36), S( -29,  -42), S( -26,  -13), S( -19,    8), S( -20,   23),
  S( -13,   24), S( -12,   39), S(  -9,   48), S(  -7,   50), S(  -6,   60), S(   4,   44), S(   6,   46), S(   7,   47),
  S(   9,   42), S(  18,   37), S(   7,   56), S(  20,   22), S(  19,   27), S(  29,   17), S(  45,    8), S(  30,   -9),
  S(   3,    8), S(   7,   -5), S(   9,    9), S(   8,   19),
  // DOUBLED: a pawn with an own pawn in front on its file
  S(  -8,  -17),
  // ISOLATED: isolated pawn: opposed, unopposed
  S(   0,  -10), S(  -5,  -15),
  // BACKWARD: backward pawn: opposed, unopposed
  S(   8,  -12), S(  -5,  -17),
  // SUPPORTED: pawn defended by a pawn, by rank
  S(   0,    0), S(   3,    3), S(   7,   10), S(  11,    8), S(  16,   21), S(  29,   75), S(  96,   90), S(   0,    0),
  // PHALANX: pawn beside an own pawn on its rank, by rank
  S(   0,    0), S(   2,   -6), S(   4,    3), S(   9,    9), S(  13,   39), S(  41,   96), S(  57,  134), S(   0,    0),
  // PASSED: passed pawn by rank
  S(   0,    0), S(  19,   18), S( -22,   45), S( -56,   81), S(   3,   96), S( 153,    4), S( 110,  135), S(   0,    0),
  // PASSED_BLOCKED: passed pawn whose stop square holds a piece, by rank
  S(   0,    0), S(   5,   -6), S(   7,   -4), S( -11,  -17), S(  -3,  -18), S(  -8,  -18), S( -40,  -51), S(   0,    0),
  // PASSED_FREE: passed pawn whose path is empty and unattacked, by rank
  S(   0,    0), S( -66,   54), S( -58,   26), S( -44,   32), S( -27,   38), S(   1,   76), S(  59,  140), S(   0,    0),
  // PASSED_OWN_KING: own king's distance to the stop square, times this, by rank
  S(   0,    0), S(   7,   -3), S(   9,   -9), S(  22,  -20), S(   6,  -19), S( -14,   -5), S(  -5,  -12), S(   0,    0),
  // PASSED_ENEMY_KING: enemy king's distance to the stop square, times this, by rank
  S(   0,    0), S(  -8,    0), S(  -5,    3), S( -10,   15), S( -11,   28), S( -18,   46), S(  -1,   42), S(   0,    0),
  // SHELTER: per file at the king: nearest own pawn in front by rank (0 none)
  S( -18,    5), S(  20,  -14), S(   8,   -4), S(  -2,   -4), S(  -6,   -1), S(  -7,    2), S(  15,   25), S(   0,    0),
  // STORM: per file at the king: nearest enemy pawn in front by rank (0 none)
  S( -14,   -5), S(  16,    2), S( -12,    4), S(  -6,    1), S(  -5,    6), S(   7,   -7), S(   2,    3), S(   0,    0),
  // KING_ATTACK: king-zone squares attacked by kind: rook, knight, bishop, queen
  S(   4,   -1), S(   8,   -1), S(   2,    0), S(   0,   20),
  // KING_ATTACKERS: pieces attacking the king zone: 0 .. 7 or more
  S(  14,    3), S(   8,   -5), S(  17,   -7), S(  29,    9), S(  48,    1), S(  47,   -2), S( 129,    1), S( 150,    0),
  // SAFE_CHECK: safe checking squares by kind: rook, knight, bishop, queen
  S(  66,   -2), S(  41,    5), S(   5,   32), S(  17,   49),
  // KING_ZONE_WEAK: king-zone squares attacked and defended by the king alone or none
  S(  16,   -4),
  // THREAT_BY_PAWN: pieces attacked by a pawn, by kind: rook, knight, bishop, queen
  S(  48,   41), S(  49,   56), S(  46,   83), S(  45,   12),
  // THREAT_BY_MINOR: by kind, attacked by a minor: majors, or undefended others
  S(  10,   30), S(  35,   64), S(  17,   41), S(  -3,   50), S(  29,   71),
  // THREAT_BY_ROOK: by kind, attacked by a rook: queens, or undefended others
  S(  15,   39), S( -13,   44), S(   4,   82), S(   9,   76), S(  54,   52),
  // THREAT_BY_KING: undefended piece or pawn attacked by the king
  S(  21,   56),
  // HANGING: piece attacked and not defended
  S(  19,  -23),
  // PUSH_THREAT: piece a safe pawn push would attack
  S(  14,   18),
  // ROOK_OPEN: rook on a file without pawns
  S(  43,  -12),
  // ROOK_HALF_OPEN: rook on a file without own pawns
  S(  13,   12),
  // QUEEN_OPEN: queen on a file without pawns
  S( -12,   32),
  // QUEEN_HALF_OPEN: queen on a file without own pawns
  S(   4,   13),
  // ROOK_SEVENTH: rook on the 7th with the enemy king on the 8th or pawns on the 7th
  S(   1,   38),
  // BISHOP_PAIR: bishops on both square colours
  S(  16,   55),
  // BAD_BISHOP: per bishop, own pawns on its square colour
  S(   0,   -1),
  // KNIGHT_OUTPOST: knight on an outpost: unsupported, supported by a pawn
  S(  11,  -14), S(  22,    4),
  // BISHOP_OUTPOST: bishop on an outpost: unsupported, supported by a pawn
  S(   5,    2), S(  23,    9),
  // IMBALANCE: knights x (pawns - 5), rooks x (pawns - 5), two rooks, minors for a rook
  S(   4,    9), S(  15,   -8), S(  27,  -35), S(  -8,  -41),
  // TEMPO: the side to move
  S(  14,   13),
};
// clang-format on

// The Modern evaluation's weights, middle game and endgame, in the order
// of the term list in modern_params.h.  Written by bench/tune_bench.
// Fitted to 1998580 positions of self-play games (bench/datagen), 1000 epochs, l2 1e-10:
// mean squared error 0.127748 before, 0.120719 after (held out: 0.127639, 0.120831), K 1.0985.
#include "modern_params.h"

// clang-format off
const Weight modern_weights[MODERN_WEIGHT_COUNT] = {
  // MATERIAL: by kind: pawn, rook, knight, bishop, queen
  S(  13,  130), S( 259,  774), S( 228,  415), S( 249,  447), S( 850, 1324),
  // PSQ_PAWN: pawn by square
  S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0),
  S( -10,   12), S(  17,    3), S(   2,   10), S(   0,   15), S(  -5,   32), S(   9,   16), S(  26,    8), S(  -3,    9),
  S( -10,    7), S( -11,    3), S(  -4,    9), S(  -2,    0), S(   8,   -1), S(  -2,    8), S(  17,   -4), S(  -9,    7),
  S( -15,   24), S( -12,   12), S(  -9,    4), S(  15,   -6), S(   6,   -5), S(   1,    6), S( -18,   17), S( -24,   21),
  S(  -5,   18), S(   5,    9), S(   5,    4), S(  13,  -17), S(   0,   -1), S(  -3,   -3), S(   4,   -3), S( -12,   18),
  S(  40,   23), S(  14,   30), S(   4,   46), S(   9,   37), S(   1,   43), S(   5,   32), S(  22,   34), S(  17,   37),
  S(  26,   14), S(   2,   47), S(  37,   36), S(  33,   47), S(  -2,   24), S(  43,   14), S(   1,   49), S(  22,   25),
  S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0), S(   0,    0),
  // PSQ_ROOK: rook by square
  S( -19,  -12), S( -14,   -5), S(   2,  -12), S(  16,  -26), S(  11,  -25), S(   7,  -10), S( -10,  -13), S( -11,  -21),
  S( -25,   -1), S( -18,    0), S(  -4,   -4), S( -14,   -8), S(   5,  -16), S(   4,  -14), S(   1,  -14), S( -20,  -12),
  S( -43,    4), S( -21,   -1), S( -28,   12), S( -30,    8), S( -11,   -2), S( -13,    6), S(   5,    0), S(  -2,  -29),
  S( -28,   25), S( -15,   17), S(  -9,   18), S( -14,   12), S(   0,   -4), S(  12,    2), S(   0,   12), S( -19,   12),
  S( -18,   31), S( -18,   28), S(  11,   16), S( -10,   18), S(  28,    2), S(  21,    7), S(   3,   20), S(   0,   20),
  S( -23,   28), S( -11,   23), S(  -6,   29), S(  19,    5), S(  32,   -5), S(  18,    7), S(  18,    8), S(  10,   17),
  S( -11,   13), S( -14,    1), S(  17,   -7), S(  21,   -4), S( -16,    6), S(  47,  -18), S(  -8,   -1), S(  -2,    2),
  S(   8,   35), S(  31,   23), S(  -1,   29), S(  22,   28), S(  11,   30), S(  34,    7), S( -10,   23), S(  60,   24),
  // PSQ_KNIGHT: knight by square
  S( -75,  -16), S( -19,  -23), S(  -2,  -31), S( -14,  -29), S(  -3,  -21), S( -15,  -33), S( -10,  -23), S( -32,   -8),
  S( -38,  -37), S(  14,  -15), S(  10,  -39), S( -11,  -12), S(  -2,  -18), S(   3,  -12), S(   7,  -34), S( -24,  -39),
  S( -32,  -27), S(   3,  -31), S( -15,   -8), S( -14,   12), S(   7,   -7), S(   6,  -20), S(  15,  -34), S(  -8,  -25),
  S( -13,    7), S( -12,   -6), S(   6,    9), S(  17,   10), S(   7,   23), S(  11,   22), S(  10,    6), S(   4,   22),
  S(  -6,  -13), S(  -2,    0), S( -24,   43), S(  16,   25), S(   7,   27), S(  18,    9), S(   1,   12), S(  19,  -22),
  S( -47,    5), S( -22,   14), S( -28,   12), S(  -4,   23), S(  10,   18), S(  -4,   14), S( -25,   -2), S(  -4,   -2),
  S( -35,  -17), S( -50,  -15), S( -10,  -12), S( -19,   18), S(   8,  -16), S(   2,  -29), S( -29,  -24), S( -68,  -12),
  S( -80,  -87), S( -24,   -6), S( -71,  -32), S( -47,   -6), S( -42,  -17), S( -85,  -22), S(  -4,  -39), S( -82,  -57),
  // PSQ_BISHOP: bishop by square
  S( -31,  -15), S( -30,  -33), S(  -9,  -21), S(  -1,  -14), S( -14,  -25), S( -23,   -8), S(  10,  -59), S(  31,  -20),
  S(  20,  -41), S(   5,  -25), S(   6,   -1), S( -11,  -17), S(  -1,  -16), S(  18,  -29), S(  11,  -29), S(  33,  -50),
  S( -12,  -16), S(  14,    4), S(  -2,   -5), S(  -6,    8), S(  -1,    2), S(   6,   -2), S(  11,  -24), S(   5,  -15),
  S( -25,  -10), S( -14,    1), S(   9,   24), S(  17,   16), S(  17,    7), S(   3,    6), S(  -6,   12), S(   2,  -22),
  S( -16,  -22), S(   5,    3), S(   7,   -1), S(  13,   24), S(  -1,   24), S(  28,   -5), S(   8,    1), S( -33,   11),
  S( -15,   -1), S( -23,  -21), S(  -4,   -1), S(  22,   -8), S(   9,    4), S(   0,   17), S( -15,  -15), S( -18,   11),
  S( -18,  -32), S( -36,   -5), S( -21,  -13), S(   9,    2), S(  -3,    9), S( -22,    7), S( -49,   18), S(  -7,  -28),
  S( -31,   -9), S( -40,  -18), S( -20,    5), S( -53,   12), S( -53,   30), S( -35,   -6), S( -70,    1), S( -21,  -27),
  // PSQ_QUEEN: queen by square
  S( -33,  -44), S(   4,  -69), S( -20,  -40), S( -10,  -35), S(  -1,  -57), S( -10,  -53), S(   4,  -57), S(  -9,  -23),
  S( -26,  -11), S( -10,  -36), S(  -7,  -38), S(  -2,  -27), S(   1,  -37), S(   6,  -58), S(   5,  -71), S( -24,  -24),
  S( -22,  -38), S(  -9,   13), S( -21,   27), S( -15,   -4), S(  -1,  -15), S(  -7,   14), S(  11,  -25), S(  -1,  -30),
  S( -11,  -17), S(   1,  -15), S(  -8,   20), S(  -7,   33), S(   8,   11), S(  -3,   14), S(   9,    5), S( -11,   21),
  S( -22,   18), S( -29,   36), S(  -5,   16), S(  -7,   50), S( -12,   40), S(  14,   -6), S( -24,   63), S(   1,   17),
  S(  -1,   -2), S( -21,   20), S( -32,   64), S(  11,   31), S(  -4,   40), S(  11,    5), S(   4,   -7), S(  23,  -27),
  S( -22,  -20), S( -32,    4), S(  -5,   41), S( -16,   15), S(  16,    9), S(  20,   36), S(  29,    8), S(   5,   -4),
  S(   0,  -21), S(  17,  -12), S(  -3,  -13), S(  -5,   12), S(  32,   16), S(  22,    2), S(  10,   17), S( -21,   12),
  // PSQ_KING: king by square
  S( -37,  -71), S(  10,  -61), S(  -6,  -55), S( -47,  -66), S(  -1,  -80), S( -45,  -57), S(  15,  -83), S(  10, -105),
  S(  19,  -65), S(  21,  -56), S(  -3,  -37), S( -26,  -46), S( -28,  -38), S( -12,  -47), S(   9,  -58), S(   4,  -70),
  S( -27,  -43), S(  -8,  -37), S( -62,  -22), S( -29,  -30), S( -56,  -28), S( -39,  -26), S( -30,  -36), S( -29,  -37),
  S( -86,  -52), S( -64,  -25), S( -47,  -17), S( -80,  -18), S( -61,  -10), S( -47,  -11), S( -80,  -16), S(-106,  -29),
  S( -11,  -27), S( -15,  -12), S( -70,  -12), S( -24,   -5), S( -45,    9), S( -41,    2), S(  -5,  -15), S( -72,  -42),
  S( -46,  -10), S( -43,   32), S( -35,   11), S( -55,   22), S( -39,   27), S( -71,   23), S( -33,   32), S( -60,   -6),
  S( -46,  -13), S( -50,   30), S( -31,   24), S( -52,   -8), S( -60,   22), S( -38,   33), S( -62,   41), S( -39,  -22),
  S( -68,  -35), S( -65,  -39), S( -67,  -58), S( -65,  -13), S( -61,  -17), S( -63,  -32), S( -57,    9), S( -64,  -57),
  // MOBILITY_KNIGHT: knight by safe squares
  S( -60,  -88), S( -40,  -29), S( -24,    0), S( -14,   19), S(  -5,   37), S(   0,   44), S(   6,   51), S(   7,   47),
  S(  15,   43),
  // MOBILITY_BISHOP: bishop by safe squares
  S( -59,  -55), S( -41,  -31), S( -21,   -5), S( -15,    3), S(  -9,   20), S(  -3,   22), S(  -2,   30), S(   2,   28),
  S(   0,   34), S(   3,   29), S(  12,   23), S(  19,   24), S(   2,   28), S(  44,   15),
  // MOBILITY_ROOK: rook by safe squares
  S(-120, -112), S( -44,  -37), S( -18,  -12), S( -19,   12), S(  -9,   18), S(  -8,   25), S(  -3,   32), S(   0,   37),
  S(   2,   45), S(   4,   48), S(   3,   54), S(  12,   55), S(  15,   61), S(  28,   54), S(  15,   62),
  // MOBILITY_QUEEN: queen by safe squares
  S( -15,  -24), S( -44,  -31), S( -30,  -19), S( -31,  -34), S( -27,  -35), S( -24,  -12), S( -17,    5), S( -19,   18),
  S( -13,   25), S( -13,   42), S(  -9,   44), S(  -9,   57), S(  -7,   61), S(   5,   45), S(   5,   52), S(   4,   54),
  S(  12,   36), S(  14,   41), S(  12,   46), S(  21,   21), S(  24,   29), S(  19,   15), S(  58,    0), S(  38,   -2),
  S(   2,   -1), S(   2,   -7), S(   8,   14), S(   2,   14),
  // DOUBLED: a pawn with an own pawn in front on its file
  S(  -6,  -21),
  // ISOLATED: isolated pawn: opposed, unopposed
  S(   0,  -10), S(  -5,  -14),
  // BACKWARD: backward pawn: opposed, unopposed
  S(   9,  -12), S(  -5,  -20),
  // SUPPORTED: pawn defended by a pawn, by rank
  S(   0,    0), S(   3,    3), S(   6,   12), S(  12,    7), S(  16,   23), S(  30,   78), S(  94,   84), S(   0,    0),
  // PHALANX: pawn beside an own pawn on its rank, by rank
  S(   0,    0), S(   2,   -6), S(   4,    2), S(  10,    7), S(  15,   38), S(  40,   96), S(  59,  142), S(   0,    0),
  // PASSED: passed pawn by rank
  S(   0,    0), S(   9,   23), S( -15,   41), S( -47,   79), S(  -8,   94), S( 149,   -4), S( 103,  136), S(   0,    0),
  // PASSED_BLOCKED: passed pawn whose stop square holds a piece, by rank
  S(   0,    0), S(  11,   -6), S(   8,   -6), S( -10,  -17), S(   1,  -21), S( -12,  -17), S( -50,  -48), S(   0,    0),
  // PASSED_FREE: passed pawn whose path is empty and unattacked, by rank
  S(   0,    0), S( -78,   55), S( -66,   27), S( -52,   33), S( -38,   37), S(   8,   76), S(  64,  142), S(   0,    0),
  // PASSED_OWN_KING: own king's distance to the stop square, times this, by rank
  S(   0,    0), S(   8,   -4), S(   7,   -8), S(  22,  -20), S(   5,  -17), S( -14,   -4), S(  -3,  -13), S(   0,    0),
  // PASSED_ENEMY_KING: enemy king's distance to the stop square, times this, by rank
  S(   0,    0), S(  -7,   -1), S(  -5,    2), S( -12,   15), S(  -8,   27), S( -18,   46), S(  -2,   44), S(   0,    0),
  // SHELTER: per file at the king: nearest own pawn in front by rank (0 none)
  S( -19,    7), S(  19,  -12), S(   7,   -5), S(  -3,   -5), S(  -5,   -1), S(  -8,    3), S(  24,   19), S(   0,    0),
  // STORM: per file at the king: nearest enemy pawn in front by rank (0 none)
  S( -14,   -5), S(  16,   -5), S( -10,    3), S(  -6,    3), S(  -4,    7), S(   6,   -6), S(   2,    4), S(   0,    0),
  // KING_ATTACK: king-zone squares attacked by kind: rook, knight, bishop, queen
  S(   4,   -1), S(   7,   -2), S(   3,    0), S(   1,   20),
  // KING_ATTACKERS: pieces attacking the king zone: 0 .. 7 or more
  S(  14,    5), S(   8,   -4), S(  17,   -7), S(  30,    7), S(  45,    5), S(  49,   -7), S( 129,    2), S( 150,    0),
  // SAFE_CHECK: safe checking squares by kind: rook, knight, bishop, queen
  S(  67,   -2), S(  41,    4), S(   6,   31), S(  16,   50),
  // KING_ZONE_WEAK: king-zone squares attacked and defended by the king alone or none
  S(  15,   -3),
  // THREAT_BY_PAWN: pieces attacked by a pawn, by kind: rook, knight, bishop, queen
  S(  42,   48), S(  49,   54), S(  43,   86), S(  47,   13),
  // THREAT_BY_MINOR: by kind, attacked by a minor: majors, or undefended others
  S(   9,   31), S(  32,   69), S(  16,   41), S(  -6,   49), S(  28,   84),
  // THREAT_BY_ROOK: by kind, attacked by a rook: queens, or undefended others
  S(  15,   39), S(  -4,   40), S(   4,   81), S(   9,   74), S(  54,   50),
  // THREAT_BY_KING: undefended piece or pawn attacked by the king
  S(  19,   55),
  // HANGING: piece attacked and not defended
  S(  20,  -22),
  // PUSH_THREAT: piece a safe pawn push would attack
  S(  13,   19),
  // ROOK_OPEN: rook on a file without pawns
  S(  42,  -14),
  // ROOK_HALF_OPEN: rook on a file without own pawns
  S(  11,   11),
  // QUEEN_OPEN: queen on a file without pawns
  S( -11,   29),
  // QUEEN_HALF_OPEN: queen on a file without own pawns
  S(   4,   17),
  // ROOK_SEVENTH: rook on the 7th with the enemy king on the 8th or pawns on the 7th
  S(   4,   35),
  // BISHOP_PAIR: bishops on both square colours
  S(  20,   56),
  // BAD_BISHOP: per bishop, own pawns on its square colour
  S(   0,   -1),
  // KNIGHT_OUTPOST: knight on an outpost: unsupported, supported by a pawn
  S(  12,  -14), S(  26,    2),
  // BISHOP_OUTPOST: bishop on an outpost: unsupported, supported by a pawn
  S(   7,    2), S(  27,   11),
  // IMBALANCE: knights x (pawns - 5), rooks x (pawns - 5), two rooks, minors for a rook
  S(   5,    9), S(  14,   -8), S(  31,  -30), S(  -3,  -39),
  // TEMPO: the side to move
  S(  14,   13),
};
// clang-format on

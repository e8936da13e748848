// The Modern evaluation's weights: one table of middle-game and endgame
// pairs, in the order of the term list below.  The evaluation reads the
// table, its trace counts each entry's use, and the tuner (bench/tune_bench)
// fits the pairs to game results and writes src/modern_params.cpp again.
//
// A term is counted for White minus Black: a weight is good for the side
// that has the feature (a penalty has negative values).  King-safety terms
// are counted for the attacking side.  Tables "by rank" are indexed by the
// rank seen from the pawn's or piece's owner (0 its home rank); tables "by
// square" by the square seen from White (a1 = 0, h8 = 63; Black's pieces
// are mirrored onto White's ranks); mobility tables by the number of safe
// squares; kind-indexed tables in the engine's kind order (pawn, rook,
// knight, bishop, queen) with the kinds that cannot occur left out as the
// comment of the term says.
#ifndef TREVLIN_MODERN_PARAMS_H
#define TREVLIN_MODERN_PARAMS_H

#include <cstdint>
#include <string>

// A weight: its value in the middle game and in the endgame (centipawns).
struct Weight {
  int16_t mg, eg;
};
constexpr Weight S(int mg, int eg) { return Weight{int16_t(mg), int16_t(eg)}; }

// The term list: name, number of entries, what an entry means.  The
// evaluation, its trace and the tuner's writer all go by this list.
#define MODERN_TERMS(X)                                                                       \
  X(MATERIAL, 5, "by kind: pawn, rook, knight, bishop, queen")                                \
  X(PSQ_PAWN, 64, "pawn by square")                                                           \
  X(PSQ_ROOK, 64, "rook by square")                                                           \
  X(PSQ_KNIGHT, 64, "knight by square")                                                       \
  X(PSQ_BISHOP, 64, "bishop by square")                                                       \
  X(PSQ_QUEEN, 64, "queen by square")                                                         \
  X(PSQ_KING, 64, "king by square")                                                           \
  X(MOBILITY_KNIGHT, 9, "knight by safe squares")                                             \
  X(MOBILITY_BISHOP, 14, "bishop by safe squares")                                            \
  X(MOBILITY_ROOK, 15, "rook by safe squares")                                                \
  X(MOBILITY_QUEEN, 28, "queen by safe squares")                                              \
  X(DOUBLED, 1, "a pawn with an own pawn in front on its file")                               \
  X(ISOLATED, 2, "isolated pawn: opposed, unopposed")                                         \
  X(BACKWARD, 2, "backward pawn: opposed, unopposed")                                         \
  X(SUPPORTED, 8, "pawn defended by a pawn, by rank")                                         \
  X(PHALANX, 8, "pawn beside an own pawn on its rank, by rank")                               \
  X(PASSED, 8, "passed pawn by rank")                                                         \
  X(PASSED_BLOCKED, 8, "passed pawn whose stop square holds a piece, by rank")                \
  X(PASSED_FREE, 8, "passed pawn whose path is empty and unattacked, by rank")                \
  X(PASSED_OWN_KING, 8, "own king's distance to the stop square, times this, by rank")        \
  X(PASSED_ENEMY_KING, 8, "enemy king's distance to the stop square, times this, by rank")    \
  X(SHELTER, 8, "per file at the king: nearest own pawn in front by rank (0 none)")           \
  X(STORM, 8, "per file at the king: nearest enemy pawn in front by rank (0 none)")           \
  X(KING_ATTACK, 4, "king-zone squares attacked by kind: rook, knight, bishop, queen")        \
  X(KING_ATTACKERS, 8, "pieces attacking the king zone: 0 .. 7 or more")                      \
  X(SAFE_CHECK, 4, "safe checking squares by kind: rook, knight, bishop, queen")              \
  X(KING_ZONE_WEAK, 1, "king-zone squares attacked and defended by the king alone or none")   \
  X(THREAT_BY_PAWN, 4, "pieces attacked by a pawn, by kind: rook, knight, bishop, queen")     \
  X(THREAT_BY_MINOR, 5, "by kind, attacked by a minor: majors, or undefended others")         \
  X(THREAT_BY_ROOK, 5, "by kind, attacked by a rook: queens, or undefended others")           \
  X(THREAT_BY_KING, 1, "undefended piece or pawn attacked by the king")                       \
  X(HANGING, 1, "piece attacked and not defended")                                            \
  X(PUSH_THREAT, 1, "piece a safe pawn push would attack")                                    \
  X(ROOK_OPEN, 1, "rook on a file without pawns")                                             \
  X(ROOK_HALF_OPEN, 1, "rook on a file without own pawns")                                    \
  X(QUEEN_OPEN, 1, "queen on a file without pawns")                                           \
  X(QUEEN_HALF_OPEN, 1, "queen on a file without own pawns")                                  \
  X(ROOK_SEVENTH, 1, "rook on the 7th with the enemy king on the 8th or pawns on the 7th")    \
  X(BISHOP_PAIR, 1, "bishops on both square colours")                                         \
  X(BAD_BISHOP, 1, "per bishop, own pawns on its square colour")                              \
  X(KNIGHT_OUTPOST, 2, "knight on an outpost: unsupported, supported by a pawn")              \
  X(BISHOP_OUTPOST, 2, "bishop on an outpost: unsupported, supported by a pawn")              \
  X(IMBALANCE, 4, "knights x (pawns - 5), rooks x (pawns - 5), two rooks, minors for a rook") \
  X(TEMPO, 1, "the side to move")

// Each term's first index in the table.
enum Modern_Term : int {
#define TREVLIN_TERM_OFFSET(name, n, what) name, name##_END_ = name + (n)-1,
  MODERN_TERMS(TREVLIN_TERM_OFFSET)
#undef TREVLIN_TERM_OFFSET
      MODERN_WEIGHT_COUNT
};

// The table: src/modern_params.cpp, which holds it alone and which the
// tuner writes; the term list and the text form are in modern_params_io.cpp.
extern const Weight modern_weights[MODERN_WEIGHT_COUNT];

// A term's description for the writer and the tuner's report.
struct Modern_Term_Info {
  const char* name;
  int first, count;
  const char* what;
};
extern const Modern_Term_Info modern_terms[];
extern const int modern_term_count;

// The source text of src/modern_params.cpp holding the weights w; `note`
// (lines of text, may be empty) goes into its heading comment.
std::string modern_params_source(const Weight* w, const std::string& note);
// Reads the weights back from such a text (the S(mg, eg) pairs of the
// table, in order); false, with the reason in `error`, unless it holds
// exactly MODERN_WEIGHT_COUNT pairs of values that fit.
bool read_modern_params_source(const std::string& text, Weight* w, std::string& error);

#endif

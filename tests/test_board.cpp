// The position record: primitive updates, derived fields, text forms and
// both FEN readers.
#include <gtest/gtest.h>

#include <sstream>

#include "board.h"
#include "gentables.h"
#include "util.h"

namespace {

// Squares count from a1 = 0 along the ranks to h8 = 63: "e4" gives 3 * 8 + 4 = 28. The text is not
// checked, so callers must pass a file letter and a rank digit.
Coord sq(const char* name) { return Coord((name[1] - '1') * 8 + (name[0] - 'a')); }

// Field-by-field comparison (a Board has padding, so no memcmp).
::testing::AssertionResult same_board(const Board& a, const Board& b) {
  // Differences are gathered instead of stopping at the first, so one failure names each field
  // that drifted. An incremental update that goes wrong often shows in several fields at once.
  std::ostringstream diff;
  // Both arrays must list the bitboards in the same order, since the message gives only the index:
  // 0 is white, 2 is pawns, 8 is occupied.
  const bitboard fa[9] = {a.white, a.black, a.pawns,  a.rooks,   a.knights,
                          a.bishops, a.queens, a.kings, a.occupied};
  const bitboard fb[9] = {b.white, b.black, b.pawns,  b.rooks,   b.knights,
                          b.bishops, b.queens, b.kings, b.occupied};
  for (int i = 0; i < 9; ++i)
    if (fa[i] != fb[i]) diff << "bitboard " << i << "; ";
  for (int s = 0; s < 64; ++s)
    if (a.squares[s] != b.squares[s]) diff << "square " << s << "; ";
  if (a.to_move != b.to_move) diff << "to_move; ";
  if (a.en_passant != b.en_passant) diff << "en_passant; ";
  if (a.flags.bits() != b.flags.bits()) diff << "flags; ";
  if (a.half_move_clock != b.half_move_clock) diff << "half_move_clock; ";
  if (a.full_move_clock != b.full_move_clock) diff << "full_move_clock; ";
  for (int r = 0; r < 4; ++r)
    if (a.castle_rooks[r] != b.castle_rooks[r]) diff << "castle_rooks; ";
  if (a.castle_960 != b.castle_960) diff << "castle_960; ";
  if (a.hash != b.hash) diff << "hash; ";
  if (a.pawn_hash != b.pawn_hash) diff << "pawn_hash; ";
  for (int c = 0; c < 2; ++c) {
    if (a.material[c] != b.material[c]) diff << "material; ";
    if (a.psq[c].mid != b.psq[c].mid || a.psq[c].end != b.psq[c].end) diff << "psq; ";
    for (int k = 0; k < 6; ++k)
      if (a.piece_counts[c][k] != b.piece_counts[c][k]) diff << "piece_counts; ";
    for (int f = 0; f < 8; ++f)
      if (a.pawn_counts[c][f] != b.pawn_counts[c][f]) diff << "pawn_counts; ";
  }
  if (diff.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "boards differ in " << diff.str();
}

// Reads with the lenient reader, clocks included: the false is the skip_clocks argument.
Board lenient(const std::string& fen) { return Board::from_fen(fen, false); }

TEST(Board, EmptyBoard) {
  const Board b;
  EXPECT_EQ(b.occupied, 0u);
  EXPECT_EQ(b.to_move, WHITE);
  EXPECT_EQ(b.en_passant, 0);
  // The same value as in the start position: a default board begins with the castling rights set,
  // although it has no kings or rooks. That is why the hash below contains the four castling keys.
  EXPECT_EQ(b.flags.bits(), 0xCC);
  EXPECT_EQ(b.half_move_clock, 0);
  EXPECT_EQ(b.full_move_clock, 0);
  // An empty board does not hash to zero. The side key is mixed in while White is to move, and the
  // pawn hash carries it too.
  EXPECT_EQ(b.hash, zobrist_side_key ^ zobrist_castle_keys[0] ^ zobrist_castle_keys[1] ^
                        zobrist_castle_keys[2] ^ zobrist_castle_keys[3]);
  EXPECT_EQ(b.hash, b.compute_hash());
  EXPECT_EQ(b.pawn_hash, zobrist_side_key);
}

TEST(Board, StartPosition) {
  const Board b = Board::startpos();
  // Indexed by Kind: eight pawns, three kinds with two pieces each, then one queen and one king.
  const uint8_t counts[6] = {8, 2, 2, 2, 1, 1};
  for (int c = 0; c < 2; ++c) {
    // One set of expected numbers serves both colors, so the piece-square values have to be
    // mirrored between White and Black for this to hold.
    EXPECT_EQ(b.material[c], 4075);
    EXPECT_EQ(b.psq[c].mid, 4);
    EXPECT_EQ(b.psq[c].end, -40);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(b.piece_counts[c][k], counts[k]);
    for (int f = 0; f < 8; ++f) EXPECT_EQ(b.pawn_counts[c][f], 1);
  }
  EXPECT_EQ(b.flags.bits(), 0xCC);
  EXPECT_EQ(b.en_passant, 0);
  EXPECT_EQ(b.half_move_clock, 0);
  EXPECT_EQ(b.full_move_clock, 1);
  EXPECT_EQ(b.to_move, WHITE);
  EXPECT_EQ(b.to_fen(), start_fen);
  EXPECT_EQ(b.check_invariants(), "");
  // The first line holds the FEN fields that follow the placement; the ranks come after it from
  // the eighth down to the first, with no newline at the end.
  EXPECT_EQ(b.picture(),
            "w KQkq - 0 1\n"
            "r n b q k b n r\n"
            "p p p p p p p p\n"
            ". . . . . . . .\n"
            ". . . . . . . .\n"
            ". . . . . . . .\n"
            ". . . . . . . .\n"
            "P P P P P P P P\n"
            "R N B Q K B N R");
}

// clear_piece has to be the exact inverse of set_piece for the running fields: hashes, material,
// piece-square sums and counts. The cases cover each kind and both sides to move, and one adds a
// second black king, since set_piece does not judge legality.
TEST(Board, SetThenClearRestoresEveryField) {
  struct Case {
    const char* fen;
    Kind k;
    Color c;
    const char* square;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", PAWN, WHITE, "e4"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", PAWN, BLACK, "a3"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", QUEEN, WHITE, "h5"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", KING, BLACK, "a1"},
      {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", ROOK, WHITE, "h8"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", KNIGHT, BLACK, "b1"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", BISHOP, WHITE, "c8"},
  };
  for (const Case& c : cases) {
    const Board before = lenient(c.fen);
    Board b = before;
    b.set_piece(c.k, c.c, sq(c.square));
    EXPECT_EQ(b.get_kind(sq(c.square)), c.k);
    EXPECT_EQ(b.get_color(sq(c.square)), c.c);
    // Checked while the piece still stands: a set and a clear that were wrong in the same way
    // would cancel out and slip past the comparison below.
    EXPECT_EQ(b.hash, b.compute_hash());
    b.clear_piece(c.k, c.c, sq(c.square));
    EXPECT_TRUE(same_board(b, before)) << c.fen << " " << c.square;
  }
}

TEST(Board, ClearOnAnEmptySquareChangesNothing) {
  const Board before = Board::startpos();
  Board b = before;
  // The caller names a white queen that is not there. clear_piece must consult the board first;
  // toggling keys and lowering counts blindly would corrupt the hash, material and piece counts.
  b.clear_piece(QUEEN, WHITE, sq("e4"));
  EXPECT_TRUE(same_board(b, before));
  EXPECT_EQ(b.get_kind(sq("e4")), NULL_KIND);
  EXPECT_EQ(b.get_color(sq("e4")), NULL_COLOR);
}

TEST(Board, SetColor) {
  const Board before = Board::startpos();
  Board b = before;
  // Setting the side that is already to move must change nothing; an unconditional toggle of the
  // side key would spoil both hashes here.
  b.set_color(WHITE);
  EXPECT_TRUE(same_board(b, before));
  b.set_color(BLACK);
  EXPECT_EQ(b.to_move, BLACK);
  EXPECT_EQ(b.hash, before.hash ^ zobrist_side_key);
  EXPECT_EQ(b.pawn_hash, before.pawn_hash ^ zobrist_side_key);
  EXPECT_EQ(b.hash, b.compute_hash());
}

TEST(Board, PawnHashWithoutPawns) {
  // Kings and rooks do not enter the pawn hash. With no pawns it is therefore zero for Black to
  // move and just the side key for White to move.
  EXPECT_EQ(lenient("4k3/8/8/8/8/8/8/R3K3 b - - 0 1").pawn_hash, 0u);
  EXPECT_EQ(lenient("4k3/8/8/8/8/8/8/R3K3 w - - 0 1").pawn_hash, zobrist_side_key);
}

// Long random sequences of set_piece and clear_piece keep every running
// field equal to its recomputation.
TEST(Board, RandomSetClearSequencesStayConsistent) {
  // The fixed seed makes each run follow the same sequence, so a step number from a failure can be
  // reproduced.
  uint32_t seed = 12345;
  // A linear congruential generator on wrapping 32-bit arithmetic. Its low bits repeat with short
  // periods, so the lowest eight are shifted away before the remainder is taken.
  const auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  Board b = lenient("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  for (int step = 0; step < 4000; ++step) {
    const Coord s = Coord(next(64));
    // A king's square is left alone, so exactly one king a side remains throughout. Skipping with
    // continue also bypasses the checks, which loses nothing as the board has not changed.
    if (b.kings & masks_0[s]) continue;
    if (b.occupied & masks_0[s]) {
      b.clear_piece(b.get_kind(s), b.get_color(s), s);
    } else {
      const Kind k = Kind(next(5));  // pawn to queen; the kings stay
      // Squares 0 to 7 are the first rank and 56 to 63 the last, where a pawn cannot stand.
      if (k == PAWN && (s < 8 || s >= 56)) continue;
      b.set_piece(k, Color(next(2)), s);
    }
    // Changing sides along the way runs the updates with the side key both in and out of the
    // hashes. A step skipped above does not reach this, even when it is a multiple of 7.
    if (step % 7 == 0) b.set_color(invert(b.to_move));
    // ASSERT stops at the first bad step; the running fields would stay wrong afterwards and each
    // later step would fail as well.
    ASSERT_EQ(b.hash, b.compute_hash()) << "step " << step;
    ASSERT_EQ(b.check_invariants(), "") << "step " << step;
  }
}

// Each fault is planted in a fresh start position, so the message found can only come from that
// one fault and not from an earlier one.
TEST(Board, InvariantCheckFindsFaults) {
  Board b = Board::startpos();
  b.hash ^= 1;
  EXPECT_NE(b.check_invariants().find("hash"), std::string::npos);
  b = Board::startpos();
  b.material[BLACK] += 1;
  EXPECT_NE(b.check_invariants(), "");
  b = Board::startpos();
  // An occupancy bit without a piece, and a piece without its bit.
  b.occupied ^= masks_0[sq("e4")];
  // The same XOR makes both faults: e4 is empty, so it sets a bit with no piece under it, while e1
  // holds the king, so below it removes the bit.
  EXPECT_NE(b.check_invariants().find("disagree with occupied"), std::string::npos);
  b = Board::startpos();
  b.occupied ^= masks_0[sq("e1")];
  EXPECT_NE(b.check_invariants().find("disagree with occupied"), std::string::npos);
  // The square array: a piece where there is none, and a wrong kind.
  b = Board::startpos();
  // Only the array entry is changed and the bitboards stay intact, so the check has to compare the
  // two representations with each other.
  b.squares[sq("e4")] = KNIGHT;
  EXPECT_NE(b.check_invariants().find("square array"), std::string::npos);
  b = Board::startpos();
  b.squares[sq("d1")] = KING;
  EXPECT_NE(b.check_invariants().find("square array"), std::string::npos);
  // A right kept after its rook has gone.
  b = Board::startpos();
  // clear_piece leaves the castling rights as they are, so White still holds the king-side right
  // with no rook on h1. Code that removes a rook has to drop the right itself.
  b.clear_piece(ROOK, WHITE, sq("h1"));
  EXPECT_NE(b.check_invariants().find("castling"), std::string::npos);
}

TEST(Board, TextConversions) {
  EXPECT_EQ(to_kind('q'), QUEEN);
  EXPECT_EQ(to_kind('N'), KNIGHT);
  EXPECT_EQ(to_char(NULL_KIND), '?');
  EXPECT_EQ(to_char(ROOK), 'R');
  // Runs f and returns the text it throws. The code under test throws plain std::string, so an
  // exception of another type passes through and fails the test.
  const auto thrown = [](auto f) {
    try {
      f();
    } catch (const std::string& e) {
      return e;
    }
    // This text matches no expected message, so a call that fails to throw shows up as a readable
    // mismatch.
    return std::string("nothing thrown");
  };
  EXPECT_EQ(thrown([] { to_kind('x'); }), "Failure in to_kind");
  // The two null values differ on output: NULL_COLOR throws, while NULL_KIND prints its name, as
  // the stream below shows.
  EXPECT_EQ(thrown([] {
              std::ostringstream os;
              os << NULL_COLOR;
            }),
            "Failure in operator<< (Color c)");
  std::ostringstream os;
  os << WHITE << " " << BLACK << " " << NULL_KIND << " " << KNIGHT;
  EXPECT_EQ(os.str(), "WHITE BLACK NULL_KIND KNIGHT");
}

// The lenient reader: what each short or odd text gives.
TEST(Fen, LenientReaderFields) {
  // An en_passant of 0 means none; e3 is 2 * 8 + 4 = 20 and e6 is 5 * 8 + 4 = 44. Placement alone
  // keeps the default rights KQkq, but once a side is given, absent rights read as none. A side
  // letter that is neither w nor b counts as Black, and a malformed clock such as 12x becomes 0.
  struct Case {
    const char* text;
    bool skip_clocks;
    Color side;
    const char* rights;  // as the writer prints them
    Coord en_passant;
    int half, full;
  } cases[] = {
      {"8/8/8/8/8/8/8/8", false, WHITE, "KQkq", 0, 0, 0},
      {"8/8/8/8/8/8/8/8 w", false, WHITE, "-", 0, 0, 0},
      {"8/8/8/8/8/8/8/8 B", false, BLACK, "-", 0, 0, 0},
      {"8/8/8/8/8/8/8/8 x", false, BLACK, "-", 0, 0, 0},
      {"8/8/8/8/8/8/8/8 W KQkq", false, WHITE, "KQkq", 0, 0, 0},
      {"8/8/8/8/8/8/8/8 b kq", false, BLACK, "kq", 0, 0, 0},
      {"8/8/8/8/8/8/8/8 w - e3 7 30", false, WHITE, "-", 20, 7, 30},
      {"8/8/8/8/8/8/8/8 w - - 12x 30", false, WHITE, "-", 0, 0, 30},
      {"8/8/8/8/8/8/8/8 w - - 5", false, WHITE, "-", 0, 5, 0},
      {"8/8/8/8/8/8/8/8 w Qk - 5 9", true, WHITE, "Qk", 0, 0, 0},
      // An EPD record: the operations after the fourth field are ignored.
      {"8/8/8/8/8/8/8/8 b K e6 bm Nf3; id \"x\";", true, BLACK, "K", 44, 0, 0},
      // En-passant text off the board is not stored.
      {"8/8/8/8/8/8/8/8 w - z9 0 1", false, WHITE, "-", 0, 0, 1},
      {"8/8/8/8/8/8/8/8 w - e 0 1", false, WHITE, "-", 0, 0, 1},
  };
  for (const Case& c : cases) {
    const Board b = Board::from_fen(c.text, c.skip_clocks);
    EXPECT_EQ(b.to_move, c.side) << c.text;
    // The board is written back and split into words; index 2 is the castling field, after the
    // placement and the side.
    EXPECT_EQ(tokenize(b.to_fen())[2], c.rights) << c.text;
    EXPECT_EQ(b.en_passant, c.en_passant) << c.text;
    EXPECT_EQ(b.half_move_clock, c.half) << c.text;
    EXPECT_EQ(b.full_move_clock, c.full) << c.text;
    EXPECT_EQ(b.hash, b.compute_hash()) << c.text;
  }
}

TEST(Fen, LenientReaderSkipsWhatWouldBreakTheBoard) {
  // Too many squares in a row, too many rows, doubled squares: the pieces
  // that would land off the board are dropped, the rest is read.
  const char* texts[] = {
      "rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "9k/8/8/8/8/8/8/K7 w - - 0 1",
      "k7/8/8/8/8/8/8/K7/PPPP w - - 0 1",
      "k7/8/8/8/8/8/8/99999999K w - - 0 1",
      "k//////////////////////////////////////////////////Q w - - 0 1",
  };
  for (const char* t : texts) {
    const Board b = lenient(t);
    EXPECT_EQ(b.hash, b.compute_hash()) << t;
    // A piece written outside the board, or put twice on one square, could leave the color
    // bitboards and the occupancy apart; this and the hash comparison would show it.
    EXPECT_EQ((b.white | b.black), b.occupied) << t;
  }
  // The first text has nine pieces on its top row. Dropping just the extra rook must leave the
  // exact start position, with the following rows unshifted.
  EXPECT_EQ(lenient(texts[0]).to_fen(), start_fen);
  // Leniency covers layout but not letters: an unknown piece letter still throws.
  EXPECT_THROW(lenient("rnbqkbnr/ppxppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), std::string);
}

TEST(Fen, WriterAndReaderAgree) {
  // The texts must already be in the writer's own form, because they are compared character for
  // character. They cover an en-passant square, partial castling rights and clocks above zero.
  const char* texts[] = {
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 12 77",
      "4k3/8/8/8/8/8/8/4K2R w K - 99 150",
      "r3k2r/8/8/8/8/8/8/R3K2R b q - 3 2",
  };
  for (const char* t : texts) {
    EXPECT_EQ(lenient(t).to_fen(), t);
    EXPECT_EQ(Board::from_fen_checked(tokenize(t), false).to_fen(), t);
  }
}

// Gives the strict reader's reason for refusing a FEN, or the empty string when it accepts. Both
// strict tests below rely on empty meaning accepted.
std::string rejection(const std::string& fen) {
  try {
    Board::from_fen_checked(tokenize(fen), false);
  } catch (const std::string& e) {
    return e;
  }
  return "";
}

// Only the refusal is checked, not its reason, so a text is useful only if it breaks the single
// rule its note names. In the last one the black king is in check, but Black is to move, which
// leaves the ten queens as the fault.
TEST(Fen, StrictReaderRejections) {
  const char* texts[] = {
      "",                                                              // no fields
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1",     // row of nine
      "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",      // digit 9
      "rnbqkbnr/pppppppp/08/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",     // digit 0
      "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",       // row of seven
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",               // seven rows
      "rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",    // nine rows
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq - 0 1",     // trailing slash
      "rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",      // no piece letter
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN? w KQkq - 0 1",      // stray character
      "4k2P/8/8/8/8/8/8/4K3 w - - 0 1",                                // pawn on the last rank
      "4k3/8/8/8/8/8/8/4K2p w - - 0 1",                                // pawn on the first rank
      "8/8/8/8/8/8/8/4K3 w - - 0 1",                                   // no black king
      "4k3/8/8/8/8/8/8/8 w - - 0 1",                                   // no white king
      "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",                                // two white kings
      "4k3/8/8/8/8/8/8/4K3 x - - 0 1",                                 // side not w or b
      "4k3/8/8/8/8/8/8/4K3 w KX - 0 1",                                // bad castling letter
      "4k3/8/8/8/8/8/8/4K3 w - e4 0 1",                                // en passant on rank 4
      "4k3/8/8/8/8/8/8/4K3 w - i6 0 1",                                // no such file
      "4k3/8/8/8/8/8/8/4K3 w - e 0 1",                                 // half a square
      "4k3/8/8/8/8/8/8/4K3 w - e66 0 1",                               // too long
      "4k3/8/8/8/8/8/4Q3/4K3 w - - 0 1",                               // side not to move in check
      "QQQQk3/QQQQ4/QQ6/8/8/8/8/4K3 b - - 0 1",                        // ten queens
  };
  for (const char* t : texts) EXPECT_NE(rejection(t), "") << "accepted: " << t;
}

TEST(Fen, StrictReaderAcceptsAndRepairs) {
  // Repairs drop only what the board contradicts. With the white king on d1 both white rights go
  // although the rooks are at home, while a missing h8 rook costs Black only k. An e3 target needs
  // a white pawn on e4 and Black to move.
  struct Case {
    const char* text;
    const char* fen;  // what the writer then prints
  } cases[] = {
      // Rights whose king or rook is not on its square are dropped.
      {"4k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", "4k3/8/8/8/8/8/8/4K2R w K - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R2K3R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R2K3R w kq - 0 1"},
      {"r3k3/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "r3k3/8/8/8/8/8/8/R3K2R b KQq - 0 1"},
      // The en-passant square is kept only behind a pawn that just moved two.
      {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", "4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 b - e3 0 1", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1"},
      // Missing fields take their defaults.
      {"4k3/8/8/8/8/8/8/4K3", "4k3/8/8/8/8/8/8/4K3 w - - 0 0"},
      {"4k3/8/8/8/8/8/8/4K3 B", "4k3/8/8/8/8/8/8/4K3 b - - 0 0"},
  };
  for (const Case& c : cases) {
    // Stops here with the reason if the text is refused; otherwise the second parse below would
    // throw out of the test.
    ASSERT_EQ(rejection(c.text), "") << c.text;
    const Board b = Board::from_fen_checked(tokenize(c.text), false);
    EXPECT_EQ(b.to_fen(), c.fen) << c.text;
    // The printed FEN could look right while a derived field still reflected a dropped right or
    // en-passant square, so the board itself is checked too.
    EXPECT_EQ(b.check_invariants(), "") << c.text;
  }
}

TEST(Fen, EnPassantAfterDoubleStep) {
  Board b = Board::startpos();
  // apply reports failure through its result, and the checks below mean nothing unless the move
  // was made.
  ASSERT_TRUE(b.apply(Move(sq("e2"), sq("e4"), WHITE, PAWN)));
  // Compares only the header line of the picture. The square e3 is recorded although no black pawn
  // stands ready to capture there, and the move number stays 1 until Black has replied.
  EXPECT_EQ(b.picture().substr(0, b.picture().find('\n')), "b KQkq e3 0 1");
  EXPECT_EQ(b.to_fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
}

}  // namespace

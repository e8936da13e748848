/*
 * Builds the lookup tables behind move generation, check detection, evaluation and position
 * hashing, so that those can index an array instead of walking the board. init_tables fills them
 * in one pass and must finish before a position is hashed or tested for attacks. Its steps lean on
 * each other: the single-square masks come first, the slider tables next, and the empty-board rays
 * are then read through those slider tables. The magic numbers are constants, but each is proved
 * against a slow square-by-square walk while its table is filled, and a mismatch aborts the
 * program. The Zobrist keys come from a fixed-seed generator, so they are the same in each run as
 * long as the order of draws is kept.
 */
#include "gentables.h"

#include <cstdlib>

#include <boost/random/mersenne_twister.hpp>

#include "eval.h"

// Squares are numbered rank * 8 + file from a1 = 0 to h8 = 63, and bit s of a bitboard stands for
// square s.
bitboard masks_0[64];
bitboard knight_attacks[64];
// Captures only, never pushes. Board::is_attacked also reads it backwards: a White pawn attacks s
// exactly when it stands on a square of pawn_attacks[BLACK][s].
bitboard pawn_attacks[2][64];
bitboard king_attacks[64];

// Each entry's attacks pointer leads into a static array below, so it stays valid for the whole
// run and is never freed.
Slider_Magic rook_magics[64];
Slider_Magic bishop_magics[64];

// Attacks on an empty board. An enemy slider off these squares cannot reach s whatever the
// occupancy, which lets callers skip the magic lookup.
bitboard rook_rays[64];
bitboard bishop_rays[64];
// Both ends are left out. The entry is empty for neighbouring squares and also for two squares
// that share no line, so an empty entry does not prove that a slider is adjacent; test the rays
// first, as Board::check_info does.
bitboard squares_between[64][64];
// The full line from edge to edge, both squares included, and the same with a and b swapped. It is
// zero when the two squares share no rank, file or diagonal, or are the same square.
bitboard line_through[64][64];
// Indexed by colour, kind, square, then 0 for the middlegame and 1 for the endgame value. Black's
// values are not negated; the sign is left to the reader of the table.
Score psq_entries[2][6][64][2];

bitboard ranks_ahead[2][64];
bitboard adjacent_files[64];

// Changing a key, or the order in which the keys are drawn, changes the hash of positions that use
// it.
hash_t zobrist_side_key;
hash_t zobrist_piece_keys[768];
hash_t zobrist_ep_keys[64];
hash_t zobrist_castle_keys[4];
hash_t zobrist_castle_file_keys[4][8];

namespace {

// File and rank are tested apart so that a step cannot wrap: one file right of h1 (7) would
// otherwise land on a2 (8).
bool on_board(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// Reads exactly eight {file, rank} offsets. A piece with fewer steps must repeat some to fill the
// list, which is harmless because the squares are ORed together.
bitboard step_table(Coord s, const int (*offsets)[2]) {
  bitboard result = 0;
  for (int i = 0; i < 8; ++i) {
    const int f = file_of(s) + offsets[i][0], r = rank_of(s) + offsets[i][1];
    if (on_board(f, r)) result |= bitboard(1) << (r * 8 + f);
  }
  return result;
}

// The magic numbers: for each square, a number under which no two
// occupancies of the square's mask with different attack sets share an index
// (found once by trying random sparse numbers, checked by init_tables).
const bitboard rook_magic_numbers[64] = {
    0x008000908064C000ULL, 0x0040200040001000ULL, 0x0180100080A0010AULL, 0x8880041000800800ULL,
    0x1200100201200804ULL, 0x0200020004011008ULL, 0x2180010000800600ULL, 0x0200005088210204ULL,
    0x0400800040008021ULL, 0x0400400020005000ULL, 0x8240801000200080ULL, 0x8611001004200900ULL,
    0x008180800C001800ULL, 0x0100800200800400ULL, 0x0A02000102000408ULL, 0x8020802300104280ULL,
    0x0080004000402000ULL, 0xE010104000402000ULL, 0x0800808010002000ULL, 0xA280210008100100ULL,
    0x0001818014000800ULL, 0xA002010100080400ULL, 0x0080240001020870ULL, 0x0001020004048845ULL,
    0x0081826280004004ULL, 0x2020810900284000ULL, 0x0200100080802000ULL, 0x0200080080100080ULL,
    0x8083080100100500ULL, 0x4406000901000400ULL, 0x0005020080800100ULL, 0x0090204200008114ULL,
    0x0010400094800420ULL, 0x0900804000802002ULL, 0x0201001841002000ULL, 0x4100080080801000ULL,
    0x4540040080800800ULL, 0x0002001004040020ULL, 0x0281195814001002ULL, 0x1240800040800100ULL,
    0x0880042000524004ULL, 0x02C080410206002CULL, 0x0801200241050010ULL, 0x8400080010008080ULL,
    0x0008000500090010ULL, 0x0082009084020008ULL, 0x4012000108020004ULL, 0x9000104D08860004ULL,
    0x2004204114800100ULL, 0x0148802112400300ULL, 0x0202842000100880ULL, 0x001B080080900080ULL,
    0x001A002008100600ULL, 0x0004008004020080ULL, 0x5181000600040300ULL, 0x0000044401128A00ULL,
    0x8044110480002441ULL, 0x2008110084402202ULL, 0x90806005090010C1ULL, 0x000420310A004A42ULL,
    0x0023001004020801ULL, 0x0882001008040102ULL, 0x000230088118020CULL, 0x0000019025040042ULL,
};
// Each number fits one square's mask and shift, so a change to the square numbering or to the
// masks needs a new set.
const bitboard bishop_magic_numbers[64] = {
    0x0045010808008680ULL, 0x2002080204004898ULL, 0x0210009A10400006ULL, 0x0824050200810200ULL,
    0x0006061105004090ULL, 0x00010108C0000000ULL, 0x0814040282104004ULL, 0x0012012201106800ULL,
    0x10823014100C1040ULL, 0x0080C2088802808CULL, 0x0281108410404000ULL, 0x0101212041826200ULL,
    0x0020141028221058ULL, 0x2201020202200202ULL, 0x000082A801482000ULL, 0x0000008401411044ULL,
    0x0007103014300404ULL, 0x0002091110010100ULL, 0x42140012040C0808ULL, 0x0800808802004020ULL,
    0x90C4004210140000ULL, 0x0800200900A01000ULL, 0x00D0400201108810ULL, 0x80820183814412A0ULL,
    0x00A01008202202B4ULL, 0x01C2021A09500402ULL, 0x0084440208042400ULL, 0x800400400C090100ULL,
    0xBA10040010802100ULL, 0xD182009006005000ULL, 0x5011021001009004ULL, 0x0020420200510400ULL,
    0x0292104000468800ULL, 0x00043009091C0500ULL, 0x0280441000020025ULL, 0x0042820080080080ULL,
    0x0440101010010040ULL, 0x1000900100808080ULL, 0x0108108120089800ULL, 0x0044010200012682ULL,
    0xC002500420900400ULL, 0x0040482210710800ULL, 0x0002060024000200ULL, 0x0281020A44000800ULL,
    0xA0021200A4000200ULL, 0x0001301000840840ULL, 0x2868500108444220ULL, 0x0004111041000200ULL,
    0x8044020842080200ULL, 0x0000220104210200ULL, 0x0000021201044000ULL, 0x0000280884040028ULL,
    0x4012114010858003ULL, 0x0000081004082B88ULL, 0x3892700508208002ULL, 0x00220A041B060400ULL,
    0x0812020284014881ULL, 0x010434A282103100ULL, 0x0490400824020800ULL, 0x4A20002C00208800ULL,
    0x000000A011020200ULL, 0x4002940A02482202ULL, 0x5100100202140406ULL, 0x02102000840540C1ULL,
};

// 2^12 entries for a rook in a corner down to 2^5 for one in the middle of
// an edge, 102400 in all; bishops 2^9 down to 2^5, 5248 in all.
bitboard rook_attack_table[102400];
// The sum: 4 centre squares at 512, the 12 around them at 128, 4 corners at 64 and the other 44
// squares at 32.
bitboard bishop_attack_table[5248];

// Pairs of {file step, rank step}, the order walk_lines unpacks them in.
const int rook_directions[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
const int bishop_directions[4][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};

// A slider's attacks from s, walked square by square; with `mask_only` the
// squares of its lines short of the edge, whatever the occupancy.
bitboard walk_lines(int s, bitboard occupied, const int (*directions)[2], bool mask_only) {
  bitboard result = 0;
  for (int i = 0; i < 4; ++i) {
    const int df = directions[i][0], dr = directions[i][1];
    for (int f = file_of(s) + df, r = rank_of(s) + dr; on_board(f, r); f += df, r += dr) {
      // The last square before the edge is left out because a piece there hides nothing behind it.
      // For a rook on a1 this leaves b1-g1 and a2-a7, 12 squares and so 4096 occupancies.
      if (mask_only && !on_board(f + df, r + dr)) break;
      // The square is added before the occupancy test, so the first blocker counts as attacked
      // whatever its colour; the move generators mask off their own pieces afterwards.
      result |= bitboard(1) << (r * 8 + f);
      if (occupied & (bitboard(1) << (r * 8 + f))) break;
    }
  }
  return result;
}

// Fills one slider's magics and its table, every subset of each mask in
// turn; an index that two different attack sets claim stops the program.
void init_magics(Slider_Magic* magics, const bitboard* numbers, bitboard* table, size_t size,
                 const int (*directions)[2]) {
  // The squares' slices are packed end to end in the shared table; this is where the next one
  // begins.
  size_t used = 0;
  for (int s = 0; s < 64; ++s) {
    Slider_Magic& m = magics[s];
    m.mask = walk_lines(s, 0, directions, true);
    m.magic = numbers[s];
    // Keeps as many top bits of the 64-bit product as the mask has squares: 12 for a rook on a1,
    // hence a shift of 52 and indices 0 to 4095.
    m.shift = unsigned(64 - popcount(m.mask));
    bitboard* attacks = table + used;
    used += size_t(1) << popcount(m.mask);
    // Tested before the slice is written, so a table too small for the masks stops the program
    // instead of being overrun.
    if (used > size) std::abort();
    m.attacks = attacks;
    // Zero marks an entry not yet claimed. It cannot be mistaken for a result, since a slider
    // attacks at least one square from anywhere on the board.
    for (size_t i = 0; i < (size_t(1) << popcount(m.mask)); ++i) attacks[i] = 0;
    bitboard occ = 0;
    // The empty occupancy is both the first subset and the sign that the enumeration has wrapped
    // round, so the test has to come at the end.
    do {
      const bitboard a = walk_lines(s, occ, directions, false);
      bitboard& entry = attacks[magic_index(m, occ)];
      // Occupancies that differ only behind a blocker have the same attacks and may share an
      // entry; only a differing attack set is an error.
      if (entry && entry != a) std::abort();
      entry = a;
      // The subtraction borrows through the bits outside the mask. With mask 101 in binary, occ
      // runs 000, 001, 100, 101 and back to 000.
      occ = (occ - m.mask) & m.mask;  // the next subset of the mask
    } while (occ);
  }
}

// Two separate statements fix which output becomes the low half; inside one expression the order
// of the two calls would be unspecified.
hash_t draw_key(boost::random::mt19937& gen) {
  const hash_t low = gen();
  const hash_t high = gen();
  return low | (high << 32);
}

}  // namespace

// Repeating the call writes the same values again, because the generator is local and starts from
// its default seed each time.
void init_tables() {
  for (int s = 0; s < 64; ++s) masks_0[s] = bitboard(1) << s;

  static const int knight_offsets[8][2] = {{2, 1},   {1, 2},   {-1, 2}, {-2, 1},
                                           {-2, -1}, {-1, -2}, {1, -2}, {2, -1}};
  static const int king_offsets[8][2] = {{1, 0},   {1, 1},   {0, 1},  {-1, 1},
                                         {-1, 0},  {-1, -1}, {0, -1}, {1, -1}};
  // A pawn has two capturing steps, repeated four times to make up the eight pairs that step_table
  // reads.
  static const int white_pawn_offsets[8][2] = {{-1, 1}, {1, 1}, {-1, 1}, {1, 1},
                                               {-1, 1}, {1, 1}, {-1, 1}, {1, 1}};
  static const int black_pawn_offsets[8][2] = {{-1, -1}, {1, -1}, {-1, -1}, {1, -1},
                                               {-1, -1}, {1, -1}, {-1, -1}, {1, -1}};
  for (int s = 0; s < 64; ++s) {
    knight_attacks[s] = step_table(Coord(s), knight_offsets);
    king_attacks[s] = step_table(Coord(s), king_offsets);
    // Filled for the first and last ranks too: a king on e8 looks up the squares of attacking
    // White pawns as a Black pawn's attacks from e8.
    pawn_attacks[WHITE][s] = step_table(Coord(s), white_pawn_offsets);
    pawn_attacks[BLACK][s] = step_table(Coord(s), black_pawn_offsets);
  }

  init_magics(rook_magics, rook_magic_numbers, rook_attack_table, 102400, rook_directions);
  init_magics(bishop_magics, bishop_magic_numbers, bishop_attack_table, 5248, bishop_directions);

  // Needs the magics filled just above, as it looks up the empty occupancy in their tables.
  for (int s = 0; s < 64; ++s) {
    rook_rays[s] = rook_attacks_on(Coord(s), 0);
    bishop_rays[s] = bishop_attacks_on(Coord(s), 0);
  }
  // Lines and the squares between, walked step by step in the eight
  // directions from every square.
  for (int a = 0; a < 64; ++a) {
    // These pairs are {rank step, file step}, the reverse of the direction tables above.
    static const int steps[8][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0},
                                    {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const auto& d : steps) {
      bitboard ray = 0, behind = 0, gap = 0;
      for (int r = rank_of(a) - d[0], f = file_of(a) - d[1]; r >= 0 && r < 8 && f >= 0 && f < 8;
           r -= d[0], f -= d[1])
        behind |= masks_0[r * 8 + f];
      for (int r = rank_of(a) + d[0], f = file_of(a) + d[1]; r >= 0 && r < 8 && f >= 0 && f < 8;
           r += d[0], f += d[1])
        ray |= masks_0[r * 8 + f];
      // gap is stored before b joins it, so it holds just the squares strictly between. From a1
      // along the long diagonal, b2 gets nothing, c3 gets b2, and d4 gets b2 and c3.
      for (int r = rank_of(a) + d[0], f = file_of(a) + d[1]; r >= 0 && r < 8 && f >= 0 && f < 8;
           r += d[0], f += d[1]) {
        const int b = r * 8 + f;
        squares_between[a][b] = gap;
        line_through[a][b] = ray | behind | masks_0[a];
        gap |= masks_0[b];
      }
    }
  }
  for (int c = 0; c < 2; ++c)
    for (int k = 0; k < 6; ++k)
      for (int s = 0; s < 64; ++s) {
        // Flipping the rank and keeping the file lets both colours share one diagram. A White king
        // on g1 (6) reads entry 62, the same one a Black king on g8 (62) reads, worth 40 in the
        // middlegame.
        const int e = c == WHITE ? s ^ 56 : s;
        psq_entries[c][k][s][0] = Eval::psq_mid_table[k][e];
        psq_entries[c][k][s][1] = Eval::psq_end_table[k][e];
      }

  // Keys: the standard 32-bit Mersenne Twister with its default seed; two
  // outputs per key, the first as the low half.
  boost::random::mt19937 gen;
  // The draws run side, pieces, en-passant squares, castling rights, then the remaining castling
  // files. A draw added or moved here changes each key after it.
  zobrist_side_key = draw_key(gen);
  for (int i = 0; i < 768; ++i) zobrist_piece_keys[i] = draw_key(gen);
  // Square 0 stands for no en-passant square, so its key is zero and leaves a hash unchanged when
  // XORed in. It takes no output from the generator.
  zobrist_ep_keys[0] = 0;
  for (int i = 1; i < 64; ++i) zobrist_ep_keys[i] = draw_key(gen);
  for (int i = 0; i < 4; ++i) zobrist_castle_keys[i] = draw_key(gen);
  // A right's key by its rook's file (Chess960): the corner files keep the
  // keys above, the other files draw theirs after every other key.
  for (int i = 0; i < 4; ++i)
    for (int f = 0; f < 8; ++f)
      zobrist_castle_file_keys[i][f] = f == (i & 1) * 7 ? zobrist_castle_keys[i] : 0;

  for (int s = 0; s < 64; ++s) {
    const int r = rank_of(s), f = file_of(s);
    // The last rank is handled apart because a shift by 64 is undefined. For White on e2 (rank
    // index 1) the shift is 16, leaving the third rank to the eighth; the square's own rank is
    // never included.
    ranks_ahead[WHITE][s] = r == 7 ? 0 : ~bitboard(0) << ((r + 1) * 8);
    // The mirror image, shifting down: for Black on e7 (rank index 6) the shift is again 16,
    // leaving the first rank to the sixth.
    ranks_ahead[BLACK][s] = r == 0 ? 0 : ~bitboard(0) >> ((8 - r) * 8);
    const bitboard file_a = 0x0101010101010101ULL;
    // Whole files, without the square's own: files d and f for a square on the e-file, and the
    // b-file alone for one on the a-file.
    adjacent_files[s] = (f > 0 ? file_a << (f - 1) : 0) | (f < 7 ? file_a << (f + 1) : 0);
  }
  // Even rights are queenside with corner file 0, odd ones kingside with corner file 7, so seven
  // files for each of the four rights draw 28 keys here. Coming last, they leave the earlier keys
  // as they were.
  for (int i = 0; i < 4; ++i)
    for (int f = 0; f < 8; ++f)
      if (f != (i & 1) * 7) zobrist_castle_file_keys[i][f] = draw_key(gen);
}

// Piece-square tables, written as diagrams from the owner's side: the first
// row is the far rank, the last row the owner's home rank.  A White piece on
// square s reads entry s ^ 56, a Black piece entry s.
const Score Eval::psq_mid_table[6][64] = {
    {// PAWN
     0,   0,  0,  0,   0,   0,  0,  0,   6,   12, 25, 50,  50,  25, 12, 6,
     6,   12, 25, 50,  50,  25, 12, 6,   -3,  3,  17, 28,  28,  17, 3,  -3,
     -10, -5, 10, 20,  20,  10, -5, -10, -10, -5, 5,  15,  15,  5,  -5, -10,
     -10, -5, 5,  -10, -10, 5,  -5, -1,  0,   0,  0,  0,   0,   0,  0,  0},
    {// ROOK
     0},
    {// KNIGHT
     -50, -20, -20, -10, -10, -20, -20, -50, -20, 15, 15, 25, 25, 15, 15, -20,
     -10, 15,  20,  25,  25,  20,  0,   -10, 0,   10, 20, 25, 25, 20, 10, 0,
     0,   10,  15,  20,  20,  15,  10,  0,   0,   0,  15, 10, 10, 15, 0,  0,
     0,   0,   0,   0,   0,   0,   0,   0,   -50, -20, -20, -20, -20, -20, -20, -50},
    {// BISHOP
     0,   0,   0,   5,  5,  0,  0,  0,   0, 5, 5,  5,  5,  5,  5, 0,
     0,   5,   10,  10, 10, 10, 5,  0,   0, 5, 10, 15, 15, 10, 5, 0,
     0,   5,   10,  15, 15, 10, 5,  0,   0, 5, 10, 10, 10, 10, 5, 0,
     0,   5,   5,   5,  5,  5,  5,  0,   -10, -10, -10, -5, -5, 10, 10, -10},
    {// QUEEN
     0, 0, 0,  0,  0,  0,  0, 0, 0, 0, 0,  0,  0,  0,  0, 0,
     0, 0, 0,  0,  0,  0,  0, 0, 0, 0, 0,  0,  0,  0,  0, 0,
     0, 0, 0,  0,  0,  0,  0, 0, 0, 0, 0,  0,  0,  0,  0, 0,
     0, 0, 25, 50, 50, 25, 0, 0, 0, 0, 50, 75, 75, 50, 0, 0},
    {// KING
     -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40,
     -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40,
     -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40, -40,
     -20, -20, -20, -20, -20, -20, -20, -20, 0,   20,  40,  -20, 0,   -20, 40,  20},
};

// Same layout as the middlegame table, but the king's preference is reversed: a White king on e4
// (28, entry 36) scores 60 here and -40 there.
const Score Eval::psq_end_table[6][64] = {
    {// PAWN
     0,  0,  0,  0,   0,   0,  0,  0,  45, 29, 16, 5,   5,   16, 29, 45,
     45, 29, 16, 5,   5,   16, 29, 45, 33, 17, 7,  1,   1,   7,  17, 33,
     25, 10, 0,  -5,  -5,  0,  10, 25, 20, 5,  -5, -10, -10, -5, 5,  20,
     20, 5,  -5, -10, -10, -5, 5,  20, 0,  0,  0,  0,   0,   0,  0,  0},
    {// ROOK
     -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25,
     -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25,
     -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25,
     -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25, -25},
    {// KNIGHT
     -75, -45, -45, -35, -35, -45, -45, -75, -45, -10, -10, 0,   0,   -10, -10, -45,
     -35, -10, -5,  0,   0,   -5,  -25, -35, -25, -15, -5,  0,   0,   -5,  -15, -25,
     -25, -15, -10, -5,  -5,  -10, -15, -25, -25, -25, -10, -15, -15, -10, -25, -25,
     -25, -25, -25, -25, -25, -25, -25, -25, -75, -45, -45, -45, -45, -45, -45, -75},
    {// BISHOP
     25, 25, 25, 30, 30, 25, 25, 25, 25, 30, 30, 30, 30, 30, 30, 25,
     25, 30, 35, 35, 35, 35, 30, 25, 25, 30, 35, 40, 40, 35, 30, 25,
     25, 30, 35, 40, 40, 35, 30, 25, 25, 30, 35, 35, 35, 35, 30, 25,
     25, 30, 30, 30, 30, 30, 30, 25, 15, 15, 15, 20, 20, 35, 35, 15},
    {// QUEEN
     0},
    {// KING
     0,  10, 20, 30, 30, 20, 10, 0,  10, 20, 30, 40, 40, 30, 20, 10,
     20, 30, 40, 50, 50, 40, 30, 20, 30, 40, 50, 60, 60, 50, 40, 30,
     30, 40, 50, 60, 60, 50, 40, 30, 20, 30, 40, 50, 50, 40, 30, 20,
     10, 20, 30, 40, 40, 30, 20, 10, 0,  10, 20, 30, 30, 20, 10, 0},
};

// Static evaluation: material and the phase-blended piece-square sums kept
// by the board, a draw rule for insufficient material, mobility, king
// shelter and the cached pawn-structure score.
#include "eval.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "gentables.h"
#include "platform.h"

namespace {

// The table lives in zero-initialised static storage: every entry starts as
// {key 0, score 0} and nothing is ever allocated or freed at run time.
Pawn_Entry pawn_storage[PAWN_TABLE_SIZE];

const bitboard LIGHT_SQUARES = 0x55AA55AA55AA55AAULL;
const bitboard DARK_SQUARES = 0xAA55AA55AA55AA55ULL;
const bitboard FILE_A = 0x0101010101010101ULL;
const bitboard FILE_H = 0x8080808080808080ULL;
const bitboard RANK_1 = 0xFFULL;

// Total material of both sides in the starting position.
const int32_t START_MATERIAL = 8150;

const Score ROOK_MOBILITY = 5, KNIGHT_MOBILITY = 6, BISHOP_MOBILITY = 8, QUEEN_MOBILITY = 4;

const Score DRAW_BIAS = 10000;
const Score PAWN_PENALTY = 20;

// Indexed by the pawn's rank counted from its owner's side (0 = home rank).
const Score passed_connected_bonus[8] = {0, 10, 30, 60, 100, 150, 250, 0};
const Score passed_bonus[8] = {0, 10, 20, 50, 75, 125, 150, 0};
const Score connected_bonus[8] = {0, 0, 10, 20, 35, 50, 100, 0};

// One rank towards the far side of colour c; squares pushed off the board
// disappear.
inline bitboard forward(bitboard b, Color c) { return c == WHITE ? b << 8 : b >> 8; }
inline bitboard backward(bitboard b, Color c) { return c == WHITE ? b >> 8 : b << 8; }

// A bijective 64-bit mix (the splitmix64 finaliser): occupancy patterns
// that differ in a few squares get unrelated keys.
inline hash_t mix64(hash_t x) {
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

}  // namespace

Pawn_Table pawn_table = {pawn_storage, PAWN_TABLE_SIZE - 1, 0, 0, 0, 0};

void init_pawn_table() {
  // The storage is static and zero-filled before main runs; a restart of the
  // process is the only way to empty it.
  pawn_table.entries = pawn_storage;
  pawn_table.mask = PAWN_TABLE_SIZE - 1;
  static bool touched = false;
  if (touched) return;
  touched = true;
  advise_large_pages(pawn_storage, sizeof pawn_storage);
  // The system gives the zero-filled pages their memory on the first write;
  // one write a page here, rewriting what the entry holds, so that the
  // searches do not meet those faults one page at a time.
  const size_t per_page = 4096 / sizeof(Pawn_Entry);
  for (size_t i = 0; i < PAWN_TABLE_SIZE; i += per_page) {
    volatile uint64_t* key = &pawn_storage[i].key;
    *key = *key;
  }
}

Pawn_Table make_pawn_table(int bits) {
  const uint32_t size = uint32_t(1) << bits;
  Pawn_Entry* entries = static_cast<Pawn_Entry*>(std::calloc(size, sizeof(Pawn_Entry)));
  if (!entries) throw std::bad_alloc();
  return Pawn_Table{entries, size - 1, 0, 0, 0, 0};
}

void free_pawn_table(Pawn_Table& t) {
  std::free(t.entries);
  t.entries = nullptr;
}

Eval::Eval(const Board& b, Score a, Score be, Pawn_Table& p)
    : board(b), pawns(p), alpha(a), beta(be) {
  count_pieces();
}

void Eval::count_pieces() {
  for (int c = WHITE; c <= BLACK; ++c) {
    const uint8_t* n = board.piece_counts[c];
    pawn_total[c] = n[PAWN];
    major_total[c] = n[ROOK] + n[QUEEN];
    minor_total[c] = n[KNIGHT] + n[BISHOP];
  }
}

bool Eval::cannot_win(Color c) {
  if (pawn_total[c] || major_total[c]) return false;
  const int knights = board.piece_counts[c][KNIGHT];
  if (knights == 1) return true;
  if (knights > 1) return false;
  const bitboard bishops = board.bishops & board.color_to_board(c);
  return !(bishops & LIGHT_SQUARES) || !(bishops & DARK_SQUARES);
}

Score Eval::score() {
  // The pawn slot is on its way while the other terms are worked out.
  const hash_t key = pawn_key();
  __builtin_prefetch(&pawns.entries[key & pawns.mask]);
  const bool white_cannot_win = cannot_win(WHITE);
  const bool black_cannot_win = cannot_win(BLACK);
  if (white_cannot_win && black_cannot_win) return 0;

  const Score draw_bias = white_cannot_win ? Score(-DRAW_BIAS) : black_cannot_win ? DRAW_BIAS : Score(0);
  const Score material = Score(board.material[WHITE] - board.material[BLACK]);

  // The middle-game sums weigh with the material left on the board, the
  // endgame sums with the material gone.  Past the starting material (after
  // promotions) the endgame weight turns negative; that is intended.
  const int32_t total = int32_t(board.material[WHITE]) + board.material[BLACK];
  const Score dmid = Score(board.psq[WHITE].mid - board.psq[BLACK].mid);
  const Score dend = Score(board.psq[WHITE].end - board.psq[BLACK].end);
  const int32_t blend = (int32_t(dmid) * total + int32_t(dend) * (START_MATERIAL - total)) / START_MATERIAL;

  // The terms are 16-bit values; their sum is taken wide and held inside the
  // non-mate range, so that a lopsided position (many promoted queens on top
  // of the draw bias) can never pass for a mate score.
  int32_t sum = int32_t(material) + Score(blend) + draw_bias;
  sum += mobility(WHITE) - mobility(BLACK);
  const Pawn_Entry& pawn = pawn_entry(key);
  sum += shelter_of(WHITE, &pawn) - shelter_of(BLACK, &pawn);
  sum += pawn.score;
  if (sum > MATE_BOUND) sum = MATE_BOUND;
  if (sum < -MATE_BOUND) sum = -MATE_BOUND;
  const Score s = Score(sum);
  return board.to_move == WHITE ? s : Score(-s);
}

namespace {

// Mobility counts bits at every evaluation (see count_bits).
template <bool INSTRUCTION>
__attribute__((always_inline)) inline Score mobility_of(const Board& board, Color c) {
  const bitboard own = board.color_to_board(c);
  const bitboard reach = ~own;
  int32_t m = 0;
  for (bitboard b = board.rooks & own; b; b = clear_lowest(b))
    m += ROOK_MOBILITY * count_bits<INSTRUCTION>(board.rook_attacks(lowest_square(b)) & reach);
  for (bitboard b = board.knights & own; b; b = clear_lowest(b))
    m += KNIGHT_MOBILITY * count_bits<INSTRUCTION>(knight_attacks[lowest_square(b)] & reach);
  for (bitboard b = board.bishops & own; b; b = clear_lowest(b))
    m += BISHOP_MOBILITY * count_bits<INSTRUCTION>(board.bishop_attacks(lowest_square(b)) & reach);
  for (bitboard b = board.queens & own; b; b = clear_lowest(b)) {
    const Coord s = lowest_square(b);
    m += QUEEN_MOBILITY *
         count_bits<INSTRUCTION>((board.rook_attacks(s) | board.bishop_attacks(s)) & reach);
  }
  return Score(m);
}

TREVLIN_POPCOUNT_TARGET Score mobility_by_instruction(const Board& board, Color c) {
  return mobility_of<true>(board, c);
}

}  // namespace

Score Eval::mobility(Color c) {
  return has_popcount_instruction ? mobility_by_instruction(board, c) : mobility_of<false>(board, c);
}

namespace {

// The pawn part of colour c's king shelter for a king on files a-c (side 0)
// or f-h (side 1) of its home rank: per file, 10 for a pawn one rank in
// front of the king, else 5 for one two ranks in front.
int shelter_pawns(const Board& board, Color c, int side) {
  const int home = c == WHITE ? 0 : 7;
  const bitboard pawns = board.pawns & board.color_to_board(c);
  const bitboard second = forward(RANK_1 << (8 * home), c);
  const bitboard third = forward(second, c);
  int shelter = 0;
  for (int f = side ? 5 : 0; f < (side ? 8 : 3); ++f) {
    const bitboard on_file = pawns & (FILE_A << f);
    if (on_file & second)
      shelter += 10;
    else if (on_file & third)
      shelter += 5;
  }
  return shelter;
}

}  // namespace

Score Eval::king_shelter(Color c) { return shelter_of(c, nullptr); }

inline Score Eval::shelter_of(Color c, const Pawn_Entry* e) {
  const Board_Flags f = board.flags;
  const bool castled = c == WHITE ? f.white_castled_kingside || f.white_castled_queenside
                                  : f.black_castled_kingside || f.black_castled_queenside;
  const Score shelter = castled ? 35 : 0;
  const bitboard king = board.kings & board.color_to_board(c);
  if (!king) return shelter;
  // The wing of a king on its home rank: 0 on files a-c, 1 on f-h.
  const Coord k = lowest_square(king);
  if (rank_of(k) != (c == WHITE ? 0 : 7) || (file_of(k) > 2 && file_of(k) < 5)) return shelter;
  const int side = file_of(k) >= 5;
  return Score(shelter + (e ? e->shelter[c][side] : shelter_pawns(board, c, side)));
}

hash_t Eval::pawn_key() const { return pawn_key_of(board); }

hash_t pawn_key_of(const Board& board) {
  const bitboard white_pawns = board.pawns & board.white;
  const bitboard black_pawns = board.pawns & board.black;
  const bitboard blocked_stops =
      (forward(white_pawns, WHITE) | forward(black_pawns, BLACK)) & board.occupied;
  // No blocked stop square leaves the key as it is (mix64(0) == 0), so a
  // board without pawns keeps the zero key of an empty slot.
  return board.pawn_hash ^ mix64(blocked_stops);
}

hash_t pawn_key_after(const Board& b, const Move& m) {
  const Color c = b.to_move;
  const bitboard from = masks_0[m.from], to = masks_0[m.to];
  bitboard occupied = (b.occupied & ~from) | to;
  bitboard own_pawns = b.pawns & b.color_to_board(c);
  bitboard other_pawns = b.pawns & b.color_to_board(invert(c));
  hash_t key = b.pawn_hash ^ zobrist_side_key;
  if (m.kind == PAWN) {
    own_pawns &= ~from;
    key ^= get_zobrist_piece_key(c, PAWN, Coord(m.from));
    if (m.promote == NULL_KIND) {
      own_pawns |= to;
      key ^= get_zobrist_piece_key(c, PAWN, Coord(m.to));
    }
  }
  if (m.capture == PAWN) {
    const unsigned victim = m.en_passant ? (c == WHITE ? m.to - 8u : m.to + 8u) & 63 : m.to;
    other_pawns &= ~masks_0[victim];
    if (m.en_passant) occupied &= ~masks_0[victim];
    key ^= get_zobrist_piece_key(invert(c), PAWN, Coord(victim));
  }
  const bitboard white_pawns = c == WHITE ? own_pawns : other_pawns;
  const bitboard black_pawns = c == WHITE ? other_pawns : own_pawns;
  return key ^ mix64((forward(white_pawns, WHITE) | forward(black_pawns, BLACK)) & occupied);
}

Score Eval::pawn_score() { return pawn_entry().score; }

const Pawn_Entry& Eval::pawn_entry(hash_t key) {
  Pawn_Entry& slot = pawns.entries[key & pawns.mask];
  if (slot.key == key) {
    ++pawns.ph_hits;
    return slot;
  }
  ++pawns.ph_misses;
  const Score v = Score(pawn_structure(WHITE) - pawn_structure(BLACK));
  ++pawns.ph_stores;
  if (slot.key) ++pawns.ph_collisions;
  slot.key = key;
  slot.score = v;
  for (int c = WHITE; c <= BLACK; ++c)
    for (int side = 0; side < 2; ++side)
      slot.shelter[c][side] = uint8_t(shelter_pawns(board, Color(c), side));
  return slot;
}

namespace {

// A set moved one file towards h or towards a (nothing wraps round the
// board's edge); a set with every square ahead of its squares, towards the
// far side of colour c, added; the whole files of a set.
inline bitboard east(bitboard b) { return (b & ~FILE_H) << 1; }
inline bitboard west(bitboard b) { return (b & ~FILE_A) >> 1; }
inline bitboard fill_ahead(bitboard b, Color c) {
  if (c == WHITE) {
    b |= b << 8;
    b |= b << 16;
    return b | b << 32;
  }
  b |= b >> 8;
  b |= b >> 16;
  return b | b >> 32;
}
inline bitboard whole_files(bitboard b) { return fill_ahead(b, WHITE) | fill_ahead(b, BLACK); }

}  // namespace

Score Eval::pawn_structure(Color c) {
  // Every rule at once for all of c's pawns, as sets of pawns; the bonuses,
  // which depend on a pawn's rank, are then added pawn by pawn.
  const Color them = invert(c);
  const bitboard own = board.pawns & board.color_to_board(c);
  const bitboard enemy = board.pawns & board.color_to_board(them);
  const bitboard enemy_attacks = board.get_pawn_attacks(them);
  const bitboard beside = east(own) | west(own);  // the squares beside an own pawn

  const bitboard side_neighbour = own & beside;
  const bitboard forward_neighbour = own & backward(beside, c);
  const bitboard supported = own & forward(beside, c);
  // (A pawn on the last rank, on a board built piece by piece, has no stop
  // square; it has no forward neighbour either, so the stop never counts.)
  const bitboard stop_free = own & backward(~board.occupied, c);
  const bitboard stop_attacked = own & backward(enemy_attacks, c);
  // The squares behind an enemy pawn, on its file and the files beside: a
  // pawn there has an enemy pawn ahead.
  const bitboard behind = backward(fill_ahead(enemy, them), c);
  const bitboard passed = own & ~(behind | east(behind) | west(behind));
  const bitboard files = whole_files(own);
  const bitboard isolated = own & ~(east(files) | west(files));
  // The files where one own pawn stands ahead of another.
  const bitboard doubled = own & whole_files(own & forward(fill_ahead(own, c), c));

  // The first rule that applies decides; a backward pawn is never
  // connected, whatever supports it.
  const bitboard free_ahead = stop_free & forward_neighbour;
  const bitboard is_backward = ~side_neighbour & free_ahead & stop_attacked;
  const bitboard connected = side_neighbour | (~side_neighbour & free_ahead & ~stop_attacked) |
                             (~side_neighbour & ~free_ahead & supported);

  int total = -PAWN_PENALTY * popcount(is_backward | isolated | doubled);
  for (bitboard b = passed | connected; b; b = clear_lowest(b)) {
    const Coord s = lowest_square(b);
    const int r = c == WHITE ? rank_of(s) : 7 - rank_of(s);
    const bool is_connected = connected & masks_0[s];
    if (passed & masks_0[s])
      total += is_connected ? passed_connected_bonus[r] : passed_bonus[r];
    else
      total += connected_bonus[r];
  }
  return Score(total);
}

bool cmd_eval(const Board& b) {
  Eval e(b, -INFINITE_SCORE, -INFINITE_SCORE);
  std::printf("%i\n", int(e.score()));
  return true;
}

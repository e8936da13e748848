#include "board.h"

#include "eval.h"
#include "gentables.h"

bool chess960 = false;

namespace {

// The key of castling right r by its rook's file.
inline hash_t castle_key(const Board& b, int r) {
  return zobrist_castle_file_keys[r][b.castle_rooks[r] & 7];
}

// The squares from a to b on one rank, both included.
inline bitboard rank_span(unsigned a, unsigned b) {
  const unsigned lo = a < b ? a : b, hi = a < b ? b : a;
  return (2ULL << hi) - (1ULL << lo);
}

}  // namespace

Castle_Path castle_path(const Board& b, int right, Coord king) {
  const unsigned home = right < 2 ? 0 : 56;
  const bool kingside = right & 1;
  Castle_Path p;
  p.king_from = king;
  p.rook_from = b.castle_rooks[right];
  p.king_to = Coord(home + (kingside ? 6 : 2));
  p.rook_to = Coord(home + (kingside ? 5 : 3));
  p.must_be_safe = rank_span(p.king_from, p.king_to);
  p.must_be_empty = (p.must_be_safe | rank_span(p.rook_from, p.rook_to)) &
                    ~(masks_0[p.king_from] | masks_0[p.rook_from]);
  return p;
}

bool Board::is_castling(const Move& m) const {
  if (m.kind != KING || m.color != to_move) return false;
  if (castle_960) return (color_to_board(to_move) & rooks & masks_0[m.to]) != 0;
  const unsigned home = to_move == WHITE ? 4 : 60;
  return m.from == home && (m.to == home + 2 || m.to + 2u == home);
}

void Board::set_castling_rook(int right, Coord rook) {
  set_castling_right(right, false);
  castle_rooks[right] = rook;
  set_castling_right(right, true);
}

Board::Board() {
  std::memset(squares, NULL_KIND, sizeof squares);
  flags.set_bits(0xCC);  // all four castling rights, no castled mark
  hash = zobrist_side_key ^ zobrist_castle_keys[0] ^ zobrist_castle_keys[1] ^
         zobrist_castle_keys[2] ^ zobrist_castle_keys[3];
  pawn_hash = zobrist_side_key;
}

void Board::set_piece(Kind k, Color c, Coord idx) {
  assert(idx < 64);
  assert(~occupied & masks_0[idx]);
  assert(k != NULL_KIND);
  assert(c == BLACK || c == WHITE);
  color_to_board(c) |= masks_0[idx];
  kind_to_board(k) |= masks_0[idx];
  squares[idx] = int8_t(k);
  const hash_t key = get_zobrist_piece_key(c, k, idx);
  hash ^= key;
  if (k == PAWN) pawn_hash ^= key;
  material[c] += value(k);
  const int e = c == WHITE ? idx ^ 56 : idx;
  psq[c].mid += Eval::psq_mid_table[k][e];
  psq[c].end += Eval::psq_end_table[k][e];
  ++piece_counts[c][k];
  if (k == PAWN) ++pawn_counts[c][idx & 7];
  occupied |= masks_0[idx];
}

void Board::clear_piece(Kind k, Color c, Coord idx) {
  assert(idx < 64);
  if (!(occupied & masks_0[idx])) return;
  assert(k != NULL_KIND);
  assert(c == BLACK || c == WHITE);
  white &= ~masks_0[idx];
  black &= ~masks_0[idx];
  kind_to_board(k) &= ~masks_0[idx];
  squares[idx] = NULL_KIND;
  const hash_t key = get_zobrist_piece_key(c, k, idx);
  hash ^= key;
  material[c] -= value(k);
  const int e = c == WHITE ? idx ^ 56 : idx;
  psq[c].mid -= Eval::psq_mid_table[k][e];
  psq[c].end -= Eval::psq_end_table[k][e];
  --piece_counts[c][k];
  if (k == PAWN) {
    pawn_hash ^= key;
    --pawn_counts[c][idx & 7];
  }
  occupied &= ~masks_0[idx];
}

Kind Board::get_kind(Coord s) const {
  const bitboard m = masks_0[s];
  if (!(occupied & m)) return NULL_KIND;
  if (pawns & m) return PAWN;
  if (rooks & m) return ROOK;
  if (knights & m) return KNIGHT;
  if (bishops & m) return BISHOP;
  if (queens & m) return QUEEN;
  if (kings & m) return KING;
  assert(false && "occupied square holds no kind");
  return NULL_KIND;
}

Color Board::get_color(Coord s) const {
  if (white & masks_0[s]) return WHITE;
  if (black & masks_0[s]) return BLACK;
  return NULL_COLOR;
}

void Board::set_color(Color c) {
  assert(c != NULL_COLOR);
  if (c == to_move) return;
  hash ^= zobrist_side_key;
  pawn_hash ^= zobrist_side_key;
  to_move = c;
}

bitboard& Board::color_to_board(Color c) {
  assert(c != NULL_COLOR);
  return c == WHITE ? white : black;
}

bitboard Board::color_to_board(Color c) const {
  assert(c != NULL_COLOR);
  return c == WHITE ? white : black;
}

bitboard& Board::kind_to_board(Kind k) {
  switch (k) {
    case PAWN: return pawns;
    case ROOK: return rooks;
    case KNIGHT: return knights;
    case BISHOP: return bishops;
    case QUEEN: return queens;
    case KING: return kings;
    default: break;
  }
  assert(false && "kind_to_board of NULL_KIND");
  return pawns;
}

bitboard Board::kind_to_board(Kind k) const { return const_cast<Board*>(this)->kind_to_board(k); }

void Board::set_castling_right(int right, bool on) {
  bool current = false;
  switch (right) {
    case 0: current = flags.white_can_castle_queenside; break;
    case 1: current = flags.white_can_castle_kingside; break;
    case 2: current = flags.black_can_castle_queenside; break;
    case 3: current = flags.black_can_castle_kingside; break;
    default: assert(false && "castling right 0..3"); return;
  }
  if (current == on) return;
  switch (right) {
    case 0: flags.white_can_castle_queenside = on; break;
    case 1: flags.white_can_castle_kingside = on; break;
    case 2: flags.black_can_castle_queenside = on; break;
    case 3: flags.black_can_castle_kingside = on; break;
  }
  hash ^= castle_key(*this, right);
}

hash_t Board::compute_hash() const {
  hash_t h = to_move == WHITE ? zobrist_side_key : 0;
  if (flags.white_can_castle_queenside) h ^= castle_key(*this, 0);
  if (flags.white_can_castle_kingside) h ^= castle_key(*this, 1);
  if (flags.black_can_castle_queenside) h ^= castle_key(*this, 2);
  if (flags.black_can_castle_kingside) h ^= castle_key(*this, 3);
  h ^= zobrist_ep_keys[en_passant & 63];
  for (int s = 0; s < 64; ++s) {
    const Kind k = get_kind(Coord(s));
    const Color c = get_color(Coord(s));
    if (k != NULL_KIND && c != NULL_COLOR) h ^= get_zobrist_piece_key(c, k, Coord(s));
  }
  return h;
}

std::string Board::check_invariants() const {
  // Recomputes every derived field from the colour and kind boards, walking
  // the pieces rather than the squares; nothing is allocated unless a fault
  // is found, so debug builds can afford it after every move.
  std::string err;
  const auto fault = [&err](const char* what) {
    if (!err.empty()) err += "; ";
    err += what;
  };
  if (white & black) fault("white and black overlap");
  if ((white | black) != occupied) fault("colour boards disagree with occupied");
  const bitboard kinds[6] = {pawns, rooks, knights, bishops, queens, kings};
  bitboard all = 0;
  bool overlap = false;
  for (int k = 0; k < 6; ++k) {
    overlap = overlap || (all & kinds[k]);
    all |= kinds[k];
  }
  if (overlap) fault("kind boards overlap");
  if (all != occupied) fault("kind boards disagree with occupied");
  if (to_move != WHITE && to_move != BLACK) return err.empty() ? "no side to move" : err;

  bool squares_agree = true;
  for (int s = 0; s < 64; ++s) {
    int k = NULL_KIND;
    for (int i = 0; i < 6; ++i)
      if (kinds[i] & masks_0[s]) k = i;
    squares_agree = squares_agree && squares[s] == k;
  }
  if (!squares_agree) fault("square array disagrees");

  hash_t h = to_move == WHITE ? zobrist_side_key : 0, ph = h;
  if (flags.white_can_castle_queenside) h ^= castle_key(*this, 0);
  if (flags.white_can_castle_kingside) h ^= castle_key(*this, 1);
  if (flags.black_can_castle_queenside) h ^= castle_key(*this, 2);
  if (flags.black_can_castle_kingside) h ^= castle_key(*this, 3);
  if (en_passant > 63) {
    fault("en-passant square off the board");
  } else {
    h ^= zobrist_ep_keys[en_passant];
  }
  int mat[2] = {0, 0}, mid[2] = {0, 0}, end[2] = {0, 0};
  int counts[2][6] = {}, files[2][8] = {};
  for (int c = 0; c < 2; ++c) {
    const bitboard side = c == WHITE ? white : black;
    for (int k = 0; k < 6; ++k) {
      for (bitboard b = kinds[k] & side; b; b = clear_lowest(b)) {
        const Coord s = lowest_square(b);
        const hash_t key = get_zobrist_piece_key(Color(c), Kind(k), s);
        h ^= key;
        mat[c] += value(Kind(k));
        mid[c] += psq_entries[c][k][s][0];
        end[c] += psq_entries[c][k][s][1];
        ++counts[c][k];
        if (k == PAWN) {
          ph ^= key;
          ++files[c][s & 7];
        }
      }
    }
  }
  if (h != hash) fault("hash disagrees");
  if (ph != pawn_hash) fault("pawn hash disagrees");
  bool sums = true, piece_tally = true, pawn_tally = true;
  for (int c = 0; c < 2; ++c) {
    sums = sums && mat[c] == material[c] && Score(mid[c]) == psq[c].mid &&
           Score(end[c]) == psq[c].end;
    for (int k = 0; k < 6; ++k) piece_tally = piece_tally && counts[c][k] == piece_counts[c][k];
    for (int f = 0; f < 8; ++f) pawn_tally = pawn_tally && files[c][f] == pawn_counts[c][f];
  }
  if (!sums) fault("material or piece-square sums disagree");
  if (!piece_tally) fault("piece counts disagree");
  if (!pawn_tally) fault("pawn counts disagree");
  if (popcount(kings & white) != 1 || popcount(kings & black) != 1) fault("not one king per side");

  // A castling right needs its king and rook on their start squares.
  const bitboard wk = kings & white & masks_0[4], bk = kings & black & masks_0[60];
  if (castle_960) {
    // The king anywhere on its first rank, the rook on its square on the
    // right side of it.
    bool sound = true;
    for (int r = 0; r < 4; ++r) {
      if (!(flags.bits() & castle_right_bit(r))) continue;
      const bitboard side = r < 2 ? white : black, rank = r < 2 ? 0xFFULL : 0xFFULL << 56;
      const bitboard k = kings & side & rank;
      const unsigned rook = castle_rooks[r];
      sound = sound && k && rook < 64 && (rooks & side & rank & masks_0[rook]) &&
              ((r & 1) ? file_of(rook) > file_of(lowest_square(k))
                       : file_of(rook) < file_of(lowest_square(k)));
    }
    if (!sound) fault("castling right without its king and rook");
  } else if ((flags.white_can_castle_queenside && !(wk && (rooks & white & masks_0[0]))) ||
             (flags.white_can_castle_kingside && !(wk && (rooks & white & masks_0[7]))) ||
             (flags.black_can_castle_queenside && !(bk && (rooks & black & masks_0[56]))) ||
             (flags.black_can_castle_kingside && !(bk && (rooks & black & masks_0[63])))) {
    fault("castling right without its king and rook");
  }
  return err;
}

namespace {

struct Castle_Rule {
  Coord king_from, king_to, rook_from, rook_to;
  Color color;
  bitboard must_be_safe;
};

const Castle_Rule castle_rules[4] = {
    {4, 6, 7, 5, WHITE, (1ULL << 4) | (1ULL << 5) | (1ULL << 6)},
    {4, 2, 0, 3, WHITE, (1ULL << 2) | (1ULL << 3) | (1ULL << 4)},
    {60, 62, 63, 61, BLACK, (1ULL << 60) | (1ULL << 61) | (1ULL << 62)},
    {60, 58, 56, 59, BLACK, (1ULL << 58) | (1ULL << 59) | (1ULL << 60)},
};

// The kind boards by Kind, for the hot path (a switch costs a jump there).
bitboard Board::* const kind_boards[6] = {&Board::pawns,   &Board::rooks,  &Board::knights,
                                           &Board::bishops, &Board::queens, &Board::kings};

// Takes the running sums of one piece in (sign +1) or out (sign -1):
// material, both piece-square sums and the counts.  Keys and bitboards are
// the caller's.
inline void add_piece_sums(Board& b, Kind k, Color c, unsigned s, int sign) {
  b.material[c] = Score(b.material[c] + sign * value(k));
  b.psq[c].mid = Score(b.psq[c].mid + sign * psq_entries[c][k][s][0]);
  b.psq[c].end = Score(b.psq[c].end + sign * psq_entries[c][k][s][1]);
  b.piece_counts[c][k] = uint8_t(b.piece_counts[c][k] + sign);
  if (k == PAWN) b.pawn_counts[c][s & 7] = uint8_t(b.pawn_counts[c][s & 7] + sign);
}

}  // namespace

hash_t Board::key_after(const Move& m) const {
  // The fields from the move's word, as apply reads them.
  uint32_t word;
  std::memcpy(&word, &m, sizeof word);
  const auto signed_field = [word](int low) { return int(int32_t(word << (28 - low)) >> 28); };
  const unsigned from = word & 63, to = (word >> 6) & 63;
  const int kind = signed_field(14), captured = signed_field(18), promote = signed_field(22);
  const int placed = promote != NULL_KIND ? promote : kind;
  if (kind < 0 || kind > KING || placed > KING || captured > KING) return hash;
  // Slot 1 of six kinds for White, slot 0 for Black (get_zobrist_piece_key).
  const Color c = to_move;
  const hash_t* own_keys = zobrist_piece_keys + (c == WHITE ? 6 * 64 : 0);
  const hash_t* other_keys = zobrist_piece_keys + (c == WHITE ? 0 : 6 * 64);
  hash_t h = hash ^ zobrist_side_key ^ zobrist_ep_keys[en_passant & 63] ^
             own_keys[kind * 64 + from] ^ own_keys[placed * 64 + to];
  const bool en_passant_capture = (word >> 26) & 1;
  if (captured >= 0) {
    if (!en_passant_capture)
      h ^= other_keys[captured * 64 + to];
    else if (en_passant)
      h ^= other_keys[PAWN * 64 + ((c == WHITE ? en_passant - 8u : en_passant + 8u) & 63)];
  }
  if (kind == PAWN) {
    // A double step leaves its en-passant square.
    if (c == WHITE && rank_of(from) == 1 && rank_of(to) == 3) h ^= zobrist_ep_keys[from + 8];
    if (c == BLACK && rank_of(from) == 6 && rank_of(to) == 4) h ^= zobrist_ep_keys[from - 8];
  }
  const uint8_t bits = flags.bits();
  if (__builtin_expect(!(bits & 0xCC) || (kind != KING && kind != ROOK && captured != ROOK), 1))
    return h;
  if (castle_960) {
    // Rights and castling by the rooks' squares: the move itself tells.
    Board copy = *this;
    Undo undo;
    copy.apply(m, undo);
    return copy.hash;
  }
  // Castling rights as apply takes them away (right r: bit r of `lost`).
  unsigned lost = 0;
  if (kind == KING) lost |= c == WHITE ? 3u : 12u;
  for (unsigned sq : {from, to}) {
    if (sq == 0) lost |= 1;
    if (sq == 7) lost |= 2;
    if (sq == 56) lost |= 4;
    if (sq == 63) lost |= 8;
  }
  const unsigned have = ((bits >> 2) & 3) | ((bits >> 4) & 12);
  for (unsigned r = 0; r < 4; ++r)
    if (lost & have & (1u << r)) h ^= zobrist_castle_keys[r];
  // Castling moves the rook as well.
  if (kind == KING && (from == 4 || from == 60) && (to == from + 2 || to + 2 == from) &&
      m.color == (from == 4 ? WHITE : BLACK)) {
    const unsigned rook_from = to > from ? from + 3 : from - 4, rook_to = to > from ? from + 1 : from - 1;
    h ^= own_keys[ROOK * 64 + rook_from] ^ own_keys[ROOK * 64 + rook_to];
  }
  return h;
}

bool Board::apply(const Move& m, Undo& undo) { return apply_move<true>(m, undo); }

void Board::apply_legal(const Move& m) {
  Undo undo;
  apply_move<false>(m, undo);
}

void Board::apply_for_count(const Move& m) {
  Undo undo;
  apply_move<false, false>(m, undo);
}

template <bool TEST_KING, bool SUMS>
bool Board::apply_move(const Move& m, Undo& undo) {
  // The fields are taken from the move's word once, into registers.
  uint32_t word;
  std::memcpy(&word, &m, sizeof word);
  const auto signed_field = [word](int low) { return Kind(int32_t(word << (28 - low)) >> 28); };
  const unsigned from = word & 63, to = (word >> 6) & 63;
  const Kind kind = signed_field(14), captured = signed_field(18), promote = signed_field(22);
  const bool en_passant_capture = (word >> 26) & 1;

  if (captured == KING) return false;
  const Color c = to_move, o = invert(c);
  undo.en_passant = en_passant;
  undo.flags = flags.bits();
  undo.half_move_clock = half_move_clock;

  if (SUMS) {
    if (captured == NULL_KIND)
      ++half_move_clock;
    else
      half_move_clock = 0;
    if (c == BLACK) ++full_move_clock;
  }

  // Key changes are gathered here and stored once at the end (storing into
  // the key field piecemeal makes the processor stall on the reloads).
  hash_t key_change = zobrist_side_key, pawn_key_change = zobrist_side_key;

  if (kind != PAWN) {
    key_change ^= zobrist_ep_keys[en_passant];  // the key of square 0 is 0
    en_passant = 0;
    if (kind == KING) {
      set_castling_right(c == WHITE ? 0 : 2, false);
      set_castling_right(c == WHITE ? 1 : 3, false);
      if (castle_960 && (color_to_board(c) & rooks & masks_0[to]))
        return apply_castling<TEST_KING, SUMS>(from, to, undo.flags, key_change);
      if ((from == 4 || from == 60) && (to == from + 2 || to + 2 == from)) {
        // (A castle_960 board castles onto the rook, never so.)
        if (castle_960) return false;
        for (const Castle_Rule& r : castle_rules) {
          if (from != r.king_from || to != r.king_to || m.color != r.color) continue;
          // The king's start, passage and destination squares must not be
          // attacked; the test is made on the pieces before the move.  (None
          // of the three squares holds a piece of o, so testing each square
          // answers the same as o's attack map.)
          hash ^= key_change ^ zobrist_side_key;  // set_color below toggles the side
          bool unsafe = false;
          if (TEST_KING) {
            for (bitboard b = r.must_be_safe; b && !unsafe; b = clear_lowest(b))
              unsafe = is_attacked(lowest_square(b), o);
          } else {
            for (bitboard b = r.must_be_safe; b; b = clear_lowest(b))
              assert(!is_attacked(lowest_square(b), o));
          }
          clear_piece(KING, c, r.king_from);
          clear_piece(ROOK, c, r.rook_from);
          set_piece(KING, c, r.king_to);
          set_piece(ROOK, c, r.rook_to);
          set_color(o);
          if (r.king_to == 6) flags.white_castled_kingside = 1;
          if (r.king_to == 2) flags.white_castled_queenside = 1;
          if (r.king_to == 62) flags.black_castled_kingside = 1;
          if (r.king_to == 58) flags.black_castled_queenside = 1;
          assert(!SUMS || check_invariants().empty());
          return !unsafe;
        }
      }
    }
  } else {
    if (SUMS) half_move_clock = 0;
    // The captured pawn stands behind the en-passant square; a flag without
    // a square on the board names no pawn.
    if (en_passant_capture && en_passant)
      clear_piece(PAWN, o, Coord(c == WHITE ? en_passant - 8 : en_passant + 8));
    unsigned ep = 0;
    if (c == WHITE && rank_of(from) == 1 && rank_of(to) == 3) ep = from + 8;
    if (c == BLACK && rank_of(from) == 6 && rank_of(to) == 4) ep = from - 8;
    key_change ^= zobrist_ep_keys[en_passant] ^ zobrist_ep_keys[ep];
    en_passant = Coord(ep);
  }

  // Castling rights lost by rook moves and rook captures on the corners.
  if ((kind == ROOK || captured == ROOK) && (flags.bits() & 0xCC)) {
    const unsigned corners[2] = {from, to};
    for (unsigned sq : corners) {
      if (sq == castle_rooks[0]) set_castling_right(0, false);
      if (sq == castle_rooks[1]) set_castling_right(1, false);
      if (sq == castle_rooks[2]) set_castling_right(2, false);
      if (sq == castle_rooks[3]) set_castling_right(3, false);
    }
  }

  to_move = o;

  // The mover leaves `from` and a captured piece leaves `to` (for en passant
  // `to` is empty and the pawn went above); then the mover, or the piece it
  // promotes to, lands on `to`.  This is clear_piece and set_piece fused.
  const bitboard from_bb = masks_0[from], to_bb = masks_0[to];
  assert(color_to_board(c) & this->*kind_boards[kind] & from_bb);
  bitboard& own = c == WHITE ? white : black;
  if (captured != NULL_KIND && (occupied & to_bb)) {
    assert(color_to_board(o) & this->*kind_boards[captured] & to_bb);
    (c == WHITE ? black : white) &= ~to_bb;
    this->*kind_boards[captured] &= ~to_bb;
    if (SUMS) {
      const hash_t key = get_zobrist_piece_key(o, captured, Coord(to));
      key_change ^= key;
      if (captured == PAWN) pawn_key_change ^= key;
      add_piece_sums(*this, captured, o, to, -1);
    }
  } else {
    assert(!(occupied & to_bb));
    occupied |= to_bb;
  }
  occupied &= ~from_bb;

  const Kind placed = promote != NULL_KIND ? promote : kind;
  own ^= from_bb | to_bb;
  this->*kind_boards[kind] &= ~from_bb;
  this->*kind_boards[placed] |= to_bb;
  squares[from] = NULL_KIND;
  squares[to] = int8_t(placed);
  if (SUMS) {
    // The mover's keys: slot 1 of six kinds for White, slot 0 for Black.
    const hash_t* own_keys = zobrist_piece_keys + (c == WHITE ? 6 * 64 : 0);
    const hash_t key_from = own_keys[kind * 64 + from];
    const hash_t key_to = own_keys[placed * 64 + to];
    assert(key_from == get_zobrist_piece_key(c, kind, Coord(from)));
    assert(key_to == get_zobrist_piece_key(c, placed, Coord(to)));
    key_change ^= key_from ^ key_to;
    if (kind == PAWN) pawn_key_change ^= key_from;
    if (placed == PAWN) pawn_key_change ^= key_to;
    hash ^= key_change;
    pawn_hash ^= pawn_key_change;
    if (placed == kind) {
      // Same piece, new square: only the piece-square sums move, and a pawn's
      // file count when it captures.
      const Score* a = psq_entries[c][kind][from];
      const Score* z = psq_entries[c][kind][to];
      psq[c].mid = Score(psq[c].mid + z[0] - a[0]);
      psq[c].end = Score(psq[c].end + z[1] - a[1]);
      if (kind == PAWN && ((from ^ to) & 7)) {
        --pawn_counts[c][from & 7];
        ++pawn_counts[c][to & 7];
      }
    } else {
      add_piece_sums(*this, kind, c, from, -1);
      add_piece_sums(*this, placed, c, to, +1);
    }
  }

  // Debug builds verify every board a move produces, legal or not (a
  // board made for counting has no sums to verify).
  assert(!SUMS || check_invariants().empty());
  if (!TEST_KING) {
    assert(!in_check(c));
    return true;
  }
  return !in_check(c);
}

template bool Board::apply_move<true>(const Move& m, Undo& undo);
template bool Board::apply_move<false>(const Move& m, Undo& undo);
template bool Board::apply_move<false, false>(const Move& m, Undo& undo);

template <bool TEST_KING, bool SUMS>
bool Board::apply_castling(unsigned from, unsigned to, uint8_t old_flags, hash_t key_change) {
  const Color c = to_move, o = invert(c);
  int right = -1;
  for (int r = c == WHITE ? 0 : 2, last = r + 1; r <= last; ++r)
    if (castle_rooks[r] == to && (old_flags & castle_right_bit(r))) right = r;
  if (right < 0) return false;
  const Castle_Path p = castle_path(*this, right, Coord(from));
  if (occupied & p.must_be_empty) return false;
  hash ^= key_change ^ zobrist_side_key;  // set_color below toggles the side
  // The squares the king stands on, crosses and lands on, tested on the
  // pieces before the move; the king's square at the end is tested too,
  // since the rook may have stood between it and an enemy on the rank.
  bool unsafe = false;
  if (TEST_KING) {
    for (bitboard b = p.must_be_safe; b && !unsafe; b = clear_lowest(b))
      unsafe = is_attacked(lowest_square(b), o);
  }
  clear_piece(KING, c, p.king_from);
  clear_piece(ROOK, c, p.rook_from);
  set_piece(KING, c, p.king_to);
  set_piece(ROOK, c, p.rook_to);
  set_color(o);
  if (right == 0) flags.white_castled_queenside = 1;
  if (right == 1) flags.white_castled_kingside = 1;
  if (right == 2) flags.black_castled_queenside = 1;
  if (right == 3) flags.black_castled_kingside = 1;
  assert(!SUMS || check_invariants().empty());
  if (!TEST_KING) {
    assert(!in_check(c));
    return true;
  }
  return !unsafe && !in_check(c);
}

template bool Board::apply_castling<true, true>(unsigned, unsigned, uint8_t, hash_t);
template bool Board::apply_castling<false, true>(unsigned, unsigned, uint8_t, hash_t);
template bool Board::apply_castling<false, false>(unsigned, unsigned, uint8_t, hash_t);

Move legal_move_like(const Board& b, const Move& m) {
  if (m == NULL_MOVE) return NULL_MOVE;
  Move_Vector moves;
  b.gen_moves(moves);
  for (unsigned i = 0; i < moves.count; ++i) {
    if (moves.move[i] != m) continue;
    Board copy = b;
    return copy.apply(moves.move[i]) ? moves.move[i] : NULL_MOVE;
  }
  return NULL_MOVE;
}

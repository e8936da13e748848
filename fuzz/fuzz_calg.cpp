// Coordinate move text from outside (the XBoard move commands): from_calg
// names a move of the right squares or nothing, and find_legal_move gives
// exactly the legal move the text names.  The input is a position line (a
// FEN text, or anything else to pick a real position) and then one move
// text per line; each legal one is played, so the game walks on.
#include <cctype>

#include "fuzz_support.h"

namespace {

// The legal move whose coordinate text the given text names: same squares,
// and the promotion letter in either case when there is one.
Move expected_move(const Board& b, const Move_Vector& legal, const std::string& text) {
  for (unsigned i = 0; i < legal.count; ++i) {
    const Move m = legal.move[i];
    const std::string calg = b.to_calg(m);
    if (text.size() < 4 || text.compare(0, 4, calg, 0, 4) != 0) continue;
    if (m.promote == NULL_KIND) {
      // A fifth character on a pawn move must be a promotion letter.
      if (m.kind == PAWN && text.size() > 4) continue;
      return m;
    }
    if (text.size() > 4 && std::tolower(static_cast<unsigned char>(text[4])) == calg[4]) return m;
  }
  return NULL_MOVE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::start_up();
  if (size > 8192) return 0;
  const string_vector lines = fuzz::split_lines(fuzz::as_text(data, size));
  if (lines.empty()) return 0;
  Board b = fuzz::first_position(lines[0]);
  fuzz::check_position(b, lines[0]);

  for (size_t i = 1; i < lines.size() && i < 200; ++i) {
    const std::string& text = lines[i];
    const std::string context = b.to_fen() + " / " + text;
    const Move raw = b.from_calg(text);
    if (raw != NULL_MOVE) {
      fuzz::require(raw.from < 64 && raw.to < 64 && raw.from != raw.to, "bad squares", context);
      fuzz::require(b.to_calg(raw).compare(0, 4, text, 0, 4) == 0, "squares differ from the text", context);
      fuzz::require(raw.kind == b.get_kind(Coord(raw.from)), "wrong moving kind", context);
    }
    const Move_Vector legal = fuzz::legal_moves(b);
    const Move found = b.find_legal_move(text);
    const Move expected = expected_move(b, legal, text);
    fuzz::require(found == expected && found.kind == expected.kind,
                  "find_legal_move gives " + b.to_calg(found) + ", the legal list " + b.to_calg(expected),
                  context);
    if (found == NULL_MOVE) continue;
    fuzz::require(fuzz::contains(legal, found), "the move found is not a legal move", context);
    fuzz::require(b.apply(found), "the legal move does not apply", context);
    fuzz::check_position(b, context);
    if (b.count_legal_moves() == 0) break;
  }
  return 0;
}

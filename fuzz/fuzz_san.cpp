// SAN move text from outside (APPLY, EPD records, PGN move text): from_san
// gives a legal move of the position or raises one of its two errors, and
// every legal move's SAN reads back to the same move.  The input is a
// position line (a FEN text, or anything else to pick a real position) and
// then one SAN text per line; each one that reads is played.
#include "fuzz_support.h"

namespace {

void check_round_trips(const Board& b, const std::string& context) {
  const Move_Vector legal = fuzz::legal_moves(b);
  for (unsigned i = 0; i < legal.count; ++i) {
    const std::string san = b.to_san(legal.move[i]);
    Move back;
    try {
      back = b.from_san(san);
    } catch (const std::string& e) {
      fuzz::fail("SAN " + san + " does not read back: " + e, context);
    }
    fuzz::require(back == legal.move[i], "SAN " + san + " reads back as " + b.to_calg(back), context);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::start_up();
  if (size > 8192) return 0;
  const string_vector lines = fuzz::split_lines(fuzz::as_text(data, size));
  if (lines.empty()) return 0;
  Board b = fuzz::first_position(lines[0]);
  fuzz::check_position(b, lines[0]);
  check_round_trips(b, lines[0]);

  for (size_t i = 1; i < lines.size() && i < 200; ++i) {
    const std::string& text = lines[i];
    const std::string context = b.to_fen() + " / " + text;
    const Board before = b;
    Move m;
    try {
      m = b.from_san(text);
    } catch (const std::string& e) {
      fuzz::require(e == "Failure in to_kind" || e == "from_san: failed parsing " + text,
                    "unexpected error text: " + e, context);
      fuzz::require(b.hash == before.hash && b.to_fen() == before.to_fen(), "a failed read changed the board",
                    context);
      continue;
    }
    fuzz::require(fuzz::contains(fuzz::legal_moves(b), m), "from_san gives a move that is not legal", context);
    fuzz::require(b.apply(m), "the legal move does not apply", context);
    fuzz::check_position(b, context);
    if (b.count_legal_moves() == 0) break;
    check_round_trips(b, context);
  }
  return 0;
}

// FEN text from outside: the strict reader either rejects it with a reason
// or builds a sound chess position; the lenient reader builds a board whose
// derived fields agree with its pieces, or raises the piece-letter error.
#include <cctype>

#include "fuzz_support.h"

namespace {

bool only_piece_letters(const std::string& placement) {
  for (char ch : placement)
    if (std::isalpha(static_cast<unsigned char>(ch)) &&
        std::string("pnbrqkPNBRQK").find(ch) == std::string::npos)
      return false;
  return true;
}

// A position the strict reader accepted: sound, written back the same, and
// every legal move (and every reply) keeps the board sound and survives the
// trip through both move notations.
void exercise_position(const Board& b, bool skip_clocks, const std::string& text) {
  fuzz::check_position(b, text);
  fuzz::require(!b.in_check(invert(b.to_move)), "the side not to move is in check", text);
  const std::string fen = b.to_fen();
  Board again;
  try {
    again = Board::from_fen_checked(tokenize(fen), skip_clocks);
  } catch (const std::string& e) {
    fuzz::fail("the strict reader rejects its own writer's text (" + e + "): " + fen, text);
  }
  fuzz::require(again.to_fen() == fen && again.hash == b.hash, "FEN round trip differs: " + fen, text);

  const Move_Vector legal = fuzz::legal_moves(b);
  fuzz::require(legal.count == b.count_legal_moves(), "count_legal_moves disagrees", text);
  for (unsigned i = 0; i < legal.count; ++i) {
    const Move m = legal.move[i];
    const std::string context = text + " / " + b.to_calg(m);
    Board after = b;
    after.apply(m);
    fuzz::check_position(after, context);
    fuzz::require(b.find_legal_move(b.to_calg(m)) == m, "coordinate text does not read back", context);
    const std::string san = b.to_san(m);
    Move back;
    try {
      back = b.from_san(san);
    } catch (const std::string& e) {
      fuzz::fail("SAN " + san + " does not read back: " + e, context);
    }
    fuzz::require(back == m, "SAN " + san + " reads back as another move", context);
    // One ply further, the boards only.
    const Move_Vector replies(after);
    for (unsigned j = 0; j < replies.count; ++j) {
      Board reply = after;
      if (reply.apply(replies.move[j])) fuzz::check_position(reply, context);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::start_up();
  if (size > 4096) return 0;
  const std::string text = fuzz::as_text(data, size);
  const string_vector fields = tokenize(text);

  // Under orthodox rules and under Chess960's (X-FEN and Shredder-FEN
  // castling fields, castling onto the rook).
  for (bool rules_960 : {false, true})
  for (bool skip_clocks : {false, true}) {
    chess960 = rules_960;
    bool accepted = false;
    Board strict;
    try {
      strict = Board::from_fen_checked(fields, skip_clocks);
      accepted = true;
    } catch (const std::string& reason) {
      fuzz::require(!reason.empty(), "the strict reader gives no reason", text);
    }
    if (accepted) exercise_position(strict, skip_clocks, text);

    Board lenient;
    try {
      lenient = Board::from_fen(fields, skip_clocks);
    } catch (const std::string& e) {
      fuzz::require(e == "Failure in to_kind", "unexpected error from the lenient reader: " + e, text);
      fuzz::require(!fields.empty() && !only_piece_letters(fields[0]),
                    "the lenient reader fails on piece letters only", text);
      fuzz::require(!accepted, "the strict reader accepts what the lenient one rejects", text);
      continue;
    }
    fuzz::require(fields.empty() || only_piece_letters(fields[0]),
                  "the lenient reader takes a letter that is no piece", text);
    fuzz::check_derived_fields(lenient, text);
    fuzz::require(lenient.en_passant < 64, "en-passant square off the board", text);
    // Its own text reads back to the same board.  (Under Chess960 rules a
    // right is read only with its one king and its rook, so a board that is
    // no chess position, or holds rights without them, the reader's default
    // for missing fields, need not.)
    const std::string fen = lenient.to_fen();
    const Board again = Board::from_fen(fen, false);
    if (!chess960 || lenient.check_invariants().empty())
      fuzz::require(again.to_fen() == fen && again.hash == lenient.hash,
                    "lenient FEN round trip differs: " + fen, text);
    (void)lenient.picture();
    if (accepted)
      fuzz::require(strict.occupied == lenient.occupied && strict.to_move == lenient.to_move,
                    "the two readers place different boards", text);
  }
  chess960 = false;
  return 0;
}

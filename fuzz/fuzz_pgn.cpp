// PGN files of any bytes: the reader comes to the end of the input, never
// loops, and every game it hands back replays move by move from its start
// position on a sound board.  The learning tools count the games as well.
#include <sstream>

#include "fuzz_support.h"
#include "learning.h"
#include "pgn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::start_up();
  if (size == 0 || size > 65536) return 0;
  std::string text = fuzz::as_text(data, size);
  const std::string context = "PGN input of " + std::to_string(size) + " bytes";

  PGN_Reader reader;
  reader.file = fmemopen(&text[0], text.size(), "r");
  if (!reader.file) return 0;
  PSQ_Learner psq;
  Material_Stats stats;
  // Every game but the last takes at least one character of the input.
  size_t games = 0;
  for (;;) {
    const PGN_Game game = reader.read_game();
    fuzz::check_derived_fields(reader.board, context);
    if (reader.state == PGN_Reader::AT_END) {
      fuzz::require(game.moves.empty() && game.tags.empty(), "the last call returns a game", context);
      break;
    }
    fuzz::require(++games <= size + 1, "the reader does not come to the end", context);
    fuzz::require(reader.state == PGN_Reader::NORMAL || reader.state == PGN_Reader::RESYNC ||
                      reader.state == PGN_Reader::INCOMPLETE,
                  "unknown reader state " + std::to_string(reader.state), context);
    Board b = start_position(game);
    fuzz::check_position(b, context);
    for (const Move& m : game.moves) {
      const std::string move_context = context + " / " + b.to_fen() + " / " + b.to_calg(m);
      fuzz::require(fuzz::contains(fuzz::legal_moves(b), m), "the game holds a move that is not legal",
                    move_context);
      b.apply(m);
      fuzz::check_position(b, move_context);
    }
    psq.count_game(game);
    stats.count_game(game);
  }
  std::ostringstream tables;
  psq.print_table(tables);
  stats.print_table(tables);
  return 0;
}

// PGN files of any bytes through the annotator's reader: it comes to the
// end, its games' bytes join to the input, every game read in full replays
// its main line legally from a sound start position with each move where
// its item says, and a game it could not read names a line of its own.
#include "fuzz_support.h"
#include "pgn_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::start_up();
  if (size == 0 || size > 65536) return 0;
  const std::string text = fuzz::as_text(data, size);
  const std::string context = "PGN input of " + std::to_string(size) + " bytes";
  const std::vector<PGN_Game_Text> games = read_pgn_games(text);
  std::string joined;
  int lines_before = 1;
  for (const PGN_Game_Text& g : games) {
    joined += g.raw;
    fuzz::require(g.first_line >= lines_before, "a game begins before the one before it", context);
    lines_before = g.first_line;
    fuzz::require(g.moves.size() == g.move_items.size(), "moves and their items differ in number", context);
    if (!g.ok()) {
      fuzz::require(g.error_line >= g.first_line, "an error before its game's first line", context);
      continue;
    }
    Board b = g.start;
    fuzz::check_position(b, context);
    for (size_t i = 0; i < g.moves.size(); ++i) {
      const std::string move_context = context + " / " + b.to_fen() + " / " + b.to_calg(g.moves[i]);
      fuzz::require(g.move_items[i] < g.items.size() && g.items[g.move_items[i]].type == PGN_Item::MOVE &&
                        g.items[g.move_items[i]].depth == 0,
                    "a move's item is not a main-line move", move_context);
      fuzz::require(fuzz::contains(fuzz::legal_moves(b), g.moves[i]), "the game holds a move that is not legal",
                    move_context);
      b.apply(g.moves[i]);
      fuzz::check_position(b, move_context);
    }
  }
  fuzz::require(games.empty() || joined == text, "the games' bytes do not join to the input", context);
  return 0;
}

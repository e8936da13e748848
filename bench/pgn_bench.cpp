// Times the PGN reader: pgn_bench <PGN file> [passes]
// Reads every game of the file (each move resolved from its SAN text and
// played), then replays the moves of every game on a fresh board, `passes`
// times over.  The reader's reports of games it rejects are dropped.
// Prints one "name value" figure per line.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "board.h"
#include "gentables.h"
#include "pgn.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: pgn_bench <PGN file> [passes]\n");
    return 2;
  }
  const int passes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  init_tables();
  std::ostringstream dropped;
  std::cerr.rdbuf(dropped.rdbuf());

  long games = 0, complete = 0, moves = 0, replayed = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int pass = 0; pass < passes; ++pass) {
    PGN_Reader reader;
    if (!reader.open(argv[1])) {
      std::fprintf(stderr, "cannot open %s\n", argv[1]);
      return 1;
    }
    for (;;) {
      const PGN_Game game = reader.read_game();
      if (reader.state == PGN_Reader::AT_END) break;
      ++games;
      complete += game.has_result();
      moves += long(game.moves.size());
      Board b = start_position(game);
      for (const Move& m : game.moves) {
        if (!b.apply(m)) break;
        ++replayed;
      }
    }
    dropped.str("");
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("games %ld\ncomplete_games %ld\nmoves %ld\nreplayed_moves %ld\nseconds %.3f\n", games,
              complete, moves, replayed, seconds);
  std::printf("games_per_second %.0f\n", seconds > 0 ? double(games) / seconds : 0.0);
  return replayed == moves ? 0 : 1;
}

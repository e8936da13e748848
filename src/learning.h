// Statistics learned from game collections: piece-square tables from where
// the pieces of winners, losers and drawers stood (GENPSQ), and the winning
// share of each material balance in quiet stretches of play (GENMSTATS).
#ifndef TREVLIN_LEARNING_H
#define TREVLIN_LEARNING_H

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>

#include "common.h"
#include "pgn.h"

// Scale of the log-odds model: 100 / 1.182 centipawns per unit of logit.
const double LOGIT_SCALE = 84.60236886632825;

// The largest magnitude a log-odds score may take: certain outcomes
// (z = 0 or z = 1) give infinities, which an integer table cannot hold.
const double LOGIT_LIMIT = 999.0;

// K * ln(z / (1 - z)), limited to [-LOGIT_LIMIT, LOGIT_LIMIT]; not a number
// when z / (1 - z) is negative or not a number.
double logit_score(double z);

struct PSQ_Learner {
  PGN_Reader reader;
  // Observation weights of positions; each side of each position counts once.
  double positions = 0, wins = 0, losses = 0, draws = 0;
  // By kind and entry; entries are squares from the owner's side (a Black
  // piece's square mirrored by rank), every observation also recorded at the
  // file-mirrored entry.
  double seen[6][64] = {};
  double seen_in_wins[6][64] = {};
  double seen_in_losses[6][64] = {};
  double seen_in_draws[6][64] = {};

  // Counts the positions of every game of the open reader.
  void count_games();
  // Adds the positions before each move of one game.
  void count_game(const PGN_Game& game);
  // The learned score of a kind on an entry.
  double score(Kind k, int entry) const;
  // The table as C++ source text.
  void print_table(std::ostream& os) const;
};

typedef std::map<int64_t, double> Balance_Histogram;

// Replaces the counts of a histogram by their Good-Turing style estimates.
void good_turing_smooth(Balance_Histogram& histogram);

struct Material_Stats {
  Balance_Histogram won_at;   // balances seen by the side that went on to win
  Balance_Histogram lost_at;  // balances seen by the side that went on to lose

  void count_games(PGN_Reader& reader);
  void count_game(const PGN_Game& game);
  // Smooths both histograms and prints the winning share of each balance
  // from -200 to 200 centipawns.
  void print_table(std::ostream& os);
};

// Console commands GENPSQ and GENMSTATS; args[0] is the PGN file.
bool cmd_genpsq(const string_vector& args);
bool cmd_genmstats(const string_vector& args);

#endif

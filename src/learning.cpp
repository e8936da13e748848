/*
 * Two commands replay the games of a PGN file, add up weighted counts and print a table to
 * standard output. Both run in the same order: open the file, read games until the reader reports
 * its end, close it, then turn the totals into scores. Piece placement becomes log-odds scores,
 * and material balances become winning shares after their counts are smoothed. Each position is
 * counted before its move is applied, so a game whose move cannot be played still contributes
 * everything up to that point.
 */
#include "learning.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <iostream>

namespace {

// Opens the named file of a command's arguments, or says why it cannot.
bool open_argument(PGN_Reader& reader, const string_vector& args, const char* command) {
  if (args.empty() || args[0].empty()) {
    std::cout << command << " needs the name of a PGN file.\n";
    return false;
  }
  if (!reader.open(args[0])) {
    // Saved before the output below, because stream calls may change errno.
    const int error = errno;
    std::cout << "Cannot open PGN file " << args[0] << ": " << std::strerror(error) << "\n";
    return false;
  }
  return true;
}

// Restores a stream's number format when the printing is done.
struct Format_Guard {
  std::ostream& os;
  std::ios_base::fmtflags flags;
  std::streamsize precision;
  // Must be built before the first manipulator is sent: fixed and setprecision persist on the
  // stream, while setw lapses after one item.
  explicit Format_Guard(std::ostream& s) : os(s), flags(s.flags()), precision(s.precision()) {}
  ~Format_Guard() {
    os.flags(flags);
    os.precision(precision);
  }
};

}  // namespace

// For example, z = 0.75 gives 84.6 * ln 3, about 92.9; z = 0.5 gives 0, and z = 0 gives minus
// infinity, which is cut to -999.
double logit_score(double z) {
  const double v = LOGIT_SCALE * std::log(z / (1 - z));
  if (std::isnan(v)) return v;
  if (v > LOGIT_LIMIT) return LOGIT_LIMIT;
  if (v < -LOGIT_LIMIT) return -LOGIT_LIMIT;
  return v;
}

void PSQ_Learner::count_games() {
  for (;;) {
    const PGN_Game game = reader.read_game();
    // The state is tested after the read, so the game returned together with AT_END is dropped
    // uncounted.
    if (reader.state == PGN_Reader::AT_END) return;
    count_game(game);
  }
}

void PSQ_Learner::count_game(const PGN_Game& game) {
  const bool white_won = game.result == WHITE, black_won = game.result == BLACK;
  const bool drawn = game.result == NULL_COLOR;
  // Replayed from the position the moves were read against.
  Board board = start_position(game);
  for (const Move& m : game.moves) {
    // Each side of the position is one observation of weight 2.
    positions += 4;
    if (white_won) wins += 2, losses += 2;
    if (black_won) wins += 2, losses += 2;
    if (drawn) draws += 4;

    for (int k = PAWN; k <= KING; ++k) {
      const bitboard of_kind = board.kind_to_board(Kind(k));
      for (bitboard b = of_kind & board.white; b; b = clear_lowest(b)) {
        const int e = lowest_square(b);
        // e ^ 7 flips the file and never equals e, so one piece adds 1 to two different entries,
        // matching the weight of 2 per side.
        for (int v : {e, e ^ 7}) {
          seen[k][v] += 1;
          if (white_won) seen_in_wins[k][v] += 1;
          if (black_won) seen_in_losses[k][v] += 1;
          if (drawn) seen_in_draws[k][v] += 1;
        }
      }
      for (bitboard b = of_kind & board.black; b; b = clear_lowest(b)) {
        // Flipping the rank bits puts Black on White's scale: square 52 becomes entry 12.
        const int e = lowest_square(b) ^ 56;
        for (int v : {e, e ^ 7}) {
          seen[k][v] += 1;
          if (black_won) seen_in_wins[k][v] += 1;
          if (white_won) seen_in_losses[k][v] += 1;
          if (drawn) seen_in_draws[k][v] += 1;
        }
      }
    }
    if (!playable(board, m) || !board.apply(m)) return;
  }
}

// Bayes' rule with even prior odds, so an entry as common among winners as overall gives 0.5 and
// scores 0. With positions 400, wins 100, draws 200 and an entry seen 100 times, 30 in wins and 50
// in draws: p = 0.25, x = 0.6, y = 0.5, hence w = 34.3, d = 0 and a value of about 22.9.
double PSQ_Learner::score(Kind k, int entry) const {
  const double p = seen[k][entry] / positions;
  const double x = (seen_in_wins[k][entry] / wins) * 0.5 / p;
  const double y = (seen_in_draws[k][entry] / draws) * 0.5 / p;
  double w = logit_score(x), d = logit_score(y);
  // An entry never seen, or a collection without wins or without draws, divides 0 by 0; that part
  // then counts as neutral.
  if (std::isnan(w)) w = 0;
  if (std::isnan(d)) d = 0;
  const double value = (d + 2 * w) * 0.3333333333333333;
  return std::isnan(value) ? 0 : value;
}

void PSQ_Learner::print_table(std::ostream& os) const {
  Format_Guard guard(os);
  os << "const int Eval::piece_square_table[6][64] =\n{\n";
  for (int k = PAWN; k <= KING; ++k) {
    os << "  // " << Kind(k) << "\n  { \n";
    for (int rank = 7; rank >= 0; --rank) {
      os << "  ";
      for (int e = rank * 8; e < rank * 8 + 8; ++e) {
        // Rounded as the stream would round it, without printing "-0".
        double v = std::nearbyint(score(Kind(k), e));
        if (v == 0) v = 0;
        os << std::fixed << std::setprecision(0) << std::setw(5) << v;
        // Ranks are printed from 7 down to 0, so entry 7 is the last of the 64 and takes no comma.
        if (e != 7) os << ",";
      }
      os << "\n";
    }
    os << (k == KING ? "  }\n" : "  },\n\n");
  }
  os << "};\n";
}

bool cmd_genpsq(const string_vector& args) {
  PSQ_Learner learner;
  if (!open_argument(learner.reader, args, "GENPSQ")) return true;
  learner.count_games();
  learner.reader.close();
  learner.print_table(std::cout);
  return true;
}

void good_turing_smooth(Balance_Histogram& histogram) {
  // How many balances have each count.
  std::map<int64_t, double> n_of;
  for (const auto& entry : histogram) n_of[int64_t(entry.second)] += 1;

  // Spreads each N_r over the gap to its neighbouring counts, since large counts are sparse. If 5
  // balances have count 1, 3 have count 2 and 1 has count 5, the results are 5/(2-1) = 5,
  // 2*3/(5-1) = 1.5 and 1/(5-2) = 0.33. The end formulas need a neighbour, hence the size test.
  if (n_of.size() >= 2) {
    std::map<int64_t, double> z;
    for (auto it = n_of.begin(); it != n_of.end(); ++it) {
      const double r = double(it->first);
      const auto next = std::next(it);
      if (it == n_of.begin()) {
        z[it->first] = it->second / (double(next->first) - r);
      } else {
        const double q = double(std::prev(it)->first);
        if (next == n_of.end())
          z[it->first] = it->second / (r - q);
        else
          z[it->first] = 2 * it->second / (double(next->first) - q);
      }
    }
    n_of.swap(z);
  }

  // Least-squares line through (ln r, ln N_r).
  const double n = double(n_of.size());
  double sum_x = 0, sum_y = 0;
  for (const auto& entry : n_of) {
    sum_x += std::log(double(entry.first));
    sum_y += std::log(entry.second);
  }
  const double mean_x = sum_x / n, mean_y = sum_y / n;
  double sxy = 0, sxx = 0;
  for (const auto& entry : n_of) {
    const double dx = std::log(double(entry.first)) - mean_x;
    sxy += (std::log(entry.second) - mean_y) * dx;
    sxx += dx * dx;
  }
  const double slope = sxy / sxx;

  for (auto& entry : histogram) {
    const double v = entry.second;
    // This is (r + 1) * N(r+1) / N(r) with N taken from the fitted power law. At slope -2 a count
    // of 1 becomes 0.5 and a count of 4 becomes 3.2.
    entry.second = v * std::pow(1 + 1 / v, slope + 1);
  }
}

void Material_Stats::count_games(PGN_Reader& reader) {
  for (;;) {
    const PGN_Game game = reader.read_game();
    if (reader.state == PGN_Reader::AT_END) return;
    count_game(game);
  }
}

void Material_Stats::count_game(const PGN_Game& game) {
  if (game.result == NULL_COLOR) return;  // draws tell nothing here
  Board board = start_position(game);
  int quiet = 0;
  for (const Move& m : game.moves) {
    if (m.capture != NULL_KIND) {
      quiet = 0;
    } else if (++quiet > 4) {
      // This move and the four before it capture nothing: the balance is
      // settled enough to sample.
      const int64_t d = int64_t(board.material[WHITE]) - board.material[BLACK];
      // Each sample enters both histograms with opposite signs, so lost_at[x] equals won_at[-x].
      // Smoothing depends on the counts alone and keeps this, so the shares printed for x and -x
      // add up to 1.
      if (game.result == WHITE) won_at[d] += 1, lost_at[-d] += 1;
      if (game.result == BLACK) won_at[-d] += 1, lost_at[d] += 1;
    }
    if (!playable(board, m) || !board.apply(m)) return;
  }
}

void Material_Stats::print_table(std::ostream& os) {
  // Smoothing overwrites the counts, so print once, after the last game has been counted.
  good_turing_smooth(won_at);
  good_turing_smooth(lost_at);
  Format_Guard guard(os);
  for (int64_t i = -200; i <= 200; ++i) {
    const auto won = won_at.find(i), lost = lost_at.find(i);
    const double w = won == won_at.end() ? 0 : won->second;
    const double total = w + (lost == lost_at.end() ? 0 : lost->second);
    // A balance no winner had is left out, while one that no loser had prints as 1.0000.
    if (total > 0 && w > 0)
      os << std::setw(10) << i << std::setw(10) << std::fixed << std::setprecision(4) << w / total
         << "\n";
  }
}

bool cmd_genmstats(const string_vector& args) {
  PGN_Reader reader;
  // True is returned here too: the failure has already been reported, and no table is printed.
  if (!open_argument(reader, args, "GENMSTATS")) return true;
  Material_Stats stats;
  stats.count_games(reader);
  reader.close();
  stats.print_table(std::cout);
  return true;
}

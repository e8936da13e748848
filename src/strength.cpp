#include "strength.h"

#include <algorithm>
#include <cmath>

#include "ordering.h"

namespace {

// A mix of the key with the seed and a stream number (splitmix64's
// finaliser): one draw per position and purpose.
uint64_t mix(hash_t key, uint64_t seed, uint64_t stream) {
  uint64_t x = key ^ seed ^ (stream * 0xD1B54A32D192ED03ull);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// A draw in [0, 1).
double uniform(hash_t key, uint64_t seed, uint64_t stream) {
  return double(mix(key, seed, stream) >> 11) * (1.0 / 9007199254740992.0);
}

enum Stream : uint64_t { NOISE = 0, DEPTH = 1, CHOICE = 2, BLIND = 3 };

// Whether m, which leads from b to child, is a sacrifice: the exchange it
// begins, or the one the other side can begin on the piece's new square,
// loses material.
bool is_sacrifice(const Board& b, const Board& child, const Move& m) {
  if (m.is_capture()) return Move_Ordering::see(b, m) < 0;
  const Move reply = child.least_valuable_capture(Coord(m.to));
  return reply != NULL_MOVE && Move_Ordering::see(child, reply) > 0;
}

}  // namespace

Strength_Limit Strength_Limit::at(int elo) {
  Strength_Limit l;
  if (elo <= 0) return l;
  l.elo = std::min(std::max(elo, MIN_ELO), MAX_ELO);
  // Levels measured against stockfish's UCI_Elo at 40 moves in 20 seconds
  // (bench/match --engine-options); between two of them the node budget
  // goes geometrically and the rest linearly.  At the top the search is
  // the full one within a budget.
  struct Level {
    int elo;
    double nodes, depth, blind;
    int lines, temperature, noise;
  };
  static const Level levels[] = {{MIN_ELO, 20000, 3.5, 0.7, 4, 45, 35},
                                 {1400, 30000, 4.0, 0.65, 4, 40, 30},
                                 {1600, 100000, 5.0, 0.5, 4, 25, 15},
                                 {1800, 300000, 6.5, 0.35, 3, 15, 10},
                                 {MAX_ELO, 600000, 0, 0, 1, 0, 0}};
  size_t i = 1;
  while (levels[i].elo < l.elo) ++i;
  const Level &lo = levels[i - 1], &hi = levels[i];
  const double t = double(l.elo - lo.elo) / double(hi.elo - lo.elo);
  const auto between = [t](double a, double b) { return a + t * (b - a); };
  l.nodes = uint64_t(lo.nodes * std::pow(hi.nodes / lo.nodes, t));
  // No depth limit at the top: the limit fades out towards it as a depth
  // that grows out of reach.
  l.depth = hi.depth > 0 ? between(lo.depth, hi.depth) : t < 1 ? lo.depth / (1 - t) : 0;
  l.blind = between(lo.blind, hi.blind);
  l.lines = int(between(lo.lines, hi.lines) + 0.5);
  l.temperature = int(between(lo.temperature, hi.temperature) + 0.5);
  l.noise = int(between(lo.noise, hi.noise) + 0.5);
  return l;
}

int Strength_Limit::noise_for(hash_t key) const {
  return int(mix(key, seed, NOISE) % uint64_t(2 * noise + 1)) - noise;
}

int Strength_Limit::depth_for(hash_t key, int wanted) const {
  if (depth <= 0 || depth >= double(wanted)) return wanted;
  const int whole = int(depth);
  const int d = whole + (uniform(key, seed, DEPTH) < depth - whole ? 1 : 0);
  return std::max(1, std::min(d, wanted));
}

void Strength_Limit::seen_moves(const Board& b, Move_Vector& roots) const {
  roots.clear();
  if (uniform(b.hash, seed, BLIND) >= blind) return;
  Move_Vector moves;
  b.gen_moves(moves);
  for (unsigned i = 0; i < moves.count; ++i) {
    Board child = b;
    if (child.apply(moves.move[i]) && !is_sacrifice(b, child, moves.move[i]))
      roots.push(moves.move[i]);
  }
  if (roots.count == unsigned(b.count_legal_moves())) roots.clear();
}

int Strength_Limit::choose(hash_t key, const Score* scores, int count) const {
  if (count <= 1 || temperature <= 0) return 0;
  // A mate the search has seen is played; a line into a mate it has seen
  // is not chosen.
  if (scores[0] > MATE_BOUND) return 0;
  double weight[MAX_LINES];
  double total = 0;
  const int n = std::min(count, int(MAX_LINES));
  for (int i = 0; i < n; ++i) {
    const double behind = double(int(scores[0]) - int(scores[i]));
    weight[i] = scores[i] < -MATE_BOUND ? 0.0 : std::exp(-behind / double(temperature));
    total += weight[i];
  }
  double u = uniform(key, seed, CHOICE) * total;
  for (int i = 0; i < n; ++i) {
    if (u < weight[i]) return i;
    u -= weight[i];
  }
  return 0;
}

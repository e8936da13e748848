// Self-play data for fitting the Modern evaluation's weights.
//
// usage: datagen_bench --out FILE [--games N] [--threads J] [--nodes N]
//                      [--random-plies P] [--per-game K] [--seed S]
//                      [--style classic]
//
// Each game starts from the initial position with P random legal moves
// (an opening whose short search reads beyond 3 pawns is thrown away),
// then the engine plays both sides at N nodes a move.  A game ends by mate,
// stalemate, the fifty-move rule, threefold repetition or material that
// cannot mate; a mate the search announces, or a score beyond 10 pawns for
// the same side over 10 plies in a row, is taken as a win; 400 plies make a
// draw.  From each game up to K quiet positions are kept: none of the
// first 16 plies, none in check, none whose quiescence search differs from
// its static evaluation, none whose best move captures or promotes.  Each
// goes out as one line: the FEN and the game's result from White's side
// (1.0, 0.5 or 0.0).  Game g plays from seed S + g with fresh tables, so a
// file is the same for any thread count (only the order of games varies).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "board.h"
#include "eval.h"
#include "gentables.h"
#include "search.h"
#include "session.h"

namespace {

struct Options {
  std::string out;
  long games = 1000;
  int threads = 1;
  uint64_t nodes = 8000;
  int random_plies = 8;
  int per_game = 16;
  uint64_t seed = 1;
};

// Game end by the rules, from the side to move's view of b, or -2 when the
// game goes on: 1 the side to move has won (never), 0 draw, -1 it is mated.
int rules_result(const Board& b, const Repetition_Table& rt) {
  if (b.count_legal_moves() == 0) return b.in_check(b.to_move) ? -1 : 0;
  if (b.half_move_clock >= 100 || rt.is_triple_rep(b)) return 0;
  // No pawns, rooks or queens, and at most one minor piece in all.
  if ((b.pawns | b.rooks | b.queens) == 0 && popcount(b.knights | b.bishops) <= 1) return 0;
  return -2;
}

// The legal moves of b.
Move_Vector legal_moves(const Board& b) {
  Move_Vector all, legal;
  b.gen_moves(all);
  for (unsigned i = 0; i < all.count; ++i) {
    Board c = b;
    if (c.apply(all.move[i])) legal.push(all.move[i]);
  }
  return legal;
}

class Worker {
 public:
  explicit Worker(const Options& o)
      : opt(o), engine(new Search_Engine()), pawns(make_pawn_table(16)) {
    engine->pawns = &pawns;
    engine->output.post = false;
  }
  ~Worker() { free_pawn_table(pawns); }

  // How the games ended: by the rules, by an announced mate, by a lasting
  // score, at the ply limit; and their plies.
  long ended_by_rules = 0, ended_by_mate_score = 0, ended_by_score = 0, ended_at_limit = 0;
  long plies = 0;

  // Plays game g; its lines (possibly none) go to `lines`.
  void play(long g, std::string& lines) {
    std::mt19937_64 rng(opt.seed + uint64_t(g));
    Board b;
    for (;;) {
      if (random_opening(rng, b)) break;
    }
    std::vector<std::string> candidates;
    int ply = opt.random_plies, streak = 0, streak_side = 0;
    double white_result = 0.5;
    for (;; ++ply) {
      const int r = rules_result(b, engine->rt);
      if (r != -2) {
        white_result = r == 0 ? 0.5 : (b.to_move == WHITE ? 0.0 : 1.0);
        ++ended_by_rules;
        break;
      }
      if (ply >= 400) {
        ++ended_at_limit;
        break;
      }
      Move_Vector pv;
      const Score s = search(b, pv);
      if (pv.count == 0) break;  // cannot happen: the game has moves
      const int white_score = b.to_move == WHITE ? s : -s;
      if (std::abs(int(s)) > MATE_BOUND) {
        white_result = white_score > 0 ? 1.0 : 0.0;
        ++ended_by_mate_score;
        break;
      }
      // The classic evaluation reads a side that cannot win as lost by far
      // (beyond 90 pawns): no adjudication on such scores.
      const bool clear = std::abs(white_score) > 1000 && std::abs(white_score) < 9000;
      const int side = white_score > 0 ? 1 : -1;
      streak = clear && (streak == 0 || side == streak_side) ? streak + 1 : (clear ? 1 : 0);
      streak_side = side;
      if (streak >= 10) {
        white_result = side > 0 ? 1.0 : 0.0;
        ++ended_by_score;
        break;
      }
      const Move m = pv.move[0];
      if (ply >= 16 && !b.in_check(b.to_move) && !m.is_capture() && m.promote == NULL_KIND &&
          std::abs(int(s)) < 3000 && is_quiet(b))
        candidates.push_back(b.to_fen());
      b.apply(m);
      engine->rt.rt_push(b);
    }
    plies += ply;
    std::shuffle(candidates.begin(), candidates.end(), rng);
    if (candidates.size() > size_t(opt.per_game)) candidates.resize(size_t(opt.per_game));
    const char* label = white_result == 1.0 ? "1.0" : white_result == 0.0 ? "0.0" : "0.5";
    for (const std::string& fen : candidates) lines += fen + " " + label + "\n";
  }

 private:
  const Options& opt;
  std::unique_ptr<Search_Engine> engine;
  Pawn_Table pawns;

  Score search(const Board& b, Move_Vector& pv) {
    Search_Limits l;
    l.nodes = opt.nodes;
    return engine->search_limited(b, l, pv);
  }

  // The static evaluation stands: the capture search finds nothing better.
  bool is_quiet(const Board& b) {
    const Score stand = Eval(b, Score(-INFINITE_SCORE), Score(INFINITE_SCORE), pawns).score();
    return engine->quiesce(b, Score(-INFINITE_SCORE), Score(INFINITE_SCORE)) == stand;
  }

  // The random plies from the initial position onto b, with fresh tables
  // and the game record started; false when the opening ended the game or
  // reads as decided.
  bool random_opening(std::mt19937_64& rng, Board& b) {
    b = Board::startpos();
    Board record[64];
    record[0] = b;
    for (int i = 0; i < opt.random_plies; ++i) {
      const Move_Vector moves = legal_moves(b);
      if (moves.count == 0) return false;
      b.apply(moves.move[rng() % moves.count]);
      record[i + 1] = b;
    }
    engine->reset();
    engine->output.post = false;
    for (int i = 0; i <= opt.random_plies; ++i) engine->rt.rt_push(record[i]);
    if (rules_result(b, engine->rt) != -2) return false;
    Move_Vector pv;
    if (std::abs(int(search(b, pv))) > 300) return false;
    // The game begins with clean tables.
    engine->reset();
    engine->output.post = false;
    for (int i = 0; i <= opt.random_plies; ++i) engine->rt.rt_push(record[i]);
    return true;
  }
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return false;
    const char* v = argv[++i];
    if (a == "--out")
      o.out = v;
    else if (a == "--games")
      o.games = std::atol(v);
    else if (a == "--threads" || a == "-j")
      o.threads = std::atoi(v);
    else if (a == "--nodes")
      o.nodes = std::strtoull(v, nullptr, 10);
    else if (a == "--random-plies")
      o.random_plies = std::atoi(v);
    else if (a == "--per-game")
      o.per_game = std::atoi(v);
    else if (a == "--seed")
      o.seed = std::strtoull(v, nullptr, 10);
    else if (a == "--style") {
      // The Modern search plays its own games once it is there.
      if (std::strcmp(v, "classic") != 0) {
        std::fprintf(stderr, "datagen: unknown or unavailable style '%s' (classic)\n", v);
        return false;
      }
    } else
      return false;
  }
  return !o.out.empty() && o.games > 0 && o.threads >= 1 && o.threads <= 64 && o.nodes > 0 &&
         o.random_plies >= 0 && o.random_plies <= 60 && o.per_game > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!parse(argc, argv, opt)) {
    std::fprintf(stderr,
                 "usage: datagen_bench --out FILE [--games N] [--threads J] [--nodes N]\n"
                 "                     [--random-plies P] [--per-game K] [--seed S] [--style classic]\n");
    return 2;
  }
  init_tables();
  init_pawn_table();
  Session::search_polls_input = false;
  std::FILE* out = std::fopen(opt.out.c_str(), "a");
  if (!out) {
    std::fprintf(stderr, "datagen: cannot write %s\n", opt.out.c_str());
    return 2;
  }
  std::atomic<long> next{0};
  long by_rules = 0, by_mate_score = 0, by_score = 0, at_limit = 0, plies = 0;
  std::mutex out_mutex;
  long done = 0, positions = 0;
  const auto t0 = std::chrono::steady_clock::now();
  auto work = [&]() {
    Worker w(opt);
    std::string lines;
    for (long g; (g = next++) < opt.games;) {
      lines.clear();
      w.play(g, lines);
      std::lock_guard<std::mutex> lock(out_mutex);
      std::fputs(lines.c_str(), out);
      std::fflush(out);
      ++done;
      positions += long(std::count(lines.begin(), lines.end(), '\n'));
      if (done % 100 == 0) {
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::fprintf(stderr, "games %ld positions %ld (%.0f positions/s)\n", done, positions,
                     positions / std::max(s, 1e-3));
      }
    }
    std::lock_guard<std::mutex> lock(out_mutex);
    by_rules += w.ended_by_rules;
    by_mate_score += w.ended_by_mate_score;
    by_score += w.ended_by_score;
    at_limit += w.ended_at_limit;
    plies += w.plies;
  };
  std::vector<std::thread> pool;
  for (int i = 0; i < opt.threads; ++i) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();
  std::fclose(out);
  std::fprintf(stderr,
               "games %ld positions %ld; ended by the rules %ld, by a mate score %ld, by a lasting "
               "score %ld, at the ply limit %ld; %.1f plies a game\n",
               done, positions, by_rules, by_mate_score, by_score, at_limit,
               double(plies) / double(std::max(done, 1L)));
  return 0;
}

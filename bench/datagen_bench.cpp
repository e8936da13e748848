// Self-play data: the network's training records, or the fitted Modern
// evaluation's text lines.
//
// usage: datagen_bench --out-dir DIR [--games N] [--jobs J] [--nodes N]
//                      [--random-plies P] [--book FILE] [--shard-games G]
//                      [--seed S] [--eval-file FILE]
//        datagen_bench --out FILE [--games N] [--threads J] [--nodes N]
//                      [--random-plies P] [--per-game K] [--seed S]
//
// Network data (--out-dir).  The Modern style plays both sides, every move
// searched to N nodes (default 5000) with fresh tables each game.  A game
// starts from P random legal moves (default 8, and one more in every other
// game so that both sides start), played from the initial position or from
// a position of the book (one FEN a line, picked by the game's seed); an
// opening whose search reads beyond 2 pawns is drawn again.  It ends by the
// rules (mate, stalemate, the fifty-move rule, threefold repetition, material
// that cannot mate), by an announced mate, by a score beyond 15 pawns for
// the same side for 6 plies in a row (a win), by a score within 0.1 pawn for
// 12 plies in a row after ply 80 (a draw), or at ply 400 (a draw).  Every
// position after the opening goes out but those in check, those whose best
// move captures or promotes and those with a mate score: a 32-byte record of
// src/nnue/packed.h with the search's score (White's view) and the game's
// result.  Games go in shards of G games (default 200): shard k holds games
// k*G .. k*G+G-1 in order, in DIR/shard-NNNNN.bin, written under a
// temporary name and renamed when whole.  Game g plays from seed S + g, so
// a shard is the same for any number of jobs, and a run that is stopped
// resumes where it was: the shards that are there are kept.  DIR/settings.txt
// records the settings; a run with others in the same folder is refused.
//
// Text data (--out), for the fitted evaluation's tuner: the classic style's
// games from the initial position and P random plies (default 8) at N nodes
// (default 8000); up to K quiet positions a game (default 16: none of the
// first 16 plies, none in check, none whose quiescence search differs from
// its static evaluation, none whose best move captures or promotes), one
// line each: the FEN and the game's result from White's side (1.0, 0.5,
// 0.0); the file is appended to.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board.h"
#include "eval.h"
#include "gentables.h"
#include "nnue/network.h"
#include "nnue/packed.h"
#include "search.h"
#include "session.h"
#include "util.h"

namespace {

struct Options {
  std::string out, out_dir, book, eval_file;
  long games = 0;
  int threads = 1;
  uint64_t nodes = 0;
  int random_plies = 8;
  int per_game = 16;
  int shard_games = 200;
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
  Worker(const Options& o, const std::vector<Board>& book_positions, bool modern)
      : opt(o), book(book_positions), engine(new Search_Engine()), pawns(make_pawn_table(16)) {
    engine->pawns = &pawns;
    engine->output.post = false;
    engine->resize_tt(16u << 20);
    if (modern && !engine->set_style(Search_Style::MODERN)) throw std::bad_alloc();
  }
  ~Worker() { free_pawn_table(pawns); }

  // How the games ended: by the rules, by an announced mate, by a lasting
  // score, at the ply limit; and their plies.
  long ended_by_rules = 0, ended_by_mate_score = 0, ended_by_score = 0, ended_at_limit = 0;
  long plies = 0;

  // Plays game g of the network data; its records go to `out`.
  void play_records(long g, std::vector<Packed_Position>& out) {
    std::mt19937_64 rng(opt.seed + uint64_t(g));
    const int random_plies = opt.random_plies + int(g & 1);
    Board b;
    while (!random_opening(rng, b, random_plies, 200)) {
    }
    kept.clear();
    Packed_Result result = DRAWN;
    int win_streak = 0, win_side = 0, draw_streak = 0;
    for (int ply = 0;; ++ply) {
      Move_Vector pv;
      Score s = 0;
      const int end = step(b, ply, s, pv);
      if (end >= 0) {
        result = Packed_Result(end);
        break;
      }
      const int white_score = b.to_move == WHITE ? s : -s;
      const int side = white_score > 0 ? 1 : -1;
      if (std::abs(white_score) >= 1500) {
        win_streak = win_streak && side == win_side ? win_streak + 1 : 1;
        win_side = side;
      } else {
        win_streak = 0;
      }
      draw_streak = std::abs(white_score) <= 10 ? draw_streak + 1 : 0;
      if (win_streak >= 6) {
        result = win_side > 0 ? WHITE_WON : BLACK_WON;
        ++ended_by_score;
        break;
      }
      if (ply >= 80 && draw_streak >= 12) {
        ++ended_by_score;
        break;
      }
      const Move m = pv.move[0];
      if (!b.in_check(b.to_move) && !m.is_capture() && m.promote == NULL_KIND)
        kept.push_back({b, white_score});
      b.apply(m);
      engine->rt.rt_push(b);
      ++plies;
    }
    for (const Kept_Position& k : kept) out.push_back(pack_position(k.board, k.white_score, result));
  }

  // Plays game g of the text data; its lines (possibly none) go to `lines`.
  void play_lines(long g, std::string& lines) {
    std::mt19937_64 rng(opt.seed + uint64_t(g));
    Board b;
    while (!random_opening(rng, b, opt.random_plies, 300)) {
    }
    std::vector<std::string> candidates;
    int ply = opt.random_plies, streak = 0, streak_side = 0;
    double white_result = 0.5;
    for (;; ++ply) {
      Move_Vector pv;
      Score s = 0;
      const int end = step(b, ply, s, pv);
      if (end >= 0) {
        white_result = end / 2.0;
        break;
      }
      const int white_score = b.to_move == WHITE ? s : -s;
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
  struct Kept_Position {
    Board board;
    int white_score;
  };
  const Options& opt;
  const std::vector<Board>& book;
  std::unique_ptr<Search_Engine> engine;
  Pawn_Table pawns;
  std::vector<Kept_Position> kept;

  // A move of the game at `ply`: the game's end by the rules, at the ply
  // limit or by an announced mate, as White's result in half points (0, 1
  // or 2), each end counted; else -1, with the search's score and line.
  int step(const Board& b, int ply, Score& s, Move_Vector& pv) {
    const int r = rules_result(b, engine->rt);
    if (r != -2) {
      ++ended_by_rules;
      return r == 0 ? 1 : b.to_move == WHITE ? 0 : 2;
    }
    if (ply >= 400) {
      ++ended_at_limit;
      return 1;
    }
    s = search(b, pv);
    if (pv.count == 0) return 1;  // cannot happen: the game has moves
    if (!is_mate_score(s)) return -1;
    ++ended_by_mate_score;
    return (b.to_move == WHITE) == (s > 0) ? 2 : 0;
  }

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

  // The random plies from the initial position or a book position onto b,
  // with fresh tables and the game record started; false when the opening
  // ended the game or its search reads beyond `limit` centipawns.
  bool random_opening(std::mt19937_64& rng, Board& b, int random_plies, int limit) {
    b = book.empty() ? Board::startpos() : book[rng() % book.size()];
    std::vector<Board> record{b};
    for (int i = 0; i < random_plies; ++i) {
      const Move_Vector moves = legal_moves(b);
      if (moves.count == 0) return false;
      b.apply(moves.move[rng() % moves.count]);
      record.push_back(b);
    }
    start_game(record);
    if (rules_result(b, engine->rt) != -2) return false;
    Move_Vector pv;
    if (std::abs(int(search(b, pv))) > limit) return false;
    // The game begins with clean tables.
    start_game(record);
    return true;
  }

  void start_game(const std::vector<Board>& record) {
    engine->reset();
    engine->output.post = false;
    for (const Board& r : record) engine->rt.rt_push(r);
  }
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return false;
    const char* v = argv[++i];
    if (a == "--out")
      o.out = v;
    else if (a == "--out-dir")
      o.out_dir = v;
    else if (a == "--book")
      o.book = v;
    else if (a == "--eval-file")
      o.eval_file = v;
    else if (a == "--games")
      o.games = std::atol(v);
    else if (a == "--threads" || a == "--jobs" || a == "-j")
      o.threads = std::atoi(v);
    else if (a == "--nodes")
      o.nodes = std::strtoull(v, nullptr, 10);
    else if (a == "--random-plies")
      o.random_plies = std::atoi(v);
    else if (a == "--per-game")
      o.per_game = std::atoi(v);
    else if (a == "--shard-games")
      o.shard_games = std::atoi(v);
    else if (a == "--seed")
      o.seed = std::strtoull(v, nullptr, 10);
    else
      return false;
  }
  if (o.out.empty() == o.out_dir.empty()) return false;
  if (o.games == 0) o.games = o.out.empty() ? 100000 : 1000;
  if (o.nodes == 0) o.nodes = o.out.empty() ? 5000 : 8000;
  return o.games > 0 && o.threads >= 1 && o.threads <= 256 && o.random_plies >= 0 &&
         o.random_plies <= 60 && o.per_game > 0 && o.shard_games > 0;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string clock_text(double seconds) {
  const long s = long(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  return text;
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

std::string shard_path(const Options& opt, long k) {
  char name[32];
  std::snprintf(name, sizeof name, "/shard-%05ld.bin", k);
  return opt.out_dir + name;
}

// The book's positions, one FEN a line (blank lines and # comments
// skipped); false with a message for a line that is no position.
bool read_book(const std::string& path, std::vector<Board>& book) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "datagen: cannot read %s\n", path.c_str());
    return false;
  }
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    const string_vector fields = tokenize(line);
    if (fields.empty() || fields[0][0] == '#') continue;
    try {
      book.push_back(Board::from_fen_checked(fields, fields.size() < 6, false));
    } catch (const std::string& why) {
      std::fprintf(stderr, "datagen: %s:%d: %s\n", path.c_str(), n, why.c_str());
      return false;
    }
  }
  if (book.empty()) std::fprintf(stderr, "datagen: %s holds no position\n", path.c_str());
  return !book.empty();
}

// The evaluation the Modern style plays with, as the settings name it.
std::string evaluation_name() {
  return nnue::available() ? "network " + nnue::description() : "fitted terms";
}

bool load_evaluation(const Options& opt) {
  if (opt.eval_file.empty()) return true;
  std::string error;
  if (nnue::load_network_file(opt.eval_file, error)) return true;
  std::fprintf(stderr, "datagen: %s\n", error.c_str());
  return false;
}

// The network data: shards of records.
int make_shards(const Options& opt) {
  std::vector<Board> book;
  if (!opt.book.empty() && !read_book(opt.book, book)) return 2;
  std::error_code ec;
  std::filesystem::create_directories(opt.out_dir, ec);
  std::ostringstream settings;
  settings << "format packed-32 (src/nnue/packed.h)\nstyle modern\nevaluation "
           << evaluation_name() << "\nnodes " << opt.nodes << "\nrandom-plies " << opt.random_plies << "\nbook "
           << (opt.book.empty() ? "-" : opt.book) << "\nshard-games " << opt.shard_games
           << "\nseed " << opt.seed << "\n";
  const std::string settings_path = opt.out_dir + "/settings.txt";
  if (file_exists(settings_path)) {
    std::ifstream in(settings_path);
    std::stringstream old;
    old << in.rdbuf();
    if (old.str() != settings.str()) {
      std::fprintf(stderr,
                   "datagen: %s was made with other settings; use another folder:\n%s",
                   settings_path.c_str(), old.str().c_str());
      return 2;
    }
  } else {
    std::ofstream out(settings_path);
    out << settings.str();
    if (!out) {
      std::fprintf(stderr, "datagen: cannot write %s\n", settings_path.c_str());
      return 2;
    }
  }
  const long shards = (opt.games + opt.shard_games - 1) / opt.shard_games;
  std::vector<long> todo;
  for (long k = 0; k < shards; ++k)
    if (!file_exists(shard_path(opt, k))) todo.push_back(k);
  std::fprintf(stderr, "datagen: %ld shards of %d games, %ld to make, %d jobs, %llu nodes a move\n",
               shards, opt.shard_games, long(todo.size()), opt.threads,
               (unsigned long long)opt.nodes);
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex report;
  long shards_done = 0, positions = 0, games_done = 0;
  long by_rules = 0, by_mate_score = 0, by_score = 0, at_limit = 0, plies = 0;
  const auto t0 = std::chrono::steady_clock::now();
  auto work = [&]() {
    std::unique_ptr<Worker> w;
    try {
      w.reset(new Worker(opt, book, true));
    } catch (const std::bad_alloc&) {
      failed = true;
      return;
    }
    std::vector<Packed_Position> records;
    for (size_t i; !failed && (i = next++) < todo.size();) {
      const long k = todo[i];
      records.clear();
      const long first = k * opt.shard_games, last = std::min(opt.games, first + opt.shard_games);
      for (long g = first; g < last; ++g) w->play_records(g, records);
      const std::string path = shard_path(opt, k), part = path + ".part";
      std::FILE* f = std::fopen(part.c_str(), "wb");
      const bool written =
          f && std::fwrite(records.data(), sizeof(Packed_Position), records.size(), f) ==
                   records.size();
      if (!f || std::fclose(f) != 0 || !written || std::rename(part.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "datagen: cannot write %s\n", part.c_str());
        failed = true;
        return;
      }
      std::lock_guard<std::mutex> lock(report);
      ++shards_done;
      games_done += last - first;
      positions += long(records.size());
      const double s = seconds_since(t0);
      const double left = s / double(shards_done) * double(todo.size() - shards_done);
      std::fprintf(stderr,
                   "shards %ld/%ld, games %ld, positions %ld (%.0f a second), elapsed %s, "
                   "left %s\n",
                   long(shards - todo.size() + shards_done), shards, games_done, positions,
                   positions / std::max(s, 1e-3), clock_text(s).c_str(), clock_text(left).c_str());
    }
    std::lock_guard<std::mutex> lock(report);
    by_rules += w->ended_by_rules;
    by_mate_score += w->ended_by_mate_score;
    by_score += w->ended_by_score;
    at_limit += w->ended_at_limit;
    plies += w->plies;
  };
  std::vector<std::thread> pool;
  for (int i = 0; i < opt.threads; ++i) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();
  if (failed) return 1;
  std::fprintf(stderr,
               "games %ld positions %ld; ended by the rules %ld, by a mate score %ld, by "
               "adjudication %ld, at the ply limit %ld; %.1f plies a game\n",
               games_done, positions, by_rules, by_mate_score, by_score, at_limit,
               double(plies) / double(std::max(games_done, 1L)));
  return 0;
}

// The fitted evaluation's text data.
int make_lines(const Options& opt) {
  std::FILE* out = std::fopen(opt.out.c_str(), "a");
  if (!out) {
    std::fprintf(stderr, "datagen: cannot write %s\n", opt.out.c_str());
    return 2;
  }
  const std::vector<Board> no_book;
  std::atomic<long> next{0};
  long by_rules = 0, by_mate_score = 0, by_score = 0, at_limit = 0, plies = 0;
  std::mutex out_mutex;
  long done = 0, positions = 0;
  const auto t0 = std::chrono::steady_clock::now();
  auto work = [&]() {
    Worker w(opt, no_book, false);
    std::string lines;
    for (long g; (g = next++) < opt.games;) {
      lines.clear();
      w.play_lines(g, lines);
      std::lock_guard<std::mutex> lock(out_mutex);
      std::fputs(lines.c_str(), out);
      std::fflush(out);
      ++done;
      positions += long(std::count(lines.begin(), lines.end(), '\n'));
      if (done % 100 == 0)
        std::fprintf(stderr, "games %ld positions %ld (%.0f positions/s)\n", done, positions,
                     positions / std::max(seconds_since(t0), 1e-3));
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

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!parse(argc, argv, opt)) {
    std::fprintf(stderr,
                 "usage: datagen_bench --out-dir DIR [--games N] [--jobs J] [--nodes N]\n"
                 "                     [--random-plies P] [--book FILE] [--shard-games G]\n"
                 "                     [--seed S] [--eval-file FILE]\n"
                 "       datagen_bench --out FILE [--games N] [--threads J] [--nodes N]\n"
                 "                     [--random-plies P] [--per-game K] [--seed S]\n");
    return 2;
  }
  init_tables();
  init_pawn_table();
  Session::search_polls_input = false;
  if (!load_evaluation(opt)) return 2;
  return opt.out_dir.empty() ? make_lines(opt) : make_shards(opt);
}

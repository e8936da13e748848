#include "tools.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <vector>

#include "gentables.h"
#include "platform.h"
#include "search.h"
#include "search_params.h"
#include "session.h"
#include "util.h"

// The last ply is counted, not made: count_legal_moves_bulk gives the
// number of moves that apply would accept.  Above it every legal move is
// made on a copy (the legality test first, so that the rejected ones are
// never made), for counting only: no keys or sums are kept below the root.
uint64_t perft(const Board& b, int depth) {
  if (depth <= 0) return 1;
  if (depth == 1) return b.count_legal_moves_bulk();
  Move_Vector moves(b);
  const Check_Info ci = b.check_info();
  uint64_t sum = 0;
  for (unsigned i = 0; i < moves.count; ++i) {
    if (!b.is_legal(moves.move[i], ci)) continue;
    Board copy = b;
    copy.apply_for_count(moves.move[i]);
    sum += perft(copy, depth - 1);
  }
  return sum;
}

uint64_t perft_by_apply(const Board& b, int depth) {
  if (depth <= 0) return 1;
  Move_Vector moves(b);
  uint64_t sum = 0;
  for (unsigned i = 0; i < moves.count; ++i) {
    Board copy = b;
    if (copy.apply(moves.move[i])) sum += depth == 1 ? 1 : perft_by_apply(copy, depth - 1);
  }
  return sum;
}

std::vector<std::pair<Move, uint64_t>> divide_counts(const Board& b, int depth) {
  std::vector<std::pair<Move, uint64_t>> counts;
  if (depth < 1) return counts;
  Move_Vector moves(b);
  const Check_Info ci = b.check_info();
  for (unsigned i = 0; i < moves.count; ++i) {
    if (!b.is_legal(moves.move[i], ci)) continue;
    Board copy = b;
    copy.apply_legal(moves.move[i]);
    counts.emplace_back(moves.move[i], perft(copy, depth - 1));
  }
  return counts;
}

void divide(const Board& b, int depth) {
  for (const auto& c : divide_counts(b, depth))
    std::cerr << b.to_calg(c.first) << " " << c.second << "\n";
}

int64_t Board::test_hashing(int depth) const {
  Move_Vector moves(*this);
  int64_t result = 1;
  if (hash != compute_hash()) {
    std::cout << "FAIL at depth: " << depth << "\n";
    result = 0;
  }
  if (depth <= 0) return result;
  for (unsigned i = 0; i < moves.count; ++i) {
    Board copy = *this;
    if (copy.apply(moves.move[i])) result += copy.test_hashing(depth - 1);
  }
  return result;
}

namespace {

// Whether a search may start from b: a legal move to play and no threefold
// repetition already on the board.
const char* unsearchable(const Board& b) {
  if (b.count_legal_moves() == 0) return "the game is over";
  if (Session::engine.rt.is_triple_rep(b)) return "the position is a threefold repetition";
  return nullptr;
}

// A token shaped like a SAN move (the moves after the first of a bm or am
// operation); other tokens start the next operation.  The comment opcodes
// c2 to c7 are pawn moves by their shape, so a comment after a bm or am
// must come first.
bool looks_like_san(const std::string& token) {
  size_t n = token.size();
  while (n > 0 && (token[n - 1] == '!' || token[n - 1] == '?')) --n;
  if (n > 0 && (token[n - 1] == '+' || token[n - 1] == '#')) --n;
  const std::string s = token.substr(0, n);
  if (s == "O-O" || s == "O-O-O" || s == "0-0" || s == "0-0-0") return true;
  auto is_file = [](char c) { return c >= 'a' && c <= 'h'; };
  auto is_rank = [](char c) { return c >= '1' && c <= '8'; };
  auto one_of = [](char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; };
  if (n == 0) return false;
  size_t i = 0;
  if (one_of(s[0], "KQRBN")) {
    // Piece, then [file][rank][x] and the destination square.
    if (n < 3 || !is_file(s[n - 2]) || !is_rank(s[n - 1])) return false;
    i = 1;
    if (i < n - 2 && is_file(s[i])) ++i;
    if (i < n - 2 && is_rank(s[i])) ++i;
    if (i < n - 2 && s[i] == 'x') ++i;
    return i == n - 2;
  }
  // Pawn: file, [x file], rank, [=] [promotion piece].
  if (!is_file(s[i++])) return false;
  if (i < n && s[i] == 'x') {
    if (++i >= n || !is_file(s[i++])) return false;
  }
  if (i >= n || !is_rank(s[i++])) return false;
  if (i < n && s[i] == '=') {
    if (++i >= n || !one_of(s[i], "QRBNqrbn")) return false;
  }
  if (i < n && one_of(s[i], "QRBNqrbn")) ++i;
  return i == n;
}

// An opcode that ends the skipping of an unknown operation's operands.
bool known_opcode(const std::string& token) {
  return token == "bm" || token == "am" ||
         (token.size() == 2 && token[0] == 'D' && token[1] >= '0' && token[1] <= '9');
}

// One operation of an EPD record: its opcode and operand tokens.
struct Operation {
  std::string opcode;
  string_vector operands;
};

// The record's operations from token `first` on.  A D<digit> operation takes
// one operand, bm and am one move and then every token shaped like a move,
// an unknown opcode everything up to the next bm, am or D<digit>.
std::vector<Operation> read_operations(const string_vector& tokens, size_t first) {
  std::vector<Operation> ops;
  for (size_t i = first; i < tokens.size();) {
    Operation op{tokens[i++], {}};
    if (op.opcode[0] == 'D') {
      if (i < tokens.size()) op.operands.push_back(tokens[i++]);
    } else if (op.opcode == "bm" || op.opcode == "am") {
      if (i < tokens.size()) op.operands.push_back(tokens[i++]);
      while (i < tokens.size() && looks_like_san(tokens[i])) op.operands.push_back(tokens[i++]);
    } else {
      while (i < tokens.size() && !known_opcode(tokens[i])) ++i;
      continue;
    }
    ops.push_back(op);
  }
  return ops;
}

// The move test of one record: a one-second search from a reset engine; it
// passes when the engine's move is one of the best moves (if any are given)
// and none of the moves to avoid.
void move_test(const Board& position, const std::string& fen, const std::vector<Operation>& ops) {
  std::vector<Move> best, avoid;
  std::string wanted, avoided;
  for (const Operation& op : ops) {
    if (op.opcode != "bm" && op.opcode != "am") continue;
    for (const std::string& san : op.operands) {
      Move m;
      try {
        m = position.from_san(san);
      } catch (const std::string&) {
        std::printf("Error (%s move is not a legal move of the position): %s\n", op.opcode.c_str(),
                    san.c_str());
        return;
      }
      const bool is_best = op.opcode == "bm";
      (is_best ? best : avoid).push_back(m);
      (is_best ? wanted : avoided) += " " + position.to_san(m);
    }
  }
  std::string text = fen;
  if (!best.empty()) text += " bm" + wanted;
  if (!avoid.empty()) text += " am" + avoided;
  std::printf("Trying %s\n", text.c_str());
  Search_Engine& engine = Session::engine;
  engine.reset();
  engine.clock.set_fixed_time(1000);
  engine.output.post = true;
  Session::running = true;
  Session::search_polls_input = false;
  Move_Vector pv;
  engine.compute_pv(position, 100, pv);
  Session::search_polls_input = true;
  Session::running = false;
  auto among = [&](const std::vector<Move>& moves) {
    return pv.count > 0 && std::find(moves.begin(), moves.end(), pv[0]) != moves.end();
  };
  const bool pass = pv.count > 0 && (best.empty() || among(best)) && !among(avoid);
  std::printf("%s%s\n\n", pass ? "PASS: " : "FAIL: ", text.c_str());
}

}  // namespace

bool epd_test(const string_vector& tokens) {
  if (tokens.size() < 5) {
    std::printf("Error (an EPD record needs four FEN fields): %s\n", tokens.size() > 1 ? tokens[1].c_str() : "");
    return true;
  }
  const string_vector fields(tokens.begin() + 1, tokens.begin() + 5);
  const std::string fen = fields[0] + " " + fields[1] + " " + fields[2] + " " + fields[3];
  Board position;
  try {
    position = Board::from_fen_checked(fields, true);
  } catch (const std::string& reason) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    std::printf("Error (illegal position): %s\n", fen.c_str());
    return true;
  }
  // The operations are read in any order; every bm and am of the record make
  // one move test, run where the first of them stands.
  const std::vector<Operation> ops = read_operations(tokens, 5);
  bool move_tested = false;
  for (const Operation& op : ops) {
    if (op.opcode[0] == 'D') {
      if (op.opcode.size() != 2 || op.opcode[1] < '0' || op.opcode[1] > '9') {
        std::printf("Bad format in D<digit> opcode\n");
        return true;
      }
      if (op.operands.empty()) {
        std::printf("Error (missing operand): %s\n", op.opcode.c_str());
        return true;
      }
      const std::string& operand = op.operands[0];
      if (!all_digits(operand)) {
        std::printf("Bad operand in D<digit> opcode\n");
        return true;
      }
      const uint64_t expected = std::strtoull(operand.c_str(), nullptr, 10);
      const int depth = op.opcode[1] - '0';
      const uint64_t n = perft(position, depth);
      std::printf("%s %llu\n", n == expected ? "PASS" : "FAIL", (unsigned long long)n);
      if (n != expected) std::printf("Position %s fails at depth %i.\n", fen.c_str(), depth);
    } else {  // bm or am
      if (op.operands.empty()) {
        std::printf("Error (missing operand): %s\n", op.opcode.c_str());
        return true;
      }
      if (move_tested) continue;
      move_tested = true;
      // The engine is reset before the search, so the game's repetitions
      // play no part here: only a position without a move is refused.
      if (position.count_legal_moves() == 0) {
        std::printf("Error (the game is over): %s\n", fen.c_str());
        return true;
      }
      move_test(position, fen, ops);
    }
  }
  return true;
}

bool bench(const string_vector& tokens) {
  int depth = 6;
  if (tokens.size() > 1 && !tokens[1].empty() && all_digits(tokens[1])) depth = to_int(tokens[1]);
  if (depth < 1) {
    std::printf("Error (BENCH needs a depth of 1 or more): %s\n", tokens[1].c_str());
    return true;
  }
  if (const char* why = unsearchable(Session::board)) {
    std::printf("Error (%s): BENCH\n", why);
    return true;
  }
  Session::engine.clock.set_fixed_time(1048576);
  Move_Vector pv;
  Session::engine.compute_pv(Session::board, depth, pv);
  return true;
}

const std::array<Bench_Position, 8> bench_positions = {{
    // Opening.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 8},
    {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", 7},
    // Middlegame.
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 6},
    {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8", 7},
    // Tactical.
    {"r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1", 7},
    {"2r3k1/pp3ppp/2n5/3N4/8/1P3P2/P1P3PP/3R2K1 b - - 0 1", 8},
    // Endgame.
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 10},
    {"8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1", 11},
}};

Bench_Totals run_bench(Search_Engine& engine, int offset, int depth) {
  // Input neither ends a search nor is read: the bench is the same with
  // standard input closed, idle, at its end or full of lines.
  const bool polls = Session::search_polls_input;
  bool (*const hook)() = engine.input_hook;
  Session::search_polls_input = false;
  engine.input_hook = nullptr;
  Bench_Totals totals;
  // Summed as a double: a clock_t is 32 bits in WebAssembly, where the
  // ticks (microseconds) of a long bench would run past its range.
  double cpu_ticks = 0;
  for (const Bench_Position& p : bench_positions) {
    engine.reset();
    engine.output.post = false;
    engine.clock.set_fixed_time(1 << 30);
    // The Modern search goes deeper at the same cost: its bench does too.
    const int own_depth = p.depth + offset + (engine.modern_style() ? modern::BENCH_EXTRA_DEPTH : 0);
    engine.clock.set_fixed_depth(depth > 0 ? depth : std::max(1, own_depth));
    const Board b = Board::from_fen(p.fen, false);
    Move_Vector pv;
    const int64_t t0 = now_ms();
    const std::clock_t c0 = std::clock();
    const Score s = engine.compute_pv(b, 256, pv);
    cpu_ticks += double(std::clock() - c0);
    const int64_t ms = now_ms() - t0;
    uint64_t n = engine.stats.helper_nodes_total;
    for (uint64_t c : engine.stats.nodes_by_depth) n += c;
    totals.nodes += n;
    totals.ms += ms;
    std::printf("%-72s depth %2d score %6d nodes %10llu %6lld ms  %s\n", p.fen, engine.clock.fixed_depth,
                int(s), (unsigned long long)n, (long long)ms,
                pv.count ? b.to_calg(pv.move[0]).c_str() : "-");
    std::fflush(stdout);
  }
  totals.cpu_ms = 1000.0 * cpu_ticks / CLOCKS_PER_SEC;
  engine.input_hook = hook;
  Session::search_polls_input = polls;
  return totals;
}

int bench_program(int depth, int threads, int64_t hash_mb) {
  init_tables();
  init_pawn_table();
  Search_Engine& engine = Session::engine;
  if (hash_mb > 0 && !Session::set_memory(hash_mb)) {
    std::fprintf(stderr, "trevlin: cannot allocate %lld MB of tables\n", (long long)hash_mb);
    return 1;
  }
  if (threads > 0 && !engine.set_thread_count(threads)) {
    std::fprintf(stderr, "trevlin: not enough memory for %d threads\n", threads);
    return 1;
  }
  const Bench_Totals t = run_bench(engine, 0, depth);
  const unsigned long long nps =
      t.ms > 0 ? (unsigned long long)(t.nodes * 1000 / uint64_t(t.ms)) : 0ULL;
  std::printf("\nthreads %d, hash %lld MB, time %lld ms\n", engine.thread_count(),
              (long long)Session::memory_mb(), (long long)t.ms);
  std::printf("Bench: %llu\n", (unsigned long long)t.nodes);
  std::printf("%llu nodes %llu nps\n", (unsigned long long)t.nodes, nps);
  return 0;
}

bool play_self() {
  Session::board = Board::startpos();
  Session::running = true;
  Session::engine.clock.set_fixed_time(1000);
  Status status;
  for (;;) {
    status = Session::game_status(Session::board);
    std::cout << Session::board << "\n\n";
    if (status != GAME_IN_PROGRESS) break;
    const Move m = Session::find_move();
    Session::board.apply(m);
  }
  Session::handle_end_of_game(status);
  Session::running = false;
  return true;
}

bool dump_pawns() {
  FILE* file = std::fopen("pawn_struct", "w");
  if (!file) std::printf("Error (cannot open pawn_struct for writing): the games go on unrecorded\n");
  for (;;) {
    Session::board = Board::startpos();
    Status status;
    while ((status = Session::game_status(Session::board)) == GAME_IN_PROGRESS) {
      if (file) {
        char line[257];
        int n = 0;
        for (Color c : {WHITE, BLACK}) {
          const bitboard p = Session::board.pawns & Session::board.color_to_board(c);
          for (int s = 0; s < 64; ++s) {
            line[n++] = (p >> s) & 1 ? '1' : '0';
            line[n++] = ' ';
          }
        }
        line[n++] = '\n';
        // One write and a flush per line, so that the file holds whole lines
        // whenever the program is stopped.
        std::fwrite(line, 1, size_t(n), file);
        std::fflush(file);
      }
      std::cout << Session::board << "\n\n";
      const Move m = Session::find_move();
      Session::board.apply(m);
    }
    std::cout << Session::board << "\n\n";
    Session::handle_end_of_game(status);
  }
}

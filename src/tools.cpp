#include "tools.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include "gentables.h"
#include "search.h"
#include "session.h"
#include "util.h"

// The last ply is counted, not made: count_legal_moves_bulk gives the
// number of moves that apply would accept.  Above it every legal move is
// made on a copy (the legality test first, so that the rejected ones are
// never made).
uint64_t perft(const Board& b, int depth) {
  if (depth <= 0) return 1;
  if (depth == 1) return b.count_legal_moves_bulk();
  Move_Vector moves(b);
  const Check_Info ci = b.check_info();
  uint64_t sum = 0;
  for (unsigned i = 0; i < moves.count; ++i) {
    if (!b.is_legal(moves.move[i], ci)) continue;
    Board copy = b;
    copy.apply_legal(moves.move[i]);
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

void divide(const Board& b, int depth) {
  if (depth < 1) return;
  Move_Vector moves(b);
  const Check_Info ci = b.check_info();
  for (unsigned i = 0; i < moves.count; ++i) {
    if (!b.is_legal(moves.move[i], ci)) continue;
    Board copy = b;
    copy.apply_legal(moves.move[i]);
    std::cerr << b.to_calg(moves.move[i]) << " " << perft(copy, depth - 1) << "\n";
  }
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

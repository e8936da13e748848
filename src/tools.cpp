#include "tools.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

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
  if (Session::engine.is_triple_rep(b)) return "the position is a threefold repetition";
  return nullptr;
}

// The best-move test of one record: a one-second search from a reset engine.
void best_move_test(const Board& position, const std::string& fen, const std::string& san) {
  Move expected;
  try {
    expected = position.from_san(san);
  } catch (const std::string&) {
    std::printf("Error (bm move is not a legal move of the position): %s\n", san.c_str());
    return;
  }
  const std::string written = position.to_san(expected);
  std::printf("Trying %s bm %s\n", fen.c_str(), written.c_str());
  Search_Engine& engine = Session::engine;
  engine.reset();
  engine.set_fixed_time(1000);
  engine.post = true;
  Session::running = true;
  Session::search_polls_input = false;
  Move_Vector pv;
  engine.compute_pv(position, 100, pv);
  Session::search_polls_input = true;
  Session::running = false;
  const bool pass = pv.count > 0 && pv[0] == expected;
  std::printf("%s%s bm %s\n\n", pass ? "PASS: " : "FAIL: ", fen.c_str(), written.c_str());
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
  for (size_t i = 5; i < tokens.size();) {
    const std::string& op = tokens[i++];
    if (op[0] == 'D') {
      if (op.size() != 2 || op[1] < '0' || op[1] > '9') {
        std::printf("Bad format in D<digit> opcode\n");
        return true;
      }
      if (i >= tokens.size()) {
        std::printf("Error (missing operand): %s\n", op.c_str());
        return true;
      }
      const std::string& operand = tokens[i++];
      if (!all_digits(operand)) {
        std::printf("Bad operand in D<digit> opcode\n");
        return true;
      }
      const uint64_t expected = std::strtoull(operand.c_str(), nullptr, 10);
      const int depth = op[1] - '0';
      const uint64_t n = perft(position, depth);
      std::printf("%s %llu\n", n == expected ? "PASS" : "FAIL", (unsigned long long)n);
      if (n != expected) std::printf("Position %s fails at depth %i.\n", fen.c_str(), depth);
    } else if (op == "bm") {
      if (i >= tokens.size()) {
        std::printf("Error (missing operand): %s\n", op.c_str());
        return true;
      }
      // The engine is reset before the search, so the game's repetitions
      // play no part here: only a position without a move is refused.
      if (position.count_legal_moves() == 0) {
        std::printf("Error (the game is over): %s\n", fen.c_str());
        return true;
      }
      best_move_test(position, fen, tokens[i++]);
    } else {
      break;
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
  Session::engine.set_fixed_time(1048576);
  Move_Vector pv;
  Session::engine.compute_pv(Session::board, depth, pv);
  return true;
}

bool play_self() {
  Session::board = Board::startpos();
  Session::running = true;
  Session::engine.set_fixed_time(1000);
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

// The session: start-up, the command loop, the game and the engine's turn.
#include "session.h"

#include "nnue/network.h"
#include "nnue/simd.h"

#include <algorithm>
#include <cctype>
#include <iostream>

#include "commands.h"
#include "eval.h"
#include "input.h"
#include "platform.h"
#include "uci.h"
#include "util.h"

const char* const ENGINE_NAME = "Trevlin the Chess Engine!";
const char* const ENGINE_VERSION = "1.0";

FILE* Session::in = stdin;
FILE* Session::out = stdout;
int Session::quiet = 1;
std::string Session::prompt;
bool Session::xboard_mode = false;
bool Session::search_polls_input = true;

Board Session::board;
Move_Vector Session::pv;
Color Session::engine_color = BLACK;
bool Session::running = false;
Search_Engine Session::engine;
bool& Session::ponder = Session::engine.ponder_on;
Output_Form& Session::output_mode = Session::engine.output.form;
std::vector<Board> Session::history;
bool Session::stopped_by_result = false;
bool Session::analyzing = false;
bool Session::analysis_stale = false;
std::deque<std::string> Session::pending;
bool Session::move_requested = false;
bool Session::root_set_active = false;
Move_Vector Session::root_set;
bool Session::limit_strength = false;
int Session::strength_elo = 1600;

void Session::set_strength(bool on, int elo) {
  limit_strength = on;
  strength_elo = std::min(std::max(elo, Strength_Limit::MIN_ELO), Strength_Limit::MAX_ELO);
  engine.strength = on ? Strength_Limit::at(strength_elo) : Strength_Limit();
}

void Session::set_style(const std::string& name) {
  std::string n = name;
  for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (n != "classic" && n != "modern") throw std::string("Style is Classic or Modern");
  if (!engine.set_style(n == "modern" ? Search_Style::MODERN : Search_Style::CLASSIC))
    throw std::string("not enough memory for the Modern style's tables");
}

void Session::set_eval_file(const std::string& name) {
  if (name.empty() || name == "<built-in>") {
    nnue::use_embedded();
  } else {
    std::string error;
    if (!nnue::load_network_file(name, error)) throw error;
  }
  engine.tt_clear();
}

std::string Session::eval_file_description() {
  return nnue::available() ? nnue::description() + " (" + nnue::path_name(nnue::simd_path()) + ")"
                           : "fitted terms";
}

const char* Session::style_name() { return engine.modern_style() ? "Modern" : "Classic"; }

void Session::init() {
  chess960 = false;
  board = Board::startpos();
  engine_color = BLACK;
  pv.clear();
  history.clear();
  pending.clear();
  move_requested = false;
  running = false;
  stopped_by_result = analyzing = analysis_stale = false;
  reset_root_set();
  engine.reset();
  in = stdin;
  out = stdout;
  output_mode = CONSOLE_OUTPUT;
  if (stdin_is_terminal()) {
    quiet = 0;
    prompt = "> ";
  } else {
    quiet = 1;
    prompt = "";
  }
}

std::string Session::banner() {
  char text[2048];
  std::snprintf(text, sizeof text, "%s (%s)\n\n%s\n%s", ENGINE_NAME, ENGINE_VERSION,
                "Copyright (C) 2026 the Trevlin developers.",
                "Free software, distributed in the hope that it is useful, but without any "
                "warranty.");
  return text;
}

void Session::print_prompt() {
  if (!prompt.empty() && quiet == 0) std::fprintf(out, "%s", prompt.c_str());
}

void Session::main_loop() {
  // A Windows console keeps its key tests; every other input is read by
  // the reader thread.
  if (!stdin_is_console_window()) Input::start_reader(in);
  if (quiet == 0) std::fprintf(out, "%s\n", banner().c_str());
  print_prompt();
  std::string line;
  bool first_command = true;
  while (next_line(line)) {
    if (first_command) {
      const string_vector tokens = tokenize(line);
      if (!tokens.empty()) {
        first_command = false;
        // A session that opens with "uci" speaks that protocol to the end.
        if (tokens[0] == "uci") {
          Uci::main_loop();
          return;
        }
      }
    }
    if (!execute(line)) return;
    if (move_requested) {
      move_requested = false;
      if (engine_on_move()) work();
    }
    print_prompt();
    while (!line_waiting()) {
      work();
      Input::idle_wait();
    }
  }
}

bool Session::next_line(std::string& line) {
  if (!pending.empty()) {
    line = pending.front();
    pending.pop_front();
    return true;
  }
  return Input::read(line);
}

bool Session::line_waiting() { return !pending.empty() || Input::waiting(); }

bool Session::execute(const std::string& line) {
  const string_vector tokens = tokenize(line);
  if (tokens.empty()) return true;
  const Command c = match_command(tokens[0]);
  // Any command but the status request and PING may change what is
  // analysed.
  if (analyzing && c != Command::DOT && c != Command::PING) analysis_stale = true;
  if (c == Command::NONE) {
    std::fprintf(out, "Unrecognized command: %s\n", tokens[0].c_str());
    return true;
  }
  try {
    return commands[int(c)].handler(tokens);
  } catch (const std::string& error) {
    // A command that failed on its input: report it and keep the session.
    std::string echo = line;
    while (!echo.empty() && (echo.back() == '\r' || echo.back() == ' ')) echo.pop_back();
    std::fprintf(out, "Error (%s): %s\n", error.c_str(), echo.c_str());
    return true;
  }
}

Status Session::game_status(const Board& b) {
  if (b.half_move_clock == 100) return GAME_DRAW;
  if (engine.rt.is_triple_rep(b)) return GAME_DRAW;
  if (b.count_legal_moves() > 0) return GAME_IN_PROGRESS;
  if (b.in_check(b.to_move)) return b.to_move == WHITE ? GAME_WIN_BLACK : GAME_WIN_WHITE;
  return GAME_DRAW;
}

void Session::handle_end_of_game(Status s) {
  switch (s) {
    case GAME_WIN_WHITE: std::fprintf(out, "1-0 {White mates}\n"); break;
    case GAME_WIN_BLACK: std::fprintf(out, "0-1 {Black mates}\n"); break;
    case GAME_DRAW: std::fprintf(out, "1/2-1/2 {Draw}\n"); break;
    case GAME_IN_PROGRESS: assert(!"a game in progress has no result"); break;
  }
  if (running) stopped_by_result = true;
  running = false;
}

namespace {

// The first legal move of b in generation order; NULL_MOVE if none.
Move first_legal_move(const Board& b) {
  const Move_Vector moves(b);
  for (unsigned i = 0; i < moves.count; ++i) {
    Board copy = b;
    if (copy.apply(moves.move[i])) return moves.move[i];
  }
  return NULL_MOVE;
}

// Whether m is a legal move of b (the generated move it stands for).
bool is_legal(const Board& b, const Move& m) {
  if (m == NULL_MOVE) return false;
  return b.find_legal_move(b.to_calg(m)) != NULL_MOVE;
}

}  // namespace

Move Session::find_move() {
  const int64_t t0 = now_ms();
  pv.clear();
  engine.compute_pv(board, 256, pv);
  const int64_t elapsed = now_ms() - t0;

  int32_t& remaining = engine.clock.time_remaining;
  if (remaining < 0) {
    // An unset clock drifts further below zero and stays unset.
    remaining = int32_t(std::max<int64_t>(int64_t(remaining) - elapsed, INT32_MIN / 2));
  } else if (remaining > elapsed) {
    remaining = int32_t(remaining - elapsed);
  } else {
    remaining = 0;
  }
  if (engine.clock.moves_remaining > 0)
    --engine.clock.moves_remaining;
  else
    engine.clock.moves_remaining = engine.clock.moves_ptc;

  if (pv.count > 0 && is_legal(board, pv[0])) return pv[0];
  // The search must always leave a legal move; never play anything else.
  std::cerr << "search returned no legal move; playing the first legal one\n";
  const Move m = first_legal_move(board);
  pv.clear();
  if (m != NULL_MOVE) pv.push(m);
  return m;
}

bool Session::engine_on_move() {
  return !analyzing && running && board.to_move == engine_color && game_status(board) == GAME_IN_PROGRESS;
}

namespace {

// A PING that arrives while the engine ponders or analyses is answered at
// once, and the search goes on: neither is the engine's own move (whose
// pong waits for the move).  True when the line was one.
bool answered_in_search(const std::string& line) {
  const string_vector tokens = tokenize(line);
  if (tokens.empty() || match_command(tokens[0]) != Command::PING) return false;
  Session::execute(line);
  return true;
}

// While pondering: a PING is answered, any other line (or the end of the
// input) waits for the main loop and ends the search.
bool ponder_input() {
  while (Input::waiting()) {
    std::string line;
    if (!Input::read(line)) return true;  // end of input
    if (answered_in_search(line)) continue;
    Session::pending.push_back(line);
    return true;
  }
  return false;
}

}  // namespace

void Session::work() {
  if (analyzing) {
    analyse();
    return;
  }
  if (!running) return;
  if (game_status(board) != GAME_IN_PROGRESS) return;
  if (board.to_move == engine_color) {
    const Move m = find_move();
    const Board before = board;
    if (m == NULL_MOVE || !board.apply(m)) {
      // Cannot happen in a game in progress; stop rather than go on from
      // a position the engine cannot move in.
      std::cerr << "no move to play\n";
      running = false;
      return;
    }
    engine.rt.rt_push(board);
    record_move(before);
    // XBoard's Chess960 writes castling as O-O and O-O-O.
    const bool castles_960 = chess960 && before.is_castling(m);
    std::fprintf(out, "move %s\n", (castles_960 ? before.to_san(m) : before.to_calg(m)).c_str());
    const Status s = game_status(board);
    if (s != GAME_IN_PROGRESS) handle_end_of_game(s);
    return;
  }
  // A limited strength does not think on the opponent's time.
  if (ponder && pv.count >= 2 && !engine.strength.active()) {
    // Ponder on the reply the last search expected, if it is still a move
    // of this position (the user may have set another one since).
    const Move reply = board.find_legal_move(board.to_calg(pv[1]));
    if (reply == NULL_MOVE) return;
    Board copy = board;
    if (!copy.apply(reply)) return;
    if (game_status(copy) == GAME_IN_PROGRESS) {
      engine.input_hook = ponder_input;
      engine.ponder(copy);
      engine.input_hook = nullptr;
    }
  }
}

bool Session::level(const string_vector& args) {
  // Every argument given is checked before anything changes, so that the
  // error names the first wrong one even when others are missing.
  int64_t moves = 0, minutes = 0, seconds = 0, inc = 0;
  if (args.size() > 0) moves = parse_number(args[0], 0, LEVEL_MAX_MOVES, "the move count");
  if (args.size() > 1) {
    // Minutes, minutes:seconds or :seconds.
    const std::string& t = args[1];
    const size_t colon = t.find(':');
    const std::string whole = t.substr(0, colon);
    if (colon != 0) minutes = parse_number(whole, 0, LEVEL_MAX_MINUTES, "the base time");
    if (colon != std::string::npos) {
      if (colon + 1 == t.size()) throw std::string("the base time has no seconds");
      seconds = parse_number(t.substr(colon + 1), 0, 59, "the seconds of the base time");
    }
  }
  if (args.size() > 2) {
    // Whole seconds; a decimal fraction (0.5) is accepted and dropped.
    const std::string& i = args[2];
    const size_t point = i.find('.');
    if (point != std::string::npos &&
        (point == 0 || point + 1 == i.size() || !all_digits(i.substr(point + 1))))
      throw std::string("the increment is not a number");
    inc = parse_number(i.substr(0, point), 0, LEVEL_MAX_INCREMENT, "the increment");
  }
  if (args.size() < 3) return false;
  engine.clock.set_level(int32_t(moves), int32_t((minutes * 60 + seconds) * 1000), int32_t(inc));
  return true;
}

void Session::record_move(const Board& before) {
  history.push_back(before);
  reset_root_set();
}

bool Session::take_back(int plies) {
  if (plies < 0 || history.size() < size_t(plies)) return false;
  for (int i = 0; i < plies; ++i) {
    // The repetition map holds every position reached in the game.
    if (engine.rt.rt_count(board) > 0) engine.rt.rt_pop(board);
    board = history.back();
    history.pop_back();
  }
  // The last variation and the reply it expected belong to the later game.
  pv.clear();
  reset_root_set();
  return true;
}

namespace {

const int64_t MEGABYTE = 1 << 20;
const int64_t PAWN_TABLE_BYTES = int64_t(PAWN_TABLE_SIZE) * int64_t(sizeof(Pawn_Entry));
// The transposition table never gets less than this.
const int64_t MIN_TT_BYTES = MEGABYTE;
// The most megabytes the interface may ask for (where the platform sets no
// lower limit).
const int64_t MAX_MEMORY_MB = int64_t(1) << 20;

// While analysing: a status request and a PING are answered at once, the
// search goes on; any other line waits for the main loop and ends the
// search.
bool analysis_input() {
  while (Input::waiting()) {
    std::string line;
    if (!Input::read(line)) return true;  // end of input
    const string_vector tokens = tokenize(line);
    if (!tokens.empty() && tokens[0] == ".") {
      Session::print_analysis_status(true);
      continue;
    }
    if (answered_in_search(line)) continue;
    Session::pending.push_back(line);
    return true;
  }
  return false;
}

}  // namespace

bool Session::set_memory(int64_t megabytes) {
  megabytes = std::min<int64_t>(std::max<int64_t>(megabytes, 0), int64_t(1) << 30);
  // The pawn table keeps its size; the transposition table gets the rest.
  const int64_t tt_bytes = std::max(megabytes * MEGABYTE - PAWN_TABLE_BYTES, MIN_TT_BYTES);
  return engine.resize_tt(uint64_t(tt_bytes));
}

int64_t Session::max_memory_mb() {
  const int64_t limit = platform_memory_limit_mb();
  return limit > 0 && limit < MAX_MEMORY_MB ? limit : MAX_MEMORY_MB;
}

int64_t Session::memory_mb() {
  return (int64_t(engine.tt->bytes()) + PAWN_TABLE_BYTES) / MEGABYTE;
}

void Session::print_analysis_status(bool searching) {
  const int total = board.count_legal_moves();
  if (!searching) {
    // Between two searches (the analysis of a new position has not begun,
    // or the game is over): nothing searched yet.
    std::fprintf(out, "stat01: 0 0 0 0 %d\n", total);
    return;
  }
  const Search_Engine& e = engine;
  const int64_t cs = std::max<int64_t>(0, now_ms() - e.clock.search_start) / 10;
  std::fprintf(out, "stat01: %lld %llu %d 0 %d", static_cast<long long>(cs),
               static_cast<unsigned long long>(e.search_nodes()), e.completed_depth + 1, total);
  const Move current = legal_move_like(board, e.line_moves[0]);
  if (current != NULL_MOVE) std::fprintf(out, " %s", board.to_san(current).c_str());
  std::fprintf(out, "\n");
}

void Session::analyse() {
  if (!analysis_stale) return;
  analysis_stale = false;
  if (game_status(board) != GAME_IN_PROGRESS) return;
  Search_Limits limits;
  if (root_set_active) {
    // With every root move excluded there is nothing to search, as in a
    // position without moves.
    if (root_set.count == 0) return;
    limits.root_moves = root_set;
  }
  Move_Vector line;
  engine.input_hook = analysis_input;
  engine.search_limited(board, limits, line);
  engine.input_hook = nullptr;
}

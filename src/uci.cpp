// The UCI protocol over the session and the search.
#include "uci.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "input.h"
#include "modern_search.h"
#include "platform.h"
#include "search.h"
#include "session.h"
#include "thread.h"
#include "tools.h"
#include "util.h"

namespace Uci {

namespace {

// An adapter between the interface and the engine (polyglot) adds tens of
// milliseconds to every move.
const int64_t DEFAULT_MOVE_OVERHEAD = 100;
const int64_t MAX_MOVE_OVERHEAD = 5000;
// go perft runs to the end without reading its input: deeper than this it
// would keep the interface waiting for hours.
const int64_t MAX_PERFT_DEPTH = 10;

// Options.
int64_t move_overhead = DEFAULT_MOVE_OVERHEAD;
bool ponder_option = false;

// The search in progress.
bool quit_requested = false;
bool stop_requested = false;
bool pondering = false;      // a go ponder that has had no ponderhit yet
bool input_ended = false;
Allotment after_hit = {-1, -1};  // the time of a ponder search after ponderhit

void say(const std::string& text) { std::fprintf(Session::out, "%s\n", text.c_str()); }

void info_string(const std::string& text) { say("info string " + text); }

std::string join(const string_vector& t, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to && i < t.size(); ++i) {
    if (!s.empty()) s += ' ';
    s += t[i];
  }
  return s;
}

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A refused command or argument: one line, "Error (<reason>): <the line>".
void refuse(const std::string& reason, const string_vector& t) {
  info_string("Error (" + reason + "): " + join(t, 0, t.size()));
}

void print_options() {
  std::fprintf(Session::out,
               "option name Hash type spin default %lld min 1 max %lld\n"
               "option name Clear Hash type button\n"
               "option name Ponder type check default false\n"
               "option name Move Overhead type spin default %lld min 0 max %lld\n"
               "option name Threads type spin default 1 min 1 max %d\n"
               "option name UCI_Chess960 type check default false\n"
               "option name MultiPV type spin default 1 min 1 max %d\n"
               "option name UCI_LimitStrength type check default false\n"
               "option name UCI_Elo type spin default %d min %d max %d\n"
               "option name Style type combo default %s var Classic var Modern\n"
               "option name EvalFile type string default <built-in>\n",
               static_cast<long long>(Session::memory_mb()), static_cast<long long>(Session::max_memory_mb()),
               static_cast<long long>(DEFAULT_MOVE_OVERHEAD),
               static_cast<long long>(MAX_MOVE_OVERHEAD), max_threads(), MAX_MULTIPV,
               Session::strength_elo, Strength_Limit::MIN_ELO, Strength_Limit::MAX_ELO,
               Session::style_name());
}

void handle_uci() {
  say(std::string("id name Trevlin ") + ENGINE_VERSION);
  say("id author the Trevlin developers");
  print_options();
  say("uciok");
}

void handle_setoption(const string_vector& t) {
  size_t name_at = 0, value_at = t.size();
  for (size_t i = 1; i < t.size(); ++i) {
    if (name_at == 0 && lower(t[i]) == "name") name_at = i;
    else if (name_at != 0 && lower(t[i]) == "value") {
      value_at = i;
      break;
    }
  }
  if (name_at == 0) {
    info_string("setoption needs a name");
    return;
  }
  const std::string name = lower(join(t, name_at + 1, value_at));
  const std::string value = join(t, value_at + 1, t.size());
  try {
    if (name == "hash") {
      const int64_t n = parse_number(value, 1, Session::max_memory_mb(), "Hash");
      if (!Session::set_memory(n))
        info_string("cannot allocate " + value + " MB; the tables stay as they were");
    } else if (name == "clear hash") {
      Session::engine.tt_clear();
    } else if (name == "ponder") {
      if (lower(value) == "true" || value == "1") ponder_option = true;
      else if (lower(value) == "false" || value == "0") ponder_option = false;
      else throw std::string("Ponder is true or false");
    } else if (name == "uci_chess960") {
      if (lower(value) == "true" || value == "1") chess960 = true;
      else if (lower(value) == "false" || value == "0") chess960 = false;
      else throw std::string("UCI_Chess960 is true or false");
    } else if (name == "multipv") {
      Session::engine.multipv = int(parse_number(value, 1, MAX_MULTIPV, "MultiPV"));
    } else if (name == "uci_limitstrength") {
      const bool on = lower(value) == "true" || value == "1";
      if (!on && lower(value) != "false" && value != "0")
        throw std::string("UCI_LimitStrength is true or false");
      Session::set_strength(on, Session::strength_elo);
    } else if (name == "uci_elo") {
      const int64_t n = parse_number(value, Strength_Limit::MIN_ELO, Strength_Limit::MAX_ELO, "UCI_Elo");
      Session::set_strength(Session::limit_strength, int(n));
    } else if (name == "style") {
      Session::set_style(value);
    } else if (name == "evalfile") {
      Session::set_eval_file(value);
    } else if (name == "move overhead") {
      move_overhead = parse_number(value, 0, MAX_MOVE_OVERHEAD, "Move Overhead");
    } else if (name == "threads") {
      const int64_t n = parse_number(value, 1, max_threads(), "Threads");
      if (!Session::engine.set_thread_count(int(n)))
        info_string("not enough memory for " + value + " threads; the count stays " +
                    std::to_string(Session::engine.thread_count()));
    } else {
      info_string("unknown option: " + join(t, name_at + 1, value_at));
    }
  } catch (const std::string& reason) {
    refuse(reason, t);
  }
}

void handle_newgame() {
  Search_Engine& e = Session::engine;
  e.tt_clear();
  e.ordering.clear_ordering_tables();
  if (e.modern) e.modern->clear();
  e.rt.clear();
  Session::board = Board::startpos();
}

// position startpos|fen <fen> [moves ...].  A refused FEN keeps the old
// position; a move that is not legal ends the list there.
void handle_position(const string_vector& t) {
  Board b;
  size_t i = 2;
  if (t.size() >= 2 && t[1] == "startpos") {
    b = Board::startpos();
  } else if (t.size() >= 2 && t[1] == "fen") {
    while (i < t.size() && t[i] != "moves") ++i;
    try {
      b = Board::from_fen_checked(string_vector(t.begin() + 2, t.begin() + long(i)), false);
    } catch (const std::string& reason) {
      info_string("illegal position (" + reason + "): " + join(t, 2, i) +
                  "; the position stays as it was");
      return;
    }
  } else {
    info_string("position needs startpos or fen");
    return;
  }
  if (i < t.size() && t[i] != "moves") info_string("unexpected text in position: " + t[i]);
  std::vector<Board> before;
  if (i < t.size() && t[i] == "moves") {
    for (++i; i < t.size(); ++i) {
      const Move m = b.find_legal_move(t[i]);
      Board next = b;
      if (m == NULL_MOVE || !next.apply(m)) {
        info_string("illegal move " + t[i] + "; the position is the one before it");
        break;
      }
      before.push_back(b);
      b = next;
    }
  }
  Session::board = b;
  // The repetition map: every earlier position of the game.
  Search_Engine& e = Session::engine;
  e.rt.clear();
  for (const Board& p : before) e.rt.rt_push(p);
}

// Called by the search at its periodic checks: answers what must be
// answered at once and keeps the rest for after the search.
bool poll_input() {
  // The end of input ends every search, as quit does: nobody waits for
  // more than the move found so far.
  if (input_ended) return true;
  while (Input::waiting()) {
    std::string line;
    if (!Input::read(line)) {
      input_ended = true;
      return true;
    }
    const string_vector t = tokenize(line);
    if (t.empty()) continue;
    if (t[0] == "isready") {
      say("readyok");
    } else if (t[0] == "stop") {
      stop_requested = true;
      return true;
    } else if (t[0] == "quit") {
      quit_requested = true;
      return true;
    } else if (t[0] == "ponderhit") {
      if (pondering) {
        // The clock runs from now on: the normal time of the move.
        pondering = false;
        Search_Engine& e = Session::engine;
        const int64_t now = now_ms();
        if (after_hit.soft >= 0) e.limits.soft_ms = now - e.clock.search_start + after_hit.soft;
        if (after_hit.hard >= 0) e.clock.deadline = now + std::max<int64_t>(after_hit.hard, 1);
      }
    } else {
      Session::pending.push_back(line);
    }
  }
  return false;
}

// After a search that ended on its own while the interface still waits:
// go infinite waits for stop, go ponder for stop or ponderhit.
void wait_for_release(bool infinite) {
  std::string line;
  while (!quit_requested && !stop_requested && (infinite || pondering)) {
    // Straight from the input: the kept lines wait for the main loop.
    if (input_ended || !Input::read(line)) {
      input_ended = true;
      return;
    }
    const string_vector t = tokenize(line);
    if (t.empty()) continue;
    if (t[0] == "isready") say("readyok");
    else if (t[0] == "stop") stop_requested = true;
    else if (t[0] == "quit") quit_requested = true;
    else if (t[0] == "ponderhit") pondering = false;
    else Session::pending.push_back(line);
  }
}

// go perft N: every legal move with its count, then the sum; no bestmove.
void handle_perft(const string_vector& t) {
  int64_t depth = 0;
  try {
    if (t.size() == 3) depth = parse_number(t[2], 1, MAX_PERFT_DEPTH, "the depth");
  } catch (const std::string&) {
  }
  if (depth == 0) {
    info_string("go perft needs a depth from 1 to " + std::to_string(MAX_PERFT_DEPTH));
    return;
  }
  const Board& b = Session::board;
  uint64_t nodes = 0;
  for (const auto& c : divide_counts(b, int(depth))) {
    say(b.to_calg(c.first) + ": " + std::to_string(c.second));
    nodes += c.second;
  }
  say("\nNodes searched: " + std::to_string(nodes) + "\n");
}

// d: the position as the console's DISP shows it, and its FEN.
void handle_d() {
  say(Session::board.picture());
  say("Fen: " + Session::board.to_fen());
}

// The numeric fields of go and their ranges (times in milliseconds).
struct Go_Field {
  const char* name;
  int64_t lo, hi;
};
const Go_Field GO_FIELDS[] = {
    {"wtime", INT32_MIN, INT32_MAX}, {"btime", INT32_MIN, INT32_MAX}, {"winc", 0, INT32_MAX},
    {"binc", 0, INT32_MAX},          {"movestogo", 0, 10000},        {"movetime", 0, INT32_MAX},
    {"depth", 1, MAX_PLY},           {"nodes", 1, INT64_MAX},        {"mate", 1, MAX_PLY}};

void handle_go(const string_vector& t) {
  if (t.size() >= 2 && t[1] == "perft") {
    handle_perft(t);
    return;
  }
  const Board& b = Session::board;
  Search_Limits limits;
  int64_t time[2] = {-1, -1}, inc[2] = {0, 0}, moves_to_go = 0, movetime = -1;
  bool infinite = false, ponder = false;
  for (size_t i = 1; i < t.size(); ++i) {
    const std::string& k = t[i];
    if (k == "infinite") {
      infinite = true;
      continue;
    }
    if (k == "ponder") {
      ponder = true;
      continue;
    }
    if (k == "searchmoves") {
      for (; i + 1 < t.size(); ++i) {
        const Move m = b.find_legal_move(t[i + 1]);
        if (m == NULL_MOVE) break;
        if (limits.root_moves.count < 255) limits.root_moves.push(m);
      }
      continue;
    }
    // A field with a number.  A refused one is reported and left out: the
    // search runs all the same, since the interface waits for its move.
    const Go_Field* field = nullptr;
    for (const Go_Field& g : GO_FIELDS)
      if (k == g.name) field = &g;
    if (!field) {
      info_string("go: ignored " + k);
      continue;
    }
    int64_t v = 0;
    try {
      if (i + 1 >= t.size()) throw std::string(k + " has no value");
      v = parse_number(t[++i], field->lo, field->hi, k);
    } catch (const std::string& reason) {
      refuse(reason, t);
      continue;
    }
    // A clock that has run out may be sent below zero: no time left.
    if (k == "wtime") time[WHITE] = std::max<int64_t>(v, 0);
    else if (k == "btime") time[BLACK] = std::max<int64_t>(v, 0);
    else if (k == "winc") inc[WHITE] = v;
    else if (k == "binc") inc[BLACK] = v;
    else if (k == "movestogo") moves_to_go = v;
    else if (k == "movetime") movetime = v;
    else if (k == "depth") limits.depth = int(v);
    else if (k == "nodes") limits.nodes = uint64_t(v);
    else if (k == "mate") limits.mate = int(v);
  }

  Allotment a = {-1, -1};
  const Color us = b.to_move;
  if (movetime >= 0) {
    a.hard = std::max<int64_t>(movetime - move_overhead, 1);
  } else if (time[us] >= 0) {
    a = allot_time(time[us], inc[us], int(std::min<int64_t>(moves_to_go, 1000)), move_overhead);
  }
  stop_requested = false;
  pondering = ponder;
  if (infinite || ponder) {
    after_hit = infinite ? Allotment{-1, -1} : a;
  } else {
    limits.soft_ms = a.soft;
    limits.hard_ms = a.hard;
  }

  Move_Vector pv;
  if (b.count_legal_moves() == 0) {
    say(b.in_check(b.to_move) ? "info depth 0 score mate 0" : "info depth 0 score cp 0");
  } else {
    Search_Engine& e = Session::engine;
    e.input_hook = poll_input;
    e.search_limited(b, limits, pv);
    e.input_hook = nullptr;
  }
  wait_for_release(infinite);
  pondering = false;

  const Move best = pv.count > 0 ? legal_move_like(b, pv.move[0]) : NULL_MOVE;
  if (best == NULL_MOVE) {
    say("bestmove 0000");
    return;
  }
  std::string reply = "bestmove " + b.to_calg(best);
  if (pv.count >= 2) {
    Board next = b;
    next.apply(best);
    const Move expected = legal_move_like(next, pv.move[1]);
    if (expected != NULL_MOVE) reply += " ponder " + next.to_calg(expected);
  }
  say(reply);
}

// Returns false to end the session.
bool execute(const std::string& line) {
  const string_vector t = tokenize(line);
  if (t.empty()) return true;
  const std::string& c = t[0];
  if (c == "uci") handle_uci();
  else if (c == "isready") say("readyok");
  else if (c == "setoption") handle_setoption(t);
  else if (c == "ucinewgame") handle_newgame();
  else if (c == "position") handle_position(t);
  else if (c == "go") handle_go(t);
  else if (c == "d") handle_d();
  else if (c == "stop" || c == "ponderhit") {
    // No search runs: nothing to stop.
  } else if (c == "quit") return false;
  else if (c == "debug" || c == "register") {
    // Accepted; there is nothing to switch.
  } else info_string("unknown command: " + c);
  return !quit_requested;
}

}  // namespace

void main_loop() {
  // An interface on the other end of a pipe: the protocol's pending-input
  // test (on Windows it differs from the console's).
  Session::xboard_mode = true;
  Session::output_mode = UCI_OUTPUT;
  Session::quiet = 1;
  Session::prompt.clear();
  Session::engine.output.post = true;
  handle_uci();
  std::string line;
  while (Session::next_line(line)) {
    if (!execute(line)) return;
  }
}

}  // namespace Uci

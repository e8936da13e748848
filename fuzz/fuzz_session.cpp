// Whole command lines, as a GUI or a person might type them, fed to a fresh
// session one by one.  After every line, and after the engine's turn that
// the idle loop would give it, the game position must be a sound chess
// position; a command that is not about the position leaves it alone, a
// bad position or move changes nothing, every move the engine plays is a
// legal move of the position it was given, and its principal variations
// (of the move and of pondering) are lines of legal moves.  Lines of the commands that
// never return or read files are left out and the depths of PERFT, DIV,
// BENCH and EPD are capped (fuzz_commands.h); the engine's own searches are
// held to a few plies by a depth limit around the idle step, so time
// settings of any size can stay as they come.
#include <unistd.h>

#include <set>
#include <thread>

#include "fuzz_commands.h"
#include "fuzz_support.h"
#include "session.h"

namespace {

// What the session wrote to its output stream, read back after each step.
char* output_text = nullptr;
size_t output_size = 0;

void start_session_io() {
  static const bool done = [] {
    // The search stops for pending input; a pipe that always holds blank
    // lines keeps any search that the depth cap does not end (pondering
    // and analysis above all) short.  Analysis reads the lines it sees, so
    // a writer keeps the pipe full: its write blocks while the pipe is.
    int fds[2];
    if (pipe(fds) == 0 && dup2(fds[0], 0) == 0) {
      const int writer = fds[1];
      std::thread([writer] {
        char buffer[64];
        for (char& c : buffer) c = '\n';
        while (write(writer, buffer, sizeof buffer) > 0) {
        }
      }).detach();
    }
    return true;
  }();
  (void)done;
}

void fresh_session() {
  if (Session::out && Session::out != stdout) std::fclose(Session::out);
  std::free(output_text);
  output_text = nullptr;
  output_size = 0;
  Session::init();
  FILE* memory = open_memstream(&output_text, &output_size);
  Session::out = memory ? memory : stdout;
  Session::quiet = 1;
  Session::prompt = "";
  Session::xboard_mode = false;
  Session::output_mode = CONSOLE_OUTPUT;
  Session::search_polls_input = true;
  Session::ponder = false;
}

// The text written since the given offset.
std::string output_since(size_t offset) {
  std::fflush(Session::out);
  if (!output_text || offset >= output_size) return "";
  return std::string(output_text + offset, output_size - offset);
}

size_t output_offset() {
  std::fflush(Session::out);
  return output_size;
}

void check_session(const std::string& context) {
  const Board& b = Session::board;
  fuzz::check_position(b, context);
  fuzz::require(!b.in_check(invert(b.to_move)), "the side not to move is in check\n  board: " + b.picture(),
                context);
}

bool same_position(const Board& a, const Board& b) { return a.to_fen() == b.to_fen() && a.hash == b.hash; }

// Commands that must leave the game position exactly as it was.
const std::set<std::string> POSITION_NEUTRAL = {
    "DISP", "DTC", "EVAL", "FEN", "FORCE", "GO", "HELP", "?", "LEVEL", "MOVES", "PLAYOTHER",
    "QUIT", "SD", "ST", "TIME", "ATTACKS", "BENCH", "DIV", "EPD", "HASH", "PERFT", "ACCEPTED",
    "ANALYZE", "BK", "COMPUTER", "DRAW", "EASY", "EDIT", "HARD", "HINT", "ICS", "NAME", "NOPOST",
    "OTIM", "PAUSE", "PING", "POST", "PROTOVER", "QMARK", "RANDOM", "RATING", "REJECTED",
    "RESULT", "RESUME", "VARIANT", "XBOARD"};

// The position one command line must leave, where the harness knows it.
void check_command_effect(const std::string& line, const Board& before, const std::string& context) {
  const string_vector tokens = tokenize(line);
  if (tokens.empty()) {
    fuzz::require(same_position(before, Session::board), "an empty line changed the position", context);
    return;
  }
  const std::string word = to_upper(tokens[0]);
  if (POSITION_NEUTRAL.count(word)) {
    fuzz::require(same_position(before, Session::board), word + " changed the position", context);
  } else if (word == "MOVE" || word == "USERMOVE") {
    Move m = tokens.size() > 1 ? before.find_legal_move(tokens[1]) : NULL_MOVE;
    // MOVE takes SAN as well (USERMOVE, from the interface, only coordinates).
    if (m == NULL_MOVE && word == "MOVE" && tokens.size() > 1) m = before.find_san_move(tokens[1]);
    Board expected = before;
    if (m != NULL_MOVE) expected.apply(m);
    fuzz::require(same_position(expected, Session::board),
                  m == NULL_MOVE ? "a move that is not legal changed the position"
                                 : "the user's move gave another position",
                  context);
  } else if (word == "SETBOARD" && tokens.size() > 1) {
    bool sound = true;
    Board expected;
    // A quoted argument holds several fields, split at its blanks.
    string_vector fields;
    for (size_t i = 1; i < tokens.size(); ++i)
      for (const std::string& field : tokenize(tokens[i])) fields.push_back(field);
    try {
      expected = Board::from_fen_checked(fields, false);
    } catch (const std::string&) {
      sound = false;
    }
    fuzz::require(same_position(sound ? expected : before, Session::board),
                  sound ? "SETBOARD set another position" : "a rejected SETBOARD changed the position",
                  context);
  }
}

// A principal variation is a line of legal moves from its position.
void check_line(const Board& start, const Move_Vector& line, const std::string& what,
                const std::string& context) {
  Board b = start;
  for (unsigned i = 0; i < line.count; ++i) {
    const Move m = line.move[i];
    fuzz::require(fuzz::contains(fuzz::legal_moves(b), m),
                  what + " holds a move that is not legal: " + b.to_calg(m) + " in " + b.to_fen(), context);
    b.apply(m);
    fuzz::check_position(b, context);
  }
}

// The idle loop's call, with the engine's searches held to a few plies.
// A move it makes must be written as a "move" line and be legal.
void engine_turn(const std::string& context) {
  Search_Engine& e = Session::engine;
  const Board before = Session::board;
  const size_t offset = output_offset();
  const int32_t depth = e.clock.fixed_depth;
  if (e.clock.fixed_depth <= 0 || e.clock.fixed_depth > fuzz::SEARCH_CAP)
    e.clock.fixed_depth = fuzz::SEARCH_CAP;
  Session::work();
  e.clock.fixed_depth = depth;
  if (Session::engine.ponder_pv.count > 0)
    check_line(Session::engine.ponder_board, Session::engine.ponder_pv, "the ponder variation", context);
  const std::string text = output_since(offset);
  size_t at = text.rfind("move ", std::string::npos);
  while (at != std::string::npos && at != 0 && text[at - 1] != '\n') at = text.rfind("move ", at - 1);
  if (same_position(before, Session::board)) {
    fuzz::require(at == std::string::npos, "a move line without a move:\n" + text, context);
    return;
  }
  fuzz::require(at != std::string::npos, "the engine moved without a move line", context);
  const std::string calg = text.substr(at + 5, text.find('\n', at) - at - 5);
  const Move m = before.find_legal_move(calg);
  fuzz::require(m != NULL_MOVE, "the engine played an illegal move " + calg + " in " + before.to_fen(), context);
  Board expected = before;
  expected.apply(m);
  fuzz::require(same_position(expected, Session::board), "the engine's move line and position differ", context);
  check_line(before, Session::pv, "the principal variation", context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::start_up();
  start_session_io();
  if (size > 16384) return 0;
  fresh_session();
  const string_vector lines = fuzz::split_lines(fuzz::as_text(data, size));
  std::string history;
  for (size_t i = 0; i < lines.size() && i < 64; ++i) {
    const std::string line = fuzz::capped_line(lines[i]);
    if (line.empty()) continue;
    history += line.substr(0, 200) + "\n  ";
    const Board before = Session::board;
    bool go_on = true;
    try {
      go_on = Session::execute(line);
    } catch (const std::string& e) {
      fuzz::fail("a text error escaped the command: " + e, history);
    }
    check_session(history);
    check_command_effect(line, before, history);
    if (!go_on) break;
    try {
      engine_turn(history + "(engine's turn)");
    } catch (const std::string& e) {
      fuzz::fail("a text error escaped the engine's turn: " + e, history);
    }
    check_session(history + "(engine's turn)");
  }
  return 0;
}

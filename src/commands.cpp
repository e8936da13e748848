// The command table and the handlers of the commands.  Every handler gets
// the tokens of its line (the command word first) and returns true, except
// QUIT.  Handlers print their own output; bad arguments get one error line
// in the protocol's "Error (...): ..." form and leave the state alone.
#include "commands.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <iomanip>
#include <iostream>

#include "eval.h"
#include "gentables.h"
#include "learning.h"
#include "modern_search.h"
#include "notation.h"
#include "pgn.h"
#include "platform.h"
#include "search.h"
#include "session.h"
#include "thread.h"
#include "tools.h"
#include "util.h"

namespace {

// The ranges of the numeric arguments.  A perft of depth 20 already runs
// for years; a clock in centiseconds must fit the millisecond fields.
const int64_t MAX_PERFT_DEPTH = 20;
const int64_t MAX_SECONDS_PER_MOVE = 86400;
const int64_t MAX_CLOCK_CS = INT32_MAX / 10;

// True when the command has at least `count` arguments; otherwise writes
// the missing-argument error with the command word as typed.
bool has_arguments(const string_vector& tokens, size_t count) {
  if (tokens.size() > count) return true;
  std::fprintf(Session::out, "Error (missing argument): %s\n", tokens[0].c_str());
  return false;
}

std::string join_arguments(const string_vector& tokens) {
  std::string s;
  for (size_t i = 1; i < tokens.size(); ++i) {
    if (i > 1) s += ' ';
    s += tokens[i];
  }
  return s;
}

// ---- Position commands ----

bool handle_quit(const string_vector&) { return false; }

bool handle_help(const string_vector&) {
  for (const Command_Row& row : commands) {
    if (row.category != USER_COMMAND) continue;
    std::cout << std::left << std::setfill('.') << std::setw(15) << row.name << std::setw(10)
              << row.help << "\n";
  }
  std::cout << std::setfill(' ') << std::right;
  return true;
}

bool handle_setboard(const string_vector& tokens) {
  if (!has_arguments(tokens, 1)) return true;
  // A FEN typed in quotes is one argument: its fields are split at blanks.
  string_vector fields;
  for (size_t i = 1; i < tokens.size(); ++i)
    for (const std::string& field : tokenize(tokens[i])) fields.push_back(field);
  try {
    Board b = Board::from_fen_checked(fields, false);
    Session::board = b;
    // Moves before the new position cannot be taken back.
    Session::history.clear();
    // The last variation belongs to the old position.
    Session::pv.clear();
    Session::reset_root_set();
  } catch (const std::string& reason) {
    std::fprintf(Session::out, "Error (illegal position): %s\n", join_arguments(tokens).c_str());
    std::cerr << "setboard rejected: " << reason << "\n";
  }
  return true;
}

bool handle_fen(const string_vector&) {
  std::fprintf(Session::out, "%s\n", Session::board.to_fen().c_str());
  return true;
}

bool handle_disp(const string_vector&) {
  std::fprintf(Session::out, "%s\n", Session::board.picture().c_str());
  return true;
}

bool handle_hash(const string_vector&) {
  std::fprintf(Session::out, "%" PRIu64 "\n", uint64_t(Session::board.hash));
  return true;
}

bool handle_attacks(const string_vector&) {
  print_bitboard(Session::board.attack_map(invert(Session::board.to_move)));
  return true;
}

bool handle_eval(const string_vector&) {
  if (!Session::engine.modern_style()) return cmd_eval(Session::board);
  std::printf("%i\n", int(Session::engine.modern->evaluate(Session::board)));
  return true;
}

bool handle_moves(const string_vector&) { return cmd_moves(Session::board); }

bool handle_apply(const string_vector& tokens) {
  // The engine stops moving on its own, as after FORCE.
  Session::running = false;
  return cmd_apply(Session::board, string_vector(tokens.begin() + 1, tokens.end()));
}

// ---- Developer tools ----

bool handle_perft(const string_vector& tokens) {
  if (!has_arguments(tokens, 1)) return true;
  const int depth = int(parse_number(tokens[1], 0, MAX_PERFT_DEPTH, "the depth"));
  for (int d = 1; d <= depth; ++d) {
    const int64_t t0 = now_ms();
    const uint64_t n = perft(Session::board, d);
    const int64_t t1 = now_ms();
    std::fprintf(Session::out, "perft (%i) = %9llu, ", d, static_cast<unsigned long long>(n));
    std::fprintf(Session::out, "%5.2f seconds\n", double(t1 - t0) * 0.001);
  }
  return true;
}

bool handle_div(const string_vector& tokens) {
  if (!has_arguments(tokens, 1)) return true;
  divide(Session::board, int(parse_number(tokens[1], 0, MAX_PERFT_DEPTH, "the depth")));
  return true;
}

bool handle_testhashing(const string_vector&) {
  std::fprintf(Session::out, "%" PRId64 "\n", int64_t(Session::board.test_hashing(5)));
  return true;
}

bool handle_bench(const string_vector& tokens) { return bench(tokens); }
bool handle_epd(const string_vector& tokens) { return epd_test(tokens); }
bool handle_playself(const string_vector&) { return play_self(); }
bool handle_dumppawns(const string_vector&) { return dump_pawns(); }

bool handle_dumppgn(const string_vector&) { return cmd_dumppgn(); }

// The PGN file is the first argument.
bool handle_genpsq(const string_vector& tokens) {
  return cmd_genpsq(string_vector(tokens.begin() + 1, tokens.end()));
}
bool handle_genmstats(const string_vector& tokens) {
  return cmd_genmstats(string_vector(tokens.begin() + 1, tokens.end()));
}

// ---- The game ----

bool handle_new(const string_vector&) {
  chess960 = false;  // a variant lasts until the next game
  Session::board = Board::startpos();
  Session::engine.reset();
  Session::pv.clear();
  Session::history.clear();
  Session::stopped_by_result = false;
  Session::engine_color = BLACK;
  Session::running = true;
  Session::reset_root_set();
  return true;
}

// Makes the move that the first argument names: coordinate text, or SAN as
// well when san is set.
bool make_move(const string_vector& tokens, bool san) {
  if (!has_arguments(tokens, 1)) return true;
  Move m = Session::board.find_legal_move(tokens[1]);
  if (m == NULL_MOVE && san) m = Session::board.find_san_move(tokens[1]);
  Board next = Session::board;
  if (m == NULL_MOVE || !next.apply(m)) {
    std::fprintf(Session::out, "Illegal move: %s\n", tokens[1].c_str());
    return true;
  }
  Session::record_move(Session::board);
  Session::board = next;
  Session::engine.rt.rt_push(Session::board);
  const Status s = Session::game_status(Session::board);
  if (s != GAME_IN_PROGRESS) Session::handle_end_of_game(s);
  Session::move_requested = true;
  return true;
}

// MOVE takes what MOVES lists too; USERMOVE comes from the interface, which
// sends coordinate text (the engine does not ask for SAN).
bool handle_move(const string_vector& tokens) { return make_move(tokens, true); }
bool handle_usermove(const string_vector& tokens) { return make_move(tokens, false); }

bool handle_go(const string_vector&) {
  Session::engine_color = Session::board.to_move;
  Session::running = true;
  Session::stopped_by_result = false;
  Session::move_requested = true;
  return true;
}

bool handle_force(const string_vector&) {
  Session::running = false;
  Session::stopped_by_result = false;
  return true;
}

// UNDO takes back one move (the interface sends it in force mode), REMOVE
// two: the user's last move and the engine's reply.  After REMOVE the
// engine plays on with the same side; a game that had ended goes on.
bool handle_undo(const string_vector&) {
  if (!Session::take_back(1)) throw std::string("no move to undo");
  return true;
}

bool handle_remove(const string_vector&) {
  if (!Session::take_back(2)) throw std::string("no move to undo");
  if (Session::stopped_by_result &&
      Session::game_status(Session::board) == GAME_IN_PROGRESS) {
    Session::stopped_by_result = false;
    Session::running = true;
  }
  return true;
}

// WHITE and BLACK hand the move to a side.  A side in check cannot hand it
// over (the other side could then take its king), and the en-passant square
// belongs to the move just played, so it goes with the turn.
bool hand_move_to(Color c, const string_vector& tokens) {
  Board& b = Session::board;
  if (c == b.to_move) return true;
  if (b.in_check(b.to_move)) {
    std::fprintf(Session::out, "Error (the side to move is in check): %s\n", tokens[0].c_str());
    return false;
  }
  b.hash ^= zobrist_ep_keys[b.en_passant] ^ zobrist_ep_keys[0];
  b.en_passant = 0;
  b.set_color(c);
  return true;
}

bool handle_white(const string_vector& tokens) {
  if (hand_move_to(WHITE, tokens)) Session::engine_color = BLACK;
  return true;
}

bool handle_black(const string_vector& tokens) {
  if (hand_move_to(BLACK, tokens)) Session::engine_color = WHITE;
  return true;
}

bool handle_playother(const string_vector&) {
  Session::engine_color = Session::engine_color == WHITE ? BLACK : WHITE;
  return true;
}

// A search in progress has already ended when this line arrived.
bool handle_question(const string_vector&) { return true; }

// ---- Time controls ----

bool handle_level(const string_vector& tokens) {
  if (!Session::level(string_vector(tokens.begin() + 1, tokens.end()))) has_arguments(tokens, 3);
  return true;
}

bool handle_st(const string_vector& tokens) {
  if (!has_arguments(tokens, 1)) return true;
  const int64_t seconds = parse_number(tokens[1], 1, MAX_SECONDS_PER_MOVE, "the time per move");
  Session::engine.clock.set_fixed_time(int32_t(seconds * 1000));
  return true;
}

// SD 0 lifts the depth limit.
bool handle_sd(const string_vector& tokens) {
  if (!has_arguments(tokens, 1)) return true;
  Session::engine.clock.set_fixed_depth(int32_t(parse_number(tokens[1], 0, MAX_PLY, "the depth")));
  return true;
}

// A clock reading in centiseconds.  An interface that does not claim flags
// sends a clock that has run out as a negative time: no time left.
int32_t clock_ms(const std::string& text) {
  return int32_t(std::max<int64_t>(0, parse_number(text, -MAX_CLOCK_CS, MAX_CLOCK_CS, "the clock")) * 10);
}

bool handle_time(const string_vector& tokens) {
  if (!has_arguments(tokens, 1)) return true;
  Session::engine.clock.set_time_remaining(clock_ms(tokens[1]));
  return true;
}

// The opponent's clock is not kept, but a reading that is none is refused.
bool handle_otim(const string_vector& tokens) {
  if (!has_arguments(tokens, 1)) return true;
  clock_ms(tokens[1]);
  return true;
}

bool handle_dtc(const string_vector&) {
  const Clock& e = Session::engine.clock;
  static const char* const mode_names[4] = {"UNLIMITED", "CONVENTIONAL", "ICS", "EXACT"};
  const char* name = e.mode >= 0 && e.mode < 4 ? mode_names[e.mode] : "?";
  std::fprintf(Session::out, "mode:            %s\n", name);
  std::fprintf(Session::out, "moves_ptc:       %i\n", int(e.moves_ptc));
  std::fprintf(Session::out, "time_ptc:        %i\n", int(e.time_ptc));
  std::fprintf(Session::out, "increment:       %i\n", int(e.increment));
  std::fprintf(Session::out, "fixed_time:      %i\n", int(e.fixed_time));
  std::fprintf(Session::out, "fixed_depth:     %i\n", int(e.fixed_depth));
  std::fprintf(Session::out, "time_remaining:  %i\n", int(e.time_remaining));
  std::fprintf(Session::out, "moves_remaining: %i\n", int(e.moves_remaining));
  return true;
}

// ---- Search threads ----

// Sets the number of search threads from the first argument (1 to
// max_threads()); anything else is refused and changes nothing.
// Without an argument (console only) it prints the count.
bool set_threads(const string_vector& tokens, bool print_count) {
  if (tokens.size() < 2) {
    if (print_count)
      std::fprintf(Session::out, "threads: %d\n", Session::engine.thread_count());
    else
      has_arguments(tokens, 1);
    return true;
  }
  const int n = int(parse_number(tokens[1], 1, max_threads(), "the thread count"));
  if (!Session::engine.set_thread_count(n))
    throw "not enough memory for " + std::to_string(n) + " threads";
  return true;
}

bool handle_threads(const string_vector& tokens) { return set_threads(tokens, true); }

// STYLE <classic|modern>: the search style; without an argument it prints
// the style.
bool handle_style(const string_vector& tokens) {
  if (tokens.size() < 2)
    std::fprintf(Session::out, "style: %s\n", Session::style_name());
  else
    Session::set_style(tokens[1]);
  return true;
}
// EVALFILE [<path>|<built-in>]: the Modern style's network; without an
// argument it prints what the Modern style evaluates with.
bool handle_evalfile(const string_vector& tokens) {
  if (tokens.size() < 2)
    std::fprintf(Session::out, "evalfile: %s\n", Session::eval_file_description().c_str());
  else
    Session::set_eval_file(join_arguments(tokens));
  return true;
}
bool handle_cores(const string_vector& tokens) { return set_threads(tokens, false); }

// ---- The XBoard protocol ----

bool handle_xboard(const string_vector&) {
  Session::xboard_mode = true;
  Session::output_mode = XBOARD_OUTPUT;
  Session::quiet = 1;
  std::fprintf(Session::out, "tellicsnoalias set 1 %s v%s\n", ENGINE_NAME, ENGINE_VERSION);
  std::fprintf(Session::out, "tellicsnoalias kibitz Trevlin! v%s says hello!\n", ENGINE_VERSION);
  return true;
}

bool handle_protover(const string_vector&) {
  static const char* const features[] = {
      "done=0", "ping=1",  "setboard=1", "playother=1", "san=0",    "usermove=1",
      "time=1", "draw=1",  "sigint=0",   "sigterm=1",   "reuse=1",  "analyze=1", "memory=1",
      "variants=\"normal,fischerandom\""};
  for (const char* f : features) std::fprintf(Session::out, "feature %s\n", f);
  std::fprintf(Session::out, "feature myname=\"%s v. %s\"\n", ENGINE_NAME, ENGINE_VERSION);
  static const char* const more_features[] = {"colors=0", "ics=1", "name=1", "pause=1",
                                              "smp=1", "exclude=1"};
  for (const char* f : more_features) std::fprintf(Session::out, "feature %s\n", f);
  std::fprintf(Session::out, "feature option=\"MultiPV -spin 1 1 %d\"\n", MAX_MULTIPV);
  std::fprintf(Session::out, "feature option=\"Limit Strength -check %d\"\n",
               Session::limit_strength ? 1 : 0);
  std::fprintf(Session::out, "feature option=\"Elo -spin %d %d %d\"\n", Session::strength_elo,
               Strength_Limit::MIN_ELO, Strength_Limit::MAX_ELO);
  // (The current choice of a combo box is marked with an asterisk.)
  std::fprintf(Session::out, "feature option=\"Style -combo %sClassic /// %sModern\"\n",
               Session::engine.modern_style() ? "" : "*", Session::engine.modern_style() ? "*" : "");
  std::fprintf(Session::out, "feature option=\"EvalFile -file <built-in>\"\n");
  std::fprintf(Session::out, "feature done=1\n");
  return true;
}

bool handle_ping(const string_vector& tokens) {
  if (!has_arguments(tokens, 1)) return true;
  std::fprintf(Session::out, "pong %s\n", tokens[1].c_str());
  return true;
}

bool handle_easy(const string_vector&) {
  Session::ponder = false;
  return true;
}

bool handle_hard(const string_vector&) {
  Session::ponder = true;
  return true;
}

// ANALYZE searches the position without end and never moves; every command
// restarts it on the position that command leaves, EXIT ends it.
bool handle_analyze(const string_vector&) {
  Session::analyzing = true;
  Session::analysis_stale = true;
  return true;
}

bool handle_exit(const string_vector&) {
  Session::analyzing = false;
  return true;
}

bool handle_dot(const string_vector&) {
  // A search in progress answers "." itself; here none runs.
  if (Session::analyzing) Session::print_analysis_status(false);
  return true;
}

bool handle_memory(const string_vector& tokens) {
  if (!has_arguments(tokens, 1)) return true;
  const int64_t megabytes = parse_number(tokens[1], 1, Session::max_memory_mb(), "the size in megabytes");
  if (!Session::set_memory(megabytes)) throw std::string("cannot allocate that much");
  return true;
}

// VARIANT: fischerandom plays Chess960 until NEW or another VARIANT; the
// other names are accepted as before and play orthodox chess.
bool handle_variant(const string_vector& tokens) {
  chess960 = tokens.size() >= 2 && tokens[1] == "fischerandom";
  return true;
}

// option NAME=VALUE: the options offered by PROTOVER.  The name may have
// blanks; a value out of range or not a number is refused.
bool handle_option(const string_vector& tokens) {
  const std::string text = join_arguments(tokens);
  const size_t eq = text.find('=');
  const std::string name = text.substr(0, eq);
  const std::string value = eq == std::string::npos ? "" : text.substr(eq + 1);
  const int n = all_digits(value) && !value.empty() && value.size() <= 6 ? to_int(value) : -1;
  if (name == "MultiPV") {
    if (n < 1 || n > MAX_MULTIPV)
      throw std::string("MultiPV is 1 to " + std::to_string(MAX_MULTIPV));
    Session::engine.multipv = n;
  } else if (name == "Limit Strength") {
    if (n != 0 && n != 1) throw std::string("Limit Strength is 0 or 1");
    Session::set_strength(n == 1, Session::strength_elo);
  } else if (name == "Elo") {
    if (n < Strength_Limit::MIN_ELO || n > Strength_Limit::MAX_ELO)
      throw std::string("Elo is " + std::to_string(Strength_Limit::MIN_ELO) + " to " +
                        std::to_string(Strength_Limit::MAX_ELO));
    Session::set_strength(Session::limit_strength, n);
  } else if (name == "Style") {
    Session::set_style(value);
  } else if (name == "EvalFile") {
    Session::set_eval_file(value);
  } else {
    throw std::string("unknown option");
  }
  return true;
}

// EXCLUDE and INCLUDE: the root moves of the analysis, one legal move or
// all of them at a time.
bool change_root_set(const string_vector& tokens, bool include) {
  if (!has_arguments(tokens, 1)) return true;
  Move_Vector& set = Session::root_set;
  if (tokens[1] == "all") {
    Session::root_set_active = !include;
    set.clear();
    return true;
  }
  const Move m = Session::board.find_legal_move(tokens[1]);
  if (m == NULL_MOVE) throw std::string("illegal move");
  if (!Session::root_set_active) {
    if (include) return true;  // every move is in the set already
    Session::root_set_active = true;
    set.clear();
    const Move_Vector moves(Session::board);
    for (unsigned i = 0; i < moves.count; ++i)
      if (legal_move_like(Session::board, moves.move[i]) != NULL_MOVE) set.push(moves.move[i]);
  }
  unsigned at = 0;
  while (at < set.count && set.move[at] != m) ++at;
  if (include && at == set.count) set.push(m);
  if (!include && at < set.count) {
    for (unsigned i = at + 1; i < set.count; ++i) set.move[i - 1] = set.move[i];
    --set.count;
  }
  return true;
}

bool handle_exclude(const string_vector& tokens) { return change_root_set(tokens, false); }
bool handle_include(const string_vector& tokens) { return change_root_set(tokens, true); }

// Protocol commands the engine accepts and does nothing with.
bool handle_ignored(const string_vector&) { return true; }

}  // namespace

const Command_Row commands[COMMAND_COUNT] = {
    {Command::BLACK, 0, "BLACK", "", "Set user to play black.", handle_black},
    {Command::DISP, 0, "DISP", "", "Print this position.", handle_disp},
    {Command::DTC, 0, "DTC", "", "Print time control settings.", handle_dtc},
    {Command::EVAL, 0, "EVAL", "", "Print the static evaluation for this position.", handle_eval},
    {Command::FEN, 0, "FEN", "", "Print a FEN string for this position.", handle_fen},
    {Command::FORCE, 0, "FORCE", "", "Freeze the engine.", handle_force},
    {Command::GO, 0, "GO", "", "Set the engine running.", handle_go},
    {Command::HELP, 0, "HELP", "", "Print a help message.", handle_help},
    {Command::QUESTION, 0, "?", "", "Interrupt the search and return to the command time.",
     handle_question},
    {Command::LEVEL, 0, "LEVEL", "<moves time increment>", "Set time controls", handle_level},
    {Command::MOVE, 0, "MOVE", "<move>", "Make a move.", handle_move},
    {Command::MOVES, 0, "MOVES", "", "Print a list of all legal moves.", handle_moves},
    {Command::NEW, 0, "NEW", "", "Start a new game.", handle_new},
    {Command::PLAYOTHER, 0, "PLAYOTHER", "", "Swap the sides played by the engine and the user.",
     handle_playother},
    {Command::PLAYSELF, 0, "PLAYSELF", "", "Display play a computer vs. computer games.",
     handle_playself},
    {Command::QUIT, 0, "QUIT", "", "Quit Trevlin.", handle_quit},
    {Command::SD, 0, "SD", "", "Set a fixed search depth limit.", handle_sd},
    {Command::SETBOARD, 0, "SETBOARD", "<fen>", "Set the board from a FEN string.",
     handle_setboard},
    {Command::ST, 0, "ST", "<time>", "Set a fixed time per move", handle_st},
    {Command::TIME, 0, "TIME", "<centiseconds>", "Set time remaining on the clock.", handle_time},
    {Command::WHITE, 0, "WHITE", "", "Set user to play white.", handle_white},
    {Command::APPLY, 1, "APPLY", "", "Apply a move.", handle_apply},
    {Command::ATTACKS, 1, "ATTACKS", "", "Display a map of attacked squares.", handle_attacks},
    {Command::BENCH, 1, "BENCH", "<depth>", "Analyze this position to a fixed depth.",
     handle_bench},
    {Command::DIV, 1, "DIV", "<depth>", "Compute div to a fixed depth", handle_div},
    {Command::DUMPPAWNS, 1, "DUMPPAWNS", "", "Dump a vector of pawns.", handle_dumppawns},
    {Command::DUMPPGN, 1, "DUMPPGN", "", "Read and dump a PGN file.", handle_dumppgn},
    {Command::EPD, 1, "EPD", "<epd>", "Evaluate an EPD string.", handle_epd},
    {Command::HASH, 1, "HASH", "", "Print the current position hash.", handle_hash},
    {Command::PERFT, 1, "PERFT", "<depth>", "Compute perft to a fixed depth.", handle_perft},
    {Command::TESTHASHING, 1, "TESTHASHING", "", "Run a test on hash code generation.",
     handle_testhashing},
    {Command::GENMSTATS, 2, "GENMSTATS", "", "Generate statistics about material balance.",
     handle_genmstats},
    {Command::GENPSQ, 2, "GENPSQ", "", "Generate piece square tables from a .pgn file.",
     handle_genpsq},
    {Command::ACCEPTED, 3, "ACCEPTED", "", "", handle_ignored},
    {Command::ANALYZE, 3, "ANALYZE", "", "", handle_analyze},
    {Command::BK, 3, "BK", "", "", handle_ignored},
    {Command::COMPUTER, 3, "COMPUTER", "", "", handle_ignored},
    {Command::DRAW, 3, "DRAW", "", "", handle_ignored},
    {Command::EASY, 3, "EASY", "", "", handle_easy},
    {Command::EDIT, 3, "EDIT", "", "", handle_ignored},
    {Command::HARD, 3, "HARD", "", "", handle_hard},
    {Command::HINT, 3, "HINT", "", "", handle_ignored},
    {Command::ICS, 3, "ICS", "", "", handle_ignored},
    {Command::NAME, 3, "NAME", "", "", handle_ignored},
    {Command::NOPOST, 3, "NOPOST", "", "", handle_ignored},
    {Command::OTIM, 3, "OTIM", "", "Command ignored.", handle_otim},
    {Command::PAUSE, 3, "PAUSE", "", "", handle_ignored},
    {Command::PING, 3, "PING", "", "", handle_ping},
    {Command::POST, 3, "POST", "", "", handle_ignored},
    {Command::PROTOVER, 3, "PROTOVER", "", "", handle_protover},
    {Command::QMARK, 3, "QMARK", "", "", handle_ignored},
    {Command::RANDOM, 3, "RANDOM", "", "", handle_ignored},
    {Command::RATING, 3, "RATING", "", "", handle_ignored},
    {Command::REJECTED, 3, "REJECTED", "", "", handle_ignored},
    {Command::REMOVE, 3, "REMOVE", "", "", handle_remove},
    {Command::RESULT, 3, "RESULT", "", "", handle_ignored},
    {Command::RESUME, 3, "RESUME", "", "", handle_ignored},
    {Command::USERMOVE, 3, "USERMOVE", "<move>", "Make a move.", handle_usermove},
    {Command::VARIANT, 3, "VARIANT", "", "", handle_variant},
    {Command::XBOARD, 3, "XBOARD", "", "Put Trevlin in Xboard mode.", handle_xboard},
    {Command::CORES, 3, "CORES", "<count>", "", handle_cores},
    {Command::DOT, 3, ".", "", "", handle_dot},
    {Command::EXIT, 3, "EXIT", "", "", handle_exit},
    {Command::MEMORY, 3, "MEMORY", "<megabytes>", "", handle_memory},
    {Command::UNDO, 3, "UNDO", "", "", handle_undo},
    {Command::THREADS, 0, "THREADS", "<count>", "Set the number of search threads.",
     handle_threads},
    {Command::OPTION, 3, "OPTION", "<name>=<value>", "", handle_option},
    {Command::EXCLUDE, 3, "EXCLUDE", "<move>|all", "", handle_exclude},
    {Command::INCLUDE, 3, "INCLUDE", "<move>|all", "", handle_include},
    {Command::STYLE, 0, "STYLE", "<classic|modern>", "Set the search style (Classic or Modern).",
     handle_style},
    {Command::EVALFILE, 0, "EVALFILE", "<path>|<built-in>",
     "Load the Modern style's network from a file, or take the built-in one.", handle_evalfile},
};

Command match_command(const std::string& word) {
  const std::string upper = to_upper(word);
  for (int i = 0; i < COMMAND_COUNT; ++i) {
    assert(int(commands[i].code) == i);
    if (upper == commands[i].name) return commands[i].code;
  }
  return Command::NONE;
}

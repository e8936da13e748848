#include "annotate.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "eval.h"
#include "gentables.h"
#include "pgn_game.h"
#include "platform.h"
#include "search.h"
#include "session.h"
#include "thread.h"
#include "util.h"

const char* const annotate_usage =
    "  annotate IN.pgn [-o OUT.pgn] [--nodes N | --depth D | --movetime MS]\n"
    "          [--jobs J] [--threads T] [--style classic|modern] [--graphs DIR]\n"
    "          [--first N] [--last M] [--progress MS]\n"
    "                 search every position of every game of IN.pgn (-:\n"
    "                 standard input) and write the games to OUT.pgn\n"
    "                 (default: standard output) with an evaluation after\n"
    "                 each move (in place of a [%eval] the game had),\n"
    "                 $6/$2/$4 for inaccuracies, mistakes and blunders, the\n"
    "                 better move after a mistake or blunder and per-game\n"
    "                 counts in tags;\n"
    "                 --nodes (default 100000), --depth or --movetime limit\n"
    "                 each search; --jobs games at a time (default: the\n"
    "                 cores), --threads search threads each (default 1);\n"
    "                 --graphs writes DIR/game-N.svg for each game; --first\n"
    "                 and --last select games by number (from 1);\n"
    "                 --progress writes \"progress P/T\" (positions searched\n"
    "                 of all) on standard error every MS milliseconds in\n"
    "                 place of the usual progress line\n"
    "  annotate -h | --help\n"
    "                 print the annotator's usage and exit\n";

namespace {

// ---------------------------------------------------------------------------
// The judgement of a move

// Evaluations beyond this count as this much in the average loss.
const int LOSS_CLAMP = 1000;
// A mate counts as this many centipawns in the winning chances.
const int MATE_CP = 10000;

int centipawns(Score s) {
  if (s > MATE_BOUND) return MATE_CP;
  if (s < -MATE_BOUND) return -MATE_CP;
  return s;
}

int white_view(Score s, Color to_move) { return to_move == WHITE ? s : -s; }

std::string fixed(double v, int decimals) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

// ---------------------------------------------------------------------------
// The options

// The search styles --style accepts, each with what it sets on an engine.
struct Style_Choice {
  const char* name;
  void (*apply)(Search_Engine&);
};
const Style_Choice STYLES[] = {
    {"classic", [](Search_Engine&) {}},
    {"modern",
     [](Search_Engine& e) {
       if (!e.set_style(Search_Style::MODERN)) throw std::bad_alloc();
     }},
};

struct Options {
  std::string input, output, graphs;
  const Style_Choice* style = &STYLES[0];
  Search_Limits limits;
  int jobs = 0;  // 0: the cores
  int threads = 1;
  int64_t first = 1, last = 0;  // last 0: to the end
  int64_t progress_ms = 0;      // --progress: the positions counted this often; 0: the usual line
  bool help = false;             // -h or --help: the usage, nothing else
};

struct Usage_Error {
  std::string what;
};

Options parse_options(int argc, char** argv) {
  Options o;
  bool limit_given = false;
  auto value = [&](int& i) -> std::string {
    if (i + 1 >= argc) throw Usage_Error{std::string(argv[i]) + " needs a value"};
    return argv[++i];
  };
  auto number = [&](int& i, int64_t lo, int64_t hi) {
    const std::string flag = argv[i];
    try {
      return parse_number(value(i), lo, hi, flag);
    } catch (const std::string& reason) {
      throw Usage_Error{reason};
    }
  };
  auto limit = [&](const char* flag) {
    if (limit_given)
      throw Usage_Error{std::string("give one of --nodes, --depth and --movetime, not ") + flag + " as well"};
    limit_given = true;
  };
  // -h or --help anywhere but as an option's value: the usage alone.
  static const char* const WITH_VALUE[] = {"-o",        "--output", "--nodes",  "--depth",
                                           "--movetime", "--jobs",   "--threads", "--style",
                                           "--graphs",   "--first",  "--last",    "--progress"};
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      o.help = true;
      return o;
    }
    for (const char* flag : WITH_VALUE)
      if (a == flag) ++i;
  }
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-o" || a == "--output") {
      o.output = value(i);
    } else if (a == "--nodes") {
      limit("--nodes");
      o.limits.nodes = uint64_t(number(i, 1, int64_t(1) << 40));
    } else if (a == "--depth") {
      limit("--depth");
      o.limits.depth = int(number(i, 1, MAX_PLY));
    } else if (a == "--movetime") {
      limit("--movetime");
      o.limits.hard_ms = number(i, 1, int64_t(1) << 40);
    } else if (a == "--jobs") {
      o.jobs = int(number(i, 1, 1024));
    } else if (a == "--threads") {
      o.threads = int(number(i, 1, MAX_THREADS));
    } else if (a == "--style") {
      const std::string name = value(i);
      o.style = nullptr;
      for (const Style_Choice& s : STYLES)
        if (to_upper(name) == to_upper(s.name)) o.style = &s;
      if (!o.style) {
        std::string known;
        for (const Style_Choice& s : STYLES) known += std::string(known.empty() ? "" : ", ") + s.name;
        throw Usage_Error{"unknown style '" + name + "' (the styles: " + known + ")"};
      }
    } else if (a == "--graphs") {
      o.graphs = value(i);
    } else if (a == "--first") {
      o.first = number(i, 1, int64_t(1) << 40);
    } else if (a == "--last") {
      o.last = number(i, 1, int64_t(1) << 40);
    } else if (a == "--progress") {
      o.progress_ms = number(i, 1, int64_t(1) << 40);
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      throw Usage_Error{"unknown option '" + a + "'"};
    } else if (o.input.empty()) {
      o.input = a;
    } else {
      throw Usage_Error{"one input file only ('" + o.input + "' and '" + a + "')"};
    }
  }
  if (o.input.empty()) throw Usage_Error{"no input file"};
  if (o.last > 0 && o.last < o.first) throw Usage_Error{"--last is before --first"};
  if (!limit_given) o.limits.nodes = 100000;
  if (o.jobs == 0) o.jobs = int(std::max(1u, std::thread::hardware_concurrency()));
  return o;
}

// ---------------------------------------------------------------------------
// One job's engine

bool never_interrupted() { return false; }

class Job_Engine {
 public:
  Search_Engine engine;

  // Throws std::bad_alloc.
  explicit Job_Engine(const Options& o) : style(o.style), pawns(make_pawn_table(HELPER_PAWN_TABLE_BITS)) {
    engine.pawns = &pawns;
    // A table about the size of a search under a node limit (results do
    // not depend on the job count); 32 MB otherwise.
    uint64_t entries = uint64_t(1) << 21;
    if (o.limits.nodes > 0) {
      entries = uint64_t(1) << 16;
      while (entries < o.limits.nodes && entries < (uint64_t(1) << 22)) entries *= 2;
    }
    if (!engine.resize_tt(entries * Transposition_Table::SLOT_BYTES * 2 - 1) ||
        !engine.set_thread_count(o.threads)) {
      free_pawn_table(pawns);
      throw std::bad_alloc();
    }
  }
  ~Job_Engine() {
    engine.set_thread_count(1);
    free_pawn_table(pawns);
  }
  Job_Engine(const Job_Engine&) = delete;
  Job_Engine& operator=(const Job_Engine&) = delete;

  // A game from fresh tables, so that its results do not depend on the
  // games this job searched before.
  void new_game() {
    engine.reset();
    engine.output.post = false;
    engine.input_hook = never_interrupted;
    style->apply(engine);
  }

 private:
  const Style_Choice* style;
  Pawn_Table pawns;
};

// ---------------------------------------------------------------------------
// Analysis of one game

struct Position_Result {
  Score score = 0;  // the side to move's
  Move_Vector pv;
};

struct Side_Counts {
  int inaccuracies = 0, mistakes = 0, blunders = 0;
  int64_t loss = 0;  // centipawns, summed
  int moves = 0;
};

struct Game_Output {
  std::string pgn;
  Side_Counts sides[2];
  // White's evaluation of each position (centipawns, a mate as MATE_CP)
  // and the glyph of each move.
  std::vector<int> evals, nags;
};

// Writes move text in lines of at most 79 columns where the words allow.
// A word glued to the one before it (after "(", before ")") goes on the
// same line as that word: the two wrap as one.  Inside a comment of the
// game a blank may become a line end where the comment would not fit.
class Line_Writer {
 public:
  static constexpr size_t WIDTH = 79;

  // A word; glued to the one before when `glue` (no blank between).
  void word(const std::string& w, bool glue = false) { add(w, glue, false); }
  // A brace comment of the game: its text in braces, its blanks outside
  // [%...] commands places to wrap at.
  void comment(const std::string& text, bool glue = false) { add("{" + text + "}", glue, true); }
  void newline() {
    flush();
    if (!at_line_start()) put("\n");
  }
  // The text written, the last word placed.
  const std::string& finish() {
    flush();
    return text;
  }

 private:
  std::string text;
  size_t column = 0;
  // The words not placed yet: one, with those glued to it; and the
  // positions of its blanks that may become line ends.
  std::string unit;
  std::vector<size_t> breaks;

  bool at_line_start() const { return text.empty() || text.back() == '\n'; }
  void put(const std::string& s) {
    text += s;
    const size_t nl = s.rfind('\n');
    column = nl == std::string::npos ? column + s.size() : s.size() - nl - 1;
  }
  // The columns of s up to its first line end.
  static size_t first_line(const std::string& s, size_t from, size_t to) {
    const size_t nl = s.find('\n', from);
    return (nl == std::string::npos || nl > to ? to : nl) - from;
  }

  void add(const std::string& w, bool glue, bool breakable) {
    if (!glue) flush();
    if (breakable) {
      int command = 0;  // inside "[%...]"
      for (size_t i = 0; i < w.size(); ++i) {
        if (w[i] == '[' && i + 1 < w.size() && w[i + 1] == '%') ++command;
        if (w[i] == ']' && command > 0) --command;
        if (w[i] == ' ' && command == 0) breaks.push_back(unit.size() + i);
      }
    }
    unit += w;
  }

  // Places the unit: after a blank where its first piece fits on the line,
  // else on a new line; then wraps at its blanks where the next piece would
  // run past the width.
  void flush() {
    if (unit.empty()) return;
    const size_t first_end = breaks.empty() ? unit.size() : breaks.front();
    if (!at_line_start()) put(column + 1 + first_line(unit, 0, first_end) > WIDTH ? "\n" : " ");
    size_t from = 0;
    for (size_t i = 0; i < breaks.size(); ++i) {
      const size_t at = breaks[i], next = i + 1 < breaks.size() ? breaks[i + 1] : unit.size();
      put(unit.substr(from, at - from));
      const bool room = column + 1 + first_line(unit, at + 1, next) <= WIDTH;
      put(room || at_line_start() ? " " : "\n");
      from = at + 1;
    }
    put(unit.substr(from));
    unit.clear();
    breaks.clear();
  }
};

// The move number of a game's ply (0: its first move) as written before
// the move: "12." for White, "12..." for Black.  The count starts at the
// start position's full-move number (1 when that is 0).
std::string move_number(const Board& start, size_t ply) {
  const size_t from_white = ply + (start.to_move == BLACK ? 1 : 0);
  const size_t number = std::max<size_t>(1, start.full_move_clock) + from_white / 2;
  return std::to_string(number) + (from_white % 2 ? "..." : ".");
}

// The line from the game's ply `ply` (b the position there) as SAN with
// move numbers, at most `plies` moves, the evaluation after the first.
void write_line(Line_Writer& w, const Board& start, size_t ply, Board b, const Move_Vector& pv, int plies,
                const std::string& first_mark) {
  for (unsigned i = 0; i < pv.count && int(i) < plies; ++i) {
    const Move m = legal_move_like(b, pv.move[i]);
    if (m == NULL_MOVE) break;
    if (i == 0 || b.to_move == WHITE)
      w.word(move_number(start, ply + i) + " " + b.to_standard_san(m), i == 0);
    else
      w.word(b.to_standard_san(m));
    if (i == 0) w.word("{ [%eval " + first_mark + "] }");
    b.apply(m);
  }
}

// A comment of the move text: in braces, also one that was written after
// a semicolon (readers that take no semicolon comments read it then), but
// for one holding a closing brace.
void write_comment(Line_Writer& w, const PGN_Item& item, bool glue) {
  if (item.type == PGN_Item::COMMENT || item.text.find('}') == std::string::npos) {
    w.comment(item.text, glue);
  } else {
    w.word(";" + item.text, glue);
    w.newline();
  }
}

// Searches every position of g and writes the annotated game.
Game_Output annotate_game(const PGN_Game_Text& g, Job_Engine& job, const Search_Limits& limits,
                          std::atomic<uint64_t>& positions_done, void (*after_position)(void*), void* context) {
  job.new_game();
  Search_Engine& e = job.engine;
  const size_t n = g.moves.size();
  std::vector<Board> boards(1, g.start);
  for (const Move& m : g.moves) {
    Board next = boards.back();
    next.apply(m);
    boards.push_back(next);
  }
  std::vector<Position_Result> results(n + 1);
  for (size_t k = 0; k <= n; ++k) {
    e.rt.clear();
    for (size_t j = 0; j < k; ++j) e.rt.rt_push(boards[j]);
    results[k].score = e.search_limited(boards[k], limits, results[k].pv);
    positions_done.fetch_add(1, std::memory_order_relaxed);
    if (after_position) after_position(context);
  }

  Game_Output out;
  std::vector<int>& nags = out.nags;
  nags.assign(n, 0);
  for (size_t k = 0; k <= n; ++k)
    out.evals.push_back(centipawns(Score(white_view(results[k].score, boards[k].to_move))));
  for (size_t k = 0; k < n; ++k) {
    const Color mover = boards[k].to_move;
    const Score before = results[k].score, after = Score(-results[k + 1].score);
    Side_Counts& side = out.sides[mover];
    ++side.moves;
    if (results[k].pv.count > 0 && results[k].pv.move[0] == g.moves[k]) continue;
    const double drop = winning_chances(centipawns(before)) - winning_chances(centipawns(after));
    nags[k] = judgement_nag(drop);
    const int clamp_before = std::max(-LOSS_CLAMP, std::min(LOSS_CLAMP, centipawns(before)));
    const int clamp_after = std::max(-LOSS_CLAMP, std::min(LOSS_CLAMP, centipawns(after)));
    side.loss += std::max(0, clamp_before - clamp_after);
    side.inaccuracies += nags[k] == 6;
    side.mistakes += nags[k] == 2;
    side.blunders += nags[k] == 4;
  }

  // The tags, with the counts.
  PGN_Game_Text tagged;
  tagged.tags = g.tags;
  if (!tagged.tag("Annotator")) tagged.set_tag("Annotator", std::string("Trevlin ") + ENGINE_VERSION);
  for (Color c : {WHITE, BLACK}) {
    const Side_Counts& s = out.sides[c];
    const std::string who = c == WHITE ? "White" : "Black";
    tagged.set_tag(who + "Inaccuracies", std::to_string(s.inaccuracies));
    tagged.set_tag(who + "Mistakes", std::to_string(s.mistakes));
    tagged.set_tag(who + "Blunders", std::to_string(s.blunders));
    tagged.set_tag(who + "ACPL", s.moves ? std::to_string((s.loss + s.moves / 2) / s.moves) : "-");
  }
  for (const PGN_Tag& t : tagged.tags) out.pgn += "[" + t.name + " \"" + t.text + "\"]\n";
  out.pgn += "\n";

  // The move text: each move with its glyphs (the game's, then ours), the
  // evaluation, the game's comments and variations, then our better move.
  Line_Writer w;
  size_t item = 0;
  bool after_open = false;
  // After a main-line move (`after_move`), the game's evaluations of it in
  // the comments outside its variations make way for ours.
  auto copy_items_until = [&](size_t end, bool after_move) {
    for (; item < end; ++item) {
      PGN_Item it = g.items[item];
      const bool comment = it.type == PGN_Item::COMMENT || it.type == PGN_Item::LINE_COMMENT;
      if (after_move && comment && it.depth == 0) {
        it.text = drop_eval_marks(it.text);
        if (it.text.find_first_not_of(" \t\r\n") == std::string::npos &&
            it.text != g.items[item].text)
          continue;
      }
      const bool glue = after_open || it.type == PGN_Item::CLOSE;
      after_open = it.type == PGN_Item::OPEN;
      if (comment)
        write_comment(w, it, glue);
      else
        w.word(it.text, glue);
    }
  };
  for (size_t k = 0; k < n; ++k) {
    const size_t at = g.move_items[k];
    copy_items_until(at, false);
    const Board& b = boards[k];
    // The move and its glyphs stay on one line.
    std::string move = move_number(g.start, k) + " " + b.to_standard_san(g.moves[k]);
    item = at + 1;
    bool ours_given = nags[k] == 0;
    for (; item < g.items.size() && g.items[item].type == PGN_Item::NAG; ++item) {
      move += " " + g.items[item].text;
      if (g.items[item].text == "$" + std::to_string(nags[k])) ours_given = true;
    }
    if (!ours_given) move += " $" + std::to_string(nags[k]);
    w.word(move);
    w.word("{ [%eval " + eval_mark(results[k + 1].score, boards[k + 1].to_move) + "] }");
    const size_t end = k + 1 < n ? g.move_items[k + 1] : g.items.size();
    copy_items_until(end, true);
    if (nags[k] == 2 || nags[k] == 4) {
      w.word("(");
      write_line(w, g.start, k, b, results[k].pv, 6, eval_mark(results[k].score, b.to_move));
      w.word(")", true);
    }
  }
  copy_items_until(g.items.size(), false);
  w.word(g.result);
  // The comments after the result, as they were written.
  for (const PGN_Item& it : g.trailing) {
    w.newline();
    w.word(it.type == PGN_Item::COMMENT ? "{" + it.text + "}" : ";" + it.text);
  }
  out.pgn += w.finish() + "\n\n";
  return out;
}

// ---------------------------------------------------------------------------
// The graph

// Text for XML: the markup characters escaped, control characters left
// out, bytes that are not UTF-8 taken as Latin-1.
std::string xml_text(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool utf8 = len > 1 && i + len <= s.size();
    for (size_t j = 1; utf8 && j < len; ++j) utf8 = (static_cast<unsigned char>(s[i + j]) >> 6) == 2;
    if (c >= 0x80 && !utf8) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
      ++i;
      continue;
    }
    if (len > 1) {
      out.append(s, i, len);
      i += len;
      continue;
    }
    ++i;
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else if (c >= 0x20 || c == '\t') out += char(c);
  }
  return out;
}

// The evaluation over the plies, White's view, clamped to +-5 pawns (a
// mate at the edge); inaccuracies, mistakes and blunders marked.
std::string graph_svg(const PGN_Game_Text& g, const std::vector<int>& evals, const std::vector<int>& nags) {
  const double width = 800, height = 320, left = 40, right = 16, top = 40, bottom = 28;
  const double plot_w = width - left - right, plot_h = height - top - bottom;
  const double clamp = 5.0;
  const size_t plies = evals.size() > 1 ? evals.size() - 1 : 1;
  auto x = [&](size_t k) { return left + plot_w * double(k) / double(plies); };
  auto y = [&](int cp) {
    const double pawns = std::max(-clamp, std::min(clamp, cp / 100.0));
    return top + plot_h * (clamp - pawns) / (2 * clamp);
  };
  auto tag = [&](const char* name) {
    const std::string* v = g.tag(name);
    return v ? *v : std::string("?");
  };
  const std::string title = xml_text(tag("White") + " - " + tag("Black") + ", " + g.result);
  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"320\" viewBox=\"0 0 800 320\">\n";
  svg += "<title>" + title + "</title>\n";
  svg += "<rect x=\"0\" y=\"0\" width=\"800\" height=\"320\" fill=\"#ffffff\"/>\n";
  svg += "<text x=\"400\" y=\"18\" text-anchor=\"middle\" font-family=\"sans-serif\" font-size=\"14\">" + title + "</text>\n";
  svg += "<text x=\"" + fixed(left, 1) + "\" y=\"33\" font-family=\"sans-serif\" font-size=\"11\" fill=\"#555555\">" +
         xml_text(tag("Event") + ", " + tag("Date")) + "</text>\n";
  svg += "<text x=\"" + fixed(width - right, 1) +
         "\" y=\"33\" text-anchor=\"end\" font-family=\"sans-serif\" font-size=\"11\" fill=\"#555555\">"
         "<tspan fill=\"#e6c229\">\u25cf</tspan> inaccuracy <tspan fill=\"#ff7f0e\">\u25cf</tspan> mistake "
         "<tspan fill=\"#d62728\">\u25cf</tspan> blunder</text>\n";
  // Black's half below, White's above; lines every pawn.
  svg += "<rect x=\"" + fixed(left, 1) + "\" y=\"" + fixed(top, 1) + "\" width=\"" + fixed(plot_w, 1) + "\" height=\"" +
         fixed(plot_h, 1) + "\" fill=\"#f4f4f4\" stroke=\"#999999\"/>\n";
  for (int p = -4; p <= 4; ++p) {
    const std::string yy = fixed(y(p * 100), 1);
    svg += "<line x1=\"" + fixed(left, 1) + "\" y1=\"" + yy + "\" x2=\"" + fixed(left + plot_w, 1) + "\" y2=\"" + yy +
           "\" stroke=\"" + (p == 0 ? "#666666" : "#dddddd") + "\"/>\n";
    if (p % 2 == 0)
      svg += "<text x=\"" + fixed(left - 4, 1) + "\" y=\"" + fixed(y(p * 100) + 4, 1) +
             "\" text-anchor=\"end\" font-family=\"sans-serif\" font-size=\"10\">" + (p > 0 ? "+" : "") +
             std::to_string(p) + "</text>\n";
  }
  // Move numbers along the bottom.
  const int full_moves = int(plies / 2) + 1;
  const int step = full_moves > 100 ? 20 : full_moves > 40 ? 10 : 5;
  for (int m = step; 2 * (m - 1) <= int(plies); m += step) {
    svg += "<text x=\"" + fixed(x(size_t(2 * (m - 1))), 1) + "\" y=\"" + fixed(height - 10, 1) +
           "\" text-anchor=\"middle\" font-family=\"sans-serif\" font-size=\"10\">" + std::to_string(m) + "</text>\n";
  }
  // The evaluation as an area from the zero line.
  std::string points;
  for (size_t k = 0; k < evals.size(); ++k) points += fixed(x(k), 1) + "," + fixed(y(evals[k]), 1) + " ";
  if (!evals.empty()) {
    svg += "<polygon points=\"" + fixed(x(0), 1) + "," + fixed(y(0), 1) + " " + points + fixed(x(evals.size() - 1), 1) +
           "," + fixed(y(0), 1) + "\" fill=\"#8fb3d9\" fill-opacity=\"0.5\" stroke=\"none\"/>\n";
    svg += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"#1f4e8c\" stroke-width=\"1.5\"/>\n";
  }
  // The marks: at the evaluation after the move.
  for (size_t k = 0; k < nags.size(); ++k) {
    if (nags[k] == 0) continue;
    const char* colour = nags[k] == 4 ? "#d62728" : nags[k] == 2 ? "#ff7f0e" : "#e6c229";
    const char* radius = nags[k] == 6 ? "3" : "4.5";
    svg += "<circle cx=\"" + fixed(x(k + 1), 1) + "\" cy=\"" + fixed(y(evals[k + 1]), 1) + "\" r=\"" + radius +
           "\" fill=\"" + colour + "\" stroke=\"#000000\" stroke-width=\"0.5\"><title>" +
           xml_text(std::to_string(k / 2 + 1) + (k % 2 ? "... " : ". ") + (nags[k] == 4 ? "blunder" : nags[k] == 2 ? "mistake" : "inaccuracy")) +
           "</title></circle>\n";
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace

double winning_chances(int cp) { return 2.0 / (1.0 + std::exp(-0.00368208 * cp)) - 1.0; }

int judgement_nag(double drop) {
  if (drop >= 0.3) return 4;
  if (drop >= 0.2) return 2;
  if (drop >= 0.1) return 6;
  return 0;
}

std::string drop_eval_marks(const std::string& comment) {
  std::string s = comment;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  size_t from = 0, at;
  while ((at = s.find("[%eval", from)) != std::string::npos) {
    const size_t after = at + 6, close = s.find(']', after);
    // "[%evaluation" or an unclosed bracket is no command.
    if (close == std::string::npos || !(after == close || blank(s[after]))) {
      from = after;
      continue;
    }
    size_t begin = at, end = close + 1;
    while (end < s.size() && blank(s[end])) ++end;
    if (end == s.size())
      while (begin > 0 && blank(s[begin - 1])) --begin;
    s.erase(begin, end - begin);
    from = begin;
  }
  return s;
}

std::string eval_mark(Score score, Color to_move) {
  const int w = white_view(score, to_move);
  if (w > MATE_BOUND || w < -MATE_BOUND) {
    const int moves = std::abs(mate_in_moves(w));
    return std::string(w > 0 ? "#" : "#-") + std::to_string(moves);
  }
  return fixed(w / 100.0, 2);
}

namespace {

// ---------------------------------------------------------------------------
// Progress on standard error

std::string clock_text(int64_t ms) {
  const int64_t s = (ms + 500) / 1000;
  char buffer[32];
  if (s >= 3600)
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", (long long)(s / 3600), (long long)(s / 60 % 60),
                  (long long)(s % 60));
  else
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld", (long long)(s / 60), (long long)(s % 60));
  return buffer;
}

// Games done of the total, positions a second and the time left: rewritten
// in place on a terminal, else a line every ten seconds.  With --progress,
// "progress P/T" every so many milliseconds instead, for a program to read.
class Progress {
 public:
  Progress(size_t games, uint64_t positions, int64_t counted_ms)
      : games_total(games),
        positions_total(positions),
        start(now_ms()),
        last(start),
        live(counted_ms == 0 && stderr_is_terminal()),
        counted(counted_ms) {}

  void show(size_t games_done, uint64_t positions_done) {
    const int64_t now = now_ms();
    if (now - last < (counted ? counted : live ? 250 : 10000)) return;
    last = now;
    if (counted) {
      std::fprintf(stderr, "progress %llu/%llu\n", (unsigned long long)positions_done,
                   (unsigned long long)positions_total);
      return;
    }
    const std::string text = line(games_done, positions_done, now);
    std::fprintf(stderr, live ? "\r%s\033[K" : "%s\n", text.c_str());
  }
  // The milliseconds between two looks at the jobs' count.
  int64_t interval() const { return counted ? std::min<int64_t>(counted, 250) : 250; }
  // The summary line (after the progress line on a terminal).
  void finish(const std::string& summary) {
    if (counted)
      std::fprintf(stderr, "progress %llu/%llu\n", (unsigned long long)positions_total,
                   (unsigned long long)positions_total);
    if (live) std::fprintf(stderr, "\r\033[K");
    std::fprintf(stderr, "%s\n", summary.c_str());
  }
  int64_t elapsed() const { return now_ms() - start; }

 private:
  size_t games_total;
  uint64_t positions_total;
  int64_t start, last;
  bool live;
  int64_t counted;

  std::string line(size_t games_done, uint64_t positions_done, int64_t now) const {
    const int64_t ms = std::max<int64_t>(1, now - start);
    std::string s = "annotate: " + std::to_string(games_done) + "/" + std::to_string(games_total) + " games, " +
                    std::to_string(positions_done * 1000 / uint64_t(ms)) + " positions/s, " + clock_text(ms) +
                    " elapsed";
    if (positions_done > 0 && positions_done < positions_total)
      s += ", about " +
           clock_text(int64_t(double(ms) * double(positions_total - positions_done) / double(positions_done))) +
           " left";
    return s;
  }
};

// ---------------------------------------------------------------------------
// The run

// The whole file ("-": standard input).
bool read_file(const std::string& path, std::string& bytes) {
  FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buffer[1 << 16];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
  const bool ok = !std::ferror(f);
  if (f != stdin) std::fclose(f);
  return ok;
}

bool write_file(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Whether jobs get threads of their own: everywhere but in the web build
// without shared memory, which has none.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool JOB_THREADS = false;
#else
constexpr bool JOB_THREADS = true;
#endif

// The games' slots: filled by the jobs in any order, written in order.
struct Work {
  const std::vector<PGN_Game_Text>* games = nullptr;
  size_t first = 0, end = 0;  // the selected games' indices
  std::atomic<size_t> next{0};
  std::atomic<uint64_t> positions{0};
  std::vector<std::unique_ptr<Game_Output>> outputs;
  std::mutex lock;
  std::condition_variable done;
  // Where there are no threads the one job runs here, and shows the
  // progress after each position itself, with the games it has done.
  Progress* inline_progress = nullptr;
  size_t inline_games = 0;
};

void show_inline_progress(void* context) {
  Work& work = *static_cast<Work*>(context);
  work.inline_progress->show(work.inline_games, work.positions.load(std::memory_order_relaxed));
}

void run_job(Work& work, Job_Engine& job, const Search_Limits& limits) {
  for (;;) {
    const size_t i = work.first + work.next.fetch_add(1);
    if (i >= work.end) return;
    const PGN_Game_Text& g = (*work.games)[i];
    std::unique_ptr<Game_Output> out(new Game_Output());
    if (g.ok())
      *out = annotate_game(g, job, limits, work.positions, work.inline_progress ? show_inline_progress : nullptr,
                           &work);
    std::lock_guard<std::mutex> hold(work.lock);
    work.outputs[i - work.first] = std::move(out);
    ++work.inline_games;
    work.done.notify_one();
  }
}

std::string graph_name(size_t number) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "game-%05llu.svg", (unsigned long long)number);
  return buffer;
}

int run(const Options& o) {
  std::string bytes;
  if (!read_file(o.input, bytes)) {
    std::fprintf(stderr, "trevlin: annotate: cannot read %s: %s\n", o.input.c_str(), std::strerror(errno));
    return 1;
  }
  init_tables();
  init_pawn_table();
  const std::vector<PGN_Game_Text> games = read_pgn_games(bytes);
  Work work;
  work.games = &games;
  work.first = size_t(std::min<int64_t>(o.first - 1, int64_t(games.size())));
  work.end = o.last > 0 ? size_t(std::min<int64_t>(o.last, int64_t(games.size()))) : games.size();
  work.outputs.resize(work.end - work.first);

  int status = 0;
  uint64_t positions_total = 0;
  size_t unread = 0;
  for (size_t i = work.first; i < work.end; ++i) {
    const PGN_Game_Text& g = games[i];
    if (g.ok()) {
      positions_total += g.moves.size() + 1;
      continue;
    }
    std::fprintf(stderr, "trevlin: annotate: %s: game %llu, line %d: %s; the game is copied as it was\n",
                 o.input.c_str(), (unsigned long long)(i + 1), g.error_line, g.error.c_str());
    ++unread;
    status = 1;
  }

  FILE* out = stdout;
  if (!o.output.empty() && !(out = std::fopen(o.output.c_str(), "wb"))) {
    std::fprintf(stderr, "trevlin: annotate: cannot write %s: %s\n", o.output.c_str(), std::strerror(errno));
    return 1;
  }
  if (!o.graphs.empty()) {
    std::error_code error;
    std::filesystem::create_directories(o.graphs, error);
    if (error) {
      std::fprintf(stderr, "trevlin: annotate: cannot make the directory %s: %s\n", o.graphs.c_str(),
                   error.message().c_str());
      if (out != stdout) std::fclose(out);
      return 1;
    }
  }

  const size_t job_count =
      JOB_THREADS ? std::max<size_t>(1, std::min<size_t>(size_t(o.jobs), work.end - work.first)) : 1;
  std::vector<std::unique_ptr<Job_Engine>> jobs;
  try {
    for (size_t j = 0; j < job_count; ++j) jobs.emplace_back(new Job_Engine(o));
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "trevlin: annotate: not enough memory for %llu jobs\n", (unsigned long long)job_count);
    if (out != stdout) std::fclose(out);
    return 1;
  }
  Progress progress(work.end - work.first, positions_total, o.progress_ms);
  std::vector<std::thread> threads;
  if (JOB_THREADS) {
    for (auto& job : jobs) threads.emplace_back(run_job, std::ref(work), std::ref(*job), std::cref(o.limits));
  } else {
    work.inline_progress = &progress;
    run_job(work, *jobs[0], o.limits);
  }

  Side_Counts totals;
  bool written = true;
  for (size_t i = 0; i < work.outputs.size(); ++i) {
    std::unique_ptr<Game_Output> result;
    {
      std::unique_lock<std::mutex> hold(work.lock);
      while (!work.outputs[i]) {
        work.done.wait_for(hold, std::chrono::milliseconds(progress.interval()));
        if (!work.outputs[i]) {
          hold.unlock();
          progress.show(i, work.positions.load(std::memory_order_relaxed));
          hold.lock();
        }
      }
      result = std::move(work.outputs[i]);
    }
    const PGN_Game_Text& g = games[work.first + i];
    const std::string& text = g.ok() ? result->pgn : g.raw;
    written = std::fwrite(text.data(), 1, text.size(), out) == text.size() && written;
    if (!g.ok() && !text.empty() && text.back() != '\n') written = std::fputs("\n\n", out) >= 0 && written;
    std::fflush(out);
    for (const Side_Counts& s : result->sides) {
      totals.inaccuracies += s.inaccuracies;
      totals.mistakes += s.mistakes;
      totals.blunders += s.blunders;
    }
    if (!o.graphs.empty() && g.ok()) {
      const std::string path = (std::filesystem::path(o.graphs) / graph_name(work.first + i + 1)).string();
      if (!write_file(path, graph_svg(g, result->evals, result->nags))) {
        std::fprintf(stderr, "trevlin: annotate: cannot write %s\n", path.c_str());
        status = 1;
      }
    }
    progress.show(i + 1, work.positions.load(std::memory_order_relaxed));
  }
  for (std::thread& t : threads) t.join();
  if (out != stdout) written = std::fclose(out) == 0 && written;
  if (!written) {
    std::fprintf(stderr, "trevlin: annotate: cannot write %s\n", o.output.empty() ? "the output" : o.output.c_str());
    status = 1;
  }

  const int64_t ms = progress.elapsed();
  const uint64_t positions = work.positions.load();
  progress.finish("annotate: " + std::to_string(work.outputs.size()) + " games (" + std::to_string(unread) +
                  " copied unread), " + std::to_string(positions) + " positions in " + clock_text(ms) + " (" +
                  std::to_string(positions * 1000 / uint64_t(std::max<int64_t>(1, ms))) + " positions/s); " +
                  std::to_string(totals.inaccuracies) + " inaccuracies, " + std::to_string(totals.mistakes) +
                  " mistakes, " + std::to_string(totals.blunders) + " blunders");
  return status;
}

}  // namespace

int annotate_program(int argc, char** argv) {
  Options o;
  try {
    o = parse_options(argc, argv);
  } catch (const Usage_Error& e) {
    std::fprintf(stderr, "trevlin: annotate: %s\n\nUsage:\n%s", e.what.c_str(), annotate_usage);
    return 2;
  }
  if (o.help) {
    std::printf("Usage:\n%s", annotate_usage);
    return 0;
  }
  return run(o);
}

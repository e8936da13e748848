// Rewriting of command lines for the fuzz targets that run commands: the
// commands that never return or read files are left out, and the depth
// arguments of the commands that count or search right away are capped, so
// that one input stays a matter of milliseconds.  Everything else of a line
// is passed on as it came: time and depth settings (ST, SD, TIME, LEVEL)
// keep their values, huge and negative ones included, because the session
// target holds the engine's own searches to a few plies itself.
#ifndef TREVLIN_FUZZ_COMMANDS_H
#define TREVLIN_FUZZ_COMMANDS_H

#include <string>

#include "board.h"
#include "common.h"
#include "util.h"

namespace fuzz {

const int PERFT_CAP = 2;   // PERFT, DIV and the EPD D<digit> opcodes
const int SEARCH_CAP = 3;  // BENCH and every search the session starts

// A line from tokens that the tokenizer splits back into the same tokens.
inline std::string join_tokens(const string_vector& tokens) {
  std::string line;
  for (const std::string& t : tokens) {
    if (!line.empty()) line += ' ';
    bool plain = !t.empty();
    for (char ch : t)
      if (std::isspace(static_cast<unsigned char>(ch)) || ch == ';') plain = false;
    line += plain ? t : "\"" + t + "\"";
  }
  return line;
}

inline bool all_digits(const std::string& s) {
  if (s.empty()) return false;
  for (char ch : s)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// An argument whose number is above the cap becomes the cap.
inline void cap_number(std::string& arg, int cap) {
  if (to_int(arg) > cap) arg = std::to_string(cap);
}

// The EPD record's opcodes with perft depths capped.  A best-move test
// that would start its one-second search is taken out (its SAN is still
// read here); one that stops at an error before the search stays in.
inline void cap_epd_tokens(string_vector& tokens) {
  if (tokens.size() < 5) return;
  Board position;
  bool sound = true;
  try {
    position = Board::from_fen_checked(string_vector(tokens.begin() + 1, tokens.begin() + 5), true);
  } catch (const std::string&) {
    sound = false;
  }
  if (!sound) return;
  const bool has_moves = position.count_legal_moves() > 0;
  string_vector kept(tokens.begin(), tokens.begin() + 5);
  for (size_t i = 5; i < tokens.size(); ++i) {
    std::string op = tokens[i];
    if (op.size() == 2 && op[0] == 'D' && op[1] >= '0' && op[1] <= '9' && op[1] - '0' > PERFT_CAP)
      op[1] = char('0' + PERFT_CAP);
    if (op == "bm" && i + 1 < tokens.size() && has_moves) {
      bool parses = true;
      try {
        position.from_san(tokens[i + 1]);
      } catch (const std::string&) {
        parses = false;
      }
      if (parses) {
        ++i;  // the search would run: drop the test
        continue;
      }
    }
    kept.push_back(op);
  }
  tokens = kept;
}

// The line to run instead of the given one, or "" to leave it out.
inline std::string capped_line(const std::string& line) {
  string_vector tokens = tokenize(line);
  if (tokens.empty()) return line;
  const std::string word = to_upper(tokens[0]);
  if (word == "DUMPPAWNS" || word == "PLAYSELF" || word == "TESTHASHING" || word == "DUMPPGN" ||
      word == "GENPSQ" || word == "GENMSTATS")
    return "";
  if (word == "PERFT" || word == "DIV") {
    if (tokens.size() < 2) return line;
    cap_number(tokens[1], PERFT_CAP);
  } else if (word == "BENCH") {
    // Without a number of digits only BENCH searches to depth 6.
    if (tokens.size() < 2 || !all_digits(tokens[1]))
      tokens.resize(2), tokens[1] = std::to_string(SEARCH_CAP);
    else
      cap_number(tokens[1], SEARCH_CAP);
  } else if (word == "EPD") {
    cap_epd_tokens(tokens);
  } else {
    return line;
  }
  return join_tokens(tokens);
}

}  // namespace fuzz

#endif

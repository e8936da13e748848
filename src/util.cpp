#include "util.h"

#include <cctype>

string_vector tokenize(const std::string& text) {
  string_vector result;
  std::string current;
  bool in_quotes = false;
  for (char ch : text) {
    if (ch == '"') {
      in_quotes = !in_quotes;
    } else if (!in_quotes && (std::isspace(static_cast<unsigned char>(ch)) || ch == ';')) {
      if (!current.empty()) result.push_back(current);
      current.clear();
    } else {
      current += ch;
    }
  }
  if (!current.empty()) result.push_back(current);
  return result;
}

bool read_line(FILE* stream, std::string& line) {
  // Character by character, so that a NUL byte or a very long line cannot
  // split or merge commands.
  line.clear();
  int ch;
  bool got_any = false;
  while ((ch = std::getc(stream)) != EOF) {
    got_any = true;
    if (ch == '\n') return true;
    line += char(ch);
  }
  return got_any;
}

std::string to_upper(std::string s) {
  for (char& ch : s) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

bool all_digits(const std::string& s) {
  for (char ch : s)
    if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
  return true;
}

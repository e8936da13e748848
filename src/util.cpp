/*
 * Takes text input from raw bytes to checked values: read_line takes a line off a stream, tokenize
 * cuts a line into words, and parse_number turns one word into a bounded integer with all_digits
 * as its syntax check.
 */
#include "util.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

string_vector tokenize(const std::string& text) {
  string_vector result;
  std::string current;
  bool in_quotes = false;
  for (char ch : text) {
    // A quote does not end a word: a"b c"d gives the single word ab cd, and an empty pair "" on
    // its own gives no word.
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
  // A last line without a newline still counts; an empty line returns true because its newline was
  // read.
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

int64_t parse_number(const std::string& text, int64_t lo, int64_t hi, const std::string& what) {
  // strtoll alone would take leading blanks, a "0x" or trailing text.
  const size_t digits_at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  // The size test catches empty text and a lone sign, which all_digits would let through.
  if (text.size() == digits_at || !all_digits(text.substr(digits_at)))
    throw what + " is not a number";
  // On overflow strtoll returns the nearest limit, which passes the range test when hi is
  // INT64_MAX, so errno must start at zero.
  errno = 0;
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || value < lo || value > hi)
    throw what + " is " + std::to_string(lo) + " to " + std::to_string(hi);
  return value;
}

/*
 * Writes a table of middle-game and endgame weight pairs as C++ source text, and parses such text
 * back into an array. The term list supplies the writer's order, names and counts. The reader
 * skips comments and goes by position alone, so the text must follow the current term order.
 */
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "modern_params.h"

const Modern_Term_Info modern_terms[] = {
#define TREVLIN_TERM_INFO(name, n, what) {#name, name, n, what},
    MODERN_TERMS(TREVLIN_TERM_INFO)
#undef TREVLIN_TERM_INFO
};
const int modern_term_count = int(sizeof modern_terms / sizeof modern_terms[0]);

std::string modern_params_source(const Weight* w, const std::string& note) {
  std::string s =
      "// The Modern evaluation's weights, middle game and endgame, in the order\n"
      "// of the term list in modern_params.h.  Written by bench/tune_bench.\n";
  // Prefixes every line of the note, so a note of several lines stays inside comments; an empty
  // note adds nothing.
  size_t start = 0;
  while (start < note.size()) {
    size_t end = note.find('\n', start);
    if (end == std::string::npos) end = note.size();
    s += "// " + note.substr(start, end - start) + "\n";
    start = end + 1;
  }
  s += "#include \"modern_params.h\"\n\n// clang-format off\n";
  s += "const Weight modern_weights[MODERN_WEIGHT_COUNT] = {\n";
  char buf[32];
  for (int t = 0; t < modern_term_count; ++t) {
    const Modern_Term_Info& info = modern_terms[t];
    s += std::string("  // ") + info.name + ": " + info.what + "\n";
    // Square tables go a rank a line, the rest up to eight pairs a line.
    for (int i = 0; i < info.count; ++i) {
      if (i % 8 == 0) s += "  ";
      const Weight& x = w[info.first + i];
      std::snprintf(buf, sizeof buf, "S(%4d, %4d),", int(x.mg), int(x.eg));
      s += buf;
      // A term of 10 weights gives rows of 8 and 2: the second test ends the short row.
      s += (i % 8 == 7 || i + 1 == info.count) ? "\n" : " ";
    }
  }
  s += "};\n// clang-format on\n";
  return s;
}

bool read_modern_params_source(const std::string& text, Weight* w, std::string& error) {
  const size_t table = text.find("modern_weights[");
  const size_t open = table == std::string::npos ? table : text.find('{', table);
  if (open == std::string::npos) {
    error = "no modern_weights table";
    return false;
  }
  int n = 0;
  for (size_t i = open + 1; i < text.size();) {
    // Comments go first, because a term's description could itself contain a brace or "S(".
    if (text.compare(i, 2, "//") == 0) {
      i = text.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (text[i] == '}') {
      if (n == MODERN_WEIGHT_COUNT) return true;
      error = "the table holds " + std::to_string(n) + " weights, not " +
              std::to_string(MODERN_WEIGHT_COUNT);
      return false;
    }
    if (text.compare(i, 2, "S(") != 0) {
      if (!std::isspace(static_cast<unsigned char>(text[i])) && text[i] != ',') {
        error = "unexpected text in the table at offset " + std::to_string(i);
        return false;
      }
      ++i;
      continue;
    }
    const char* p = text.c_str() + i + 2;
    char* end = nullptr;
    const long mg = std::strtol(p, &end, 10);
    // strtol skips the padding the writer puts before numbers; end == p means it found no digits.
    if (end == p || *end != ',') {
      error = "a weight without two numbers at offset " + std::to_string(i);
      return false;
    }
    p = end + 1;
    const long eg = std::strtol(p, &end, 10);
    if (end == p || *end != ')') {
      error = "a weight without two numbers at offset " + std::to_string(i);
      return false;
    }
    // Tested as long, before narrowing; strtol clamps overflowing input to the limits of long,
    // which also fails here.
    if (mg < -32768 || mg > 32767 || eg < -32768 || eg > 32767) {
      error = "a weight out of range at offset " + std::to_string(i);
      return false;
    }
    // Tested before the store, so w needs room for exactly MODERN_WEIGHT_COUNT entries.
    if (n == MODERN_WEIGHT_COUNT) {
      error = "the table holds more than " + std::to_string(MODERN_WEIGHT_COUNT) + " weights";
      return false;
    }
    // Weights are stored as they are read, so a later error returns false with w partly
    // overwritten.
    w[n++] = S(int(mg), int(eg));
    i = size_t(end + 1 - text.c_str());
  }
  // Reached when the text, or a last comment without a newline, ends before the closing brace.
  error = "the table is not closed";
  return false;
}

// Test helper: redirects a standard stream object into a string for one
// scope.
#ifndef TREVLIN_TESTS_CAPTURE_H
#define TREVLIN_TESTS_CAPTURE_H

#include <ostream>
#include <sstream>
#include <string>

struct Capture {
  std::ostream& stream;
  std::ostringstream text;
  std::streambuf* saved;
  explicit Capture(std::ostream& s) : stream(s), saved(s.rdbuf(text.rdbuf())) {}
  ~Capture() { stream.rdbuf(saved); }
  std::string str() const { return text.str(); }
};

#endif

// The number reader of the command arguments: what it takes, what it
// refuses and the reason it gives.  (Each command's own ranges are tested
// through the program's input, tests/e2e/test_commands.py and test_uci.py.)
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "util.h"

namespace {

// The value, or the reason of the refusal.
std::string read(const std::string& text, int64_t lo, int64_t hi) {
  try {
    return std::to_string(parse_number(text, lo, hi, "n"));
  } catch (const std::string& reason) {
    return reason;
  }
}

TEST(Parse_Number, TakesWholeNumbersInRangeAndRefusesTheRest) {
  struct Case {
    const char* text;
    int64_t lo, hi;
    const char* expected;
  };
  const Case cases[] = {
      {"7", 0, 10, "7"},
      {"+7", 0, 10, "7"},
      {"-0", 0, 10, "0"},
      {"007", 0, 10, "7"},
      {"-5", -10, 10, "-5"},
      {"10", 0, 10, "10"},
      {"11", 0, 10, "n is 0 to 10"},
      {"-1", 0, 10, "n is 0 to 10"},
      {"9223372036854775807", 1, INT64_MAX, "9223372036854775807"},
      {"-9223372036854775808", INT64_MIN, 0, "-9223372036854775808"},
      // Beyond 64 bits: out of range, not wrapped round.
      {"9223372036854775808", 1, INT64_MAX, "n is 1 to 9223372036854775807"},
      {"-99999999999999999999", -5, 5, "n is -5 to 5"},
      // What strtol alone would read a number from.
      {"", 0, 10, "n is not a number"},
      {"+", 0, 10, "n is not a number"},
      {"-", 0, 10, "n is not a number"},
      {" 5", 0, 10, "n is not a number"},
      {"5 ", 0, 10, "n is not a number"},
      {"5x", 0, 10, "n is not a number"},
      {"0x5", 0, 10, "n is not a number"},
      {"1e1", 0, 100, "n is not a number"},
      {"2.0", 0, 10, "n is not a number"},
      {"--5", -10, 10, "n is not a number"},
      {"+-5", -10, 10, "n is not a number"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.text, c.lo, c.hi), c.expected) << c.text;
}

}  // namespace

// EPD records as the EPD command gets them: any text after the command
// word.  The command must return, whatever the record, with its perft
// depths capped and the searching best-move tests taken out (their SAN is
// still read; fuzz_commands.h).  The game position is not the command's
// and must come out unchanged.
#include "fuzz_commands.h"
#include "fuzz_support.h"
#include "session.h"
#include "tools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::start_up();
  if (size > 8192) return 0;
  const std::string record = fuzz::as_text(data, size);
  string_vector tokens = tokenize("EPD " + record);
  fuzz::cap_epd_tokens(tokens);

  static FILE* null_out = std::fopen("/dev/null", "w");
  if (null_out) Session::out = null_out;
  Session::board = Board::startpos();
  const std::string before = Session::board.to_fen();
  bool go_on = false;
  try {
    go_on = epd_test(tokens);
  } catch (const std::string& e) {
    fuzz::fail("a text error escaped the EPD command: " + e, record);
  }
  fuzz::require(go_on, "the EPD command ends the session", record);
  fuzz::require(Session::board.to_fen() == before, "the EPD command changed the game position", record);
  fuzz::check_position(Session::board, record);
  return 0;
}

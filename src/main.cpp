// Entry point: unbuffered standard streams, the precomputed tables, the
// session and its command loop.
#include <cstdio>
#include <iostream>
#include <string>

#include "eval.h"
#include "gentables.h"
#include "session.h"

int main() {
  try {
    // Unbuffered both ways: every reply reaches the interface at once, and
    // no input hides in a buffer where the pending-input test cannot see it.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    init_tables();
    init_pawn_table();
    Session::init();
    Session::main_loop();
  } catch (const std::string& error) {
    std::cerr << "Caught exception at top level: " << error << "\n";
  }
  return 0;
}

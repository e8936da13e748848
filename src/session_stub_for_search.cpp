// Temporary definitions of the session members the search reads, until the
// session module is merged; delete this file then.
#include "session.h"

int Session::output_mode = 0;
bool Session::search_polls_input = true;
bool Session::ponder = false;

// Coordinate text stands in for standard algebraic notation until the
// notation module provides it; the real definition replaces this weak one.
__attribute__((weak)) std::string Board::to_san(const Move& m) const { return to_calg(m); }

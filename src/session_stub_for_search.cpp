// Temporary definitions of the session members the search reads, until the
// session module is merged; delete this file then.
#include "session.h"

int Session::output_mode = 0;
bool Session::search_polls_input = true;
bool Session::ponder = false;

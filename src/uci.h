// The UCI protocol: a session whose first command is "uci" is driven by
// these commands to its end.  The module sits over the session (the
// position, the engine) and the search; it reads its own lines, also while
// a search runs, so that isready, stop and ponderhit are answered at once.
#ifndef TREVLIN_UCI_H
#define TREVLIN_UCI_H

#include <cstdint>

namespace Uci {

// Answers the "uci" that opened the session, then reads commands until
// quit or the end of input.
void main_loop();

// The time to think on a move under a clock: the search starts no new
// iteration after `soft` ms and ends at `hard` ms.  `left` and `increment`
// are the mover's clock and increment, moves_to_go 0 when the control has
// no move count; `overhead` is kept back for the interface.
struct Allotment {
  int64_t soft, hard;
};
Allotment allot_time(int64_t left, int64_t increment, int moves_to_go, int64_t overhead);

}  // namespace Uci

#endif

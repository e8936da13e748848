// The UCI protocol: a session whose first command is "uci" is driven by
// these commands to its end.  The module sits over the session (the
// position, the engine) and the search; it reads its own lines, also while
// a search runs, so that isready, stop and ponderhit are answered at once.
#ifndef TREVLIN_UCI_H
#define TREVLIN_UCI_H

namespace Uci {

// Answers the "uci" that opened the session, then reads commands until
// quit or the end of input.
void main_loop();

}  // namespace Uci

#endif

// Attack detection and move generation are members of Board (board.h); this
// module implements them.
#ifndef TREVLIN_GENMOVES_H
#define TREVLIN_GENMOVES_H

#include "board.h"

#endif

// Position text (FEN, the picture) and move text (coordinate and SAN); the
// operations are members of Board (board.h).
#ifndef TREVLIN_NOTATION_H
#define TREVLIN_NOTATION_H

#include "board.h"

#endif

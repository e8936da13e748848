// Time control of the search.  The fields live in Search_Engine (mode,
// moves_ptc, ..., deadline); the setters, the allotment at the start of a
// search (new_deadline) and the periodic interrupt check are in timeman.cpp.
//
// Only the main search thread keeps the clock and polls the input: a helper
// thread ends when the main thread signals it.
#ifndef TREVLIN_TIMEMAN_H
#define TREVLIN_TIMEMAN_H

// UNLIMITED: no limit (pondering); CONVENTIONAL: moves per control; ICS: a
// control with an increment; EXACT: a fixed time per move.
enum Time_Mode { UNLIMITED = 0, CONVENTIONAL = 1, ICS = 2, EXACT = 3 };

#endif

// The command input: whether a line waits, and the next line.
//
// The program reads its standard input on a thread of its own, which keeps
// the lines it has read in a queue; "a line is waiting" is then whether the
// queue holds one (or the input has ended), whatever kind of file the input
// is: a terminal, a pipe, a file, or a handle that cannot be asked how many
// bytes it holds.  The idle loop and the search only look at the queue at
// their usual polling points.
//
// Where the platform has no threads (the web build for pages without shared
// memory), the same queue is filled by the calls below themselves, from
// the platform's input, whenever they find it empty.
//
// Without the reader (the tests and tools that drive the session
// directly, and a Windows console, whose key tests stay as they are) both
// calls go to Session::in and the platform's pending-input test.
#ifndef TREVLIN_INPUT_H
#define TREVLIN_INPUT_H

#include <cstdio>
#include <string>

namespace Input {

// Starts the reader thread on the stream's descriptor, which nothing else
// reads from then on.  Once per run; a second call does nothing.
void start_reader(FILE* stream);

// Whether a line or the end of input waits: a read would not block.
bool waiting();

// The next line without its line end, waiting for it if need be; false at
// the end of input (and for ever after).
bool read(std::string& line);

// The idle loop's pause: 100 ms, or less when a line arrives.
void idle_wait();

}  // namespace Input

#endif

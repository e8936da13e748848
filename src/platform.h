// The operating-system layer: pending input, the millisecond clock and the
// idle sleep.  One implementation per operating system.
#ifndef TREVLIN_PLATFORM_H
#define TREVLIN_PLATFORM_H

#include <cstddef>
#include <cstdint>

// Whether a read on the descriptor would not block.
bool input_available(int fd);

// Milliseconds from an arbitrary fixed origin.
int64_t now_ms();

// The 100 ms pause of the idle loop.
void idle_sleep();

// Whether standard input is a terminal (the start-up mode).
bool stdin_is_terminal();

// Asks for large memory pages behind a big table that is read at random
// (fewer address-translation misses); a hint only, which may do nothing.
void advise_large_pages(void* p, size_t bytes);

#endif

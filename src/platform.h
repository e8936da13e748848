// The operating-system layer: pending input, the millisecond clock and the
// idle sleep.  One implementation per operating system.
#ifndef TREVLIN_PLATFORM_H
#define TREVLIN_PLATFORM_H

#include <cstddef>
#include <cstdint>

// Whether a read on the descriptor would not block.  The program itself
// asks src/input.h, which uses this only where no reader thread runs.
bool input_available(int fd);

// Reads what the descriptor holds, at most `size` bytes, waiting for at
// least one: the count, 0 at the end of input, below 0 on an error.
long read_input(int fd, char* buffer, size_t size);

// Milliseconds from an arbitrary fixed origin.
int64_t now_ms();

// The 100 ms pause of the idle loop.
void idle_sleep();

// Whether standard input is a terminal (the start-up mode).
bool stdin_is_terminal();

// Whether standard error is a terminal (a progress line rewritten in place).
bool stderr_is_terminal();

// Whether standard input is a Windows console, whose own key tests the
// program uses instead of a reader thread (src/input.h).  False elsewhere.
bool stdin_is_console_window();

// Asks for large memory pages behind a big table that is read at random
// (fewer address-translation misses); a hint only, which may do nothing.
void advise_large_pages(void* p, size_t bytes);

// The most search threads the platform runs, 0 when it sets no limit of
// its own (src/thread.h has the engine's).  The web build without shared
// memory runs one.
int platform_thread_limit();

// The most megabytes the tables may take, 0 when the platform sets no
// limit of its own (a WebAssembly program's memory has a ceiling).
int64_t platform_memory_limit_mb();

#endif

// The Windows console layer: pending input, the millisecond clock and the
// idle sleep.
//
// A standard input that is not a console (a pipe, as under a graphical
// interface, or a file) is read by the reader thread of src/input.h, so
// it needs no test here: under Wine, for one, a Unix pipe handed to the
// program cannot be asked how many bytes it holds.  A console keeps the key
// tests below.  Before XBOARD the program behaves as a console program: a
// key in the console's input buffer counts as pending input.  After XBOARD
// the standard input is classified once, as a console or as a pipe, and
// polled accordingly from then on.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <conio.h>
#include <io.h>

#include <cstdio>

#include "platform.h"
#include "session.h"

namespace {

enum Input_Kind { INPUT_UNDECIDED, INPUT_CONSOLE, INPUT_PIPE };

HANDLE input_handle(int fd) {
  intptr_t h = _get_osfhandle(fd);
  if (h == -1 || h == 0) return GetStdHandle(STD_INPUT_HANDLE);
  return reinterpret_cast<HANDLE>(h);
}

bool is_console(HANDLE h) {
  DWORD mode;
  return GetConsoleMode(h, &mode) != 0;
}

// Bytes waiting in a pipe.  A failed peek (a broken pipe, or a handle that is
// no pipe at all, such as a redirected file) counts as pending input, so that
// the next read reports the end of input or simply does not block.
bool pipe_has_input(HANDLE h) {
  DWORD available = 0;
  if (!PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr)) return true;
  return available != 0;
}

}  // namespace

bool input_available(int fd) {
  if (!Session::xboard_mode) {
    // Keyboard input of an interactive console.  When standard input is not
    // a console at all (a pipe or a file), _kbhit can never see it and the
    // idle loop would wait for ever on lines already sent, so such an input
    // is polled as a pipe from the start.
    static int early_kind = INPUT_UNDECIDED;
    static HANDLE early_handle = nullptr;
    if (early_kind == INPUT_UNDECIDED) {
      early_handle = input_handle(fd);
      early_kind = is_console(early_handle) ? INPUT_CONSOLE : INPUT_PIPE;
    }
    if (early_kind == INPUT_CONSOLE) return _kbhit() != 0;
    return pipe_has_input(early_handle);
  }

  static int kind = INPUT_UNDECIDED;
  static HANDLE handle = nullptr;
  if (kind == INPUT_UNDECIDED) {
    handle = input_handle(fd);
    DWORD mode;
    if (GetConsoleMode(handle, &mode)) {
      kind = INPUT_CONSOLE;
      // Only key events matter: drop window-size and mouse events, and
      // whatever was queued before the protocol started.
      SetConsoleMode(handle, mode & ~DWORD(ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT));
      FlushConsoleInputBuffer(handle);
    } else {
      kind = INPUT_PIPE;
    }
  }
  if (kind == INPUT_PIPE) return pipe_has_input(handle);
  DWORD events = 0;
  if (!GetNumberOfConsoleInputEvents(handle, &events)) return true;
  return events > 1;
}

long read_input(int fd, char* buffer, size_t size) {
  // In text mode: a CRLF line end arrives as LF.
  return _read(fd, buffer, unsigned(size > 65536 ? 65536 : size));
}

int64_t now_ms() {
  static const int64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart > 0 ? int64_t(f.QuadPart) : int64_t(1);
  }();
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  const int64_t count = c.QuadPart;
  // Whole seconds and the remainder apart: count * 1000 would overflow after
  // a few weeks of uptime at a 10 MHz counter rate.
  return count / frequency * 1000 + count % frequency * 1000 / frequency;
}

void idle_sleep() { Sleep(100); }

bool stdin_is_console_window() { return is_console(input_handle(0)); }

// Windows has no start-up mode test: the program always starts as a console
// program and the XBOARD command makes it quiet.
bool stdin_is_terminal() { return true; }

bool stderr_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

// Large pages need a privilege on Windows: the tables keep ordinary pages.
void advise_large_pages(void*, size_t) {}

int platform_thread_limit() { return 0; }

int64_t platform_memory_limit_mb() { return 0; }

// The web layer: the engine compiled to WebAssembly, run in a Web Worker or
// under Node.js.  Its standard input is not a descriptor that the program
// reads: the script around it (build-web/trevlin.js in a browser, the
// launcher under Node.js) hands every line it receives to trevlin_input(),
// which keeps the bytes here until the input reader thread (src/input.h)
// takes them.  Everything past that reader is the same as natively.
#include <emscripten.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

#include "platform.h"

namespace {

// The bytes handed over and not read yet, and whether the input has ended.
struct Input_Bytes {
  std::mutex mutex;
  std::condition_variable arrived;
  std::string bytes;
  bool ended = false;
};

// Made once and never destroyed, like the reader's queue.
Input_Bytes& input_bytes() {
  static Input_Bytes* bytes = new Input_Bytes;
  return *bytes;
}

bool have_input(const Input_Bytes& in) { return !in.bytes.empty() || in.ended; }

#ifdef __EMSCRIPTEN_PTHREADS__

// Waits up to `ms` milliseconds (for ever if below 0) for input, which the
// script's thread hands over.
void wait_for_input(Input_Bytes& in, std::unique_lock<std::mutex>& lock, int ms) {
  const auto arrived = [&in] { return have_input(in); };
  if (ms < 0)
    in.arrived.wait(lock, arrived);
  else
    in.arrived.wait_for(lock, std::chrono::milliseconds(ms), arrived);
}

// Threads see the input as it arrives.
void let_input_in() {}

#else

// One thread: the script gets its turn, and with it the input that has
// arrived, only while the program sleeps (emscripten's Asyncify unwinds
// the program's stack to the event loop and back).
const int SLEEP_STEP_MS = 5;

void wait_for_input(Input_Bytes& in, std::unique_lock<std::mutex>& lock, int ms) {
  for (int waited = 0; !have_input(in) && (ms < 0 || waited < ms); waited += SLEEP_STEP_MS) {
    lock.unlock();
    emscripten_sleep(SLEEP_STEP_MS);
    lock.lock();
  }
}

// The search asks for input every few hundred microseconds; a turn of the
// event loop costs a millisecond or more, so it gets one every 20 ms.
void let_input_in() {
  static int64_t last_turn = 0;
  const int64_t now = now_ms();
  if (now - last_turn < 20) return;
  emscripten_sleep(0);
  last_turn = now_ms();
}

#endif

// What the script told before the program started (trevlin_setup).
bool terminal = false;
int thread_limit = 1;

}  // namespace

extern "C" {

// Called by the script once, before main: whether the input is a terminal
// (the launcher under Node.js on a terminal: the console's prompt) and the
// most search threads it can run (1 without shared memory).
EMSCRIPTEN_KEEPALIVE void trevlin_setup(int is_terminal, int threads) {
  terminal = is_terminal != 0;
  thread_limit = std::max(threads, 1);
}

// Called by the script for what arrives: `length` bytes of input (lines with
// their line ends), or, with a negative length, the end of the input.
EMSCRIPTEN_KEEPALIVE void trevlin_input(const char* text, int length) {
  Input_Bytes& in = input_bytes();
  {
    std::lock_guard<std::mutex> lock(in.mutex);
    if (in.ended) return;
    if (length < 0)
      in.ended = true;
    else
      in.bytes.append(text, size_t(length));
  }
  in.arrived.notify_all();
}

}  // extern "C"

bool input_available(int) {
  Input_Bytes& in = input_bytes();
  std::unique_lock<std::mutex> lock(in.mutex);
  if (!have_input(in)) {
    lock.unlock();
    let_input_in();
    lock.lock();
  }
  return have_input(in);
}

long read_input(int, char* buffer, size_t size) {
  Input_Bytes& in = input_bytes();
  std::unique_lock<std::mutex> lock(in.mutex);
  wait_for_input(in, lock, -1);
  const size_t n = std::min(size, in.bytes.size());
  std::memcpy(buffer, in.bytes.data(), n);
  in.bytes.erase(0, n);
  return long(n);
}

int64_t now_ms() {
  // The wall clock, the same in every thread (each Web Worker's own
  // performance clock starts at another moment).
  timeval tv;
  gettimeofday(&tv, nullptr);
  return int64_t(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

void idle_sleep() {
  Input_Bytes& in = input_bytes();
  std::unique_lock<std::mutex> lock(in.mutex);
  wait_for_input(in, lock, 100);
}

bool stdin_is_terminal() { return terminal; }

// Standard error reaches a message handler or a pipe of the Node.js
// program, never a terminal that could rewrite a line in place.
bool stderr_is_terminal() { return false; }

bool stdin_is_console_window() { return false; }

void advise_large_pages(void*, size_t) {}

int platform_thread_limit() { return thread_limit; }

// Half the memory's ceiling: a resize holds the old table and the new one
// at once.
int64_t platform_memory_limit_mb() { return TREVLIN_WEB_MEMORY_MB / 2; }

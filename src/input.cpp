#include "input.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform.h"
#include "session.h"
#include "util.h"

namespace Input {

namespace {

struct Line_Queue {
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<std::string> lines;  // read and not taken yet, oldest first
  bool ended = false;             // the reader has met the end of input
  // Whether a line or the end waits: what the search polls, without the
  // lock.  Written under the lock.
  std::atomic<bool> waiting{false};
  int fd = -1;          // where the input comes from
  bool pulled = false;  // no reader thread: see pull()
};

// Made once and never destroyed: at the program's end the reader may still
// be blocked in a read, and must not find its queue gone.
Line_Queue* queue = nullptr;

bool has_input(const Line_Queue& q) { return !q.lines.empty() || q.ended; }

// Queues the lines that `n` bytes of input complete (the lock held), and
// the end of the input for n <= 0: a last line without a line end counts.
void take(Line_Queue* q, std::string& partial, const char* buffer, long n) {
  if (n <= 0) {
    if (!partial.empty()) q->lines.push_back(partial);
    q->ended = true;
  }
  for (long i = 0; i < n; ++i) {
    if (buffer[i] != '\n') {
      partial += buffer[i];
      continue;
    }
    q->lines.push_back(partial);
    partial.clear();
  }
  q->waiting.store(has_input(*q), std::memory_order_release);
  q->arrived.notify_all();
}

// Reads whatever the input holds at a time and queues the lines it
// completes together, so that lines an interface sends at once are all
// waiting before the first of them is executed (no idle step, and no
// search, comes between them).
void read_lines(int fd, Line_Queue* q) {
  std::string partial;
  char buffer[4096];
  for (;;) {
    const long n = read_input(fd, buffer, sizeof buffer);
    std::lock_guard<std::mutex> lock(q->mutex);
    take(q, partial, buffer, n);
    if (q->ended) return;
  }
}

// A platform without threads (the web build for pages without shared
// memory) fills the queue from the calls that look at it: with `block`,
// waiting for input if none is there.
std::string unread_part;  // the pulled line not complete yet

void pull(bool block) {
  Line_Queue* q = queue;
  while (!q->ended && (block || input_available(q->fd))) {
    char buffer[4096];
    const long n = read_input(q->fd, buffer, sizeof buffer);
    std::lock_guard<std::mutex> lock(q->mutex);
    take(q, unread_part, buffer, n);
    if (has_input(*q)) return;
  }
}

}  // namespace

void start_reader(FILE* stream) {
  if (queue) return;
  queue = new Line_Queue;
  queue->fd = fileno(stream);
  try {
    std::thread(read_lines, queue->fd, queue).detach();
  } catch (const std::system_error&) {
    queue->pulled = true;  // a platform without threads
  }
}

bool waiting() {
  if (!queue) return input_available(fileno(Session::in));
  if (queue->pulled && !has_input(*queue)) pull(false);
  return queue->waiting.load(std::memory_order_acquire);
}

bool read(std::string& line) {
  if (!queue) return read_line(Session::in, line);
  if (queue->pulled && !has_input(*queue)) pull(true);
  std::unique_lock<std::mutex> lock(queue->mutex);
  queue->arrived.wait(lock, [] { return has_input(*queue); });
  if (queue->lines.empty()) return false;
  line = std::move(queue->lines.front());
  queue->lines.pop_front();
  queue->waiting.store(has_input(*queue), std::memory_order_release);
  return true;
}

void idle_wait() {
  if (!queue || queue->pulled) {
    idle_sleep();
    return;
  }
  std::unique_lock<std::mutex> lock(queue->mutex);
  queue->arrived.wait_for(lock, std::chrono::milliseconds(100), [] { return has_input(*queue); });
}

}  // namespace Input

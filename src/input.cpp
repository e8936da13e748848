#include "input.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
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
};

// Made once and never destroyed: at the program's end the reader may still
// be blocked in a read, and must not find its queue gone.
Line_Queue* queue = nullptr;

bool has_input(const Line_Queue& q) { return !q.lines.empty() || q.ended; }

void read_lines(FILE* stream, Line_Queue* q) {
  std::string line;
  bool more = true;
  while (more) {
    more = read_line(stream, line);
    std::lock_guard<std::mutex> lock(q->mutex);
    if (more)
      q->lines.push_back(line);
    else
      q->ended = true;
    q->waiting.store(true, std::memory_order_release);
    q->arrived.notify_all();
  }
}

}  // namespace

void start_reader(FILE* stream) {
  if (queue) return;
  queue = new Line_Queue;
  std::thread(read_lines, stream, queue).detach();
}

bool waiting() {
  if (!queue) return input_available(fileno(Session::in));
  return queue->waiting.load(std::memory_order_acquire);
}

bool read(std::string& line) {
  if (!queue) return read_line(Session::in, line);
  std::unique_lock<std::mutex> lock(queue->mutex);
  queue->arrived.wait(lock, [] { return has_input(*queue); });
  if (queue->lines.empty()) return false;
  line = std::move(queue->lines.front());
  queue->lines.pop_front();
  queue->waiting.store(has_input(*queue), std::memory_order_release);
  return true;
}

void idle_wait() {
  if (!queue) {
    idle_sleep();
    return;
  }
  std::unique_lock<std::mutex> lock(queue->mutex);
  queue->arrived.wait_for(lock, std::chrono::milliseconds(100), [] { return has_input(*queue); });
}

}  // namespace Input

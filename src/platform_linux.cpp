#include <errno.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform.h"

bool input_available(int fd) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(fd, &set);
  timeval timeout = {0, 0};
  // An error counts as pending input, so that the next read reports it.
  return select(fd + 1, &set, nullptr, nullptr, &timeout) != 0;
}

long read_input(int fd, char* buffer, size_t size) {
  for (;;) {
    const ssize_t n = read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return long(n);
  }
}

int64_t now_ms() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  return int64_t(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

// Waits up to 100 ms, but no longer than until a line arrives on standard
// input, so that a command is answered at once.
void idle_sleep() {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(STDIN_FILENO, &set);
  timeval timeout = {0, 100000};
  if (select(STDIN_FILENO + 1, &set, nullptr, nullptr, &timeout) < 0) usleep(100000);
}

bool stdin_is_terminal() { return isatty(STDIN_FILENO); }

bool stderr_is_terminal() { return isatty(STDERR_FILENO); }

bool stdin_is_console_window() { return false; }

void advise_large_pages(void* p, size_t bytes) {
#ifdef MADV_HUGEPAGE
  // The advice applies to whole pages: the part of the block they cover.
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (uintptr_t(p) + page - 1) & ~(page - 1);
  const uintptr_t end = (uintptr_t(p) + bytes) & ~(page - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

int platform_thread_limit() { return 0; }

int64_t platform_memory_limit_mb() { return 0; }

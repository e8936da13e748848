// The thread counts of the thread benchmarks, read from their arguments.
#ifndef TREVLIN_BENCH_THREAD_COUNTS_H
#define TREVLIN_BENCH_THREAD_COUNTS_H

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "thread.h"

// The counts given from argv[first] on, or `defaults` when none is; a count
// written -N is N threads with the table in its paired form.  False, with a
// message on standard error, for a count of 0 or beyond MAX_THREADS.
inline bool read_thread_counts(int argc, char** argv, int first, const std::vector<int>& defaults,
                               const char* program, std::vector<int>& counts) {
  counts.clear();
  for (int i = first; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = defaults;
  for (int n : counts)
    if (n == 0 || std::abs(n) > MAX_THREADS) {
      std::fprintf(stderr, "%s: thread counts are 1 .. %d\n", program, MAX_THREADS);
      return false;
    }
  return true;
}

#endif

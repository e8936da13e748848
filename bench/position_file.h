// The position files of the evaluation benchmarks, and their stopwatch.
#ifndef TREVLIN_BENCH_POSITION_FILE_H
#define TREVLIN_BENCH_POSITION_FILE_H

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "board.h"
#include "util.h"

// One position a line: the first four fields (EPD operations after a ';'
// and anything after the fourth field are left out; lines that do not read
// as a position are skipped).  False, with a message on standard error,
// when the file cannot be read or holds no position.
inline bool read_position_file(const char* path, std::vector<Board>& boards) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return false;
  }
  for (std::string line; std::getline(in, line);) {
    string_vector fields = tokenize(line.substr(0, line.find(';')));
    if (fields.size() < 4) continue;
    fields.resize(4);
    try {
      boards.push_back(Board::from_fen_checked(fields, true));
    } catch (const std::string&) {
    }
  }
  if (boards.empty()) {
    std::fprintf(stderr, "no positions in %s\n", path);
    return false;
  }
  return true;
}

inline double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

#endif

// Fits the Modern evaluation's weights to game results (Texel's method).
//
// usage: tune_bench DATA... [--out FILE] [--epochs N] [--rate R] [--l2 L]
//                   [--threads J] [--limit N] [--start FILE] [--check]
//
// DATA files hold one position a line: a FEN (four to six fields) and the
// game's result from White's side (1.0, 0.5 or 0.0), as bench/datagen
// writes them.  Every position is traced once (the coefficient of each
// weight, the phase and the drawish scale); the evaluation is then the dot
// product of trace and weights, blended by the phase and multiplied by the
// scale as the engine does.  The tuner finds the K that minimises the mean
// squared error between the results and 1 / (1 + 10^(-K * eval / 400)) for
// the starting weights, then fits every weight at once by full-batch
// gradient descent (Adam) with K fixed.  The fit minimises the mean squared
// error plus --l2 (1e-10 by default) times the squared distance of the
// weights from the starting ones, in centipawns: a weight that few positions
// use stays near its starting value instead of following their noise.  One
// position in ten is held out and its error reported beside the fitted
// positions'.
//
// --out writes the fitted table, rounded, as the source file the engine
// compiles (src/modern_params.cpp).  --start reads the starting weights from
// such a file instead of the compiled table.  --check makes the exit status
// 1 unless the error fell and the written file reads back as the fitted
// weights (the tuner's test).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board.h"
#include "gentables.h"
#include "modern_eval.h"
#include "modern_params.h"
#include "util.h"

namespace {

struct Options {
  std::vector<std::string> data;
  std::string out, start;
  int epochs = 1000;
  double rate = 2.0;
  int threads = 4;
  double l2 = 1e-10;
  size_t limit = 0;  // 0: every position
  bool check = false;
};

// One weight's use in a position.
struct Entry {
  uint16_t index;
  int16_t coeff;
};

// The traced positions: entries of position i are first[i] .. first[i+1].
struct Data_Set {
  std::vector<Entry> entries;
  std::vector<uint64_t> first{0};
  std::vector<float> mg_factor, eg_factor, result;
  size_t size() const { return result.size(); }
};

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs f(begin, end, thread) over [0, n) in `threads` parts.
template <class F>
void parallel(size_t n, int threads, F f) {
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    const size_t begin = n * size_t(t) / size_t(threads), end = n * size_t(t + 1) / size_t(threads);
    pool.emplace_back([=, &f]() { f(begin, end, t); });
  }
  for (std::thread& th : pool) th.join();
}

bool read_lines(const Options& o, std::vector<std::string>& lines) {
  for (const std::string& path : o.data) {
    std::ifstream in(path);
    if (!in) {
      std::fprintf(stderr, "tune: cannot read %s\n", path.c_str());
      return false;
    }
    for (std::string line; std::getline(in, line);) {
      if (o.limit && lines.size() >= o.limit) return true;
      if (!line.empty()) lines.push_back(line);
    }
  }
  return true;
}

// Traces every line that reads as a position and a result; the others are
// counted in `skipped`.
void trace_lines(const std::vector<std::string>& lines, int threads, Data_Set& train, Data_Set& held_out,
                 size_t& skipped) {
  std::vector<Data_Set> parts(size_t(threads) * 2);
  std::vector<size_t> bad(size_t(threads), 0);
  parallel(lines.size(), threads, [&](size_t begin, size_t end, int t) {
    Modern_Trace trace;
    for (size_t i = begin; i < end; ++i) {
      string_vector f = tokenize(lines[i]);
      if (f.size() < 5 || f.size() > 7) {
        ++bad[size_t(t)];
        continue;
      }
      const std::string label = f.back();
      f.pop_back();
      const float r = label == "1.0" ? 1.0f : label == "0.5" ? 0.5f : label == "0.0" ? 0.0f : -1.0f;
      Board b;
      try {
        b = Board::from_fen_checked(f, f.size() < 6);
      } catch (const std::string&) {
        ++bad[size_t(t)];
        continue;
      }
      if (r < 0) {
        ++bad[size_t(t)];
        continue;
      }
      Modern_Evaluator::trace(b, trace);
      Data_Set& d = parts[size_t(t) * 2 + (i % 10 == 0)];
      for (int k = 0; k < MODERN_WEIGHT_COUNT; ++k)
        if (trace.coeff[k]) d.entries.push_back(Entry{uint16_t(k), trace.coeff[k]});
      d.first.push_back(d.entries.size());
      const float s = float(trace.scale) / float(MODERN_FULL_SCALE);
      d.mg_factor.push_back(float(trace.phase) / 24.0f * s);
      d.eg_factor.push_back(float(24 - trace.phase) / 24.0f * s);
      d.result.push_back(r);
    }
  });
  for (size_t p = 0; p < parts.size(); ++p) {
    Data_Set& to = p % 2 ? held_out : train;
    const Data_Set& from = parts[p];
    const uint64_t base = to.entries.size();
    to.entries.insert(to.entries.end(), from.entries.begin(), from.entries.end());
    for (size_t i = 1; i < from.first.size(); ++i) to.first.push_back(base + from.first[i]);
    to.mg_factor.insert(to.mg_factor.end(), from.mg_factor.begin(), from.mg_factor.end());
    to.eg_factor.insert(to.eg_factor.end(), from.eg_factor.begin(), from.eg_factor.end());
    to.result.insert(to.result.end(), from.result.begin(), from.result.end());
  }
  skipped = 0;
  for (size_t n : bad) skipped += n;
}

// The weights as the tuner holds them: [2i] middle game, [2i + 1] endgame.
typedef std::vector<double> Params;

inline double linear_eval(const Data_Set& d, size_t i, const Params& w) {
  double mg = 0, eg = 0;
  for (uint64_t j = d.first[i]; j < d.first[i + 1]; ++j) {
    const Entry& e = d.entries[j];
    mg += e.coeff * w[2 * e.index];
    eg += e.coeff * w[2 * e.index + 1];
  }
  return mg * d.mg_factor[i] + eg * d.eg_factor[i];
}

inline double sigmoid(double k, double eval) {
  static const double ln10_over_400 = std::log(10.0) / 400.0;
  return 1.0 / (1.0 + std::exp(-k * ln10_over_400 * eval));
}

double mean_error(const Data_Set& d, const Params& w, double k, int threads) {
  std::vector<double> sums(size_t(threads), 0.0);
  parallel(d.size(), threads, [&](size_t begin, size_t end, int t) {
    double s = 0;
    for (size_t i = begin; i < end; ++i) {
      const double e = d.result[i] - sigmoid(k, linear_eval(d, i, w));
      s += e * e;
    }
    sums[size_t(t)] = s;
  });
  double total = 0;
  for (double s : sums) total += s;
  return d.size() ? total / double(d.size()) : 0.0;
}

// The K of least error, by golden-section search.
double fit_k(const Data_Set& d, const Params& w, int threads) {
  double lo = 0.05, hi = 5.0;
  const double g = (std::sqrt(5.0) - 1) / 2;
  double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
  double ea = mean_error(d, w, a, threads), eb = mean_error(d, w, b, threads);
  for (int i = 0; i < 40; ++i) {
    if (ea < eb) {
      hi = b;
      b = a;
      eb = ea;
      a = hi - g * (hi - lo);
      ea = mean_error(d, w, a, threads);
    } else {
      lo = a;
      a = b;
      ea = eb;
      b = lo + g * (hi - lo);
      eb = mean_error(d, w, b, threads);
    }
  }
  return (lo + hi) / 2;
}

// The gradient over the weights of the mean squared error plus l2 times
// the sum of the squared distances from the starting weights w0.
void gradient(const Data_Set& d, const Params& w, const Params& w0, double k, double l2, int threads,
              Params& grad) {
  std::vector<Params> parts(size_t(threads), Params(w.size(), 0.0));
  parallel(d.size(), threads, [&](size_t begin, size_t end, int t) {
    Params& g = parts[size_t(t)];
    for (size_t i = begin; i < end; ++i) {
      const double s = sigmoid(k, linear_eval(d, i, w));
      const double common = (s - d.result[i]) * s * (1 - s);
      const double gm = common * d.mg_factor[i], ge = common * d.eg_factor[i];
      for (uint64_t j = d.first[i]; j < d.first[i + 1]; ++j) {
        const Entry& e = d.entries[j];
        g[2 * e.index] += gm * e.coeff;
        g[2 * e.index + 1] += ge * e.coeff;
      }
    }
  });
  // d sigmoid / d eval = s (1 - s) K ln(10) / 400.  The gradient is that of
  // the sum over the positions (the mean's times their number), whose sizes
  // stand well above Adam's epsilon.
  const double scale = 2.0 * k * std::log(10.0) / 400.0, n = double(d.size());
  for (size_t i = 0; i < grad.size(); ++i) {
    double sum = 0;
    for (const Params& g : parts) sum += g[i];
    grad[i] = scale * sum + 2.0 * l2 * n * (w[i] - w0[i]);
  }
}

Params rounded(const Params& w) {
  Params r(w.size());
  for (size_t i = 0; i < w.size(); ++i) r[i] = std::round(std::max(-32000.0, std::min(32000.0, w[i])));
  return r;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--check") {
      o.check = true;
      continue;
    }
    if (a.compare(0, 2, "--") != 0) {
      o.data.push_back(a);
      continue;
    }
    if (i + 1 >= argc) return false;
    const char* v = argv[++i];
    if (a == "--out")
      o.out = v;
    else if (a == "--start")
      o.start = v;
    else if (a == "--epochs")
      o.epochs = std::atoi(v);
    else if (a == "--rate")
      o.rate = std::atof(v);
    else if (a == "--threads" || a == "-j")
      o.threads = std::atoi(v);
    else if (a == "--l2")
      o.l2 = std::atof(v);
    else if (a == "--limit")
      o.limit = size_t(std::strtoull(v, nullptr, 10));
    else
      return false;
  }
  return !o.data.empty() && o.epochs >= 0 && o.rate > 0 && o.l2 >= 0 && o.threads >= 1 && o.threads <= 64;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--show") == 0) {
    init_tables();
    try {
      const Board b = Board::from_fen_checked(tokenize(argv[2]), false);
      std::ostringstream os;
      print_modern_terms(b, os);
      std::fputs(os.str().c_str(), stdout);
      return 0;
    } catch (const std::string& e) {
      std::fprintf(stderr, "tune: %s\n", e.c_str());
      return 2;
    }
  }
  Options opt;
  if (!parse(argc, argv, opt)) {
    std::fprintf(stderr,
                 "usage: tune_bench DATA... [--out FILE] [--epochs N] [--rate R] [--l2 L]\n"
                 "                  [--threads J] [--limit N] [--start FILE] [--check]\n"
                 "       tune_bench --show FEN\n");
    return 2;
  }
  init_tables();
  const auto t0 = std::chrono::steady_clock::now();

  std::vector<Weight> start(modern_weights, modern_weights + MODERN_WEIGHT_COUNT);
  if (!opt.start.empty()) {
    std::string error;
    if (!read_modern_params_source(read_file(opt.start), start.data(), error)) {
      std::fprintf(stderr, "tune: %s: %s\n", opt.start.c_str(), error.c_str());
      return 2;
    }
  }
  Params w(2 * MODERN_WEIGHT_COUNT);
  for (int i = 0; i < MODERN_WEIGHT_COUNT; ++i) {
    w[size_t(2 * i)] = start[size_t(i)].mg;
    w[size_t(2 * i + 1)] = start[size_t(i)].eg;
  }

  const Params w0 = w;

  std::vector<std::string> lines;
  if (!read_lines(opt, lines)) return 2;
  Data_Set train, held_out;
  size_t skipped = 0;
  trace_lines(lines, opt.threads, train, held_out, skipped);
  lines.clear();
  lines.shrink_to_fit();
  if (train.size() == 0) {
    std::fprintf(stderr, "tune: no positions\n");
    return 2;
  }
  std::printf("positions %zu (fitted %zu, held out %zu, lines skipped %zu), %.1f weights used a position, "
              "traced in %.1f s\n",
              train.size() + held_out.size(), train.size(), held_out.size(), skipped,
              double(train.entries.size()) / double(train.size()), seconds_since(t0));

  const double k = fit_k(train, w, opt.threads);
  const double before = mean_error(train, w, k, opt.threads);
  const double before_held = mean_error(held_out, w, k, opt.threads);
  std::printf("K %.4f\nerror before %.6f (held out %.6f)\n", k, before, before_held);
  std::fflush(stdout);

  // Adam, one step an epoch over the whole set.
  const double beta1 = 0.9, beta2 = 0.999, eps = 1e-8;
  Params m(w.size(), 0.0), v(w.size(), 0.0), g(w.size(), 0.0);
  const auto fit0 = std::chrono::steady_clock::now();
  for (int epoch = 1; epoch <= opt.epochs; ++epoch) {
    gradient(train, w, w0, k, opt.l2, opt.threads, g);
    const double c1 = 1 - std::pow(beta1, epoch), c2 = 1 - std::pow(beta2, epoch);
    for (size_t i = 0; i < w.size(); ++i) {
      m[i] = beta1 * m[i] + (1 - beta1) * g[i];
      v[i] = beta2 * v[i] + (1 - beta2) * g[i] * g[i];
      w[i] -= opt.rate * (m[i] / c1) / (std::sqrt(v[i] / c2) + eps);
    }
    if (epoch % 100 == 0 || epoch == opt.epochs) {
      std::printf("epoch %d error %.6f (%.1f s)\n", epoch, mean_error(train, w, k, opt.threads),
                  seconds_since(fit0));
      std::fflush(stdout);
    }
  }
  const Params fitted = rounded(w);
  const double after = mean_error(train, fitted, k, opt.threads);
  const double after_held = mean_error(held_out, fitted, k, opt.threads);
  const double seconds = seconds_since(t0);
  std::printf("error after %.6f (held out %.6f), rounded weights\ntime %.1f s\n", after, after_held, seconds);

  std::vector<Weight> out(MODERN_WEIGHT_COUNT);
  for (int i = 0; i < MODERN_WEIGHT_COUNT; ++i)
    out[size_t(i)] = S(int(fitted[size_t(2 * i)]), int(fitted[size_t(2 * i + 1)]));
  if (!opt.out.empty()) {
    char note[400];
    std::snprintf(note, sizeof note,
                  "Fitted to %zu positions of self-play games (bench/datagen), %d epochs, l2 %g:\n"
                  "mean squared error %.6f before, %.6f after (held out: %.6f, %.6f), K %.4f.",
                  train.size() + held_out.size(), opt.epochs, opt.l2, before, after, before_held, after_held, k);
    std::ofstream f(opt.out);
    f << modern_params_source(out.data(), note);
    if (!f) {
      std::fprintf(stderr, "tune: cannot write %s\n", opt.out.c_str());
      return 2;
    }
  }
  if (!opt.check) return 0;
  bool ok = after < before;
  if (!ok) std::printf("check: the error did not fall\n");
  if (!opt.out.empty()) {
    std::vector<Weight> back(MODERN_WEIGHT_COUNT);
    std::string error;
    if (!read_modern_params_source(read_file(opt.out), back.data(), error)) {
      std::printf("check: the written table does not read back: %s\n", error.c_str());
      ok = false;
    } else if (std::memcmp(back.data(), out.data(), sizeof(Weight) * out.size()) != 0) {
      std::printf("check: the written table reads back as other weights\n");
      ok = false;
    }
  }
  return ok ? 0 : 1;
}

// Entry point: the command-line flags, unbuffered standard streams, the
// precomputed tables, the session and its command loop.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "annotate.h"
#include "eval.h"
#include "gentables.h"
#include "session.h"
#include "thread.h"
#include "tools.h"

namespace {

void print_usage(FILE* stream) {
  // The two conversions in the text take memory_mb() and annotate_usage, in that order. A literal
  // percent sign added to the text has to be doubled.
  std::fprintf(stream,
               "Usage: trevlin [--style classic|modern] [--eval-file FILE]\n"
               "               [bench [DEPTH [THREADS [HASH]]]]\n"
               "       trevlin annotate IN.pgn [OPTIONS]\n"
               "       trevlin --help | --version\n"
               "\n"
               "Trevlin is a chess engine. A chess interface starts it without arguments\n"
               "and talks to it over standard input and output in the XBoard/WinBoard\n"
               "protocol (version 2), for example:\n"
               "\n"
               "    xboard -fcp trevlin\n"
               "\n"
               "When the first command it reads is uci, it speaks the UCI protocol\n"
               "instead, for interfaces and tools that run UCI engines.\n"
               "\n"
               "Started from a terminal it shows a \"> \" prompt and takes console commands:\n"
               "type help for the list, quit to leave.\n"
               "\n"
               "  --style STYLE  search in this style: classic (the default), the engine's\n"
               "                 own search and evaluation, or modern, a selective\n"
               "                 search in the manner of today's strong engines (null\n"
               "                 move, late-move reductions, histories) with its own\n"
               "                 evaluation; a GUI picks it by the Style option (UCI\n"
               "                 and XBoard) or by this flag in the engine's command\n"
               "  --eval-file FILE\n"
               "                 evaluate the Modern style with the network of FILE\n"
               "                 instead of the built-in one (the EvalFile option)\n"
               "  -h, --help     print this text and exit\n"
               "  --version      print the version and exit\n"
               "  bench          run the fixed searches of the bench, print a line for\n"
               "                 each position, then \"Bench: N\" (the node count, the\n"
               "                 same on every run) and \"N nodes M nps\", and exit;\n"
               "                 DEPTH searches every position to that depth instead of\n"
               "                 its own, THREADS (default 1) and HASH (megabytes of\n"
               "                 tables, default %lld) as the UCI options Threads and\n"
               "                 Hash; 0 keeps a default\n"
               "%s",
               static_cast<long long>(Session::memory_mb()), annotate_usage);
}

// A whole number from lo to hi, or 0; false for anything else.
bool parse_count(const char* text, long long lo, long long hi, long long& value) {
  // Nine digits at most keep the value below 1000000000, so neither atoll nor the later casts to
  // int can overflow.
  if (*text == '\0' || std::strlen(text) > 9) return false;
  for (const char* c = text; *c; ++c)
    if (*c < '0' || *c > '9') return false;
  value = std::atoll(text);
  // Zero passes whatever lo is, since it stands for the default.
  return value == 0 || (value >= lo && value <= hi);
}

// trevlin bench [depth [threads [hash]]]: returns the exit status.
int handle_bench(int argc, char** argv) {
  static const char* const names[] = {"depth", "thread count", "table size"};
  // Names, limits and values run in parallel: argument i of the command line belongs to index i -
  // 2 in each of the three arrays.
  const long long highest[] = {99, max_threads(), Session::max_memory_mb()};
  long long values[3] = {0, 0, 0};
  // Program name, bench and three values make five. The check has to come before the loop, which
  // would otherwise index past the arrays.
  if (argc > 5) {
    std::fprintf(stderr, "trevlin: bench takes at most a depth, a thread count and a table size\n\n");
    print_usage(stderr);
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    if (!parse_count(argv[i], 1, highest[i - 2], values[i - 2])) {
      std::fprintf(stderr, "trevlin: bench: the %s is a number from 1 to %lld (0: the default), not '%s'\n\n",
                   names[i - 2], highest[i - 2], argv[i]);
      print_usage(stderr);
      return 2;
    }
  }
  // Values that were not given are still 0 here, the same as an explicit 0, so "bench 0 4" keeps
  // the default depth and sets four threads.
  return bench_program(int(values[0]), int(values[1]), int64_t(values[2]));
}

// Handles the command-line flags before anything reads standard input.
// Returns the exit status when the program is to end here, -1 when it is to
// start as usual (no arguments).
int handle_flags(int argc, char** argv) {
  // A leading --style NAME sets the style of the session and of the bench.
  if (argc >= 2 && std::strcmp(argv[1], "--style") == 0) {
    if (argc < 3) {
      std::fprintf(stderr, "trevlin: --style takes classic or modern\n\n");
      print_usage(stderr);
      return 2;
    }
    try {
      // A style that is refused arrives as a thrown string, which becomes part of the message.
      Session::set_style(argv[2]);
    } catch (const std::string& reason) {
      std::fprintf(stderr, "trevlin: --style: %s, not '%s'\n\n", reason.c_str(), argv[2]);
      print_usage(stderr);
      return 2;
    }
    // The program name moves up to where the shortened argument list starts, and the rest is
    // handled as if the flag had not been there. For example, "trevlin --style modern bench 5"
    // (argc 5) becomes "trevlin bench 5" (argc 3). Both leading flags can so be combined in either
    // order, and a repeated one is applied again.
    argv[2] = argv[0];
    return handle_flags(argc - 2, argv + 2);
  }
  // A leading --eval-file PATH loads the Modern style's network.
  if (argc >= 2 && std::strcmp(argv[1], "--eval-file") == 0) {
    if (argc < 3) {
      std::fprintf(stderr, "trevlin: --eval-file takes a network file\n\n");
      print_usage(stderr);
      return 2;
    }
    try {
      Session::set_eval_file(argv[2]);
    } catch (const std::string& reason) {
      std::fprintf(stderr, "trevlin: --eval-file: %s\n", reason.c_str());
      return 2;
    }
    argv[2] = argv[0];
    return handle_flags(argc - 2, argv + 2);
  }
  // Also reached after the leading flags are used up, so "trevlin --style modern" starts the
  // engine as usual.
  if (argc < 2) return -1;
  const char* flag = argv[1];
  if (std::strcmp(flag, "bench") == 0) return handle_bench(argc, argv);
  // Passes on only what follows the word annotate, without the program name.
  if (std::strcmp(flag, "annotate") == 0) return annotate_program(argc - 2, argv + 2);
  if (argc == 2 && (std::strcmp(flag, "--help") == 0 || std::strcmp(flag, "-h") == 0)) {
    print_usage(stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(flag, "--version") == 0) {
    std::printf("Trevlin %s\n", ENGINE_VERSION);
    return 0;
  }
  // Names the first argument that is no known flag: "--help foo" complains about foo. If the loop
  // finds none, several known flags were given together, as in "--help --version", and the last
  // message applies.
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") != 0 && std::strcmp(arg, "-h") != 0 &&
        std::strcmp(arg, "--version") != 0) {
      std::fprintf(stderr, "trevlin: unknown argument '%s'\n\n", arg);
      print_usage(stderr);
      return 2;
    }
  }
  std::fprintf(stderr, "trevlin: give one flag at a time\n\n");
  print_usage(stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef TREVLIN_DEFAULT_STYLE
  // A build with another style compiled in as the default (make STYLE=...).
  Session::set_style(TREVLIN_DEFAULT_STYLE);
#endif
  // Comes after the compiled-in style, so that a --style flag overrides it, and before the tables
  // and the session are set up.
  const int flag_status = handle_flags(argc, argv);
  // A run that ends here reports 1, whatever its own status, when its output could not be written.
  // The flush is needed because stdout may still be buffered at this point. A status of -1 goes on
  // to start the engine.
  if (flag_status >= 0) return std::fflush(stdout) == 0 && !std::ferror(stdout) ? flag_status : 1;
  try {
    // Unbuffered both ways: every reply reaches the interface at once, and
    // no input hides in a buffer where the pending-input test cannot see it.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    // The C standard allows setvbuf only before other operations on the stream; handle_flags
    // itself prints nothing to stdout when it returns -1.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // The attack tables and keys are built before the session and its loop, since the code that
    // uses them only reads them.
    init_tables();
    init_pawn_table();
    Session::init();
    Session::main_loop();
  } catch (const std::string& error) {
    std::cerr << "Caught exception at top level: " << error << "\n";
  }
  return 0;
}

// The network: accumulators kept move by move against a full refresh, the
// vector paths against the plain one, the file loader's refusals, the
// training record's round trip, and the built-in network against the
// trainer's own scores.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board.h"
#include "modern_eval.h"
#include "modern_search.h"
#include "nnue/accumulator.h"
#include "nnue/network.h"
#include "nnue/packed.h"
#include "nnue/simd.h"
#include "util.h"

namespace {

Board position(const std::string& fen, bool rules_960 = false) {
  return Board::from_fen_checked(tokenize(fen), false, rules_960);
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

uint32_t fnv1a(const std::vector<uint8_t>& bytes, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 16777619u;
  return h;
}

// A network file of this build's architecture with random weights, the
// checksum made good again after `edit` changes the bytes.
std::vector<uint8_t> network_file(uint32_t seed, uint32_t version = nnue::FILE_VERSION,
                                  uint32_t hidden = nnue::HIDDEN) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out{'T', 'R', 'V', 'L', 'N', 'N', 'U', 'E'};
  for (uint32_t v : {version, uint32_t(nnue::INPUTS), hidden, uint32_t(nnue::OUTPUT_BUCKETS),
                     uint32_t(nnue::QA), uint32_t(nnue::QB), uint32_t(nnue::SCALE)})
    put_u32(out, v);
  auto put_i16 = [&](int lo, int hi) {
    const int v = std::uniform_int_distribution<int>(lo, hi)(rng);
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t((v >> 8) & 0xFF));
  };
  for (int i = 0; i < nnue::INPUTS * nnue::HIDDEN; ++i) put_i16(-40, 40);
  for (int i = 0; i < nnue::HIDDEN; ++i) put_i16(0, 120);
  for (int i = 0; i < nnue::OUTPUT_BUCKETS * 2 * nnue::HIDDEN; ++i) put_i16(-127, 127);
  for (int i = 0; i < nnue::OUTPUT_BUCKETS; ++i) put_u32(out, uint32_t(int32_t(rng() % 20001) - 10000));
  put_u32(out, fnv1a(out, out.size()));
  return out;
}

void reseal(std::vector<uint8_t>& f) {
  const uint32_t h = fnv1a(f, f.size() - 4);
  for (int i = 0; i < 4; ++i) f[f.size() - 4 + i] = uint8_t(h >> (8 * i));
}

// Loads a random network for the test and puts the built-in one back after.
class Random_Network : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<uint8_t> f = network_file(7);
    std::string error;
    ASSERT_TRUE(nnue::load_network(f.data(), f.size(), "test", error)) << error;
  }
  void TearDown() override {
    nnue::use_embedded();
    nnue::set_simd_path(best_path());
  }
  static nnue::Simd_Path best_path() {
    for (nnue::Simd_Path p : {nnue::Simd_Path::AVX2, nnue::Simd_Path::SSE2, nnue::Simd_Path::WASM128})
      if (nnue::path_supported(p)) return p;
    return nnue::Simd_Path::PLAIN;
  }
};

const char* const positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "8/8/4k3/8/2R5/8/4K3/8 b - - 0 1",
    "7k/P7/8/8/8/8/8/K7 w - - 0 1",
};

// The legal moves of b.
std::vector<Move> legal_moves(const Board& b) {
  Move_Vector all;
  b.gen_moves(all);
  std::vector<Move> legal;
  for (unsigned i = 0; i < all.count; ++i) {
    Board c = b;
    if (c.apply(all.move[i])) legal.push_back(all.move[i]);
  }
  return legal;
}

// Random lines from each start: down by random moves (captures, castling,
// en passant and promotions preferred when there are any, and now and then
// a null move), sometimes back up a few plies to a sibling, evaluating at
// random plies; every evaluation through the stack equals a refresh.  The
// number of comparisons made goes to `checked`.
void walk_lines(const std::vector<Board>& starts, uint32_t seed, int steps, int& checked,
                bool& equal) {
  std::mt19937 rng(seed);
  static thread_local nnue::Accumulator_Stack stack;
  std::vector<Board> line(64);
  checked = 0;
  equal = true;
  for (const Board& start : starts) {
    line[0] = start;
    stack.enter(0, line[0]);
    int ply = 0;
    for (int step = 0; step < steps; ++step) {
      if (ply > 0 && (rng() % 6 == 0 || ply == 60)) {
        ply -= 1 + int(rng() % unsigned(ply));  // back to an ancestor
        continue;
      }
      const std::vector<Move> moves = legal_moves(line[ply]);
      if (moves.empty()) {
        if (ply == 0) break;
        --ply;
        continue;
      }
      std::vector<Move> special;
      for (const Move& m : moves)
        if (m.is_capture() || m.promote != NULL_KIND || line[ply].is_castling(m)) special.push_back(m);
      Board child;
      if (rng() % 10 == 0 && !line[ply].in_check(line[ply].to_move)) {
        child = null_move_child(line[ply]);
      } else {
        const std::vector<Move>& from = !special.empty() && rng() % 2 ? special : moves;
        child = line[ply];
        child.apply(from[rng() % from.size()]);
      }
      line[++ply] = child;
      stack.enter(ply, line[ply]);
      if (rng() % 3 == 0) {
        ++checked;
        if (stack.evaluate(ply) != nnue::evaluate(line[ply])) equal = false;
      }
    }
  }
}

std::vector<Board> walk_starts() {
  std::vector<Board> starts;
  for (const char* fen : positions) starts.push_back(position(fen));
  // Chess960 castling: the king takes its own rook.
  starts.push_back(position("bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1", true));
  starts.push_back(position("1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1", true));
  return starts;
}

}  // namespace

TEST_F(Random_Network, IncrementalEqualsRefreshAlongRandomLines) {
  int checked = 0;
  bool equal = false;
  walk_lines(walk_starts(), 1, 400, checked, equal);
  EXPECT_TRUE(equal);
  EXPECT_GT(checked, 500);
}

TEST_F(Random_Network, IncrementalEqualsRefreshOnThreads) {
  const std::vector<Board> starts = walk_starts();
  int checked[4] = {};
  bool equal[4] = {};
  std::vector<std::thread> pool;
  for (int t = 0; t < 4; ++t)
    pool.emplace_back(walk_lines, std::cref(starts), uint32_t(100 + t), 150, std::ref(checked[t]),
                      std::ref(equal[t]));
  for (std::thread& t : pool) t.join();
  for (int t = 0; t < 4; ++t) {
    EXPECT_TRUE(equal[t]) << "thread " << t;
    EXPECT_GT(checked[t], 100);
  }
}

TEST_F(Random_Network, UnrelatedBoardsAtNeighbouringPliesAreRefreshed) {
  nnue::Accumulator_Stack stack;
  const Board a = position(positions[0]), b = position(positions[3]);
  stack.enter(0, a);
  stack.enter(1, b);
  EXPECT_EQ(stack.evaluate(1), nnue::evaluate(b));
}

TEST_F(Random_Network, EveryVectorPathScoresAsThePlainOne) {
  std::vector<int> plain;
  ASSERT_TRUE(nnue::set_simd_path(nnue::Simd_Path::PLAIN));
  for (const char* fen : positions) plain.push_back(nnue::evaluate(position(fen)));
  int paths = 0;
  for (nnue::Simd_Path p : {nnue::Simd_Path::SSE2, nnue::Simd_Path::AVX2, nnue::Simd_Path::WASM128}) {
    if (!nnue::set_simd_path(p)) continue;
    ++paths;
    for (size_t i = 0; i < plain.size(); ++i)
      EXPECT_EQ(nnue::evaluate(position(positions[i])), plain[i])
          << nnue::path_name(p) << " on " << positions[i];
  }
  std::printf("vector paths compared with the plain one: %d\n", paths);
}

TEST_F(Random_Network, ScoresAreTheSameFromEitherSide) {
  // The same position with colours exchanged and the board turned.
  const Board w = position("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  const Board b = position("rnbqk2r/pppp1ppp/5n2/2b1p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R b KQkq - 4 4");
  EXPECT_EQ(nnue::evaluate(w), nnue::evaluate(b));
}

TEST_F(Random_Network, RefusedFilesKeepTheNetworkInUse) {
  const Board b = position(positions[1]);
  const int before = nnue::evaluate(b);
  const std::vector<uint8_t> good = network_file(9);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, "too short"});
  cases.push_back({"text", std::vector<uint8_t>(good.size(), 'x'), "not a network file"});
  std::vector<uint8_t> f = good;
  f.resize(good.size() - 100);
  cases.push_back({"truncated", f, "truncated"});
  f = good;
  f.insert(f.end() - 4, 64, 0);
  reseal(f);
  cases.push_back({"oversized", f, "oversized"});
  cases.push_back({"version", network_file(9, 99), "version 99"});
  cases.push_back({"architecture", network_file(9, nnue::FILE_VERSION, 2 * nnue::HIDDEN),
                   "another architecture"});
  f = good;
  f[1000] ^= 1;
  cases.push_back({"damaged", f, "checksum"});
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(nnue::load_network(c.bytes.data(), c.bytes.size(), "bad", error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(nnue::evaluate(b), before) << c.name;
    EXPECT_EQ(nnue::description(), "test") << c.name;
  }
  // From files: a missing one, and one far too large (not read whole).
  std::string error;
  EXPECT_FALSE(nnue::load_network_file("no-such-network.nnue", error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
  const std::string big = testing::TempDir() + "big.nnue";
  {
    std::ofstream out(big, std::ios::binary);
    f = good;
    f.resize(good.size() * 3, 0);
    out.write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
  }
  EXPECT_FALSE(nnue::load_network_file(big, error));
  EXPECT_NE(error.find("oversized"), std::string::npos) << error;
  std::remove(big.c_str());
  EXPECT_EQ(nnue::evaluate(b), before);
  // A good file is taken.
  EXPECT_TRUE(nnue::load_network(good.data(), good.size(), "other", error)) << error;
  EXPECT_EQ(nnue::description(), "other");
}

TEST(Nnue_Data, RecordsRoundTrip) {
  const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b Kq - 17 42",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
      "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 2",
      "8/8/4k3/8/2R5/8/4K3/8 b - - 99 300",
  };
  const int scores[] = {0, -32767, 32767, 123, -5};
  const Packed_Result results[] = {WHITE_WON, DRAWN, BLACK_WON, DRAWN, WHITE_WON};
  for (int i = 0; i < 5; ++i) {
    const Board b = position(fens[i]);
    const Packed_Position p = pack_position(b, scores[i], results[i]);
    Board back;
    int score = 0;
    Packed_Result result = DRAWN;
    std::string error;
    ASSERT_TRUE(unpack_position(p, back, score, result, error)) << fens[i] << ": " << error;
    EXPECT_EQ(back.to_fen(), b.to_fen());
    EXPECT_EQ(score, scores[i]);
    EXPECT_EQ(result, results[i]);
  }
  // Scores beyond 16 bits are clamped, not wrapped.
  Board back;
  int score = 0;
  Packed_Result result = DRAWN;
  std::string error;
  ASSERT_TRUE(unpack_position(pack_position(position(fens[0]), 40000, DRAWN), back, score, result, error));
  EXPECT_EQ(score, 32767);
}

TEST(Nnue_Data, BrokenRecordsAreRefused) {
  const Packed_Position good = pack_position(position("8/8/4k3/8/2R5/8/4K3/8 b - - 0 1"), 10, DRAWN);
  struct Case {
    int byte;
    uint8_t value;
    const char* why;
  };
  const Case cases[] = {
      {8, 0xFF, "piece code"},  // nibble 15
      {26, 3, "result"},
      {27, 2, "side to move"},
      {28, 0x90, "en-passant"},  // file 9
      {0, 0xFF, ""},            // more pieces than nibbles say: a board the reader refuses
  };
  for (const Case& c : cases) {
    Packed_Position p = good;
    p.bytes[c.byte] = c.value;
    Board b;
    int score;
    Packed_Result result;
    std::string error;
    EXPECT_FALSE(unpack_position(p, b, score, result, error)) << c.why;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

TEST(Nnue_Draws, KnownDrawnEndingsScaleToZero) {
  struct Case {
    const char* fen;
    Color strong;
    bool drawn;
  };
  const Case cases[] = {
      // King, bishop and rook's pawns, the bishop not of the corner's
      // colour, the defending king in or beside the corner: drawn, with one
      // pawn or two, for either side.
      {"7k/8/6KP/8/8/8/8/3B4 w - - 0 1", WHITE, true},
      {"7k/8/6KP/7P/8/8/8/3B4 b - - 0 1", WHITE, true},
      {"6k1/8/6KP/8/8/8/8/3B4 w - - 0 1", WHITE, true},
      {"8/8/8/8/8/p7/2k5/K2b4 w - - 0 1", BLACK, true},
      // The corner's bishop, the king away from the corner, a knight's
      // pawn: no rule.
      {"7k/8/6KP/8/8/8/8/2B5 w - - 0 1", WHITE, false},
      {"8/8/8/8/8/p7/2k5/K1b5 w - - 0 1", BLACK, false},
      {"8/8/8/4k3/8/7P/8/3BK3 w - - 0 1", WHITE, false},
      {"7k/8/5KP1/8/8/8/8/3B4 w - - 0 1", WHITE, false},
      // The fitted evaluation's own rules: a lone minor piece cannot mate.
      {"8/8/4k3/8/8/3N4/4K3/8 w - - 0 1", WHITE, true},
      {"8/8/4k3/8/8/3Q4/4K3/8 w - - 0 1", WHITE, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(known_draw_scale(position(c.fen), c.strong) == 0, c.drawn) << c.fen;
}

// The built-in network scores the trainer's reference positions as the
// trainer's own integer arithmetic does, and within a few centipawns of its
// floating-point forward pass (rounding of the weights to 16 bits: the
// output weights' steps of 1/64 cost up to about 15 cp on these positions).
TEST(Nnue_Builtin, MatchesTheTrainersScores) {
  nnue::use_embedded();
  const std::string name = nnue::embedded_description();
  if (name == "none") GTEST_SKIP() << "no network built in";
  std::ifstream in(std::string(TREVLIN_SOURCE_DIR) + "/nets/" + name + ".reference");
  ASSERT_TRUE(in) << "no reference file beside the network " << name;
  int compared = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream fields(line);
    std::string fen, trainer_float, trainer_int;
    std::getline(fields, fen, ';');
    std::getline(fields, trainer_float, ';');
    std::getline(fields, trainer_int, ';');
    const Board b = position(fen);
    const int engine = nnue::evaluate(b);
    EXPECT_EQ(engine, std::stoi(trainer_int)) << fen;
    const double f = std::stod(trainer_float);
    EXPECT_LE(std::abs(engine - f), 16 + 0.03 * std::abs(f)) << fen;
    ++compared;
  }
  EXPECT_GE(compared, 5);
}

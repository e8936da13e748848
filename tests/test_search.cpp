// The search engine: draws and mates inside the search, the transposition
// table, the exchange evaluation and the ordering, time control, the
// thinking output and the driver's guarantee of a legal move.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "board.h"
#include "engine_fixture.h"
#include "platform.h"
#include "search.h"
#include "session.h"
#include "util.h"

namespace {

Board fen(const std::string& text) { return Board::from_fen(text, false); }

// The legal move of b with the given coordinate text.
Move find_move(const Board& b, const std::string& calg) {
  Move_Vector moves;
  b.gen_moves(moves);
  for (unsigned i = 0; i < moves.count; ++i)
    if (b.to_calg(moves.move[i]) == calg) {
      const Move m = legal_move_like(b, moves.move[i]);
      if (m != NULL_MOVE) return m;
    }
  ADD_FAILURE() << calg << " is no legal move in " << b.to_fen();
  return NULL_MOVE;
}

Board after(Board b, const std::string& calg) {
  const Move m = find_move(b, calg);
  b.apply(m);
  return b;
}

bool is_legal(const Board& b, const Move& m) { return legal_move_like(b, m) != NULL_MOVE; }

int count_lines_with(const std::string& text, const std::string& what) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line))
    if (line.find(what) != std::string::npos) ++n;
  return n;
}

// Post lines of one iteration depth.
int count_depth_lines(const std::string& text, int depth) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%3d ", depth);
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) ++n;
  return n;
}

struct Search_Test : Engine_Fixture {
  void SetUp() override {
    Engine_Fixture::SetUp();
    ASSERT_TRUE(engine->set_thread_count(test_threads()));
  }
};

// ---------------------------------------------------------------------------
// Mates, stalemates and draws inside the search

TEST_F(Search_Test, MateAndStalemateScoresAtTheNode) {
  struct Case {
    const char* fen;
    int ply;
    int expected;
  } cases[] = {
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 0, -MATE},     // mated at the root
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 3, 3 - MATE},  // mated 3 plies down
      {"7k/8/6QK/8/8/8/8/8 b - - 0 1", 2, 0},           // stalemate
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 100 80", 3, 0},      // the fifty-move rule first
  };
  for (const Case& c : cases) {
    Move_Vector pv;
    const Score s = engine->search_with_memory(fen(c.fen), 2, c.ply, pv, Score(-INFINITE_SCORE),
                                               Score(INFINITE_SCORE), true);
    EXPECT_EQ(s, c.expected) << c.fen << " at ply " << c.ply;
    EXPECT_EQ(pv.count, 0);
  }
}

TEST_F(Search_Test, MateInTwoFoundAndPrintedOnce) {
  const Board b = fen("k7/8/2K5/8/8/8/8/7R w - - 0 1");
  Move_Vector pv;
  const Score s = search_to(b, 6, pv);
  EXPECT_EQ(s, MATE - 3);
  ASSERT_GE(pv.count, 3);
  // The line ends in mate.
  Board end = b;
  for (unsigned i = 0; i < 3; ++i) {
    ASSERT_TRUE(is_legal(end, pv.move[i]));
    end.apply(pv.move[i]);
  }
  EXPECT_TRUE(end.in_check(end.to_move));
  EXPECT_EQ(end.count_legal_moves(), 0u);
  // Shown once, at the depth it is first found, not again by the deeper
  // iterations that find the same mate.
  EXPECT_EQ(count_lines_with(output, "+Mate 3"), 1) << output;
  const size_t at = output.find(" +Mate 3");
  ASSERT_NE(at, std::string::npos);
  const int first = std::stoi(output.substr(at - 3, 3));
  // One thread needs three plies to see it; with helpers the main thread
  // may take a mate they found from the table at any depth, the last one
  // too (a helper that reached it first).
  if (test_threads() == 1) {
    EXPECT_GT(first, 2) << output;
    EXPECT_EQ(count_depth_lines(output, 6), 0) << output;
  }
  for (int d = first + 1; d <= 6; ++d) EXPECT_EQ(count_depth_lines(output, d), 0) << output;
}

TEST_F(Search_Test, SearchMatesOnTheBoardRatherThanMaterial) {
  // Qxf7 mates; the bishop on the long diagonal is bait.
  const Board b = fen("r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4");
  Move_Vector pv;
  EXPECT_EQ(search_to(b, 3, pv), MATE - 1);
  EXPECT_EQ(b.to_calg(pv.move[0]), "h5f7");
}

TEST_F(Search_Test, LostSideTakesTheRepetitionOfTheGameRecord) {
  // White is a queen and a rook down.  The position after Kg1 was reached
  // before in the game, so going there again is scored as a draw.
  const Board b = fen("3qr2k/8/8/8/8/8/8/7K w - - 10 60");
  engine->rt.rt_push(after(b, "h1g1"));
  Move_Vector pv;
  EXPECT_EQ(search_to(b, 4, pv), 0);
  EXPECT_EQ(b.to_calg(pv.move[0]), "h1g1");
  EXPECT_EQ(engine->rt.rt_count(after(b, "h1g1")), 1);  // the map is as it was
}

TEST_F(Search_Test, LostSideReachesTheFiftyMoveDraw) {
  // Black to move is far behind, but every black move leads to clock 100.
  Move_Vector pv;
  EXPECT_EQ(search_to(fen("k7/8/8/8/8/8/8/3QQ1K1 b - - 99 120"), 3, pv), 0);
  // Further from the limit the queens win.
  engine->reset();
  EXPECT_LT(search_to(fen("k7/8/8/8/8/8/8/3QQ1K1 b - - 90 120"), 3, pv), -500);
}

TEST_F(Search_Test, PositionOnTheCurrentLineIsADraw) {
  // Pushed once (the game) and once more by the node itself: a repetition.
  const Board b = fen("3qr2k/8/8/8/8/8/8/7K w - - 10 60");
  engine->rt.rt_push(b);
  Move_Vector pv;
  EXPECT_EQ(engine->search_with_memory(b, 3, 1, pv, -500, 500, true), 0);
  EXPECT_EQ(pv.count, 0);
  EXPECT_EQ(engine->rt.rt_count(b), 1);
}

TEST_F(Search_Test, PruningAtTheFrontier) {
  // White is a rook down: at depth 1 the quiet moves cannot reach alpha and
  // are skipped, unless White is in check.
  struct Case {
    const char* fen;
    bool pruned;
  } cases[] = {
      {"4k3/8/8/8/8/8/4P3/r3K3 b - - 0 1", false},    // (black to move: ahead)
      {"4k3/4p3/8/8/8/8/4P3/4K2r w - - 0 1", false},  // white in check
      {"4k2r/4p3/8/8/8/8/4P3/3K4 w - - 0 1", true},
  };
  for (const Case& c : cases) {
    engine->reset();
    Move_Vector pv;
    engine->search_with_memory(fen(c.fen), 1, 1, pv, 0, 1, true);
    EXPECT_EQ(engine->stats.fut_count > 0, c.pruned) << c.fen;
  }
}

TEST_F(Search_Test, NullMoveNeedsTwelvePieces) {
  struct Case {
    const char* fen;
    bool tried;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true},
      {"4k3/ppppp3/8/8/8/8/PPPP4/4K3 w - - 0 1", false},    // 11 pieces
      {"4k3/ppppp3/8/8/8/8/PPPPP3/4K3 w - - 0 1", true},    // 12 pieces
      {"4k3/ppppp3/8/8/8/8/PPPPP3/4K2r w - - 0 1", false},  // in check
  };
  for (const Case& c : cases) {
    engine->reset();
    Move_Vector pv;
    // A window far below the position's value: the null move fails high.
    // (At depth 1 the children are quiescence nodes, which try none.)
    engine->search_with_memory(fen(c.fen), 1, 1, pv, -3001, -3000, true);
    EXPECT_EQ(engine->stats.null_count > 0, c.tried) << c.fen;
  }
}

TEST_F(Search_Test, QuiescenceSkipsLosingCaptures) {
  struct Case {
    const char* fen;
    uint64_t qnodes;  // the node itself plus the captures searched
  } cases[] = {
      {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", 1},   // Qxd5 loses the queen
      {"4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", 2},     // Qxd5 wins a pawn
      {"4k3/2p5/8/3pP3/8/8/8/4K3 w - d6 0 1", 3},  // en passant, and its recapture
  };
  for (const Case& c : cases) {
    engine->reset();
    engine->quiesce(fen(c.fen), -30000, 30000);
    EXPECT_EQ(engine->qnodes, c.qnodes) << c.fen;
  }
}

// ---------------------------------------------------------------------------
// Repetition map

TEST_F(Search_Test, RepetitionCountsOfAGame) {
  Board b = Board::startpos();
  const Board start = b;
  Board after_nf3;
  bool seen = false;
  const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3"};
  for (const char* m : moves) {
    b = after(b, m);
    engine->rt.rt_push(b);
    if (!seen) after_nf3 = b;
    seen = true;
  }
  EXPECT_EQ(engine->rt.rt_count(after_nf3), 3);
  EXPECT_TRUE(engine->rt.is_triple_rep(after_nf3));
  EXPECT_EQ(engine->rt.rt_count(start), 2);
  EXPECT_FALSE(engine->rt.is_triple_rep(start));
  // Play goes on: a fourth occurrence is still a repetition.
  engine->rt.rt_push(after_nf3);
  EXPECT_TRUE(engine->rt.is_triple_rep(after_nf3));
  // Popping every occurrence removes the key.
  for (int i = 0; i < 4; ++i) engine->rt.rt_pop(after_nf3);
  EXPECT_EQ(engine->rt.rt_count(after_nf3), 0);
  EXPECT_FALSE(engine->rt.is_triple_rep(after_nf3));
  EXPECT_EQ(engine->rt.counts().count(after_nf3.hash), 0u);
}

TEST_F(Search_Test, RepetitionMapHasNoSizeLimit) {
  Board b;
  for (int i = 0; i < 3000; ++i) {
    b.hash = hash_t(i) * 0x9E3779B97F4A7C15ULL + 1;
    engine->rt.rt_push(b);
  }
  EXPECT_EQ(engine->rt.counts().size(), 3000u);
  EXPECT_EQ(engine->rt.rt_count(b), 1);
}

TEST_F(Search_Test, MapUnchangedAfterAnAbortedSearch) {
  // Mode EXACT without a time: the deadline has passed before the search
  // starts, so the first periodic check abandons it deep inside the tree.
  Board b = Board::startpos();
  for (const char* m : {"e2e4", "e7e5", "g1f3", "b8c6"}) {
    b = after(b, m);
    engine->rt.rt_push(b);
  }
  engine->rt.rt_push(b);
  const Repetition_Map before = engine->rt.counts();
  Move_Vector pv;
  testing::internal::CaptureStdout();
  engine->compute_pv(b, 256, pv);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(engine->interrupted);
  EXPECT_TRUE(engine->rt.counts() == before);
  ASSERT_GT(pv.count, 0);
  EXPECT_TRUE(is_legal(b, pv.move[0]));
}

// ---------------------------------------------------------------------------
// Transposition table

TEST_F(Search_Test, MateScoresAreStoredRelativeToTheNode) {
  const Board b = fen("k7/8/2K5/8/8/8/8/7R w - - 0 1");
  const Move m = find_move(b, "c6b6");
  Move_Vector pv;
  pv.push(m);
  struct Case {
    int score, stored, read_at_7;
  } cases[] = {
      {MATE - 5, MATE - 2, MATE - 9},
      {5 - MATE, 2 - MATE, 9 - MATE},
      {120, 120, 120},
  };
  for (const Case& c : cases) {
    engine->tt_update(b, 4, 3, pv, Score(c.score), -30000, 30000);
    const TT_Entry e = engine->tt_entry(b.hash);
    EXPECT_EQ(e.score, c.stored);
    EXPECT_EQ(e.bound, EXACT_BOUND);
    // A probe at ply 7 ends the node with the converted score and the move.
    Move_Vector probe_pv;
    const Score s = engine->search_with_memory(b, 2, 7, probe_pv, -30000, 30000, true);
    EXPECT_EQ(s, c.read_at_7);
    ASSERT_EQ(probe_pv.count, 1);
    EXPECT_EQ(probe_pv.move[0], m);
  }
}

TEST_F(Search_Test, ResultWithoutAMoveOnlyFillsAnEmptySlot) {
  const Board b = Board::startpos();
  const Move_Vector empty;
  engine->tt_update(b, 3, 0, empty, -50, -20, 40);
  TT_Entry e = engine->tt_entry(b.hash);
  EXPECT_EQ(e.key, b.hash);
  EXPECT_EQ(e.bound, UPPER_BOUND);
  EXPECT_EQ(e.move, NULL_MOVE);
  EXPECT_EQ(engine->stats.tt_stores, 1u);
  // The used slot keeps its entry when another empty result arrives.
  engine->tt_update(b, 5, 0, empty, 10, -20, 40);
  e = engine->tt_entry(b.hash);
  EXPECT_EQ(e.depth, 3);
  EXPECT_EQ(e.score, -50);
  EXPECT_EQ(engine->stats.tt_stores, 1u);
  // A result with a move replaces it; another position in the slot counts a
  // collision, the same position again none.
  Move_Vector pv;
  pv.push(find_move(b, "e2e4"));
  engine->tt_update(b, 4, 0, pv, 60, -20, 40);
  EXPECT_EQ(engine->tt_entry(b.hash).bound, LOWER_BOUND);
  EXPECT_EQ(engine->stats.tt_collisions, 0u);
  e = engine->tt_entry(b.hash);
  e.key ^= uint64_t(1) << 63;  // another position in the same slot
  engine->tt->write(e);
  engine->tt_update(b, 4, 0, pv, 10, -20, 40);
  EXPECT_EQ(engine->tt_entry(b.hash).bound, EXACT_BOUND);
  EXPECT_EQ(engine->stats.tt_collisions, 1u);
}

TEST_F(Search_Test, DrawWithoutMoveIsStoredAndReusedWithEmptyPv) {
  // Mated, but the fifty-move rule comes first.
  const Board b = fen("7k/6Q1/6K1/8/8/8/8/8 b - - 100 80");
  Move_Vector pv;
  EXPECT_EQ(engine->search_with_memory(b, 3, 2, pv, -10, 10, true), 0);
  const TT_Entry e = engine->tt_entry(b.hash);
  EXPECT_EQ(e.key, b.hash);
  EXPECT_EQ(e.bound, EXACT_BOUND);
  EXPECT_EQ(e.move, NULL_MOVE);
  // A clock of 90 or more: the entry is a hit but not used.
  const uint64_t hits = engine->stats.tt_hits;
  EXPECT_EQ(engine->search_with_memory(b, 3, 2, pv, -10, 10, true), 0);
  EXPECT_EQ(engine->stats.tt_hits, hits + 1);
  // The same position with a fresh clock (the clock is not in the hash)
  // takes the stored draw: score 0 and an empty line.
  const Board fresh = fen("7k/6Q1/6K1/8/8/8/8/8 b - - 0 80");
  ASSERT_EQ(fresh.hash, b.hash);
  EXPECT_EQ(engine->search_with_memory(fresh, 3, 2, pv, -10, 10, true), 0);
  EXPECT_EQ(pv.count, 0);
  engine->tt_clear();
  EXPECT_EQ(engine->search_with_memory(fresh, 3, 2, pv, -30000, 30000, true), 2 - MATE);
}

TEST_F(Search_Test, EntryIgnoredForPositionsInTheMap) {
  const Board b = Board::startpos();
  Move_Vector pv;
  pv.push(find_move(b, "e2e4"));
  engine->tt_update(b, 20, 1, pv, 777, -30000, 30000);
  Move_Vector out;
  EXPECT_EQ(engine->search_with_memory(b, 1, 1, out, -30000, 30000, true), 777);
  engine->rt.rt_push(b);
  out.clear();
  EXPECT_NE(engine->search_with_memory(b, 1, 1, out, -30000, 30000, true), 777);
}

TEST_F(Search_Test, DeepDepthsAreClampedIntoTheEntry) {
  const Board b = Board::startpos();
  Move_Vector pv;
  pv.push(find_move(b, "d2d4"));
  engine->tt_update(b, 300, 0, pv, 5, -30000, 30000);
  EXPECT_EQ(engine->tt_entry(b.hash).depth, 127);
  engine->tt_update(b, -140, 0, pv, 5, -30000, 30000);
  EXPECT_EQ(engine->tt_entry(b.hash).depth, -128);
  // Deep history weights stay finite and ordered.
  engine->ordering.update_history(250, 0, pv.move[0], 5);
  engine->ordering.update_history(40, 0, pv.move[0], MATE - 3);
  EXPECT_GT(engine->ordering.history_max, 0u);
  EXPECT_GT(engine->ordering.mate_history_max, 0u);
}

// ---------------------------------------------------------------------------
// Exchange evaluation and ordering

TEST_F(Search_Test, ExchangeValues) {
  struct Case {
    const char* fen;
    const char* move;
    int see;
  } cases[] = {
      {"4k3/8/2p5/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", 975 - 100},    // pawn takes defended queen
      {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 100 - 975},     // queen takes defended pawn
      {"4k3/8/8/3n4/8/8/8/3RK3 w - - 0 1", "d1d5", 325},             // undefended knight
      {"4k3/3r4/8/3n4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 325},         // x-ray: RxN RxR RxR
      {"3rk3/3r4/8/3n4/8/8/3R4/3QK3 w - - 0 1", "d2d5", 325 - 500},  // defenders outnumber
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},            // en passant
      {"4k3/2p5/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0},            // en passant, retaken
  };
  for (const Case& c : cases) {
    Board b = fen(c.fen);
    const Move m = find_move(b, c.move);
    EXPECT_EQ(Move_Ordering::see_inner(b, m), c.see) << c.fen << " " << c.move;
  }
}

TEST_F(Search_Test, OrderingScoresOfCaptures) {
  // The winning capture comes first, the losing queen capture last.
  const Board b = fen("4k3/8/2p5/3q4/4P3/8/8/3QK3 w - - 0 1");
  Move_Vector moves;
  b.gen_moves(moves);
  engine->order_moves(b, 0, moves);
  EXPECT_EQ(b.to_calg(moves.move[0]), "e4d5");
  // When both capture the piece that has just moved, the exchange values
  // still decide between them.
  engine->line_moves[0] = Move(Coord(51), Coord(35), BLACK, QUEEN);
  Move_Vector at_ply1;
  b.gen_moves(at_ply1);
  engine->order_moves(b, 1, at_ply1);
  EXPECT_EQ(b.to_calg(at_ply1.move[0]), "e4d5");
}

TEST_F(Search_Test, OrderingPutsCastlingFirstOfTheQuietMoves) {
  // The castling bonus, in orthodox chess (the king's two-square step) and
  // in Chess960 (the king onto its own rook).
  struct Case {
    bool chess960;
    const char* fen;
  };
  for (const Case& c : {Case{false, "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1"},
                        Case{true, "4k3/8/8/8/8/8/8/1R3KR1 w GB - 0 1"}}) {
    chess960 = c.chess960;
    const Board b = Board::from_fen_checked(tokenize(c.fen), false);
    Move_Vector moves;
    b.gen_moves(moves);
    engine->order_moves(b, 0, moves);
    chess960 = false;
    EXPECT_TRUE(b.is_castling(moves.move[0])) << c.fen << ": " << b.to_calg(moves.move[0]);
    EXPECT_TRUE(b.is_castling(moves.move[1])) << c.fen << ": " << b.to_calg(moves.move[1]);
  }
}

TEST_F(Search_Test, OrderingTiesKeepGenerationOrder) {
  const Board b = Board::startpos();
  Move_Vector generated, ordered;
  b.gen_moves(generated);
  b.gen_moves(ordered);
  engine->order_moves(b, 0, ordered);
  ASSERT_EQ(generated.count, ordered.count);
  for (unsigned i = 0; i < generated.count; ++i) EXPECT_EQ(generated.move[i], ordered.move[i]);
  // A killer jumps to the front; the others stay in their order.
  const Move killer = generated.move[7];
  engine->ordering.collect_fail_high(0, killer, 30, 3);
  b.gen_moves(ordered = Move_Vector());
  engine->order_moves(b, 0, ordered);
  EXPECT_EQ(ordered.move[0], killer);
  unsigned j = 1;
  for (unsigned i = 0; i < generated.count; ++i) {
    if (generated.move[i] == killer) continue;
    EXPECT_EQ(ordered.move[j++], generated.move[i]);
  }
}

// The sort against std::stable_sort on lists of every length with scores
// that tie often, on both sides of 0, up to the ordering's extremes.  The
// moves are distinct words, so that any move out of place shows.
// The history scores' quotient against the 64-bit division it replaces:
// divisors and dividends around the powers of two, the ends of 32 and 64
// bits, multiples of the divisor and their neighbours, and random operands
// of every size.
TEST(Ordering, HistoryQuotientEqualsTheDivision) {
  std::mt19937_64 random(77);
  std::vector<uint64_t> divisors = {1, 2, 3, 7, 10, 100, 999, 4095, 4096, 4097};
  for (int e = 20; e < 64; e += 4) {
    const uint64_t p = uint64_t(1) << e;
    divisors.insert(divisors.end(), {p - 1, p, p + 1});
  }
  divisors.insert(divisors.end(), {UINT32_MAX, uint64_t(UINT32_MAX) + 1, UINT64_MAX});
  for (int k = 0; k < 300; ++k) divisors.push_back((random() >> (random() % 64)) | 1);
  for (const uint64_t d : divisors) {
    std::vector<uint64_t> dividends = {0, 1, d - 1, d, d + 1, 2 * d - 1, 2 * d, 100 * d - 1,
                                       100 * d, 100 * d + 1, UINT32_MAX,
                                       uint64_t(UINT32_MAX) + 1, UINT64_MAX};
    for (int k = 0; k < 300; ++k) {
      const uint64_t h = random() >> (random() % 64);
      dividends.insert(dividends.end(), {h, h * 100, h * 500, (h % d) * 100, h % (2 * d)});
    }
    for (const uint64_t n : dividends) ASSERT_EQ(history_quotient(n, d), n / d) << n << " / " << d;
  }
}

TEST(Ordering, SortEqualsTheStableSort) {
  std::mt19937 random(12345);
  const int pool[] = {0, 0, 0, 1, 2, 99, 100, -1, -5, -875, 5000, 9999, 24999, 25000,
                      50000, 50900, 100000, 124999, 125000, 150000, -30000, (1 << 23) - 1,
                      -(1 << 23)};
  for (unsigned n = 0; n <= 255; ++n) {
    for (int round = 0; round < 8; ++round) {
      Move_Vector moves;
      int scores[256];
      std::vector<std::pair<int, Move>> expected;
      for (unsigned i = 0; i < n; ++i) {
        const Move m(Coord(i % 64), Coord((i / 64 + i * 7) % 64), i % 3 == 0 ? WHITE : BLACK,
                     Kind(i % 6), i % 5 == 0 ? Kind((i / 5) % 6) : NULL_KIND,
                     i % 64 == 13 ? QUEEN : NULL_KIND, i % 11 == 0);
        moves.push(m);
        scores[i] = round % 2 ? pool[random() % (sizeof pool / sizeof pool[0])]
                              : int(random() % 7) - 3;
        expected.emplace_back(scores[i], m);
      }
      std::stable_sort(expected.begin(), expected.end(),
                       [](const std::pair<int, Move>& x, const std::pair<int, Move>& y) {
                         return x.first > y.first;
                       });
      sort_by_score(moves, scores);
      ASSERT_EQ(moves.count, n);
      for (unsigned i = 0; i < n; ++i)
        ASSERT_EQ(moves.move[i].word(), expected[i].second.word()) << "n " << n << " at " << i;
    }
  }
}

namespace {

// The ordering's scores worked out in full for every move, sorted by the
// standard library's stable sort: what order_moves must give.
std::vector<uint32_t> full_order(Search_Engine& e, const Board& b, int ply,
                                 const Move_Vector& moves) {
  const Move hash_move = e.tt_move(b);
  const Move previous = ply >= 1 ? e.line_moves[ply - 1] : NULL_MOVE;
  std::vector<std::pair<int, uint32_t>> scored;
  for (unsigned i = 0; i < moves.count; ++i) {
    const Move m = moves.move[i];
    int s = 0;
    if (m == hash_move && hash_move != NULL_MOVE) {
      s = 150000;
    } else if (m == e.ordering.mate_killers[ply]) {
      s = 125000;
    } else if (ply >= 2 && m == e.ordering.mate_killers[ply - 2]) {
      s = 124999;
    } else if (m.is_capture() && ply >= 1 && m.to == previous.to) {
      s = Move_Ordering::see(b, m) + 50000;
    } else if (m.is_capture() && Move_Ordering::see(b, m) >= 0) {
      s = Move_Ordering::see(b, m) > 0 ? Move_Ordering::see(b, m) + 100000 : 50000;
    } else if (!m.is_capture() && m.promote == QUEEN) {
      s = 75000;
    } else {
      s = m.is_capture() ? Move_Ordering::see(b, m) : 0;
      if (m == e.ordering.killers[ply])
        s += 25000;
      else if (ply >= 2 && m == e.ordering.killers[ply - 2])
        s += 24999;
      else if (m == e.ordering.killers2[ply])
        s += 10000;
      else if (ply >= 2 && m == e.ordering.killers2[ply - 2])
        s += 9999;
      else if (m.kind == KING && ((m.from == 4 && (m.to == 6 || m.to == 2)) ||
                                  (m.from == 60 && (m.to == 62 || m.to == 58))))
        s += 5000;
      else {
        const uint64_t mh = e.ordering.mate_history[m.from][m.to], h = e.ordering.history[m.from][m.to];
        if (e.ordering.mate_history_max && mh) s += int(mh * 500 / e.ordering.mate_history_max);
        if (e.ordering.history_max && h) s += int(h * 100 / e.ordering.history_max);
      }
    }
    scored.emplace_back(s, m.word());
  }
  std::stable_sort(scored.begin(), scored.end(),
                   [](const std::pair<int, uint32_t>& x, const std::pair<int, uint32_t>& y) {
                     return x.first > y.first;
                   });
  std::vector<uint32_t> order;
  for (const auto& p : scored) order.push_back(p.second);
  return order;
}

// The suite's positions and their children.
std::vector<Board> suite_positions() {
  std::vector<Board> boards;
  std::ifstream suite(std::string(TREVLIN_TEST_DATA) + "/perftsuite.epd");
  for (std::string line; std::getline(suite, line);) {
    const Board root = Board::from_fen_checked(tokenize(line.substr(0, line.find(';'))), true);
    boards.push_back(root);
    const Move_Vector first(root);
    for (unsigned i = 0; i < first.count; ++i) {
      Board child = root;
      if (child.apply(first.move[i])) boards.push_back(child);
    }
  }
  return boards;
}

// Clears the ordering tables and draws a node's ply (0 to 5) and, up to
// it, killers, mate killers and the moves played, from the node's own moves
// (so that they match often): none one time in `none_in`, a mate killer one
// time in `mate_killer_in`.
int draw_node_tables(Search_Engine& e, std::mt19937& random, const Move_Vector& moves,
                     unsigned none_in, unsigned mate_killer_in) {
  const auto any = [&]() {
    return random() % none_in == 0 ? NULL_MOVE : moves.move[random() % moves.count];
  };
  const int ply = int(random() % 6);
  e.ordering.clear_ordering_tables();
  for (int p = 0; p <= ply; ++p) {
    e.ordering.killers[p] = any();
    e.ordering.killers2[p] = any();
    const bool mate = mate_killer_in == 1 || random() % mate_killer_in == 0;
    e.ordering.mate_killers[p] = mate ? any() : NULL_MOVE;
    e.line_moves[p] = any();
  }
  return ply;
}

}  // namespace

// order_moves against the full scoring on the suite's positions and their
// children, with the killer slots, the previous move and the table's move
// drawn from the position's own moves (so that they match often), and
// history entries of every size.
TEST(Ordering, ShortcutsGiveTheOrderOfTheFullScoring) {
  std::unique_ptr<Search_Engine> engine(new Search_Engine());
  Search_Engine& e = *engine;
  std::mt19937 random(2024);
  unsigned compared = 0;
  for (const Board& b : suite_positions()) {
    const Move_Vector generated(b);
    if (generated.count == 0) continue;
    const int ply = draw_node_tables(e, random, generated, 4, 1);
    for (int k = 0; k < 200; ++k) {
      const Move m = generated.move[random() % generated.count];
      e.ordering.history[m.from][m.to] = random() % 3 ? random() % 1000 : uint64_t(random()) << 30;
      if (random() % 8 == 0) e.ordering.mate_history[m.from][m.to] = random() % 100;
    }
    for (const auto& row : e.ordering.history)
      for (uint64_t h : row) e.ordering.history_max = std::max(e.ordering.history_max, h);
    for (const auto& row : e.ordering.mate_history)
      for (uint64_t h : row) e.ordering.mate_history_max = std::max(e.ordering.mate_history_max, h);
    e.tt_store_root(b, random() % 2 ? generated.move[random() % generated.count] : NULL_MOVE, 0, 1);
    Move_Vector ordered = generated;
    e.order_moves(b, ply, ordered);
    const std::vector<uint32_t> expected = full_order(e, b, ply, generated);
    ASSERT_EQ(ordered.count, expected.size());
    for (unsigned i = 0; i < ordered.count; ++i)
      ASSERT_EQ(ordered.move[i].word(), expected[i]) << b.to_fen() << " ply " << ply << " at " << i;
    ++compared;
  }
  EXPECT_GT(compared, 1000u);
}

// The main search's lazy order against order_moves taken when the node
// began: the first move at once, the others after the history has changed
// under it (as the first move's search changes it), on the suite's
// positions and their children with tables drawn as above.
TEST(Ordering, LazyOrderIsTheOrderOfTheNodesStart) {
  std::unique_ptr<Search_Engine> engine(new Search_Engine());
  Search_Engine& e = *engine;
  std::mt19937 random(77);
  unsigned compared = 0, first_cut = 0;
  std::unique_ptr<Search_Order> order(new Search_Order());
  for (const Board& b : suite_positions()) {
    const Move_Vector generated(b);
    if (generated.count == 0) continue;
    const int ply = draw_node_tables(e, random, generated, 3, 4);
    for (int k = 0; k < 100; ++k) {
      const Move m = generated.move[random() % generated.count];
      e.ordering.update_history(int(random() % 12), ply, m, random() % 10 ? 0 : MATE - 3);
    }
    const Move hash_move = random() % 2 ? generated.move[random() % generated.count] : NULL_MOVE;
    e.tt_store_root(b, hash_move, 0, 1);
    Move_Vector expected = generated;
    e.order_moves(b, ply, expected);
    Move_Vector lazy = generated;
    const Move previous = ply >= 1 ? e.line_moves[ply - 1] : NULL_MOVE;
    order->start(e.ordering, b, ply, lazy, e.tt_move(b), previous);
    ASSERT_EQ(lazy.move[0].word(), expected.move[0].word()) << b.to_fen() << " ply " << ply;
    if (random() % 4 == 0) {
      // The first move cut off: the others are never put in order.
      order->close();
      ++first_cut;
      continue;
    }
    // The first move's search: the history changes, sometimes for the
    // moves of this very list.
    for (int k = int(random() % 300); k > 0; --k) {
      const Move m = random() % 2 ? generated.move[random() % generated.count] : generated.move[0];
      e.ordering.update_history(int(random() % 20), ply + 1 + int(random() % 4), m,
                                random() % 8 ? 0 : MATE - 5);
    }
    order->finish();
    order->close();
    ASSERT_EQ(lazy.count, expected.count);
    for (unsigned i = 0; i < lazy.count; ++i)
      ASSERT_EQ(lazy.move[i].word(), expected.move[i].word())
          << b.to_fen() << " ply " << ply << " at " << i;
    ++compared;
  }
  EXPECT_GT(compared, 1000u);
  EXPECT_GT(first_cut, 200u);
}

// Nodes that wait inside each other, and more history changes than the
// record of changes holds (every waiting node then takes its scores at
// once): each still gets the order of its own start.
TEST(Ordering, LazyOrdersNestedAndOverflowingKeepTheirStarts) {
  std::unique_ptr<Search_Engine> engine(new Search_Engine());
  Search_Engine& e = *engine;
  std::mt19937 random(5);
  // A line of a game: each position's first move leads to the next.
  const char* line[] = {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6"};
  std::vector<Board> boards{Board::startpos()};
  for (const char* text : line) {
    Board next = boards.back();
    ASSERT_TRUE(next.apply(find_move(next, text)));
    boards.push_back(next);
  }
  for (int overflow = 0; overflow < 2; ++overflow) {
    e.ordering.clear_ordering_tables();
    const int depth = int(boards.size()) - 1;
    std::vector<std::unique_ptr<Search_Order>> orders;
    std::vector<Move_Vector> lists(depth), expected(depth);
    for (int ply = 0; ply < depth; ++ply) {
      const Board& b = boards[ply];
      for (int k = 0; k < 50; ++k) {
        const Move_Vector here(b);
        e.ordering.update_history(int(random() % 10), ply, here.move[random() % here.count], 0);
      }
      // The table names the move that leads down the line.
      const Move down = find_move(b, line[ply]);
      e.tt_store_root(b, down, 0, 1);
      e.line_moves[ply] = down;
      expected[ply] = Move_Vector(b);
      e.order_moves(b, ply, expected[ply]);
      lists[ply] = Move_Vector(b);
      orders.emplace_back(new Search_Order());
      orders.back()->start(e.ordering, b, ply, lists[ply], e.tt_move(b),
                           ply >= 1 ? e.line_moves[ply - 1] : NULL_MOVE);
      ASSERT_EQ(lists[ply].move[0].word(), down.word());
    }
    // Under the deepest node: a few changes, or more than are kept.
    const int changes = overflow ? 10000 : 200;
    for (int k = 0; k < changes; ++k) {
      const Board& b = boards[random() % boards.size()];
      const Move_Vector here(b);
      e.ordering.update_history(int(random() % 25), depth, here.move[random() % here.count],
                                random() % 5 ? 0 : MATE - 7);
    }
    for (int ply = depth - 1; ply >= 0; --ply) {
      orders[ply]->finish();
      orders[ply]->close();
      for (unsigned i = 0; i < lists[ply].count; ++i)
        ASSERT_EQ(lists[ply].move[i].word(), expected[ply].move[i].word())
            << "ply " << ply << " at " << i << (overflow ? " (overflow)" : "");
      // The node's later moves change the history too before the node
      // above goes on.
      const Move_Vector here(boards[ply]);
      e.ordering.update_history(3, ply, here.move[0], 0);
    }
  }
}

TEST_F(Search_Test, KillerUpdates) {
  const Board b = Board::startpos();
  const Move a = find_move(b, "e2e4"), c = find_move(b, "d2d4");
  engine->ordering.collect_fail_high(5, a, 40, 0);  // first move of the list: nothing
  EXPECT_EQ(engine->ordering.killers[5], NULL_MOVE);
  engine->ordering.collect_fail_high(5, a, 40, 2);
  engine->ordering.collect_fail_high(5, c, 40, 2);
  EXPECT_EQ(engine->ordering.killers[5], c);
  EXPECT_EQ(engine->ordering.killers2[5], a);
  engine->ordering.collect_fail_high(5, c, 40, 2);  // already the killer: unchanged
  EXPECT_EQ(engine->ordering.killers2[5], a);
  // A winning mate cutoff goes to the mate killer first, then, once it is
  // there, through to the quiet killers.
  engine->ordering.collect_fail_high(6, a, MATE - 5, 1);
  EXPECT_EQ(engine->ordering.mate_killers[6], a);
  EXPECT_EQ(engine->ordering.killers[6], NULL_MOVE);
  engine->ordering.collect_fail_high(6, a, MATE - 5, 1);
  EXPECT_EQ(engine->ordering.killers[6], a);
}

// ---------------------------------------------------------------------------
// Time control

TEST_F(Search_Test, TimeAllocation) {
  struct Case {
    int moves, time_ms, inc, remaining;
    int64_t expected;
  } cases[] = {
      {40, 300000, 0, 300000, 6666},  // (300000 - 1) / (40 + 5)
      {0, 120000, 12, 120000, 4799},  // (120000 - 1) / 25, increment ignored
      {0, 120000, 12, 0, 0},          // flag about to fall
      {40, 300000, 0, -1, 6666},      // no clock reading: the control's time
      {0, 0, 5, -1, 1000},            // nothing to go by: a second
  };
  for (const Case& c : cases) {
    engine->reset();
    engine->clock.set_level(c.moves, c.time_ms, c.inc);
    engine->clock.set_time_remaining(c.remaining);
    testing::internal::CaptureStderr();
    engine->new_deadline();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(engine->clock.time_allocated, c.expected) << c.moves << " " << c.time_ms;
    EXPECT_EQ(engine->clock.deadline, engine->clock.search_start + c.expected);
    if (c.moves > 0) {
      EXPECT_NE(err.find("moves_remaining: 40\ntime allocated: 6666\n"), std::string::npos) << err;
    }
  }
  // A time per move keeps a margin of a tenth, 50 ms at most, for writing
  // the move before the interface's flag falls.
  engine->clock.set_fixed_time(5000);
  engine->new_deadline();
  EXPECT_EQ(engine->clock.time_allocated, 4950);
  engine->clock.set_fixed_time(200);
  engine->new_deadline();
  EXPECT_EQ(engine->clock.time_allocated, 180);
  engine->reset();  // EXACT without a time: the deadline is already past
  engine->new_deadline();
  EXPECT_EQ(engine->clock.deadline, engine->clock.search_start - 1);
}

TEST_F(Search_Test, EveryTimeModeReturnsALegalMove) {
  const Board b = fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  struct Setup {
    const char* name;
    void (*apply)(Search_Engine&);
  } setups[] = {
      {"exact, no time", [](Search_Engine&) {}},
      {"exact, 30 ms", [](Search_Engine& e) { e.clock.set_fixed_time(30); }},
      {"exact, 0 ms", [](Search_Engine& e) { e.clock.set_fixed_time(0); }},
      {"conventional", [](Search_Engine& e) { e.clock.set_level(40, 2000, 0); }},
      {"conventional, flag",
       [](Search_Engine& e) {
         e.clock.set_level(40, 2000, 0);
         e.clock.set_time_remaining(0);
       }},
      {"ics, no clock", [](Search_Engine& e) { e.clock.set_level(0, 0, 2); }},
      {"ics", [](Search_Engine& e) { e.clock.set_level(0, 1000, 2); }},
      {"unlimited, depth 3",
       [](Search_Engine& e) {
         e.clock.mode = UNLIMITED;
         e.clock.set_fixed_depth(3);
       }},
  };
  for (const Setup& s : setups) {
    engine->reset();
    s.apply(*engine);
    Move_Vector pv;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    engine->compute_pv(b, 256, pv);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    ASSERT_GT(pv.count, 0) << s.name;
    EXPECT_TRUE(is_legal(b, pv.move[0])) << s.name;
    // The whole displayed line is playable.
    Board line = b;
    for (unsigned i = 0; i < pv.count; ++i) {
      ASSERT_TRUE(is_legal(line, pv.move[i])) << s.name << " move " << i;
      line.apply(pv.move[i]);
    }
  }
}

TEST_F(Search_Test, PendingInputEndsTheSearchWithoutBeingRead) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int saved = dup(STDIN_FILENO);
  ASSERT_EQ(write(fds[1], "force\n", 6), 6);
  dup2(fds[0], STDIN_FILENO);
  Session::search_polls_input = true;
  engine->clock.mode = UNLIMITED;  // only the input can stop it
  const Board b = Board::startpos();
  Move_Vector pv;
  testing::internal::CaptureStdout();
  engine->compute_pv(b, 256, pv);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(engine->interrupted);
  ASSERT_GT(pv.count, 0);
  EXPECT_TRUE(is_legal(b, pv.move[0]));
  char buf[16] = {};
  EXPECT_EQ(read(STDIN_FILENO, buf, sizeof buf), 6);
  EXPECT_STREQ(buf, "force\n");
  dup2(saved, STDIN_FILENO);
  close(saved);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(Search_Test, FixedDepthLimitsTheIterations) {
  Move_Vector pv;
  search_to(Board::startpos(), 4, pv);
  EXPECT_EQ(count_depth_lines(output, 4), 1) << output;
  EXPECT_EQ(count_depth_lines(output, 5), 0) << output;
  // With helper threads (TREVLIN_TEST_THREADS) the main thread may take the
  // last depth over from a helper that finished it first, and then searched
  // no node of its own there.
  if (!engine->stats.deepest_taken_over) {
    EXPECT_GT(engine->stats.nodes_by_depth[4], 0u);
  }
  EXPECT_EQ(engine->stats.nodes_by_depth[5], 0u);
}

TEST_F(Search_Test, PonderHitPlaysThePonderLine) {
  const Board b = fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  engine->clock.mode = UNLIMITED;
  engine->clock.set_fixed_depth(3);
  testing::internal::CaptureStdout();
  engine->ponder(b);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(engine->clock.mode, UNLIMITED);
  ASSERT_GT(engine->ponder_pv.count, 0);
  engine->clock.set_fixed_time(0);  // any ponder time covers the allotment
  Move_Vector pv;
  testing::internal::CaptureStdout();
  engine->compute_pv(b, 256, pv);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("ponder hit: ", 0), 0u) << out;
  EXPECT_EQ(pv.move[0], engine->ponder_pv.move[0]);
  // Another position gets a search of its own.
  testing::internal::CaptureStdout();
  engine->compute_pv(after(b, "f1c4"), 256, pv);
  EXPECT_EQ(testing::internal::GetCapturedStdout().find("ponder hit"), std::string::npos);
}

TEST_F(Search_Test, DeepestPliesStayInsideThePerPlyTables) {
  // Lines reaching the last ply of the tables end in the quiescence search.
  const Board b = fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  for (int ply : {250, 254, 255, 300}) {
    Move_Vector pv;
    const Score s = engine->search_with_memory(b, 6, ply, pv, -30000, 30000, true);
    EXPECT_GT(s, -1000) << ply;
    EXPECT_LT(s, 1000) << ply;
  }
}

TEST_F(Search_Test, NoLegalMoveGivesAnEmptyLine) {
  Move_Vector pv;
  EXPECT_EQ(search_to(fen("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"), 3, pv), -MATE);
  EXPECT_EQ(pv.count, 0);
  EXPECT_EQ(search_to(fen("7k/8/6QK/8/8/8/8/8 b - - 0 1"), 3, pv), 0);
  EXPECT_EQ(pv.count, 0);
  // A board without a king of each colour is no position to search.
  EXPECT_EQ(search_to(fen("7k/8/6Q1/8/8/8/8/8 w - - 0 1"), 3, pv), 0);
  EXPECT_EQ(pv.count, 0);
  engine->ponder(fen("8/8/6QK/8/8/8/8/8 b - - 0 1"));
  EXPECT_EQ(engine->ponder_pv.count, 0);
}

TEST_F(Search_Test, AspirationNeedsARootOutsideTheGameRecord) {
  const Board b = fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  Move_Vector pv;
  search_to(b, 5, pv);
  EXPECT_GT(engine->stats.asp_count, 0u);
  // In a game the root has been recorded: the narrow first try meets a
  // repetition and the full root search decides.
  engine->reset();
  engine->rt.rt_push(b);
  search_to(b, 5, pv);
  EXPECT_EQ(engine->stats.asp_count, 0u);
  EXPECT_TRUE(is_legal(b, pv.move[0]));
}

TEST_F(Search_Test, TablesAgeBetweenSearches) {
  const Board b = Board::startpos();
  const Move a = find_move(b, "e2e4"), c = find_move(b, "d2d4");
  engine->ordering.killers[2] = a;
  engine->ordering.killers2[3] = c;
  engine->ordering.mate_killers[255] = a;
  engine->ordering.history[a.from][a.to] = 64;
  engine->ordering.history_max = 64;
  engine->ordering.age_tables();
  // Two plies have been played since: ply 2 of the last search is ply 0.
  EXPECT_EQ(engine->ordering.killers[0], a);
  EXPECT_EQ(engine->ordering.killers2[1], c);
  EXPECT_EQ(engine->ordering.killers[2], NULL_MOVE);
  EXPECT_EQ(engine->ordering.mate_killers[253], a);
  EXPECT_EQ(engine->ordering.mate_killers[255], NULL_MOVE);
  EXPECT_EQ(engine->ordering.history[a.from][a.to], 16u);
  EXPECT_EQ(engine->ordering.history_max, 16u);
  // With pondering on, a new search starts from clean tables.  (Entries a
  // short search cannot touch: a far ply, a1-h8 in the opening.)
  engine->ordering.killers[202] = a;
  engine->ordering.history[0][63] = engine->ordering.mate_history[0][63] = 64;
  engine->ordering.history_max = engine->ordering.mate_history_max = 64;
  engine->ponder_on = true;
  engine->clock.set_fixed_time(0);
  Move_Vector pv;
  testing::internal::CaptureStdout();
  engine->compute_pv(b, 256, pv);
  testing::internal::GetCapturedStdout();
  engine->ponder_on = false;
  EXPECT_TRUE(engine->ordering.killers[200] == NULL_MOVE);
  EXPECT_EQ(engine->ordering.history[0][63], 0u);
  EXPECT_EQ(engine->ordering.mate_history[0][63], 0u);
  EXPECT_EQ(engine->ordering.mate_history_max, 0u);
}

TEST_F(Search_Test, RootAlreadyRepeatedStillGetsAMove) {
  // Play went on after a threefold repetition (force mode): the search
  // still answers with a legal move.
  const Board b = fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  for (int i = 0; i < 4; ++i) engine->rt.rt_push(b);
  Move_Vector pv;
  search_to(b, 4, pv);
  ASSERT_GT(pv.count, 0);
  EXPECT_TRUE(is_legal(b, pv.move[0]));
  EXPECT_EQ(engine->rt.rt_count(b), 4);
}

// ---------------------------------------------------------------------------
// Thinking output

TEST_F(Search_Test, PostLineFormats) {
  const Board b = Board::startpos();
  const Move_Vector none;
  struct Case {
    int output_mode, depth, score;
    uint64_t nodes, qnodes;
    int64_t ms;
    const char* expected;
  } cases[] = {
      {0, 5, 35, 8123, 20456, 120, "  5      35    0.12      8123     20456   \n"},
      {2, 5, 35, 8123, 20456, 120, "  5      35      12     28579   \n"},
      {0, 3, MATE - 3, 10, 20, 0, "  3 +Mate 3    0.00        10        20   \n"},
      {0, 12, 4 - MATE, 10, 20, 1500, " 12 -Mate 4    1.50        10        20   \n"},
      {0, 1, -250, 1, 0, 9, "  1    -250    0.01         1         0   \n"},
      // The protocol's numbers: mate in 7 moves, mated in 2.
      {2, 7, MATE - 13, 5, 6, 2344, "  7  100007     234        11   \n"},
      {2, 6, 4 - MATE, 5, 6, 2344, "  6 -100002     234        11   \n"},
  };
  for (const Case& c : cases) {
    engine->output.form = Output_Form(c.output_mode);
    std::ostringstream os;
    engine->output.write_post(os, b, c.depth, Score(c.score), none, c.nodes, c.qnodes, c.ms);
    EXPECT_EQ(os.str(), c.expected);
  }
}

TEST_F(Search_Test, PostLineGoesToStandardOutput) {
  // The iteration's own counters and clock; only the time field depends on
  // how long the test takes, so it is checked by its shape.
  const Board b = Board::startpos();
  engine->nodes = 8123;
  engine->qnodes = 20456;
  struct Case {
    int output_mode;
    const char *head, *tail;
  } cases[] = {
      {0, "  5      35", "      8123     20456   \n"},
      {2, "  5      35", "     28579   \n"},
  };
  for (const Case& c : cases) {
    engine->output.form = Output_Form(c.output_mode);
    engine->iteration_start = now_ms();
    testing::internal::CaptureStdout();
    engine->print_post(b, 5, 35, Move_Vector());
    const std::string line = testing::internal::GetCapturedStdout();
    const std::string head = c.head, tail = c.tail;
    ASSERT_EQ(line.size(), head.size() + 8 + tail.size()) << line;
    EXPECT_EQ(line.substr(0, head.size()), head);
    EXPECT_EQ(line.substr(head.size() + 8), tail);
    const std::string time = line.substr(head.size(), 8);
    EXPECT_EQ(time.find_first_not_of(" 0123456789."), std::string::npos) << time;
    EXPECT_EQ(time.find('.') != std::string::npos, c.output_mode == 0) << time;
  }
}

TEST_F(Search_Test, PostLineShowsTheLineInNotation) {
  const Board b = Board::startpos();
  Move_Vector pv;
  pv.push(find_move(b, "e2e4"));
  const Board b2 = after(b, "e2e4");
  pv.push(find_move(b2, "e7e5"));
  std::ostringstream os;
  engine->output.write_post(os, b, 2, 0, pv, 1, 1, 0);
  const std::string expected = "   " + b.to_san(pv.move[0]) + " " + b2.to_san(pv.move[1]) + " \n";
  EXPECT_EQ(os.str().substr(os.str().size() - expected.size()), expected);
}

TEST_F(Search_Test, UciPostLineGoesOnFromTheTable) {
  const Board b = Board::startpos();
  Move_Vector pv;
  pv.push(find_move(b, "g1f3"));
  const auto post = [&](Output_Form form) {
    engine->output.form = form;
    testing::internal::CaptureStdout();
    engine->print_post(b, 3, 35, pv);
    return testing::internal::GetCapturedStdout();
  };
  // A table move that does not fit its position ends the line.
  const Board nf3 = after(b, "g1f3");
  engine->tt_store_root(nf3, find_move(b, "e2e4"), 0, 1);
  EXPECT_NE(post(UCI_OUTPUT).find(" pv g1f3\n"), std::string::npos);
  // The table holds a knights' round trip back to the start position: the
  // table's moves, not the one that comes back to the start.
  const char* trip[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  Board at = b;
  for (const char* m : trip) {
    engine->tt_store_root(at, find_move(at, m), 0, 1);
    at = after(at, m);
  }
  const std::string uci = post(UCI_OUTPUT);
  EXPECT_NE(uci.find(" pv g1f3 g8f6 f3g1\n"), std::string::npos) << uci;
  // The console and XBoard forms print the searched line.
  EXPECT_NE(post(CONSOLE_OUTPUT).find("   Nf3 \n"), std::string::npos);
  EXPECT_NE(post(XBOARD_OUTPUT).find("   Nf3 \n"), std::string::npos);
  // The entry after the first move lost: the line printed last for it.
  engine->tt_store_root(nf3, find_move(b, "e2e4"), 0, 1);
  EXPECT_NE(post(UCI_OUTPUT).find(" pv g1f3 g8f6 f3g1\n"), std::string::npos);
  // Another root has lines of its own.
  pv.clear();
  pv.push(find_move(nf3, "g8f6"));
  engine->output.form = UCI_OUTPUT;
  testing::internal::CaptureStdout();
  engine->print_post(nf3, 3, 35, pv);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(" pv g8f6 f3g1 f6g8\n"), std::string::npos);
}

TEST_F(Search_Test, HeaderAndStatistics) {
  const Board b = Board::startpos();
  struct Case {
    int output_mode;
    const char* header;
  } cases[] = {
      {0, "Ply    Eval    Time     Nodes    QNodes   Principal Variation\n"},
      {2, "Ply    Eval    Time     Nodes   Principal Variation\n"},
  };
  for (const Case& c : cases) {
    engine->output.form = Output_Form(c.output_mode);
    testing::internal::CaptureStdout();
    engine->print_header(b);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), b.to_fen() + "\n" + c.header);
  }
  // Nothing searched yet: every ratio has a zero denominator.
  std::ostringstream os;
  engine->output.write_stats(os, engine->statistics());
  const std::string s = os.str();
  EXPECT_EQ(s.find("nan"), std::string::npos) << s;
  EXPECT_NE(s.find("\npv hist: ?% ?% ?% ?% ?% ?% ?% ?% ?% ?% \n"), std::string::npos) << s;
  EXPECT_NE(s.find("tt hit rate ?%, coll rate ?%, "), std::string::npos) << s;
  EXPECT_NE(s.find("\nnull: 0, ext: 0 rzr: 0, fut: 0, xft: 0, lmr: 0\n"), std::string::npos) << s;
  EXPECT_NE(s.find("\ndlt: 0? knps.\n"), std::string::npos) << s;
  // After a search the ratios are numbers.
  Move_Vector pv;
  search_to(b, 4, pv);
  std::ostringstream after_search;
  engine->output.write_stats(after_search, engine->statistics());
  EXPECT_NE(after_search.str().find("tt hit rate "), std::string::npos);
  EXPECT_EQ(after_search.str().find("tt hit rate ?"), std::string::npos) << after_search.str();
}

TEST_F(Search_Test, ResetRestoresTheConstructedState) {
  Move_Vector pv;
  engine->rt.rt_push(Board::startpos());
  engine->clock.set_level(40, 300000, 0);
  search_to(Board::startpos(), 3, pv);
  engine->reset();
  EXPECT_EQ(engine->clock.mode, EXACT);
  EXPECT_EQ(engine->clock.fixed_depth, -1);
  EXPECT_EQ(engine->clock.moves_remaining, -1);
  EXPECT_TRUE(engine->rt.empty());
  EXPECT_EQ(engine->tt_move(Board::startpos()), NULL_MOVE);
  EXPECT_EQ(engine->ordering.history_max, 0u);
  for (uint64_t i = 0; i < engine->tt->size(); i += 4099) EXPECT_EQ(engine->tt_entry(i).key, 0u);
}

}  // namespace

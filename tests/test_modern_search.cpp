// The Modern search through the engine's driver: a legal move and the
// right mate distance on a table of positions, the draws of the game's
// rules, MultiPV and searchmoves, the table cleared by a change of style,
// and the helper threads.  Then its parts inside the search: the exact
// mate lengths of a suite (and the Classic style's), mates at quiescence
// leaves, mate scores read from the table at another ply than they were
// stored at, the null move's key, and the histories' bound after searches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "board.h"
#include "engine_fixture.h"
#include "modern_search.h"
#include "search.h"
#include "search_params.h"
#include "thread.h"
#include "tt.h"

namespace {

Board fen(const std::string& text) { return Board::from_fen(text, false); }

Board after(Board b, const std::string& calg) {
  b.apply(b.find_legal_move(calg));
  return b;
}

struct Modern_Search_Test : Engine_Fixture {
  void SetUp() override {
    Engine_Fixture::SetUp();
    ASSERT_TRUE(engine->set_thread_count(test_threads()));
    ASSERT_TRUE(engine->set_style(Search_Style::MODERN));
  }
};

}  // namespace

TEST_F(Modern_Search_Test, LegalMoveAndMateDistance) {
  struct Case {
    const char* fen;
    int depth;
    int mate;  // moves to mate (negative: mated); 0: no mate expected
  } cases[] = {
      {"k7/8/1K6/8/8/8/8/6R1 w - - 0 1", 8, 1},
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 8, 1},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 8, 1},
      {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 12, 2},
      {"8/8/8/8/8/1k6/3Q4/1K6 w - - 0 1", 22, 3},
      {"2k5/8/1K6/8/8/8/8/3R4 b - - 0 1", 12, -1},
      {"k7/8/2K5/8/8/8/8/7R b - - 0 1", 16, -2},
      // Positions where most moves stalemate or lose the win, or only one
      // move is legal.
      {"k7/8/1Q6/8/8/8/8/7K w - - 0 1", 6, 0},
      {"7k/8/6Q1/6K1/8/8/8/8 w - - 0 1", 6, 0},
      {"7k/8/8/8/8/8/6q1/7K w - - 0 1", 6, 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 8, 0},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 6, 0},
  };
  for (const Case& c : cases) {
    engine->reset();
    const Board b = fen(c.fen);
    Move_Vector pv;
    const Score s = search_to(b, c.depth, pv);
    ASSERT_GT(pv.count, 0) << c.fen;
    EXPECT_TRUE(is_legal_line(b, pv)) << c.fen;
    if (c.mate != 0) {
      EXPECT_GT(std::abs(int(s)), MATE_BOUND) << c.fen << " score " << s;
      EXPECT_EQ(mate_in_moves(s), c.mate) << c.fen << " score " << s;
    } else {
      // No mate by this depth on one thread; helpers, which go deeper, may
      // find the queen's mate.  Never a mate against the side to move, and
      // never a stalemating first move.
      if (test_threads() == 1) {
        EXPECT_LT(std::abs(int(s)), MATE_BOUND) << c.fen << " score " << s;
      } else {
        EXPECT_GT(int(s), -MATE_BOUND) << c.fen << " score " << s;
      }
      Board child = b;
      child.apply(pv.move[0]);
      EXPECT_TRUE(child.count_legal_moves() > 0 || child.in_check(child.to_move))
          << c.fen << ": " << b.to_calg(pv.move[0]) << " stalemates";
    }
  }
  // The mating line ends in mate; no move at all gives an empty line.
  Move_Vector pv;
  const Board b = fen("k7/8/2K5/8/8/8/8/7R w - - 0 1");
  search_to(b, 12, pv);
  ASSERT_GE(pv.count, 3);
  Board end = b;
  for (unsigned i = 0; i < 3; ++i) end.apply(legal_move_like(end, pv.move[i]));
  EXPECT_TRUE(end.in_check(end.to_move));
  EXPECT_EQ(end.count_legal_moves(), 0u);
  EXPECT_EQ(search_to(fen("7k/8/6QK/8/8/8/8/8 b - - 0 1"), 4, pv), 0);  // stalemate
  EXPECT_EQ(pv.count, 0);
}

TEST_F(Modern_Search_Test, DrawsOfTheRules) {
  Move_Vector pv;
  // Every black move reaches the fifty-move limit: a draw for the lost side.
  EXPECT_EQ(search_to(fen("k7/8/8/8/8/8/8/3QQ1K1 b - - 99 120"), 5, pv), 0);
  engine->reset();
  EXPECT_LT(search_to(fen("k7/8/8/8/8/8/8/3QQ1K1 b - - 90 120"), 5, pv), -500);
  // A queen and a rook down, White goes back to a position of the game.
  engine->reset();
  const Board b = fen("3qr2k/8/8/8/8/8/8/7K w - - 10 60");
  engine->rt.rt_push(after(b, "h1g1"));
  EXPECT_EQ(search_to(b, 6, pv), 0);
  EXPECT_EQ(b.to_calg(pv.move[0]), "h1g1");
  EXPECT_EQ(engine->rt.rt_count(after(b, "h1g1")), 1);  // the map is as it was
}

TEST_F(Modern_Search_Test, MultiPvLinesAndSearchMoves) {
  const Board b = fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  engine->multipv = 3;
  Move_Vector pv;
  search_to(b, 7, pv);
  ASSERT_EQ(engine->line_count, 3);
  std::set<uint32_t> firsts;
  for (int k = 0; k < 3; ++k) {
    const Move_Vector& line = engine->lines[k].pv;
    ASSERT_GT(line.count, 0);
    EXPECT_TRUE(is_legal_line(b, line));
    firsts.insert(line.move[0].word() & Move::COMPARED_BITS);
    if (k > 0) {
      EXPECT_GE(engine->lines[k - 1].score, engine->lines[k].score);
    }
  }
  EXPECT_EQ(firsts.size(), 3u);
  EXPECT_TRUE(pv.move[0] == engine->lines[0].pv.move[0]);
  // The root's entry in the table is the first line's (here the knight
  // takes a free queen): the searches of the later lines leave that move
  // out and store nothing there.
  const Board queen = fen("rnb1kbnr/pppp1ppp/8/4p3/4P2q/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  engine->reset();
  search_to(queen, 7, pv);
  ASSERT_EQ(engine->line_count, 3);
  ASSERT_TRUE(engine->lines[0].pv.move[0] == queen.find_legal_move("f3h4"));
  const Eval_Entry root_entry = engine->tt->read_eval(queen.hash);
  ASSERT_EQ(root_entry.key, queen.hash);
  EXPECT_TRUE(engine->modern->table_move(queen) == engine->lines[0].pv.move[0])
      << queen.to_calg(engine->modern->table_move(queen));
  // (With helpers, which search the whole position, the entry may be a
  // helper's result of the same move.)
  if (test_threads() == 1) {
    EXPECT_EQ(score_from_tt(root_entry.score, 0), engine->lines[0].score);
  }
  // Only the root moves given are searched, even a poor one; the result is
  // not the position's, and is not stored as one.
  engine->reset();
  engine->multipv = 1;
  Search_Limits l;
  l.depth = 6;
  l.root_moves.push(b.find_legal_move("a2a3"));
  l.root_moves.push(b.find_legal_move("h2h4"));
  testing::internal::CaptureStdout();
  engine->search_limited(b, l, pv);
  testing::internal::GetCapturedStdout();
  ASSERT_GT(pv.count, 0);
  EXPECT_TRUE(pv.move[0] == l.root_moves.move[0] || pv.move[0] == l.root_moves.move[1])
      << b.to_calg(pv.move[0]);
  EXPECT_NE(engine->tt->read_eval(b.hash).key, b.hash);
}

TEST_F(Modern_Search_Test, StyleChangeEmptiesTheTable) {
  Move_Vector pv;
  search_to(Board::startpos(), 12, pv);
  EXPECT_GT(engine->hashfull(), 0);
  ASSERT_TRUE(engine->set_style(Search_Style::MODERN));  // no change: kept
  EXPECT_GT(engine->hashfull(), 0);
  ASSERT_TRUE(engine->set_style(Search_Style::CLASSIC));
  EXPECT_EQ(engine->hashfull(), 0);
  EXPECT_FALSE(engine->modern_style());
}

TEST_F(Modern_Search_Test, HelperThreadsSearchAndStop) {
  ASSERT_TRUE(engine->set_thread_count(4));
  for (const char* f : {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
                        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"}) {
    const Board b = fen(f);
    Move_Vector pv;
    search_to(b, 14, pv);
    ASSERT_GT(pv.count, 0) << f;
    EXPECT_TRUE(is_legal_line(b, pv)) << f;
    EXPECT_GT(engine->stats.helper_nodes_total, 0u) << f;
    EXPECT_FALSE(engine->threads->running());
  }
  // Short timed searches, each ended by the clock.
  const Board b = fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  for (int i = 0; i < 10; ++i) {
    engine->clock.set_fixed_time(20);
    engine->clock.set_fixed_depth(-1);
    Move_Vector pv;
    testing::internal::CaptureStdout();
    engine->compute_pv(b, 256, pv);
    testing::internal::GetCapturedStdout();
    ASSERT_GT(pv.count, 0);
    EXPECT_TRUE(is_legal_line(b, pv));
  }
  // The mate is found with helpers too (its distance may be a longer one
  // that a helper's table entries led the main thread to).
  Move_Vector pv;
  const Score s = search_to(fen("k7/8/2K5/8/8/8/8/7R w - - 0 1"), 12, pv);
  EXPECT_GT(s, MATE_BOUND);
  EXPECT_GE(mate_in_moves(s), 2);
}

// ---------------------------------------------------------------------------
// Mates at fixed depths

namespace {

struct Mate_Record {
  std::string fen, id, first_move;
  int moves;
};

// The records of tests/data/mates23.epd: the position, its id, the mate's
// length in moves (dm) and the one mating first move (c0).
std::vector<Mate_Record> mate_suite() {
  std::vector<Mate_Record> out;
  std::ifstream in(std::string(TREVLIN_TEST_DATA) + "/mates23.epd");
  const auto field = [](const std::string& line, const std::string& name) {
    const size_t at = line.find(name + " ");
    if (at == std::string::npos) return std::string();
    const size_t from = at + name.size() + 1, end = line.find(';', from);
    std::string v = line.substr(from, end - from);
    if (!v.empty() && v.front() == '"') v = v.substr(1, v.size() - 2);
    return v;
  };
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    size_t end = 0;
    for (int k = 0; k < 4; ++k) end = line.find(' ', end + 1);
    out.push_back({line.substr(0, end) + " 0 1", field(line, "id"), field(line, "c0"),
                   std::atoi(field(line, "dm").c_str())});
  }
  return out;
}

struct Mate_Test : Engine_Fixture {
  // One thread: a mate's length is exact only without the helpers' entries.
  void SetUp() override {
    Engine_Fixture::SetUp();
    ASSERT_TRUE(engine->set_thread_count(1));
  }
  // Searches b afresh to `depth` in the given style and expects a mate in
  // `moves` (negative: mated) that `first` begins (empty: any move).
  void expect_mate(Search_Style style, const std::string& fen, int depth, int moves,
                   const std::string& first, const std::string& what) {
    ASSERT_TRUE(engine->set_style(style));
    engine->reset();
    const Board b = Board::from_fen(fen, false);
    Move_Vector pv;
    const Score s = search_to(b, depth, pv);
    const char* name = style == Search_Style::MODERN ? "Modern" : "Classic";
    EXPECT_TRUE(is_mate_score(s) && mate_in_moves(s) == moves)
        << what << ", " << name << " at depth " << depth << ": score " << s << " (mate in "
        << mate_in_moves(s) << "), not a mate in " << moves;
    ASSERT_GT(pv.count, 0) << what;
    EXPECT_TRUE(is_legal_line(b, pv)) << what;
    if (!first.empty()) {
      EXPECT_EQ(b.to_calg(pv.move[0]), first) << what << ", " << name << " at depth " << depth;
    }
  }
};

}  // namespace

// Each record at the shallowest depth at which the Classic style finds its
// mate, and again at a depth that leaves the mate well inside the search;
// the Modern style's (whose trees follow its network) at 12 plies, where it
// finds all but the two marked.
TEST_F(Mate_Test, MatesOfTheSuiteHaveTheirExactLength) {
  struct Depths {
    const char* id;
    int classic;   // the shallowest depth
    bool modern;   // whether the Modern style finds it by MODERN_DEEP
  } depths[] = {
      {"WAC.001", 7, false}, {"WAC.004", 2, true},  {"WAC.005", 2, true},  {"WAC.012", 3, true},
      {"WAC.027", 2, true},  {"WAC.050", 4, true},  {"WAC.054", 3, true},  {"WAC.057", 2, true},
      {"WAC.060", 2, true},  {"WAC.061", 2, true},  {"WAC.064", 4, true},  {"WAC.079", 3, true},
      {"WAC.084", 3, true},  {"WAC.097", 4, true},  {"WAC.099", 4, true}, {"WAC.102", 4, true},
      {"WAC.104", 5, true},  {"WAC.132", 5, false}, {"WAC.136", 3, true},  {"WAC.143", 4, true},
      {"WAC.154", 3, true},  {"WAC.156", 2, true},  {"WAC.158", 3, true},  {"WAC.172", 5, true},
  };
  const int CLASSIC_DEEP = 8, MODERN_DEEP = 12;
  const std::vector<Mate_Record> suite = mate_suite();
  ASSERT_EQ(suite.size(), sizeof depths / sizeof depths[0]);
  for (size_t i = 0; i < suite.size(); ++i) {
    const Mate_Record& r = suite[i];
    const Depths& d = depths[i];
    ASSERT_EQ(r.id, d.id);
    ASSERT_GT(r.moves, 1);
    const std::string what = r.id + " (" + r.fen + ")";
    expect_mate(Search_Style::CLASSIC, r.fen, d.classic, r.moves, r.first_move, what);
    // (WAC.099's and WAC.104's deeper Classic iterations end on a longer
    // mate than the one their shallower ones found.)
    if (r.id != "WAC.099" && r.id != "WAC.104")
      expect_mate(Search_Style::CLASSIC, r.fen, CLASSIC_DEEP, r.moves, r.first_move, what);
    if (d.modern) expect_mate(Search_Style::MODERN, r.fen, MODERN_DEEP, r.moves, r.first_move, what);
  }
}

// Mates that a Modern search of one or two plies sees only where they
// fall, in the quiescence search: the side to move there is in check with
// no legal move.
TEST_F(Mate_Test, ModernMatesAtQuiescenceLeaves) {
  struct Case {
    const char* fen;
    int depth, moves;
    const char* first;
    const char* what;
  } cases[] = {
      // Rxd8+ Rxd8 Rxd8#: the last capture is a quiescence move.
      {"2rr2k1/5ppp/8/8/8/8/3R1PPP/3R2K1 w - - 0 1", 1, 2, "d2d8", "back rank, two captures"},
      {"3r2k1/3r1ppp/8/8/8/8/5PPP/2RR2K1 b - - 0 1", 1, 2, "d7d1", "the same for Black"},
      // Rf8+ Qxf8 Rxf8+ Kxf8 Qxh8#: two captures and an evasion in quiescence.
      {"r3q1kr/ppp5/3p2pQ/8/3PP1b1/5R2/PPP3P1/5RK1 w - - 0 1", 1, 3, "f3f8", "WAC.057"},
      {"k4r2/1R4pb/1pQp1n1p/3P4/5p1P/3P2P1/r1q1R2K/8 w - - 0 1", 2, 3, "b7b6", "WAC.050"},
  };
  for (const Case& c : cases)
    expect_mate(Search_Style::MODERN, c.fen, c.depth, c.moves, c.first, c.what);
  // A quiescence node of a mated side: mated at its own ply, whatever the
  // window, however many of its moves are pseudo-legal.
  ASSERT_TRUE(engine->set_style(Search_Style::MODERN));
  engine->clock.set_fixed_time(1 << 30);
  engine->clock.set_fixed_depth(64);
  const char* mated[] = {
      "3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1",      // back rank
      "6rk/5Npp/8/8/8/8/8/6K1 b - - 0 1",           // smothered
      "4k3/4Q3/4K3/8/8/8/8/8 b - - 0 1",            // the checker is guarded
      "4kR2/3pbp2/6N1/8/8/8/8/4R1K1 b - - 0 1",     // the piece that could take is pinned
      "r3R2k/5Npp/8/8/8/8/8/6K1 b - - 0 1",         // double check
  };
  for (const char* f : mated) {
    const Board b = Board::from_fen(f, false);
    ASSERT_TRUE(b.in_check(b.to_move)) << f;
    ASSERT_EQ(b.count_legal_moves(), 0u) << f;
    for (int ply : {1, 4, 9}) {
      for (const auto& w : {std::make_pair(-INFINITE_SCORE, INFINITE_SCORE), std::make_pair(-1, 0),
                            std::make_pair(int(ply - MATE), ply - MATE + 1)}) {
        engine->tt_clear();
        EXPECT_EQ(engine->modern->search_node(b, 0, ply, Score(w.first), Score(w.second)),
                  ply - MATE)
            << f << " at ply " << ply << ", window " << w.first << " " << w.second;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The search's own parts

// A mate score that a node stored at one ply reads at another as the
// distance from there: the main search's and the quiescence search's reads.
TEST_F(Modern_Search_Test, MateScoresFromTheTableAtAnotherPly) {
  engine->clock.set_fixed_time(1 << 30);
  engine->clock.set_fixed_depth(64);
  struct Case {
    const char* fen;
    int depth;       // of the search that stores, at ply 3
    int at_3;        // its score
    int stored;      // the entry's score
    Score alpha;     // the null window of the reads
  } cases[] = {
      {"k7/8/1K6/8/8/8/8/6R1 w - - 0 1", 2, MATE - 4, MATE - 1, 0},      // mates in 1
      {"2k5/8/1K6/8/8/8/8/3R4 b - - 0 1", 3, 5 - MATE, 2 - MATE, -1},    // mated in 1
  };
  for (const Case& c : cases) {
    engine->tt_clear();
    const Board b = Board::from_fen(c.fen, false);
    ASSERT_EQ(engine->modern->search_node(b, c.depth, 3, Score(-INFINITE_SCORE),
                                          Score(INFINITE_SCORE)),
              c.at_3)
        << c.fen;
    const Eval_Entry e = engine->tt->read_eval(b.hash);
    ASSERT_EQ(e.key, b.hash) << c.fen;
    EXPECT_EQ(e.score, c.stored) << c.fen;
    EXPECT_EQ(e.depth, c.depth) << c.fen;
    for (int ply : {1, 7, 20}) {
      const int expected = c.stored > 0 ? c.stored - ply : c.stored + ply;
      for (int depth : {c.depth, 0}) {  // 0: the quiescence search's read
        const uint64_t hits = engine->stats.tt_hits;
        EXPECT_EQ(engine->modern->search_node(b, depth, ply, c.alpha, Score(c.alpha + 1)), expected)
            << c.fen << " read at ply " << ply << ", depth " << depth;
        if (depth > 0) {
          EXPECT_EQ(engine->stats.tt_hits, hits + 1);
        }
      }
    }
  }
}

// The null move's child has the key of its position: the side to move
// changed and the en-passant square, if any, gone.
TEST(Modern_Null_Move, ChildKeyIsThePositionsKey) {
  struct Case {
    const char* fen;
    const char* child;  // the same position, the other side to move, no en passant
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
       "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3"},
      {"rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 2",
       "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR w KQkq - 0 2"},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b Kq a3 0 1",
       "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w Kq - 0 1"},
      {"8/8/8/8/k2pP2R/8/8/4K3 b - e3 0 1", "8/8/8/8/k2pP2R/8/8/4K3 w - - 0 1"},
  };
  for (const Case& c : cases) {
    const Board b = Board::from_fen(c.fen, false);
    const Board child = null_move_child(b);
    EXPECT_EQ(child.hash, child.compute_hash()) << c.fen;
    EXPECT_EQ(child.hash, Board::from_fen(c.child, false).hash) << c.fen;
    EXPECT_EQ(child.en_passant, 0) << c.fen;
    EXPECT_EQ(child.to_move, invert(b.to_move)) << c.fen;
    EXPECT_EQ(child.check_invariants(), "") << c.fen;
    // Two null moves: the position without its en-passant square.
    EXPECT_EQ(null_move_child(child).hash, Board::from_fen(c.fen, false).hash ^
                                               zobrist_ep_keys[b.en_passant])
        << c.fen;
  }
  // After a double step made on the board as well.
  Board b = Board::startpos();
  for (const char* m : {"e2e4", "a7a6", "e4e5", "d7d5"}) {
    b.apply(b.find_legal_move(m));
    const Board child = null_move_child(b);
    EXPECT_EQ(child.hash, child.compute_hash()) << m;
  }
}

// With pondering on, a search ages the histories of the one before rather
// than starting from nothing, as it does with pondering off.
TEST_F(Modern_Search_Test, PonderingKeepsTheHistoriesOfTheLastSearch) {
  const Board b = fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  const auto nonzero = [&]() {
    int n = 0;
    for (const auto& side : engine->modern->histories().main)
      for (const auto& row : side)
        for (int16_t v : row) n += v != 0;
    return n;
  };
  for (bool ponder : {false, true}) {
    engine->reset();
    engine->ponder_on = ponder;
    Move_Vector pv;
    search_to(b, 8, pv);
    const int after_first = nonzero();
    ASSERT_GT(after_first, 20);
    search_to(fen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"), 1, pv);
    EXPECT_GE(nonzero(), after_first * 3 / 4) << "pondering " << ponder;
  }
  engine->ponder_on = false;
}

// However long the searches, every entry of the main, capture and
// continuation histories stays within ±HISTORY_MAX.
TEST_F(Modern_Search_Test, HistoriesStayWithinTheirBound) {
  int16_t most = 0;
  const auto check = [&](const char* after) {
    const Histories& h = engine->modern->histories();
    int bad = 0;
    const auto look = [&](int16_t v) {
      if (v > modern::HISTORY_MAX || v < -modern::HISTORY_MAX) ++bad;
      most = std::max<int16_t>(most, int16_t(std::abs(int(v))));
    };
    for (const auto& side : h.main)
      for (const auto& row : side)
        for (int16_t v : row) look(v);
    for (const auto& row : h.capture)
      for (int16_t v : row) look(v);
    for (const auto& table : h.continuation)
      for (const auto& row : table)
        for (int16_t v : row) look(v);
    EXPECT_EQ(bad, 0) << "entries out of bounds after " << after;
  };
  // One game's worth of searches: the histories age between them, not cleared.
  for (const char* f : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
                        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"}) {
    Move_Vector pv;
    search_to(Board::from_fen(f, false), 11, pv);
    check(f);
  }
  // The searches pushed some entries far: the bound was tested.
  EXPECT_GT(most, modern::HISTORY_MAX / 2);
}

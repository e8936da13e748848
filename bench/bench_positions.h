// The fixed searches of the bench: positions and their depths.  The node
// count over all of them is the bench signature (bench/search); the thread
// benchmark (bench/smp) times the same searches with more threads.
#ifndef TREVLIN_BENCH_POSITIONS_H
#define TREVLIN_BENCH_POSITIONS_H

struct Bench_Position {
  const char* fen;
  int depth;
};

inline const Bench_Position positions[] = {
    // Opening.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 8},
    {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", 7},
    // Middlegame.
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 6},
    {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8", 7},
    // Tactical.
    {"r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1", 7},
    {"2r3k1/pp3ppp/2n5/3N4/8/1P3P2/P1P3PP/3R2K1 b - - 0 1", 8},
    // Endgame.
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 10},
    {"8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1", 11},
};

#endif

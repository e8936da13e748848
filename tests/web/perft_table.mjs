// Perft counts that the web build must give as the native program does:
// positions with every kind of move, at depths that keep each one to a
// fraction of a second in WebAssembly.  The counts are the native
// program's, and Debian's stockfish 15.1 gives the same (`go perft`, with
// UCI_Chess960 set for the Chess960 rows).
//
// Many rows have a slider pinned to its king on the upper half of the board
// (squares 32 to 63) at the last ply, which perft counts by destination
// sets: there a 64-bit set that passes through a 32-bit value (a long, a
// size_t) loses the pin, and the count comes out too high.
export const PERFT_TABLE = [
  // Castling both sides for both colours, en passant, promotions, pins.
  {fen: 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1', depth: 4, nodes: 4085603},
  // Capture-promotions onto the back rank, Black's queen pinned beside its king.
  {fen: 'rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8', depth: 4, nodes: 2103487},
  // En passant along a rank with both kings and rooks on it.
  {fen: '8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1', depth: 5, nodes: 674624},
  // Promotions and capture-promotions, castling, checks: White, then the
  // same position mirrored with Black to move.
  {fen: 'r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1', depth: 4, nodes: 422333},
  {fen: 'r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1', depth: 4, nodes: 422333},
  // A middlegame with every piece out and both kings castled.
  {fen: 'r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10', depth: 3, nodes: 89890},
  // Castling: every right, rooks taking rooks and the rights with them.
  {fen: 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1', depth: 4, nodes: 314346},
  {fen: 'r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1', depth: 4, nodes: 314346},
  // Castling through and out of attacked squares.
  {fen: 'r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1', depth: 4, nodes: 1274206},
  {fen: 'r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1', depth: 4, nodes: 1720476},
  // Castling that gives check, short and long.
  {fen: '5k2/8/8/8/8/8/8/4K2R w K - 0 1', depth: 6, nodes: 661072},
  {fen: '3k4/8/8/8/8/8/8/R3K3 w Q - 0 1', depth: 6, nodes: 803711},
  // En passant: captures that would leave the king in check along a rank
  // and along a diagonal, and one that uncovers a check.
  {fen: '3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1', depth: 6, nodes: 1134888},
  {fen: '8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1', depth: 6, nodes: 1015133},
  {fen: '8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1', depth: 6, nodes: 1440467},
  // Promotions: a capture-promotion out of check, a promotion and an
  // under-promotion that give check.
  {fen: '2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1', depth: 6, nodes: 3821001},
  {fen: '4k3/1P6/8/8/8/8/K7/8 w - - 0 1', depth: 6, nodes: 217342},
  {fen: '8/P1k5/K7/8/8/8/8/8 w - - 0 1', depth: 6, nodes: 92683},
  // Checks: discovered, double; stalemate and mate at the leaves.
  {fen: '8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1', depth: 5, nodes: 1004658},
  {fen: '8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1', depth: 4, nodes: 23527},
  {fen: '8/k1P5/8/1K6/8/8/8/8 w - - 0 1', depth: 7, nodes: 567584},
  // Pins on the upper half: queens on the long diagonal, rooks on the
  // seventh rank, bishops in a file, with either side to move.
  {fen: 'K7/8/8/3Q4/4q3/8/8/7k w - - 0 1', depth: 5, nodes: 166741},
  {fen: 'K7/8/8/3Q4/4q3/8/8/7k b - - 0 1', depth: 5, nodes: 166741},
  {fen: '7k/RR6/8/8/8/8/rr6/7K w - - 0 1', depth: 4, nodes: 104342},
  {fen: 'K7/b7/1b6/1b6/8/8/8/k6B w - - 0 1', depth: 5, nodes: 310862},
  {fen: 'k7/B7/1B6/1B6/8/8/8/K6b b - - 0 1', depth: 5, nodes: 310862},
  // Chess960: castling rights in Shredder-FEN and X-FEN, the king onto its
  // own rook (positions of tests/data/chess960_perft.epd).
  {fen: 'rb1k1r2/ppppqbpp/6B1/1n6/3N1pPn/2P2P1P/PP1pPN2/R2KQR2 b Afa - 0 1', depth: 3, nodes: 60840, chess960: true},
  {fen: 'r1k1nbb1/2p2Bpr/ppnp4/2P1p1Pp/1P1P4/4Pq2/P1N1QP1P/RNK3BR b HAa - 0 1', depth: 3, nodes: 58593, chess960: true},
  {fen: 'br2k1nb/1np1pr1p/1p2Pp2/3p2Q1/pP4q1/2PP1N2/PR3P2/B1N1K1RB b b - 0 1', depth: 3, nodes: 45697, chess960: true},
  {fen: '1qrnbkrb/1pn1p1pQ/p1pp4/5p2/5P2/1PP5/P2PP1PP/N1RNBKRB w GCgc - 0 1', depth: 4, nodes: 454916, chess960: true},
  {fen: 'bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1', depth: 4, nodes: 201143, chess960: true},
];

// The UCI lines that set up and count row `row`.
export function perftLines(row) {
  return [`setoption name UCI_Chess960 value ${Boolean(row.chess960)}`, `position fen ${row.fen}`,
          `go perft ${row.depth}`];
}

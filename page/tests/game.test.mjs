// The page's game model in Node: Chess960 starts, the engine's castling
// text in both kinds of game, and FEN and PGN that are refused.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from 'chessops/chess';
import { parseFen } from 'chessops/fen';
import { parseSan } from 'chessops/san';
import { Game, chess960Fen, strayToken, INITIAL_FEN } from '../src/game.js';

const FISCHER = 'r4kr1/pppppppp/8/8/8/8/PPPPPPPP/R4KR1 w GAga - 0 1';

function playSan(game, sans) {
  for (const san of sans) {
    const move = parseSan(game.position(), san);
    assert.ok(move, `${san} is legal`);
    game.play(move);
  }
}

test('the 960 starting positions: all different, all legal, 518 the standard one', () => {
  assert.equal(chess960Fen(518).split(' ')[0], INITIAL_FEN.split(' ')[0]);
  const ranks = new Set();
  for (let n = 0; n < 960; ++n) {
    const fen = chess960Fen(n);
    const rank = fen.split('/')[0];
    ranks.add(rank);
    const b = rank.indexOf('b');
    const b2 = rank.lastIndexOf('b');
    assert.notEqual(b % 2, b2 % 2, `${n}: bishops on both colours`);
    const k = rank.indexOf('k');
    assert.ok(rank.indexOf('r') < k && k < rank.lastIndexOf('r'), `${n}: king between the rooks`);
    assert.ok(Chess.fromSetup(parseFen(fen).unwrap()).isOk, `${n}: ${fen}`);
  }
  assert.equal(ranks.size, 960);
  for (const bad of [-1, 960, 1.5, NaN]) assert.throws(() => chess960Fen(bad));
});

test('castling as the engine writes it: e1g1 in a standard game, the king taking its rook in Chess960', () => {
  const standard = new Game();
  playSan(standard, ['e4', 'e5', 'Nf3', 'Nc6', 'Bc4', 'Nf6', 'O-O']);
  assert.match(standard.uciPosition(), / moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1$/);
  assert.ok(standard.fromEngine('e8g8') === null, 'black cannot castle through the bishop');

  // The king on f1 beside its rook on g1: castling short is f1g1, which a
  // standard game would read as a king's step.
  const g = new Game(FISCHER);
  assert.ok(g.chess960);
  playSan(g, ['O-O']);
  assert.match(g.uciPosition(), / moves f1g1$/);
  // The engine's reply in its own text comes back as a legal move.
  const reply = g.fromEngine('f8g8');
  assert.ok(reply);
  g.play(reply);
  assert.equal(g.moves[1].san, 'O-O');
  assert.equal(g.fen().split(' ')[0], 'r4rk1/pppppppp/8/8/8/8/PPPPPPPP/R4RK1');
  assert.equal(g.pvSan(['d2d3', 'c7c6', 'e7e5']).join(' '), 'd3 c6');
});

test('a broken FEN is refused with its reason', () => {
  const cases = [
    ['', /empty/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1', /known pieces/],
    ['rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', /eight ranks/],
    ['rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1', /one king/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1', /side to move/],
    ['4k3/8/8/8/8/8/8/4K3 w - - x 1', /halfmove/],
    ['4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1', /not to move is in check/],
    ['P3k3/8/8/8/8/8/8/4K3 w - - 0 1', /pawn/],
  ];
  for (const [fen, reason] of cases) {
    const r = Game.fromFen(fen);
    assert.ok(r.error, `${fen} refused`);
    assert.match(r.error, reason, fen);
  }
  assert.ok(Game.fromFen('  4k3/8/8/8/8/8/8/4K3   w - - 0 1 ').game);
});

test('PGN in and out: a Chess960 game round trips; a broken PGN is refused', () => {
  const g = new Game(FISCHER);
  playSan(g, ['O-O', 'e5', 'Rfe1', 'O-O-O']);
  const text = g.pgn();
  assert.match(text, /\[Variant "Chess960"\]/);
  assert.match(text, /\[FEN "r4kr1\/pppppppp\/8\/8\/8\/8\/PPPPPPPP\/R4KR1 w KQkq - 0 1"\]/);
  assert.match(text, /1\. O-O e5 2\. Rfe1 O-O-O \*/);
  const back = Game.fromPgn(text);
  assert.ok(back.game, back.error);
  assert.deepEqual(back.game.moves.map((m) => m.san), g.moves.map((m) => m.san));
  assert.equal(back.game.uciPosition(), g.uciPosition());

  const comments = Game.fromPgn('[Event "x"]\n\n1. e4 {best by test} e5 (1... c5 2. Nf3) 2. Nf3 $1 Nc6 1-0');
  assert.equal(comments.game.moves.length, 4);

  for (const [pgn, reason] of [
    ['', /no game/],
    ['1. e4 e5 2. Ke3 *', /2\. Ke3 is not legal/],
    ['1. e4 e5 2. Nf3 hello *', /"hello" is not a move/],
    ['[Variant "Atomic"]\n\n1. e4 *', /not chess/],
    ['[FEN "8/8/8/8/8/8/8/8 w - - 0 1"]\n\n1. e4 *', /empty/],
  ]) {
    const r = Game.fromPgn(pgn);
    assert.ok(r.error, `${JSON.stringify(pgn)} refused`);
    assert.match(r.error, reason);
  }
  assert.equal(strayToken('1. e4 e5 2. exd5?! Nxd5+ 3. O-O-O# e8=Q 0-1'), undefined);
});

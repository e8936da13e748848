// The page's game model in Node: Chess960 starts, the engine's castling
// text in both kinds of game, the move tree, PGN round trips, and FEN and
// PGN that are refused.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from 'chessops/chess';
import { parseFen } from 'chessops/fen';
import { parseSan } from 'chessops/san';
import { Game, chess960Fen, strayToken, INITIAL_FEN, commentClock, commentEval, setupFen } from '../src/game.js';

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
    // The fault a person would look for, not where the reader gave up.
    ['hello world', /^the board "hello" has 1 rank/],
    ['8/8/8/8/8/8/8/4K3k w - - 0 1', /rank 1 \("4K3k"\) has 9 squares/],
    ['4k3/8/8/8/8/8/8/4K3', /side to move \(w or b\) is missing/],
    ['4k3/8/8/8/8/8/8/4K3 white - - 0 1', /side to move is "white"/],
    ['4k3/8/8/8/8/8/8/4K3~ w - - 0 1', /"~" is none of the known pieces/],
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

// The tree as text: each node's SAN, its variations in brackets.
function treeText(node) {
  const out = [];
  const walk = (n) => {
    if (!n.next) return;
    out.push(n.next.san);
    for (const v of n.children.slice(1)) {
      out.push('(');
      out.push(v.san);
      const before = out.length;
      walk(v);
      if (out.length < before) out.push('');
      out.push(')');
    }
    walk(n.next);
  };
  walk(node);
  return out.join(' ');
}

test('the move tree: a move from an earlier position is a variation; promote, delete and the cursor', () => {
  const g = new Game();
  playSan(g, ['e4', 'e5', 'Nf3', 'Nc6']);
  g.takeBack(2);
  assert.equal(g.ply(), 2);
  assert.equal(treeText(g.root), 'e4 e5 Nf3 Nc6');
  // The same move again is the node already there.
  playSan(g, ['Nf3']);
  assert.equal(g.current, g.root.next.next.next);
  g.back();
  playSan(g, ['Bc4', 'Nf6']);
  assert.equal(treeText(g.root), 'e4 e5 Nf3 ( Bc4 Nf6 ) Nc6');
  assert.match(g.uciPosition(), / moves e2e4 e7e5 f1c4 g8f6$/);
  assert.equal(g.line().map((n) => n.san).join(' '), 'e4 e5 Bc4 Nf6');
  assert.ok(!g.current.onMainLine);
  // Promoted from deep inside, the variation is the main line.
  assert.ok(g.promote(g.current));
  assert.equal(treeText(g.root), 'e4 e5 Bc4 ( Nf3 Nc6 ) Nf6');
  assert.ok(g.current.onMainLine);
  assert.ok(!g.promote(g.current), 'the main line has nothing to promote');
  // A move played as the game's line goes first at once.
  g.home();
  playSan(g, ['d4']);
  assert.equal(treeText(g.root), 'e4 ( d4 ) e5 Bc4 ( Nf3 Nc6 ) Nf6');
  g.back();
  g.play(parseSan(g.position(), 'c4'), { main: true });
  assert.equal(treeText(g.root), 'c4 ( e4 e5 Bc4 ( Nf3 Nc6 ) Nf6 ) ( d4 )');
  // Deleting a move the cursor stands after takes the cursor to its parent.
  g.goTo(g.root.children[1].next.next);   // 2. Bc4
  g.forward();
  assert.equal(g.current.san, 'Nf6');
  assert.ok(g.remove(g.root.children[1].next.next));
  assert.equal(g.current.san, 'e5');
  assert.equal(treeText(g.root), 'c4 ( e4 e5 Nf3 Nc6 ) ( d4 )');
  assert.ok(!g.remove(g.root), 'the start is not a move');
  // Navigation stops at the ends; a node of another game is not gone to.
  g.home();
  assert.equal(g.back(), g.root);
  assert.equal(g.end().san, 'c4');
  assert.equal(g.forward().san, 'c4');
  const other = new Game();
  playSan(other, ['e4']);
  assert.equal(g.goTo(other.current).san, 'c4');
  // Repetitions count the line to the position only.
  const r = new Game();
  playSan(r, ['Nf3', 'Nf6', 'Ng1', 'Ng8', 'Nf3', 'Nf6', 'Ng1', 'Ng8']);
  assert.equal(r.outcome()?.reason, 'threefold repetition');
  r.home();
  playSan(r, ['Nc3', 'Nc6', 'Nb1', 'Nb8']);
  assert.equal(r.repetitions(), 2);
  assert.equal(r.outcome(), null);
});

test('PGN round trips: variations, comments, glyphs, clocks, every tag and the result', () => {
  const cases = [
    // A game with its clocks, a comment before the first move, nested
    // variations, glyphs and a result the moves do not show.
    ['[Event "Club"]\n[Site "Here"]\n[Date "2026.01.02"]\n[Round "4"]\n[White "A"]\n[Black "B"]\n[Result "0-1"]\n[TimeControl "300+3"]\n[WhiteElo "1500"]\n\n'
      + '{ A sharp game } 1. e4 { [%clk 0:05:00] } 1... c5 { [%clk 0:04:58] } 2. Nf3 $1 ( 2. c3 d5 ( 2... Nf6 3. e5 ) 3. exd5 ) ( 2. Nc3 ) 2... d6 $6 { too slow } 0-1',
    'e4 c5 Nf3 ( c3 d5 ( Nf6 e5 ) exd5 ) ( Nc3 ) d6', '0-1'],
    // From a position, a variation on the first move, a comment before a move.
    ['[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"]\n[SetUp "1"]\n\n1. e4 ( 1. Kd2 { the king } ) 1... Kd7 { [%eval 0.35] } *',
      'e4 ( Kd2 ) Kd7', '*'],
  ];
  for (const [pgn, tree, result] of cases) {
    const r = Game.fromPgn(pgn);
    assert.ok(r.game, r.error);
    const g = r.game;
    assert.equal(treeText(g.root), tree);
    assert.equal(g.current, g.mainline().at(-1), 'the cursor at the main line\'s end');
    const out = g.pgn();
    for (const tag of pgn.split('\n').filter((l) => l.startsWith('['))) assert.ok(out.includes(tag), `${tag} kept`);
    assert.match(out, new RegExp(`\\[Result "${result.replace('*', '\\*')}"\\]`));
    assert.ok(out.trimEnd().endsWith(result));
    // Read back and written again: the same text, the same tree.
    const back = Game.fromPgn(out);
    assert.ok(back.game, back.error);
    assert.equal(treeText(back.game.root), tree);
    assert.equal(back.game.pgn(), out);
  }
  const g = Game.fromPgn(cases[0][0]).game;
  assert.deepEqual(g.root.comments, ['A sharp game']);
  const [e4, c5, nf3] = g.mainline();
  assert.equal(commentClock(e4.comments.join(' ')), 300);
  assert.equal(commentClock(c5.comments.join(' ')), 298);
  assert.deepEqual(nf3.nags, [1]);
  assert.deepEqual(g.mainline()[3].nags, [6]);
  assert.deepEqual(commentEval('[%eval #-3]'), { mate: -3 });
  assert.deepEqual(Game.fromPgn(cases[1][0]).game.mainline()[1].eval, { cp: 35 });
});

test('a position set up by hand: checked before it is used, the fault named', () => {
  const cases = [
    [{ board: '4k3/8/8/8/8/8/8/4K2R', turn: 'w', castling: 'K' }, { fen: '4k3/8/8/8/8/8/8/4K2R w K - 0 1' }],
    [{ board: '4k3/8/8/3pP3/8/8/8/4K3', turn: 'w', ep: 'd6' }, { fen: '4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1' }],
    [{ board: '4k3/8/8/8/8/8/8/4K3', turn: 'b', castling: 'qkQK' }, /White cannot castle short: that needs the king on e1 and a rook on h1/],
    [{ board: '3k3r/8/8/8/8/8/8/3K4', turn: 'w', castling: 'k' }, /Black cannot castle short: that needs the king on e8 and a rook on h8/],
    [{ board: '4k3/8/8/8/8/8/8/4K3', turn: 'w', ep: 'd6' }, /en passant on d6 needs a black pawn on d5 that has just come from d7/],
    [{ board: '4k3/8/8/3pP3/8/8/8/4K3', turn: 'w', ep: 'd3' }, /on the sixth rank with White to move/],
    [{ board: '4k3/8/8/8/8/8/8/4K3', turn: 'w', ep: 'z9' }, /"z9" is not a square/],
    [{ board: '4k3/8/8/8/8/8/8/8', turn: 'w' }, /each side needs one king/],
    [{ board: 'P3k3/8/8/8/8/8/8/4K3', turn: 'w' }, /pawn stands on the first or the last rank/],
    [{ board: '4k3/4R3/8/8/8/8/8/4K3', turn: 'w' }, /side not to move is in check/],
  ];
  for (const [setup, want] of cases) {
    const r = setupFen(setup);
    if (want instanceof RegExp) assert.match(r.error || '', want, JSON.stringify(setup));
    else assert.deepEqual(r, want, JSON.stringify(setup));
  }
});

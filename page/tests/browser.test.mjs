// The page in a real browser: Debian's chromium, headless, driven by
// playwright-core, the page served by serve.py with the headers of a
// cross-origin isolated page.
//
//   node --test page/tests/     (from the top of the tree, after ./build.sh web)
//
// TREVLIN_WEB_DIR: the folder served (build-web); CHROMIUM: the browser
// (else the first of chromium, chromium-browser on the PATH);
// TREVLIN_BROWSER_TESTS=required: fail rather than skip.
// Every wait is on the page's state (<body data-state>, data-ply, the
// analysis lines), never a fixed time.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Chess } from 'chessops/chess';
import { parseFen, makeFen } from 'chessops/fen';
import { makeSan } from 'chessops/san';
import { makeSquare, parseSquare, parseUci, squareFile, squareRank } from 'chessops/util';
import { chromiumProgram } from '../../tests/web/harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(process.env.TREVLIN_WEB_DIR || join(here, '..', '..', 'build-web'));
const shots = join(root, 'screenshots');
const WAIT = 60_000;     // the longest wait for one state of the page

let chromium = null;
try {
  ({ chromium } = await import('playwright-core'));
} catch { /* reported below */ }
const browserPath = chromiumProgram();
const skip = !chromium ? 'playwright-core is not installed (npm ci in page/)'
  : !browserPath ? 'no chromium on the PATH (apt-get install chromium, or set CHROMIUM)'
  : !existsSync(join(root, 'index.html')) || !existsSync(join(root, 'trevlin.js'))
    ? `no web build in ${root} (./build.sh web)` : false;
if (skip) {
  // CI asks for the scenarios: there a skip is a failure.
  if (process.env.TREVLIN_BROWSER_TESTS === 'required') throw new Error(`browser tests cannot run: ${skip}`);
  console.log(`# browser tests skipped: ${skip}`);
}

let server = null;
let base = '';
let browser = null;

before(async () => {
  if (skip) return;
  // The server's request log stays quiet; its last lines come with a failure to start.
  server = spawn('python3', [join(here, '..', 'serve.py'), root, '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  server.stderr.on('data', (d) => { log = (log + d).slice(-2000); });
  base = await new Promise((ok, fail) => {
    let text = '';
    server.stdout.on('data', (d) => {
      text += d;
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(text);
      if (m) ok(m[0]);
    });
    server.on('exit', (code) => fail(new Error(`serve.py ended (${code}): ${log}`)));
  });
  // Each launch has a fresh profile of its own (a new user-data-dir that
  // Playwright removes at the end).  Chromium's sandbox does not start as
  // root; everyone else keeps it.
  browser = await chromium.launch({
    executablePath: browserPath,
    headless: true,
    chromiumSandbox: process.getuid?.() !== 0,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
});

// A fresh page with its console errors collected; waits for the first
// state after the engine's start.
async function openPage(query = '', options = { viewport: { width: 1200, height: 900 } }) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(`${base}index.html${query}`);
  await waitState(page, ['your-move', 'engine-thinking']);
  return { page, context, errors };
}

function waitState(page, states) {
  return page.waitForFunction((s) => s.includes(document.body.dataset.state), states, { timeout: WAIT });
}

async function state(page) {
  return page.evaluate(() => ({
    state: document.body.dataset.state,
    ply: Number(document.body.dataset.ply),
    fen: document.getElementById('board').dataset.fen,
  }));
}

// The centre of a square on the screen, as the board is turned.
async function squareCentre(page, square) {
  const box = await page.locator('cg-board').boundingBox();
  const orientation = await page.evaluate(() => document.getElementById('board').dataset.orientation);
  const size = box.width / 8;
  let file = squareFile(square);
  let rank = squareRank(square);
  if (orientation === 'black') { file = 7 - file; rank = 7 - rank; }
  return { x: box.x + (file + 0.5) * size, y: box.y + (7 - rank + 0.5) * size };
}

async function clickMove(page, move, drag) {
  const a = await squareCentre(page, move.from);
  const b = await squareCentre(page, move.to);
  if (drag) {
    await page.mouse.move(a.x, a.y);
    await page.mouse.down();
    await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, { steps: 4 });
    await page.mouse.move(b.x, b.y, { steps: 4 });
    await page.mouse.up();
  } else {
    await page.mouse.click(a.x, a.y);
    await page.mouse.click(b.x, b.y);
  }
  if (move.promotion) await page.click('#promotion button[data-role="queen"]');
}

const VALUE = { pawn: 1, knight: 3, bishop: 3, rook: 5, queen: 9, king: 0 };

function legalMoves(pos) {
  const out = [];
  for (const [from, dests] of pos.allDests()) {
    for (const to of dests) {
      const piece = pos.board.get(from);
      // Castling is the king taking its rook; the board takes that too.
      const promotes = piece.role === 'pawn' && (squareRank(to) === 0 || squareRank(to) === 7);
      out.push(promotes ? { from, to, promotion: 'queen' } : { from, to });
    }
  }
  return out;
}

function material(pos, color) {
  let sum = 0;
  for (const sq of pos.board[color]) sum += VALUE[pos.board.get(sq).role];
  return sum;
}

// A player that looks one reply ahead for material, the ties broken by a
// seeded generator: enough to last twenty moves against a shallow search.
function chooseMove(fen, avoid, random) {
  const pos = Chess.fromSetup(parseFen(fen).unwrap()).unwrap();
  const me = pos.turn;
  const them = me === 'white' ? 'black' : 'white';
  let best = null;
  for (const m of legalMoves(pos)) {
    const key = `${makeSquare(m.from)}${makeSquare(m.to)}`;
    if (avoid.has(key)) continue;
    const after = pos.clone();
    after.play(m);
    let worst = Infinity;
    const replies = legalMoves(after);
    if (replies.length === 0) worst = after.isCheck() ? 1000 : 0;
    for (const r of replies) {
      const p = after.clone();
      p.play(r);
      const v = p.isCheckmate() ? -1000 : material(p, me) - material(p, them);
      worst = Math.min(worst, v);
    }
    const score = worst + random() * 0.5;
    if (!best || score > best.score) best = { move: m, key, score };
  }
  return best;
}

function seeded(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

// A game from a FEN: loaded, then played from there, the person to move.
async function playFrom(page, fen) {
  await page.fill('#fen', fen);
  await page.click('#load-fen');
  await waitState(page, ['idle']);
  await page.click('#play-on');
  await waitState(page, ['your-move']);
}

// The lines to and from the engine, as the page's log shows them.
function engineLog(page) {
  return page.$$eval('#log div', (rows) => rows.map((r) => r.textContent).join('\n'));
}

// The end of a scenario: no console error on the way, the page closed.
async function finish({ context, errors }) {
  assert.deepEqual(errors, [], `console errors: ${errors.join(' | ')}`);
  await context.close();
}

// The person's turn at ply (the board hands a move over a moment after
// the click, and the engine's reply follows).
function waitTurn(page, ply) {
  return page.waitForFunction((p) => Number(document.body.dataset.ply) === p
    && document.body.dataset.state === 'your-move', ply, { timeout: WAIT });
}

test('the page loads with the engine and no console error', { skip }, async () => {
  const opened = await openPage();
  const { page } = opened;
  const s = await state(page);
  assert.equal(s.state, 'your-move');
  assert.equal(s.ply, 0);
  assert.match(await page.textContent('#engine-name'), /Trevlin/);
  // The level select offers the strength limit's range and full strength.
  const levels = await page.$$eval('#level option', (o) => o.map((x) => x.value));
  assert.ok(levels.includes('full') && levels.includes('1350') && levels.includes('1900'), levels.join());
  assert.ok(await page.evaluate(() => self.crossOriginIsolated), 'the page is cross-origin isolated');
  await finish(opened);
});

test('a game of twenty moves against the engine, by clicks and drags', { skip }, async () => {
  // The Classic style on one thread: the same replies every run.
  const opened = await openPage('?depth=1&side=white&level=full&style=Classic&threads=1');
  const { page } = opened;
  const random = seeded(20270101);
  const avoid = new Map();     // ply -> moves taken back there
  let takebacks = 0;
  let drag = false;
  for (;;) {
    await waitState(page, ['your-move', 'game-over']);
    const s = await state(page);
    if (s.state === 'game-over') {
      if (s.ply >= 40) break;
      // Over too soon: back to the person's move before it, another move.
      assert.ok(++takebacks < 30, 'too many games ended before the twentieth move');
      await page.click('#take-back');
      await page.waitForFunction((p) => Number(document.body.dataset.ply) < p
        && document.body.dataset.state === 'your-move', s.ply, { timeout: WAIT });
      continue;
    }
    if (s.ply >= 40) break;
    if (!avoid.has(s.ply)) avoid.set(s.ply, new Set());
    const choice = chooseMove(s.fen, avoid.get(s.ply), random);
    assert.ok(choice, `no move left to try at ply ${s.ply}`);
    avoid.get(s.ply).add(choice.key);
    for (const k of [...avoid.keys()]) if (k > s.ply) avoid.delete(k);
    await clickMove(page, choice.move, drag);
    drag = !drag;
    await page.waitForFunction((p) => Number(document.body.dataset.ply) > p, s.ply, { timeout: WAIT });
  }
  const s = await state(page);
  assert.ok(s.ply >= 40, `the game has ${s.ply} plies`);
  // The moves taken back stay as variations; the game's line is the main one.
  const moves = await page.$$eval('#moves > .move', (m) => m.length);
  assert.equal(moves, s.ply);
  // The engine's thinking was shown in SAN, and the graph has its scores.
  assert.ok(Number(await page.getAttribute('#graph', 'data-points')) > 0);
  await page.click('#export-pgn');
  const pgn = await page.inputValue('#pgn');
  assert.match(pgn, /1\. \S+ \S+ 2\. /);
  // The last position analysed, for the picture: the game, the engine's
  // thinking, its lines and the graph (as many lines as there are moves,
  // up to three; none after a mate).
  const end = Chess.fromSetup(parseFen(s.fen).unwrap()).unwrap();
  const lines = String(Math.min(3, legalMoves(end).length));
  if (lines !== '0') {
    await page.click('#analyse');
    await page.waitForFunction((n) => document.getElementById('lines').dataset.count === n, lines, { timeout: WAIT });
    await page.click('#stop');
    await waitState(page, ['idle']);
  }
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: join(shots, 'game.png'), fullPage: true });
  await finish(opened);
});

test('analysis shows three lines and stop ends it', { skip }, async () => {
  const opened = await openPage('?depth=1');
  const { page } = opened;
  await page.selectOption('#multipv', '3');
  await page.click('#analyse');
  await waitState(page, ['analysing']);
  await page.waitForFunction(() => document.getElementById('lines').dataset.count === '3', null, { timeout: WAIT });
  const lines = await page.$$eval('#lines li .pv', (l) => l.map((x) => x.textContent));
  assert.equal(lines.length, 3);
  for (const l of lines) assert.match(l, /^1\. [NBRQK]?[a-h]?[1-8]?x?[a-h][1-8]/);
  assert.equal(new Set(lines.map((l) => l.split(' ')[1])).size, 3, `three first moves: ${lines}`);
  await page.click('#stop');
  await waitState(page, ['idle']);
  const log = await engineLog(page);
  assert.match(log, /> stop[\s\S]*< bestmove \S+/);
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: join(shots, 'analysis.png') });
  await finish(opened);
});

test('a broken FEN or PGN is refused and the game stays', { skip }, async () => {
  const opened = await openPage('?depth=1&side=white');
  const { page } = opened;
  const first = await state(page);
  // One move in, so the game is not just the start.
  const choice = chooseMove(first.fen, new Set(), seeded(1));
  await clickMove(page, choice.move, false);
  await waitTurn(page, 2);
  const before = await state(page);
  const cases = [
    ['fen', 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1', /"X" is none of the known pieces/],
    ['fen', 'rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1', /one king/],
    ['fen', 'rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', /rank 6 \("9"\) has 9 squares/],
    ['fen', 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1', /side to move is "x"/],
    ['fen', 'hello world', /the board "hello" has 1 rank/],
    ['fen', '', /empty/],
    ['pgn', '1. e4 e5 2. Ke3 *', /2\. Ke3 is not legal/],
    ['pgn', '1. e4 e5 (1... c5 2. Nf6) 2. Nf3 *', /2\. Nf6 \(in a variation\) is not legal/],
    ['pgn', '[Event "x"]\n[FEN "8/8/8/8/8/8/8/8 w - - 0 1"]\n\n1. e4 *', /the PGN's FEN: the board is empty/],
    ['pgn', '1. e4 e5 2. Nf3 hello *', /"hello" is not a move/],
  ];
  for (const [kind, text, reason] of cases) {
    await page.fill(`#${kind}`, text);
    await page.click(`#load-${kind}`);
    await page.waitForFunction((k) => {
      const m = document.getElementById('message');
      return !m.hidden && m.textContent.startsWith(`${k.toUpperCase()} refused`);
    }, kind, { timeout: WAIT });
    const message = page.locator('#message');
    assert.match(await message.textContent(), reason, `${kind} ${JSON.stringify(text)}`);
    assert.equal(await message.getAttribute('data-kind'), 'error');
    assert.deepEqual(await state(page), before, `after ${kind} ${JSON.stringify(text)}`);
    // What was typed stays, to be mended.
    assert.equal(await page.inputValue(`#${kind}`), text);
    await page.evaluate(() => { document.getElementById('message').hidden = true; });
  }
  // The game goes on from where it was.
  const next = chooseMove(before.fen, new Set(), seeded(2));
  await clickMove(page, next.move, true);
  await waitTurn(page, 4);
  // A good one says so in the other colours, and no analysis "stopped".
  await page.fill('#fen', (await state(page)).fen);
  await page.click('#load-fen');
  await waitState(page, ['idle']);
  assert.equal(await page.getAttribute('#message', 'data-kind'), 'ok');
  assert.doesNotMatch(await page.textContent('#status'), /stopped/i);
  const colours = await page.evaluate(() => getComputedStyle(document.getElementById('message')).backgroundColor);
  await page.fill('#fen', 'x');
  await page.click('#load-fen');
  await page.waitForFunction(() => document.getElementById('message').dataset.kind === 'error', null, { timeout: WAIT });
  assert.notEqual(await page.evaluate(() => getComputedStyle(document.getElementById('message')).backgroundColor), colours);
  await finish(opened);
});

test('Chess960: castling is the king taking its rook, in the UCI text too', { skip }, async () => {
  const opened = await openPage('?depth=1');
  const { page } = opened;
  // King on f1, rook on h1: castling short puts them on g1 and f1.
  await playFrom(page, 'r3k1r1/pppppppp/8/8/8/8/PPPPPPPP/R4K1R w HAga - 0 1');
  await clickMove(page, { from: parseSquare('f1'), to: parseSquare('h1') }, false);
  await waitTurn(page, 2);
  const s = await state(page);
  assert.match(s.fen, /\/R4RK1 w /, s.fen);
  const log = await engineLog(page);
  assert.match(log, /^> setoption name UCI_Chess960 value true$/m);
  assert.match(log, /^> position fen \S+ w \S+ - 0 1 moves f1h1$/m);
  assert.doesNotMatch(log, /illegal|Error/);
  // A numbered start from the settings: number 0, BBQNNRKR; a number out of
  // range is refused and the game stays.
  await page.selectOption('#startpos', 'chess960-number');
  await page.fill('#number960', '960');
  await page.click('#new-game');
  await page.waitForFunction(() => /0 to 959/.test(document.getElementById('message').textContent), null, { timeout: WAIT });
  assert.deepEqual(await state(page), s);
  await page.fill('#number960', '0');
  await page.click('#new-game');
  await waitTurn(page, 0);
  assert.match((await state(page)).fen, /^bbqnnrkr\/pppppppp\/8\/8\/8\/8\/PPPPPPPP\/BBQNNRKR w KQkq - 0 1$/);
  await finish(opened);
});

test('a pawn that reaches the last rank asks for its piece', { skip }, async () => {
  const opened = await openPage('?depth=1');
  const { page } = opened;
  await playFrom(page, '4k3/P7/8/8/8/8/8/4K3 w - - 0 1');
  await clickMove(page, { from: parseSquare('a7'), to: parseSquare('a8') }, true);
  await page.waitForSelector('#promotion:not([hidden])', { timeout: WAIT });
  await page.click('#promotion button[data-role="rook"]');
  await waitTurn(page, 2);
  assert.equal(await page.textContent('#moves .move'), 'a8=R+');
  assert.match(await engineLog(page), /^> position fen \S+ w - - 0 1 moves a7a8r$/m);
  await finish(opened);
});

// A game with its players, clocks, a variation, a comment and glyphs.
const LOADED = `[Event "Club night"]
[Site "Here"]
[Date "2026.11.05"]
[Round "3"]
[White "Alice"]
[Black "Bob"]
[Result "1-0"]
[TimeControl "180+2"]

1. e4 {[%clk 0:03:00]} e5 {[%clk 0:02:59]} 2. Nf3 {[%clk 0:02:58]} Nc6 (2... d6 {Philidor}) 3. Bb5 $1 a6 $6 4. Ba4 1-0`;

function ply(page) {
  return page.evaluate(() => Number(document.body.dataset.ply));
}

function waitPly(page, n) {
  return page.waitForFunction((p) => Number(document.body.dataset.ply) === p, n, { timeout: WAIT });
}

test('a loaded game: stepped through by clicks, keys and buttons; variations made, promoted, deleted; exported whole', { skip }, async () => {
  const opened = await openPage('?depth=1');
  const { page } = opened;
  await page.fill('#pgn', LOADED);
  await page.click('#load-pgn');
  await waitState(page, ['idle']);
  assert.match(await page.textContent('#game-title'), /Alice – Bob, 1-0/);
  assert.match(await page.textContent('#message'), /Alice – Bob, 7 plies/);
  assert.equal(await ply(page), 7);
  // Keys, buttons, a click on a move of the list and on the graph.
  await page.keyboard.press('Home');
  await waitPly(page, 0);
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await waitPly(page, 2);
  await page.keyboard.press('ArrowLeft');
  await waitPly(page, 1);
  await page.keyboard.press('End');
  await waitPly(page, 7);
  await page.click('#nav-start');
  await waitPly(page, 0);
  await page.click('#nav-forward');
  await waitPly(page, 1);
  await page.click('#nav-end');
  await waitPly(page, 7);
  await page.click('#nav-back');
  await waitPly(page, 6);
  await page.click('#moves .move:text-is("d6")');
  await waitPly(page, 4);
  assert.match((await state(page)).fen, /^rnbqkbnr\/ppp2ppp\/3p4\/4p3\/4P3\/5N2\//);
  await page.click('#moves > .move:text-is("Bb5!")');
  await waitPly(page, 5);
  const box = await page.locator('#graph').boundingBox();
  await page.mouse.click(box.x + 1, box.y + box.height / 2);
  await waitPly(page, 0);
  // A move from an earlier position is a variation, the game kept.
  await page.click('#moves > .move:text-is("Nf3")');
  await waitPly(page, 3);
  await clickMove(page, { from: parseSquare('g8'), to: parseSquare('f6') }, true);
  await waitPly(page, 4);
  assert.equal(await page.$$eval('#moves > .move', (m) => m.length), 7);
  assert.equal(await page.$$eval('#moves .variation', (v) => v.length), 2);
  // Promoted, it is the main line; deleted, it is gone.
  await page.click('#promote');
  await page.waitForFunction(() => document.querySelector('#moves > .move.current')?.textContent === 'Nf6', null, { timeout: WAIT });
  await page.click('#export-pgn');
  // The move text without its numbers, which the writer gives where it
  // likes after a comment.
  const moveText = (text) => text.split('\n\n').slice(1).join(' ').replace(/\d+\.+ /g, '').trim();
  let pgn = await page.inputValue('#pgn');
  assert.match(moveText(pgn), /Nf3 \{ \[%clk 0:02:58\] \} Nf6 \( Nc6 Bb5 \$1 a6 \$6 Ba4 \) \( d6 \{ Philidor \} \) 1-0$/);
  await page.click('#delete-move');
  await waitPly(page, 3);
  await page.click('#export-pgn');
  pgn = await page.inputValue('#pgn');
  // Every tag, the clocks, the comment, the glyphs and the result.
  for (const line of LOADED.split('\n').filter((l) => l.startsWith('['))) assert.ok(pgn.includes(line), `${line} in ${pgn}`);
  assert.equal(moveText(pgn), 'e4 { [%clk 0:03:00] } e5 { [%clk 0:02:59] } Nf3 { [%clk 0:02:58] } Nc6 ( d6 { Philidor } ) Bb5 $1 a6 $6 Ba4 1-0');
  await finish(opened);
});

test('a played game exports its sides, date and result', { skip }, async () => {
  const opened = await openPage('?depth=1&side=black&level=full');
  const { page } = opened;
  await waitTurn(page, 1);
  await page.click('#export-pgn');
  const pgn = await page.inputValue('#pgn');
  assert.match(pgn, /\[White "Trevlin[^"]*"\]/);
  assert.match(pgn, /\[Black "You"\]/);
  assert.match(pgn, /\[Date "\d{4}\.\d\d\.\d\d"\]/);
  assert.match(pgn, /\[Result "\*"\]/);
  // Mate on the board: the result is the game's.
  await playFrom(page, '6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1');
  await clickMove(page, { from: parseSquare('a1'), to: parseSquare('a8') }, false);
  await waitState(page, ['game-over']);
  await page.click('#export-pgn');
  assert.match(await page.inputValue('#pgn'), /\[White "You"\][\s\S]*\[Result "1-0"\][\s\S]*1\. Ra8# 1-0/);
  await finish(opened);
});

test('engine lines: hovering one shows its first move, a click plays it; the search figures and the bar', { skip }, async () => {
  const opened = await openPage('?depth=1');
  const { page } = opened;
  // The page analyses in the Modern style; Classic is a click away.
  assert.equal(await page.inputValue('#style'), 'Modern');
  await page.waitForFunction(() => /setoption name Style value Modern/.test(document.getElementById('log').textContent), null, { timeout: WAIT });
  await page.selectOption('#multipv', '3');
  await page.click('#analyse');
  await page.waitForFunction(() => document.getElementById('lines').dataset.count === '3', null, { timeout: WAIT });
  // The game's thinking is not left over from a move before.
  assert.equal(await page.$$eval('#thinking dd', (d) => d.length), 0);
  await page.waitForFunction(() => /nodes .* nodes\/s .* s/.test(document.getElementById('analysis-stats').textContent), null, { timeout: WAIT });
  assert.match(await page.textContent('#analysis-stats'), /depth \d+/);
  assert.notEqual(await page.getAttribute('#evalbar', 'data-score'), '');
  // Stopped, the lines stay as they are: hover the second, click it.
  await page.click('#stop');
  await waitState(page, ['idle']);
  const second = page.locator('#lines li').nth(1);
  const move = await second.getAttribute('data-move');
  await second.hover();
  await page.waitForFunction((m) => document.getElementById('board').dataset.arrows === m, move, { timeout: WAIT });
  await page.mouse.move(5, 5);
  await page.waitForFunction((m) => document.getElementById('board').dataset.arrows !== m, move, { timeout: WAIT });
  await second.click();
  await waitPly(page, 1);
  const after = Chess.default();
  after.play(parseUci(move));
  assert.equal((await state(page)).fen, makeFen(after.toSetup()));
  await page.selectOption('#style', 'Classic');
  await page.waitForFunction(() => /setoption name Style value Classic/.test(document.getElementById('log').textContent), null, { timeout: WAIT });
  await finish(opened);
});

// Touches on the screen: a tap on a square and a finger's drag.
async function touchDrag(page, cdp, a, b) {
  const point = (p) => [{ x: p.x, y: p.y, id: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(a) });
  for (let i = 1; i <= 4; ++i) {
    const p = { x: a.x + ((b.x - a.x) * i) / 4, y: a.y + ((b.y - a.y) * i) / 4 };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(p) });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

test('a phone: no sideways scroll, the lines under the board, taps and drags play', { skip }, async () => {
  for (const [width, height] of [[360, 740], [414, 896], [390, 844]]) {
    const opened = await openPage('?depth=1&side=white', {
      viewport: { width, height }, isMobile: true, hasTouch: true, deviceScaleFactor: 2,
    });
    const { page } = opened;
    const wide = await page.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(wide <= width, `${width} px: the page is ${wide} px wide`);
    const board = await page.locator('#board').boundingBox();
    const lines = await page.locator('#lines').boundingBox();
    const bar = await page.locator('#evalbar').boundingBox();
    assert.ok(board.x + board.width <= width && bar.x >= 0, `${width} px: the board fits`);
    assert.ok(lines.y > board.y + board.height && lines.y - (board.y + board.height) < 200,
      `${width} px: the lines start ${lines.y - board.y - board.height} px under the board`);
    if (width === 390) {
      const e2 = await squareCentre(page, parseSquare('e2'));
      const e4 = await squareCentre(page, parseSquare('e4'));
      await page.touchscreen.tap(e2.x, e2.y);
      await page.touchscreen.tap(e4.x, e4.y);
      await waitTurn(page, 2);
      const cdp = await opened.context.newCDPSession(page);
      await touchDrag(page, cdp, await squareCentre(page, parseSquare('d2')), await squareCentre(page, parseSquare('d4')));
      await waitTurn(page, 4);
      // Both pawns left the second rank, whatever the engine answered.
      assert.match((await state(page)).fen, /\/PPP2PPP\//);
      await page.click('#analyse');
      await page.waitForFunction(() => Number(document.getElementById('lines').dataset.count) >= 1, null, { timeout: WAIT });
      await page.click('#stop');
      await waitState(page, ['idle']);
      await page.evaluate(() => scrollTo(0, 0));
      mkdirSync(shots, { recursive: true });
      await page.screenshot({ path: join(shots, 'phone.png') });
    }
    await finish(opened);
  }
});

// The moves of a game of up to forty moves by the greedy player above.
function fortyMoves() {
  const pos = Chess.default();
  const random = seeded(40);
  const sans = [];
  for (let i = 0; i < 80 && !pos.isEnd(); ++i) {
    const choice = chooseMove(makeFen(pos.toSetup()), new Set(), random);
    if (i % 2 === 0) sans.push(`${i / 2 + 1}.`);
    sans.push(makeSan(pos, choice.move));
    pos.play(choice.move);
  }
  return sans.join(' ');
}

// A short game with a blunder (3... Nf6?? allows mate) for the review.
const BLUNDER = `[Event "Review"]
[White "A"]
[Black "B"]
[Result "1-0"]

1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0`;

// `trevlin annotate game.pgn ARGS` on the web build under Node, the game
// handed to the program as the worker hands it (the factory's files).
function annotateInNode(pgn, args) {
  const script = `
    const factory = require(process.argv[1] + '/trevlin-threads.js');
    const path = require('path');
    factory({
      arguments: ['annotate', 'game.pgn', ...JSON.parse(process.argv[2])],
      thisProgram: 'trevlin',
      locateFile: (f) => path.join(process.argv[1], f),
      trevlin: { output: (b, fd) => (fd === 2 ? process.stderr : process.stdout).write(b), threads: 1,
        files: { 'game.pgn': process.argv[3] } },
      onExit: (status) => { process.exitCode = status; },
    });`;
  return spawnSync(process.execPath, ['-e', script, root, JSON.stringify(args), pgn],
    { encoding: 'utf8', timeout: 120_000 });
}

// The evaluations and glyphs of a PGN's main line, in order.
function judgements(pgn) {
  const body = pgn.split('\n\n').slice(1).join(' ');
  let depth = 0;
  let main = '';
  for (const ch of body.replace(/\{[^}]*\}/g, (c) => c.replace(/[()]/g, ''))) {
    if (ch === '(') ++depth;
    else if (ch === ')') --depth;
    else if (depth === 0) main += ch;
  }
  return [...main.matchAll(/\[%eval ([^\]]+)\]|\$(\d+)/g)].map((m) => m[1] ?? `$${m[2]}`);
}

test('the whole game reviewed by the annotator: marks in the list and on the graph, as on the command line', { skip }, async () => {
  const nodes = 20000;
  const opened = await openPage(`?depth=1&reviewnodes=${nodes}`);
  const { page } = opened;
  await page.fill('#pgn', BLUNDER);
  await page.click('#load-pgn');
  await waitState(page, ['game-over']);
  await page.click('#review');
  await page.waitForFunction(() => ['done', 'error'].includes(document.body.dataset.review), null, { timeout: WAIT });
  assert.equal(await page.evaluate(() => document.body.dataset.review), 'done', await page.textContent('#message'));
  assert.equal(await ply(page), 7, 'the board stays at the move it was at');
  assert.equal(await page.textContent('#moves .move[data-mark="blunder"]'), 'Nf6??');
  assert.match(await page.textContent('#review-summary'), /Black: \d+ inaccurac(y|ies), \d+ mistakes?, 1 blunder, average loss \d+ cp/);
  assert.ok(await page.isHidden('#review-progress'));
  assert.ok(Number(await page.getAttribute('#graph', 'data-marks')) >= 1);
  // A click on the blunder's mark goes to that move.
  const mark = page.locator('#graph .graph-blunder').first();
  const cx = Number(await mark.getAttribute('cx'));
  const box = await page.locator('#graph').boundingBox();
  await page.mouse.click(box.x + (cx / 600) * box.width, box.y + box.height / 2);
  await waitPly(page, 6);
  // For the picture: the reviewed game analysed ten plies deep where the
  // blunder was played.
  await page.keyboard.press('ArrowLeft');
  await waitPly(page, 5);
  await page.click('#analyse');
  await page.waitForFunction(() => Number(document.getElementById('lines').dataset.count) >= 1
    && Number(/depth (\d+)/.exec(document.getElementById('analysis-stats').textContent)?.[1]) >= 10, null, { timeout: WAIT });
  await page.click('#stop');
  await waitState(page, ['idle']);
  mkdirSync(shots, { recursive: true });
  await page.evaluate(() => scrollTo(0, 0));
  await page.screenshot({ path: join(shots, 'review.png') });
  // The export is the annotated game: its tags, evaluations and glyphs the
  // ones the command line's annotator gives at the same budget.
  await page.click('#export-pgn');
  const pgn = await page.inputValue('#pgn');
  assert.match(pgn, /\[BlackBlunders "1"\]/);
  const cli = annotateInNode(BLUNDER, ['--nodes', String(nodes), '--style', 'modern']);
  assert.equal(cli.status, 0, cli.stderr);
  assert.deepEqual(judgements(pgn), judgements(cli.stdout));
  assert.ok(judgements(pgn).includes('$4'), pgn);
  for (const tag of cli.stdout.match(/^\[(White|Black)\w+ "[^"]*"\]$/gm)) assert.ok(pgn.includes(tag), `${tag} in ${pgn}`);
  await finish(opened);
});

test('a review stopped midway leaves the game as it was', { skip }, async () => {
  const opened = await openPage('?depth=1');
  const { page } = opened;
  // Forty moves at the annotator's default budget: long enough to be
  // stopped on most machines.
  await page.fill('#pgn', `${fortyMoves()} *`);
  await page.click('#load-pgn');
  await waitState(page, ['idle', 'game-over']);
  const before = await state(page);
  await page.click('#review');
  await page.waitForFunction(() => document.body.dataset.review === 'running', null, { timeout: WAIT });
  assert.ok(await page.isVisible('#review-progress'));
  await page.click('#review-stop');
  const how = await page.evaluate(() => document.body.dataset.review);
  // Stopped, or done before the click arrived: both are allowed.
  assert.ok(['stopped', 'done'].includes(how), how);
  if (how === 'stopped') {
    assert.deepEqual(await state(page), before);
    assert.equal(await page.$$eval('#moves .move[data-mark]', (m) => m.length), 0);
    assert.match(await page.textContent('#review-summary'), /stopped/);
  }
  await finish(opened);
});

test('clocks: the engine gets the protocol\'s clocks, moves at once when told, answers a draw by its score, a resignation and a flag end the game', { skip }, async () => {
  // An hour each: the engine would think long; Move now makes it move.
  let opened = await openPage('?minutes=60&increment=2&side=white&level=full');
  let page = opened.page;
  assert.ok(await page.isVisible('#clocks'));
  await clickMove(page, { from: parseSquare('e2'), to: parseSquare('e4') }, false);
  await page.waitForFunction(() => [...document.querySelectorAll('#log div')].some((d) => d.textContent.startsWith('> go ')),
    null, { timeout: WAIT });
  const go = /^> go wtime (\d+) btime (\d+) winc 2000 binc 2000$/m.exec(await engineLog(page));
  assert.ok(go && Number(go[2]) <= 3600000, 'the engine is given both clocks and the increments');
  // Still thinking (it would for a while on an hour): Move now stops it.
  const asked = await page.evaluate(() => {
    if (document.body.dataset.state !== 'engine-thinking') return false;
    document.getElementById('move-now').click();
    return true;
  });
  await waitTurn(page, 2);
  if (asked) assert.match(await engineLog(page), /^> stop$/m);
  assert.ok(Number(await page.getAttribute('#clock-white', 'data-ms')) < 3600000 + 2000);
  await finish(opened);

  // The engine a queen up declines a draw; a queen down it accepts.
  opened = await openPage('?depth=1&level=full');
  page = opened.page;
  await playFrom(page, '4k3/8/8/8/8/8/q7/4K3 w - - 0 1');
  await clickMove(page, { from: parseSquare('e1'), to: parseSquare('f1') }, false);
  await waitTurn(page, 2);
  await page.click('#offer-draw');
  await page.waitForFunction(() => /declines/.test(document.getElementById('message').textContent), null, { timeout: WAIT });
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'your-move');
  await page.click('#resign');
  await waitState(page, ['game-over']);
  assert.match(await page.textContent('#status'), /0-1 \(you resigned\)/);
  await page.click('#export-pgn');
  assert.match(await page.inputValue('#pgn'), /\[Result "0-1"\][\s\S]* 0-1\s*$/);
  await playFrom(page, '4k3/8/8/8/8/8/8/QQ2K3 w - - 0 1');
  await clickMove(page, { from: parseSquare('b1'), to: parseSquare('b7') }, false);
  await waitTurn(page, 2);
  await page.click('#offer-draw');
  await waitState(page, ['game-over']);
  assert.match(await page.textContent('#status'), /1\/2-1\/2 \(a draw agreed\)/);
  await finish(opened);

  // Three seconds each, no move: White's flag falls.
  opened = await openPage('?minutes=0.05&increment=0&side=white&level=full');
  page = opened.page;
  await waitState(page, ['game-over']);
  assert.match(await page.textContent('#status'), /0-1 \(White lost on time\)/);
  await finish(opened);
});

test('the board editor: pieces placed by clicks and drags, rights set, a wrong setup refused, the position used', { skip }, async () => {
  const opened = await openPage('?depth=1');
  const { page } = opened;
  await page.click('#edit-board');
  await waitState(page, ['editing']);
  await page.click('#edit-clear');
  const boardFen = () => page.evaluate(() => document.getElementById('board').dataset.fen);
  assert.equal(await boardFen(), '8/8/8/8/8/8/8/8');
  const place = async (piece, square) => {
    await page.click(`.palette button[data-piece="${piece}"]`);
    const c = await squareCentre(page, parseSquare(square));
    await page.mouse.click(c.x, c.y);
  };
  await place('wK', 'e1');
  await place('bK', 'e8');
  await place('wR', 'a1');
  await place('wP', 'a8');
  await place('bP', 'd5');
  await place('wP', 'e5');
  // A drag moves a piece: the rook from a1 to h1.
  await page.click('.palette button[data-piece=""]');
  await clickMove(page, { from: parseSquare('a1'), to: parseSquare('h1') }, true);
  await page.waitForFunction(() => document.getElementById('board').dataset.fen === 'P3k3/8/8/3pP3/8/8/8/4K2R', null, { timeout: WAIT });
  const refused = async (reason) => {
    await page.click('#edit-done');
    await page.waitForFunction(() => document.getElementById('message').dataset.kind === 'error', null, { timeout: WAIT });
    assert.match(await page.textContent('#message'), reason);
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'editing');
    await page.evaluate(() => { document.getElementById('message').dataset.kind = ''; });
  };
  // Each fault named, one at a time, the editor kept open.
  await page.check('#castle-Q');
  await refused(/White cannot castle long: that needs the king on e1 and a rook on a1/);
  await page.uncheck('#castle-Q');
  await page.check('#castle-K');
  await page.fill('#edit-ep', 'd3');
  await refused(/sixth rank with White to move/);
  await page.fill('#edit-ep', 'd6');
  await refused(/pawn stands on the first or the last rank/);
  await place('erase', 'a8');
  await page.click('#edit-done');
  await waitState(page, ['idle']);
  assert.equal((await state(page)).fen, '4k3/8/8/3pP3/8/8/8/4K2R w K d6 0 1');
  // The position is the game's: en passant and castling are moves there.
  await clickMove(page, { from: parseSquare('e5'), to: parseSquare('d6') }, false);
  await waitPly(page, 1);
  assert.equal(await page.textContent('#moves .move'), 'exd6');
  await finish(opened);
});

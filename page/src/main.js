// The page: a game against the engine, its thinking, analysis with several
// lines, the move tree with its variations, the evaluation graph and bar,
// FEN and PGN in and out.
//
// The page's state is in <body data-state>: starting, error, your-move,
// engine-thinking, analysing, idle (analysis, no search) or game-over;
// <body data-ply> is the number of moves to the position on the board.

import { Chessground } from 'chessground';
import { Engine } from './engine.js';
import {
  Game, chess960Fen, INITIAL_FEN, parseSquare, makeSquare, NAG_GLYPHS, commentText, commentClock, setupFen,
} from './game.js';
import { drawGraph, formatScore, squeeze } from './chart.js';
import { startReview, reviewCounts } from './review.js';

const $ = (id) => document.getElementById(id);
const LEVELS = [1350, 1400, 1450, 1500, 1550, 1600, 1650, 1700, 1750, 1800, 1850, 1900];
const LOG_LINES = 300;

const ui = {
  board: $('board'),
  status: $('status'),
  message: $('message'),
  thinking: $('thinking'),
  lines: $('lines'),
  moves: $('moves'),
  graph: $('graph'),
  fen: $('fen'),
  pgn: $('pgn'),
  log: $('log'),
  engineName: $('engine-name'),
  side: $('side'),
  level: $('level'),
  control: $('control'),
  amount: $('amount'),
  startpos: $('startpos'),
  number960: $('number960'),
  multipv: $('multipv'),
  style: $('style'),
  styleRow: $('style-row'),
  threads: $('threads'),
  threadsRow: $('threads-row'),
  levelRow: $('level-row'),
  promotion: $('promotion'),
  timeRow: $('time-row'),
  levelNote: $('level-note'),
  stats: $('analysis-stats'),
  title: $('game-title'),
  evalFill: $('evalbar-fill'),
  evalText: $('evalbar-text'),
  evalbar: $('evalbar'),
  reviewProgress: $('review-progress'),
  clocks: $('clocks'),
  clockWhite: $('clock-white'),
  clockBlack: $('clock-black'),
  amountRow: $('amount-row'),
  clockRow: $('clock-row'),
  minutes: $('minutes'),
  increment: $('increment'),
  reviewSummary: $('review-summary'),
};

const page = {
  game: new Game(),
  human: 'white',         // the side the person plays
  mode: 'play',           // play | analysis
  orientation: 'white',
  generation: 0,          // bumped whenever a running search's answer is no longer wanted
  analysing: false,
  pendingPromotion: null,
  engine: null,
  review: null,           // the review running: { stop }
  clock: null,            // a game on the clocks: { white, black (ms left), inc, running, since }
  engineScore: null,      // the engine's last score of a game, its own side's, in centipawns
  editing: null,          // the board editor open: { piece: 'wK'... | 'erase' | '' }
};

function setState(state) {
  document.body.dataset.state = state;
  const text = {
    starting: 'Starting the engine…',
    error: 'The engine is not running.',
    'your-move': 'Your move.',
    'engine-thinking': 'The engine is thinking…',
    analysing: 'Analysing…',
    idle: 'Analysis board: move the pieces for either side, or press Analyse.',
    editing: 'Setting up a position.',
    'game-over': '',
  }[state];
  if (state !== 'game-over') ui.status.textContent = text;
  $('stop').disabled = state !== 'analysing';
  const playing = page.mode === 'play' && (state === 'your-move' || state === 'engine-thinking');
  $('resign').disabled = !playing;
  $('offer-draw').disabled = !playing;
  $('move-now').disabled = state !== 'engine-thinking';
  $('analyse').disabled = state === 'starting' || state === 'error' || state === 'analysing';
}

// A message for the person: kind 'error' (a refusal, a fault) or 'ok'.
function say(text, kind = 'ok') {
  ui.message.textContent = text;
  ui.message.dataset.kind = kind;
  ui.message.hidden = text === '';
}

// The engine's refusals (an option it cannot set, a position it does not
// take) reach the person as well as the log.
function logLine(dir, line) {
  if (dir === '<' && /^info string (Error|illegal|cannot|not enough|unknown)/.test(line)) say(`The engine: ${line.slice(12)}`, 'error');
  const row = document.createElement('div');
  row.textContent = `${dir} ${line}`;
  ui.log.append(row);
  while (ui.log.childElementCount > LOG_LINES) ui.log.firstElementChild.remove();
}

// ---- the board -------------------------------------------------------------

const cg = Chessground(ui.board, {
  fen: page.game.fen(),
  orientation: 'white',
  coordinates: true,
  movable: { free: false, color: undefined, showDests: true, events: { after: onBoardMove } },
  premovable: { enabled: false },
  draggable: { enabled: true, showGhost: true },
  animation: { enabled: true, duration: 120 },
  highlight: { lastMove: true, check: true },
  drawable: { enabled: true, visible: true },
});

function movableColor() {
  const g = page.game;
  const state = document.body.dataset.state;
  if (g.outcome() || page.pendingPromotion) return undefined;
  if (page.mode === 'analysis') return state === 'starting' || state === 'error' ? undefined : g.turn();
  return state === 'your-move' ? page.human : undefined;
}

function refreshBoard(shapes = []) {
  // Anything that shows the game's position leaves the editor.
  if (page.editing) closeEditor();
  const g = page.game;
  const node = g.current;
  const pos = node.pos;
  cg.set({
    fen: g.fen(),
    orientation: page.orientation,
    turnColor: pos.turn,
    check: pos.isCheck() ? pos.turn : false,
    lastMove: node.move ? [makeSquare(node.move.from), makeSquare(node.move.to)] : undefined,
    movable: { color: movableColor(), dests: g.dests(), rookCastle: !g.chess960 },
  });
  setArrows(shapes);
  ui.board.dataset.fen = g.fen();
  ui.board.dataset.orientation = page.orientation;
  ui.fen.value = g.fen();
  document.body.dataset.ply = String(g.ply());
  $('nav-back').disabled = !node.parent;
  $('nav-start').disabled = !node.parent;
  $('nav-forward').disabled = !node.next;
  $('nav-end').disabled = !node.next;
  $('promote').disabled = !node.parent || node.onMainLine;
  $('delete-move').disabled = !node.parent;
  renderMoves();
  renderGraph();
  renderEvalBar();
  renderTitle();
}

// The line shown (to the board's position, then on along its main line)
// and White's score of each of its positions.
function shownLine() {
  const line = page.game.line();
  return { nodes: [page.game.root, ...line], evals: [page.game.root.eval, ...line.map((n) => n.eval)] };
}

function renderGraph() {
  const { nodes, evals } = shownLine();
  const marks = nodes.map((n) => n.nags.find((x) => x === 2 || x === 4 || x === 6) || 0);
  drawGraph(ui.graph, evals, page.game.ply(), marks);
}

function renderEvalBar() {
  const ev = page.game.current.eval;
  const v = squeeze(ev);
  const white = v === null ? 50 : (v + 1) * 50;
  ui.evalFill.style.height = `${white.toFixed(1)}%`;
  ui.evalbar.classList.toggle('flipped', page.orientation === 'black');
  ui.evalText.textContent = ev ? formatScore(ev) : '';
  ui.evalbar.dataset.score = ev ? formatScore(ev) : '';
}

function renderTitle() {
  const h = page.game.headers;
  // The line keeps its place when empty: the board below it never moves
  // (the board reads where its squares are once).
  const named = (h.White && h.White !== '?') || (h.Black && h.Black !== '?');
  if (!named) {
    ui.title.textContent = '';
    return;
  }
  const when = [h.Event, h.Date].filter((x) => x && x !== '?' && !/^\?{4}/.test(x)).join(', ');
  ui.title.textContent = `${h.White || '?'} – ${h.Black || '?'}${h.Result && h.Result !== '*' ? `, ${h.Result}` : ''}${when ? ` (${when})` : ''}`;
}

function onBoardMove(orig, dest) {
  if (page.editing) {
    editorChanged();
    return;
  }
  const g = page.game;
  const from = parseSquare(orig);
  const to = parseSquare(dest);
  const piece = g.position().board.get(from);
  const lastRank = g.turn() === 'white' ? '8' : '1';
  if (piece && piece.role === 'pawn' && dest[1] === lastRank) {
    askPromotion(from, to);
    return;
  }
  userMove({ from, to });
}

function askPromotion(from, to) {
  page.pendingPromotion = { from, to };
  ui.promotion.hidden = false;
  ui.promotion.dataset.color = page.game.turn();
  refreshBoard();
}

// A promotion no longer asked for (a new game, a move taken back).
function dropPromotion() {
  page.pendingPromotion = null;
  ui.promotion.hidden = true;
}

function choosePromotion(role) {
  const p = page.pendingPromotion;
  dropPromotion();
  if (!p) return;
  if (role) userMove({ from: p.from, to: p.to, promotion: role });
  else refreshBoard();
}

function userMove(move) {
  const g = page.game;
  // In a game the move played is the game's line; on the analysis board a
  // move from an earlier position is a new variation.
  if (!g.play(move, { main: page.mode === 'play' })) {
    refreshBoard();
    return;
  }
  say('');
  afterMove();
}

// ---- the flow of the game --------------------------------------------------

function afterMove() {
  ++page.generation;
  const out = page.game.outcome();
  if (out) {
    page.engine.stop();
    page.analysing = false;
    stopClock();
    setState('game-over');
    ui.status.textContent = `Game over: ${out.result} (${out.reason}).`;
    refreshBoard();
    return;
  }
  if (page.mode === 'play') startClock(page.game.turn());
  else stopClock();
  if (page.mode === 'analysis') {
    if (page.analysing) analyse();
    else {
      setState('idle');
      refreshBoard();
    }
    return;
  }
  if (page.game.turn() === page.human) {
    setState('your-move');
    refreshBoard();
  } else {
    engineMove();
  }
}

function playOptions() {
  const level = ui.level.value;
  const limited = level !== 'full';
  const opts = { UCI_Chess960: page.game.chess960, MultiPV: 1, UCI_LimitStrength: limited };
  if (limited) opts.UCI_Elo = Number(level);
  return opts;
}

function goCommand() {
  const c = page.clock;
  if (c) {
    const left = (side) => Math.max(1, Math.round(c[side] - (c.running === side ? performance.now() - c.since : 0)));
    return `wtime ${left('white')} btime ${left('black')} winc ${c.inc} binc ${c.inc}`;
  }
  const amount = Math.max(1, Math.floor(Number(ui.amount.value) || 1));
  return ui.control.value === 'depth' ? `depth ${Math.min(amount, 64)}` : `movetime ${amount}`;
}

// ---- the clocks --------------------------------------------------------------

// The clocks of a new game, if the control is the clocks.
function newClock() {
  stopClock();
  page.clock = null;
  if (ui.control.value !== 'clock') {
    ui.clocks.hidden = true;
    return;
  }
  const minutes = Number(ui.minutes.value);
  const inc = Number(ui.increment.value);
  const ms = Number.isFinite(minutes) && minutes > 0 ? Math.round(minutes * 60000) : 300000;
  page.clock = { white: ms, black: ms, inc: Number.isFinite(inc) && inc >= 0 ? Math.round(inc * 1000) : 0, running: null, since: 0, timer: 0 };
  ui.clocks.hidden = false;
  showClocks();
}

// The side to move's clock runs; the side that has moved gets its time
// taken off and its increment.
function startClock(side) {
  const c = page.clock;
  if (!c || c.running === side) return;
  const now = performance.now();
  if (c.running) {
    c[c.running] += c.inc - (now - c.since);
  }
  c.running = side;
  c.since = now;
  if (!c.timer) c.timer = setInterval(tickClock, 100);
  showClocks();
}

function stopClock() {
  const c = page.clock;
  if (!c) return;
  if (c.running) c[c.running] -= performance.now() - c.since;
  c.running = null;
  clearInterval(c.timer);
  c.timer = 0;
  showClocks();
}

function clockText(ms) {
  const t = Math.max(0, ms);
  const s = Math.floor(t / 1000);
  const m = Math.floor(s / 60);
  return t < 10000 ? `${m}:${String(s % 60).padStart(2, '0')}.${Math.floor((t % 1000) / 100)}` : `${m}:${String(s % 60).padStart(2, '0')}`;
}

function showClocks() {
  const c = page.clock;
  if (!c) return;
  for (const side of ['white', 'black']) {
    const left = c[side] - (c.running === side ? performance.now() - c.since : 0);
    const face = side === 'white' ? ui.clockWhite : ui.clockBlack;
    face.textContent = `${side === 'white' ? 'White' : 'Black'} ${clockText(left)}`;
    face.classList.toggle('running', c.running === side);
    face.dataset.ms = String(Math.round(Math.max(0, left)));
  }
}

// A flag: the side whose time is over loses the game.
function tickClock() {
  const c = page.clock;
  if (!c || !c.running) return;
  showClocks();
  if (c[c.running] - (performance.now() - c.since) > 0) return;
  const loser = c.running;
  endGame({ result: loser === 'white' ? '0-1' : '1-0', reason: `${loser === 'white' ? 'White' : 'Black'} lost on time` });
}

// A game ended by the clock, a resignation or a draw agreed.
function endGame(ended) {
  ++page.generation;
  page.engine.stop();
  stopClock();
  page.game.ended = ended;
  if (ended.result !== '*') page.game.headers.Result = ended.result;
  afterMove();
}

function resign() {
  if (page.mode !== 'play' || page.game.outcome()) return;
  const you = page.human;
  endGame({ result: you === 'white' ? '0-1' : '1-0', reason: 'you resigned' });
}

// The engine takes a draw when its last score says it stands worse than
// a quarter of a pawn.
const DRAW_MARGIN = 25;

function offerDraw() {
  if (page.mode !== 'play' || page.game.outcome()) return;
  const score = page.engineScore;
  if (score !== null && score <= -DRAW_MARGIN) {
    endGame({ result: '1/2-1/2', reason: 'a draw agreed' });
    say('The engine accepts the draw.', 'ok');
  } else {
    const why = score === null ? 'it has no score of the game yet' : `it scores ${formatScore({ cp: score })} for itself`;
    say(`The engine declines the draw: ${why}.`, 'ok');
  }
}

function moveNow() {
  if (document.body.dataset.state === 'engine-thinking') page.engine.stop();
}

// White's side of a score of a position.
function whiteScore(info, pos) {
  const sign = pos.turn === 'white' ? 1 : -1;
  if (info.mate !== undefined) return { mate: sign * info.mate };
  if (info.cp !== undefined) return { cp: sign * info.cp };
  return null;
}

// "12... Nf6 13. e5" from the SAN moves of a line that starts at pos.
function numbered(sans, start) {
  let number = start.fullmoves;
  let white = start.turn === 'white';
  return sans.map((san, i) => {
    let prefix = '';
    if (white) prefix = `${number}. `;
    else if (i === 0) prefix = `${number}... `;
    if (!white) ++number;
    white = !white;
    return prefix + san;
  }).join(' ');
}

async function engineMove() {
  const generation = ++page.generation;
  const node = page.game.current;
  setState('engine-thinking');
  clearThinking();
  refreshBoard();
  let last = null;
  const result = await page.engine.go({
    options: playOptions(),
    position: page.game.uciPosition(),
    go: goCommand(),
    onInfo: (info) => {
      if (generation !== page.generation || info.string !== undefined || !info.pv) return;
      last = info;
      showThinking(info, node.pos);
    },
  });
  if (generation !== page.generation) return;
  const move = page.game.fromEngine(result.best);
  if (!move) {
    say(`The engine answered "${result.best}", which is not a legal move here.`, 'error');
    setState('your-move');
    refreshBoard();
    return;
  }
  if (last) node.eval = whiteScore(last, node.pos);
  if (last) page.engineScore = last.mate !== undefined ? (last.mate > 0 ? 100000 : -100000) : last.cp;
  const played = page.game.play(move, { main: true });
  if (last && !played.eval) played.eval = node.eval;
  afterMove();
}

function clearThinking() {
  ui.thinking.replaceChildren();
}

function showThinking(info, pos) {
  const sans = page.game.pvSan(info.pv, page.game.ply());
  const score = whiteScore(info, pos);
  ui.thinking.replaceChildren();
  const row = (label, value, cls) => {
    const dt = document.createElement('dt');
    dt.textContent = label;
    const dd = document.createElement('dd');
    dd.textContent = value;
    dd.className = cls;
    ui.thinking.append(dt, dd);
  };
  row('Depth', String(info.depth ?? ''), 'depth');
  row('Score', formatScore(score) + (info.bound ? ` (${info.bound})` : ''), 'score');
  row('Line', numbered(sans, pos), 'pv');
}

// ---- analysis --------------------------------------------------------------

function analyse() {
  const generation = ++page.generation;
  const node = page.game.current;
  const ply = page.game.ply();
  const count = Number(ui.multipv.value);
  let done = [];        // the lines of the last iteration the engine ended
  let now = [];         // the iteration in progress, by line number
  let depth = 0;
  page.mode = 'analysis';
  page.analysing = true;
  setState('analysing');
  clearThinking();
  refreshBoard();
  ui.lines.replaceChildren();
  ui.lines.dataset.count = '0';
  ui.stats.textContent = '';
  page.engine.go({
    options: { UCI_Chess960: page.game.chess960, MultiPV: count, UCI_LimitStrength: false },
    position: page.game.uciPosition(),
    go: 'infinite',
    onInfo: (info) => {
      if (generation !== page.generation || info.string !== undefined) return;
      if (info.nodes !== undefined) showStats(info);
      if (!info.pv) return;
      if (info.multipv < 1 || info.multipv > count) return;
      if (info.depth > depth) {
        done = mergeLines(now, done, count);
        now = [];
        depth = info.depth;
      }
      now[info.multipv - 1] = info;
      if (info.multipv === 1) {
        node.eval = whiteScore(info, node.pos);
        renderGraph();
        renderEvalBar();
      }
      showLines(mergeLines(now, done, count), ply, node.pos);
    },
  }).then(() => {
    if (generation !== page.generation) return;
    page.analysing = false;
    setState('idle');
    // The best line's arrow stays with its lines.
    refreshBoard(cg.state.drawable.autoShapes);
  });
}

// How far the search has got: depth, nodes, speed, time, table fill.
function showStats(info) {
  const parts = [];
  if (info.depth !== undefined) parts.push(`depth ${info.depth}${info.seldepth ? `/${info.seldepth}` : ''}`);
  parts.push(`${count(info.nodes)} nodes`);
  if (info.nps !== undefined) parts.push(`${count(info.nps)} nodes/s`);
  if (info.time !== undefined) parts.push(`${(info.time / 1000).toFixed(1)} s`);
  if (info.hashfull !== undefined) parts.push(`table ${(info.hashfull / 10).toFixed(1)}%`);
  ui.stats.textContent = parts.join(' · ');
}

function count(n) {
  if (n >= 1e9) return `${(n / 1e9).toFixed(2)}G`;
  if (n >= 1e6) return `${(n / 1e6).toFixed(2)}M`;
  if (n >= 1e4) return `${(n / 1e3).toFixed(0)}k`;
  return String(n);
}

// The lines of the iteration in progress, then those of the one before
// that start with other moves: as many lines as asked for, never one move
// twice while an iteration is under way.
function mergeLines(now, done, count) {
  const seen = new Set();
  const out = [];
  for (const info of [...now.filter(Boolean), ...done]) {
    if (seen.has(info.pv[0])) continue;
    seen.add(info.pv[0]);
    out.push(info);
  }
  return out.slice(0, count);
}

// The lines: hovering one shows its first move as an arrow, a click plays
// that move.
function showLines(lines, ply, pos) {
  ui.lines.replaceChildren();
  let best = null;
  lines.forEach((info) => {
    if (!info) return;
    const move = page.game.fromEngine(info.pv[0], ply);
    const li = document.createElement('li');
    const score = document.createElement('span');
    score.className = 'score';
    score.textContent = formatScore(whiteScore(info, pos));
    const depth = document.createElement('span');
    depth.className = 'depth';
    depth.textContent = `d${info.depth}`;
    const pv = document.createElement('span');
    pv.className = 'pv';
    pv.textContent = numbered(page.game.pvSan(info.pv, ply), pos);
    li.append(score, depth, pv);
    if (move) {
      li.dataset.move = info.pv[0];
      li.title = 'Click to play this line\'s first move';
      li.onmouseenter = () => setArrows([arrow(move, 'paleGreen')]);
      li.onmouseleave = () => setArrows(best ? [arrow(best, 'paleBlue')] : []);
      li.onclick = () => {
        if (page.game.ply() !== ply) return;
        page.mode = 'analysis';
        userMove(move);
      };
    }
    ui.lines.append(li);
    if (!best) best = move;
  });
  ui.lines.dataset.count = String(ui.lines.childElementCount);
  setArrows(best ? [arrow(best, 'paleBlue')] : []);
}

// The board's arrows; <div id=board data-arrows="e2e4 d2d4"> names them.
function setArrows(shapes) {
  cg.setAutoShapes(shapes);
  ui.board.dataset.arrows = shapes.map((x) => x.orig + x.dest).join(' ');
}

function arrow(move, brush) {
  return { orig: makeSquare(move.from), dest: makeSquare(move.to), brush };
}

function stopAnalysis() {
  page.engine.stop();
}

// ---- the buttons ------------------------------------------------------------

function startFen() {
  const kind = ui.startpos.value;
  if (kind === 'standard') return { fen: INITIAL_FEN, chess960: false };
  let n = kind === 'chess960-random' ? Math.floor(Math.random() * 960) : Number(ui.number960.value);
  if (!Number.isInteger(n) || n < 0 || n > 959) return { error: 'a Chess960 position is a number from 0 to 959' };
  return { fen: chess960Fen(n), chess960: true, number: n };
}

function resetGame(game) {
  stopReview();
  ui.reviewSummary.textContent = '';
  ++page.generation;
  page.engine.stop();
  dropPromotion();
  page.game = game;
  page.analysing = false;
  page.engineScore = null;
  stopClock();
  page.clock = null;
  ui.clocks.hidden = true;
  clearThinking();
  ui.lines.replaceChildren();
  ui.lines.dataset.count = '0';
  ui.stats.textContent = '';
  page.engine.newGame();
}

function newGame() {
  const start = startFen();
  if (start.error) {
    say(start.error, 'error');
    return;
  }
  const side = ui.side.value === 'random' ? (Math.random() < 0.5 ? 'white' : 'black') : ui.side.value;
  page.human = side;
  page.orientation = side;
  page.mode = 'play';
  resetGame(new Game(start.fen, { chess960: start.chess960, headers: gameHeaders(side) }));
  newClock();
  say(start.number !== undefined ? `Chess960 position ${start.number}.` : '');
  afterMove();
}

// The tags of a game against the engine: who played which side, when.
function gameHeaders(human) {
  const d = new Date();
  const date = `${d.getFullYear()}.${String(d.getMonth() + 1).padStart(2, '0')}.${String(d.getDate()).padStart(2, '0')}`;
  const level = ui.level.value === 'full' ? '' : ` (Elo ${ui.level.value})`;
  const engine = `${page.engine?.name || 'Trevlin'}${level}`;
  return {
    Event: 'Trevlin page game', Site: location.host || '?', Date: date, Round: '-',
    White: human === 'white' ? 'You' : engine, Black: human === 'black' ? 'You' : engine,
  };
}

function takeBack() {
  const g = page.game;
  if (g.ply() === 0) return;
  ++page.generation;
  page.engine.stop();
  dropPromotion();
  // In a game: back to the person's last turn.  The moves stay in the
  // tree; another move there becomes the game's line.
  let n = 1;
  if (page.mode === 'play') {
    n = g.turn() === page.human ? 2 : 1;
    if (n > g.ply()) n = g.ply();
  }
  g.takeBack(n);
  page.analysing = page.analysing && page.mode === 'analysis';
  if (page.mode === 'play' && g.turn() !== page.human) {
    // The person played Black and took back the engine's first move.
    engineMove();
    return;
  }
  afterMove();
}

// Moves through the tree: the engine's search for the position left is
// dropped; an analysis goes on at the new position.  In a game, stepping
// turns the board into the analysis board (Play from here goes on).
function navigate(step) {
  const g = page.game;
  const before = g.current;
  step(g);
  if (g.current === before) return;
  ++page.generation;
  page.engine.stop();
  dropPromotion();
  stopClock();
  const wasAnalysing = page.analysing;
  page.mode = 'analysis';
  if (wasAnalysing && !g.outcome()) {
    analyse();
    return;
  }
  page.analysing = false;
  ui.lines.replaceChildren();
  ui.lines.dataset.count = '0';
  if (g.outcome()) afterMove();
  else {
    setState('idle');
    refreshBoard();
  }
}

function promoteVariation() {
  if (page.game.promote(page.game.current)) refreshBoard(cg.state.drawable.autoShapes);
}

function deleteVariation() {
  const g = page.game;
  const node = g.current;
  if (!node.parent) return;
  navigate(() => g.remove(node));
}

function flip() {
  page.orientation = page.orientation === 'white' ? 'black' : 'white';
  if (page.editing) {
    cg.set({ orientation: page.orientation });
    ui.board.dataset.orientation = page.orientation;
    return;
  }
  refreshBoard(cg.state.drawable.autoShapes);
}

function playOn() {
  // The engine takes the side that is not to move.
  ++page.generation;
  page.engine.stop();
  page.mode = 'play';
  page.analysing = false;
  page.human = page.game.turn();
  page.orientation = page.human;
  const h = page.game.headers;
  if ((!h.White || h.White === '?') && (!h.Black || h.Black === '?')) Object.assign(h, gameHeaders(page.human));
  page.engineScore = null;
  newClock();
  afterMove();
}

// A refused FEN or PGN: what was typed stays to be mended.
function loadFen() {
  const r = Game.fromFen(ui.fen.value, { chess960: page.game.chess960 && ui.startpos.value !== 'standard' });
  if (r.error) {
    say(`FEN refused: ${r.error}. The game stays as it was.`, 'error');
    return;
  }
  toAnalysis(r.game, 'Position loaded.');
}

function loadPgn() {
  const r = Game.fromPgn(ui.pgn.value);
  if (r.error) {
    say(`PGN refused: ${r.error}. The game stays as it was.`, 'error');
    return;
  }
  const n = r.game.mainline().length;
  const h = r.game.headers;
  const who = h.White || h.Black ? ` ${h.White || '?'} – ${h.Black || '?'}` : '';
  toAnalysis(r.game, `Game loaded:${who}, ${n} plies.`);
}

// A loaded position or game: the engine waits until Analyse or Play on.
function toAnalysis(game, text) {
  resetGame(game);
  page.mode = 'analysis';
  page.orientation = 'white';
  say(text, 'ok');
  afterMove();
}

function exportPgn() {
  const text = page.game.pgn();
  ui.pgn.value = text;
  const a = $('download');
  if (a.href) URL.revokeObjectURL(a.href);
  a.href = URL.createObjectURL(new Blob([text], { type: 'application/x-chess-pgn' }));
  a.hidden = false;
}

// The tree as move text: the main line, each variation in brackets after
// the move it replaces; a click on a move goes there.
function renderMoves() {
  const g = page.game;
  const frag = document.createDocumentFragment();
  const moveSpan = (node, forceNumber) => {
    const out = [];
    const pos = node.parent.pos;
    if (pos.turn === 'white' || forceNumber) {
      const n = document.createElement('span');
      n.className = 'number';
      n.textContent = pos.turn === 'white' ? `${pos.fullmoves}.` : `${pos.fullmoves}...`;
      out.push(n);
    }
    const s = document.createElement('span');
    s.className = 'move';
    if (node === g.current) s.classList.add('current');
    const glyphs = node.nags.map((x) => NAG_GLYPHS[x] || '').join('');
    s.textContent = node.san + glyphs;
    s.dataset.id = String(node.id);
    const mark = node.nags.find((x) => x === 2 || x === 4 || x === 6);
    if (mark) s.dataset.mark = { 2: 'mistake', 4: 'blunder', 6: 'inaccuracy' }[mark];
    out.push(s);
    const clock = commentClock(node.comments.join(' '));
    if (clock !== undefined) {
      const c = document.createElement('span');
      c.className = 'clock';
      const t = Math.round(clock);
      c.textContent = `${Math.floor(t / 3600) ? `${Math.floor(t / 3600)}:` : ''}${String(Math.floor(t / 60) % 60).padStart(Math.floor(t / 3600) ? 2 : 1, '0')}:${String(t % 60).padStart(2, '0')}`;
      out.push(c);
    }
    const said = commentText(node.comments.join(' '));
    if (said) {
      const c = document.createElement('span');
      c.className = 'comment';
      c.textContent = said;
      out.push(c);
    }
    return out;
  };
  // A line from `node` (its first move `first`), the variations of each
  // move after it.
  // The words of the move text with blanks between them, where the list
  // may wrap.
  const line = (first, into, forceNumber) => {
    let force = forceNumber;
    for (let x = first; x; x = x.next) {
      for (const span of moveSpan(x, force)) into.append(span, ' ');
      force = false;
      const siblings = x.parent.children;
      if (siblings[0] === x && siblings.length > 1) {
        for (const v of siblings.slice(1)) {
          const box = document.createElement('span');
          box.className = 'variation';
          line(v, box, true);
          into.append(box);
        }
        force = true;
      }
    }
  };
  if (g.root.comments.length) {
    const c = document.createElement('span');
    c.className = 'comment';
    c.textContent = commentText(g.root.comments.join(' '));
    if (c.textContent) frag.append(c);
  }
  line(g.root.next, frag, true);
  ui.moves.replaceChildren(frag);
  // The current move in view inside the list (the page itself stays put).
  const current = ui.moves.querySelector('.current');
  if (current) {
    const top = current.offsetTop;
    if (top < ui.moves.scrollTop) ui.moves.scrollTop = top;
    else if (top + current.offsetHeight > ui.moves.scrollTop + ui.moves.clientHeight) {
      ui.moves.scrollTop = top + current.offsetHeight - ui.moves.clientHeight;
    }
  }
}

function moveById(id) {
  const find = (node) => {
    if (node.id === id) return node;
    for (const c of node.children) {
      const f = find(c);
      if (f) return f;
    }
    return null;
  };
  return find(page.game.root);
}

// ---- the review ------------------------------------------------------------

// The annotator over the whole game (its main line searched, variations and
// comments kept); the annotated game then takes the game's place, the board
// at the same move.  <body data-review>: running, done, stopped or error.
function review() {
  const g = page.game;
  if (g.mainline().length === 0) {
    say('Review refused: the game has no moves yet.', 'error');
    return;
  }
  stopReview();
  ++page.generation;
  page.engine.stop();
  page.analysing = false;
  if (page.mode === 'analysis' && !g.outcome()) setState('idle');
  const ply = g.current.onMainLine ? g.ply() : 0;
  const q = new URLSearchParams(location.search);
  const nodes = Number(q.get('reviewnodes')) || undefined;
  const style = ui.styleRow.hidden ? undefined : ui.style.value.toLowerCase();
  document.body.dataset.review = 'running';
  ui.reviewProgress.hidden = false;
  ui.reviewProgress.value = 0;
  $('review').disabled = true;
  $('review-stop').disabled = false;
  ui.reviewSummary.textContent = 'The engine is reviewing the game…';
  const started = performance.now();
  const run = startReview('trevlin.js', g.pgn(), {
    nodes, style, onProgress: (f) => { if (page.review === run) ui.reviewProgress.value = f; },
  });
  page.review = run;
  run.done.then((text) => {
    if (page.review !== run) return;
    endReview(text === null ? 'stopped' : 'done');
    if (text === null) {
      ui.reviewSummary.textContent = 'Review stopped.';
      return;
    }
    const r = Game.fromPgn(text);
    if (r.error) {
      endReview('error');
      say(`The review's game could not be read: ${r.error}`, 'error');
      return;
    }
    const game = r.game;
    game.home();
    for (let i = 0; i < ply; ++i) game.forward();
    const keep = { orientation: page.orientation, human: page.human, mode: page.mode };
    resetGame(game);
    Object.assign(page, keep);
    document.body.dataset.review = 'done';
    document.body.dataset.reviewMs = String(Math.round(performance.now() - started));
    showReviewSummary(reviewCounts(game.headers));
    say('Review done: the marks are in the moves and on the graph.', 'ok');
    afterMove();
  }, (e) => {
    if (page.review !== run) return;
    endReview('error');
    ui.reviewSummary.textContent = '';
    say(`Review failed: ${e.message}`, 'error');
  });
}

function endReview(how) {
  page.review = null;
  document.body.dataset.review = how;
  ui.reviewProgress.hidden = true;
  $('review').disabled = false;
  $('review-stop').disabled = true;
}

function stopReview() {
  const run = page.review;
  if (!run) return;
  endReview('stopped');
  ui.reviewSummary.textContent = 'Review stopped.';
  run.stop();
}

function showReviewSummary(counts) {
  if (!counts) {
    ui.reviewSummary.textContent = '';
    return;
  }
  const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;
  const side = (name, c) => `${name}: ${plural(c.inaccuracies, 'inaccuracy', 'inaccuracies')}, `
    + `${plural(c.mistakes, 'mistake', 'mistakes')}, ${plural(c.blunders, 'blunder', 'blunders')}, `
    + `average loss ${c.acpl} cp`;
  ui.reviewSummary.textContent = `${side('White', counts.white)}. ${side('Black', counts.black)}.`;
}

// ---- the board editor -------------------------------------------------------

const ROLES = { K: 'king', Q: 'queen', R: 'rook', B: 'bishop', N: 'knight', P: 'pawn' };

// The board becomes free: a click puts the chosen piece (or empties the
// square), the pieces can be dragged anywhere or off the board.
function openEditor() {
  stopReview();
  ++page.generation;
  page.engine.stop();
  stopClock();
  dropPromotion();
  page.analysing = false;
  const pos = page.game.current.pos;
  page.editing = { piece: '' };
  $('editor').hidden = false;
  $('edit-board').disabled = true;
  $('edit-turn').value = pos.turn === 'white' ? 'w' : 'b';
  const fields = page.game.fen().split(' ');
  for (const r of 'KQkq') $(`castle-${r}`).checked = fields[2].includes(r);
  $('edit-ep').value = fields[3];
  choosePiece('');
  setState('editing');
  ui.status.textContent = 'Setting up a position: choose a piece and click squares, or drag the pieces.';
  cg.set({
    lastMove: undefined, check: false,
    movable: { free: true, color: 'both', dests: new Map() },
    draggable: { deleteOnDropOff: true },
    events: { select: editorClick },
  });
  setArrows([]);
  editorChanged();
}

function choosePiece(piece) {
  page.editing.piece = piece;
  for (const b of document.querySelectorAll('.palette button')) b.classList.toggle('chosen', b.dataset.piece === piece);
}

function editorClick(key) {
  const e = page.editing;
  if (!e || !e.piece) return;
  const piece = e.piece === 'erase' ? undefined
    : { color: e.piece[0] === 'w' ? 'white' : 'black', role: ROLES[e.piece[1]] };
  cg.setPieces(new Map([[key, piece]]));
  cg.selectSquare(null);
  editorChanged();
}

function editorChanged() {
  ui.board.dataset.fen = cg.getFen();
}

function closeEditor() {
  page.editing = null;
  $('editor').hidden = true;
  $('edit-board').disabled = false;
  cg.set({ movable: { free: false }, draggable: { deleteOnDropOff: false }, events: { select: undefined } });
}

// The position set up, checked before it is used: a fault keeps the
// editor open.
function useEditedPosition() {
  const castling = [...'KQkq'].filter((r) => $(`castle-${r}`).checked).join('');
  const r = setupFen({ board: cg.getFen(), turn: $('edit-turn').value, castling, ep: $('edit-ep').value });
  if (r.error) {
    say(`Position refused: ${r.error}. The editor stays open.`, 'error');
    return;
  }
  closeEditor();
  toAnalysis(new Game(r.fen), 'Position set up.');
}

function cancelEditor() {
  closeEditor();
  page.mode = 'analysis';
  afterMove();
}

// ---- engine options on the page ---------------------------------------------

function showEngineOptions(engine) {
  ui.engineName.textContent = engine.name;
  const elo = engine.option('UCI_Elo');
  const limit = engine.option('UCI_LimitStrength');
  ui.level.replaceChildren(new Option('Full strength', 'full'));
  if (elo && limit) {
    for (const v of LEVELS) if (v >= elo.min && v <= elo.max) ui.level.append(new Option(`Elo ${v}`, String(v)));
    ui.level.value = String(LEVELS.includes(Number(elo.default)) ? elo.default : LEVELS[0]);
  }
  ui.levelRow.hidden = !(elo && limit);
  // A combo's choices, or a check's two values.
  const style = engine.option('Style');
  const choices = !style ? [] : style.type === 'combo' ? style.vars
    : style.type === 'check' ? ['false', 'true'] : [];
  ui.styleRow.hidden = choices.length === 0;
  ui.style.replaceChildren(...choices.map((v) => new Option(v, v)));
  // The page analyses in the Modern style (the engine's own default is
  // Classic, a click away).
  const modern = choices.find((v) => /^modern$/i.test(v));
  if (modern) ui.style.value = modern;
  else if (choices.includes(style?.default)) ui.style.value = style.default;
  const threads = engine.option('Threads');
  const most = threads ? Math.min(threads.max, navigator.hardwareConcurrency || 1) : 1;
  ui.threadsRow.hidden = most <= 1;
  ui.threads.replaceChildren();
  for (let i = 1; i <= most; ++i) ui.threads.append(new Option(String(i), String(i)));
  ui.threads.value = String(most);
  const multipv = engine.option('MultiPV');
  const lines = multipv ? Math.min(multipv.max, 5) : 1;
  ui.multipv.replaceChildren();
  for (let i = 1; i <= lines; ++i) ui.multipv.append(new Option(String(i), String(i)));
  ui.multipv.value = String(Math.min(3, lines));
}

// At an Elo level the engine stops at the nodes and depth of a player of
// that strength: a time per move or a depth is a ceiling it seldom
// reaches, which the note under the control says.
function levelChanged() {
  ui.levelNote.hidden = ui.level.value === 'full' || ui.control.value === 'clock';
}

function controlChanged() {
  const clock = ui.control.value === 'clock';
  ui.amountRow.hidden = clock;
  ui.clockRow.hidden = !clock;
  levelChanged();
}

function optionChanged() {
  const values = {};
  if (!ui.styleRow.hidden) values.Style = ui.style.value;
  if (!ui.threadsRow.hidden) values.Threads = ui.threads.value;
  const restart = page.analysing;
  page.engine.configure(values).then(() => {
    if (restart && page.mode === 'analysis') analyse();
  });
}

// ---- start -------------------------------------------------------------------

function bind() {
  $('new-game').onclick = newGame;
  $('take-back').onclick = takeBack;
  $('flip').onclick = flip;
  $('analyse').onclick = () => { page.mode = 'analysis'; analyse(); };
  $('stop').onclick = stopAnalysis;
  $('nav-start').onclick = () => navigate((g) => g.home());
  $('nav-back').onclick = () => navigate((g) => g.back());
  $('nav-forward').onclick = () => navigate((g) => g.forward());
  $('nav-end').onclick = () => navigate((g) => g.end());
  $('promote').onclick = promoteVariation;
  $('review').onclick = review;
  $('review-stop').onclick = stopReview;
  $('delete-move').onclick = deleteVariation;
  ui.moves.onclick = (e) => {
    const id = e.target?.dataset?.id;
    if (id) navigate((g) => g.goTo(moveById(Number(id))));
  };
  ui.graph.onclick = (e) => {
    const box = ui.graph.getBoundingClientRect();
    const { nodes } = shownLine();
    const i = Math.round(((e.clientX - box.left) / box.width) * Math.max(nodes.length - 1, 1));
    const target = nodes[Math.max(0, Math.min(nodes.length - 1, i))];
    navigate((g) => g.goTo(target));
  };
  document.addEventListener('keydown', (e) => {
    if (e.target.closest?.('input, textarea, select') || e.altKey || e.ctrlKey || e.metaKey) return;
    const step = { ArrowLeft: (g) => g.back(), ArrowRight: (g) => g.forward(), Home: (g) => g.home(), End: (g) => g.end() }[e.key];
    if (!step || document.body.dataset.state === 'starting' || page.editing) return;
    e.preventDefault();
    navigate(step);
  });
  ui.level.onchange = levelChanged;
  $('play-on').onclick = playOn;
  $('load-fen').onclick = loadFen;
  ui.fen.onkeydown = (e) => { if (e.key === 'Enter') loadFen(); };
  $('load-pgn').onclick = loadPgn;
  $('export-pgn').onclick = exportPgn;
  ui.style.onchange = optionChanged;
  ui.threads.onchange = optionChanged;
  ui.multipv.onchange = () => { if (page.analysing) analyse(); };
  ui.control.onchange = () => {
    if (ui.control.value !== 'clock') ui.amount.value = ui.control.value === 'depth' ? '8' : '1000';
    controlChanged();
  };
  $('resign').onclick = resign;
  $('edit-board').onclick = openEditor;
  $('edit-done').onclick = useEditedPosition;
  $('edit-cancel').onclick = cancelEditor;
  $('edit-clear').onclick = () => {
    cg.set({ fen: '8/8/8/8/8/8/8/8' });
    for (const r of 'KQkq') $(`castle-${r}`).checked = false;
    $('edit-ep').value = '-';
    editorChanged();
  };
  $('edit-start').onclick = () => {
    cg.set({ fen: INITIAL_FEN });
    $('edit-turn').value = 'w';
    for (const r of 'KQkq') $(`castle-${r}`).checked = true;
    $('edit-ep').value = '-';
    editorChanged();
  };
  for (const b of document.querySelectorAll('.palette button')) b.onclick = () => choosePiece(b.dataset.piece);
  $('offer-draw').onclick = offerDraw;
  $('move-now').onclick = moveNow;
  ui.startpos.onchange = () => { ui.number960.hidden = ui.startpos.value !== 'chess960-number'; };
  for (const b of ui.promotion.querySelectorAll('button')) {
    b.onclick = () => choosePromotion(b.dataset.role || null);
  }
}

async function start() {
  bind();
  setState('starting');
  refreshBoard();
  page.engine = new Engine('trevlin.js', {
    onLine: logLine,
    onError: (text) => {
      say(text, 'error');
      setState('error');
    },
  });
  try {
    await page.engine.start();
  } catch (e) {
    say(`The engine could not start: ${e.message}`, 'error');
    setState('error');
    return;
  }
  showEngineOptions(page.engine);
  // Settings in the address: ?depth=2&side=black&level=full (for links and tests).
  const q = new URLSearchParams(location.search);
  if (q.has('depth')) { ui.control.value = 'depth'; ui.amount.value = q.get('depth'); }
  if (q.has('movetime')) { ui.control.value = 'movetime'; ui.amount.value = q.get('movetime'); }
  if (q.has('minutes')) { ui.control.value = 'clock'; ui.minutes.value = q.get('minutes'); }
  if (q.has('increment')) ui.increment.value = q.get('increment');
  if (q.has('side')) ui.side.value = q.get('side');
  if (q.has('level') && [...ui.level.options].some((o) => o.value === q.get('level'))) ui.level.value = q.get('level');
  if (q.has('style') && [...ui.style.options].some((o) => o.value === q.get('style'))) ui.style.value = q.get('style');
  if (q.has('threads') && [...ui.threads.options].some((o) => o.value === q.get('threads'))) ui.threads.value = q.get('threads');
  controlChanged();
  if (!ui.styleRow.hidden || !ui.threadsRow.hidden) optionChanged();
  newGame();
}

start();

// The page: a game against the engine, its thinking, analysis with several
// lines, the evaluation graph, FEN and PGN in and out.
//
// The page's state is in <body data-state>: starting, error, your-move,
// engine-thinking, analysing, idle (analysis, no search) or game-over.

import { Chessground } from 'chessground';
import { Engine } from './engine.js';
import { Game, chess960Fen, INITIAL_FEN, parseSquare, makeSquare } from './game.js';
import { drawGraph, formatScore } from './chart.js';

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
};

const page = {
  game: new Game(),
  human: 'white',         // the side the person plays
  mode: 'play',           // play | analysis
  orientation: 'white',
  evals: [null],          // White's score of each ply's position
  generation: 0,          // bumped whenever a running search's answer is no longer wanted
  analysing: false,
  pendingPromotion: null,
  engine: null,
};

function setState(state) {
  document.body.dataset.state = state;
  const text = {
    starting: 'Starting the engine…',
    error: 'The engine is not running.',
    'your-move': 'Your move.',
    'engine-thinking': 'The engine is thinking…',
    analysing: 'Analysing…',
    idle: 'Analysis stopped: move the pieces for either side.',
    'game-over': '',
  }[state];
  if (state !== 'game-over') ui.status.textContent = text;
  $('stop').disabled = state !== 'analysing';
  $('analyse').disabled = state === 'starting' || state === 'error' || state === 'analysing';
}

function say(text) {
  ui.message.textContent = text;
  ui.message.hidden = text === '';
}

// The engine's refusals (an option it cannot set, a position it does not
// take) reach the person as well as the log.
function logLine(dir, line) {
  if (dir === '<' && /^info string (Error|illegal|cannot|not enough|unknown)/.test(line)) say(`The engine: ${line.slice(12)}`);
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
  const g = page.game;
  const pos = g.position();
  const last = g.moves[g.moves.length - 1];
  cg.set({
    fen: g.fen(),
    orientation: page.orientation,
    turnColor: pos.turn,
    check: pos.isCheck() ? pos.turn : false,
    lastMove: last ? [makeSquare(last.move.from), makeSquare(last.move.to)] : undefined,
    movable: { color: movableColor(), dests: g.dests(), rookCastle: !g.chess960 },
  });
  cg.setAutoShapes(shapes);
  ui.board.dataset.fen = g.fen();
  ui.board.dataset.orientation = page.orientation;
  ui.fen.value = g.fen();
  document.body.dataset.ply = String(g.moves.length);
  renderMoves();
  drawGraph(ui.graph, page.evals, g.moves.length);
}

function onBoardMove(orig, dest) {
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
  if (!g.play(move)) {
    refreshBoard();
    return;
  }
  page.evals.length = g.moves.length;
  page.evals.push(null);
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
    setState('game-over');
    ui.status.textContent = `Game over: ${out.result} (${out.reason}).`;
    refreshBoard();
    return;
  }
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
  const amount = Math.max(1, Math.floor(Number(ui.amount.value) || 1));
  return ui.control.value === 'depth' ? `depth ${Math.min(amount, 64)}` : `movetime ${amount}`;
}

// White's side of a score of the position at ply.
function whiteScore(info, ply) {
  const sign = page.game.positions[ply].turn === 'white' ? 1 : -1;
  if (info.mate !== undefined) return { mate: sign * info.mate };
  if (info.cp !== undefined) return { cp: sign * info.cp };
  return null;
}

// "12... Nf6 13. e5" from the SAN moves of a line that starts at ply.
function numbered(sans, ply) {
  const start = page.game.positions[ply];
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
  const ply = page.game.moves.length;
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
      showThinking(info, ply);
    },
  });
  if (generation !== page.generation) return;
  const move = page.game.fromEngine(result.best);
  if (!move) {
    say(`The engine answered "${result.best}", which is not a legal move here.`);
    setState('your-move');
    refreshBoard();
    return;
  }
  if (last) {
    page.evals[ply] = whiteScore(last, ply);
  }
  page.game.play(move);
  page.evals.length = page.game.moves.length;
  page.evals.push(last ? page.evals[ply] : null);
  afterMove();
}

function clearThinking() {
  ui.thinking.replaceChildren();
}

function showThinking(info, ply) {
  const sans = page.game.pvSan(info.pv, ply);
  const score = whiteScore(info, ply);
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
  row('Line', numbered(sans, ply), 'pv');
}

// ---- analysis --------------------------------------------------------------

function analyse() {
  const generation = ++page.generation;
  const ply = page.game.moves.length;
  const count = Number(ui.multipv.value);
  let done = [];        // the lines of the last iteration the engine ended
  let now = [];         // the iteration in progress, by line number
  let depth = 0;
  page.mode = 'analysis';
  page.analysing = true;
  setState('analysing');
  refreshBoard();
  ui.lines.replaceChildren();
  page.engine.go({
    options: { UCI_Chess960: page.game.chess960, MultiPV: count, UCI_LimitStrength: false },
    position: page.game.uciPosition(),
    go: 'infinite',
    onInfo: (info) => {
      if (generation !== page.generation || info.string !== undefined || !info.pv) return;
      if (info.multipv < 1 || info.multipv > count) return;
      if (info.depth > depth) {
        done = mergeLines(now, done, count);
        now = [];
        depth = info.depth;
      }
      now[info.multipv - 1] = info;
      if (info.multipv === 1) {
        page.evals[ply] = whiteScore(info, ply);
        drawGraph(ui.graph, page.evals, ply);
      }
      showLines(mergeLines(now, done, count), ply);
    },
  }).then(() => {
    if (generation !== page.generation) return;
    page.analysing = false;
    setState('idle');
    // The best line's arrow stays with its lines.
    refreshBoard(cg.state.drawable.autoShapes);
  });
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

function showLines(lines, ply) {
  ui.lines.replaceChildren();
  let best = null;
  lines.forEach((info) => {
    if (!info) return;
    const li = document.createElement('li');
    const score = document.createElement('span');
    score.className = 'score';
    score.textContent = formatScore(whiteScore(info, ply));
    const depth = document.createElement('span');
    depth.className = 'depth';
    depth.textContent = `d${info.depth}`;
    const pv = document.createElement('span');
    pv.className = 'pv';
    pv.textContent = numbered(page.game.pvSan(info.pv, ply), ply);
    li.append(score, depth, pv);
    ui.lines.append(li);
    if (!best) best = info;
  });
  ui.lines.dataset.count = String(ui.lines.childElementCount);
  const move = best && page.game.fromEngine(best.pv[0], ply);
  cg.setAutoShapes(move ? [{ orig: makeSquare(move.from), dest: makeSquare(move.to), brush: 'paleBlue' }] : []);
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
  ++page.generation;
  page.engine.stop();
  dropPromotion();
  page.game = game;
  page.evals = game.moves.map(() => null);
  page.evals.push(null);
  page.analysing = false;
  clearThinking();
  ui.lines.replaceChildren();
  ui.lines.dataset.count = '0';
  page.engine.newGame();
}

function newGame() {
  const start = startFen();
  if (start.error) {
    say(start.error);
    return;
  }
  const side = ui.side.value === 'random' ? (Math.random() < 0.5 ? 'white' : 'black') : ui.side.value;
  page.human = side;
  page.orientation = side;
  page.mode = 'play';
  resetGame(new Game(start.fen, { chess960: start.chess960 }));
  say(start.number !== undefined ? `Chess960 position ${start.number}.` : '');
  afterMove();
}

function takeBack() {
  const g = page.game;
  if (g.moves.length === 0) return;
  ++page.generation;
  page.engine.stop();
  dropPromotion();
  // In a game: back to the person's last turn.
  let n = 1;
  if (page.mode === 'play') {
    n = g.turn() === page.human ? 2 : 1;
    if (n > g.moves.length) n = g.moves.length;
  }
  g.takeBack(n);
  page.evals.length = g.moves.length + 1;
  page.analysing = page.analysing && page.mode === 'analysis';
  if (page.mode === 'play' && g.turn() !== page.human) {
    // The person played Black and took back the engine's first move.
    engineMove();
    return;
  }
  afterMove();
}

function flip() {
  page.orientation = page.orientation === 'white' ? 'black' : 'white';
  refreshBoard(cg.state.drawable.autoShapes);
}

function playOn() {
  // The engine takes the side that is not to move.
  page.engine.stop();
  page.mode = 'play';
  page.analysing = false;
  page.human = page.game.turn();
  page.orientation = page.human;
  afterMove();
}

function loadFen() {
  const r = Game.fromFen(ui.fen.value, { chess960: page.game.chess960 && ui.startpos.value !== 'standard' });
  if (r.error) {
    say(`FEN refused: ${r.error}. The game stays as it was.`);
    ui.fen.value = page.game.fen();
    return;
  }
  toAnalysis(r.game, 'Position loaded.');
}

function loadPgn() {
  const r = Game.fromPgn(ui.pgn.value);
  if (r.error) {
    say(`PGN refused: ${r.error}. The game stays as it was.`);
    return;
  }
  toAnalysis(r.game, `Game loaded: ${r.game.moves.length} plies.`);
}

// A loaded position or game: the engine waits until Analyse or Play on.
function toAnalysis(game, text) {
  resetGame(game);
  page.mode = 'analysis';
  say(text);
  afterMove();
}

function exportPgn() {
  const white = page.mode === 'play' && page.human === 'black' ? 'Trevlin' : (page.mode === 'play' ? 'You' : '?');
  const black = page.mode === 'play' && page.human === 'white' ? 'Trevlin' : (page.mode === 'play' ? 'You' : '?');
  const text = page.game.pgn({ White: white, Black: black });
  ui.pgn.value = text;
  const a = $('download');
  if (a.href) URL.revokeObjectURL(a.href);
  a.href = URL.createObjectURL(new Blob([text], { type: 'application/x-chess-pgn' }));
  a.hidden = false;
}

function renderMoves() {
  const g = page.game;
  ui.moves.replaceChildren();
  g.moves.forEach((m, i) => {
    const pos = g.positions[i];
    if (pos.turn === 'white' || i === 0) {
      const n = document.createElement('span');
      n.className = 'number';
      n.textContent = pos.turn === 'white' ? `${pos.fullmoves}.` : `${pos.fullmoves}...`;
      ui.moves.append(n);
    }
    const s = document.createElement('span');
    s.className = 'move';
    s.textContent = m.san;
    ui.moves.append(s, ' ');
  });
  ui.moves.scrollTop = ui.moves.scrollHeight;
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
  if (choices.includes(style?.default)) ui.style.value = style.default;
  const threads = engine.option('Threads');
  const most = threads ? Math.min(threads.max, navigator.hardwareConcurrency || 1) : 1;
  ui.threadsRow.hidden = most <= 1;
  ui.threads.replaceChildren();
  for (let i = 1; i <= most; ++i) ui.threads.append(new Option(String(i), String(i)));
  const multipv = engine.option('MultiPV');
  const lines = multipv ? Math.min(multipv.max, 5) : 1;
  ui.multipv.replaceChildren();
  for (let i = 1; i <= lines; ++i) ui.multipv.append(new Option(String(i), String(i)));
  ui.multipv.value = String(Math.min(3, lines));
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
  $('play-on').onclick = playOn;
  $('load-fen').onclick = loadFen;
  ui.fen.onkeydown = (e) => { if (e.key === 'Enter') loadFen(); };
  $('load-pgn').onclick = loadPgn;
  $('export-pgn').onclick = exportPgn;
  ui.style.onchange = optionChanged;
  ui.threads.onchange = optionChanged;
  ui.multipv.onchange = () => { if (page.analysing) analyse(); };
  ui.control.onchange = () => {
    ui.amount.value = ui.control.value === 'depth' ? '8' : '1000';
  };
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
      say(text);
      setState('error');
    },
  });
  try {
    await page.engine.start();
  } catch (e) {
    say(`The engine could not start: ${e.message}`);
    setState('error');
    return;
  }
  showEngineOptions(page.engine);
  // Settings in the address: ?depth=2&side=black&level=full (for links and tests).
  const q = new URLSearchParams(location.search);
  if (q.has('depth')) { ui.control.value = 'depth'; ui.amount.value = q.get('depth'); }
  if (q.has('movetime')) { ui.control.value = 'movetime'; ui.amount.value = q.get('movetime'); }
  if (q.has('side')) ui.side.value = q.get('side');
  if (q.has('level') && [...ui.level.options].some((o) => o.value === q.get('level'))) ui.level.value = q.get('level');
  newGame();
}

start();

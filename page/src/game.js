// The game on the page: a starting position and the moves from it, with
// legality, SAN, FEN and PGN from chessops.  Castling is kept as chessops
// keeps it, the king taking its own rook; the engine's text follows the
// UCI_Chess960 option (e1g1 in a standard game, e1h1 in Chess960).

import { Chess, normalizeMove } from 'chessops/chess';
import { parseFen, makeFen, INITIAL_FEN } from 'chessops/fen';
import { makeSan, parseSan } from 'chessops/san';
import { parseUci, makeUci, makeSquare, parseSquare } from 'chessops/util';
import { parsePgn, makePgn, defaultGame, emptyHeaders, ChildNode } from 'chessops/pgn';
import { chessgroundDests } from 'chessops/compat';

// A standard game's castling in the engine's text: the king's two steps.
const KING_STEPS = { e1h1: 'e1g1', e1a1: 'e1c1', e8h8: 'e8g8', e8a8: 'e8c8' };

// The starting position of Chess960 number n (0..959), 518 being the
// standard one: bishops on a light and a dark square, the queen, the two
// knights, then rook, king, rook on the three squares left.
export function chess960Fen(n) {
  if (!Number.isInteger(n) || n < 0 || n > 959) throw new Error('a Chess960 position is 0 to 959');
  const rank = new Array(8).fill(null);
  let r = n;
  rank[2 * (r % 4) + 1] = 'b'; r = Math.floor(r / 4);
  rank[2 * (r % 4)] = 'b'; r = Math.floor(r / 4);
  const free = () => rank.map((p, i) => (p ? -1 : i)).filter((i) => i >= 0);
  rank[free()[r % 6]] = 'q'; r = Math.floor(r / 6);
  // The two knights: r (0..9) picks a pair of the five free squares.
  const pairs = [];
  for (let a = 0; a < 5; ++a) for (let b = a + 1; b < 5; ++b) pairs.push([a, b]);
  const [ka, kb] = pairs[r];
  const f = free();
  rank[f[ka]] = 'n';
  rank[f[kb]] = 'n';
  const [r1, k, r2] = free();
  rank[r1] = 'r'; rank[k] = 'k'; rank[r2] = 'r';
  const black = rank.join('');
  const files = 'abcdefgh';
  const castling = (files[r2].toUpperCase() + files[r1].toUpperCase() + files[r2] + files[r1]);
  return `${black}/pppppppp/8/8/8/8/PPPPPPPP/${black.toUpperCase()} w ${castling} - 0 1`;
}

const FEN_ERRORS = {
  ERR_FEN: 'not a FEN',
  ERR_BOARD: 'the board is not eight ranks of eight squares of known pieces',
  ERR_POCKETS: 'a FEN of chess has no pockets',
  ERR_TURN: 'the side to move is neither w nor b',
  ERR_CASTLING: 'the castling rights name no rook beside its king',
  ERR_EP_SQUARE: 'the en passant square is not a square',
  ERR_HALFMOVES: 'the halfmove clock is not a number',
  ERR_FULLMOVES: 'the move number is not a number',
  ERR_REMAINING_CHECKS: 'a FEN of chess counts no checks',
};
const POSITION_ERRORS = {
  ERR_EMPTY: 'the board is empty',
  ERR_KINGS: 'each side needs one king',
  ERR_PAWNS_ON_BACKRANK: 'a pawn stands on the first or the last rank',
  ERR_OPPOSITE_CHECK: 'the side not to move is in check',
  ERR_IMPOSSIBLE_CHECK: 'no legal move gives this check',
  ERR_VARIANT: 'not a position of chess',
};

// The first fault of the board and the side to move, named as a person
// would look for it; undefined when both read.  The library's own reader
// takes some texts further than a person would ("hello world" reaches the
// side to move), so these two come first.
function fenFault(fen) {
  const [board, turn] = fen.split(' ');
  const ranks = board.split('/');
  if (ranks.length !== 8) {
    const shown = board.length > 40 ? `${board.slice(0, 40)}…` : board;
    return `the board "${shown}" has ${ranks.length} rank${ranks.length === 1 ? '' : 's'}: a board is eight ranks of eight squares, separated by /`;
  }
  for (let i = 0; i < 8; ++i) {
    const rank = ranks[i];
    let squares = 0;
    for (const ch of rank) {
      if (/[0-9]/.test(ch)) squares += Number(ch);
      else if (/[pnbrqkPNBRQK]/.test(ch)) squares += 1;
      else return `rank ${8 - i} ("${rank}"): "${ch}" is none of the known pieces (PNBRQK for White, pnbrqk for Black) nor a count of empty squares (1-8)`;
    }
    if (squares !== 8) return `rank ${8 - i} ("${rank}") has ${squares} squares: a board is eight ranks of eight squares`;
  }
  if (turn === undefined) return 'the side to move (w or b) is missing after the board';
  if (turn !== 'w' && turn !== 'b') return `the side to move is "${turn}": it is w or b`;
  return undefined;
}

// A position from a FEN, or an error message.
export function positionFromFen(text) {
  const fen = String(text).trim().replace(/\s+/g, ' ');
  if (fen === '') return { error: 'the FEN is empty' };
  const fault = fenFault(fen);
  if (fault) return { error: fault };
  const setup = parseFen(fen);
  if (setup.isErr) return { error: FEN_ERRORS[setup.error.message] || 'not a FEN' };
  const pos = Chess.fromSetup(setup.value);
  if (pos.isErr) return { error: POSITION_ERRORS[pos.error.message] || 'not a legal position' };
  return { pos: pos.value };
}

// The FEN of a position set up by hand: the board's placement, the side to
// move ('w' or 'b'), the castling rights (some of KQkq) and the en passant
// square ('-' or a square); or the first thing that is wrong with it, as
// a person would mend it.
export function setupFen({ board, turn, castling = '', ep = '-' }) {
  const fault = fenFault(`${board} ${turn}`);
  if (fault) return { error: fault };
  const squares = new Map();
  board.split('/').forEach((rank, i) => {
    let file = 0;
    for (const ch of rank) {
      if (/[1-8]/.test(ch)) file += Number(ch);
      else squares.set(`${'abcdefgh'[file++]}${8 - i}`, ch);
    }
  });
  const rights = [...new Set(String(castling).replace(/[^KQkq]/g, ''))].sort((a, b) => 'KQkq'.indexOf(a) - 'KQkq'.indexOf(b)).join('');
  const NEEDS = {
    K: ['K', 'e1', 'R', 'h1', 'White', 'short'], Q: ['K', 'e1', 'R', 'a1', 'White', 'long'],
    k: ['k', 'e8', 'r', 'h8', 'Black', 'short'], q: ['k', 'e8', 'r', 'a8', 'Black', 'long'],
  };
  for (const r of rights) {
    const [king, kingSq, rook, rookSq, side, way] = NEEDS[r];
    if (squares.get(kingSq) !== king || squares.get(rookSq) !== rook) {
      return { error: `${side} cannot castle ${way}: that needs the king on ${kingSq} and a rook on ${rookSq}` };
    }
  }
  const square = String(ep || '-').trim().toLowerCase() || '-';
  if (square !== '-') {
    if (!/^[a-h][1-8]$/.test(square)) return { error: `the en passant square "${ep}" is not a square (a letter a-h and a number 1-8)` };
    const rank = turn === 'w' ? '6' : '3';
    if (square[1] !== rank) {
      return { error: `the en passant square is on the ${rank === '6' ? 'sixth' : 'third'} rank with ${turn === 'w' ? 'White' : 'Black'} to move` };
    }
    const file = square[0];
    const pawn = turn === 'w' ? 'p' : 'P';
    const [at, from] = turn === 'w' ? [`${file}5`, `${file}7`] : [`${file}4`, `${file}2`];
    if (squares.get(at) !== pawn || squares.has(square) || squares.has(from)) {
      return { error: `en passant on ${square} needs a ${turn === 'w' ? 'black' : 'white'} pawn on ${at} that has just come from ${from} (${square} and ${from} empty)` };
    }
  }
  const fen = `${board} ${turn} ${rights || '-'} ${square} 0 1`;
  const r = positionFromFen(fen);
  if (r.error) return { error: r.error };
  return { fen };
}

const SAN_TOKEN = /^(?:[NBRQK]?[a-h]?[1-8]?x?[a-h][1-8](?:=?[NBRQnbrq])?|O-O(?:-O)?|0-0(?:-0)?|--|Z0)[+#]?[!?]*$/;

// The first token of a PGN's moves that is no move, number, result,
// comment, annotation or variation; undefined when there is none.
export function strayToken(pgn) {
  const text = String(pgn)
    .replace(/^%.*$/gm, '')
    .replace(/^\s*\[[^\]\n]*\]\s*$/gm, '')
    .replace(/\{[^}]*\}/g, ' ')
    .replace(/;.*$/gm, '');
  let depth = 0;
  let main = '';
  for (const ch of text) {
    if (ch === '(') ++depth;
    else if (ch === ')') depth = Math.max(0, depth - 1);
    else if (depth === 0) main += ch;
  }
  return main
    .replace(/\d+\.+/g, ' ')
    .split(/\s+/)
    .find((t) => t !== '' && !SAN_TOKEN.test(t) && !/^\$\d+$/.test(t)
      && !['1-0', '0-1', '1/2-1/2', '*', '!', '?', '!!', '??', '!?', '?!'].includes(t));
}

function isChess960Setup(pos) {
  // Castling rights on rooks other than the corners, or a king off its
  // e-file square: a position only Chess960 can have.
  for (const sq of pos.castles.castlingRights) {
    const name = makeSquare(sq);
    if (!['a1', 'h1', 'a8', 'h8'].includes(name)) return true;
  }
  for (const color of ['white', 'black']) {
    const king = pos.board.kingOf(color);
    const rights = pos.castles.castlingRights.intersect(
      color === 'white' ? pos.board.white : pos.board.black);
    if (rights.nonEmpty() && king !== parseSquare(color === 'white' ? 'e1' : 'e8')) return true;
  }
  return false;
}

const RESULTS = ['1-0', '0-1', '1/2-1/2', '*'];
let nextId = 1;

// A node of the move tree: the position after its move, the moves played
// from there (the first the main line), and what the PGN said of it.
export class MoveNode {
  constructor(parent, pos, move = null, san = '') {
    this.id = nextId++;
    this.parent = parent;
    this.pos = pos;            // the position after the move (the start at the root)
    this.move = move;
    this.uci = move ? makeUci(move) : '';
    this.san = san;
    this.children = [];
    this.comments = [];        // after the move (at the root: before the first move)
    this.startingComments = [];
    this.nags = [];
    this.eval = null;          // White's score of the position after the move: { cp } or { mate }
  }

  // The main line's move from here, or undefined.
  get next() { return this.children[0]; }

  // The number of moves from the start.
  get ply() {
    let n = 0;
    for (let x = this; x.parent; x = x.parent) ++n;
    return n;
  }

  // Whether the node is on the main line of the whole game.
  get onMainLine() {
    for (let x = this; x.parent; x = x.parent) if (x.parent.children[0] !== x) return false;
    return true;
  }
}

// A comment's clock, [%clk 1:02:03] (h:mm:ss), in seconds; or undefined.
export function commentClock(text) {
  const m = /\[%clk\s+(\d+):(\d\d):(\d\d(?:\.\d+)?)\s*\]/.exec(text || '');
  return m ? Number(m[1]) * 3600 + Number(m[2]) * 60 + Number(m[3]) : undefined;
}

// A comment's evaluation, [%eval 0.35] or [%eval #-3], from White's side.
export function commentEval(text) {
  const m = /\[%eval\s+(#?)(-?\d+(?:\.\d+)?)[^\]]*\]/.exec(text || '');
  if (!m) return null;
  return m[1] ? { mate: Math.trunc(Number(m[2])) } : { cp: Math.round(Number(m[2]) * 100) };
}

// A comment for people: the text without its [%...] commands.
export function commentText(text) {
  return String(text || '').replace(/\[%[^\]]*\]/g, ' ').replace(/\s+/g, ' ').trim();
}

// A move's glyph for people, $1..$6; undefined for the others.
export const NAG_GLYPHS = { 1: '!', 2: '?', 3: '!!', 4: '??', 5: '!?', 6: '?!' };

export class Game {
  constructor(fen = INITIAL_FEN, { chess960 = false, headers = {} } = {}) {
    const r = positionFromFen(fen);
    if (r.error) throw new Error(r.error);
    this.chess960 = chess960 || isChess960Setup(r.pos);
    this.startFen = makeFen(r.pos.toSetup());
    this.headers = { ...headers };   // the PGN's tags, in their order
    this.root = new MoveNode(null, r.pos.clone());
    this.current = this.root;
    this.ended = null;                 // a result by resignation or agreement: { result, reason }
  }

  static fromFen(text, opts = {}) {
    const r = positionFromFen(text);
    if (r.error) return { error: r.error };
    return { game: new Game(makeFen(r.pos.toSetup()), opts) };
  }

  // The first game of a PGN text with its variations, comments, glyphs and
  // every tag; each move checked.  The cursor ends at the main line's end.
  static fromPgn(text) {
    const stray = strayToken(text);
    if (stray !== undefined) return { error: `"${stray}" is not a move` };
    const games = parsePgn(String(text), emptyHeaders);
    const g = games.find((x) => x.headers.size > 0 || x.moves.children.length > 0);
    if (!g) return { error: 'no game in the PGN: neither tags nor moves' };
    const headers = Object.fromEntries(g.headers);
    const variant = (headers.Variant || 'standard').toLowerCase();
    const chess960 = ['chess960', 'chess 960', 'fischerandom', 'fischer random'].includes(variant);
    if (!chess960 && !['standard', 'chess', 'from position'].includes(variant)) {
      return { error: `the PGN's variant "${headers.Variant}" is not chess` };
    }
    let game;
    try {
      game = new Game(headers.FEN || INITIAL_FEN, { chess960, headers });
    } catch (e) {
      return { error: `the PGN's FEN: ${e.message}` };
    }
    game.root.comments = [...(g.comments || [])];
    // Depth first, each variation from its own position.
    const stack = [[g.moves, game.root, 0]];
    while (stack.length) {
      const [from, to, depth] = stack.pop();
      from.children.forEach((child, i) => {
        if (stack.error) return;
        const pos = to.pos;
        const move = parseSan(pos, child.data.san);
        if (!move) {
          const number = `${pos.fullmoves}${pos.turn === 'white' ? '.' : '...'}`;
          const where = depth > 0 || i > 0 ? ' (in a variation)' : '';
          stack.error = `move ${number} ${child.data.san}${where} is not legal there`;
          return;
        }
        const node = game.addChild(to, move);
        node.comments = [...(child.data.comments || [])];
        node.startingComments = [...(child.data.startingComments || [])];
        node.nags = [...(child.data.nags || [])];
        node.eval = commentEval(node.comments.join(' '));
        stack.push([child, node, depth + (i > 0 ? 1 : 0)]);
      });
      if (stack.error) return { error: stack.error };
    }
    game.end();
    return { game };
  }

  // A new child of `parent` for a legal move, at `index` of its children.
  addChild(parent, move, index = parent.children.length) {
    const pos = parent.pos.clone();
    const san = makeSan(pos, move);
    pos.play(move);
    const node = new MoveNode(parent, pos, move, san);
    parent.children.splice(Math.min(index, parent.children.length), 0, node);
    return node;
  }

  // The nodes from the first move to the current one.
  path(node = this.current) {
    const out = [];
    for (let x = node; x.parent; x = x.parent) out.push(x);
    return out.reverse();
  }

  // The line shown: the moves to the current node, then its main line on.
  line() {
    const out = this.path();
    for (let x = this.current.next; x; x = x.next) out.push(x);
    return out;
  }

  mainline() {
    const out = [];
    for (let x = this.root.next; x; x = x.next) out.push(x);
    return out;
  }

  // The moves played to the current position, as records of
  // { move, uci, san, eval, ... } (the nodes themselves).
  get moves() { return this.path(); }

  // The positions from the start to the current one.
  get positions() { return [this.root.pos, ...this.path().map((n) => n.pos)]; }

  ply() { return this.path().length; }

  position(ply) {
    if (ply === undefined) return this.current.pos.clone();
    return this.positions[ply].clone();
  }

  turn() { return this.current.pos.turn; }

  fen(ply) {
    return makeFen((ply === undefined ? this.current.pos : this.positions[ply]).toSetup());
  }

  // Plays a chessops move from the current position if it is legal and
  // goes there: the move already in the tree, else a new variation (the
  // new main line with { main: true }).  Returns the node or null.
  play(move, { main = false } = {}) {
    const pos = this.current.pos;
    const m = normalizeMove(pos, move);
    if (!pos.isLegal(m)) return null;
    const uci = makeUci(m);
    let node = this.current.children.find((c) => c.uci === uci);
    if (node) {
      if (main) this.promote(node, true);
    } else {
      node = this.addChild(this.current, m, main ? 0 : this.current.children.length);
    }
    this.current = node;
    this.ended = null;
    return node;
  }

  // Goes to a node of this game (or the start for null).
  goTo(node) {
    if (node && this.contains(node)) this.current = node;
    else if (!node) this.current = this.root;
    return this.current;
  }

  contains(node) {
    let x = node;
    while (x.parent) x = x.parent;
    return x === this.root;
  }

  back() { if (this.current.parent) this.current = this.current.parent; return this.current; }
  forward() { if (this.current.next) this.current = this.current.next; return this.current; }
  home() { this.current = this.root; return this.current; }
  end() { while (this.current.next) this.current = this.current.next; return this.current; }

  // The node's variation one level up at the nearest fork where it is not
  // the main line (to the top with `all`).  Returns whether anything moved.
  promote(node, all = false) {
    let moved = false;
    for (let x = node; x.parent; x = x.parent) {
      const siblings = x.parent.children;
      const i = siblings.indexOf(x);
      if (i > 0) {
        siblings.splice(i, 1);
        siblings.unshift(x);
        moved = true;
        if (!all) break;
      }
    }
    return moved;
  }

  // Removes a node and the moves after it; the cursor goes to its parent
  // when it was inside.
  remove(node) {
    if (!node || !node.parent || !this.contains(node)) return false;
    for (let x = this.current; x; x = x.parent) {
      if (x === node) { this.current = node.parent; break; }
    }
    const siblings = node.parent.children;
    siblings.splice(siblings.indexOf(node), 1);
    return true;
  }

  // The engine's move text (e1g1 or e1h1 for castling) as a move here.
  fromEngine(text, ply) {
    const move = parseUci(text || '');
    if (!move) return null;
    const pos = ply === undefined ? this.current.pos : this.positions[ply];
    const m = normalizeMove(pos, move);
    return pos.isLegal(m) ? m : null;
  }

  // A move as the engine writes it, from the position at ply.
  toEngine(move, ply) {
    const uci = makeUci(move);
    const pos = ply === undefined ? this.current.pos : this.positions[ply];
    const piece = pos.board.get(move.from);
    if (this.chess960 || !piece || piece.role !== 'king') return uci;
    return KING_STEPS[uci] || uci;
  }

  // The engine's position command: the start and the moves to the
  // current position.
  uciPosition() {
    const path = this.path();
    const moves = path.map((n) => {
      const piece = n.parent.pos.board.get(n.move.from);
      return this.chess960 || !piece || piece.role !== 'king' ? n.uci : (KING_STEPS[n.uci] || n.uci);
    });
    return `fen ${this.startFen}${moves.length ? ' moves ' + moves.join(' ') : ''}`;
  }

  // Back `plies` moves; the moves stay in the tree.
  takeBack(plies = 1) {
    let n = 0;
    while (n < plies && this.current.parent) {
      this.current = this.current.parent;
      ++n;
    }
    this.ended = null;
    return n;
  }

  // A principal variation in the engine's text as SAN, from the position
  // at ply; it stops at the first move that is not legal there.
  pvSan(pv, ply) {
    const pos = (ply === undefined ? this.current.pos : this.positions[ply]).clone();
    const out = [];
    for (const text of pv || []) {
      const move = parseUci(text);
      if (!move) break;
      const m = normalizeMove(pos, move);
      if (!pos.isLegal(m)) break;
      out.push(makeSan(pos, m));
      pos.play(m);
    }
    return out;
  }

  // The moves of the chessground board: each piece's destinations.
  dests() {
    return chessgroundDests(this.current.pos, { chess960: this.chess960 });
  }

  // The end of the game at the current position by the rules, or by
  // resignation or agreement there.
  outcome(node = this.current) {
    const pos = node.pos;
    if (pos.isCheckmate()) return { result: pos.turn === 'white' ? '0-1' : '1-0', reason: 'checkmate' };
    if (pos.isStalemate()) return { result: '1/2-1/2', reason: 'stalemate' };
    if (pos.isInsufficientMaterial()) return { result: '1/2-1/2', reason: 'insufficient material' };
    if (pos.halfmoves >= 100) return { result: '1/2-1/2', reason: 'the fifty-move rule' };
    if (this.repetitions(node) >= 3) return { result: '1/2-1/2', reason: 'threefold repetition' };
    if (node === this.current && this.ended) return this.ended;
    return null;
  }

  repetitions(node = this.current) {
    const key = (p) => makeFen(p.toSetup(), { epd: true });
    const now = key(node.pos);
    let n = 0;
    for (let x = node; x; x = x.parent) if (key(x.pos) === now) ++n;
    return n;
  }

  // The PGN of the whole tree: every tag the game has (the seven first),
  // the variations, comments and glyphs; the result the main line's end
  // gives, else the one the game was given.
  pgn(extra = {}) {
    const game = defaultGame(() => new Map());
    const end = (() => { let x = this.root; while (x.next) x = x.next; return x; })();
    const saved = this.current;
    const out = this.outcome(end) || (saved === end ? this.ended : null);
    const given = extra.Result || this.headers.Result;
    const headers = {
      Event: 'Trevlin page game',
      Site: '?',
      Date: '????.??.??',
      Round: '-',
      White: '?',
      Black: '?',
      Result: '*',
      ...this.headers,
      ...extra,
    };
    headers.Result = out ? out.result : (RESULTS.includes(given) ? given : '*');
    if (this.chess960) headers.Variant = 'Chess960';
    if (this.chess960 || this.startFen !== INITIAL_FEN) {
      headers.SetUp = '1';
      headers.FEN = this.startFen;
    } else {
      delete headers.SetUp;
      delete headers.FEN;
    }
    for (const [k, v] of Object.entries(headers)) game.headers.set(k, String(v));
    game.comments = [...this.root.comments];
    const copy = (from, to) => {
      for (const c of from.children) {
        const child = new ChildNode({
          san: c.san, comments: [...c.comments], startingComments: [...c.startingComments], nags: [...c.nags],
        });
        to.children.push(child);
        copy(c, child);
      }
    };
    copy(this.root, game.moves);
    return makePgn(game);
  }
}

export { INITIAL_FEN, parseSquare, makeSquare };

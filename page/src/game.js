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

// A position from a FEN, or an error message.
export function positionFromFen(text) {
  const fen = String(text).trim().replace(/\s+/g, ' ');
  if (fen === '') return { error: 'the FEN is empty' };
  const setup = parseFen(fen);
  if (setup.isErr) return { error: FEN_ERRORS[setup.error.message] || 'not a FEN' };
  const pos = Chess.fromSetup(setup.value);
  if (pos.isErr) return { error: POSITION_ERRORS[pos.error.message] || 'not a legal position' };
  return { pos: pos.value };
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

export class Game {
  constructor(fen = INITIAL_FEN, { chess960 = false, headers = {} } = {}) {
    const r = positionFromFen(fen);
    if (r.error) throw new Error(r.error);
    this.start = r.pos;
    this.chess960 = chess960 || isChess960Setup(r.pos);
    this.startFen = makeFen(r.pos.toSetup());
    this.headers = headers;
    this.moves = [];   // { move, uci, san, fen, eval }
    this.positions = [r.pos.clone()];
  }

  static fromFen(text, opts = {}) {
    const r = positionFromFen(text);
    if (r.error) return { error: r.error };
    return { game: new Game(makeFen(r.pos.toSetup()), opts) };
  }

  // The games of a PGN text: the first one, its moves checked one by one.
  static fromPgn(text) {
    const stray = strayToken(text);
    if (stray !== undefined) return { error: `"${stray}" is not a move` };
    const games = parsePgn(String(text), emptyHeaders);
    const g = games.find((x) => x.headers.size > 0 || x.moves.children.length > 0);
    if (!g) return { error: 'no game in the PGN' };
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
    for (const node of g.moves.mainline()) {
      const pos = game.position();
      const move = parseSan(pos, node.san);
      if (!move) {
        const number = `${pos.fullmoves}${pos.turn === 'white' ? '.' : '...'}`;
        return { error: `move ${number} ${node.san} is not legal there` };
      }
      game.play(move);
    }
    return { game };
  }

  position(ply = this.moves.length) {
    return this.positions[ply].clone();
  }

  turn() {
    return this.positions[this.moves.length].turn;
  }

  fen(ply = this.moves.length) {
    return makeFen(this.positions[ply].toSetup());
  }

  // Plays a chessops move if it is legal; returns its record or null.
  play(move) {
    const pos = this.position();
    const m = normalizeMove(pos, move);
    if (!pos.isLegal(m)) return null;
    const san = makeSan(pos, m);
    pos.play(m);
    const rec = { move: m, uci: makeUci(m), san, eval: null };
    this.moves.push(rec);
    this.positions.push(pos);
    return rec;
  }

  // The engine's move text (e1g1 or e1h1 for castling) as a move here.
  fromEngine(text, ply = this.moves.length) {
    const move = parseUci(text || '');
    if (!move) return null;
    const pos = this.positions[ply];
    const m = normalizeMove(pos, move);
    return pos.isLegal(m) ? m : null;
  }

  // A move as the engine writes it, from the position at ply.
  toEngine(move, ply = this.moves.length) {
    const uci = makeUci(move);
    const piece = this.positions[ply].board.get(move.from);
    if (this.chess960 || !piece || piece.role !== 'king') return uci;
    return KING_STEPS[uci] || uci;
  }

  // The engine's position command: the start and the moves.
  uciPosition() {
    const moves = this.moves.map((m, i) => this.toEngine(m.move, i));
    return `fen ${this.startFen}${moves.length ? ' moves ' + moves.join(' ') : ''}`;
  }

  takeBack(plies = 1) {
    const n = Math.min(plies, this.moves.length);
    this.moves.splice(this.moves.length - n, n);
    this.positions.splice(this.positions.length - n, n);
    return n;
  }

  // A principal variation in the engine's text as SAN, from the position
  // at ply; it stops at the first move that is not legal there.
  pvSan(pv, ply = this.moves.length) {
    const pos = this.positions[ply].clone();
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
    return chessgroundDests(this.positions[this.moves.length], { chess960: this.chess960 });
  }

  outcome() {
    const pos = this.positions[this.moves.length];
    if (pos.isCheckmate()) return { result: pos.turn === 'white' ? '0-1' : '1-0', reason: 'checkmate' };
    if (pos.isStalemate()) return { result: '1/2-1/2', reason: 'stalemate' };
    if (pos.isInsufficientMaterial()) return { result: '1/2-1/2', reason: 'insufficient material' };
    if (pos.halfmoves >= 100) return { result: '1/2-1/2', reason: 'the fifty-move rule' };
    if (this.repetitions() >= 3) return { result: '1/2-1/2', reason: 'threefold repetition' };
    return null;
  }

  repetitions() {
    const key = (p) => makeFen(p.toSetup(), { epd: true });
    const now = key(this.positions[this.moves.length]);
    return this.positions.filter((p) => key(p) === now).length;
  }

  pgn(extra = {}) {
    const game = defaultGame(() => new Map());
    const out = this.outcome();
    const headers = {
      Event: 'Trevlin page game',
      Site: '?',
      Date: '????.??.??',
      Round: '-',
      White: '?',
      Black: '?',
      Result: out ? out.result : '*',
      ...this.headers,
      ...extra,
    };
    headers.Result = out ? out.result : (extra.Result || '*');
    if (this.chess960) headers.Variant = 'Chess960';
    if (this.chess960 || this.startFen !== INITIAL_FEN) {
      headers.SetUp = '1';
      headers.FEN = this.startFen;
    } else {
      delete headers.SetUp;
      delete headers.FEN;
    }
    for (const [k, v] of Object.entries(headers)) game.headers.set(k, String(v));
    let node = game.moves;
    for (const m of this.moves) {
      const child = new ChildNode({ san: m.san });
      node.children.push(child);
      node = child;
    }
    return makePgn(game);
  }
}

export { INITIAL_FEN, parseSquare, makeSquare };

// The npm package under Node.js, installed from its tarball into a scratch
// project as a user installs it: the program (`npx trevlin`) against the
// native one, the wrapper playing a game, the commands that come while a
// search runs.
//
//   node --test tests/web/test_package.mjs
//
// TREVLIN_WEB: the web build's folder (default build-web); TREVLIN_NATIVE:
// the native program to compare with (default build/trevlin; those checks
// are skipped without it).
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync, spawn, spawnSync} from 'node:child_process';
import {createInterface} from 'node:readline';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {PERFT_TABLE, perftLines} from './perft_table.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const webDir = path.resolve(root, process.env.TREVLIN_WEB || 'build-web');
const native = path.resolve(root, process.env.TREVLIN_NATIVE || 'build/trevlin');
const testList = fs.readFileSync(path.join(root, 'tests/CMakeLists.txt'), 'utf8');
const signature = testList.match(/search_bench 0 --expect (\d+)/)[1];
const modernSignature = testList.match(/search_bench 0 --style modern --expect (\d+)/)[1];

let scratch;     // the scratch project
let program;     // its installed cli.js
let Trevlin;     // the wrapper, imported from the installed package
const running = new Set();  // engines started by the wrapper

// An engine for one test; after() ends any that a failed test left.
async function startEngine() {
  const engine = await Trevlin.start();
  running.add(engine);
  engine.ended.then(() => running.delete(engine));
  return engine;
}

before(async () => {
  const tarballs = fs.readdirSync(webDir).filter((f) => /^trevlin-.*\.tgz$/.test(f));
  assert.equal(tarballs.length, 1, `one package in ${webDir}`);
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'trevlin-package-'));
  fs.writeFileSync(path.join(scratch, 'package.json'), '{"name": "scratch", "private": true}\n');
  execFileSync('npm', ['install', '--no-audit', '--no-fund', '--offline', path.join(webDir, tarballs[0])],
               {cwd: scratch, stdio: 'pipe'});
  const installed = path.join(scratch, 'node_modules', 'trevlin');
  program = path.join(installed, 'cli.js');
  ({Trevlin} = await import(pathToFileURL(path.join(installed, 'index.mjs')).href));
});

after(() => {
  for (const engine of running) engine.terminate();
  if (scratch) fs.rmSync(scratch, {recursive: true, force: true});
});

// The program on `input`, as a user runs it: npx in the scratch project.
function npx(args, input) {
  const run = spawnSync('npx', ['--no-install', 'trevlin', ...args],
                        {cwd: scratch, input, encoding: 'utf8', timeout: 120000});
  assert.equal(run.error, undefined);
  return run;
}

test('the package: name, licence, version, bin, types', () => {
  const meta = JSON.parse(fs.readFileSync(path.join(path.dirname(program), 'package.json'), 'utf8'));
  assert.equal(meta.name, 'trevlin');
  assert.equal(meta.license, 'GPL-3.0-or-later');
  const engineVersion = fs.readFileSync(path.join(root, 'src/session.cpp'), 'utf8')
      .match(/ENGINE_VERSION = "([0-9.]+)"/)[1];
  assert.ok(`${meta.version}.`.startsWith(`${engineVersion}.`), `${meta.version} from ${engineVersion}`);
  assert.ok(meta.repository && meta.repository.url);
  assert.equal(meta.bin.trevlin, 'cli.js');
  for (const file of ['trevlin.js', 'index.d.ts', 'README.md', 'LICENSE', 'trevlin-single.wasm'])
    assert.ok(fs.existsSync(path.join(path.dirname(program), file)), file);
});

test('npx trevlin bench prints the signature; with four threads it runs them', () => {
  const run = npx(['bench'], '');
  assert.equal(run.status, 0, run.stderr);
  assert.match(run.stdout, new RegExp(`^Bench: ${signature}$`, 'm'));
  assert.match(run.stdout, new RegExp(`\\n${signature} nodes \\d+ nps\\n$`));
  // The Modern style's network scores alike on every vector path: the
  // web build's SIMD128 as the native program's.
  const modern = npx(['--style', 'modern', 'bench'], '');
  assert.equal(modern.status, 0, modern.stderr);
  assert.match(modern.stdout, new RegExp(`^Bench: ${modernSignature}$`, 'm'));
  // Threads share the table as they come: the count differs from run to run.
  const four = npx(['bench', '0', '4'], '');
  assert.equal(four.status, 0, four.stderr);
  assert.match(four.stdout, /^threads 4, hash \d+ MB, time \d+ ms\nBench: \d+\n\d+ nodes \d+ nps\n$/m);
});

test('flags and their errors as the native program has them', {skip: !fs.existsSync(native)}, () => {
  for (const args of [['--version'], ['--help'], ['bench', 'x'], ['--nonsense'], ['bench', '0', '65']]) {
    const web = npx(args, '');
    const own = spawnSync(native, args, {input: '', encoding: 'utf8'});
    // The one difference: the web build's tables have a lower ceiling.
    const same = (text) => text.replace(/1 to 1048576|1 to 1024/g, '1 to N');
    assert.equal(same(web.stdout), same(own.stdout), args.join(' '));
    assert.equal(same(web.stderr), same(own.stderr), args.join(' '));
    assert.equal(web.status, own.status, args.join(' '));
  }
});

// Commands whose answers do not depend on time: the web program's output is
// the native one's, byte for byte (but for the Hash option's maximum).
const SCRIPTS = {
  uci: 'uci\nposition startpos moves e2e4 e7e5 g1f3\nd\ngo perft 3\n' +
       'position fen 8/8/8/8/8/8/8/8 w - - 0 1\nposition fen nonsense\nsetoption name Threads value 65\n' +
       'go depth 1\nisready\nquit\n',
  xboard: 'xboard\nprotover 2\nnew\nforce\nusermove e2e4\nusermove e7e9\nsetboard bad fen\n' +
          'ping 7\nquit\n',
  console: 'help\nd\nperft 3\nsetboard 8/8/8/8/8/8/8/8 w - - 0 1\nnew\nquit\n',
};

for (const [name, input] of Object.entries(SCRIPTS)) {
  test(`${name}: the same output as the native program`, {skip: !fs.existsSync(native)}, () => {
    const web = npx([], input);
    const own = spawnSync(native, [], {input, encoding: 'utf8'});
    const same = (text) => text.replace(/^(option name Hash .* max )\d+$/m, '$1N')
                               .replace(/^info depth 1 .*$/mg, 'info depth 1')
                               .replace(/\d+\.\d+ seconds/g, 'T seconds');
    assert.equal(web.status, 0, web.stderr);
    assert.equal(same(web.stdout), same(own.stdout));
  });
}

test('perft counts of the suite, through the protocol', () => {
  const lines = fs.readFileSync(path.join(root, 'tests/data/perftsuite.epd'), 'utf8').trim().split('\n');
  let input = 'uci\n';
  const expected = [];
  for (const line of lines.slice(0, 24)) {
    const [fen, ...depths] = line.split(';');
    const d3 = depths.find((d) => d.startsWith('D3 '));
    input += `position fen ${fen.trim()}\ngo perft 3\n`;
    expected.push(d3.trim().split(' ')[1]);
  }
  const run = npx([], input + 'quit\n');
  const counts = [...run.stdout.matchAll(/^Nodes searched: (\d+)$/mg)].map((m) => m[1]);
  assert.deepEqual(counts, expected);
});

// The table's counts, and with the native program there its tree: every
// root move with its count, line for line.
test('perft counts of the table of move kinds, and the native tree', () => {
  const input = ['uci', ...PERFT_TABLE.flatMap(perftLines), 'quit', ''].join('\n');
  const tree = (text) => text.split('\n').filter((l) => /^([a-h][1-8]){2}[qrbn]?: \d+$|^Nodes searched: /.test(l));
  const run = npx([], input);
  assert.equal(run.status, 0, run.stderr);
  const counts = [...run.stdout.matchAll(/^Nodes searched: (\d+)$/mg)].map((m) => Number(m[1]));
  assert.deepEqual(counts.map((n, i) => `${PERFT_TABLE[i].fen} depth ${PERFT_TABLE[i].depth}: ${n}`),
                   PERFT_TABLE.map((r) => `${r.fen} depth ${r.depth}: ${r.nodes}`));
  if (fs.existsSync(native)) {
    const own = spawnSync(native, [], {input, encoding: 'utf8'});
    assert.equal(own.status, 0, own.stderr);
    assert.ok(tree(own.stdout).length > 10 * PERFT_TABLE.length, own.stdout);
    assert.deepEqual(tree(run.stdout), tree(own.stdout));
  }
});

test('the wrapper plays a game: every move legal, every search answered', async () => {
  const engine = await startEngine();
  engine.send('uci');
  await engine.waitFor('uciok');
  engine.send('setoption name Threads value 2');
  engine.send('ucinewgame');
  const moves = [];
  const complaints = [];
  const stop = engine.onLine((line) => { if (/illegal|Error/.test(line)) complaints.push(line); });
  for (let ply = 0; ply < 40; ++ply) {
    engine.send(`position startpos moves ${moves.join(' ')}`);
    const reply = engine.waitFor(/^bestmove /, {timeout: 30000});
    engine.send(ply % 2 ? 'go movetime 30' : 'go depth 5');
    const move = (await reply).split(' ')[1];
    if (move === '0000') break;  // the game is over
    moves.push(move);
  }
  stop();
  assert.deepEqual(complaints, []);
  assert.ok(moves.length >= 20, moves.join(' '));
  await engine.quit();
});

test('isready, ponderhit and stop while a search runs', async () => {
  const engine = await startEngine();
  for (const threads of [1, 4]) {
    const lines = await engine.request('uci', 'uciok');
    assert.ok(lines.includes('option name Threads type spin default 1 min 1 max 64'), lines.join('\n'));
    engine.send(`setoption name Threads value ${threads}`);
    engine.send('position startpos');
    engine.send('go infinite');
    await engine.waitFor(/^info depth 3 /, {timeout: 30000});
    await engine.request('isready', 'readyok', {timeout: 10000});
    const best = await engine.request('stop', /^bestmove /, {timeout: 10000});
    assert.match(best.at(-1), /^bestmove [a-h][1-8][a-h][1-8]/);
    engine.send('position startpos moves e2e4');
    // The ponderhit may come at any point of the search.
    engine.send('go ponder wtime 10000 btime 10000');
    const hit = await engine.request('ponderhit', /^bestmove /, {timeout: 30000});
    assert.match(hit.at(-1), /^bestmove /);
  }
  await engine.quit();
});

test('a Hash beyond the ceiling is refused and the table stays', async () => {
  const engine = await startEngine();
  const options = await engine.request('uci', 'uciok');
  const max = Number(options.find((l) => l.startsWith('option name Hash')).match(/max (\d+)/)[1]);
  assert.ok(max >= 256 && max <= 2048, String(max));
  const refused = await engine.request(`setoption name Hash value ${max + 1}`, /^info string/, {timeout: 10000});
  assert.match(refused.at(-1), /Error \(Hash is 1 to \d+\)/);
  engine.send(`setoption name Hash value ${max}`);
  await engine.request('isready', 'readyok', {timeout: 60000});
  const search = await engine.request('go depth 6', /^bestmove /, {timeout: 60000});
  assert.match(search.at(-1), /^bestmove /);
  await engine.quit();
});

test('a Hash the memory cannot give: an info string, the old table stays', async () => {
  // 8000 pages of 64 KiB: 500 MB for the whole program, less than the
  // largest table with the rest.
  const child = spawn(process.execPath, ['--wasm-max-mem-pages=8000', program],
                      {stdio: ['pipe', 'pipe', 'inherit']});
  const lines = [];
  const done = new Promise((resolve) => {
    createInterface({input: child.stdout}).on('line', (line) => {
      lines.push(line);
      if (line.startsWith('bestmove ')) resolve();
    });
    child.on('close', resolve);
  });
  child.stdin.write('uci\nsetoption name Hash value 1024\nisready\ngo depth 6\n');
  await done;
  child.stdin.end('quit\n');
  const text = lines.join('\n');
  assert.match(text, /^info string cannot allocate 1024 MB; the tables stay as they were\nreadyok$/m);
  assert.match(text, /^info depth 6 .* pv /m);
  assert.match(text, /^bestmove /m);
});

test('the end of input ends the program', async () => {
  const run = spawnSync(process.execPath, [program], {input: 'uci\ngo infinite\n', encoding: 'utf8',
                                                      timeout: 60000});
  assert.equal(run.status, 0);
  assert.match(run.stdout, /^bestmove /m);
});

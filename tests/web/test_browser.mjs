// The engine's Web Worker in headless Chromium: on a cross-origin isolated
// page (threads) and on a plain one (one thread), the same engine: the bench
// signature, perft counts, the commands that come while it searches, and
// the annotator on a file handed to the worker.
//
//   node --test tests/web/test_browser.mjs
//
// Needs the web build (build-web/, TREVLIN_WEB), playwright-core (see
// harness.mjs) and Chromium; skipped, saying so, without them.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {chromiumProgram, launchChromium, openWorker, playwrightFolder, root, runWorker, serve}
    from './harness.mjs';
import {PERFT_TABLE, perftLines} from './perft_table.mjs';

const webDir = path.resolve(root, process.env.TREVLIN_WEB || 'build-web');
const signature = fs.readFileSync(path.join(root, 'tests/CMakeLists.txt'), 'utf8')
    .match(/search_bench 0 --expect (\d+)/)[1];
const missing = !fs.existsSync(path.join(webDir, 'trevlin.js')) ? `no web build in ${webDir}`
    : !playwrightFolder() ? 'no playwright-core (npm install --prefix build-web/tools playwright-core)'
    : !chromiumProgram() ? 'no chromium' : null;

let server, browser;
const consoleErrors = [];

before(async () => {
  if (missing) return;
  server = await serve(webDir);
  browser = await launchChromium();
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
});

async function openPage(kind) {
  const page = await browser.context.newPage();
  page.on('console', (message) => {
    if (message.type() === 'error') consoleErrors.push(`${kind}: ${message.text()}`);
  });
  page.on('pageerror', (error) => consoleErrors.push(`${kind}: ${error.message}`));
  await page.goto(`${server.url}/${kind}/blank.html`);
  return page;
}

// Two games for the annotator: 8 and 3 positions.
const ANNOTATE_GAMES = '[Event "a"]\n[Result "1-0"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n\n'
    + '[Event "b"]\n[Result "*"]\n\n1. d4 d5 *\n';
const annotated = {};

for (const kind of ['isolated', 'plain']) {
  const threaded = kind === 'isolated';

  test(`${kind} page: annotate on a file handed to the worker, its counts and end as messages`,
       {skip: missing || false}, async () => {
    const page = await openPage(kind);
    const run = await page.evaluate((pgn) => new Promise((resolve) => {
      const args = ['annotate', 'games.pgn', '--nodes', '2000', '--progress', '1'];
      const worker = new Worker(`trevlin.js?input=files&stderr=message${args.map((a) => `&arg=${a}`).join('')}`);
      const out = [];
      const err = [];
      worker.onmessage = (e) => {
        if (typeof e.data === 'string') out.push(e.data);
        else if (e.data.stderr !== undefined) err.push(e.data.stderr);
        else if ('exit' in e.data) resolve({out: out.join('\n'), err, exit: e.data.exit});
      };
      worker.postMessage({files: {'games.pgn': pgn}});
    }), ANNOTATE_GAMES);
    assert.equal(run.exit, 0, run.err.join('\n'));
    assert.equal((run.out.match(/^\[WhiteACPL "\d+"\]$/gm) || []).length, 2, run.out);
    assert.match(run.out, /Nf6 \$4\s+\{ \[%eval #1\] \}/);
    const counts = run.err.filter((l) => l.startsWith('progress ')).map((l) => l.slice(9));
    assert.equal(counts.at(-1), '11/11', run.err.join('\n'));
    assert.match(run.err.at(-1), /^annotate: 2 games /);
    // One engine: the same games on threads and on one.
    annotated[kind] = run.out;
    if (annotated.isolated && annotated.plain) assert.equal(annotated.plain, annotated.isolated);
  });

  test(`${kind} page: ${threaded ? 'threads' : 'one thread'}, the Threads option says so`,
       {skip: missing || false}, async () => {
    const page = await openPage(kind);
    assert.equal(await page.evaluate(() => self.crossOriginIsolated), threaded);
    const lines = await runWorker(page, 'trevlin.js', ['uci'], /^uciok$/);
    const option = lines.find((l) => l.startsWith('option name Threads'));
    const max = Number(option.match(/max (\d+)$/)[1]);
    if (threaded) assert.ok(max > 1, option);
    else assert.equal(max, 1, option);
    assert.ok(lines.some((l) => /^option name Hash type spin default \d+ min 1 max 1024$/.test(l)), lines.join('\n'));
    await page.close();
  });

  test(`${kind} page: the bench prints the signature`, {skip: missing || false}, async () => {
    const page = await openPage(kind);
    const lines = await runWorker(page, 'trevlin.js?arg=bench', [], / nodes \d+ nps$/);
    assert.ok(lines.includes(`Bench: ${signature}`), lines.join('\n'));
    await page.close();
  });

  test(`${kind} page: the perft counts of the table of move kinds`, {skip: missing || false}, async () => {
    const page = await openPage(kind);
    const engine = await openWorker(page, 'trevlin.js');
    await engine.send('uci');
    await engine.waitFor(/^uciok$/);
    const counts = [];
    for (const row of PERFT_TABLE) {
      for (const line of perftLines(row)) await engine.send(line);
      const lines = await engine.waitFor(/^Nodes searched: \d+$/);
      counts.push(`${row.fen} depth ${row.depth}: ${lines.at(-1).match(/\d+$/)[0]}`);
    }
    assert.deepEqual(counts, PERFT_TABLE.map((r) => `${r.fen} depth ${r.depth}: ${r.nodes}`));
    await engine.close();
    await page.close();
  });

  test(`${kind} page: perft, isready and stop during a search, quit`, {skip: missing || false}, async () => {
    const page = await openPage(kind);
    const engine = await openWorker(page, 'trevlin.js');
    await engine.send('uci');
    const options = await engine.waitFor(/^uciok$/);
    const threadsMax = Number(options.find((l) => l.startsWith('option name Threads')).match(/max (\d+)$/)[1]);
    await engine.send('position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1');
    await engine.send('go perft 3');
    const perft = await engine.waitFor(/^Nodes searched: \d+$/);
    assert.equal(perft.at(-1), 'Nodes searched: 97862');
    if (threaded) await engine.send(`setoption name Threads value ${Math.min(4, threadsMax)}`);
    await engine.send('position startpos');
    await engine.send('go infinite');
    await engine.waitFor(/^info depth 4 /);
    await engine.send('isready');
    await engine.waitFor(/^readyok$/, 10000);
    await engine.send('stop');
    const end = await engine.waitFor(/^bestmove /, 10000);
    assert.match(end.at(-1), /^bestmove [a-h][1-8][a-h][1-8]/);
    // XBoard's protocol in the same worker is for another session: a new one.
    await engine.send('quit');
    await engine.close();
    const xboard = await openWorker(page, 'trevlin.js');
    for (const line of ['xboard', 'protover 2', 'new', 'sd 4', 'usermove e2e4']) await xboard.send(line);
    const reply = await xboard.waitFor(/^move /);
    assert.match(reply.at(-1), /^move [a-h][1-8][a-h][1-8]$/);
    await xboard.close();
    await page.close();
  });
}

test('no console errors in the pages', {skip: missing || false}, () => {
  assert.deepEqual(consoleErrors, []);
});

if (missing) console.log(`# browser tests skipped: ${missing}`);

// What the browser tests and bench/web share: the web build served on the
// loopback address, headless Chromium driven by playwright-core, and the
// engine's worker run in a page.
//
// playwright-core comes from npm (no browser of its own is downloaded): it
// is looked for in TREVLIN_NODE_MODULES, then in build-web/tools/
// node_modules (`npm install --prefix build-web/tools playwright-core`).
// The browser is CHROMIUM, or chromium on the PATH.
import {createRequire} from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

// The folder holding node_modules/playwright-core, or null.
export function playwrightFolder() {
  const candidates = [process.env.TREVLIN_NODE_MODULES, path.join(root, 'build-web', 'tools', 'node_modules')];
  for (const folder of candidates) {
    if (folder && fs.existsSync(path.join(folder, 'playwright-core', 'package.json'))) return folder;
  }
  return null;
}

// The Chromium program, or null.
export function chromiumProgram() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      if (fs.existsSync(file)) return file;
    }
  }
  return null;
}

const TYPES = {'.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm',
               '.html': 'text/html', '.json': 'application/json'};

// Serves `folder` on 127.0.0.1 (a free port): under /isolated/ with the
// headers that give a page shared memory (COOP and COEP), under /plain/
// without them.  Each has an empty page, blank.html.  Resolves with
// {url, close}.
export function serve(folder) {
  const server = http.createServer((request, response) => {
    const address = new URL(request.url, 'http://127.0.0.1');
    if (address.pathname === '/favicon.ico') {
      response.writeHead(204).end();
      return;
    }
    const match = address.pathname.match(/^\/(isolated|plain)\/([^/]+)$/);
    if (!match) {
      response.writeHead(404).end();
      return;
    }
    const headers = {'Cache-Control': 'no-store'};
    if (match[1] === 'isolated') {
      headers['Cross-Origin-Opener-Policy'] = 'same-origin';
      headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
    }
    if (match[2] === 'blank.html') {
      response.writeHead(200, {...headers, 'Content-Type': 'text/html'});
      response.end('<!doctype html><title>Trevlin</title>');
      return;
    }
    const file = path.join(folder, match[2]);
    if (!fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    headers['Content-Type'] = TYPES[path.extname(file)] || 'application/octet-stream';
    response.writeHead(200, headers);
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({url: `http://127.0.0.1:${server.address().port}`,
               close: () => new Promise((done) => server.close(done))});
    });
  });
}

// Headless Chromium with a fresh profile.  Resolves with {context, close}.
export async function launchChromium() {
  const require = createRequire(path.join(playwrightFolder(), 'index.js'));
  const {chromium} = require('playwright-core');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'trevlin-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumProgram(),
    headless: true,
    // Chromium's sandbox does not start as root; everyone else keeps it.
    chromiumSandbox: process.getuid?.() !== 0,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  return {
    context,
    close: async () => {
      await context.close();
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

// In `page`: starts the worker at `script` (relative to the page).
// Resolves with {send(line), waitFor(regexp, timeout) -> the lines since
// the last wait up to the matching one, close()}.
export async function openWorker(page, script) {
  const id = await page.evaluate((script) => {
    window.trevlinWorkers = window.trevlinWorkers || [];
    const state = {lines: [], waiters: [], errors: []};
    state.worker = new Worker(script);
    state.worker.onerror = (event) => state.errors.push(event.message || 'worker error');
    state.worker.onmessage = (event) => {
      state.lines.push(String(event.data));
      for (const wake of state.waiters.splice(0)) wake();
    };
    window.trevlinWorkers.push(state);
    return window.trevlinWorkers.length - 1;
  }, script);
  return {
    send: (line) => page.evaluate(({id, line}) => window.trevlinWorkers[id].worker.postMessage(line),
                                  {id, line}),
    waitFor: (until, timeout = 120000) => page.evaluate(({id, source, flags, timeout}) => {
      const state = window.trevlinWorkers[id];
      const pattern = new RegExp(source, flags);
      return new Promise((resolve, reject) => {
        const started = Date.now();
        let done = false;
        const look = () => {
          if (done) return;
          const at = state.lines.findIndex((line) => pattern.test(line));
          if (at >= 0) {
            done = true;
            resolve(state.lines.splice(0, at + 1));
          } else if (state.errors.length > 0) {
            done = true;
            reject(new Error(state.errors.join('; ')));
          } else if (Date.now() - started > timeout) {
            done = true;
            reject(new Error(`no line matching /${source}/ in ${timeout} ms; seen:\n` + state.lines.join('\n')));
          } else {
            state.waiters.push(look);
            setTimeout(look, 250);
          }
        };
        look();
      });
    }, {id, source: until.source, flags: until.flags, timeout}),
    close: () => page.evaluate((id) => window.trevlinWorkers[id].worker.terminate(), id),
  };
}

// Starts the worker at `script`, sends `lines`, and resolves with every
// line it answers up to the first that matches `until`.
export async function runWorker(page, script, lines, until, timeout = 120000) {
  const worker = await openWorker(page, script);
  for (const line of lines) await worker.send(line);
  const seen = await worker.waitFor(until, timeout);
  await worker.close();
  return seen;
}

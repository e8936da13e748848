// A small promise-based handle on the engine, the same in Node.js and in
// browsers: send a line, receive the lines it writes, wait for a line.
//
//   import {Trevlin} from 'trevlin';
//   const engine = await Trevlin.start();
//   engine.send('uci');
//   await engine.waitFor('uciok');
//   engine.send('position startpos moves e2e4');
//   engine.send('go depth 10');
//   const best = await engine.waitFor(/^bestmove /);
//   await engine.quit();
//
// Under Node.js the engine is the package's program (cli.js) in a child
// process; in a browser it is the Web Worker trevlin.js.

const isNode = typeof process === 'object' && typeof process.versions === 'object' &&
    typeof process.versions.node === 'string' && typeof window === 'undefined';

function matcher(pattern) {
  if (typeof pattern === 'function') return pattern;
  if (pattern instanceof RegExp) return (line) => pattern.test(line);
  const text = String(pattern);
  return (line) => line === text;
}

export class Trevlin {
  // Use Trevlin.start(), which waits until the engine can take lines.
  constructor(transport) {
    this._transport = transport;
    this._listeners = new Set();
    this._closed = false;
    this._ended = new Promise((resolve) => { this._resolveEnded = resolve; });
    transport.onLine = (line) => {
      for (const listener of [...this._listeners]) listener(line);
    };
    transport.onEnd = (error) => {
      if (this._closed) return;
      this._closed = true;
      for (const listener of [...this._listeners]) listener(null, error);
      this._resolveEnded();
    };
  }

  // Starts an engine.  Options: in a browser, `url`: where trevlin.js is
  // (by default beside this file); under Node.js, `args`: the program's
  // arguments (e.g. ['bench']).
  static async start(options = {}) {
    const transport = isNode ? await nodeTransport(options) : browserTransport(options);
    return new Trevlin(transport);
  }

  // Sends one line (a command without its line end).
  send(line) {
    if (this._closed) throw new Error('trevlin: the engine has ended');
    this._transport.send(String(line));
  }

  // Calls listener(line) for every line the engine writes from now on;
  // returns a function that stops it.
  onLine(listener) {
    const wrapped = (line) => { if (line !== null) listener(line); };
    this._listeners.add(wrapped);
    return () => this._listeners.delete(wrapped);
  }

  // The first line from now on that matches: a string (the whole line), a
  // RegExp or a function of the line.  Rejects when the engine ends first,
  // or after options.timeout milliseconds if given.
  waitFor(pattern, options = {}) {
    const matches = matcher(pattern);
    return new Promise((resolve, reject) => {
      let timer = null;
      const listener = (line, error) => {
        if (line === null) {
          done();
          reject(error || new Error(`trevlin: the engine ended before ${pattern}`));
        } else if (matches(line)) {
          done();
          resolve(line);
        }
      };
      const done = () => {
        this._listeners.delete(listener);
        if (timer !== null) clearTimeout(timer);
      };
      if (this._closed) {
        reject(new Error('trevlin: the engine has ended'));
        return;
      }
      this._listeners.add(listener);
      if (options.timeout !== undefined) {
        timer = setTimeout(() => {
          done();
          reject(new Error(`trevlin: no line matching ${pattern} within ${options.timeout} ms`));
        }, options.timeout);
      }
    });
  }

  // Sends a line and collects the lines that follow, up to and with the
  // first that matches `until`.
  async request(line, until, options = {}) {
    const lines = [];
    const stop = this.onLine((l) => lines.push(l));
    try {
      const waiting = this.waitFor(until, options);
      this.send(line);
      await waiting;
      return lines;
    } finally {
      stop();
    }
  }

  // Sends quit and waits until the engine has ended.
  async quit() {
    if (!this._closed) this.send('quit');
    await this._ended;
  }

  // Ends the engine at once, whatever it is doing.
  terminate() {
    this._transport.terminate();
  }

  // A promise that settles when the engine has ended.
  get ended() {
    return this._ended;
  }
}

// ---------------------------------------------------------------------------

function browserTransport(options) {
  const url = options.url || new URL('./trevlin.js', import.meta.url);
  const worker = new Worker(url);
  const transport = {
    send: (line) => worker.postMessage(line),
    terminate: () => {
      worker.terminate();
      transport.onEnd(null);
    },
  };
  worker.onmessage = (event) => transport.onLine(String(event.data));
  worker.onerror = (event) => {
    worker.terminate();
    transport.onEnd(new Error(`trevlin: ${event.message || 'the worker failed'}`));
  };
  return transport;
}

async function nodeTransport(options) {
  const {spawn} = await import('node:child_process');
  const {createInterface} = await import('node:readline');
  const {fileURLToPath} = await import('node:url');
  const program = fileURLToPath(new URL('./cli.js', import.meta.url));
  const child = spawn(process.execPath, [program, ...(options.args || [])],
                      {stdio: ['pipe', 'pipe', 'inherit']});
  const transport = {
    send: (line) => child.stdin.write(line + '\n'),
    terminate: () => child.kill(),
  };
  // A write after the engine has gone is no error of the caller's.
  child.stdin.on('error', () => {});
  createInterface({input: child.stdout}).on('line', (line) => transport.onLine(line));
  // After its output has all been read.
  child.on('close', () => transport.onEnd(null));
  child.on('error', (error) => transport.onEnd(error));
  return transport;
}

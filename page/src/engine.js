// The engine in its Web Worker, spoken to in UCI, one line per message.
//
// One search at a time: a new search first stops the one running and waits
// for its bestmove, so the engine is idle whenever an option or a position
// is sent.  Info lines of a search reach that search's listener only.

export function parseOption(line) {
  // option name <words> type <t> [default <x>] [min <a>] [max <b>] [var <v>]...
  const m = /^option name (.+?) type (\S+)(.*)$/.exec(line);
  if (!m) return null;
  const opt = { name: m[1], type: m[2], vars: [] };
  const rest = m[3].trim();
  const re = /\b(default|min|max|var)\b/g;
  const marks = [];
  let k;
  while ((k = re.exec(rest))) marks.push({ key: k[1], at: k.index, end: re.lastIndex });
  marks.forEach((mk, i) => {
    const value = rest.slice(mk.end, i + 1 < marks.length ? marks[i + 1].at : rest.length).trim();
    if (mk.key === 'var') opt.vars.push(value);
    else if (mk.key === 'min' || mk.key === 'max') opt[mk.key] = Number(value);
    else opt.default = value;
  });
  return opt;
}

// info depth 12 seldepth 18 multipv 2 score cp -31 upperbound nodes ... pv e2e4 e7e5
export function parseInfo(line) {
  const t = line.split(/\s+/);
  if (t[0] !== 'info') return null;
  const info = { multipv: 1 };
  for (let i = 1; i < t.length; ++i) {
    switch (t[i]) {
      case 'depth': info.depth = Number(t[++i]); break;
      case 'seldepth': info.seldepth = Number(t[++i]); break;
      case 'multipv': info.multipv = Number(t[++i]); break;
      case 'nodes': info.nodes = Number(t[++i]); break;
      case 'nps': info.nps = Number(t[++i]); break;
      case 'time': info.time = Number(t[++i]); break;
      case 'hashfull': info.hashfull = Number(t[++i]); break;
      case 'score':
        if (t[i + 1] === 'cp') info.cp = Number(t[i + 2]);
        else if (t[i + 1] === 'mate') info.mate = Number(t[i + 2]);
        i += 2;
        if (t[i + 1] === 'lowerbound' || t[i + 1] === 'upperbound') info.bound = t[++i];
        break;
      case 'pv': info.pv = t.slice(i + 1); i = t.length; break;
      case 'string': info.string = t.slice(i + 1).join(' '); i = t.length; break;
      default: break;
    }
  }
  return info;
}

export class Engine {
  constructor(url, { onLine, onError } = {}) {
    this.onLine = onLine || (() => {});
    this.onError = onError || (() => {});
    this.options = new Map();
    this.name = '';
    this.waiters = [];      // { test(line), resolve }
    this.search = null;     // the running search: { onInfo, resolve }
    this.chain = Promise.resolve();
    this.sent = new Map();  // option values last sent, by lower-case name
    try {
      this.worker = new Worker(url);
    } catch (e) {
      this.worker = null;
      this.onError(`the engine could not start: ${e.message}`);
      return;
    }
    this.worker.onmessage = (e) => this.receive(String(e.data));
    this.worker.onerror = (e) => {
      e.preventDefault();
      this.onError(`the engine stopped: ${e.message || 'its worker failed'}`);
    };
  }

  send(line) {
    if (!this.worker) return;
    this.onLine('>', line);
    this.worker.postMessage(line);
  }

  receive(text) {
    for (const line of text.split('\n')) {
      if (line.trim() === '') continue;
      this.onLine('<', line);
      if (this.search) {
        if (line.startsWith('info ')) {
          const info = parseInfo(line);
          if (info) this.search.onInfo(info);
        } else if (line.startsWith('bestmove')) {
          const [, best, , ponder] = line.split(/\s+/);
          const s = this.search;
          this.search = null;
          s.resolve({ best, ponder });
        }
      }
      const i = this.waiters.findIndex((w) => w.test(line));
      if (i >= 0) this.waiters.splice(i, 1)[0].resolve(line);
    }
  }

  waitFor(test) {
    return new Promise((resolve) => this.waiters.push({ test, resolve }));
  }

  // uci ... uciok, then isready ... readyok.
  async start() {
    if (!this.worker) throw new Error('no engine');
    const collect = (line) => {
      if (line.startsWith('id name ')) this.name = line.slice(8);
      const opt = parseOption(line);
      if (opt) this.options.set(opt.name.toLowerCase(), opt);
      return line === 'uciok';
    };
    const ok = this.waitFor(collect);
    this.send('uci');
    await ok;
    await this.ready();
  }

  ready() {
    const r = this.waitFor((l) => l === 'readyok');
    this.send('isready');
    return r;
  }

  option(name) {
    return this.options.get(name.toLowerCase());
  }

  // Serialises the engine's work: each task runs when the one before it has
  // ended.
  queue(task) {
    const run = this.chain.then(task, task);
    this.chain = run.catch(() => {});
    return run;
  }

  // Options on their own, once the engine is idle.
  configure(values) {
    this.stop();
    return this.queue(async () => this.setOptions(values));
  }

  // Sends the options that changed since they were last sent (idle engine).
  setOptions(values) {
    for (const [name, value] of Object.entries(values)) {
      if (!this.option(name)) continue;
      const key = name.toLowerCase();
      if (this.sent.get(key) === String(value)) continue;
      this.sent.set(key, String(value));
      this.send(`setoption name ${this.option(name).name} value ${value}`);
    }
  }

  // Stops the running search, if any; resolves when its bestmove is in.
  stop() {
    const s = this.search;
    if (!s) return Promise.resolve(null);
    if (!s.stopping) {
      s.stopping = true;
      this.send('stop');
    }
    return s.done;
  }

  // A search: { options, position (the text after "position "), go (the
  // text after "go "), onInfo }.  Resolves with { best, ponder } at its
  // bestmove; a search stopped for a newer one resolves as well, and its
  // caller checks whether its result is still wanted.
  go({ options = {}, position, go, onInfo = () => {}, onStart = () => {} }) {
    this.stop();
    return this.queue(async () => {
      this.setOptions(options);
      this.send(`position ${position}`);
      const search = { onInfo, stopping: false };
      search.done = new Promise((resolve) => { search.resolve = resolve; });
      this.search = search;
      this.send(`go ${go}`);
      onStart();
      return search.done;
    });
  }

  // A new game: ucinewgame once the engine is idle.
  newGame() {
    this.stop();
    return this.queue(async () => {
      this.send('ucinewgame');
      await this.ready();
    });
  }

  busy() {
    return this.search !== null;
  }
}

// The whole game's review: the engine's annotator (`trevlin annotate`) run
// in a worker of its own on the game's PGN, the same program and output as
// on the command line.  It counts the positions searched on its standard
// error ("progress P/T"), which the worker hands over as messages.

// Starts a review of `pgn`; returns { done, stop }.  done resolves with
// the annotated PGN, or null when stopped; it rejects with the annotator's
// complaint.  onProgress(fraction) follows the positions searched.
export function startReview(url, pgn, { nodes, style, onProgress = () => {} } = {}) {
  const args = ['annotate', 'game.pgn', '--progress', '200'];
  if (nodes) args.push('--nodes', String(nodes));
  if (style) args.push('--style', style);
  const address = `${url}?input=files&stderr=message${args.map((a) => `&arg=${encodeURIComponent(a)}`).join('')}`;
  let worker;
  let finish;
  const lines = [];
  const errors = [];
  const done = new Promise((resolve, reject) => {
    finish = (value, error) => {
      if (!worker) return;
      worker.terminate();
      worker = null;
      if (error) reject(error);
      else resolve(value);
    };
  });
  try {
    worker = new Worker(address);
  } catch (e) {
    return { done: Promise.reject(new Error(`the annotator could not start: ${e.message}`)), stop() {} };
  }
  worker.onmessage = (e) => {
    const data = e.data;
    if (typeof data === 'string') {
      lines.push(data);
      return;
    }
    if (data && typeof data.stderr === 'string') {
      const m = /^progress (\d+)\/(\d+)$/.exec(data.stderr);
      if (m) onProgress(Number(m[2]) > 0 ? Number(m[1]) / Number(m[2]) : 0);
      else if (/^trevlin: annotate: /.test(data.stderr)) errors.push(data.stderr.slice(19));
    } else if (data && data.exit !== undefined) {
      if (data.exit === 0) finish(lines.join('\n'));
      else finish(null, new Error(errors.join('; ') || `the annotator ended with status ${data.exit}`));
    }
  };
  worker.onerror = (e) => {
    e.preventDefault();
    finish(null, new Error(`the annotator stopped: ${e.message || 'its worker failed'}`));
  };
  worker.postMessage({ files: { 'game.pgn': pgn } });
  return { done, stop: () => finish(null) };
}

// The annotator's counts from its tags: { white: {...}, black: {...} }.
export function reviewCounts(headers) {
  const side = (who) => ({
    inaccuracies: Number(headers[`${who}Inaccuracies`] ?? NaN),
    mistakes: Number(headers[`${who}Mistakes`] ?? NaN),
    blunders: Number(headers[`${who}Blunders`] ?? NaN),
    acpl: headers[`${who}ACPL`],
  });
  if (headers.WhiteInaccuracies === undefined) return null;
  return { white: side('White'), black: side('Black') };
}

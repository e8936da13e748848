// The evaluation graph: White's score after each ply, in an SVG, the
// scores squeezed so that a won game stays inside the frame.

const NS = 'http://www.w3.org/2000/svg';
const WIDTH = 600;
const HEIGHT = 120;

// A score (centipawns, or a mate in n) to -1..1 from White's side.
export function squeeze(ev) {
  if (!ev) return null;
  if (ev.mate !== undefined) return ev.mate > 0 ? 1 : -1;
  return 2 / (1 + Math.exp(-ev.cp / 400)) - 1;
}

function el(name, attrs) {
  const e = document.createElementNS(NS, name);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
  return e;
}

// evals: one entry a ply (position 0 being the start), null where the
// engine said nothing; current: the ply shown on the board; marks: the
// glyph of the move to each ply ($6 inaccuracy, $2 mistake, $4 blunder).
export function drawGraph(svg, evals, current, marks = []) {
  svg.setAttribute('viewBox', `0 0 ${WIDTH} ${HEIGHT}`);
  svg.replaceChildren();
  svg.append(el('rect', { x: 0, y: 0, width: WIDTH, height: HEIGHT, class: 'graph-bg' }));
  svg.append(el('line', { x1: 0, y1: HEIGHT / 2, x2: WIDTH, y2: HEIGHT / 2, class: 'graph-axis' }));
  const n = Math.max(evals.length - 1, 1);
  const x = (i) => (i / n) * WIDTH;
  const y = (v) => HEIGHT / 2 - v * (HEIGHT / 2 - 4);
  const points = [];
  evals.forEach((ev, i) => {
    const v = squeeze(ev);
    if (v !== null) points.push([x(i), y(v), i, ev]);
  });
  if (points.length > 0) {
    const line = points.map(([px, py]) => `${px.toFixed(1)},${py.toFixed(1)}`).join(' ');
    const area = `${points[0][0].toFixed(1)},${HEIGHT / 2} ${line} ${points[points.length - 1][0].toFixed(1)},${HEIGHT / 2}`;
    svg.append(el('polygon', { points: area, class: 'graph-area' }));
    svg.append(el('polyline', { points: line, class: 'graph-line' }));
    for (const [px, py, i, ev] of points) {
      const dot = el('circle', { cx: px, cy: py, r: 2.5, class: 'graph-dot' });
      const title = el('title', {});
      title.textContent = `ply ${i}: ${formatScore(ev)}`;
      dot.append(title);
      svg.append(dot);
    }
  }
  let marked = 0;
  marks.forEach((nag, i) => {
    const kind = { 2: 'mistake', 4: 'blunder', 6: 'inaccuracy' }[nag];
    if (!kind) return;
    const v = squeeze(evals[i]) ?? 0;
    const dot = el('circle', { cx: x(i), cy: y(v), r: nag === 6 ? 3.5 : 5, class: `graph-mark graph-${kind}` });
    const title = el('title', {});
    title.textContent = `ply ${i}: ${kind}`;
    dot.append(title);
    svg.append(dot);
    ++marked;
  });
  svg.dataset.marks = String(marked);
  if (current !== undefined) {
    svg.append(el('line', { x1: x(current), y1: 0, x2: x(current), y2: HEIGHT, class: 'graph-now' }));
  }
  svg.dataset.points = String(points.length);
}

// A score for people: +0.35, -1.20, #3, #-2 (White's side).
export function formatScore(ev) {
  if (!ev) return '';
  if (ev.mate !== undefined) return `#${ev.mate}`;
  const p = ev.cp / 100;
  return `${p > 0 ? '+' : ''}${p.toFixed(2)}`;
}

// Bundles the page into the web build's folder: index.html, page.js and
// page.css, with the libraries from node_modules inside them, so the page
// needs nothing from the network.
//
//   node build.mjs [OUT]    (OUT defaults to ../build-web)
import { build } from 'esbuild';
import { copyFileSync, mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const out = resolve(process.argv[2] || join(here, '..', 'build-web'));
mkdirSync(out, { recursive: true });

await build({
  entryPoints: { page: join(here, 'src', 'main.js') },
  bundle: true,
  format: 'iife',
  target: ['es2020'],
  minify: true,
  sourcemap: true,
  legalComments: 'linked',
  outdir: out,
  logLevel: 'warning',
});
await build({
  entryPoints: { page: join(here, 'src', 'page.css') },
  bundle: true,
  minify: true,
  outdir: out,
  logLevel: 'warning',
});
copyFileSync(join(here, 'index.html'), join(out, 'index.html'));
console.log(`the page is in ${out}`);

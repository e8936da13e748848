#!/usr/bin/env node
// The engine under Node.js, on standard input and output as the native
// program runs: `trevlin` for the console or an interface speaking XBoard
// or UCI, `trevlin bench`, `trevlin --help`.
'use strict';

const path = require('path');
const TrevlinEngine = require('./trevlin-threads.js');

// Everything goes out as the engine writes it, byte for byte.
function output(bytes, fd) {
  (fd === 2 ? process.stderr : process.stdout).write(bytes);
}

// A reader that has gone (a closed pipe) ends the program, as the native
// one ends on SIGPIPE.
process.stdout.on('error', () => process.exit(0));

TrevlinEngine({
  arguments: process.argv.slice(2),
  thisProgram: 'trevlin',
  locateFile: (name) => path.join(__dirname, name),
  trevlin: {output, terminal: Boolean(process.stdin.isTTY), threads: 64},
  onExit: (status) => {
    process.exitCode = status;
  },
}).then((engine) => {
  process.stdin.on('data', (chunk) => engine.input(chunk));
  process.stdin.on('end', () => engine.input(null));
  process.stdin.on('error', () => engine.input(null));
}, (error) => {
  process.stderr.write(`trevlin: cannot start the engine: ${error}\n`);
  process.exit(1);
});

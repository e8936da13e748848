// Run first inside the engine's factory (emscripten's --pre-js): what the
// scripts around the engine (trevlin.js in a browser, cli.js under Node.js)
// share.
//
// They make the engine with TrevlinEngine({trevlin: {...}}), where the
// object holds
//   output(bytes, fd)  called with what the engine writes: a Uint8Array
//                      of one or more whole lines, or the start of a line
//                      (a prompt) once nothing more follows at once; fd 1
//                      for standard output, 2 for standard error
//   terminal           whether the input is a terminal (the console's
//                      prompt and banner), false if left out
//   threads            the most search threads (1 without shared memory)
//   files              { name: text or bytes, ... }: files written into the
//                      program's file system before it starts (a PGN for
//                      `annotate NAME`); none if left out
// and then hand it its input with module.input(bytes): a Uint8Array of
// lines with their line ends, or null for the end of the input.

// Under Node.js the .wasm is a file that the loader reads, unless it finds
// a global fetch, which Node.js 18 and later have: fetch then fails on the
// file's path ("Failed to parse URL").  Inside the factory, fetch is the
// browser's and nothing under Node.js.
var fetch = typeof process == 'object' && typeof process.versions == 'object' &&
    typeof process.versions.node == 'string' ? undefined : globalThis.fetch;

(function () {
  var options = Module['trevlin'];
  if (!options) return;  // a thread's worker: the main thread does the rest

  // Emscripten hands over the output byte by byte; whole lines go on
  // together, and the start of a line as soon as the write that made it is
  // over.
  function collector(fd) {
    var bytes = [];
    var pending = false;
    function flush() {
      pending = false;
      if (bytes.length === 0) return;
      var chunk = new Uint8Array(bytes);
      bytes = [];
      options.output(chunk, fd);
    }
    return function (byte) {
      if (byte === null || byte === undefined) return flush();
      bytes.push(byte);
      if (byte === 10) {
        flush();
      } else if (!pending) {
        pending = true;
        Promise.resolve().then(flush);
      }
    };
  }
  Module['stdout'] = collector(1);
  Module['stderr'] = collector(2);

  var files = options.files;
  if (files) {
    // FS is the file system of the factory this script runs inside.
    Module['preRun'] = [function () {
      for (var name in files) {
        if (Object.prototype.hasOwnProperty.call(files, name)) FS.writeFile(name, files[name]);
      }
    }].concat(Module['preRun'] || []);
  }

  Module['onRuntimeInitialized'] = function () {
    Module['_trevlin_setup'](options.terminal ? 1 : 0, options.threads || 1);
  };

  Module['input'] = function (bytes) {
    if (bytes === null) {
      Module['_trevlin_input'](0, -1);
      return;
    }
    if (bytes.length === 0) return;
    var at = Module['_malloc'](bytes.length);
    if (!at) throw new Error('trevlin: no memory for ' + bytes.length + ' bytes of input');
    // A view made now: the memory may have grown since the last one.
    var memory = Module['wasmMemory'];
    var heap = memory ? new Uint8Array(memory.buffer) : Module['HEAPU8'];
    heap.set(bytes, at);
    Module['_trevlin_input'](at, bytes.length);
    Module['_free'](at);
  };
})();

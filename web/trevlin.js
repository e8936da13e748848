// Trevlin in a Web Worker: the engine speaks its protocols (UCI, XBoard and
// the console's commands) over messages, one line per message both ways.
//
//   const engine = new Worker('trevlin.js');
//   engine.onmessage = (e) => console.log(e.data);
//   engine.postMessage('uci');
//
// On a cross-origin isolated page (served with the headers
// Cross-Origin-Opener-Policy: same-origin and
// Cross-Origin-Embedder-Policy: require-corp) the engine has shared memory
// and runs its search on several threads (trevlin-threads.*; the Threads
// option's maximum is the number of the machine's cores); elsewhere it runs
// on one (trevlin-single.*, Threads at most 1).  Either way the worker
// answers isready, stop and ponderhit while it searches.
//
// The program's arguments come from the script's address, one `arg` each:
// new Worker('trevlin.js?arg=bench&arg=0&arg=4') runs the bench with four
// threads (its lines are the messages), as `trevlin bench 0 4` does.
//
// What the engine writes to its standard error goes to the console; with
// `stderr=message` in the address it comes as messages { stderr: line }.
//
// With `input=files` in the address the program waits for a first message
// { files: { name: text, ... } }, writes those files where it reads them,
// and then starts: new Worker('trevlin.js?input=files&arg=annotate&arg=g.pgn')
// then postMessage({ files: { 'g.pgn': pgn } }) annotates that game, the
// annotated PGN coming as the messages.
'use strict';

(function () {
  var threads = self.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function';
  var name = threads ? 'trevlin-threads' : 'trevlin-single';
  var here = self.location.href;
  var script = new URL(name + '.js', here).href;
  importScripts(script);

  var encoder = new TextEncoder();
  var decoder = new TextDecoder();
  var engine = null;
  var early = [];  // input that came before the engine was ready
  var params = new URL(here).searchParams;
  var errorMessages = params.get('stderr') === 'message';
  var awaitingFiles = params.get('input') === 'files';

  // One message is one line; one with line ends inside is several.
  self.onmessage = function (event) {
    if (awaitingFiles) {
      awaitingFiles = false;
      var files = event.data && typeof event.data === 'object' ? event.data.files : null;
      start(files && typeof files === 'object' ? files : {});
      return;
    }
    var bytes = encoder.encode(String(event.data) + '\n');
    if (engine) engine.input(bytes);
    else early.push(bytes);
  };

  var unfinished = ['', '', ''];  // the start of a line, by descriptor
  function output(bytes, fd) {
    var lines = (unfinished[fd] + decoder.decode(bytes)).split('\n');
    unfinished[fd] = lines.pop();
    for (var i = 0; i < lines.length; ++i) {
      if (fd === 1) self.postMessage(lines[i]);
      else if (errorMessages) self.postMessage({stderr: lines[i]});
      else console.warn('trevlin: ' + lines[i]);
    }
  }

  var cores = Math.max(1, Math.min(64, (self.navigator && navigator.hardwareConcurrency) || 1));
  function start(files) {
    TrevlinEngine({
      arguments: params.getAll('arg'),
      thisProgram: 'trevlin',
      locateFile: function (file) { return new URL(file, here).href; },
      // The threads' workers load the engine's script, not this one.
      mainScriptUrlOrBlob: script,
      trevlin: {output: output, terminal: false, threads: threads ? cores : 1, files: files},
      // After quit the worker ends; later messages go nowhere.  With
      // stderr=message the last one is { exit: status }.
      onExit: function (status) {
        if (errorMessages) self.postMessage({exit: status});
        self.close();
      },
    }).then(function (module) {
      engine = module;
      early.forEach(function (bytes) { engine.input(bytes); });
      early = null;
    }, function (error) {
      // The page sees it as the worker's error event.
      setTimeout(function () { throw error; });
    });
  }
  if (!awaitingFiles) start(null);
})();

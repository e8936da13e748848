// Types of the package's wrapper (index.mjs).

export interface StartOptions {
  /** In a browser: the URL of the worker script trevlin.js (by default beside index.mjs). */
  url?: string | URL;
  /** Under Node.js: the program's arguments, e.g. ['bench']. */
  args?: string[];
}

export interface WaitOptions {
  /** Reject after this many milliseconds without a matching line. */
  timeout?: number;
}

/** A line to wait for: the whole line, a pattern, or a test of the line. */
export type LinePattern = string | RegExp | ((line: string) => boolean);

export declare class Trevlin {
  private constructor();
  /** Starts an engine: a Web Worker in a browser, a child process under Node.js. */
  static start(options?: StartOptions): Promise<Trevlin>;
  /** Sends one line (a command without its line end). */
  send(line: string): void;
  /** Calls the listener with every line the engine writes from now on; returns a function that stops it. */
  onLine(listener: (line: string) => void): () => void;
  /** The first line from now on that matches; rejects if the engine ends first or the timeout passes. */
  waitFor(pattern: LinePattern, options?: WaitOptions): Promise<string>;
  /** Sends a line and resolves with the lines that follow, up to and with the first that matches `until`. */
  request(line: string, until: LinePattern, options?: WaitOptions): Promise<string[]>;
  /** Sends quit and waits until the engine has ended. */
  quit(): Promise<void>;
  /** Ends the engine at once. */
  terminate(): void;
  /** Settles when the engine has ended. */
  readonly ended: Promise<void>;
}

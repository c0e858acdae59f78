// The page interface of the orvik-pexa-web desktop shell, as the pages it
// shows see it: the global __SHELL__ with its commands and events, the
// update's progress event, and the desktop bridge's window messages.
// docs/page-interface.md tells what each command does and every error text.
//
// A global declaration (no import, no export), so that a panel's plain script
// sees __SHELL__ as soon as this file is part of its compilation: list it in
// tsconfig.json's "files", or put
//   /// <reference path="orvik-shell.d.ts" />
// at the top of a script. A misspelt command or key, a missing required key
// or a value of the wrong type then fails to compile.

declare namespace OrvikShell {
  /** Any value that JSON can carry. */
  type Json = string | number | boolean | null | Json[] | { [key: string]: Json };

  /** A command without arguments: send nothing, or an empty object. */
  type NoArguments = Record<string, never>;

  /** Physical pixels (logical pixels times the scale factor). */
  interface Size {
    width: number;
    height: number;
  }

  /** Physical pixels; a web view's position is relative to its window. */
  interface Position {
    x: number;
    y: number;
  }

  interface Monitor {
    /** The monitor's model, when the display names one. */
    name: string | null;
    size: Size;
    position: Position;
    /** A whole number: 1, 2, ... */
    scale_factor: number;
  }

  /** The payload of "orvik://update-progress", sent after every chunk. */
  interface UpdateProgress {
    /** Bytes written to the installer file since orvik_update_begin. */
    received: number;
    /** The `total` that orvik_update_begin announced; 0 when none was. */
    total: number;
    /** Whole percent of `total`, 0 to 100 (never more); -1 when `total` is 0. */
    percent: number;
  }

  /**
   * Every command a page may invoke, by name: what `args` it takes and what
   * its promise fulfils with. A promise rejects with the error text, a string
   * (docs/page-interface.md lists them). Commands answered with `never`
   * always reject. Names not listed here are refused by the shell ("Command
   * <name> not allowed by ACL").
   */
  interface Commands {
    /** Whether spd-say was found; probed once per process. */
    tts_available: { args: NoArguments; answer: boolean };
    /** Speaks at most 400 characters of `text`; `rate` 0.1 to 2.0, 1 normal. */
    tts_speak: {
      args: { text: string; lang?: string | null; rate?: number | null };
      answer: null;
    };
    tts_stop: { args: NoArguments; answer: null };

    /**
     * Starts a new download. `filename` names the installer (its last path
     * part; .AppImage, .deb, .exe or .msi); `total` is its size in bytes, a
     * whole number from 0 up. Answers the path of the new, empty file.
     */
    orvik_update_begin: { args: { filename: string; total?: number | null }; answer: string };
    /** Appends base64 `data`; answers the bytes received since the begin. */
    orvik_update_chunk: { args: { data: string }; answer: number };
    /**
     * Starts the installer and answers its path; the application ends about
     * 0.9 s later. `signature`: the whole text of the installer's .minisig
     * file, needed by builds with a release key and ignored by the others.
     */
    orvik_update_install: { args: { signature?: string | null }; answer: string };

    "app.name": { args: NoArguments; answer: string };
    "app.version": { args: NoArguments; answer: string };
    "app.identifier": { args: NoArguments; answer: string };

    /** What listen() sends; call listen() instead, which also delivers. */
    "event.listen": { args: { event: string; handler: number }; answer: number };
    /** What the function that listen() answers sends. */
    "event.unlisten": { args: { event: string; id: number }; answer: null };
    /** Sends `payload` (null when absent) to every document listening for `event`. */
    "event.emit": { args: { event: string; payload?: Json }; answer: null };

    "image.new": { args: NoArguments; answer: never };
    "image.size": { args: NoArguments; answer: never };
    "menu.new": { args: NoArguments; answer: never };
    "menu.append": { args: NoArguments; answer: never };
    "resources.close": { args: NoArguments; answer: never };
    "tray.new": { args: NoArguments; answer: never };

    /** The web view's data directory, which also holds its caches. */
    "path.data_dir": { args: NoArguments; answer: string };
    "path.cache_dir": { args: NoArguments; answer: string };
    "path.temp_dir": { args: NoArguments; answer: string };

    "webview.size": { args: NoArguments; answer: Size };
    "webview.position": { args: NoArguments; answer: Position };
    "webview.zoom_level": { args: NoArguments; answer: number };
    "webview.toggle_devtools": { args: NoArguments; answer: never };

    "window.title": { args: NoArguments; answer: string };
    "window.inner_size": { args: NoArguments; answer: Size };
    "window.outer_size": { args: NoArguments; answer: Size };
    "window.inner_position": { args: NoArguments; answer: Position };
    "window.outer_position": { args: NoArguments; answer: Position };
    "window.scale_factor": { args: NoArguments; answer: number };
    "window.is_maximized": { args: NoArguments; answer: boolean };
    "window.is_minimized": { args: NoArguments; answer: boolean };
    "window.is_fullscreen": { args: NoArguments; answer: boolean };
    "window.is_focused": { args: NoArguments; answer: boolean };
    "window.is_visible": { args: NoArguments; answer: boolean };
    "window.is_decorated": { args: NoArguments; answer: boolean };
    "window.is_resizable": { args: NoArguments; answer: boolean };
    "window.current_monitor": { args: NoArguments; answer: Monitor | null };
    "window.primary_monitor": { args: NoArguments; answer: Monitor | null };
    "window.available_monitors": { args: NoArguments; answer: Monitor[] };
    "window.toggle_maximize": { args: NoArguments; answer: null };
  }

  type CommandName = keyof Commands;
  type Arguments<C extends CommandName> = Commands[C]["args"];
  type Answer<C extends CommandName> = Commands[C]["answer"];
  /** `args` may be left out where every key of it is optional. */
  type ArgumentList<C extends CommandName> =
    {} extends Arguments<C> ? [args?: Arguments<C>] : [args: Arguments<C>];

  /**
   * The events a page may listen for, by name, with their payloads. A page
   * that sends events of its own with "event.emit" adds them here:
   *   declare namespace OrvikShell { interface Events { "panel-ping": number[] } }
   * (inside `declare global { ... }` in a module).
   */
  interface Events {
    "orvik://update-progress": UpdateProgress;
  }

  type EventName = Extract<keyof Events, string>;

  /** What a listen() handler is called with. */
  interface ShellEvent<E extends EventName> {
    event: E;
    /** The subscription's number, as the shell gave it. */
    id: number;
    payload: Events[E];
  }

  /** Ends the subscription; fulfils with null. */
  type Unlisten = () => Promise<null>;

  interface Shell {
    /**
     * Sends one command. Fulfils with its answer; rejects with the error
     * text (a string), or with the TypeError of arguments that JSON.stringify
     * cannot write (a cycle, a BigInt).
     */
    invoke<C extends CommandName>(command: C, ...args: ArgumentList<C>): Promise<Answer<C>>;
    /**
     * Calls `handler` for every `event` the shell sends to this document,
     * from the moment the promise fulfils until the document is left or the
     * answered function is called. Top-level documents only: in a frame the
     * promise rejects.
     */
    listen<E extends EventName>(event: E, handler: (event: ShellEvent<E>) => void): Promise<Unlisten>;
  }

  /** What a panel posts to its parent window for the desktop bridge. */
  type BridgeRequest =
    | { type: "orvik.tts.speak"; text: string; lang?: string; rate?: number }
    | { type: "orvik.tts.stop" }
    | { type: "orvik.tts.ping" };

  /** The bridge's answer to a ping, when native speech is available. */
  interface BridgeReply {
    type: "orvik.tts.pong";
  }
}

/** The shell's page interface, in every frame of every page it shows. */
declare const __SHELL__: OrvikShell.Shell;

interface Window {
  readonly __SHELL__: OrvikShell.Shell;
  /** Set by the desktop bridge in the top-level document. */
  __ORVIK_DESKTOP__?: boolean;
  __ORVIK_DESKTOP_BRIDGE_INSTALLED__?: boolean;
}

// A small stand-in for a browser window: enough for the bridge to install,
// receive window messages, post its pong and call __SHELL__.invoke.
import vm from 'node:vm';
import { execFileSync } from 'node:child_process';

export const DOMAIN = process.env.ORVIK_PRODUCT_DOMAIN;
export const SCRIPT = execFileSync(process.env.ORVIK_BRIDGE_PRINTER, { encoding: 'utf8' });

// A frame that can receive the pong. Messages and arguments are copied
// across, as the browser and the shell interface do, into plain objects of
// this realm.
export function makeFrame(name) {
  const posted = [];
  return { name, posted, postMessage(message, targetOrigin) { posted.push({ message: structuredClone(message), targetOrigin }); } };
}

// shell: how __SHELL__ answers "tts_available":
//   true/false/other value (fulfils with it), 'reject', 'pending' (settled
//   later with resolveProbe), 'missing' (no __SHELL__), 'throws' (invoke
//   throws), 'not-a-promise' (invoke answers a plain value).
export function makeWindow({ origin = `https://panel.${DOMAIN}`, shell = true } = {}) {
  const listeners = [];
  const calls = [];
  const self = makeFrame('window');
  let resolveProbe = null;
  const win = {
    location: { origin },
    URL,
    addEventListener(type, listener) { listeners.push({ type, listener }); },
    postMessage: self.postMessage,
  };
  win.window = win;
  if (shell !== 'missing') {
    win.__SHELL__ = {
      invoke(cmd, args) {
        calls.push({ cmd, args: structuredClone(args) });
        if (cmd !== 'tts_available') return Promise.resolve(null);
        if (shell === 'throws') throw new Error('broken');
        if (shell === 'not-a-promise') return true;
        if (shell === 'reject') return Promise.reject('Command tts_available not allowed by ACL');
        if (shell === 'pending') return new Promise((resolve) => { resolveProbe = resolve; });
        return Promise.resolve(shell);
      },
    };
  }
  const context = vm.createContext(win);
  return {
    win,
    calls,
    posted: self.posted,
    listeners,
    install() { vm.runInContext(SCRIPT, context); },
    resolveProbe(value) { resolveProbe(value); },
    // Delivers one message event to every listener, as the window would.
    dispatch(data, { from = origin, source = null } = {}) {
      for (const { type, listener } of listeners) {
        if (type === 'message') listener({ data, origin: from, source });
      }
    },
  };
}

// Lets every pending promise reaction run.
export function settle() {
  return new Promise((resolve) => setImmediate(resolve));
}

// Publishes __SHELL__ in every frame before the page's own scripts run.
// Requests go out as fetch() POSTs to the shell's request scheme; the engine
// sets their Origin header to this frame's own origin, which is what the
// access policy judges. Nothing this script sends is trusted for that.
(function () {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__SHELL__')) return;

  // Taken now, so that page code which later replaces these changes nothing here.
  const fetchRequest = window.fetch.bind(window);
  const parseJson = JSON.parse;
  const toJson = JSON.stringify;
  const isView = ArrayBuffer.isView;
  const encode = encodeURIComponent;
  const responseText = Response.prototype.text;
  const call = Function.prototype.call.bind(Function.prototype.call);
  const MapCtor = Map;
  const endpoint = '@IPC_ENDPOINT@';

  function isBytes(value) {
    return value instanceof ArrayBuffer || isView(value);
  }

  // One async function a call: its awaits take the engine's own promise
  // steps, with no promise returned from a reaction to be adopted in turn, and
  // never look up a `then` that page code may have replaced. The answer
  // settles to its JSON value, and rejects the call when the shell refused it.
  async function invoke(command, args) {
    let address;
    let init;
    if (isBytes(args)) {
      address = endpoint + 'bytes?' + encode(String(command));
      init = { method: 'POST', body: args };
    } else {
      const text = args === undefined ? '{}' : toJson(args);
      address = endpoint + 'json?' + encode(String(command));
      // A text body goes as text/plain;charset=UTF-8, which keeps the
      // request simple (no preflight) without a header list to build.
      init = { method: 'POST', body: text === undefined ? 'null' : text };
    }
    let response;
    try {
      response = await fetchRequest(address, init);
    } catch (error) {
      throw 'IPC request failed: ' + String(error && error.message);
    }
    const body = await call(responseText, response);
    let value;
    try {
      value = parseJson(body);
    } catch (e) {
      throw 'IPC answer is not JSON';
    }
    if (response.ok) return value;
    throw value;
  }

  // Handlers by the number this document gave them; the shell names that
  // number when it delivers, so an event that arrives before listen() settles
  // still finds its handler.
  const handlers = new MapCtor();
  let nextHandler = 1;

  async function listen(event, handler) {
    if (typeof handler !== 'function') throw 'listen needs a handler function';
    // Events are delivered to the top-level document only.
    if (window.top !== window) throw 'listen is only available in the top-level document';
    const number = nextHandler++;
    handlers.set(number, handler);
    let id;
    try {
      id = await invoke('event.listen', { event: event, handler: number });
    } catch (error) {
      handlers.delete(number);
      throw error;
    }
    return function unlisten() {
      handlers.delete(number);
      return invoke('event.unlisten', { event: event, id: id });
    };
  }

  function deliver(number, message) {
    const handler = handlers.get(number);
    if (handler === undefined) return;
    try {
      handler(message);
    } catch (e) {
      // One failing handler must not keep the event from the others.
      setTimeout(function () { throw e; }, 0);
    }
  }

  const shell = Object.freeze({
    invoke: invoke,
    listen: listen,
  });
  Object.defineProperty(window, '__SHELL__', {
    value: shell, writable: false, configurable: false, enumerable: false,
  });
  Object.defineProperty(window, '__SHELL_DELIVER__', {
    value: Object.freeze(deliver), writable: false, configurable: false, enumerable: false,
  });
})();

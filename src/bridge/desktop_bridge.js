// Desktop bridge: answers the panel's orvik.tts.* window messages with the
// shell's native speech. Runs once per document, in the top frame, before any
// script of the page.
(function () {
  'use strict';

  if (window.__ORVIK_DESKTOP_BRIDGE_INSTALLED__) return;
  window.__ORVIK_DESKTOP_BRIDGE_INSTALLED__ = true;
  window.__ORVIK_DESKTOP__ = true;

  // Written in when the program is built.
  var PRODUCT_DOMAIN = '@PRODUCT_DOMAIN@';
  var MAX_TEXT = 400;
  var DEFAULT_LANG = 'fa-IR';
  var DEFAULT_RATE = 1.0;
  var PREFIX = 'orvik.tts.';

  // Taken before any page script runs, so a page that replaces these globals
  // cannot change how the bridge settles its promises or parses origins.
  var NativePromise = Promise;
  var NativeURL = URL;

  var nativeTtsProbed = false;
  var nativeTtsAvailable = false;

  function invoke(cmd, args) {
    try {
      var shell = window.__SHELL__;
      if (shell && shell.invoke) return shell.invoke(cmd, args);
    } catch (e) {
      // A missing or broken shell interface means no native speech.
    }
    return null;
  }

  // Only the document itself, pages of the product's domains and local
  // development servers may drive native speech; any other frame's message
  // is dropped before it can start a probe or reach the shell.
  function isTrustedOrigin(origin) {
    if (origin === window.location.origin) return true;
    var host;
    try {
      host = new NativeURL(origin).hostname;
    } catch (e) {
      return false;
    }
    var suffix = '.' + PRODUCT_DOMAIN;
    return host === PRODUCT_DOMAIN ||
        host.slice(-suffix.length) === suffix ||
        host === 'localhost' || host === '127.0.0.1';
  }

  function probeNativeTts() {
    if (nativeTtsProbed) return NativePromise.resolve(nativeTtsAvailable);
    nativeTtsProbed = true;
    var pending = invoke('tts_available', {});
    if (!pending || typeof pending !== 'object' || typeof pending.then !== 'function') {
      nativeTtsAvailable = false;
      return NativePromise.resolve(false);
    }
    return NativePromise.resolve(pending).then(
        function (available) {
          nativeTtsAvailable = !!available;
          return nativeTtsAvailable;
        },
        function () {
          nativeTtsAvailable = false;
          return false;
        });
  }

  // The first MAX_TEXT UTF-16 code units, without splitting a surrogate pair:
  // half a pair is not text and cannot travel through JSON to the shell.
  function cutText(text) {
    var cut = text.slice(0, MAX_TEXT);
    if (text.length > MAX_TEXT) {
      var last = cut.charCodeAt(cut.length - 1);
      var next = text.charCodeAt(MAX_TEXT);
      if (last >= 0xd800 && last <= 0xdbff && next >= 0xdc00 && next <= 0xdfff) {
        cut = cut.slice(0, -1);
      }
    }
    return cut.trim();
  }

  function speak(data) {
    var text = typeof data.text === 'string' ? cutText(data.text) : '';
    if (!text) return;
    var lang = typeof data.lang === 'string' ? data.lang : DEFAULT_LANG;
    var rate = typeof data.rate === 'number' && data.rate > 0 && data.rate <= 2 ?
        data.rate : DEFAULT_RATE;
    probeNativeTts().then(function (available) {
      if (available) invoke('tts_speak', {text: text, lang: lang, rate: rate});
    });
  }

  function stop() {
    if (nativeTtsAvailable) invoke('tts_stop', {});
  }

  function ping(ev) {
    var target = ev.source || window;
    var targetOrigin = ev.origin === 'null' ? '*' : ev.origin;
    probeNativeTts().then(function (available) {
      if (!available) return;
      try {
        target.postMessage({type: 'orvik.tts.pong'}, targetOrigin);
      } catch (e) {
        // The pinging frame may be gone or have navigated; nothing to tell.
      }
    });
  }

  window.addEventListener('message', function (ev) {
    var data = ev.data;
    if (!data || typeof data.type !== 'string' || data.type.slice(0, PREFIX.length) !== PREFIX) {
      return;
    }
    if (!isTrustedOrigin(ev.origin)) return;
    switch (data.type) {
      case 'orvik.tts.speak':
        speak(data);
        break;
      case 'orvik.tts.stop':
        stop();
        break;
      case 'orvik.tts.ping':
        ping(ev);
        break;
      default:
        // Our own pong comes back here, as does anything newer than this bridge.
        break;
    }
  });
})();

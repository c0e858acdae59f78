// Reports what one of the shell's own pages shows and what __SHELL__ answers
// it, to the test servers' /report over plain http on 127.0.0.1, which stays
// up while the panel's https server is stopped or sends a bad certificate.
(function () {
  'use strict';
  if (location.protocol !== 'shell-error:') return;
  const settle = function (promise) {
    return promise.then(function (value) { return {ok: value}; },
                        function (error) { return {err: String(error)}; });
  };
  addEventListener('load', async function () {
    const root = document.documentElement;
    const button = document.querySelector('button');
    const box = button && button.getBoundingClientRect();
    const report = {
      shellPage: location.href,
      origin: window.origin,
      lang: root.lang,
      dir: root.dir,
      heading: (document.querySelector('h1') || {}).textContent,
      text: document.body.innerText,
      controls: Array.from(document.querySelectorAll(
          'a, button, input, select, textarea, form, iframe, object, embed'))
          .map(function (e) { return e.tagName.toLowerCase() + ':' + e.textContent; }),
      focused: document.activeElement === button,
      button: box && {x: box.x, y: box.y, width: box.width, height: box.height},
      dark: matchMedia('(prefers-color-scheme: dark)').matches,
      invoke: {
        tts_available: await settle(__SHELL__.invoke('tts_available', {})),
        tts_speak: await settle(__SHELL__.invoke('tts_speak', {text: 'probe'})),
        orvik_update_begin: await settle(__SHELL__.invoke('orvik_update_begin',
                                                          {filename: 'x.AppImage', total: 1})),
        'app.name': await settle(__SHELL__.invoke('app.name')),
        listen: await settle(__SHELL__.listen('orvik://update-progress', function () {})
                                 .then(function () { return 'listening'; })),
      },
    };
    fetch('http://127.0.0.1/report', {method: 'POST', body: JSON.stringify(report)});
  });
})();

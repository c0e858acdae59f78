// Fills the page from its own address, whose query the shell wrote: every
// text goes in as text, never as markup, so an address that holds markup
// shows as the characters it is.
(function () {
  'use strict';
  const query = new URLSearchParams(location.search);
  const text = function (name) {
    return query.get(name) || '';
  };
  const root = document.documentElement;
  root.lang = text('lang');
  root.dir = text('dir') === 'rtl' ? 'rtl' : 'ltr';
  document.title = text('title');
  document.getElementById('title').textContent = text('title');
  document.getElementById('sentence').textContent = text('sentence');
  const address = text('address');
  document.getElementById('address').textContent = address;

  const retry = document.getElementById('retry');
  retry.textContent = text('button');
  retry.addEventListener('click', function () {
    // Only ever to a web address, whatever else a query might hold.
    let target;
    try {
      target = new URL(text('target'));
    } catch (e) {
      return;
    }
    if (target.protocol !== 'https:' && target.protocol !== 'http:') return;
    location.assign(target.href);
  });
  retry.focus();
})();

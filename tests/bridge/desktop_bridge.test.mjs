import { test } from 'node:test';
import assert from 'node:assert/strict';

import { DOMAIN, SCRIPT, makeFrame, makeWindow, settle } from './fake_window.mjs';

const PANEL = `https://panel.${DOMAIN}`;

function installed(options) {
  const page = makeWindow(options);
  page.install();
  return page;
}

function speakCalls(page) {
  return page.calls.filter((c) => c.cmd === 'tts_speak').map((c) => c.args);
}

test('the product domain is written in when the program is built', () => {
  assert.ok(DOMAIN);
  assert.ok(SCRIPT.includes(`'${DOMAIN}'`));
  assert.ok(!SCRIPT.includes('@PRODUCT_DOMAIN@'));
});

test('installs once per document and marks the desktop shell', () => {
  const page = installed();
  page.install();
  assert.equal(page.win.__ORVIK_DESKTOP_BRIDGE_INSTALLED__, true);
  assert.equal(page.win.__ORVIK_DESKTOP__, true);
  assert.equal(page.listeners.length, 1);

  const guarded = makeWindow();
  guarded.win.__ORVIK_DESKTOP_BRIDGE_INSTALLED__ = 1;
  guarded.install();
  assert.equal(guarded.listeners.length, 0);
  assert.equal(guarded.win.__ORVIK_DESKTOP__, undefined);
});

test('a ping gets one pong at the pinging frame, the probe runs once', async () => {
  const page = installed();
  const frame = makeFrame('panel');
  page.dispatch({ type: 'orvik.tts.ping' }, { source: frame });
  await settle();
  assert.deepEqual(frame.posted, [{ message: { type: 'orvik.tts.pong' }, targetOrigin: PANEL }]);

  // No source: the pong goes to the window itself.
  page.dispatch({ type: 'orvik.tts.ping' });
  await settle();
  assert.deepEqual(page.posted, [{ message: { type: 'orvik.tts.pong' }, targetOrigin: PANEL }]);
  assert.deepEqual(page.calls, [{ cmd: 'tts_available', args: {} }]);
});

test('an embedded frame of an admitted origin gets the pong in its own window', async () => {
  const page = installed();
  const frame = makeFrame('embedded');
  const from = `https://widgets.${DOMAIN}:8443`;
  page.dispatch({ type: 'orvik.tts.ping' }, { from, source: frame });
  await settle();
  assert.deepEqual(frame.posted, [{ message: { type: 'orvik.tts.pong' }, targetOrigin: from }]);
  assert.deepEqual(page.posted, []);
});

test('while the probe is pending, pings, speaks and stops are not served', async () => {
  const page = installed({ shell: 'pending' });
  const frame = makeFrame('panel');
  page.dispatch({ type: 'orvik.tts.ping' }, { source: frame });
  page.dispatch({ type: 'orvik.tts.ping' }, { source: frame });
  page.dispatch({ type: 'orvik.tts.speak', text: 'dropped' });
  page.dispatch({ type: 'orvik.tts.stop' });
  await settle();
  assert.deepEqual(frame.posted, []);

  page.resolveProbe(true);
  await settle();
  assert.equal(frame.posted.length, 1, 'only the ping that started the probe is answered');
  assert.deepEqual(page.calls.map((c) => c.cmd), ['tts_available']);

  page.dispatch({ type: 'orvik.tts.ping' }, { source: frame });
  await settle();
  assert.equal(frame.posted.length, 2, 'a ping after the answer is answered at once');
});

test('the speak that starts the probe is spoken once it answers', async () => {
  const page = installed({ shell: 'pending' });
  page.dispatch({ type: 'orvik.tts.speak', text: 'first' });
  page.resolveProbe(true);
  await settle();
  assert.deepEqual(speakCalls(page), [{ text: 'first', lang: 'fa-IR', rate: 1 }]);
});

test('without native speech nothing is answered or sent, and the probe is not repeated', async (t) => {
  const answers = [false, 0, '', null, 'reject', 'missing', 'throws', 'not-a-promise'];
  for (const shell of answers) {
    await t.test(String(shell), async () => {
      const page = installed({ shell });
      const frame = makeFrame('panel');
      page.dispatch({ type: 'orvik.tts.ping' }, { source: frame });
      await settle();
      page.dispatch({ type: 'orvik.tts.ping' }, { source: frame });
      page.dispatch({ type: 'orvik.tts.speak', text: 'hello' });
      page.dispatch({ type: 'orvik.tts.stop' });
      await settle();
      assert.deepEqual(frame.posted, []);
      assert.deepEqual(page.posted, []);
      const expectedCalls = shell === 'missing' ? [] : ['tts_available'];
      assert.deepEqual(page.calls.map((c) => c.cmd), expectedCalls);
    });
  }
});

test('a truthy probe answer counts as available', async () => {
  for (const shell of [true, 1, 'yes', {}]) {
    const page = installed({ shell });
    page.dispatch({ type: 'orvik.tts.ping' });
    await settle();
    assert.equal(page.posted.length, 1, String(shell));
  }
});

test('speak sends the cut and trimmed text, the language and the rate', async (t) => {
  const a = (n) => 'a'.repeat(n);
  const cases = [
    [{ text: 'hello' }, { text: 'hello', lang: 'fa-IR', rate: 1 }],
    [{ text: '  hi \n', lang: 'en-US', rate: 1.5 }, { text: 'hi', lang: 'en-US', rate: 1.5 }],
    [{ text: a(500) }, { text: a(400), lang: 'fa-IR', rate: 1 }],
    [{ text: ' ' + a(389) + ' '.repeat(20) + 'tail' }, { text: a(389), lang: 'fa-IR', rate: 1 }],
    // 400 code units: an astral character counts twice, and a pair is never split.
    [{ text: '😀'.repeat(250) }, { text: '😀'.repeat(200), lang: 'fa-IR', rate: 1 }],
    [{ text: a(399) + '😀' }, { text: a(399), lang: 'fa-IR', rate: 1 }],
    [{ text: a(398) + '😀' }, { text: a(398) + '😀', lang: 'fa-IR', rate: 1 }],
    [{ text: 'x', lang: 5 }, { text: 'x', lang: 'fa-IR', rate: 1 }],
    [{ text: 'x', lang: '' }, { text: 'x', lang: '', rate: 1 }],
    [{ text: 'x', lang: null }, { text: 'x', lang: 'fa-IR', rate: 1 }],
    [{ text: 'x', rate: 2 }, { text: 'x', lang: 'fa-IR', rate: 2 }],
    [{ text: 'x', rate: 0.05 }, { text: 'x', lang: 'fa-IR', rate: 0.05 }],
    ...[2.5, 0, -1, '1.5', NaN, Infinity, -Infinity, null, true].map((rate) => [
      { text: 'x', rate },
      { text: 'x', lang: 'fa-IR', rate: 1 },
    ]),
  ];
  for (const [message, sent] of cases) {
    await t.test(JSON.stringify(message).slice(0, 60), async () => {
      const page = installed();
      page.dispatch({ type: 'orvik.tts.speak', ...message });
      await settle();
      assert.deepEqual(speakCalls(page), [sent]);
    });
  }
});

test('speak with no text to say does nothing and starts no probe', async () => {
  for (const text of [undefined, 42, '', ' \n\t\u00a0\ufeff\u3000', ' '.repeat(400) + 'late']) {
    const page = installed();
    page.dispatch({ type: 'orvik.tts.speak', text });
    await settle();
    assert.deepEqual(page.calls, [], JSON.stringify(text));
    // The probe is still fresh: a ping now runs it.
    page.dispatch({ type: 'orvik.tts.ping' });
    await settle();
    assert.equal(page.posted.length, 1);
  }
});

test('stop is sent only once native speech is known to be available', async () => {
  const page = installed();
  page.dispatch({ type: 'orvik.tts.stop' });
  await settle();
  assert.deepEqual(page.calls, [], 'a stop before any probe does nothing and starts none');
  page.dispatch({ type: 'orvik.tts.ping' });
  await settle();
  page.dispatch({ type: 'orvik.tts.stop', extra: 1 });
  await settle();
  assert.deepEqual(page.calls, [
    { cmd: 'tts_available', args: {} },
    { cmd: 'tts_stop', args: {} },
  ]);
});

test('origins: the document, the product domain and local hosts are served', async (t) => {
  const served = [
    PANEL,
    `https://${DOMAIN}`,
    `http://a.b.${DOMAIN}:8080`,
    `wss://ws.${DOMAIN}`,
    `https://.${DOMAIN}`,  // a dot and the domain: the suffix rule holds
    'http://localhost:3000',
    'https://localhost',
    'http://127.0.0.1:1',
  ];
  const ignored = [
    'https://evil.example',
    `https://${DOMAIN}.evil.example`,
    `https://x${DOMAIN}`,
    'https://localhost.evil.example',
    'https://127.0.0.1.evil.example',
    'http://[::1]:3000',
    'http://127.0.0.2',
    'null',
    '',
    'not a url',
  ];
  for (const from of [...served, ...ignored]) {
    await t.test(String(from), async () => {
      const page = installed({ origin: 'https://panel.other.example' });
      const frame = makeFrame('sender');
      page.dispatch({ type: 'orvik.tts.ping' }, { from, source: frame });
      await settle();
      page.dispatch({ type: 'orvik.tts.speak', text: 'hi' }, { from, source: frame });
      await settle();
      const expected = served.includes(from);
      assert.equal(frame.posted.length, expected ? 1 : 0);
      assert.equal(speakCalls(page).length, expected ? 1 : 0);
      if (!expected) assert.deepEqual(page.calls, [], 'an ignored message starts no probe');
    });
  }
});

test('a document whose origin is "null" serves "null" senders with target "*"', async () => {
  const page = installed({ origin: 'null' });
  const frame = makeFrame('sandboxed');
  page.dispatch({ type: 'orvik.tts.ping' }, { from: 'null', source: frame });
  await settle();
  assert.deepEqual(frame.posted, [{ message: { type: 'orvik.tts.pong' }, targetOrigin: '*' }]);
});

test('malformed and foreign messages are ignored without touching the probe', async () => {
  const page = installed();
  const messages = [
    null,
    undefined,
    0,
    'orvik.tts.ping',
    { type: 5 },
    {},
    { type: 'ORVIK.TTS.PING' },
    { type: 'Orvik.tts.speak', text: 'x' },
    { type: 'orvik.tts' },
    { type: 'orvik.ttsping' },
    { type: 'orvik.tts.ping ' },
    { type: 'orvik.tts.pong' },
    { type: 'orvik.tts.pause' },
    { type: 'xorvik.tts.ping' },
  ];
  for (const data of messages) page.dispatch(data);
  await settle();
  assert.deepEqual(page.calls, []);
  assert.deepEqual(page.posted, []);
});

test('a pong that cannot be posted is swallowed', async () => {
  let unhandled = 0;
  const count = () => { unhandled += 1; };
  process.on('unhandledRejection', count);
  try {
    const page = installed();
    const gone = { postMessage() { throw new Error('detached frame'); } };
    page.dispatch({ type: 'orvik.tts.ping' }, { source: gone });
    await settle();
    await settle();
    assert.equal(unhandled, 0);
  } finally {
    process.off('unhandledRejection', count);
  }
});

test('page code cannot reach the bridge state', () => {
  const page = installed();
  const names = Object.keys(page.win);
  for (const hidden of ['nativeTtsProbed', 'nativeTtsAvailable', 'MAX_TEXT', 'invoke', 'probeNativeTts']) {
    assert.ok(!names.includes(hidden), hidden);
  }
});

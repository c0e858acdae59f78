// Streams a new installer from this page's server into the desktop shell,
// shows its progress, then has the shell start it. The shell ends itself
// about a second after the installer has started.
//
// To use it, copy index.html and this file beside your update page and set
// INSTALLER_URL. A build of the shell with a release key
// (ORVIK_UPDATE_PUBLIC_KEY) starts only signed installers: serve the
// installer's minisign signature beside it, under its name with ".minisig"
// added. A build without a key ignores the signature, so one page serves
// both kinds of build. docs/page-interface.md describes every command used
// here.
(function () {
  'use strict';

  // The installer, relative to this page. The last part of its path names it
  // to the shell, and its ending says how the shell starts it: .AppImage is
  // run, .deb is opened with the desktop's package installer, .exe and .msi
  // are run with /S /UPDATE /R.
  const INSTALLER_URL = 'downloads/orvik-pexa-web-2.0.AppImage';
  // Installer bytes per orvik_update_chunk, about 1.4 MB of base64 a request.
  const CHUNK_BYTES = 1024 * 1024;

  const progress = /** @type {HTMLProgressElement} */ (document.getElementById('progress'));
  const status = /** @type {HTMLElement} */ (document.getElementById('status'));
  const button = /** @type {HTMLButtonElement} */ (document.getElementById('update'));

  /** @param {string} text */
  function show(text) {
    status.textContent = text;
  }

  /** @param {unknown} error */
  function reason(error) {
    // The shell rejects with its error text, a plain string.
    if (typeof error === 'string') return error;
    return error instanceof Error ? error.message : String(error);
  }

  /** @param {Uint8Array} bytes */
  function toBase64(bytes) {
    let text = '';
    // A character per byte, 32 KiB at a time: each piece is spread into one call.
    for (let at = 0; at < bytes.length; at += 0x8000) {
      text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
    }
    return btoa(text);
  }

  /** @param {string} url */
  function installerName(url) {
    const path = new URL(url, location.href).pathname;
    return decodeURIComponent(path.slice(path.lastIndexOf('/') + 1));
  }

  // The size the server announced; none when the body comes compressed, as
  // the length is then that of the compressed bytes.
  /** @param {Response} response */
  function announcedSize(response) {
    const length = Number(response.headers.get('Content-Length'));
    const encoding = response.headers.get('Content-Encoding');
    const plain = encoding === null || encoding === 'identity';
    return plain && Number.isSafeInteger(length) && length > 0 ? length : null;
  }

  // The whole text of the installer's .minisig file; null when the server
  // has none, which only a build without a release key accepts.
  /** @param {string} url */
  async function signatureOf(url) {
    const response = await fetch(url + '.minisig', {cache: 'no-store'});
    if (response.status === 404) return null;
    if (!response.ok) {
      throw new Error('the signature could not be downloaded (HTTP ' + response.status + ')');
    }
    return response.text();
  }

  /** @param {Uint8Array} bytes */
  function sendChunk(bytes) {
    return __SHELL__.invoke('orvik_update_chunk', {data: toBase64(bytes)});
  }

  // Hands the body to the shell as it arrives, in chunks of CHUNK_BYTES,
  // each one after the shell has written the one before.
  /** @param {ReadableStream<Uint8Array>} body */
  async function streamInto(body) {
    const reader = body.getReader();
    const chunk = new Uint8Array(CHUNK_BYTES);
    let filled = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      for (let at = 0; at < value.length;) {
        const taken = Math.min(value.length - at, CHUNK_BYTES - filled);
        chunk.set(value.subarray(at, at + taken), filled);
        filled += taken;
        at += taken;
        if (filled === CHUNK_BYTES) {
          await sendChunk(chunk);
          filled = 0;
        }
      }
    }
    if (filled > 0) await sendChunk(chunk.subarray(0, filled));
  }

  /** @param {OrvikShell.ShellEvent<'orvik://update-progress'>} event */
  function showProgress(event) {
    const {received, percent} = event.payload;
    if (percent < 0) {
      // No size was announced: a moving bar and the bytes so far.
      progress.removeAttribute('value');
      show('Downloading… ' + (received / 1e6).toFixed(1) + ' MB');
    } else {
      progress.value = percent;
      show('Downloading… ' + percent + ' %');
    }
  }

  if (typeof __SHELL__ === 'undefined') {
    show('Open this page in the desktop application to update it.');
    button.disabled = true;
    return;
  }
  // The shell sends a progress event after every chunk it has written, before
  // the chunk's own answer.
  const listening = __SHELL__.listen('orvik://update-progress', showProgress);
  // Refused, for one, on a page of an origin that may not use the shell.
  listening.catch((error) => {
    show('Updates are not available on this page: ' + reason(error));
    button.disabled = true;
  });

  async function update() {
    button.disabled = true;
    progress.value = 0;
    show('Downloading…');
    try {
      await listening;
      const signature = await signatureOf(INSTALLER_URL);
      const response = await fetch(INSTALLER_URL, {cache: 'no-store'});
      if (!response.ok || response.body === null) {
        throw new Error('the installer could not be downloaded (HTTP ' + response.status + ')');
      }
      await __SHELL__.invoke('orvik_update_begin',
                             {filename: installerName(INSTALLER_URL), total: announcedSize(response)});
      await streamInto(response.body);
      show('Starting the installer…');
      // The shell checks the size (and in a build with a release key the
      // signature) before it starts anything.
      await __SHELL__.invoke('orvik_update_install', signature === null ? {} : {signature});
      show('The installer has started. The application closes now.');
    } catch (error) {
      show('The update failed: ' + reason(error));
      button.textContent = 'Try again';
      button.disabled = false;
    }
  }

  button.addEventListener('click', update);
})();

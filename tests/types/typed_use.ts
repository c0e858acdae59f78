// A panel's plain script (no import, no export) that uses the page interface
// as docs/page-interface.md describes it. It must compile in strict mode, and
// each @ts-expect-error line must not; misuse.ts holds many more misuses,
// each with the one error it must give.

// Answers are typed by the command: the types below are exact, not merely
// assignable.
type Exactly<A, B> =
  (<T>() => T extends A ? 1 : 2) extends <T>() => T extends B ? 1 : 2 ? true : false;
function exactly<A, B>(check: Exactly<A, B>): void {
  void check;
}

async function speak(text: string): Promise<void> {
  const available = await __SHELL__.invoke("tts_available");
  exactly<typeof available, boolean>(true);
  if (!available) return;
  await __SHELL__.invoke("tts_speak", { text, lang: "fa-IR", rate: 1.25 });
  await __SHELL__.invoke("tts_speak", { text, lang: null, rate: null });
  const stopped = await __SHELL__.invoke("tts_stop", {});
  exactly<typeof stopped, null>(true);
  // @ts-expect-error: a rate is a number, also for the bridge's messages
  await __SHELL__.invoke("tts_speak", { text, rate: "1.25" });
}

async function update(installer: Uint8Array, signature: string | null): Promise<string> {
  const progress: OrvikShell.UpdateProgress[] = [];
  const unlisten = await __SHELL__.listen("orvik://update-progress", (event) => {
    exactly<typeof event.event, "orvik://update-progress">(true);
    exactly<typeof event.id, number>(true);
    progress.push(event.payload);
  });
  const path = await __SHELL__.invoke("orvik_update_begin", {
    filename: "orvik-pexa-web-2.0.AppImage",
    total: installer.length,
  });
  exactly<typeof path, string>(true);
  await __SHELL__.invoke("orvik_update_begin", { filename: "setup.deb", total: null });
  await __SHELL__.invoke("orvik_update_begin", { filename: "setup.deb" });
  const received = await __SHELL__.invoke("orvik_update_chunk", {
    data: btoa(String.fromCharCode(...installer)),
  });
  exactly<typeof received, number>(true);
  // @ts-expect-error: chunks are base64 text, never raw bytes
  await __SHELL__.invoke("orvik_update_chunk", { data: installer });
  const started = await __SHELL__.invoke(
    "orvik_update_install",
    signature === null ? {} : { signature },
  );
  await __SHELL__.invoke("orvik_update_install");
  const ended = await unlisten();
  exactly<typeof ended, null>(true);
  return started;
}

async function identity(): Promise<string> {
  const [name, version, size, monitors] = await Promise.all([
    __SHELL__.invoke("app.name"),
    window.__SHELL__.invoke("app.version"),
    __SHELL__.invoke("window.inner_size"),
    __SHELL__.invoke("window.available_monitors"),
  ]);
  exactly<typeof size, OrvikShell.Size>(true);
  const first = monitors[0];
  const scale = first === undefined ? 1 : first.scale_factor;
  const monitor = await __SHELL__.invoke("window.current_monitor");
  // @ts-expect-error: there may be no monitor to name
  const model: string = monitor.name;
  void model;
  // @ts-expect-error: changing the window is refused to pages
  await __SHELL__.invoke("window.set_title", { title: name });
  return `${name} ${version} ${size.width * scale}`;
}

// An event of the page's own, declared for listen() and sent with event.emit.
declare namespace OrvikShell {
  interface Events {
    "panel-ping": { count: number };
  }
}

async function ping(): Promise<void> {
  const stop = await __SHELL__.listen("panel-ping", (event) => {
    exactly<typeof event.payload.count, number>(true);
  });
  await __SHELL__.invoke("event.emit", { event: "panel-ping", payload: { count: 1 } });
  await stop();
}

// The desktop bridge's protocol, for a panel that also runs in other shells:
// it speaks once the bridge has answered its ping.
function askForSpeech(text: string): void {
  const speak: OrvikShell.BridgeRequest = { type: "orvik.tts.speak", text, lang: "fa-IR" };
  window.addEventListener("message", (event: MessageEvent) => {
    const reply = event.data as OrvikShell.BridgeReply | null;
    if (reply !== null && reply.type === "orvik.tts.pong") window.parent.postMessage(speak, "*");
  });
  window.parent.postMessage({ type: "orvik.tts.ping" } satisfies OrvikShell.BridgeRequest, "*");
  if (window.__ORVIK_DESKTOP__ !== true) console.log("not in the desktop shell");
}

void speak("سلام");
void update(new Uint8Array(3), null);
void identity();
void ping();
askForSpeech("hello");

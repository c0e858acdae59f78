// Misuses of the page interface. Every line that ends in "// error TSnnnn"
// must give exactly those errors and nothing else, and no other line may give
// any (declaration.test.mjs compiles this file alone with the declaration).

async function misuse(bytes: Uint8Array): Promise<void> {
  // Command names: misspelt, in another case, refused to pages.
  await __SHELL__.invoke("orvik_update_begn", { filename: "a.deb" }); // error TS2345
  await __SHELL__.invoke("TTS_SPEAK", { text: "x" }); // error TS2345
  await __SHELL__.invoke("window.set_title", { title: "x" }); // error TS2345
  await __SHELL__.invoke("no_such_command"); // error TS2345

  // Keys: misspelt, missing, added to a command without arguments.
  await __SHELL__.invoke("orvik_update_begin", { filname: "a.deb" }); // error TS2561
  await __SHELL__.invoke("orvik_update_begin", { total: 3 }); // error TS2345
  await __SHELL__.invoke("orvik_update_begin"); // error TS2554
  await __SHELL__.invoke("orvik_update_chunk", {}); // error TS2345
  await __SHELL__.invoke("tts_speak", { text: "x", language: "fa" }); // error TS2353
  await __SHELL__.invoke("tts_stop", { now: true }); // error TS2322
  await __SHELL__.invoke("orvik_update_install", { sig: "x" }); // error TS2353

  // Values of the wrong type.
  await __SHELL__.invoke("orvik_update_begin", { filename: 5 }); // error TS2322
  await __SHELL__.invoke("orvik_update_begin", { filename: "a.deb", total: "3" }); // error TS2322
  await __SHELL__.invoke("orvik_update_chunk", { data: bytes }); // error TS2322
  await __SHELL__.invoke("tts_speak", { text: "x", rate: "fast" }); // error TS2322
  await __SHELL__.invoke("orvik_update_install", { signature: 5 }); // error TS2322
  await __SHELL__.invoke("event.emit", { event: "x", payload: () => 1 }); // error TS2322
  await __SHELL__.invoke("tts_speak", ["x"]); // error TS2345

  // Answers used as what they are not.
  const path: number = await __SHELL__.invoke("orvik_update_begin", { filename: "a.deb" }); // error TS2322
  const count: string = await __SHELL__.invoke("orvik_update_chunk", { data: "QQ==" }); // error TS2322
  const spoken: boolean = await __SHELL__.invoke("tts_speak", { text: "x" }); // error TS2322
  const size = await __SHELL__.invoke("window.inner_size");
  const area = size.width * size.hieght; // error TS2551
  void [path, count, spoken, area];

  // Events: a misspelt name, a misspelt payload key, no handler, a wrong handler.
  await __SHELL__.listen("orvik://update-progres", () => {}); // error TS2345
  await __SHELL__.listen("orvik://update-progress", (e) => e.payload.precent); // error TS2551
  await __SHELL__.listen("orvik://update-progress"); // error TS2554
  await __SHELL__.listen("orvik://update-progress", (e: { payload: string }) => e); // error TS2345
  const unlisten = await __SHELL__.listen("orvik://update-progress", () => {});
  const answer: string = await unlisten(); // error TS2322
  void answer;

  // The global is the shell's own.
  __SHELL__ = window.__SHELL__; // error TS2588
  window.__SHELL__ = __SHELL__; // error TS2540

  // The desktop bridge's messages.
  const speak: OrvikShell.BridgeRequest = { type: "orvik.tts.speek", text: "x" }; // error TS2820
  const stop: OrvikShell.BridgeRequest = { type: "orvik.tts.stop", text: 5 }; // error TS2353
  void [speak, stop];
}

void misuse(new Uint8Array(1));

// The page around the game: checks for WebGL 2, shows the download's progress, keeps the data folder
// in the browser's IndexedDB, and starts the game with it. Loaded before the Emscripten output, which
// reads the Module object set up here.
"use strict";

(function () {
  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");
  const fill = document.getElementById("loading-fill");
  const loadingText = document.getElementById("loading-text");
  const message = document.getElementById("message");
  const dataDir = "/data";

  function showMessage(text) {
    loading.hidden = true;
    message.hidden = false;
    message.textContent = text;
  }

  // The game draws with WebGL 2 only; say so plainly rather than show a black canvas.
  const probe = document.createElement("canvas").getContext("webgl2");
  if (!probe) {
    window.Module = { noInitialRun: true, preRun: [], postRun: [] };
    showMessage("Kest Paint needs WebGL 2, which this browser does not offer (or has turned off). " +
                "Try a current Chrome, Firefox, Edge or Safari, and check that hardware acceleration is on.");
    window.kestPage = { webgl2: false };
    return;
  }
  probe.getExtension("WEBGL_lose_context")?.loseContext();

  // What the browser test and a curious person can read: load times, frame count, save state.
  const page = (window.kestPage = {
    webgl2: true,
    startedAt: performance.now(),
    runtimeReadyAt: null,
    firstFrameAt: null,
    frames: 0,
    saves: 0,
    persisted: 0,
    persistErrors: 0,
    copying: false,  // a copy to IndexedDB is waiting or running
    dataDir: dataDir,
  });

  // The canvas's on-screen size in CSS pixels (the stylesheet fits it to the window at 9:16); the game
  // opens its window at that size.
  function fitCanvas() {
    const rect = canvas.getBoundingClientRect();
    return { width: Math.max(1, Math.round(rect.width)), height: Math.max(1, Math.round(rect.height)) };
  }

  // Copies the data folder to IndexedDB after a save. The copy runs after the frame that saved (a
  // save's temporary file is gone by then); saves that come while a copy runs, and a copy that met a
  // file removed under it, lead to one more copy after it.
  let persisting = false, persistAgain = false, scheduled = false;
  function persist() {
    page.saves++;
    if (persisting) { persistAgain = true; return; }
    if (!scheduled) { scheduled = true; page.copying = true; setTimeout(persistNow, 0); }
  }
  function persistNow() {
    scheduled = false;
    persisting = true;
    FS.syncfs(false, (error) => {
      persisting = false;
      if (error && !persistAgain && error.errno === 44 && !persistNow.retried) {
        persistNow.retried = true;  // a file went away while the copy ran: once more
        persistAgain = true;
      } else if (error) {
        page.persistErrors++;
        console.error("Saving to the browser's storage failed:", error.errno !== undefined ? "errno " + error.errno : error);
      } else {
        page.persisted++;
        persistNow.retried = false;
      }
      if (persistAgain) { persistAgain = false; scheduled = true; setTimeout(persistNow, 0); }
      else page.copying = false;
    });
  }

  // The loading bar: both downloads (the wasm and the packed assets) as one count of bytes. A total
  // not known yet counts as its expected size so the bar does not run back when it arrives.
  const downloads = { wasm: { done: 0, total: 0 }, data: { done: 0, total: 0 } };
  const expected = { wasm: 5 << 20, data: 1 << 20 };  // about what the build makes
  let shownFraction = 0;
  function showProgress(which, done, total) {
    downloads[which].done = done;
    downloads[which].total = total;
    let sumDone = 0, sumTotal = 0;
    for (const name of Object.keys(downloads)) {
      const d = downloads[name];
      const size = d.total > 0 ? d.total : expected[name];
      sumDone += Math.min(d.done, size);
      sumTotal += size;
    }
    shownFraction = Math.max(shownFraction, sumDone / Math.max(1, sumTotal));
    page.loadedBytes = sumDone;
    page.loadedFraction = shownFraction;
    fill.style.width = (100 * shownFraction).toFixed(1) + "%";
    loadingText.textContent = "Loading\u2026 " + Math.round(sumDone / 1024) + " of " + Math.round(sumTotal / 1024) + " KB";
  }
  // A fetch that reports its bytes as they come. Content-Length is a guide only: a server that
  // compresses the wasm sends fewer bytes than the body yields, so the chunks are kept as they are.
  async function fetchWithProgress(url, which) {
    const response = await fetch(url, { credentials: "same-origin" });
    if (!response.ok) throw new Error(url + ": HTTP " + response.status);
    const total = Number(response.headers.get("Content-Length")) || 0;
    if (!response.body) {
      const bytes = await response.arrayBuffer();
      showProgress(which, bytes.byteLength, bytes.byteLength);
      return bytes;
    }
    const reader = response.body.getReader();
    const chunks = [];
    let done = 0;
    for (;;) {
      const chunk = await reader.read();
      if (chunk.done) break;
      chunks.push(chunk.value);
      done += chunk.value.length;
      showProgress(which, done, Math.max(total, done));
    }
    const bytes = new Uint8Array(done);
    let at = 0;
    for (const chunk of chunks) { bytes.set(chunk, at); at += chunk.length; }
    showProgress(which, done, done);
    return bytes.buffer;
  }

  const size = fitCanvas();
  const gameArguments = ["--data-dir", dataDir, "--window", size.width + "x" + size.height];
  // ?bot: the computer plays the player's side too (a demo, and the browser test's way to a won level).
  if (new URLSearchParams(location.search).has("bot")) gameArguments.push("--bot");
  window.Module = {
    canvas: canvas,
    arguments: gameArguments,
    kestPersist: persist,
    preRun: [function () {
      // One tab at a time plays from the saved game, as one process at a time holds the data folder
      // natively: a second tab would load the same save and its copies would overwrite the first's.
      if (navigator.locks) {
        Module.addRunDependency("kest-tab");
        navigator.locks.request("kest-paint-data", { ifAvailable: true }, (lock) => {
          if (!lock) {
            showMessage("Kest Paint is already open in another tab or window of this browser. " +
                        "Close it there, then reload this page.");
            return;  // the game never starts here
          }
          Module.removeRunDependency("kest-tab");
          return new Promise(() => {});  // held while the page lives
        });
      }
      // The data folder comes back from IndexedDB before the game starts.
      FS.mkdir(dataDir);
      FS.mount(IDBFS, {}, dataDir);
      Module.addRunDependency("kest-data");
      FS.syncfs(true, (error) => {
        if (error) console.error("Reading the saved game from the browser's storage failed:", error);
        Module.removeRunDependency("kest-data");
      });
    }],
    onRuntimeInitialized: function () { page.runtimeReadyAt = performance.now(); },
    kestFrame: function () {
      page.frames++;
      if (page.firstFrameAt === null) {
        page.firstFrameAt = performance.now();
        loading.hidden = true;
      }
    },
    setStatus: function (text) {
      // "Downloading data... (done/total)" while the packed assets arrive.
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) showProgress("data", Number(m[1]), Number(m[2]));
      else if (text && !/^Downloading/.test(text)) loadingText.textContent = text;
    },
    // The wasm is fetched here rather than by the Emscripten output so that its bytes, most of the
    // download, move the bar from the first one.
    instantiateWasm: function (imports, receiveInstance) {
      fetchWithProgress("kest-paint.wasm", "wasm")
        .then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((result) => receiveInstance(result.instance, result.module))
        .catch((error) => {
          console.error("Loading kest-paint.wasm failed:", error);
          showMessage("Kest Paint could not be loaded (" + error + "); reload the page to try again.");
        });
      return {};  // the exports arrive through receiveInstance
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onAbort: function (what) { showMessage("Kest Paint stopped: " + what); },
  };
  canvas.addEventListener("webglcontextlost", (e) => {
    e.preventDefault();
    showMessage("The graphics context was lost; reload the page to play on.");
  });
  // Browsers start sound suspended until a tap or a key. The game's audio context (SDL's) is resumed on
  // the first one that counts as such: a touch's end, a pointer's release, a mouse button or a key.
  function unlockSound() {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (context && context.state === "suspended") context.resume();
  }
  for (const type of ["touchend", "pointerup", "mousedown", "keydown"])
    document.addEventListener(type, unlockSound, { capture: true });
  // The browser's own long-press menu and gestures stay off the canvas.
  for (const type of ["touchstart", "touchmove", "touchend", "gesturestart"])
    canvas.addEventListener(type, (e) => e.preventDefault(), { passive: false });
})();

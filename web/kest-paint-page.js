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
      if (m) {
        fill.style.width = (100 * Number(m[1]) / Math.max(1, Number(m[2]))).toFixed(1) + "%";
        loadingText.textContent = "Loading\u2026 " + Math.round(Number(m[2]) / 1024) + " KB";
      } else if (text) {
        loadingText.textContent = text;
      }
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

// The page around the game: checks for WebGL 2, shows the download's progress, keeps the data folder
// in the browser's IndexedDB (and says so on the page when a save does not get there), starts the
// game with it, and gives it what a phone app would have: a pause screen for Esc and the quit paths,
// the screen kept awake, the sound stopped while the tab is hidden, the safe area, a service worker
// for playing offline and a request for persistent storage. Loaded before the Emscripten output,
// which reads the Module object set up here.
//
// What the game calls here (runtime/storage/FileIo.cpp, app/BrowserPage.cpp): Module.kestPersist()
// after each save, Module.kestFrame(framesRun) each animation frame, Module.kestPause() when the player quits,
// Module.kestPaused() each frame, Module.kestKeepAwake(on) when the screen's sleep setting changes,
// Module.kestBootStep(ms) after each start-up step,
// Module.kestLevelWon() when a level is won; it reads Module.kestSafeArea.
"use strict";

(function () {
  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");
  const fill = document.getElementById("loading-fill");
  const loadingText = document.getElementById("loading-text");
  const message = document.getElementById("message");
  const pausedScreen = document.getElementById("paused");
  const notice = document.getElementById("notice");
  const safeProbe = document.getElementById("safe-probe");
  const dataDir = "/data";
  // scripts/web-site.mjs puts the build's table before this script: the hashed name, the size and the
  // brotli size of each file. Served straight from the link's output there is none.
  const build = window.kestBuild || { version: "unversioned", files: {} };
  const fileName = (name) => (build.files[name] ? build.files[name].name : name);
  // ?game=NAME plays another game of the build (the table's games; the first, paint, by default).
  // Its own data is a package of its own (kest-paint-NAME.data and its loader), fetched for it only.
  const games = build.games || [{ name: "paint", title: "Kest Paint" }];
  const asked = new URLSearchParams(location.search).get("game");
  const game = games.find((g) => g.name === asked) ||
               (!window.kestBuild && asked && /^[a-z][a-z0-9]{1,15}$/.test(asked) ? { name: asked, files: [] } : games[0]);
  const gameLoader = game.files ? game.files.find((f) => f.endsWith("-data.js")) : null;

  function showMessage(text) {
    loading.hidden = true;
    pausedScreen.hidden = true;
    message.hidden = false;
    message.textContent = text;
  }

  // The game draws with WebGL 2 only; say so plainly rather than show a black canvas. A browser that
  // knows WebGL 2 may still refuse a context (a blocked GPU): the game then calls kestNoWebGL2().
  // (No context is made here to find out: the first one is slow, and the game makes its own.)
  const noWebGL2Text = "Kest Paint needs WebGL 2, which this browser does not offer (or has turned off). " +
                       "Try a current Chrome, Firefox, Edge or Safari, and check that hardware acceleration is on.";
  if (typeof WebGL2RenderingContext === "undefined") {
    window.Module = { noInitialRun: true, preRun: [], postRun: [] };
    showMessage(noWebGL2Text);
    window.kestPage = { webgl2: false };
    return;
  }

  // What the browser test and a curious person can read: load times, frame count, save state.
  const page = (window.kestPage = {
    webgl2: true,
    version: build.version,
    startedAt: performance.now(),
    runtimeReadyAt: null,
    firstFrameAt: null,
    frames: 0,  // animation frames the game was called in
    gameFrames: 0,  // of them, the frames it ran (none while paused or hidden)
    saves: 0,
    persisted: 0,
    persistErrors: 0,
    copying: false,  // a copy to IndexedDB is waiting or running
    dataDir: dataDir,
    notice: null,  // the text of the notice shown last
    paused: false,
    keepAwake: false,  // the game asks for the screen to stay on
    wakeLock: null,  // "held", "released", or why it could not be had
    serviceWorker: null,  // "registered", or why not
    storagePersist: null,  // the answer to the persistent-storage request, once asked
    safeArea: null,
    bootSteps: [],  // milliseconds of each start-up step the game ran in an animation frame of its own
  });

  // ---- a notice on the page ----------------------------------------------------------------------
  let noticeTimer = 0;
  function showNotice(text, seconds) {
    page.notice = text;
    notice.textContent = text;
    notice.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { notice.hidden = true; }, seconds * 1000);
  }
  function hideNotice() {
    clearTimeout(noticeTimer);
    notice.hidden = true;
  }

  // ---- saves: the data folder copied to IndexedDB ------------------------------------------------
  // The copy runs after the frame that saved (a save's temporary file is gone by then); saves that
  // come while a copy runs, and a copy that met a file removed under it, lead to one more copy after
  // it. A copy that fails, or that has not finished after saveTimeoutMs (a full quota can leave it
  // hanging), shows a notice; the next save copies again from the start, and a copy that succeeds
  // takes the notice away.
  const saveTimeoutMs = window.kestSaveTimeoutMs || 10000;
  const saveFailedText = "Your progress could not be saved in this browser (its storage is full or blocked). " +
                         "The game tries again at the next save.";
  let persisting = false, persistAgain = false, scheduled = false, copyId = 0, retriedMissing = false;
  let noticeShownForFailure = false;
  function persist() {
    page.saves++;
    if (persisting) { persistAgain = true; return; }
    if (!scheduled) { scheduled = true; page.copying = true; setTimeout(persistNow, 0); }
  }
  function copyFailed(what) {
    page.persistErrors++;
    console.error("Saving to the browser's storage failed:", what);
    noticeShownForFailure = true;
    showNotice(saveFailedText, 8);
  }
  function copyEnded(id, error) {
    if (id !== copyId) return;  // a copy given up as stuck answered after all
    clearTimeout(persistNow.timer);
    persisting = false;
    if (error && !persistAgain && error.errno === 44 && !retriedMissing) {
      retriedMissing = true;  // a file went away while the copy ran: once more
      persistAgain = true;
    } else if (error) {
      copyFailed(error.errno !== undefined ? "errno " + error.errno : String(error));
    } else {
      page.persisted++;
      retriedMissing = false;
      if (noticeShownForFailure) { noticeShownForFailure = false; hideNotice(); }
    }
    if (persistAgain) { persistAgain = false; scheduled = true; setTimeout(persistNow, 0); }
    else page.copying = false;
  }
  function persistNow() {
    scheduled = false;
    persisting = true;
    const id = ++copyId;
    persistNow.timer = setTimeout(() => {
      if (id !== copyId) return;
      copyId++;  // its answer, if it ever comes, is ignored
      persisting = false;
      copyFailed("no answer after " + saveTimeoutMs / 1000 + " s");
      if (persistAgain) { persistAgain = false; scheduled = true; setTimeout(persistNow, 0); }
      else page.copying = false;
    }, saveTimeoutMs);
    try {
      FS.syncfs(false, (error) => copyEnded(id, error));
    } catch (error) {
      copyEnded(id, error);
    }
  }

  // ---- the loading bar ---------------------------------------------------------------------------
  // Both downloads (the wasm and the packed assets) as one count of bytes on the wire: each file's
  // share is the fraction of it that has arrived times its compressed size.
  const downloads = {
    wasm: { fraction: 0, size: build.files["kest-paint.wasm"]?.br || (1 << 20) },
    data: { fraction: 0, size: (build.files["kest-paint.data"]?.br || (256 << 10)) +
                                (game.files || []).reduce((sum, f) => sum + (build.files[f]?.br || 0), 0) },
  };
  let shownFraction = 0;
  function showProgress(which, done, total) {
    downloads[which].fraction = total > 0 ? Math.min(1, done / total) : 0;
    let sumDone = 0, sumTotal = 0;
    for (const d of Object.values(downloads)) {
      sumDone += d.fraction * d.size;
      sumTotal += d.size;
    }
    shownFraction = Math.max(shownFraction, sumDone / Math.max(1, sumTotal));
    page.loadedFraction = shownFraction;
    fill.style.width = (100 * shownFraction).toFixed(1) + "%";
    loadingText.textContent = "Loading\u2026 " + Math.round(shownFraction * sumTotal / 1024) + " of " +
                              Math.round(sumTotal / 1024) + " KB";
  }

  // The wasm is compiled while it downloads (instantiateStreaming) and its bytes move the bar as they
  // arrive: the body is read through a counting stream. The bytes counted are the decoded ones, so
  // the total is the uncompressed size from the build's table.
  async function loadWasm(imports) {
    const url = fileName("kest-paint.wasm");
    const response = await fetch(url, { credentials: "same-origin" });
    if (!response.ok) throw new Error(url + ": HTTP " + response.status);
    const total = build.files["kest-paint.wasm"]?.bytes || Number(response.headers.get("Content-Length")) || 0;
    let done = 0;
    const counted = new Response(response.body.pipeThrough(new TransformStream({
      transform(chunk, controller) {
        done += chunk.byteLength;
        showProgress("wasm", done, Math.max(total, done));
        controller.enqueue(chunk);
      },
    })), { headers: { "Content-Type": "application/wasm" } });
    if (WebAssembly.instantiateStreaming) return WebAssembly.instantiateStreaming(counted, imports);
    return WebAssembly.instantiate(await counted.arrayBuffer(), imports);
  }

  // ---- pause: Esc and the other quit paths -------------------------------------------------------
  // A page has no "quit": the game calls kestPause() instead, and stops its frames and its sound
  // until the player taps the pause screen (or presses a key other than Esc).
  function setPaused(value) {
    if (page.paused === value) return;
    page.paused = value;
    pausedScreen.hidden = !value;
    if (value) pausedScreen.focus();
    else canvas.focus();
    updateSound();
    updateWakeLock();
  }
  pausedScreen.addEventListener("pointerup", (e) => { e.preventDefault(); setPaused(false); });
  pausedScreen.addEventListener("keydown", (e) => {
    if (e.key !== "Escape") { e.preventDefault(); setPaused(false); }
  });

  // ---- the screen kept awake ---------------------------------------------------------------------
  // The game asks for it (its screen never sleeps while it runs); the browser lets go of a wake lock
  // whenever the tab is hidden, so it is asked for again on return.
  let wakeLock = null, wakeLockPending = false;
  function updateWakeLock() {
    const want = page.keepAwake && page.firstFrameAt !== null && !page.paused && document.visibilityState === "visible";
    if (!("wakeLock" in navigator)) { page.wakeLock = "not offered by this browser"; return; }
    if (want && !wakeLock && !wakeLockPending) {
      wakeLockPending = true;
      navigator.wakeLock.request("screen").then((lock) => {
        wakeLockPending = false;
        wakeLock = lock;
        page.wakeLock = "held";
        lock.addEventListener("release", () => {
          if (wakeLock === lock) wakeLock = null;
          page.wakeLock = "released";
        });
        updateWakeLock();  // the wish may have changed meanwhile
      }, (error) => {
        wakeLockPending = false;
        page.wakeLock = String(error.name || error);
        console.info("The screen may dim during play: the browser refused a wake lock (" + page.wakeLock + ")");
      });
    } else if (!want && wakeLock) {
      const lock = wakeLock;
      wakeLock = null;
      lock.release();
    }
  }

  // ---- sound: stopped while the tab is hidden or the game paused ---------------------------------
  // Browsers start sound suspended until a tap or a key; the game opens its audio context (SDL's) at
  // the first one, and it is resumed on each that counts as such (a touch's end, a pointer's release,
  // a mouse button, a key).
  // A hidden tab runs no frames but its audio context would go on calling the game's mixer.
  let soundUnlocked = false, suspendedHere = false, soundSeen = false;
  function audioContext() { return Module.SDL2 && Module.SDL2.audioContext; }
  function updateSound() {
    const context = audioContext();
    if (!context) return;
    if (page.paused || document.visibilityState !== "visible") {
      if (context.state === "running") {
        suspendedHere = true;
        context.suspend();
      }
    } else if (context.state === "suspended" && (soundUnlocked || suspendedHere)) {
      suspendedHere = false;
      context.resume();
    }
  }
  function unlockSound() {
    soundUnlocked = true;
    updateSound();
  }
  for (const type of ["touchend", "pointerup", "mousedown", "keydown"])
    document.addEventListener(type, unlockSound, { capture: true });
  document.addEventListener("visibilitychange", () => {
    updateSound();
    updateWakeLock();
  });

  // ---- the safe area -----------------------------------------------------------------------------
  // The parts of the safe-area insets (notch, rounded corners, system bars) that cover the canvas, in
  // CSS pixels; the game scales them to its pixels and lays its HUD out of their way.
  function updateSafeArea() {
    const style = getComputedStyle(safeProbe);
    const inset = (side) => parseFloat(style["padding" + side]) || 0;
    const rect = canvas.getBoundingClientRect();
    const view = { width: window.innerWidth, height: window.innerHeight };
    const area = {
      top: Math.max(0, inset("Top") - rect.top),
      right: Math.max(0, inset("Right") - (view.width - rect.right)),
      bottom: Math.max(0, inset("Bottom") - (view.height - rect.bottom)),
      left: Math.max(0, inset("Left") - rect.left),
      width: rect.width,
      height: rect.height,
    };
    const last = page.safeArea;
    if (last && ["top", "right", "bottom", "left", "width", "height"].every((k) => Math.abs(last[k] - area[k]) < 0.5)) return;
    area.generation = (last ? last.generation : 0) + 1;
    page.safeArea = area;
    if (window.Module) Module.kestSafeArea = area;
  }
  window.addEventListener("resize", updateSafeArea);
  window.addEventListener("orientationchange", updateSafeArea);

  // ---- offline and persistent storage ------------------------------------------------------------
  // The service worker is registered once the game runs, so its copies of the files come from the
  // browser's HTTP cache instead of a second download.
  function registerServiceWorker() {
    if (!("serviceWorker" in navigator)) { page.serviceWorker = "not offered by this browser"; return; }
    navigator.serviceWorker.register("kest-paint-sw.js").then(
      () => { page.serviceWorker = "registered"; cacheGameFiles(); },
      (error) => {
        page.serviceWorker = String(error);
        console.info("Kest Paint will not play offline: the service worker was refused (" + error + ")");
      });
  }
  // A game's own package is not in the worker's precache (a visit to the default game never fetches
  // it); once that game has run, its files go into this build's cache from the HTTP cache, so it
  // plays offline too. The worker removes them with the rest of the build's cache.
  function cacheGameFiles() {
    page.gameFilesCached = false;
    if (!window.caches || !game.files || !game.files.length || !window.kestBuild) return;
    caches.open("kest-paint-" + build.version)
      .then((cache) => cache.addAll(game.files.map(fileName)))
      .then(() => { page.gameFilesCached = true; },
            (error) => console.info("The " + game.name + " game will not play offline: " + error));
  }
  // Asked once the player has progress worth keeping: the first won level of a visit, unless the
  // storage is persistent already.
  async function requestPersistentStorage() {
    if (page.storagePersist !== null || !navigator.storage || !navigator.storage.persist) return;
    page.storagePersist = "asking";
    try {
      page.storagePersist = (await navigator.storage.persisted()) ? "already" : String(await navigator.storage.persist());
    } catch (error) {
      page.storagePersist = String(error);
    }
  }

  // ---- the game's log ----------------------------------------------------------------------------
  // The game writes "[info] ...", "[warning] ..." and "[error] ..." to stderr; each goes to the
  // console at its own level.
  function logLine(text) {
    const m = /^\[(info|warning|error)\] /.exec(text);
    if (!m) console.warn(text);
    else if (m[1] === "info") console.info(text.slice(m[0].length));
    else if (m[1] === "warning") console.warn(text.slice(m[0].length));
    else console.error(text.slice(m[0].length));
  }

  // ---- the loading screen first ------------------------------------------------------------------
  // Calls start once the browser has painted the loading screen, so that it shows at once on a slow
  // network and the downloads and the game's start-up never hold its first paint back: the paint is
  // known from the browser's own report of it (the largest contentful paint, or the first contentful
  // one), else from the frame after the next animation frame; a tab opened in the background paints
  // nothing, so after at most 250 ms it starts all the same.
  function afterLoadingScreenShown(start) {
    let started = false;
    const once = () => {
      if (started) return;
      started = true;
      observer?.disconnect();
      start();
    };
    let observer = null;
    const reported = typeof PerformanceObserver !== "undefined" ? PerformanceObserver.supportedEntryTypes || [] : [];
    const type = ["largest-contentful-paint", "paint"].find((t) => reported.includes(t));
    if (type) {
      observer = new PerformanceObserver(() => setTimeout(once, 0));
      observer.observe({ type, buffered: true });
    } else {
      requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(once, 0)));
    }
    setTimeout(once, 250);
  }

  // The canvas's on-screen size in CSS pixels (the stylesheet fits it to the window at 9:16); the game
  // opens its window at that size.
  function fitCanvas() {
    const rect = canvas.getBoundingClientRect();
    return { width: Math.max(1, Math.round(rect.width)), height: Math.max(1, Math.round(rect.height)) };
  }

  const size = fitCanvas();
  const gameArguments = ["--data-dir", dataDir, "--window", size.width + "x" + size.height];
  // ?bot: the computer plays the player's side too (a demo, and the browser test's way to a won level).
  if (new URLSearchParams(location.search).has("bot")) gameArguments.push("--bot");
  if (game !== games[0]) gameArguments.push("--game", game.name);
  page.game = game.name;
  window.Module = {
    canvas: canvas,
    arguments: gameArguments,
    locateFile: (name) => fileName(name),
    kestPersist: persist,
    kestPause: () => setPaused(true),
    kestPaused: () => page.paused,
    kestKeepAwake: (on) => { page.keepAwake = !!on; updateWakeLock(); },
    kestLevelWon: requestPersistentStorage,
    kestNoWebGL2: () => {
      page.webgl2 = false;
      showMessage(noWebGL2Text);
    },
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
      // The data folder comes back from IndexedDB before the game starts; a browser that refuses its
      // storage still lets the game play, and the player is told progress will not be kept.
      FS.mkdir(dataDir);
      FS.mount(IDBFS, {}, dataDir);
      Module.addRunDependency("kest-data");
      try {
        FS.syncfs(true, (error) => {
          if (error) {
            console.error("Reading the saved game from the browser's storage failed:", error);
            showNotice(saveFailedText, 8);
            noticeShownForFailure = true;
          }
          Module.removeRunDependency("kest-data");
        });
      } catch (error) {
        console.error("Reading the saved game from the browser's storage failed:", error);
        Module.removeRunDependency("kest-data");
      }
    }],
    onRuntimeInitialized: function () { page.runtimeReadyAt = performance.now(); },
    kestBootStep: (ms) => { page.bootSteps.push(Math.round(ms)); },
    kestFrame: function (ran) {
      page.frames++;
      page.gameFrames = ran;
      // The game opens its sound device at the first tap: from then on the audio context follows the
      // pause and the tab's visibility.
      if (!soundSeen && audioContext()) {
        soundSeen = true;
        updateSound();
      }
      if (page.firstFrameAt === null) {
        page.firstFrameAt = performance.now();
        loading.hidden = true;
        updateWakeLock();
        registerServiceWorker();
      }
    },
    setStatus: function (text) {
      // "Downloading data... (done/total)" while the packed assets arrive.
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) showProgress("data", Number(m[1]), Number(m[2]));
      else if (text && !/^Downloading/.test(text)) loadingText.textContent = text;
    },
    instantiateWasm: function (imports, receiveInstance) {
      loadWasm(imports)
        .then((result) => receiveInstance(result.instance, result.module))
        .catch((error) => {
          console.error("Loading kest-paint.wasm failed:", error);
          showMessage("Kest Paint could not be loaded (" + error + "); reload the page to try again.");
        });
      return {};  // the exports arrive through receiveInstance
    },
    print: function (text) { console.log(text); },
    printErr: logLine,
    onAbort: function (what) { showMessage("Kest Paint stopped: " + what); },
  };
  updateSafeArea();
  // The game's script, and with it the downloads of the wasm and the data, starts once the loading
  // screen has been painted (afterLoadingScreenShown). (Served straight from the link's output the
  // page still has the link's own tag for it.)
  if (window.kestBuild) {
    afterLoadingScreenShown(() => {
      // The game's own package loader first: it must join the run's preparations (preRun) before
      // the game's script starts the run; scripts added with async off run in the order added.
      for (const name of gameLoader ? [gameLoader, "kest-paint.js"] : ["kest-paint.js"]) {
        const script = document.createElement("script");
        script.src = fileName(name);
        script.async = false;
        document.body.appendChild(script);
      }
    });
  } else if (game !== games[0]) {
    // Straight from the link's output: the link's tag for the game's script comes after this one.
    document.write('<script src="kest-paint-' + game.name + '-data.js"></script>');
  }

  // The pause screen offers the build's other games (a link each, to ?game=NAME).
  const otherGames = document.getElementById("other-games");
  for (const other of games) {
    if (other === game) continue;
    const link = document.createElement("a");
    link.href = "?game=" + encodeURIComponent(other.name);
    link.textContent = "Play " + other.title;
    // A tap on the link follows it instead of resuming the game.
    link.addEventListener("pointerup", (e) => e.stopPropagation());
    link.addEventListener("keydown", (e) => e.stopPropagation());
    otherGames.appendChild(link);
  }
  canvas.addEventListener("webglcontextlost", (e) => {
    e.preventDefault();
    showMessage("The graphics context was lost; reload the page to play on.");
  });
  // The browser's own long-press menu and gestures stay off the canvas.
  for (const type of ["touchstart", "touchmove", "touchend", "gesturestart"])
    canvas.addEventListener(type, (e) => e.preventDefault(), { passive: false });
})();

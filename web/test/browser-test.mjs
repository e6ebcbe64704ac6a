// The browser build played in headless Chromium, served by scripts/serve-web from build-web/site on a
// loopback port:
//   - the server: each file's brotli or gzip copy with its Content-Encoding, long cache lifetimes on
//     hashed names and no-cache on the page;
//   - first visits with a fresh profile, on loopback and on a slow phone profile (CPU 4x slower,
//     1.6 Mbit/s, 300 ms round trip): bytes on the wire and time to the main menu, beside the goals;
//   - the manifest and its icons, the service worker and its cache;
//   - play: taps "tap to play", pulls the slingshot and checks the paint on a screenshot, keeps the
//     screen awake, stops the sound while the tab is hidden, pauses on Esc behind "tap to continue",
//     follows a resized viewport; the page's bot wins level 1, which is saved, asks for persistent
//     storage and comes back after a reload; a second tab is refused; no WebGL 2 gets a message;
//   - a save the storage refuses or never finishes shows a notice, and the next save retries;
//   - layout: a turned phone gets the largest portrait game with a "turn your phone" hint, and a notch
//     (safe-area insets) moves the game's top buttons below it;
//   - offline: with the server stopped a reload reaches the menu; a new deploy's worker replaces the
//     old one and its cache on the next visit;
//   - Lighthouse (mobile, its simulated throttling), whose scores are printed beside the goals.
// Usage: node browser-test.mjs BUILD_FOLDER   (run from the repository; CHROMIUM: the browser, default
// chromium on PATH)
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import lighthouse from "lighthouse";
import puppeteer from "puppeteer-core";

const folder = path.resolve(process.argv[2] || "build-web");
const site = path.join(folder, "site");
const serveWeb = path.resolve("scripts/serve-web");
const width = 540, height = 960;
const goals = { firstVisitBytes: 1.8e6, slowMenuMs: 12000, loopbackMenuMs: 1500, lighthousePerformance: 0.9 };
const slowProfile = { latency: 300, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8, cpu: 4 };
const failures = [];
const check = (ok, what) => {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch { /* next */ }
  }
  throw new Error("no chromium on PATH (Debian's package 'chromium'); set CHROMIUM to its path");
}

// scripts/serve-web on a loopback port (0: a free one); resolves once it listens.
function startServer(root, port = 0) {
  const child = spawn("bash", [serveWeb, String(port), root], { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    const lines = readline.createInterface({ input: child.stdout });
    lines.on("line", (line) => {
      const m = /serving .* on 127\.0\.0\.1:(\d+)/.exec(line);
      if (m) resolve({ child, port: Number(m[1]) });
    });
    child.on("exit", (code) => reject(new Error(`scripts/serve-web ended (exit ${code}) before it listened`)));
  });
}
function stopServer(server) {
  return new Promise((resolve) => {
    if (server.child.exitCode !== null) return resolve();
    server.child.once("exit", () => resolve());
    server.child.kill("SIGTERM");
  });
}

// One request straight to the server: status, headers, body length.
function request(port, file, acceptEncoding) {
  return new Promise((resolve, reject) => {
    const headers = acceptEncoding === undefined ? {} : { "Accept-Encoding": acceptEncoding };
    http.get({ host: "127.0.0.1", port, path: "/" + file, headers }, (response) => {
      let length = 0;
      response.on("data", (chunk) => { length += chunk.length; });
      response.on("end", () => resolve({ status: response.statusCode, headers: response.headers, length }));
    }).on("error", reject);
  });
}

// Counts the pixels of the floor (below the HUD, above the bottom buttons) near each side's colour.
function sideColours(png) {
  const counts = { player: 0, computer: 0 };
  const { data, w, h } = png;
  for (let y = Math.floor(h * 0.2); y < Math.floor(h * 0.85); y++) {
    for (let x = 0; x < w; x++) {
      const i = (y * w + x) * 4;
      const r = data[i], g = data[i + 1], b = data[i + 2];
      if (b > 180 && r < 90 && g > 60 && g < 170) counts.player++;          // blue
      else if (r > 200 && g > 100 && g < 180 && b < 80) counts.computer++;   // orange
    }
  }
  return counts;
}

// The first row from the top, as a fraction of the height, in which the right quarter of the picture
// has dark slate-blue pixels: the settings button's disc (and the ink of the top bar's texts). The
// arena's props behind the top bar are warm colours, so their shaded sides do not count.
function firstDarkRow(png) {
  const { data, w, h } = png;
  for (let y = 0; y < h; y++) {
    let dark = 0;
    for (let x = Math.floor(w * 0.75); x < w; x++) {
      const i = (y * w + x) * 4;
      const r = data[i], g = data[i + 1], b = data[i + 2];
      if (r + g + b < 400 && b > r + 20 && b > g + 20) dark++;
    }
    if (dark > w * 0.03) return y / h;
  }
  return 1;
}

// The canvas's pixels as RGBA, read in the page (a PNG decoder is not needed then).
async function canvasPixels(page) {
  return page.evaluate(async () => {
    const canvas = document.getElementById("canvas");
    // Read right after a frame was drawn (the drawing buffer is not kept between frames).
    const bitmap = await new Promise((resolve) => requestAnimationFrame(() => resolve(createImageBitmap(canvas))));
    const copy = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = copy.getContext("2d");
    context.drawImage(bitmap, 0, 0);
    const image = context.getImageData(0, 0, bitmap.width, bitmap.height);
    return { w: image.width, h: image.height, data: Array.from(image.data) };
  });
}

async function framesPerSecond(page, seconds) {
  const start = await page.evaluate(() => [window.kestPage.frames, performance.now()]);
  await sleep(seconds * 1000);
  const end = await page.evaluate(() => [window.kestPage.frames, performance.now()]);
  return (end[0] - start[0]) / ((end[1] - start[1]) / 1000);
}

async function waitFor(page, condition, what, timeoutMs = 20000, ...args) {
  try {
    await page.waitForFunction(condition, { timeout: timeoutMs, polling: 100 }, ...args);
    return true;
  } catch {
    check(false, `${what} (waited ${timeoutMs / 1000} s)`);
    return false;
  }
}
const atMenu = (page, what, timeoutMs) =>
  waitFor(page, () => window.kestPage && window.kestPage.firstFrameAt !== null, what, timeoutMs);

const readSave = (page) => page.evaluate(() => {
  const file = window.kestPage.dataDir + "/levels.dat";
  try { return Array.from(FS.readFile(file)); } catch { return null; }
});

// A first visit in a fresh profile (a new browser context): bytes on the wire per file, the content
// codings used, and the time from the start of the page to the main menu's first frame.
async function firstVisit(browser, url, profile) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width, height, hasTouch: true, isMobile: true });
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  const requests = new Map();
  cdp.on("Network.responseReceived", (e) => {
    const headers = Object.fromEntries(Object.entries(e.response.headers).map(([k, v]) => [k.toLowerCase(), v]));
    requests.set(e.requestId, { url: e.response.url, encoding: headers["content-encoding"] || "identity", bytes: 0 });
  });
  cdp.on("Network.loadingFinished", (e) => {
    if (requests.has(e.requestId)) requests.get(e.requestId).bytes = e.encodedDataLength;
  });
  if (profile) {
    await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: profile.latency,
      downloadThroughput: profile.downloadThroughput, uploadThroughput: profile.uploadThroughput });
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: profile.cpu });
  }
  await page.goto(url);
  const reached = await atMenu(page, `the main menu on a first visit${profile ? " (slow profile)" : ""}`, 60000);
  const menuMs = reached ? await page.evaluate(() => window.kestPage.firstFrameAt) : NaN;
  await sleep(300);  // responses still finishing
  const files = [...requests.values()];
  const bytes = files.reduce((sum, f) => sum + f.bytes, 0);
  await context.close();
  return { menuMs, bytes, files };
}

// The PNG's size from its header.
const pngSize = (bytes) => ({ width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) });

async function main() {
  for (const file of ["kest-paint.html", "kest-paint-sw.js", "kest-paint.webmanifest"])
    if (!fs.existsSync(path.join(site, file))) throw new Error(`${site}/${file} is missing; run scripts/build-web`);
  const build = JSON.parse(/window\.kestBuild = (\{.*?\});<\/script>/.exec(fs.readFileSync(path.join(site, "kest-paint.html"), "utf8"))[1]);
  let server = await startServer(site);
  const origin = `http://127.0.0.1:${server.port}`;
  const url = `${origin}/kest-paint.html`;
  const figures = {};

  // The server: encodings and cache lifetimes.
  const wasmName = build.files["kest-paint.wasm"].name;
  const asBr = await request(server.port, wasmName, "gzip, deflate, br");
  const asGz = await request(server.port, wasmName, "gzip");
  const plain = await request(server.port, wasmName);
  const pageResponse = await request(server.port, "kest-paint.html", "br");
  check(asBr.headers["content-encoding"] === "br" && asBr.length === build.files["kest-paint.wasm"].br &&
        asGz.headers["content-encoding"] === "gzip" && plain.headers["content-encoding"] === undefined &&
        plain.length === build.files["kest-paint.wasm"].bytes && asBr.headers["content-type"] === "application/wasm" &&
        /Accept-Encoding/.test(asBr.headers.vary || ""),
        `serve-web sends the wasm as brotli (${asBr.length} bytes), gzip (${asGz.length}) or plain (${plain.length}) as asked, as application/wasm`);
  check(/max-age=31536000/.test(asBr.headers["cache-control"]) && /immutable/.test(asBr.headers["cache-control"]) &&
        pageResponse.headers["cache-control"] === "no-cache",
        `hashed files are cached for a year ("${asBr.headers["cache-control"]}"), the page is not ("${pageResponse.headers["cache-control"]}")`);

  const profileDir = fs.mkdtempSync(path.join(os.tmpdir(), "kest-paint-chromium-"));
  const args = ["--headless=new", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--no-first-run", "--disable-quic", `--user-data-dir=${profileDir}`,
                `--window-size=${width},${height}`, "--autoplay-policy=user-gesture-required"];
  // Chromium's sandbox cannot start as root; a normal user keeps it.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args,
                                           defaultViewport: null, timeout: 60000 });
  let deployDir = null;
  try {
    // ---- first visits ----------------------------------------------------------------------------
    const loopback = await firstVisit(browser, url, null);
    figures.loopbackMenuMs = loopback.menuMs;
    figures.firstVisitBytes = loopback.bytes;
    const big = loopback.files.filter((f) => /\.(wasm|data)$/.test(f.url));
    check(big.length === 2 && big.every((f) => f.encoding === "br"),
          `the wasm and the data came as brotli (${big.map((f) => `${path.basename(f.url)}: ${f.encoding} ${f.bytes} B`).join(", ")})`);
    check(loopback.bytes <= goals.firstVisitBytes,
          `a first visit moves ${(loopback.bytes / 1e6).toFixed(2)} MB (goal <= ${goals.firstVisitBytes / 1e6})`);
    const slow = await firstVisit(browser, url, slowProfile);
    figures.slowMenuMs = slow.menuMs;
    figures.slowBytes = slow.bytes;

    // ---- the game, played ------------------------------------------------------------------------
    const context = await browser.createBrowserContext();
    const cdpBrowser = await browser.target().createCDPSession();
    // The screen wake lock and persistent storage are the site's to ask for; headless grants neither
    // by itself.
    await cdpBrowser.send("Browser.grantPermissions", { origin, browserContextId: context.id,
                                                        permissions: ["wakeLockScreen", "durableStorage"] })
      .catch((error) => console.log(`     (permissions not granted: ${error.message})`));
    const page = await context.newPage();
    await page.setViewport({ width, height, hasTouch: true, isMobile: true });
    const errors = [];
    const consoleLevels = { info: [], warn: [], error: [] };
    page.on("pageerror", (error) => errors.push(String(error)));
    page.on("console", (message) => {
      const type = message.type() === "warning" ? "warn" : message.type();
      if (consoleLevels[type]) consoleLevels[type].push(message.text());
      if (type === "error") errors.push(message.text());
    });
    page.on("response", (response) => {
      if (response.status() >= 400) errors.push(`${response.url()}: HTTP ${response.status()}`);
    });

    await page.goto(url);
    if (!await atMenu(page, "the main menu drew a frame"))
      throw new Error("the game did not start: " + errors.join("; "));
    check(await page.evaluate(() => window.kestPage.webgl2), "the page found WebGL 2");
    check(await page.evaluate(() => document.getElementById("loading").hidden), "the loading screen went at the first frame");
    const menuSave = await readSave(page);
    await sleep(1000);
    figures.menuFps = await framesPerSecond(page, 3);
    check(consoleLevels.info.some((t) => t.startsWith("OpenGL: ")) && !consoleLevels.warn.some((t) => t.startsWith("OpenGL: ")),
          `the game's information lines go to the console as information (${consoleLevels.info.length} info, ${consoleLevels.warn.length} warnings)`);

    // The manifest and its icons, the service worker and its cache.
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const response = await fetch(link.href);
      const json = await response.json();
      const icons = [];
      for (const icon of json.icons || []) {
        const bytes = new Uint8Array(await (await fetch(new URL(icon.src, link.href))).arrayBuffer());
        icons.push({ sizes: icon.sizes, type: icon.type, header: Array.from(bytes.slice(0, 24)) });
      }
      return { type: response.headers.get("Content-Type"), json, icons };
    });
    const iconSizes = manifest.icons.map((i) => {
      const size = pngSize(Buffer.from(i.header));
      return i.sizes === `${size.width}x${size.height}` && i.type === "image/png" ? size.width : -1;
    });
    check(manifest.json.name === "Kest Paint" && manifest.json.orientation === "portrait" &&
          manifest.json.display === "standalone" && /^#[0-9a-f]{6}$/.test(manifest.json.theme_color) &&
          manifest.json.start_url && iconSizes.includes(192) && iconSizes.includes(512) &&
          /manifest\+json/.test(manifest.type),
          `the manifest names the game, portrait, its theme colour and PNG icons of ${iconSizes.join(" and ")} px`);
    const worker = await page.waitForFunction(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      if (!registration || !registration.active || !navigator.serviceWorker.controller) return null;
      const keys = await caches.keys();
      const cached = keys.length === 1 ? (await (await caches.open(keys[0])).keys()).map((r) => new URL(r.url).pathname.slice(1)) : [];
      return { keys, cached };
    }, { timeout: 20000, polling: 250 }).then((handle) => handle.jsonValue(), () => null);
    // Every file but the other games' own packages, which only a visit to that game fetches.
    const gameFiles = new Set(build.games.flatMap((g) => g.files || []));
    const precache = ["kest-paint.html", "kest-paint.webmanifest",
                      ...Object.entries(build.files).filter(([name]) => !gameFiles.has(name)).map(([, f]) => f.name)];
    check(worker !== null && worker.keys[0] === `kest-paint-${build.version}` && precache.every((f) => worker.cached.includes(f)),
          `the service worker controls the page and caches the ${precache.length} files of version ${build.version}`);

    // Tap to play (the green button), then the level's first moments.
    const soundBefore = await page.evaluate(() => Module.SDL2?.audioContext?.state ?? "none");
    await page.touchscreen.tap(width / 2, height * 0.72);
    await sleep(1500);
    const soundAfter = await page.evaluate(() => Module.SDL2?.audioContext?.state ?? "none");
    // (Headless Chromium may run the context before any tap whatever the autoplay policy says.)
    check(soundAfter === "running", `the sound runs after the first tap (audio context ${soundBefore} -> ${soundAfter})`);
    check(await page.evaluate(() => window.kestPage.keepAwake && window.kestPage.wakeLock === "held"),
          `the screen is kept awake during play (wake lock: ${await page.evaluate(() => window.kestPage.wakeLock)})`);
    const before = sideColours(await canvasPixels(page));
    figures.levelFps = await framesPerSecond(page, 3);

    // Pull back below the player's thrower and let go: the blob flies up the floor and paints.
    for (const dx of [0, -60, 60]) {
      await page.touchscreen.touchStart(width / 2, height * 0.62);
      for (let step = 1; step <= 10; step++) {
        await page.touchscreen.touchMove(width / 2 - dx * step / 10, height * 0.62 + 20 * step);
        await sleep(30);
      }
      await page.touchscreen.touchEnd();
      await sleep(1500);
    }
    const after = sideColours(await canvasPixels(page));
    await page.screenshot({ path: path.join(folder, "browser-test.png") });
    console.log(`     floor pixels before the throws: ${JSON.stringify(before)}, after: ${JSON.stringify(after)}`);
    check(after.player > before.player * 1.2 + 500, "the throws painted the floor in the player's colour");
    check(after.computer > 500, "the computer's colour is on the floor too");

    // A hidden tab: the sound stops (and the frames), and both come back with the tab.
    const other = await context.newPage();
    await other.bringToFront();
    await sleep(600);
    const hidden = await page.evaluate(() => ({ visibility: document.visibilityState, sound: Module.SDL2.audioContext.state,
                                                frames: window.kestPage.gameFrames }));
    await sleep(500);
    const hiddenFrames = await page.evaluate(() => window.kestPage.gameFrames);
    await other.close();
    await page.bringToFront();
    const shownAgain = await waitFor(page, () => Module.SDL2.audioContext.state === "running", "the sound came back with the tab", 5000);
    check(hidden.visibility === "hidden" && hidden.sound === "suspended" && hiddenFrames - hidden.frames <= 1 && shownAgain,
          `a hidden tab suspends the sound and runs no frames (${hidden.visibility}: audio ${hidden.sound}, ` +
          `${hiddenFrames - hidden.frames} frames in 0.5 s), and both come back`);

    // Esc pauses behind "tap to continue"; a tap there goes on with the same level.
    await page.keyboard.press("Escape");
    const paused = await waitFor(page, () => window.kestPage.paused && !document.getElementById("paused").hidden, "Esc paused the game", 3000);
    const pausedAt = await page.evaluate(() => window.kestPage.gameFrames);
    await sleep(500);
    const pausedState = await page.evaluate(() => ({
      frames: window.kestPage.gameFrames, sound: Module.SDL2.audioContext.state, wakeLock: window.kestPage.wakeLock,
      text: document.getElementById("paused").textContent }));
    check(paused && pausedState.frames === pausedAt && pausedState.sound === "suspended" &&
          pausedState.text.includes("tap to continue"),
          `Esc pauses the game behind "tap to continue" (no frames, audio ${pausedState.sound}, wake lock ${pausedState.wakeLock})`);
    await page.touchscreen.tap(width / 2, height / 2);
    // Ten frames: a sixth of a second at 60 fps, most of a second on a slow two-core machine.
    await page.waitForFunction((at) => window.kestPage.gameFrames > at + 10, { timeout: 5000, polling: 100 }, pausedAt)
      .catch(() => {});
    const resumed = await page.evaluate(() => ({ paused: window.kestPage.paused, frames: window.kestPage.gameFrames,
                                                 sound: Module.SDL2.audioContext.state }));
    check(!resumed.paused && resumed.frames > pausedAt + 10 && resumed.sound === "running",
          "a tap on the pause screen goes on with the level, its frames and its sound");

    // A turned phone or a resized window: the drawing buffer follows the canvas's new size on the page
    // (times the pixel ratio, capped at 2: 3 here gives 900 x 1600), and the game draws the whole of it.
    const painted = (counts, png) => (counts.player + counts.computer) / (png.w * png.h);
    const beforeResize = await canvasPixels(page);
    await page.setViewport({ width: 450, height: 800, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
    check(await waitFor(page, () => {
      const canvas = document.getElementById("canvas");
      return canvas.width === 900 && canvas.height === 1600;
    }, "the canvas's drawing buffer followed the viewport", 5000), "the canvas's drawing buffer followed the viewport to 900 x 1600");
    await sleep(500);
    const resized = await canvasPixels(page);
    const resizedCounts = sideColours(resized);
    const share = painted(resizedCounts, resized) / Math.max(1e-6, painted(sideColours(beforeResize), beforeResize));
    console.log(`     floor after the resize (${resized.w} x ${resized.h}): ${JSON.stringify(resizedCounts)}, painted share ${share.toFixed(2)} of before`);
    check(resized.w === 900 && resized.h === 1600 && resizedCounts.player > 500 && resizedCounts.computer > 500 && share > 0.7,
          "after the resize the game draws the floor over the whole new buffer");
    await page.setViewport({ width, height, hasTouch: true, isMobile: true });

    // Progress: the page's bot plays level 1 to its end (about 35 s of game time); winning it saves the
    // record and asks for persistent storage. It plays in a small canvas: what is checked here is the
    // saving, and software WebGL on a two-core machine draws a phone-sized canvas at a dozen frames a
    // second, slow enough to stretch the level past any sensible wait.
    await page.setViewport({ width: 270, height: 480, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
    await page.goto(url + "?bot");
    await atMenu(page, "the bot's page drew a frame");
    const won = await waitFor(page, () => {
      try {
        return new TextDecoder().decode(FS.readFile(window.kestPage.dataDir + "/analytics.jsonl")).includes("LEVEL_1_COMPLETED");
      } catch { return false; }
    }, "the bot won level 1", 150000);
    if (!won) console.log(`     the bot's page ran ${await page.evaluate(() => window.kestPage.gameFrames)} frames`);
    await page.setViewport({ width, height, hasTouch: true, isMobile: true });
    // The gallery writes its record when it moves to the next level: at once in the rewarding flow,
    // about two seconds after the win in the plain one (the completed menu shows, then moves on).
    const changedSave = (bytes) => bytes !== null && (menuSave === null || !Buffer.from(bytes).equals(Buffer.from(menuSave)));
    let saved = await readSave(page);
    for (let waited = 0; won && !changedSave(saved) && waited < 10000; waited += 250) {
      await sleep(250);
      saved = await readSave(page);
    }
    if (won) {
      check(changedSave(saved),
            "winning level 1 changed the saved level record");
      const asked = await page.evaluate(() => window.kestPage.storagePersist);
      check(asked !== null && asked !== "asking", `the won level asked for persistent storage (answer: ${asked})`);
    }
    await waitFor(page, () => window.kestPage.persisted > 0 && !window.kestPage.copying,
                  "the data folder was copied to the browser's storage", 10000);
    check(await page.evaluate(() => window.kestPage.persistErrors) === 0, "no copy to the browser's storage failed");

    // A second tab must not play from the same save while this one does.
    const second = await context.newPage();
    await second.goto(url);
    const refused = await second.waitForFunction(
      () => !document.getElementById("message").hidden && document.getElementById("message").textContent.includes("another tab"),
      { timeout: 10000 }).then(() => true, () => false);
    check(refused && await second.evaluate(() => window.kestPage.firstFrameAt === null),
          "a second tab is told the game is open elsewhere and does not start");
    await second.close();

    // A browser without WebGL 2 gets a plain message instead of a black canvas (in a profile of its
    // own: this one's tab holds the saved game).
    const noWebglContext = await browser.createBrowserContext();
    const noWebgl = await noWebglContext.newPage();
    await noWebgl.evaluateOnNewDocument(() => {
      const original = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === "webgl2" ? null : original.call(this, kind, ...rest);
      };
    });
    noWebgl.on("console", () => {});  // the game logs the missing context as an error
    await noWebgl.goto(url);
    check(await noWebgl.waitForFunction(() => !document.getElementById("message").hidden &&
                                              document.getElementById("message").textContent.includes("WebGL 2") &&
                                              window.kestPage.webgl2 === false, { timeout: 20000 }).then(() => true, () => false),
          "without WebGL 2 the page says it needs it");
    await noWebglContext.close();

    // Reload without the bot: the record must come back from IndexedDB before the game starts.
    await page.goto(url);
    await atMenu(page, "the reloaded page drew a frame");
    const restored = await readSave(page);
    check(saved !== null && restored !== null && Buffer.from(restored).equals(Buffer.from(saved)),
          "after a reload the level record is the one saved before it (level 1 won)");
    check(errors.length === 0, `no errors on the page${errors.length ? ": " + errors.join("; ") : ""}`);

    // ---- saves the storage does not take ---------------------------------------------------------
    // The browser's IndexedDB writes, switched by the test: "refuse" throws as a full or blocked
    // storage does, "hang" never answers (a full quota can do that), "ok" works.
    const storageContext = await browser.createBrowserContext();
    const storagePage = await storageContext.newPage();
    await storagePage.setViewport({ width, height, hasTouch: true, isMobile: true });
    await storagePage.evaluateOnNewDocument(() => {
      window.kestSaveTimeoutMs = 1500;
      window.kestStorageMode = "ok";
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...rest) {
        if (window.kestStorageMode === "refuse") throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
        return put.apply(this, rest);
      };
      // A write transaction that never completes.
      const transaction = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function (stores, mode, ...rest) {
        if (window.kestStorageMode !== "hang" || mode !== "readwrite") return transaction.call(this, stores, mode, ...rest);
        const store = { put: () => ({}), delete: () => ({}) };
        return { objectStore: () => store };
      };
    });
    storagePage.on("console", () => {});  // the failed saves are logged as errors on purpose
    await storagePage.goto(url);
    await atMenu(storagePage, "the storage test's page drew a frame");
    const saveWith = (mode) => storagePage.evaluate((m) => {
      window.kestStorageMode = m;
      FS.writeFile(window.kestPage.dataDir + "/probe-" + performance.now() + ".txt", "x");
      Module.kestPersist();
    }, mode);
    const noticeShown = () => storagePage.evaluate(() => !document.getElementById("notice").hidden &&
                                                       document.getElementById("notice").textContent.includes("could not be saved"));
    await saveWith("refuse");
    const refusedShown = await waitFor(storagePage, () => !document.getElementById("notice").hidden, "a refused save showed a notice", 3000) &&
                         await noticeShown();
    await saveWith("ok");
    const recovered = await waitFor(storagePage, () => document.getElementById("notice").hidden && window.kestPage.persisted > 0,
                                    "the next save went through and took the notice away", 5000);
    await saveWith("hang");
    const hungShown = await waitFor(storagePage, () => !document.getElementById("notice").hidden, "a save with no answer showed a notice", 5000);
    await saveWith("ok");
    const retried = await waitFor(storagePage, () => document.getElementById("notice").hidden && !window.kestPage.copying,
                                  "the save after the stuck one went through", 5000);
    check(refusedShown && recovered && hungShown && retried,
          "a refused or stuck save shows a notice on the page, and the next save retries and clears it");
    await storageContext.close();

    // ---- layout: a turned phone, a notch ---------------------------------------------------------
    const layoutContext = await browser.createBrowserContext();
    const layoutPage = await layoutContext.newPage();
    await layoutPage.setViewport({ width: 844, height: 390, hasTouch: true, isMobile: true });
    await layoutPage.goto(url);
    await atMenu(layoutPage, "the landscape page drew a frame");
    const landscape = await layoutPage.evaluate(() => {
      const canvas = document.getElementById("canvas").getBoundingClientRect();
      const hint = document.getElementById("turn-hint");
      const box = hint.getBoundingClientRect();
      return { canvas: [canvas.left, canvas.width, canvas.height], hint: getComputedStyle(hint).display,
               text: hint.textContent, hintRight: box.right, hintWidth: box.width };
    });
    check(Math.abs(landscape.canvas[2] - 390) < 1 && Math.abs(landscape.canvas[1] - 390 * 9 / 16) < 1 &&
          landscape.hint !== "none" && landscape.text.includes("turn your phone") &&
          landscape.hintWidth > 100 && landscape.hintRight <= landscape.canvas[0] + 1,
          `a turned phone shows the largest portrait game (${landscape.canvas[1].toFixed(0)} x ${landscape.canvas[2].toFixed(0)}) ` +
          `with the "turn your phone" hint beside it (${landscape.hintWidth.toFixed(0)} px wide)`);

    // A notch over the top of a 360 x 640 screen: the game's safe area leaves it out, and the
    // menu's top buttons move below it.
    await layoutPage.setViewport({ width: 360, height: 640, hasTouch: true, isMobile: true });
    await sleep(500);
    const portraitHint = await layoutPage.evaluate(() => getComputedStyle(document.getElementById("turn-hint")).display);
    const topBefore = firstDarkRow(await canvasPixels(layoutPage)) * 640;
    const notch = 48;
    const layoutCdp = await layoutPage.createCDPSession();
    const emulated = await layoutCdp.send("Emulation.setSafeAreaInsetsOverride", { insets: { top: notch, topMax: notch } })
      .then(() => "emulated insets", () => null);
    if (!emulated)  // an older browser: the insets the page reads, set on its probe
      await layoutPage.addStyleTag({ content: `#safe-probe { padding-top: ${notch}px !important; }` });
    await layoutPage.evaluate(() => window.dispatchEvent(new Event("resize")));
    await sleep(500);
    const safeArea = await layoutPage.evaluate(() => window.kestPage.safeArea);
    const topAfter = firstDarkRow(await canvasPixels(layoutPage)) * 640;
    check(portraitHint === "none" && safeArea.top === notch && topAfter >= notch && topAfter > topBefore,
          `a ${notch} px notch (${emulated || "probe style"}) moves the menu's top buttons below it ` +
          `(top ${topBefore.toFixed(0)} -> ${topAfter.toFixed(0)} CSS px); no hint in portrait`);
    await layoutContext.close();

    // ---- another game of the build: ?game=runner, offered on the pause screen -------------------
    const runner = build.games.find((g) => g.name === "runner");
    check(runner && runner.files.length === 2, `the build's table lists the runner and its own package (${JSON.stringify(runner)})`);
    const offered = await page.evaluate(() => [...document.querySelectorAll("#other-games a")].map((a) => a.getAttribute("href")));
    check(offered.includes("?game=runner"), `the pause screen links the other games (${offered.join(", ")})`);
    const fetched = [], runnerErrors = [];
    const noteFetch = (response) => fetched.push(path.basename(new URL(response.url()).pathname));
    // (The browser itself reports a vibration the bot asks for before any tap as an error.)
    const noteError = (message) => {
      if (message.type() === "error" && !message.text().includes("navigator.vibrate")) runnerErrors.push(message.text());
    };
    page.on("response", noteFetch);
    page.on("console", noteError);
    const runnerStarted = Date.now();
    await page.goto(url + "?game=runner&bot");
    const runnerAtMenu = await atMenu(page, "the runner drew a frame");
    figures.runnerMenuMs = runnerAtMenu ? Date.now() - runnerStarted : NaN;
    const runnerPlays = await waitFor(page, () => {
      try {
        return new TextDecoder().decode(FS.readFile(window.kestPage.dataDir + "/runner/analytics.jsonl"))
          .includes("RUNNER_LEVEL_1_STARTED");
      } catch { return false; }
    }, "the runner's bot started level 1", 30000);
    const runFrom = await canvasPixels(page);
    const framesFrom = await page.evaluate(() => window.kestPage.gameFrames);
    await sleep(3000);
    const runTo = await canvasPixels(page);
    const framesTo = await page.evaluate(() => window.kestPage.gameFrames);
    // The picture moves, and the level is there: its sand-coloured track fills much of it.
    let moved = 0, sand = 0;
    for (let i = 0; i < runFrom.data.length; i += 4) {
      if (Math.abs(runFrom.data[i] - runTo.data[i]) + Math.abs(runFrom.data[i + 1] - runTo.data[i + 1]) > 40) moved++;
      const [r, g, b] = [runTo.data[i], runTo.data[i + 1], runTo.data[i + 2]];
      if (r > 200 && g > 170 && b > 120 && r > g && g > b + 20) sand++;
    }
    const movedShare = moved / (runFrom.w * runFrom.h), sandShare = sand / (runTo.w * runTo.h);
    await page.screenshot({ path: path.join(folder, "browser-test-runner.png") });
    check(runnerPlays && await page.evaluate(() => window.kestPage.game) === "runner" && framesTo > framesFrom + 30 &&
          movedShare > 0.02 && sandShare > 0.15 && runnerErrors.length === 0,
          `?game=runner plays the runner: level 1 started, ${framesTo - framesFrom} frames and ${(100 * movedShare).toFixed(0)}% ` +
          `of the picture changed in 3 s, its track on ${(100 * sandShare).toFixed(0)}% of it` +
          (runnerErrors.length ? `; errors: ${runnerErrors.join("; ")}` : ""));
    const runnerPackage = runner ? runner.files.map((f) => build.files[f].name) : [];
    check(runnerPackage.every((f) => fetched.includes(f)), `the runner's own package was fetched for it (${runnerPackage.join(", ")})`);
    check(await waitFor(page, () => window.kestPage.gameFilesCached === true, "the runner's package went into the cache", 10000),
          "the runner's package joins the build's cache once played");
    page.off("response", noteFetch);
    page.off("console", noteError);

    // ---- offline, then a new deploy --------------------------------------------------------------
    await stopServer(server);
    await page.goto(url).catch(() => {});
    const offline = await atMenu(page, "the page reached the menu with the server stopped", 20000);
    check(offline && await page.evaluate(() => !!navigator.serviceWorker.controller),
          "with the server stopped a reload reaches the main menu from the service worker");
    await page.goto(url + "?game=runner").catch(() => {});
    check(await atMenu(page, "the runner reached its menu with the server stopped", 20000) &&
          await page.evaluate(() => window.kestPage.game) === "runner",
          "with the server stopped the runner, played once, starts from the cache too");

    // The next deploy: the same files with a new version; its worker replaces the old one and its cache.
    deployDir = fs.mkdtempSync(path.join(os.tmpdir(), "kest-paint-deploy-"));
    fs.cpSync(site, deployDir, { recursive: true });
    const workerFile = path.join(deployDir, "kest-paint-sw.js");
    const nextVersion = build.version + "-next";
    fs.writeFileSync(workerFile, fs.readFileSync(workerFile, "utf8").replace(`"version":"${build.version}"`, `"version":"${nextVersion}"`));
    for (const suffix of [".br", ".gz"]) fs.rmSync(workerFile + suffix);
    server = await startServer(deployDir, server.port);
    await page.goto(url);
    await atMenu(page, "the page of the next deploy drew a frame");
    const updated = await page.waitForFunction(async (v) => {
      const keys = await caches.keys();
      return keys.length === 1 && keys[0] === "kest-paint-" + v ? keys : null;
    }, { timeout: 20000, polling: 250 }, nextVersion).then((h) => h.jsonValue(), () => null);
    check(updated !== null, `the next visit after a deploy installs its worker and removes the old cache (caches: ${JSON.stringify(updated)})`);
    await context.close();

    // ---- Lighthouse ------------------------------------------------------------------------------
    const port = Number(new URL(browser.wsEndpoint()).port);
    const started = Date.now();
    const result = await lighthouse(url, { port, output: "json", logLevel: "error", formFactor: "mobile",
                                           onlyCategories: ["performance", "accessibility", "best-practices", "seo"] });
    figures.lighthouseSeconds = (Date.now() - started) / 1000;
    const lhr = result?.lhr;
    if (lhr?.runtimeError) console.log(`     Lighthouse: ${lhr.runtimeError.code} ${lhr.runtimeError.message}`);
    figures.lighthouse = lhr ? Object.fromEntries(Object.entries(lhr.categories).map(([k, c]) => [k, c.score])) : {};
    figures.lighthouseAudits = lhr ? ["first-contentful-paint", "largest-contentful-paint", "total-blocking-time",
                                      "interactive", "total-byte-weight"].map((id) => `${id} ${lhr.audits[id]?.displayValue}`) : [];
  } finally {
    await browser.close();
    await stopServer(server);
    fs.rmSync(profileDir, { recursive: true, force: true });
    if (deployDir) fs.rmSync(deployDir, { recursive: true, force: true });
  }

  const verdict = (value, goal, atMost = true) => (Number.isFinite(value) && (atMost ? value <= goal : value >= goal) ? "met" : "missed");
  const lh = figures.lighthouse || {};
  console.log(`figures (goal 1, first visit with a fresh profile):`);
  console.log(`  transferred ${(figures.firstVisitBytes / 1e6).toFixed(2)} MB (goal <= ${goals.firstVisitBytes / 1e6}: ${verdict(figures.firstVisitBytes, goals.firstVisitBytes)})`);
  console.log(`  to the menu on the slow profile (CPU 4x, 1.6 Mbit/s, 300 ms): ${(figures.slowMenuMs / 1000).toFixed(1)} s ` +
              `(goal <= ${goals.slowMenuMs / 1000}: ${verdict(figures.slowMenuMs, goals.slowMenuMs)})`);
  console.log(`  to the menu on loopback: ${(figures.loopbackMenuMs / 1000).toFixed(2)} s (goal <= ${goals.loopbackMenuMs / 1000}: ` +
              `${verdict(figures.loopbackMenuMs, goals.loopbackMenuMs)})`);
  console.log(`  Lighthouse mobile performance ${lh.performance ?? "none"} (goal >= ${goals.lighthousePerformance}: ` +
              `${verdict(lh.performance, goals.lighthousePerformance, false)}); accessibility ${lh.accessibility ?? "none"}, ` +
              `best practices ${lh["best-practices"] ?? "none"}, SEO ${lh.seo ?? "none"} (${figures.lighthouseSeconds?.toFixed(0)} s)`);
  console.log(`  Lighthouse: ${(figures.lighthouseAudits || []).join("; ")}`);
  console.log(`figures: the runner (?game=runner) to its first frame in ${(figures.runnerMenuMs / 1000).toFixed(2)} s on loopback`);
  console.log(`figures: menu ${figures.menuFps.toFixed(1)} fps, level ${figures.levelFps.toFixed(1)} fps (goal 60 at ${width}x${height})`);
  if (failures.length) {
    console.log(`browser test: ${failures.length} check(s) failed`);
    process.exit(1);
  }
  console.log("browser test: passed");
}

main().catch((error) => {
  console.error(`browser test: ${error.stack || error}`);
  process.exit(1);
});

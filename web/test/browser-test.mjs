// The browser build played in headless Chromium: serves build-web/ on a loopback port, opens the
// page with a touch screen at 540 x 960, taps "tap to play", pulls the slingshot back and lets go,
// waits for the throw's paint, checks a screenshot (more of the player's colour on the floor than
// before the throw, and the computer's colour still there), resizes the viewport and checks that the
// drawing buffer and the game's picture follow it; then lets the page's bot win level 1,
// reloads and checks that the saved level record came back from the browser's storage. Prints the figures: page load to the main
// menu, frames per second of the menu and of the level, the wasm size gzipped.
// Usage: node browser-test.mjs BUILD_FOLDER   (CHROMIUM: the browser, default chromium on PATH)
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import puppeteer from "puppeteer-core";

const folder = path.resolve(process.argv[2] || "build-web");
const width = 540, height = 960;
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

// A static server for the build folder on 127.0.0.1, with the WebAssembly MIME type.
function serve(root) {
  const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css",
                  ".wasm": "application/wasm", ".data": "application/octet-stream" };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream",
                              "Cache-Control": "no-cache" });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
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

// The canvas's pixels as RGBA, read in the page (a PNG decoder is not needed then).
async function canvasPixels(page) {
  const result = await page.evaluate(async () => {
    const canvas = document.getElementById("canvas");
    // Read right after a frame was drawn (the drawing buffer is not kept between frames).
    const bitmap = await new Promise((resolve) => requestAnimationFrame(() => resolve(createImageBitmap(canvas))));
    const copy = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = copy.getContext("2d");
    context.drawImage(bitmap, 0, 0);
    const image = context.getImageData(0, 0, bitmap.width, bitmap.height);
    return { w: image.width, h: image.height, data: Array.from(image.data) };
  });
  return result;
}

async function framesPerSecond(page, seconds) {
  const start = await page.evaluate(() => [window.kestPage.frames, performance.now()]);
  await sleep(seconds * 1000);
  const end = await page.evaluate(() => [window.kestPage.frames, performance.now()]);
  return (end[0] - start[0]) / ((end[1] - start[1]) / 1000);
}

async function waitFor(page, condition, what, timeoutMs = 20000) {
  try {
    await page.waitForFunction(condition, { timeout: timeoutMs, polling: 100 });
    return true;
  } catch {
    check(false, `${what} (waited ${timeoutMs / 1000} s)`);
    return false;
  }
}

const readSave = (page) => page.evaluate(() => {
  const file = window.kestPage.dataDir + "/levels.dat";
  try { return Array.from(FS.readFile(file)); } catch { return null; }
});

async function main() {
  for (const file of ["kest-paint.html", "kest-paint.js", "kest-paint.wasm", "kest-paint.data"])
    if (!fs.existsSync(path.join(folder, file))) throw new Error(`${folder}/${file} is missing; run scripts/build-web`);
  const server = await serve(folder);
  const url = `http://127.0.0.1:${server.address().port}/kest-paint.html`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "kest-paint-chromium-"));
  const args = ["--headless=new", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--no-first-run", "--disable-quic", `--user-data-dir=${profile}`,
                `--window-size=${width},${height}`, "--autoplay-policy=user-gesture-required"];
  // Chromium's sandbox cannot start as root; a normal user keeps it.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args,
                                           defaultViewport: null, timeout: 60000 });
  const figures = {};
  try {
    const page = await browser.newPage();
    await page.setViewport({ width, height, hasTouch: true, isMobile: true });
    const errors = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    page.on("console", (message) => {
      if (message.type() === "error") errors.push(message.text());
    });
    page.on("response", (response) => {
      if (response.status() >= 400) errors.push(`${response.url()}: HTTP ${response.status()}`);
    });

    // First visit: the main menu, with a fresh profile and so no saved level.
    await page.goto(url);
    if (!await waitFor(page, () => window.kestPage && window.kestPage.firstFrameAt !== null, "the main menu drew a frame"))
      throw new Error("the game did not start: " + errors.join("; "));
    figures.loadToMenuMs = await page.evaluate(() => window.kestPage.firstFrameAt);
    check(await page.evaluate(() => window.kestPage.webgl2), "the page found WebGL 2");
    check(await page.evaluate(() => document.getElementById("loading").hidden), "the loading screen went at the first frame");
    const menuSave = await readSave(page);
    await sleep(1000);
    figures.menuFps = await framesPerSecond(page, 3);

    // Tap to play (the green button), then the level's first moments.
    const soundBefore = await page.evaluate(() => Module.SDL2?.audioContext?.state ?? "none");
    await page.touchscreen.tap(width / 2, height * 0.72);
    await sleep(1500);
    const soundAfter = await page.evaluate(() => Module.SDL2?.audioContext?.state ?? "none");
    // (Headless Chromium may run the context before any tap whatever the autoplay policy says.)
    check(soundAfter === "running", `the sound runs after the first tap (audio context ${soundBefore} -> ${soundAfter})`);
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

    // Progress: the page's bot plays level 1 to its end (about 35 s); winning it saves the record.
    await page.goto(url + "?bot");
    await waitFor(page, () => window.kestPage && window.kestPage.firstFrameAt !== null, "the bot's page drew a frame");
    const won = await waitFor(page, () => {
      try {
        return new TextDecoder().decode(FS.readFile(window.kestPage.dataDir + "/analytics.jsonl")).includes("LEVEL_1_COMPLETED");
      } catch { return false; }
    }, "the bot won level 1", 90000);
    await sleep(500);
    const saved = await readSave(page);
    if (won)
      check(saved !== null && (menuSave === null || !Buffer.from(saved).equals(Buffer.from(menuSave))),
            "winning level 1 changed the saved level record");
    await waitFor(page, () => window.kestPage.persisted > 0 && !window.kestPage.copying,
                  "the data folder was copied to the browser's storage", 10000);
    check(await page.evaluate(() => window.kestPage.persistErrors) === 0, "no copy to the browser's storage failed");

    // A second tab must not play from the same save while this one does.
    const second = await browser.newPage();
    await second.goto(url);
    const refused = await second.waitForFunction(
      () => !document.getElementById("message").hidden && document.getElementById("message").textContent.includes("another tab"),
      { timeout: 10000 }).then(() => true, () => false);
    check(refused && await second.evaluate(() => window.kestPage.firstFrameAt === null),
          "a second tab is told the game is open elsewhere and does not start");
    await second.close();

    // A browser without WebGL 2 gets a plain message instead of a black canvas.
    const noWebgl = await browser.newPage();
    await noWebgl.evaluateOnNewDocument(() => {
      const original = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === "webgl2" ? null : original.call(this, kind, ...rest);
      };
    });
    await noWebgl.goto(url);
    await sleep(1000);
    check(await noWebgl.evaluate(() => !document.getElementById("message").hidden &&
                                       document.getElementById("message").textContent.includes("WebGL 2") &&
                                       window.kestPage.webgl2 === false),
          "without WebGL 2 the page says it needs it");
    await noWebgl.close();

    // Reload without the bot: the record must come back from IndexedDB before the game starts.
    await page.goto(url);
    await waitFor(page, () => window.kestPage && window.kestPage.firstFrameAt !== null, "the reloaded page drew a frame");
    const restored = await readSave(page);
    check(saved !== null && restored !== null && Buffer.from(restored).equals(Buffer.from(saved)),
          "after a reload the level record is the one saved before it (level 1 won)");
    check(errors.length === 0, `no errors on the page${errors.length ? ": " + errors.join("; ") : ""}`);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  const wasm = fs.readFileSync(path.join(folder, "kest-paint.wasm"));
  figures.wasmBytes = wasm.length;
  figures.wasmGzipBytes = zlib.gzipSync(wasm, { level: 9 }).length;
  console.log(`figures: page load to main menu ${figures.loadToMenuMs.toFixed(0)} ms (goal <= 2000); ` +
              `menu ${figures.menuFps.toFixed(1)} fps, level ${figures.levelFps.toFixed(1)} fps (goal 60 at ${width}x${height}); ` +
              `wasm ${(figures.wasmBytes / 1048576).toFixed(2)} MB, ${(figures.wasmGzipBytes / 1048576).toFixed(2)} MB gzipped (goal <= 1.5)`);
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

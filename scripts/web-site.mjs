// Turns the browser build's link output (BUILD/kest-paint.html, .js, .wasm, .data, the page's
// stylesheet and script) into the site a static host serves, in BUILD/site/:
//   - every file the page loads under a content-hashed name (kest-paint.<10 hex>.wasm, ...), so a
//     host may keep them for a year; the page itself, the service worker and the manifest keep
//     their names and are to be served as no-cache;
//   - kest-paint.html with the hashed names and the build's table (window.kestBuild: the hashed name
//     of each file, its size and its compressed size), without the tag for the game's script, which
//     the page script loads once its loading screen is painted;
//   - each game's own package (kest-paint-NAME.data and its loader kest-paint-NAME-data.js, for the
//     games of web-data/games.txt), listed in the table's games but left out of the precache;
//   - kest-paint.webmanifest and the icons (web/icons, drawn by scripts/make_web_icons.py);
//   - kest-paint-sw.js: web/kest-paint-sw.js with the build's version and file list before it;
//   - a .br (brotli, quality 11) and a .gz (gzip, level 9) copy beside every file.
// The folder is written anew each time, so no file of an older build stays in it.
// Usage: node scripts/web-site.mjs BUILD_FOLDER
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import url from "node:url";
import zlib from "node:zlib";

const root = path.resolve(path.dirname(url.fileURLToPath(import.meta.url)), "..");
const build = path.resolve(process.argv[2] || "build-web");
const site = path.join(build, "site");
const webDir = path.join(root, "web");

// The manifest's colours: the page's background (web/shell.html's theme-color and kest-paint.css say the same).
const themeColour = "#1b1b24";
const hashLength = 10;

function fail(message) {
  console.error(`web-site.mjs: ${message}`);
  process.exit(1);
}

function read(file) {
  try {
    return fs.readFileSync(file);
  } catch (error) {
    fail(`${file} cannot be read (${error.code}); run scripts/build-web`);
  }
}

const hashed = (name, bytes) => {
  const digest = crypto.createHash("sha256").update(bytes).digest("hex").slice(0, hashLength);
  const dot = name.lastIndexOf(".");
  return `${name.slice(0, dot)}.${digest}${name.slice(dot)}`;
};

// The versioned files: name in the build -> bytes.
const sources = new Map();
for (const name of ["kest-paint.js", "kest-paint.wasm", "kest-paint.data", "kest-paint.css", "kest-paint-page.js"])
  sources.set(name, read(path.join(build, name)));
for (const size of [192, 512]) sources.set(`kest-paint-${size}.png`, read(path.join(webDir, "icons", `kest-paint-${size}.png`)));
// The games beside the default one (scripts/web-data.py's games.txt: "NAME TITLE" a line), each with
// its own package, which only a visit to ?game=NAME fetches and so stays out of the precache.
const games = [{ name: "paint", title: "Kest Paint" }];
const gameFiles = new Set();
const gamesList = path.join(build, "web-data", "games.txt");
for (const line of (fs.existsSync(gamesList) ? fs.readFileSync(gamesList, "utf8") : "").split("\n")) {
  if (!line.trim()) continue;
  const [name, ...title] = line.trim().split(" ");
  const own = [`kest-paint-${name}.data`, `kest-paint-${name}-data.js`];
  for (const file of own) {
    sources.set(file, read(path.join(build, file)));
    gameFiles.add(file);
  }
  // "KEST RUN" (the main menu's title) reads "Kest Run" on the page.
  const words = (title.length ? title : [name]).map((w) => w[0].toUpperCase() + w.slice(1).toLowerCase());
  games.push({ name, title: words.join(" "), files: own });
}

fs.rmSync(site, { recursive: true, force: true });
fs.mkdirSync(site, { recursive: true });

const files = {};  // build name -> { name: hashed name, bytes, br, gz }
const written = [];
function write(name, bytes) {
  fs.writeFileSync(path.join(site, name), bytes);
  written.push(name);
}
for (const [name, bytes] of sources) {
  const target = hashed(name, bytes);
  write(target, bytes);
  files[name] = { name: target, bytes: bytes.length };
}

// The manifest: installable as a portrait app that opens the page.
const manifest = {
  id: "./kest-paint.html",
  name: "Kest Paint",
  short_name: "Kest Paint",
  description: "Fling a squashy paint blob and cover more of the floor than the computer.",
  start_url: "./kest-paint.html",
  scope: "./",
  display: "standalone",
  orientation: "portrait",
  theme_color: themeColour,
  background_color: themeColour,
  icons: [192, 512].map((size) => ({ src: files[`kest-paint-${size}.png`].name, sizes: `${size}x${size}`,
                                     type: "image/png", purpose: "any" })),
};
write("kest-paint.webmanifest", Buffer.from(JSON.stringify(manifest, null, 2) + "\n"));

// The version names the service worker's cache: it changes with any versioned file and with the page.
let html = read(path.join(build, "kest-paint.html")).toString();
const version = crypto.createHash("sha256")
  .update(Object.values(files).map((f) => f.name).sort().join("\n") + "\n" + html).digest("hex").slice(0, hashLength);

// Compressed sizes are known only once compressed; the page's table gets them for its loading bar.
function compress(name) {
  const bytes = fs.readFileSync(path.join(site, name));
  const br = zlib.brotliCompressSync(bytes, { params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
    [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    [zlib.constants.BROTLI_PARAM_MODE]: name.endsWith(".wasm") || name.endsWith(".data") || name.endsWith(".png")
      ? zlib.constants.BROTLI_MODE_GENERIC : zlib.constants.BROTLI_MODE_TEXT,
  } });
  const gz = zlib.gzipSync(bytes, { level: 9 });
  fs.writeFileSync(path.join(site, name + ".br"), br);
  fs.writeFileSync(path.join(site, name + ".gz"), gz);
  return { br: br.length, gz: gz.length };
}
for (const file of Object.values(files)) Object.assign(file, compress(file.name));

// The page: hashed names in its links, the build's table before its own script.
const table = { version, files: {}, games };
for (const [name, file] of Object.entries(files)) table.files[name] = { name: file.name, bytes: file.bytes, br: file.br };
for (const name of ["kest-paint.css", "kest-paint-page.js", "kest-paint.js", "kest-paint-192.png"]) {
  const pattern = new RegExp(`(href|src)="${name.replace(/[.]/g, "\\.")}"`, "g");
  if (!pattern.test(html)) fail(`kest-paint.html does not link ${name} (web/shell.html changed?)`);
  html = html.replace(pattern, `$1="${files[name].name}"`);
}
// The page script loads the game's script itself once the loading screen has been painted (so the
// screen comes first and the downloads after it): the link's own tag for it goes.
const gameTag = new RegExp(`<script async type="text/javascript" src="${files["kest-paint.js"].name.replace(/[.]/g, "\\.")}"></script>\n?`);
if (!gameTag.test(html)) fail("kest-paint.html has no script tag for kest-paint.js (the link's output changed?)");
html = html.replace(gameTag, "");
const tableScript = `<script>window.kestBuild = ${JSON.stringify(table)};</script>\n`;
html = html.replace(/<script src="kest-paint-page\.[0-9a-f]+\.js"><\/script>/, (tag) => tableScript + tag);
if (!html.includes(tableScript)) fail("kest-paint.html has no page script to put the build's table before");
write("kest-paint.html", Buffer.from(html));

// The service worker: the build's version and its files, then the worker's own code.
// A game's own package is not in it: the page adds it to this build's cache once that game has run.
const precache = ["kest-paint.html", "kest-paint.webmanifest",
                  ...Object.entries(files).filter(([name]) => !gameFiles.has(name)).map(([, f]) => f.name)];
const worker = `self.kestBuild = ${JSON.stringify({ version, precache })};\n` +
  read(path.join(webDir, "kest-paint-sw.js")).toString();
write("kest-paint-sw.js", Buffer.from(worker));
for (const name of ["kest-paint.html", "kest-paint.webmanifest", "kest-paint-sw.js"]) compress(name);

let total = 0, totalBr = 0;
for (const name of written) {
  total += fs.statSync(path.join(site, name)).size;
  totalBr += fs.statSync(path.join(site, name + ".br")).size;
}
console.log(`web-site.mjs: ${written.length} files in ${path.relative(process.cwd(), site) || site} (version ${version}): ` +
            `${(total / 1048576).toFixed(2)} MB, ${(totalBr / 1048576).toFixed(2)} MB as brotli`);

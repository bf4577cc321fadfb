// The web page's figures in headless chromium (Debian's), on the site as scripts/web.sh builds
// it with the demo data set:
//   load   page load to the first picture on the canvas (the shape prompt), from the start of
//          the navigation, over fresh loads (no cache: the server says no-store)
//   key    a key pressed (keydown) to the picture handed to the canvas, and to the next frame
//          the browser shows, alternately Right and Left over the demo shapes
//   sizes  the module, its script and the page's files gzipped (-9), and the whole site
//
//   node bench/web_page.mjs build-web/site [LOADS] [KEYS]
// Needs tests/displays/web/node_modules (scripts/web.sh --tests). Prints a table of median, 90th
// percentile and maximum in ms.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launch } from '../tests/displays/web/lib/browsers.mjs';
import { allFiles, gzipped, stats } from './web_figures.mjs';
import { startServer } from '../tests/displays/web/lib/server.mjs';

const [site, loads = '30', keys = '200'] = process.argv.slice(2);
if (!site) {
  console.error('usage: node bench/web_page.mjs SITE [LOADS] [KEYS]');
  process.exit(2);
}

function row(name, s, limit) {
  const f = (v) => v.toFixed(2).padStart(8);
  console.log(`${name.padEnd(28)}${f(s.median)}${f(s.p90)}${f(s.max)}  n=${s.n}${limit ? `  limit ${limit}` : ''}`);
}

const empty = mkdtempSync(path.join(tmpdir(), 'morvel-bench-'));
const server = await startServer(site, empty);
const { browser, close } = await launch('chromium');
const page = await browser.newPage();
await page.setViewport({ width: 1280, height: 900 });

const waitForKey = () => page.waitForFunction(
  () => window.morvel && window.morvel.state === 'waiting' && window.morvel.queue.length === 0,
  { polling: 'raf', timeout: 10000 });

const loadTimes = [];
for (let i = 0; i < Number(loads); i++) {
  await page.goto(`${server.url}index.html`);
  await waitForKey();
  loadTimes.push(await page.evaluate(() => window.morvel.firstPicture));
}

await page.keyboard.press('0');
await page.keyboard.press('Enter');
await waitForKey();
const toPresent = [];
const toFrame = [];
for (let i = 0; i < Number(keys); i++) {
  const before = await page.evaluate(() => window.morvel.presents);
  await page.keyboard.press(i % 2 === 0 ? 'ArrowRight' : 'ArrowLeft');
  const times = await page.evaluate((n) => new Promise((resolve) => {
    const look = () => {
      if (window.morvel.presents > n && window.morvel.state === 'waiting') {
        const presented = window.morvel.lastPresent;
        requestAnimationFrame((frame) => resolve({ key: window.morvel.lastKey, presented, frame }));
      } else {
        setTimeout(look, 0);
      }
    };
    look();
  }), before);
  toPresent.push(times.presented - times.key);
  toFrame.push(Math.max(times.frame, times.presented) - times.key);
}
await close();
await server.close();
rmSync(empty, { recursive: true, force: true });

console.log(`${''.padEnd(28)}  median     p90     max   (ms)`);
row('load to first picture', stats(loadTimes), '300');
row('key to picture on canvas', stats(toPresent));
row('key to next frame shown', stats(toFrame), '16');
const code = ['morvel.wasm', 'morvel.js', 'page.js', 'page_keys.js', 'page_files.js', 'studio_draw.js',
  'studio_gallery.js', 'studio_panel.js', 'studio.js', 'page.css', 'index.html']
  .map((f) => path.join(site, f));
console.log(`module and scripts, gzipped: ${(gzipped(code.slice(0, 9)) / 1024).toFixed(1)} KB (limit 150 KB); ` +
  `with the page's HTML and CSS: ${(gzipped(code) / 1024).toFixed(1)} KB`);
console.log(`whole site with the demo data, gzipped: ${(gzipped(allFiles(site)) / 1024).toFixed(1)} KB (limit 1024 KB)`);

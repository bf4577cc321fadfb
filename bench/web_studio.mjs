// The studio's figures in headless chromium (Debian's), on the site as scripts/web.sh builds it:
//   demo screen    the demo files dropped on a page without files, to the gallery's first
//                  screen: every thumbnail in view drawn (and the viewer's picture shown)
//   large screen   the same for an archive of 10,000 shapes (the demo's 124 entries over and
//                  over, each shape its own record), with the demo's palettes
//   scrolling      the 10,000-shape gallery scrolled from top to bottom a screen a frame:
//                  the longest task meanwhile (PerformanceObserver longtask, 50 ms and more)
//   animation      a shape played at 30 frames a second for 5 s: how late each frame painted
//                  is against its time on the rate, in display frames
//   size           every file of the site gzipped (-9), the demo data set included
//
//   node bench/web_studio.mjs build-web/site HOST_BUILD [RUNS]
// Needs tests/displays/web/node_modules (scripts/web.sh --tests) and the native build's morvel-demo.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launch } from '../tests/displays/web/lib/browsers.mjs';
import { allFiles, gzipped, row, stats } from './web_figures.mjs';
import { startServer } from '../tests/displays/web/lib/server.mjs';

const [site, host, runs = '10'] = process.argv.slice(2);
if (!site || !host) {
  console.error('usage: node bench/web_studio.mjs SITE HOST_BUILD [RUNS]');
  process.exit(2);
}

// An archive of n records over the entries of the demo archive, in turn.
function largeArchive(demo, n) {
  const count = demo.readUInt32LE(84);
  const bodyStart = 128 + 8 * count;
  const table = Buffer.alloc(128 + 8 * n);
  demo.copy(table, 0, 0, 128);
  table.writeUInt32LE(n, 84);
  const shift = table.length - bodyStart;
  for (let k = 0; k < n; k++) {
    const offset = demo.readUInt32LE(128 + 8 * (k % count));
    const length = demo.readUInt32LE(132 + 8 * (k % count));
    table.writeUInt32LE(offset === 0 ? 0 : offset + shift, 128 + 8 * k);
    table.writeUInt32LE(length, 132 + 8 * k);
  }
  return Buffer.concat([table, demo.subarray(bodyStart)]);
}

const work = mkdtempSync(path.join(tmpdir(), 'morvel-studio-bench-'));
const demoDir = path.join(work, 'demo');
mkdirSync(demoDir);
execFileSync(path.join(host, 'morvel-demo'), [demoDir]);
mkdirSync(path.join(work, 'none'));
writeFileSync(path.join(work, 'none', 'files.json'), '[]');
const demoFiles = ['shapes.vga', 'palettes.flx', 'intropal.dat'].map((name) => ({ name, bytes: readFileSync(path.join(demoDir, name)) }));
const large = largeArchive(demoFiles[0].bytes, 10000);

const server = await startServer(site, work);
const { browser, close } = await launch('chromium');
const page = await browser.newPage();
await page.setViewport({ width: 1280, height: 900 });

// Loads the page without files, drops files, and resolves to the ms from the drop to the
// gallery's first screen.
async function firstScreen(files) {
  await page.goto(`${server.url}index.html?data=cases/none`);
  await page.waitForFunction(() => window.morvel && window.morvel.state === 'waiting', { timeout: 20000 });
  const payload = files.map(({ name, bytes }) => ({ name, base64: bytes.toString('base64') }));
  return page.evaluate(async (list) => {
    const transfer = new DataTransfer();
    for (const { name, base64 } of list) {
      transfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
    }
    const stats = window.morvel.studio.gallery;
    const start = performance.now();
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    await new Promise((resolve) => {
      const look = () => (stats.firstScreen !== null && stats.firstScreen > start ? resolve() : requestAnimationFrame(look));
      look();
    });
    return stats.firstScreen - start;
  }, payload);
}

const demoScreens = [];
const largeScreens = [];
for (let i = 0; i < Number(runs); i++) {
  demoScreens.push(await firstScreen(demoFiles));
  largeScreens.push(await firstScreen([{ name: 'shapes.vga', bytes: large }, demoFiles[1]]));
}

// Scrolls the open 10,000-shape gallery to its end, a screen per frame; the longest task.
const scrolled = await page.evaluate(async () => {
  const tasks = [];
  const observer = new PerformanceObserver((list) => tasks.push(...list.getEntries().map((e) => e.duration)));
  observer.observe({ entryTypes: ['longtask'] });
  const gallery = document.getElementById('gallery');
  const start = performance.now();
  let steps = 0;
  while (gallery.scrollTop + gallery.clientHeight < gallery.scrollHeight - 1) {
    gallery.scrollTop += gallery.clientHeight;
    steps++;
    await new Promise((resolve) => requestAnimationFrame(resolve));
  }
  await new Promise((resolve) => setTimeout(resolve, 200));
  observer.disconnect();
  return { longest: Math.max(0, ...tasks), long: tasks.length, steps, ms: performance.now() - start };
});

// Shape 2 of the demo (8 frames) at 30 frames a second for 5 s.
await firstScreen(demoFiles);
const played = await page.evaluate(async () => {
  window.morvel.select(2, 0);
  document.getElementById('fps').value = '30';
  const ticks = [];
  const tick = (t) => {
    ticks.push(t);
    if (ticks.length < 400) {
      requestAnimationFrame(tick);
    }
  };
  requestAnimationFrame(tick);
  window.morvel.studio.painted.length = 0;
  window.morvel.studio.play(true);
  await new Promise((resolve) => setTimeout(resolve, 5000));
  window.morvel.studio.play(false);
  return { painted: window.morvel.studio.painted.map((e) => e.t), ticks };
});
await close();
await server.close();

const gaps = played.ticks.slice(1).map((t, i) => t - played.ticks[i]).sort((a, b) => a - b);
const display = gaps[Math.floor(gaps.length / 2)];
const t0 = played.painted[0];
const late = played.painted.map((t, i) => Math.max(0, t - (t0 + (i * 1000) / 30)));

console.log(`${''.padEnd(26)}  median     p90     max`);
row('demo dropped, 1st screen', stats(demoScreens), 'ms', 'goal at most 150 ms');
row('10,000 shapes, 1st screen', stats(largeScreens), 'ms', 'goal at most 300 ms');
console.log(`scrolling 10,000 shapes: ${scrolled.steps} screens in ${scrolled.ms.toFixed(0)} ms, ` +
  `${scrolled.long} tasks of 50 ms or more, the longest ${scrolled.longest.toFixed(1)} ms (goal: none over 50 ms)`);
row('30 fps, lateness', stats(late), 'ms', `display frame ${display.toFixed(1)} ms; goal: none late by more`);
console.log(`30 fps: ${played.painted.length} frames painted in 5 s, ${late.filter((l) => l > display).length} late by more than a display frame`);
const size = gzipped(allFiles(site));
console.log(`the whole site with the demo data, gzipped: ${(size / 1024).toFixed(1)} KB (goal at most 400 KB)`);
rmSync(work, { recursive: true, force: true });

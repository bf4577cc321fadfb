// The studio's export in headless chromium (Debian's) beside the native tool, in the same run:
//   zip in the page    window.morvel.exportZip() of the demo archive: its files copied into
//                      the tool's module, morvel-tool's export there, the zip of what it wrote
//                      (the first call also loads and compiles the module: told apart)
//   native export      morvel-tool export of the same archive with the same palette into a
//                      fresh folder, as a process (its start included), one worker and all
//   pack in the page   window.morvel.pack() of that zip (with --base the page's archive): the
//                      zip unpacked, morvel-tool's pack, the new archive handed to the viewer
//   native pack        morvel-tool pack --base of the same export folder, as a process
//   size               every file of the site gzipped (-9), the demo data set included
//
//   node bench/web_export.mjs build-web/site HOST_BUILD [RUNS]
// Needs tests/displays/web/node_modules (scripts/web.sh --tests) and the native morvel-demo and
// morvel-tool.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launch } from '../tests/displays/web/lib/browsers.mjs';
import { startServer } from '../tests/displays/web/lib/server.mjs';
import { allFiles, gzipped, row, stats } from './web_figures.mjs';

const [site, host, runs = '10'] = process.argv.slice(2);
if (!site || !host) {
  console.error('usage: node bench/web_export.mjs SITE HOST_BUILD [RUNS]');
  process.exit(2);
}

const work = mkdtempSync(path.join(tmpdir(), 'morvel-export-bench-'));
const demo = path.join(work, 'demo');
mkdirSync(demo);
execFileSync(path.join(host, 'morvel-demo'), [demo]);
copyFileSync(path.join(site, 'demo', 'files.json'), path.join(demo, 'files.json'));

const server = await startServer(site, work);
const { browser, close } = await launch('chromium');
const page = await browser.newPage();
await page.goto(`${server.url}index.html?data=cases/demo`);
await page.waitForFunction(() => window.morvel && window.morvel.studio && window.morvel.studio.gallery.firstScreen !== null,
  { timeout: 20000, polling: 20 });
const timed = await page.evaluate(async (n) => {
  const times = [];
  let bytes = 0;
  for (let i = 0; i < n + 1; i++) {
    const start = performance.now();
    bytes = (await window.morvel.exportZip()).length;
    times.push(performance.now() - start);
  }
  const zip = await window.morvel.exportZip();
  const packs = [];
  const parts = [];
  for (let i = 0; i < n; i++) {
    const start = performance.now();
    await window.morvel.pack([{ name: 'export.zip', bytes: zip }]);
    packs.push(performance.now() - start);
    parts.push(window.morvel.studio.lastPack());
  }
  return { first: times[0], warm: times.slice(1), bytes, packs, parts };
}, Number(runs));
await close();
await server.close();

const native = (extra) => Array.from({ length: Number(runs) }, () => {
  const out = path.join(work, 'native');
  rmSync(out, { recursive: true, force: true });
  const start = process.hrtime.bigint();
  execFileSync(path.join(host, 'morvel-tool'), ['export', '-q', '--palette', `${path.join(demo, 'palettes.flx')}:0`, ...extra,
    '-o', out, path.join(demo, 'shapes.vga')]);
  return Number(process.hrtime.bigint() - start) / 1e6;
});
const nativeOne = native(['--jobs', '1']);
const nativeAll = native([]);
// The native pack as a process (its start included), on the cores the benchmark has, or on the
// first of them alone (taskset), as the page's tool has one thread.
const firstCore = readFileSync('/proc/self/status', 'utf8').match(/Cpus_allowed_list:\s*(\d+)/)[1];
const nativePackOn = (prefix) => Array.from({ length: Number(runs) }, () => {
  const out = path.join(work, 'packed.vga');
  rmSync(out, { force: true });
  const start = process.hrtime.bigint();
  const command = [...prefix, path.join(host, 'morvel-tool'), 'pack', '-q', path.join(work, 'native'), '--base', path.join(demo, 'shapes.vga'), '-o', out];
  execFileSync(command[0], command.slice(1));
  return Number(process.hrtime.bigint() - start) / 1e6;
});
const nativePack = nativePackOn([]);
const nativePackOne = nativePackOn(['taskset', '-c', firstCore]);
rmSync(work, { recursive: true, force: true });

console.log(`${''.padEnd(26)}  median     p90     max`);
console.log(`zip in the page, first call (module loaded): ${timed.first.toFixed(1)} ms; zip of ${(timed.bytes / 1024).toFixed(0)} KB`);
row('zip in the page', stats(timed.warm), 'ms', 'goal at most 1000 ms');
row('native export, 1 worker', stats(nativeOne), 'ms', '');
row('native export, all cores', stats(nativeAll), 'ms', '');
row('pack in the page', stats(timed.packs), 'ms', 'goal at most 2x the native pack');
row('native pack --base', stats(nativePack), 'ms', '');
row('native pack, one core', stats(nativePackOne), 'ms', '');
// Where the page's pack spends its time: in the worker (the zip read, the files copied into
// the tool's folder, the tool's pack, the result read), the rest of the round trip to it (the
// files handed over and back), and the new archive handed to the viewer, gallery and storage.
const part = (name) => stats(timed.parts.map((p) => p[name]));
row('  worker: zip read', part('read'), 'ms', '');
row('  worker: files placed', part('place'), 'ms', '');
row('  worker: the tool\'s pack', part('tool'), 'ms', '');
row('  worker: result read', part('after'), 'ms', '');
row('  to the worker and back', stats(timed.parts.map((p) => p.worker - p.read - p.place - p.tool - p.after)), 'ms', '');
row('  viewer, gallery, storage', part('handIn'), 'ms', '');
console.log(`whole site with the demo data, gzipped: ${(gzipped(allFiles(site)) / 1024).toFixed(1)} KB (goal at most 500 KB)`);

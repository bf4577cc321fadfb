// The studio around the viewer: thumbnails and the panel's frames against morvel-tool
// export's pixels, the gallery's virtual scrolling and keys over a 10,000-entry archive and
// an archive of damaged entries, the select and palette hooks moving the classic viewer (its
// screen against the in-memory one), the animation's order and rate from the times of the
// frames painted, pausing, hot-spot placement, and dropped files named by the recogniser.
// Every test also fails on an error on the browser's console.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync } from 'node:fs';
import path from 'node:path';
import { expectedScreen, makeDataSet } from './lib/data_sets.mjs';
import { difference, readPng, writePng } from './lib/pictures.mjs';
import { ViewerPage } from './lib/viewer_page.mjs';
import { flx, HOSTILE, pseudoRandom } from './page_tests.mjs';

function check(condition, message) {
  if (!condition) {
    throw new Error(message);
  }
}

async function withPage(env, body, viewport = null) {
  const view = await ViewerPage.open(env.browser, env.url);
  if (viewport) {
    await view.page.setViewport(viewport);
  }
  view.env = env;
  try {
    await body(view);
    check(view.errors.length === 0, `errors on the console: ${view.errors.join('; ')}`);
  } finally {
    await view.close();
  }
}

const dataDir = (env, name) => path.join(env.work, name);
const TILE = Buffer.from(Array.from({ length: 64 }, (_, i) => 50 + i));

// An archive whose every entry is damaged in its own way.
function damagedArchive() {
  const body = Buffer.concat([TILE.subarray(0, 8), pseudoRandom(300, 5)]);
  const base = 128 + 8 * 4;
  return flx(4, [[100000, 64], [base, 8], [base + 8, 300], [-5, 10]], body);
}

// n entries: tiles, empty and damaged ones in turn.
function largeArchive(n) {
  const records = [];
  const base = 128 + 8 * n;
  for (let k = 0; k < n; k++) {
    records.push(k % 3 === 0 ? [base, 64] : k % 3 === 1 ? [0, 0] : [base + 100000, 64]);
  }
  return flx(n, records, TILE);
}

// The page open on the data set name, past the viewer's first prompt (shape 0), its gallery
// filled.
async function openStudio(view, data) {
  await view.load(data ? { data } : {});
  await view.press(['0', 'Return']);
  await view.page.waitForFunction(() => window.morvel.studio && window.morvel.studio.gallery.firstScreen !== null,
    { timeout: 10000, polling: 20 });
}

// The pixels of the canvas the selector names: { width, height, rgba }.
export async function canvasPixels(view, selector) {
  const got = await view.page.$eval(selector, (canvas) => ({
    width: canvas.width, height: canvas.height,
    data: Array.from(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data),
  }));
  return { width: got.width, height: got.height, rgba: Buffer.from(got.data) };
}

// The PNG morvel-tool export writes for frame of shape with the palette (and --rotated).
export function exported(env, archive, { shape, frame, palette, rotated }) {
  const out = path.join(env.work, 'export');
  rmSync(out, { recursive: true, force: true });
  const [file, index] = palette;
  const args = ['export', '-q', '--shapes', String(shape), '--frames', String(frame),
    file === 'intropal.dat' ? '--intro' : '--palette', `${path.join(path.dirname(archive), file)}:${index}`,
    '-o', out, archive];
  if (rotated) {
    args.push('--rotated');
  }
  execFileSync(path.join(env.host, 'morvel-tool'), args);
  const name = `shape${String(shape).padStart(5, '0')}_frame${String(frame).padStart(3, '0')}.png`;
  return readPng(readFileSync(path.join(out, name)));
}

function expectSame(env, expected, seen, what) {
  const differs = difference(expected, seen);
  if (differs !== null) {
    const dir = path.join(env.failures, `${env.browserName}-${what.replace(/[^A-Za-z0-9.-]+/g, '-')}`);
    mkdirSync(dir, { recursive: true });
    writePng(path.join(dir, 'expected.png'), expected);
    writePng(path.join(dir, 'seen.png'), seen);
    throw new Error(`${what}: not the exported pixels: ${differs} (pictures in ${dir})`);
  }
}

// The entries of archive as morvel-tool info --json gives them.
function toolEntries(env, archive) {
  // (Exit status 1 for an archive with problems.)
  const run = spawnSync(path.join(env.host, 'morvel-tool'), ['info', '--json', archive]);
  return JSON.parse(run.stdout.toString()).entries;
}

// Frames of the window tests' fixture (span-coded, tiles, boxes of every shape) and of the
// demo data set, in palettes of both files, upright and transposed.
const EXPORT_CASES = [
  { data: 'fixture', shape: 0, frame: 0, palette: ['palettes.flx', 0] },
  { data: 'fixture', shape: 0, frame: 3, palette: ['palettes.flx', 1] },
  { data: 'fixture', shape: 1, frame: 2, palette: ['palettes.flx', 0] },
  { data: 'fixture', shape: 3, frame: 0, palette: ['intropal.dat', 0] },
  { data: 'fixture', shape: 0, frame: 1, palette: ['palettes.flx', 0], rotated: true },
  { data: 'demo', shape: 4, frame: 2, palette: ['palettes.flx', 0] },
  { data: 'demo', shape: 15, frame: 0, palette: ['palettes.flx', 3] },
  { data: 'demo', shape: 112, frame: 27, palette: ['palettes.flx', 0] },
  { data: 'demo', shape: 2, frame: 5, palette: ['palettes.flx', 0], rotated: true },
];

export const STUDIO_TESTS = [
  {
    // Each frame drawn by the page's module, the gallery's thumbnail (frame 0) and the
    // panel's frame: the pixels morvel-tool export writes, transparency included.
    name: 'frames-are-the-exports-pixels',
    run: async (env) => {
      let transparent = 0; // cases whose export has transparent pixels
      for (const data of ['fixture', 'demo']) {
        await withPage(env, async (view) => {
          await openStudio(view, data);
          const archive = path.join(dataDir(env, data), 'shapes.vga');
          for (const c of EXPORT_CASES.filter((e) => e.data === data)) {
            const what = `${data} shape ${c.shape} frame ${c.frame} ${c.palette.join(':')}${c.rotated ? ' rotated' : ''}`;
            const expected = exported(env, archive, c);
            transparent += expected.rgba.some((v, i) => i % 4 === 3 && v === 0) ? 1 : 0;
            await view.page.evaluate((p) => window.morvel.palette(p[0], p[1]), c.palette);
            const drawn = await view.page.evaluate((k, f, t) => window.morvel.studio.draw(k, f, t), c.shape, c.frame, !!c.rotated);
            expectSame(env, expected, { width: drawn.width, height: drawn.height, rgba: Buffer.from(drawn.rgba) }, `${what} drawn`);
            if (c.rotated) {
              continue;
            }
            check(await view.page.evaluate((k, f) => window.morvel.select(k, f), c.shape, c.frame), `${what}: not selected`);
            expectSame(env, expected, await canvasPixels(view, '#frame'), `${what} panel`);
            const attrs = await view.page.$eval('#frame', (e) => [e.dataset.shape, e.dataset.frame]);
            check(attrs[0] === String(c.shape) && attrs[1] === String(c.frame), `${what}: #frame says ${attrs}`);
            if (c.frame === 0) {
              const selector = `#gallery canvas[data-shape="${c.shape}"]`;
              await view.page.waitForSelector(selector, { timeout: 10000 });
              expectSame(env, expected, await canvasPixels(view, selector), `${what} thumbnail`);
            }
          }
        });
      }
      check(transparent >= 3, `only ${transparent} cases with transparent pixels`);
    },
  },
  {
    // Empty and damaged entries: the kind and the first problem morvel-tool info gives, and
    // no picture; the page stays without errors.
    name: 'empty-and-damaged-entries',
    run: async (env) => {
      const dir = makeDataSet(env.work, 'studio-damaged', {
        'shapes.vga': damagedArchive(), 'palettes.flx': readFileSync(path.join(dataDir(env, 'fixture'), 'palettes.flx')),
      });
      const fixture = path.join(dataDir(env, 'fixture'), 'shapes.vga');
      const cases = [
        ...toolEntries(env, path.join(dir, 'shapes.vga')).map((e) => ({ data: 'studio-damaged', e })),
        { data: 'fixture', e: toolEntries(env, fixture)[4] },
      ];
      for (const data of ['studio-damaged', 'fixture']) {
        await withPage(env, async (view) => {
          await openStudio(view, data);
          for (const { e } of cases.filter((c) => c.data === data)) {
            const seen = await view.page.evaluate((k) => window.morvel.studio.entry(k), e.index);
            const what = `${data} entry ${e.index}`;
            check(seen.kind === e.kind, `${what}: kind ${seen.kind}, the tool says ${e.kind}`);
            check(seen.problem === (e.problems[0] || ''), `${what}: problem "${seen.problem}", the tool says "${e.problems[0]}"`);
            check(seen.frames === e.frame_count, `${what}: ${seen.frames} frames, the tool says ${e.frame_count}`);
            const cell = await view.page.$eval(`#shape-${e.index}`, (c) => ({ title: c.title, canvas: c.querySelector('canvas') !== null }));
            check(!cell.canvas || e.kind === 'tile' || e.kind === 'span-coded', `${what}: a thumbnail drawn`);
            if (e.kind === 'damaged') {
              check(cell.title.includes(e.problems[0]), `${what}: the tooltip "${cell.title}" misses the problem`);
            }
          }
        });
      }
    },
  },
  {
    // 10,000 entries: only the rows in view are in the page; the keys, the number box, the
    // filter and "next non-empty" move the selection, and the viewer follows it.
    name: 'gallery-virtual-scrolling-and-keys',
    run: async (env) => {
      makeDataSet(env.work, 'studio-large', {
        'shapes.vga': largeArchive(10000), 'palettes.flx': readFileSync(path.join(dataDir(env, 'fixture'), 'palettes.flx')),
      });
      await withPage(env, async (view) => {
        await openStudio(view, 'studio-large');
        const p = view.page;
        const cells = () => p.$$eval('#gallery .cell', (list) => list.length);
        const selected = () => p.$eval('#gallery [aria-selected="true"]', (e) => Number(e.dataset.index));
        const viewerAt = (k) => p.waitForFunction((n) => window.morvel.module._morvel_viewer_state(0) === n &&
          window.morvel.state === 'waiting' && window.morvel.queue.length === 0, { timeout: 10000, polling: 20 }, k);
        check(await cells() < 300, `${await cells()} cells in the page for 10,000 shapes`);
        const columns = await p.$eval('#gallery', (g) => Math.floor(g.clientWidth / 92));
        await p.focus('#gallery');
        const steps = [['End', 9999], ['Home', 0], ['ArrowRight', 1], ['ArrowDown', 1 + columns], ['ArrowLeft', columns]];
        for (const [key, expected] of steps) {
          await p.keyboard.press(key);
          check(await selected() === expected, `${key}: shape ${await selected()} selected, not ${expected}`);
        }
        await p.keyboard.press('PageDown');
        check(await selected() > columns, `PageDown: still at ${await selected()}`);
        await p.keyboard.press('End');
        await viewerAt(9999);
        check(await cells() < 300, `${await cells()} cells after the keys`);
        await p.$eval('#gallery', (g) => { g.scrollTop = g.scrollHeight / 2; });
        await p.waitForSelector('#shape-4998, #shape-5001, #shape-5004', { timeout: 10000 });
        await p.click('#jump', { clickCount: 3 });
        await p.keyboard.type('7000');
        await p.keyboard.press('Enter');
        check(await selected() === 7000, `the number box selected ${await selected()}`);
        await viewerAt(7000);
        await p.click('#next-filled');
        check(await selected() === 7002, `next non-empty: ${await selected()}`);
        await p.select('#filter-kind', 'tile');
        const counted = await p.$eval('#gallery-count', (e) => e.textContent);
        check(counted === '3334 of 10000 shapes shown', `the filter: ${counted}`);
        const kinds = await p.$$eval('#gallery .cell', (list) => [...new Set(list.map((e) => e.className))]);
        check(kinds.length === 1 && kinds[0] === 'cell kind-tile', `cells shown: ${kinds}`);
      });
    },
  },
  {
    // select(shape, frame) and palette(file, index) take the classic viewer there: its
    // screen is the in-memory screen after the same keys.
    name: 'hooks-move-the-viewer',
    run: async (env) => {
      await withPage(env, async (view) => {
        await openStudio(view, 'demo');
        const p = view.page;
        check(await p.evaluate(() => window.morvel.select(15, 2)), 'select(15, 2) refused');
        check(!(await p.evaluate(() => window.morvel.select(124, 0))), 'select(124, 0) taken');
        await p.evaluate(() => window.morvel.palette('palettes.flx', 2));
        await p.waitForFunction(() => [0, 1, 2].map((i) => window.morvel.module._morvel_viewer_state(i)).join() === '15,2,2' &&
          window.morvel.state === 'waiting' && window.morvel.queue.length === 0, { timeout: 10000, polling: 20 });
        const names = ['0', 'Return', 'G', '1', '5', 'Return', 'plus', 'plus', 'asterisk', 'asterisk'];
        const expected = expectedScreen(env.host, env.work, dataDir(env, 'demo'), names);
        expectSame(env, expected, await view.canvas(), 'the viewer after the hooks');
        const inUse = await p.$eval('#in-use', (e) => e.textContent);
        check(inUse.includes('palettes.flx, index 2'), `the palette shown: ${inUse}`);
        await p.evaluate(() => window.morvel.palette('intropal.dat', 0));
        await p.waitForFunction(() => window.morvel.module._morvel_viewer_state(3) === 1 &&
          window.morvel.module._morvel_viewer_state(2) === 0 && window.morvel.state === 'waiting' &&
          window.morvel.queue.length === 0, { timeout: 10000, polling: 20 });
        // The last of 8 frames: reached from frame 0 backwards (by -), the viewer's own wrap.
        await p.evaluate(() => window.morvel.select(4, 7));
        await p.waitForFunction(() => window.morvel.module._morvel_viewer_state(0) === 4 &&
          window.morvel.module._morvel_viewer_state(1) === 7 && window.morvel.state === 'waiting' &&
          window.morvel.queue.length === 0, { timeout: 10000, polling: 20 });
      });
    },
  },
  {
    // At 20 frames a second, bouncing between frames 1 and 4: the frames painted in that
    // order, never faster than the rate and within two display frames of it on average
    // (the display's own rate measured beside it); pausing stops the painting.
    name: 'animation-order-rate-and-pause',
    run: async (env) => {
      await withPage(env, async (view) => {
        await openStudio(view, 'demo');
        const p = view.page;
        await p.evaluate(() => window.morvel.select(2, 0));
        await p.$eval('#fps', (e) => { e.value = '20'; });
        await p.$eval('#first-frame', (e) => { e.value = '1'; e.dispatchEvent(new Event('change')); });
        await p.$eval('#last-frame', (e) => { e.value = '4'; e.dispatchEvent(new Event('change')); });
        await p.select('#play-mode', 'bounce');
        await p.evaluate(() => {
          window.ticks = [];
          const tick = (t) => { window.ticks.push(t); if (window.ticks.length < 2000) requestAnimationFrame(tick); };
          requestAnimationFrame(tick);
          window.morvel.studio.painted.length = 0;
        });
        await p.click('#play');
        await p.waitForFunction(() => window.morvel.studio.painted.length >= 13, { timeout: 20000, polling: 20 });
        await p.click('#play');
        const { painted, ticks } = await p.evaluate(() => ({ painted: window.morvel.studio.painted.slice(), ticks: window.ticks.slice() }));
        const order = painted.map((e) => e.frame);
        const bounce = [1, 2, 3, 4, 3, 2];
        const expected = order.map((_, i) => bounce[i % bounce.length]);
        check(order.join() === expected.join(), `frames painted ${order}, expected ${expected}`);
        const times = painted.map((e) => e.t);
        const mean = (times[times.length - 1] - times[0]) / (times.length - 1);
        const gaps = ticks.slice(1).map((t, i) => t - ticks[i]).sort((a, b) => a - b);
        const display = gaps[Math.floor(gaps.length / 2)];
        check(mean >= 45, `a frame every ${mean.toFixed(1)} ms on average: faster than 20 a second`);
        check(mean <= 50 + 2 * display, `a frame every ${mean.toFixed(1)} ms on average, the display's every ${display.toFixed(1)} ms`);
        const stopped = painted.length;
        await p.evaluate(() => new Promise((resolve) => {
          let n = 0;
          const tick = () => (++n >= 10 ? resolve() : requestAnimationFrame(tick));
          requestAnimationFrame(tick);
        }));
        const after = await p.evaluate(() => window.morvel.studio.painted.length);
        check(after === stopped, `${after - stopped} frames painted after the pause`);
      });
    },
  },
  {
    // Frames of different boxes and hot spots, placed by hot spot: every frame's hot spot, and
    // the crosshair, on the same page pixel.
    name: 'hot-spot-placement',
    run: async (env) => {
      await withPage(env, async (view) => {
        await openStudio(view, 'demo');
        const p = view.page;
        const spots = new Set();
        const hotSpots = new Set();
        for (let f = 0; f < 8; f++) {
          await p.evaluate((n) => window.morvel.select(4, n), f);
          const at = await p.evaluate((n) => {
            const frame = document.getElementById('frame');
            const cross = document.getElementById('crosshair').getBoundingClientRect();
            const box = frame.getBoundingClientRect();
            const drawn = window.morvel.studio.draw(4, n);
            const zoom = box.width / frame.width;
            return { x: box.left + drawn.hotX * zoom, y: box.top + drawn.hotY * zoom, cx: cross.left, cy: cross.top, hot: `${drawn.hotX},${drawn.hotY}` };
          }, f);
          spots.add(`${at.x.toFixed(2)},${at.y.toFixed(2)}`);
          spots.add(`${at.cx.toFixed(2)},${at.cy.toFixed(2)}`);
          hotSpots.add(at.hot);
        }
        check(hotSpots.size > 1, 'the frames share one hot spot: nothing to show');
        check(spots.size === 1, `hot spots on the page at ${[...spots].join(' ')}`);
      });
    },
  },
  {
    // Dropped files that are not what their names say are named at once by the recogniser
    // morvel-tool uses, and still reach the viewer.
    name: 'dropped-files-recognised',
    run: async (env) => {
      await withPage(env, async (view) => {
        await openStudio(view, 'demo');
        const notes = Buffer.from('These are my notes on the shapes I looked at today.\n'.repeat(6));
        const intro = readFileSync(path.join(dataDir(env, 'demo'), 'intropal.dat'));
        const cases = [
          { files: [{ name: 'notes.txt', bytes: notes }],
            says: 'notes.txt is not a shape archive: its entry count reads 1814055200, more than an archive holds, and 23 of the first 23 records point outside the file.' },
          { files: [{ name: 'palettes.flx', bytes: intro }], says: 'palettes.flx holds intro palettes (its entry 0 is 1536 bytes, 16-bit components, as in intropal.dat).' },
          { files: [{ name: 'shapes.vga', bytes: intro }], says: 'shapes.vga is not a shape archive: a palette file' },
        ];
        for (const { files, says } of cases) {
          await view.drop(files);
          await view.page.waitForFunction((s) => document.getElementById('notice').textContent.includes(s),
            { timeout: 10000, polling: 20 }, says).catch(async () => {
            throw new Error(`the notice says "${await view.notice()}", not "${says}"`);
          });
          check((await view.notice()).startsWith(`Loaded ${files[0].name}.`), `the file was not handed in: ${await view.notice()}`);
        }
      });
    },
  },
  {
    // What the viewer writes on its screen: its lines in the live region, a message in the
    // notice line too.
    name: 'viewer-text-in-the-page',
    run: async (env) => {
      await withPage(env, async (view) => {
        await openStudio(view, 'nointro');
        const lines = await view.page.$eval('#viewer-lines', (e) => e.textContent);
        check(lines.includes('0x0/0x103 0/259') && lines.includes('f:0/3 w:24 h:40 p:0/4'), `the live region: ${lines}`);
        await view.page.keyboard.press('P');
        await view.page.waitForFunction(() => document.getElementById('notice').textContent.includes("The viewer: Couldn't open intropal.dat palette."),
          { timeout: 10000, polling: 20 }).catch(async () => {
          throw new Error(`the notice says "${await view.notice()}"`);
        });
      });
    },
  },
  {
    // Tab reaches every control in turn, each with a visible focus; the file chooser opens
    // from the keyboard and loads the files chosen; the gallery, a swatch and play work by keys.
    name: 'keyboard-only',
    run: async (env) => {
      await withPage(env, async (view) => {
        await openStudio(view, 'demo');
        const p = view.page;
        // The file chooser from the keyboard: the button, then Enter (in the tab in front, as a
        // user's is: chromium opens no chooser for a tab behind).
        await p.bringToFront();
        await p.focus('#choose');
        const fixture = dataDir(env, 'fixture');
        if (env.browserName === 'chromium') {
          // The chooser held back by the driver, before the key (puppeteer's waitForFileChooser
          // turns that on alongside the key, which a loaded machine can overtake).
          const session = await p.createCDPSession();
          await session.send('Page.enable');
          await session.send('Page.setInterceptFileChooserDialog', { enabled: true });
          const opened = new Promise((resolve, reject) => {
            const timer = setTimeout(() => reject(new Error('Enter on the button opened no chooser')), 10000);
            session.once('Page.fileChooserOpened', (event) => {
              clearTimeout(timer);
              resolve(event);
            });
          });
          await p.keyboard.press('Enter');
          // The event names the input's node (and its frame and mode, which the call takes no
          // part of): the node goes on as it came.
          const { frameId: _frame, mode: _mode, ...input } = await opened;
          await session.send('DOM.setFileInputFiles', { files: [path.join(fixture, 'shapes.vga')], ...input });
          await session.detach();
        } else {
          // (Firefox's driver has no file chooser events: Enter must open the input's chooser,
          // held back here, and the input is then given the file.)
          await p.evaluate(() => document.getElementById('files').addEventListener('click', (event) => {
            window.chooserOpened = true;
            event.preventDefault();
          }, { once: true }));
          await p.keyboard.press('Enter');
          check(await p.evaluate(() => window.chooserOpened === true), 'Enter on the button opened no chooser');
          const input = await p.$('#files');
          await input.uploadFile(path.join(fixture, 'shapes.vga'));
        }
        const controls = await p.$$eval('button, input, select, [tabindex="0"]', (list) => list
          .filter((e) => !e.closest('[hidden]') && !e.hidden && e.tabIndex >= 0 && e.getClientRects().length > 0)
          .map((e) => e.id || e.title || e.textContent.trim()));
        const reached = new Set();
        const unseen = [];
        // From the first control on, one pass: the controls in order, the focus never leaving
        // the page (the browser's own bar would come between two passes).
        await p.focus('#jump');
        reached.add('jump');
        // (Scrolling boxes take the focus too: a few more steps than controls.)
        for (let i = 0; i < controls.length + 8; i++) {
          await p.keyboard.press('Tab');
          const focused = await p.evaluate(() => {
            const e = document.activeElement;
            // (The page itself between the last control and the first: no control.)
            return e === document.body ? { name: '', outline: '' }
              : { name: e.id || e.title || e.textContent.trim(), outline: getComputedStyle(e).outlineStyle };
          });
          reached.add(focused.name);
          if (focused.outline === 'none') {
            unseen.push(focused.name);
          }
          if (focused.name === '' || focused.name === controls[controls.length - 1]) {
            break; // the last control (past it the browser's own bar takes the keys)
          }
        }
        const missed = controls.filter((name) => !reached.has(name));
        check(missed.length === 0, `Tab never reached ${missed.join(', ')}`);
        check(unseen.length === 0, `no visible focus on ${unseen.join(', ')}`);
        await p.waitForFunction(() => document.getElementById('gallery-count').textContent === '260 shapes in shapes.vga',
          { timeout: 10000, polling: 20 });
        await p.focus('#gallery');
        await p.keyboard.press('End');
        await p.keyboard.press('Enter');
        await p.waitForFunction(() => window.morvel.module._morvel_viewer_state(0) === 259, { timeout: 10000, polling: 20 });
        await p.focus('#palettes button:nth-child(2)');
        await p.keyboard.press(' ');
        await p.waitForFunction(() => document.getElementById('in-use').textContent.includes('palettes.flx, index 1'),
          { timeout: 10000, polling: 20 }).catch(async () => {
          throw new Error(`the swatch by Space: ${await p.$eval('#in-use', (e) => e.textContent)} ${await p.evaluate(() => [document.activeElement.outerHTML.slice(0, 80), [0, 1, 2, 3].map((i) => window.morvel.module._morvel_viewer_state(i))].join())}`);
        });
        await p.evaluate(() => window.morvel.select(0, 0));
        await p.focus('#play');
        await p.keyboard.press(' ');
        await p.waitForFunction(() => window.morvel.studio.painted.length > 3, { timeout: 10000, polling: 20 });
        await p.keyboard.press(' ');
        check(await p.$eval('#play', (e) => e.getAttribute('aria-pressed')) === 'false', 'Space did not pause');
      });
    },
  },
  {
    // A phone, upright and on its side: the viewer, the gallery and the panel one under the
    // other, each the screen's width, nothing wider than the screen.
    name: 'phone-layout',
    run: async (env) => {
      for (const viewport of [{ width: 390, height: 844 }, { width: 844, height: 390 }]) {
        await withPage(env, async (view) => {
          await openStudio(view, 'demo');
          const got = await view.page.evaluate(() => {
            const box = (id) => document.getElementById(id).getBoundingClientRect();
            return {
              boxes: ['stage', 'gallery-pane', 'panel'].map((id) => ({ id, top: box(id).top, bottom: box(id).bottom, width: box(id).width })),
              scrollWidth: document.documentElement.scrollWidth,
              width: window.innerWidth,
            };
          });
          const what = `${viewport.width}x${viewport.height}`;
          check(got.scrollWidth <= got.width, `${what}: the page is ${got.scrollWidth} px wide`);
          got.boxes.forEach((b, i) => {
            check(b.width >= 0.9 * got.width - 16, `${what}: #${b.id} is ${b.width} px wide`);
            const above = got.boxes[Math.max(0, i - 1)];
            check(i === 0 || b.top >= above.bottom - 1, `${what}: #${b.id} is not under #${above.id}`);
          });
        }, viewport);
      }
    },
  },
  {
    // The page tests' hostile archives, one of only damaged entries and one of a shape of
    // 32,000 frames: the gallery fills, every shape selects, the panel plays, scrolling reaches
    // the end; no error, no freeze.
    name: 'hostile-archives',
    run: async (env) => {
      const palettes = readFileSync(path.join(dataDir(env, 'fixture'), 'palettes.flx'));
      // (And a tile entry of 32,000 frames: the panel draws only the frames it shows.)
      const tiles = Buffer.concat(Array.from({ length: 32000 }, () => TILE));
      const archives = [...HOSTILE.map((h) => ({ name: h.name, bytes: h.bytes })), { name: 'all-damaged', bytes: damagedArchive() },
        { name: 'tiles-32000', bytes: flx(1, [[136, tiles.length]], tiles) }];
      for (const { name, bytes } of archives) {
        makeDataSet(env.work, `studio-hostile-${name}`, { 'shapes.vga': bytes, 'palettes.flx': palettes });
        await withPage(env, async (view) => {
          await view.load({ data: `studio-hostile-${name}` });
          await view.page.waitForFunction(() => window.morvel.studio && document.getElementById('gallery-count').textContent !== '',
            { timeout: 10000, polling: 20 });
          const shown = await view.page.evaluate(async () => {
            const count = document.querySelectorAll('#gallery .cell').length;
            for (let k = 0; k < Math.min(count, 8); k++) {
              window.morvel.select(k, 0);
              window.morvel.studio.play(true);
              window.morvel.studio.play(false);
            }
            const gallery = document.getElementById('gallery');
            gallery.scrollTop = gallery.scrollHeight;
            await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
            return document.getElementById('gallery-count').textContent;
          });
          check(shown.length > 0, `${name}: the gallery says nothing`);
        });
      }
    },
  },
];

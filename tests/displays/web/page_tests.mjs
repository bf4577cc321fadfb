// The page's own tests, beyond the key scripts: the demo data set it starts on, files chosen
// and dropped (the picture follows without a key), an archive of another name at the L
// prompt, the address's command line, hostile archives and a file over the limit, the
// on-screen keys, the saved PNG, the end screen and its restart, the canvas's whole-step
// scale, idle CPU, and nothing fetched from elsewhere. Every test also fails on an error on the
// browser's console.
import { existsSync, mkdirSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { BANNER } from './cases.mjs';
import { expectedScreen, makeDataSet } from './lib/data_sets.mjs';
import { difference, readPng, writePng } from './lib/pictures.mjs';
import { keyNames, ViewerPage } from './lib/viewer_page.mjs';

function check(condition, message) {
  if (!condition) {
    throw new Error(message);
  }
}

// The notice line once it holds TEXT (at most 20 s): the line also tells the viewer's own
// messages, so a test of another notice waits for that one's text, not for any text.
async function noticeSaying(view, text) {
  await view.page.waitForFunction((t) => document.getElementById('notice').textContent.includes(t),
    { timeout: 20000 }, text).catch(() => {});
  return view.notice();
}

// Opens a tab, runs body(view), then checks the console and what the page fetched.
async function withPage(env, body) {
  const view = await ViewerPage.open(env.browser, env.url);
  view.env = env;
  const offSite = [];
  view.page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(env.url) && !url.startsWith('data:') && !url.startsWith('blob:')) {
      offSite.push(url);
    }
  });
  try {
    await body(view);
    check(view.errors.length === 0, `errors on the console: ${view.errors.join('; ')}`);
    check(offSite.length === 0, `the page fetched from elsewhere: ${offSite.join(', ')}`);
  } finally {
    await view.close();
  }
}

// Fails unless the canvas holds expected; the pictures are then kept in the failures folder.
async function expectScreen(view, expected, what) {
  const seen = await view.canvas();
  const differs = difference(expected, seen);
  if (differs !== null) {
    const dir = path.join(view.env.failures, `${view.env.browserName}-${what.replace(/[^A-Za-z0-9.-]+/g, '-')}`);
    mkdirSync(dir, { recursive: true });
    writePng(path.join(dir, 'expected.png'), expected);
    writePng(path.join(dir, 'seen.png'), seen);
    throw new Error(`${what}: the canvas is not the in-memory screen: ${differs} (pictures in ${dir})`);
  }
}

// Waits until the page has shown more pictures than before, and the viewer waits again.
async function nextPicture(view, before) {
  await view.page.waitForFunction((n) => window.morvel.presents > n, { timeout: 10000 }, before);
  await view.settled();
}

// CPU seconds the descendants of the process pid use in the next `seconds` seconds: the
// processes that run pages (the browser's own process, with its timers of updates, caches
// and profile, is left out).
async function cpuSeconds(pid, seconds) {
  const ticks = () => {
    const parents = new Map();
    const used = new Map();
    for (const entry of readdirSync('/proc')) {
      if (!/^[0-9]+$/.test(entry)) {
        continue;
      }
      try {
        const stat = readFileSync(`/proc/${entry}/stat`, 'latin1');
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        parents.set(Number(entry), Number(fields[1]));
        used.set(Number(entry), Number(fields[11]) + Number(fields[12]));
      } catch {
        // gone meanwhile
      }
    }
    let total = 0;
    for (const [process, time] of used) {
      for (let p = parents.get(process) ?? 0; p > 1; p = parents.get(p) ?? 0) {
        if (p === pid) {
          total += time;
          break;
        }
      }
    }
    return total;
  };
  const start = ticks();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  return (ticks() - start) / 100; // USER_HZ
}

function dataDir(env, name) {
  return path.join(env.work, name);
}

function fixtureFile(env, name) {
  return readFileSync(path.join(dataDir(env, 'fixture'), name));
}

// --- hostile archives: FLX headers and records of the writer's layout, built here ----------
export function flx(count, records, body) {
  const header = Buffer.alloc(128 + 8 * records.length);
  header.fill(0x1a, 0, 84);
  header.writeUInt32LE(count >>> 0, 84);
  records.forEach(([offset, length], i) => {
    header.writeUInt32LE(offset >>> 0, 128 + 8 * i);
    header.writeUInt32LE(length >>> 0, 132 + 8 * i);
  });
  return Buffer.concat([header, body]);
}

export function pseudoRandom(count, seed) {
  const bytes = Buffer.alloc(count);
  let x = seed;
  for (let i = 0; i < count; i++) {
    x = (x * 1103515245 + 12345) >>> 0;
    bytes[i] = x >>> 24;
  }
  return bytes;
}

const TILE = Buffer.from(Array.from({ length: 64 }, (_, i) => 50 + i));
export const HOSTILE = [
  { name: 'count-2-to-the-31-minus-1', bytes: flx(0x7fffffff, [[136, 64]], TILE), keys: '0 Return Left End Home' },
  { name: 'offset-past-the-end', bytes: flx(2, [[144, 64], [100000, 64]], TILE), keys: '0 Return Right plus' },
  {
    name: 'length-2-to-the-31-minus-1-span',
    bytes: flx(1, [[136, 0x7fffffff]], Buffer.concat([Buffer.from([0xff, 0xff, 0xff, 0x7f]), pseudoRandom(300, 7)])),
    keys: '0 Return plus R C',
  },
  { name: 'truncated-header', bytes: Buffer.alloc(50, 0xff), keys: '0 Return Right' },
  {
    name: 'random-bytes',
    bytes: Buffer.concat([flx(100, [], Buffer.alloc(0)).subarray(0, 128), pseudoRandom(4096, 99)]),
    keys: '5 Return Right plus plus R C Right',
  },
];

export const PAGE_TESTS = [
  {
    // The page as a visitor first sees it: the demo data set, with no address arguments.
    name: 'starts-on-the-demo-data',
    run: (env) => withPage(env, async (view) => {
      await view.load();
      const names = keyNames(['0', 'Return', 'Right', 'plus']);
      await view.press(names);
      await expectScreen(view, expectedScreen(env.host, env.work, dataDir(env, 'demo'), names), 'demo');
    }),
  },
  {
    // ?args=-? prints the banner and the usage on the end screen; exit status 0.
    name: 'address-usage',
    run: (env) => withPage(env, async (view) => {
      await view.load({ data: 'fixture', args: ['-svga', '-?'] });
      const state = await view.state();
      const shown = await view.page.$eval('#end-text', (e) => e.textContent);
      check(state.state === 'ended' && state.exitStatus === 0, `state ${state.state}, status ${state.exitStatus}`);
      check(shown.startsWith(BANNER) && shown.includes('Usage: morvel [-svga] [-f filename.vga]\n\n-svga '),
        `end screen ${JSON.stringify(shown)}`);
      check(await view.page.$eval('#screen', (e) => e.hidden), 'the canvas is still shown');
    }),
  },
  {
    // Without shapes.vga the message is in the page's text screen, a key ends the run, and
    // the end screen shows the message and the banner; exit status 1.
    name: 'no-archive-text-mode',
    run: (env) => withPage(env, async (view) => {
      const dir = makeDataSet(env.work, 'palettes-only', { 'palettes.flx': fixtureFile(env, 'palettes.flx') });
      await view.load({ data: path.basename(dir) });
      const text = await view.page.$eval('#text', (e) => (e.hidden ? null : e.textContent));
      check(text === "Couldn't open shapes.vga file.\n", `text screen ${JSON.stringify(text)}`);
      await view.press(['x']);
      const state = await view.state();
      const shown = await view.page.$eval('#end-text', (e) => e.textContent);
      check(state.state === 'ended' && state.exitStatus === 1, `state ${state.state}, status ${state.exitStatus}`);
      check(shown === `Couldn't open shapes.vga file.\n${BANNER}\nBy the morvel developers\n\n` +
        'Email bug reports to me at morvel@example.org, Subject: morvel\n', `end screen ${JSON.stringify(shown)}`);
    }),
  },
  {
    // ?data= takes only a folder of the page's own site: anything that could lead elsewhere
    // is refused with a line on the page, nothing is fetched, and the viewer says it has no
    // archive.
    name: 'address-data-elsewhere-refused',
    run: (env) => withPage(env, async (view) => {
      for (const data of ['../../etc', '//example.org/x', 'https://example.org/x', 'demo/../..', '/demo']) {
        await view.page.goto(`${env.url}index.html?data=${encodeURIComponent(data)}`);
        await view.settled();
        const notice = await view.notice();
        check(notice === 'No data set to start on (?data= must name a folder of this site): drop your files on the page.',
          `?data=${data}: notice ${JSON.stringify(notice)}`);
        const text = await view.page.$eval('#text', (e) => e.textContent);
        check(text === "Couldn't open shapes.vga file.\n", `?data=${data}: text screen ${JSON.stringify(text)}`);
      }
    }),
  },
  {
    // A file chosen with the file input replaces the archive shown: the picture follows
    // without a key, as after a change on disk.
    name: 'file-chosen',
    run: (env) => withPage(env, async (view) => {
      await view.load({ data: 'demo' });
      await view.press(['1', 'Return']);
      const before = (await view.state()).presents;
      const input = await view.page.$('#files');
      await input.uploadFile(path.join(dataDir(env, 'fixture'), 'shapes.vga'));
      await nextPicture(view, before);
      const change = makeDataSet(env.work, 'change-archive', { 'shapes.vga': fixtureFile(env, 'shapes.vga') });
      const expected = expectedScreen(env.host, env.work, dataDir(env, 'demo'), ['1', 'Return', `files:${change}`]);
      await expectScreen(view, expected, 'after choosing shapes.vga');
      check((await view.notice()).includes('Loaded shapes.vga'), `notice: ${await view.notice()}`);
    }),
  },
  {
    // Dropped palettes recolour the picture without a key; an archive of another name is
    // offered at the L prompt, where it opens by its name.
    name: 'files-dropped',
    run: (env) => withPage(env, async (view) => {
      await view.load({ data: 'demo' });
      await view.press(['2', 'Return']);
      const before = (await view.state()).presents;
      await view.drop([
        { name: 'palettes.flx', bytes: fixtureFile(env, 'palettes.flx') },
        { name: 'mine.vga', bytes: fixtureFile(env, 'other.vga') },
      ]);
      await nextPicture(view, before);
      const change = makeDataSet(env.work, 'change-palette', { 'palettes.flx': fixtureFile(env, 'palettes.flx') });
      await expectScreen(view,
        expectedScreen(env.host, env.work, dataDir(env, 'demo'), ['2', 'Return', `files:${change}`]),
        'after dropping palettes.flx');
      const offered = await view.page.$eval('#loaded', (e) => e.textContent);
      check(offered.includes('mine.vga'), `mine.vga is not offered: ${JSON.stringify(offered)}`);
      const load = keyNames(['L', 'type:mine.vga', 'Return', '1', 'Return']);
      await view.press(load);
      const withMine = makeDataSet(env.work, 'demo-and-mine', {
        ...Object.fromEntries(['shapes.vga', 'intropal.dat'].map((n) => [n, readFileSync(path.join(dataDir(env, 'demo'), n))])),
        'palettes.flx': fixtureFile(env, 'palettes.flx'),
        'mine.vga': fixtureFile(env, 'other.vga'),
      });
      await expectScreen(view, expectedScreen(env.host, env.work, withMine, ['2', 'Return', ...load]), 'mine.vga at L');
    }),
  },
  {
    // Damaged and hostile archives: the viewer's own pictures, exactly as in memory, and the
    // page goes on answering keys.
    name: 'hostile-archives',
    run: (env) => withPage(env, async (view) => {
      for (const hostile of HOSTILE) {
        const dir = makeDataSet(env.work, `hostile-${hostile.name}`, {
          'shapes.vga': hostile.bytes, 'palettes.flx': fixtureFile(env, 'palettes.flx'),
        });
        const names = hostile.keys.split(' ');
        await view.load({ data: path.basename(dir) });
        await view.press(names);
        await expectScreen(view, expectedScreen(env.host, env.work, dir, names), hostile.name);
      }
    }),
  },
  {
    // A file over 64 MB is refused with a line on the page; the viewer keeps its archive.
    name: 'file-over-64-mb-refused',
    run: (env) => withPage(env, async (view) => {
      await view.load({ data: 'fixture' });
      await view.press(['0', 'Return']);
      await view.page.evaluate(() => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(64 * 1024 * 1024 + 1)], 'shapes.vga'));
        window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      });
      const notice = await noticeSaying(view, 'shapes.vga is 64.0 MB: the page takes files of at most 64 MB.');
      check(notice === 'shapes.vga is 64.0 MB: the page takes files of at most 64 MB.', `notice: ${notice}`);
      await view.press(['Right']);
      await expectScreen(view, expectedScreen(env.host, env.work, dataDir(env, 'fixture'), ['0', 'Return', 'Right']),
        'after the refusal');
    }),
  },
  {
    // A file of ?data= over 64 MB is refused from its size, told on the page; the other files
    // of the data set are loaded.
    name: 'data-file-over-64-mb-refused',
    run: (env) => withPage(env, async (view) => {
      makeDataSet(env.work, 'large', {
        'shapes.vga': Buffer.alloc(64 * 1024 * 1024 + 1), 'palettes.flx': fixtureFile(env, 'palettes.flx'),
      });
      await view.page.goto(`${env.url}index.html?data=cases/large`);
      await view.settled();
      const notice = await view.notice();
      check(notice === 'shapes.vga is 64.0 MB: the page takes files of at most 64 MB.', `notice: ${JSON.stringify(notice)}`);
      const text = await view.page.$eval('#text', (e) => e.textContent);
      check(text === "Couldn't open shapes.vga file.\n", `text screen ${JSON.stringify(text)}`);
    }),
  },
  {
    // Chosen files stop at the same 256 as dropped ones, told on the page: 300 archives chosen
    // give 256 keys at most, not 300.
    name: 'files-chosen-over-the-limit',
    run: (env) => withPage(env, async (view) => {
      await view.load({ data: 'fixture' });
      const many = {};
      for (let i = 0; i < 300; ++i) {
        many[`f${String(i).padStart(3, '0')}.vga`] = fixtureFile(env, 'other.vga');
      }
      const dir = makeDataSet(env.work, 'many', many);
      const input = await view.page.$('#files');
      await input.uploadFile(...Object.keys(many).map((n) => path.join(dir, n)));
      const told = 'Only the first 256 files were taken: the page takes 256 at a time.';
      const notice = await noticeSaying(view, told);
      check(notice.includes(told), `notice: ${notice}`);
      const keys = await view.page.$$eval('#touch-keys button.file',
        (b) => b.filter((k) => /^f\d{3}\.vga$/.test(k.textContent)).length);
      check(keys === 256, `${keys} keys for the chosen files, not 256`);
    }),
  },
  {
    // The on-screen keys give the same commands as the keyboard.
    name: 'on-screen-keys',
    run: (env) => withPage(env, async (view) => {
      await view.load({ data: 'fixture' });
      await view.page.click('#keys-toggle');
      for (const key of ['2', 'Enter', 'next shape', 'next frame', 'rotate', 'status lines', 'next palette']) {
        await view.page.click(`#touch-keys button[data-key="${key}"]`);
      }
      await view.settled();
      const names = ['2', 'Return', 'Right', 'plus', 'R', 'space', 'asterisk'];
      await expectScreen(view, expectedScreen(env.host, env.work, dataDir(env, 'fixture'), names), 'on-screen keys');
      // An archive of another name gets a key that types its name at the L prompt.
      await view.drop([{ name: 'mine.vga', bytes: fixtureFile(env, 'other.vga') }]);
      await view.page.waitForSelector('#touch-keys button.file', { timeout: 10000 });
      for (const key of ['load archive']) {
        await view.page.click(`#touch-keys button[data-key="${key}"]`);
      }
      await view.page.click('#touch-keys button.file');
      for (const key of ['Enter', '1', 'Enter']) {
        await view.page.click(`#touch-keys button[data-key="${key}"]`);
      }
      await view.settled();
      const withMine = makeDataSet(env.work, 'fixture-and-mine', {
        ...Object.fromEntries(['shapes.vga', 'palettes.flx', 'intropal.dat'].map((n) => [n, fixtureFile(env, n)])),
        'mine.vga': fixtureFile(env, 'other.vga'),
      });
      const load = keyNames(['L', 'type:mine.vga', 'Return', '1', 'Return']);
      await expectScreen(view, expectedScreen(env.host, env.work, withMine, [...names, ...load]), 'mine.vga by its key');
    }),
  },
  {
    // Frames in motion, started with the on-screen key: every picture the page shows while
    // they play is the in-memory screen after "A" and some steps of the motion, more than one
    // of them shows, and "A" stops on one of the pictures of a stop.
    name: 'frames-in-motion',
    run: (env) => withPage(env, async (view) => {
      await view.load({ data: 'demo' });
      const start = ['4', 'Return', 'bracketright', 'bracketright'];
      const steps = (k) => Array(k).fill('tick');
      const playing = [];
      const stopped = [];
      for (let k = 0; k < 8; k++) {
        playing.push(expectedScreen(env.host, env.work, dataDir(env, 'demo'), [...start, 'a', ...steps(k)]));
        stopped.push(expectedScreen(env.host, env.work, dataDir(env, 'demo'), [...start, 'a', ...steps(k), 'a']));
      }
      const which = (pictures, seen) => pictures.findIndex((p) => difference(p, seen) === null);
      await view.press(start);
      await view.page.click('#keys-toggle');
      await view.page.click('#touch-keys button[data-key="play frames"]');
      const seen = new Set();
      for (let sample = 0; sample < 24 || seen.size < 2; sample++) {
        check(sample < 200, `${sample} pictures, ${seen.size} different: the frames did not move`);
        const before = (await view.state()).presents;
        await view.page.waitForFunction((n) => window.morvel.presents > n, { timeout: 10000 }, before);
        const k = which(playing, await view.canvas());
        if (k < 0) {
          await expectScreen(view, playing[0], 'motion step');
        }
        seen.add(k);
      }
      await view.press(['a']);
      const k = which(stopped, await view.canvas());
      if (k < 0) {
        await expectScreen(view, stopped[0], 'motion stopped');
      }
    }),
  },
  {
    // The page's title names what the screen shows, as the window's does: the page's own at
    // the prompt, then the archive, shape and frame and the palette file and palette in use,
    // following the keys; without palettes.flx the palette loader's message, which the prompt
    // wrote over; the page's own again on the end screen.
    name: 'title-names-what-is-shown',
    run: (env) => withPage(env, async (view) => {
      const title = () => view.page.evaluate(() => document.title);
      const steps = [
        [[], 'morvel'],
        [['1', '5', 'Return'], 'shapes.vga: shape 15/123, frame 0/3, palettes.flx 0/5 - morvel'],
        [['plus', 'Right', 'Left', 'plus'], 'shapes.vga: shape 15/123, frame 1/3, palettes.flx 0/5 - morvel'],
        [['P', 'asterisk'], 'shapes.vga: shape 15/123, frame 1/3, intropal.dat 1/3 - morvel'],
        [['Escape'], 'morvel'],
      ];
      await view.load({ data: 'demo' });
      for (const [keys, expected] of steps) {
        await view.press(keyNames(keys));
        const seen = await title();
        check(seen === expected, `after ${keys.join(' ') || 'loading'}: title ${JSON.stringify(seen)}, not ${JSON.stringify(expected)}`);
      }
      const dir = makeDataSet(env.work, 'archive-only', {
        'shapes.vga': readFileSync(path.join(dataDir(env, 'demo'), 'shapes.vga')),
      });
      await view.load({ data: path.basename(dir) });
      await view.press(keyNames(['1', '5', 'Return']));
      const lost = 'shapes.vga: shape 15/123, frame 0/3 - Couldn\'t open palettes.flx palette. - morvel';
      check(await title() === lost, `without palettes.flx: title ${JSON.stringify(await title())}`);
    }),
  },
  {
    // "Save picture" saves the screen at its own size, pixel for pixel.
    name: 'save-picture',
    run: (env) => withPage(env, async (view) => {
      await view.load({ data: 'demo', args: ['-svga'] });
      const names = ['1', '7', 'Return', 'R'];
      await view.press(names);
      if (env.browserName === 'chromium') {
        const session = await view.page.createCDPSession();
        await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: env.downloads });
      }
      await view.page.click('#save');
      const file = path.join(env.downloads, 'morvel.png');
      const deadline = Date.now() + 10000;
      while (!existsSync(file) && Date.now() < deadline) {
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      check(existsSync(file), `no morvel.png in the downloads (${readdirSync(env.downloads).join(', ')})`);
      await new Promise((resolve) => setTimeout(resolve, 200)); // written whole
      const saved = readPng(readFileSync(file));
      const differs = difference(expectedScreen(env.host, env.work, dataDir(env, 'demo'), names, ['-svga']), saved);
      check(differs === null, `the saved PNG is not the screen: ${differs}`);
    }),
  },
  {
    // Esc shows the banner and a button; the button starts the viewer again, on the files
    // the page holds now.
    name: 'end-and-restart',
    run: (env) => withPage(env, async (view) => {
      await view.load({ data: 'fixture' });
      await view.press(['3', 'Return', 'Escape']);
      check((await view.state()).state === 'ended', 'Esc did not end the viewer');
      check(await view.page.$eval('#end', (e) => !e.hidden), 'no end screen');
      await view.page.click('#restart');
      await view.settled();
      await expectScreen(view, expectedScreen(env.host, env.work, dataDir(env, 'fixture'), []), 'the prompt again');
      await view.press(['0', 'Return']);
      await expectScreen(view, expectedScreen(env.host, env.work, dataDir(env, 'fixture'), ['0', 'Return']),
        'after the restart');
    }),
  },
  {
    // The canvas is enlarged by a whole step, the largest that fits, with crisp pixels, in
    // both modes; 4:3 shows 320 x 200 as 320 x 240 times the step.
    name: 'whole-step-scale',
    run: (env) => withPage(env, async (view) => {
      for (const args of [[], ['-svga']]) {
        await view.load({ data: 'fixture', args });
        await view.press(['0', 'Return']);
        const box = await view.page.evaluate(() => {
          const canvas = document.getElementById('screen');
          const stage = document.getElementById('stage').getBoundingClientRect();
          const shown = canvas.getBoundingClientRect();
          return {
            width: canvas.width, height: canvas.height, shownWidth: shown.width, shownHeight: shown.height,
            roomWidth: stage.width - 16, roomHeight: stage.height - 16,
            rendering: getComputedStyle(canvas).imageRendering, ratio: window.devicePixelRatio,
          };
        });
        const step = box.shownWidth / box.width;
        check(box.ratio === 1 && Number.isInteger(step) && step >= 1 && box.shownHeight === box.height * step,
          `not a whole step: ${JSON.stringify(box)}`);
        check(box.shownWidth <= box.roomWidth && box.shownHeight <= box.roomHeight &&
          (box.width * (step + 1) > box.roomWidth || box.height * (step + 1) > box.roomHeight),
          `not the largest step that fits: ${JSON.stringify(box)}`);
        check(['pixelated', 'crisp-edges'].includes(box.rendering), `image-rendering ${box.rendering}`);
      }
      // A phone's width: 640 x 480 shrinks to fit, in its own shape.
      await view.page.setViewport({ width: 375, height: 740 });
      await view.load({ data: 'fixture', args: ['-svga'] });
      const small = await view.page.evaluate(() => {
        const { width, height } = document.getElementById('screen').getBoundingClientRect();
        return { width, height, room: document.getElementById('stage').getBoundingClientRect().width - 16 };
      });
      check(small.width <= small.room && Math.abs(small.height * 4 - small.width * 3) < 1,
        `640 x 480 on a phone shows ${JSON.stringify(small)}`);
      await view.page.setViewport({ width: 1280, height: 900 });
      await view.load({ data: 'fixture' });
      await view.page.click('#aspect');
      const shown = await view.page.evaluate(() => {
        const { width, height } = document.getElementById('screen').getBoundingClientRect();
        return { width, height };
      });
      check(shown.height * 4 === shown.width * 3, `4:3 shows ${shown.width}x${shown.height}`);
    }),
  },
  {
    // Waiting for a key costs no CPU: no timer, no animation frame loop.
    name: 'idle-cpu',
    run: (env) => withPage(env, async (view) => {
      const seconds = 3;
      const pid = env.browser.process().pid;
      await view.load({ data: 'demo' });
      await view.press(['4', 'Return']);
      // A browser just started, or just done with large pages, is busy for a while (start-up,
      // garbage collection): wait until a second passes quietly, and take the quieter of two
      // measures, which a timer running all along would spoil both.
      for (let tries = 0; tries < 10 && (await cpuSeconds(pid, 1)) > 0.01; tries++);
      const before = await view.state();
      const idle = Math.min(await cpuSeconds(pid, seconds), await cpuSeconds(pid, seconds));
      const after = await view.state();
      check(after.state === 'waiting', `the viewer is ${after.state} while idle`);
      check(after.presents === before.presents, 'the page repainted while idle');
      // What a blank tab costs is left out; a timer or an animation frame loop would cost a
      // few percent of a core at least.
      await view.page.goto('about:blank');
      const blank = Math.min(await cpuSeconds(pid, seconds), await cpuSeconds(pid, seconds));
      check(idle - blank < 0.05,
        `idle, the browser used ${idle.toFixed(2)} s of CPU in ${seconds} s, a blank tab ${blank.toFixed(2)} s`);
    }),
  },
];

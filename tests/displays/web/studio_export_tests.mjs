// The studio's export, by morvel-tool's own code in the page: each frame's PNG decoded against
// the native tool's (pixels, palette, transparent index), and the page's zip of the demo
// archive: unpacked by Python's zipfile (an independent reader, checking each CRC), file for
// file what `morvel-tool export` writes, and packed by the native `morvel-tool pack --base`
// into the original archive byte for byte; a shape's animated PNG against the native frames
// placed by their hot spots. Refusals reject with the tool's own message.
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { deflateRawSync, deflateSync, inflateSync } from 'node:zlib';
import { crc32, difference, readPng, writePng } from './lib/pictures.mjs';
import { makeDataSet } from './lib/data_sets.mjs';
import { ViewerPage } from './lib/viewer_page.mjs';
import { flx } from './page_tests.mjs';

function check(condition, message) {
  if (!condition) {
    throw new Error(message);
  }
}

// The studio open on data set data, its gallery filled, for body(view). The browser's storage
// of unsaved archives is emptied after (the tests' pages share it), and a question on leaving
// the page is answered yes.
async function withStudio(env, data, body) {
  const view = await ViewerPage.open(env.browser, env.url);
  view.page.on('dialog', (dialog) => dialog.accept());
  try {
    await view.load({ data });
    await view.press(['0', 'Return']);
    await view.page.waitForFunction(() => window.morvel.studio && window.morvel.studio.gallery.firstScreen !== null,
      { timeout: 10000, polling: 20 });
    await body(view);
    check(view.errors.length === 0, `errors on the console: ${view.errors.join('; ')}`);
  } finally {
    await view.page.evaluate(() => morvelKeep.clear()).catch(() => {});
    await view.close();
  }
}

const tool = (env) => path.join(env.host, 'morvel-tool');

// An indexed PNG's chunks that say what its pixels are: the palette, the alpha of each index
// (tRNS) and the colour indices themselves, row by row (filter bytes undone for filter 0 only,
// which the tool writes; any other is reported).
function indexedPng(bytes) {
  const got = { palette: null, alphas: Buffer.alloc(0), width: 0, height: 0, colourType: -1, data: [] };
  for (let at = 8; at + 8 <= bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      got.width = body.readUInt32BE(0);
      got.height = body.readUInt32BE(4);
      got.colourType = body[9];
    } else if (type === 'PLTE') {
      got.palette = Buffer.from(body);
    } else if (type === 'tRNS') {
      got.alphas = Buffer.from(body);
    } else if (type === 'IDAT') {
      got.data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(got.data));
  const indices = Buffer.alloc(got.width * got.height);
  for (let y = 0; y < got.height; y++) {
    const row = raw.subarray(y * (got.width + 1), (y + 1) * (got.width + 1));
    check(row[0] === 0, `row ${y}: filter ${row[0]}, not the tool's 0`);
    row.copy(indices, y * got.width, 1);
  }
  delete got.data;
  return { ...got, indices };
}

// Frames of the demo data set and of the window tests' fixture in palettes of both files.
const PNG_CASES = [
  { data: 'demo', shape: 4, frame: 2, palette: ['palettes.flx', 0] },
  { data: 'demo', shape: 15, frame: 0, palette: ['palettes.flx', 3] },
  { data: 'demo', shape: 112, frame: 27, palette: ['palettes.flx', 0] },
  { data: 'fixture', shape: 0, frame: 3, palette: ['palettes.flx', 1] },
  { data: 'fixture', shape: 3, frame: 0, palette: ['intropal.dat', 0] },
];

// The native export of one frame, as the page asks the tool for it.
function nativePng(env, archive, c) {
  const [file, index] = c.palette;
  return execFileSync(tool(env), ['export', '--shapes', String(c.shape), '--frames', String(c.frame),
    file === 'intropal.dat' ? '--intro' : '--palette', `${path.join(path.dirname(archive), file)}:${index}`, '-o', '-', archive]);
}

// The page's exportPng(shape, frame) as bytes, or { rejected: message }.
const pagePng = (view, c) => view.page.evaluate(async (p, k, f) => {
  window.morvel.palette(p[0], p[1]);
  try {
    return Array.from(await window.morvel.exportPng(k, f));
  } catch (e) {
    return { rejected: e.message };
  }
}, c.palette, c.shape, c.frame);

// The frames of an APNG the page wrote (filter 0 rows, as it writes them): { width, height,
// plays, frames: [{ delay: [num, den], rgba }] }.
function readApng(bytes) {
  const got = { width: 0, height: 0, count: -1, plays: -1, frames: [] };
  let data = [];
  const finish = () => {
    if (got.frames.length > 0 && data.length > 0) {
      const raw = inflateSync(Buffer.concat(data));
      const stride = 4 * got.width;
      const rgba = Buffer.alloc(stride * got.height);
      for (let y = 0; y < got.height; y++) {
        check(raw[y * (stride + 1)] === 0, `row ${y}: filter ${raw[y * (stride + 1)]}`);
        raw.copy(rgba, y * stride, y * (stride + 1) + 1, (y + 1) * (stride + 1));
      }
      got.frames[got.frames.length - 1].rgba = rgba;
    }
    data = [];
  };
  for (let at = 8; at + 8 <= bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      [got.width, got.height] = [body.readUInt32BE(0), body.readUInt32BE(4)];
      check(body[8] === 8 && body[9] === 6, `IHDR depth ${body[8]} colour ${body[9]}`);
    } else if (type === 'acTL') {
      [got.count, got.plays] = [body.readUInt32BE(0), body.readUInt32BE(4)];
    } else if (type === 'fcTL') {
      finish();
      check(body.readUInt32BE(4) === got.width && body.readUInt32BE(8) === got.height, 'a frame not of the whole size');
      got.frames.push({ delay: [body.readUInt16BE(20), body.readUInt16BE(22)], rgba: null });
    } else if (type === 'IDAT') {
      data.push(body);
    } else if (type === 'fdAT') {
      data.push(body.subarray(4));
    }
    at += 12 + length;
  }
  finish();
  return got;
}

// An indexed PNG of indices (width x height) with palette and alphas (tRNS), as an editor
// that keeps indices saves one.
function writeIndexedPng({ width, height, palette, alphas, indices }) {
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])));
    return Buffer.concat([head, body, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 3, 0, 0, 0], 8);
  const raw = Buffer.alloc(height * (width + 1));
  for (let y = 0; y < height; y++) {
    indices.copy(raw, y * (width + 1) + 1, y * width, (y + 1) * width);
  }
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr), chunk('PLTE', palette),
    ...(alphas.length > 0 ? [chunk('tRNS', alphas)] : []), chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

// The files of a folder as the page's hook takes them.
const folderFiles = (folder) => readdirSync(folder).sort().map((name) => ({ name, bytes: Array.from(readFileSync(path.join(folder, name))) }));

// The page's pack of files: the new archive's bytes, or { rejected: message }.
const pagePack = (view, files) => view.page.evaluate(async (list) => {
  try {
    return Array.from(await window.morvel.pack(list.map((f) => ({ name: f.name, bytes: Uint8Array.from(f.bytes) }))));
  } catch (e) {
    return { rejected: e.message };
  }
}, files);

// A zip of entries [{ name, bytes, deflate, size }] (size: the unpacked size its directory
// claims, the true one unless given), as another program may write one.
function writeZip(entries) {
  const locals = [];
  const centrals = [];
  let at = 0;
  for (const e of entries) {
    const name = Buffer.from(e.name);
    const data = e.deflate ? deflateRawSync(e.bytes) : e.bytes;
    const head = Buffer.alloc(30);
    head.writeUInt32LE(0x04034b50, 0);
    head.writeUInt16LE(20, 4);
    head.writeUInt16LE(e.deflate ? 8 : 0, 8);
    head.writeUInt32LE(crc32(e.bytes), 14);
    head.writeUInt32LE(data.length, 18);
    head.writeUInt32LE(e.size ?? e.bytes.length, 22);
    head.writeUInt16LE(name.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    head.copy(central, 6, 4, 30);
    central.writeUInt32LE(at, 42);
    locals.push(head, name, data);
    centrals.push(central, name);
    at += 30 + name.length + data.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(at, 16);
  return Buffer.concat([...locals, directory, end]);
}

// The native round trip of moves ([shape, frame, x, y]) on archive: the shapes exported into
// folder, the manifest's hot spots changed, packed with --base into folder.vga (returned).
function nativeHotSpots(env, archive, moves, folder) {
  rmSync(folder, { recursive: true, force: true });
  const shapes = [...new Set(moves.map((m) => m[0]))].join(',');
  execFileSync(tool(env), ['export', '-q', '--shapes', shapes, '--palette', `${path.join(path.dirname(archive), 'palettes.flx')}:0`, '-o', folder, archive]);
  const manifest = JSON.parse(readFileSync(path.join(folder, 'manifest.json')));
  for (const [k, f, x, y] of moves) {
    Object.assign(manifest.frames.find((e) => e.shape === k && e.frame === f), { hot_x: x, hot_y: y });
  }
  writeFileSync(path.join(folder, 'manifest.json'), JSON.stringify(manifest));
  const out = `${folder}.vga`;
  rmSync(out, { force: true });
  execFileSync(tool(env), ['pack', '-q', folder, '--base', archive, '-o', out]);
  return out;
}

// morvel-tool info of changed against before: the hot spots of moves ([shape, frame, x, y])
// moved, every other frame's hot spot and box as before. (A moved frame's box may grow: a hot
// spot moved below or right of its pixels makes the box reach it.)
function checkHotSpots(env, before, changed, moves) {
  const info = (file) => JSON.parse(execFileSync(tool(env), ['info', '--json', file]).toString()).entries;
  const [was, now] = [info(before), info(changed)];
  check(was.length === now.length, `${now.length} entries, not ${was.length}`);
  was.forEach((e, k) => e.frames.forEach((fr, f) => {
    const move = moves.find((m) => m[0] === k && m[1] === f);
    const got = now[k].frames[f];
    const want = move ? [move[2], move[3]] : [fr.hot_x, fr.hot_y];
    check(got.hot_x === want[0] && got.hot_y === want[1] && (move || (got.width === fr.width && got.height === fr.height)),
      `shape ${k} frame ${f}: hot spot ${got.hot_x},${got.hot_y}, expected ${want}`);
  }));
}

// The downloads whose names start with prefix removed (the browser then names the next one
// so again, not "prefix (1)").
function clearDownloads(env, prefix) {
  for (const name of readdirSync(env.downloads).filter((n) => n.startsWith(prefix))) {
    rmSync(path.join(env.downloads, name), { force: true });
  }
}

// The bytes of a download once the browser has written all of them (size bytes; its partial
// files gone), within a deadline.
async function downloaded(file, size) {
  const deadline = Date.now() + 20000;
  const folder = path.dirname(file);
  for (;;) {
    const partial = readdirSync(folder).some((n) => /\.(crdownload|part)$/.test(n));
    if (!partial && existsSync(file) && statSync(file).size === size) {
      return readFileSync(file);
    }
    check(Date.now() < deadline, `no ${path.basename(file)} of ${size} bytes in the downloads (${readdirSync(folder).join(', ')})`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Shape 4 of archive exported by the native tool into folder, a few pixels of its frame 2
// changed (as an editor that keeps indices saves it): { packed: the native pack of it with
// --base, frame: the edited frame as indexedPng reads it }.
function editedExport(env, archive, folder) {
  rmSync(folder, { recursive: true, force: true });
  execFileSync(tool(env), ['export', '-q', '--shapes', '4', '--palette', `${path.join(path.dirname(archive), 'palettes.flx')}:0`, '-o', folder, archive]);
  const frameFile = path.join(folder, 'shape00004_frame002.png');
  const frame = indexedPng(readFileSync(frameFile));
  const changed = frame.indices.findIndex((v) => frame.alphas[v] !== 0);
  check(changed >= 0, 'no opaque pixel to edit');
  frame.indices.fill(frame.indices[changed] === 200 ? 201 : 200, changed, changed + 5);
  writeFileSync(frameFile, writeIndexedPng(frame));
  const out = `${folder}.vga`;
  rmSync(out, { force: true });
  execFileSync(tool(env), ['pack', '-q', folder, '--base', archive, '-o', out]);
  const packed = readFileSync(out);
  check(!packed.equals(readFileSync(archive)), 'the edit changed nothing in the native pack');
  return { packed, frame };
}

// Drops folder on the element of selector as the browser's own drop of a folder from the
// desktop does (chromium's DevTools drag events with the folder's path).
async function dropFolder(page, selector, folder) {
  const box = await (await page.$(selector)).boundingBox();
  const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
  const session = await page.createCDPSession();
  const data = { items: [], files: [folder], dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop']) {
    await session.send('Input.dispatchDragEvent', { type, x, y, data });
  }
  await session.detach();
}

export const EXPORT_TESTS = [
  {
    // setHotSpot on three frames: the archive the viewer then holds is the native round trip
    // (export, the manifest's hot spots changed, pack --base), kept over a reload, and
    // morvel-tool info of it gives the new hot spots and every other frame's as before.
    name: 'hot-spot-set-is-the-tools-round-trip',
    run: async (env) => {
      const demo = path.join(env.work, 'demo');
      const archive = path.join(demo, 'shapes.vga');
      const moves = [[4, 0, 3, -2], [4, 5, 10, 11], [10, 2, 0, 0]];
      let held = null;
      await withStudio(env, 'demo', async (view) => {
        await view.page.evaluate(() => window.morvel.palette('palettes.flx', 0));
        for (const [k, f, x, y] of moves) {
          await view.page.evaluate(async (...m) => window.morvel.setHotSpot(...m), k, f, x, y);
        }
        held = Buffer.from(await view.page.evaluate(() => Array.from(window.morvel.module.FS.readFile('shapes.vga'))));
        // Not downloaded: a reload hands the same archive back.
        await view.load({ data: 'demo' });
        check(await view.page.evaluate(() => window.morvel.restored()), 'nothing kept over the reload');
        const kept = Buffer.from(await view.page.evaluate(() => Array.from(window.morvel.module.FS.readFile('shapes.vga'))));
        check(kept.equals(held), 'the archive after the reload is not the one made before it');
        await view.page.waitForFunction(() => /^Kept from before: your edited shapes\.vga/.test(document.getElementById('notice').textContent),
          { timeout: 10000, polling: 50 });
        const bad = await view.page.evaluate(async () => window.morvel.setHotSpot(4, 99, 0, 0).then(() => 'moved', (e) => e.message));
        check(bad === 'Shape 4 has no frame 99 to move the hot spot of.', `a frame the shape lacks: ${bad}`);
      });
      // The same by the native tool, one move after the other.
      let current = archive;
      moves.forEach((move, i) => {
        current = nativeHotSpots(env, current, [move], path.join(demo, `hot-${i}`));
      });
      check(held.equals(readFileSync(current)), 'the page\'s archive is not the native round trip\'s');
      checkHotSpots(env, archive, current, moves);
    },
  },
  {
    // The panel's tools: the crosshair dragged by the mouse (pointer events), its hot spot
    // copied and pasted onto three frames in one pack, then every frame of the shape moved by
    // (-1, 2) in one more; the archive downloaded is the native round trip's byte for byte,
    // and morvel-tool info of it gives the new hot spots and every other frame's as before.
    name: 'hot-spot-dragged-and-pasted',
    run: async (env) => {
      const demo = path.join(env.work, 'demo');
      const archive = path.join(demo, 'shapes.vga');
      const [shape, z, by, all] = [4, 3, [4, -3], [-1, 2]];
      const frames = JSON.parse(execFileSync(tool(env), ['info', '--json', archive]).toString()).entries[shape].frames;
      const spot = [frames[0].hot_x + by[0], frames[0].hot_y + by[1]];
      const moves = frames.map((fr, f) => [shape, f, ...(f <= 3 ? spot : [fr.hot_x, fr.hot_y]).map((v, i) => v + all[i])]);
      const expected = readFileSync(nativeHotSpots(env, archive, moves, path.join(demo, 'hot-drag')));
      const saved = path.join(env.downloads, 'shapes.vga');
      clearDownloads(env, 'shapes');
      await withStudio(env, 'demo', async (view) => {
        const { page } = view;
        await page.evaluate((k, zoom) => {
          window.morvel.palette('palettes.flx', 0);
          window.morvel.select(k, 0);
          const select = document.getElementById('zoom');
          select.value = String(zoom);
          select.dispatchEvent(new Event('change'));
        }, shape, z);
        const runs = () => page.evaluate(() => window.morvel.studio.toolRuns());
        const told = (pattern) => page.waitForFunction((p) => new RegExp(p).test(document.getElementById('notice').textContent)
          && !document.getElementById('hot-copy').disabled, { timeout: 20000, polling: 50 }, pattern.source);
        // (The crosshair's centre, its hot-spot pixel's: the grip around it takes the press.)
        const box = await (await page.$('#crosshair')).boundingBox();
        const [cx, cy] = [box.x + box.width / 2, box.y + box.height / 2];
        await page.mouse.move(cx, cy);
        await page.mouse.down();
        await page.mouse.move(cx + by[0] * z, cy + by[1] * z, { steps: 6 });
        await page.mouse.up();
        await told(/^Hot spot dragged to/);
        const caption = await page.$eval('#frame-caption', (e) => e.textContent);
        check(caption.includes(`hot spot (${spot[0]}, ${spot[1]})`), `after the drag: ${caption}`);
        check(await page.$eval('#hot-x', (e) => e.value) === String(spot[0]), 'the numbers do not show the dragged hot spot');

        await page.click('#hot-copy');
        await page.select('#hot-target', 'range');
        for (const [id, value] of [['#hot-from', '1'], ['#hot-to', '3']]) {
          await page.click(id, { count: 3 });
          await page.type(id, value);
        }
        const before = await runs();
        await page.click('#hot-paste');
        await told(/pasted: shape 4, 3 frames/);
        const after = await runs();
        check(after.pack === before.pack + 1 && after.export === before.export + 1,
          `the paste onto three frames ran ${after.export - before.export} exports and ${after.pack - before.pack} packs, not one of each`);

        await page.select('#hot-target', 'all');
        for (const [id, value] of [['#hot-dx', String(all[0])], ['#hot-dy', String(all[1])]]) {
          await page.click(id, { count: 3 });
          await page.type(id, value);
        }
        await page.click('#hot-move');
        await told(new RegExp(`moved by \\(${all[0]}, ${all[1]}\\): shape 4, ${frames.length} frames`));
        const last = await runs();
        check(last.pack === after.pack + 1, `the move of ${frames.length} frames ran ${last.pack - after.pack} packs`);

        if (env.browserName === 'chromium') {
          const session = await page.createCDPSession();
          await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: env.downloads });
        }
        await page.click('#download-archive');
      });
      const got = await downloaded(saved, expected.length);
      check(got.equals(expected), 'the archive downloaded is not the native round trip of the same hot spots');
      checkHotSpots(env, archive, saved, moves);
    },
  },
  {
    // Bad input to the page's pack, each refused with its reason and nothing handed to the
    // viewer: names leading out of the folder, a zip bomb, too many files, a file over the
    // page's limit, no manifest.
    name: 'pack-refusals',
    run: async (env) => {
      const manifest = { name: 'manifest.json', bytes: Buffer.from('{}') };
      const zip = (entries) => [{ name: 'edit.zip', bytes: Array.from(writeZip(entries)) }];
      const cases = [
        { what: '../ in the zip', files: zip([manifest, { name: '../evil.png', bytes: Buffer.from('x') }]), says: /"\.\.\/evil\.png", a name that leads out of its folder/ },
        { what: 'an absolute name', files: zip([{ name: '/etc/manifest.json', bytes: manifest.bytes }]), says: /"\/etc\/manifest\.json", a name that leads out/ },
        { what: 'a name with a drive', files: [{ name: 'C:manifest.json', bytes: [123, 125] }], says: /leads out of its folder/ },
        { what: 'a zip bomb', files: zip([manifest, { name: 'big.png', bytes: Buffer.alloc(20 << 20), deflate: true, size: 1000 }]), says: /big\.png in the zip unpacks to more than the 1000 bytes/ },
        { what: '10,000 tiny files', files: Array.from({ length: 10000 }, (_, i) => ({ name: `f${i}.png`, bytes: [i & 255] })), says: /at most 4096 files/ },
        { what: 'no manifest', files: [{ name: 'shape00004_frame002.png', bytes: [1, 2, 3] }], says: /^No manifest\.json among the files/ },
      ];
      await withStudio(env, 'demo', async (view) => {
        const before = await view.page.evaluate(() => window.morvel.module.FS.readFile('shapes.vga').length);
        for (const c of cases) {
          const got = await pagePack(view, c.files);
          check(got.rejected && c.says.test(got.rejected), `${c.what}: ${got.rejected ? `said ${JSON.stringify(got.rejected)}` : 'packed'}`);
        }
        const large = await view.page.evaluate(async () => {
          try {
            await window.morvel.pack([new File([new Uint8Array(65 << 20)], 'huge.png')]);
            return 'packed';
          } catch (e) {
            return e.message;
          }
        });
        check(/huge\.png is over the page's limit of 64 MB/.test(large), `a file over the limit: ${large}`);
        const after = await view.page.evaluate(() => window.morvel.module.FS.readFile('shapes.vga').length);
        check(after === before, 'a refused pack reached the viewer');
      });
    },
  },
  {
    // The page's pack of the page's own zip is the archive byte for byte; a frame edited (as
    // an editor that keeps indices saves it) and chosen through the page's file input comes
    // back in the archive the viewer then shows, the bytes of the native pack of the same
    // folder; what the native pack refuses, the page refuses with its message.
    name: 'pack-in-the-page-is-the-tools',
    run: async (env) => {
      const demo = path.join(env.work, 'demo');
      const archive = path.join(demo, 'shapes.vga');
      const original = readFileSync(archive);
      const edited = path.join(demo, 'edited');
      const { packed: expected, frame } = editedExport(env, archive, edited);

      // A picture of the wrong size.
      // (In a folder "export", as the page packs, run from beside it: the messages name it so.)
      const wrongParent = path.join(env.work, 'wrong-size');
      const wrong = path.join(wrongParent, 'export');
      rmSync(wrongParent, { recursive: true, force: true });
      mkdirSync(wrongParent);
      execFileSync('cp', ['-r', edited, wrong]);
      execFileSync('cp', [path.join(demo, 'palettes.flx'), wrongParent]);
      writeFileSync(path.join(wrong, 'shape00004_frame002.png'), writeIndexedPng({ ...frame, width: 1, height: 1, indices: frame.indices.subarray(0, 1) }));
      const refused = spawnSync(tool(env), ['pack', 'export', '--base', archive, '-o', 'wrong.vga'], { cwd: wrongParent });
      check(refused.status !== 0, 'the native pack took a picture of the wrong size');

      await withStudio(env, 'demo', async (view) => {
        await view.page.evaluate(() => window.morvel.palette('palettes.flx', 0));
        const zip = await view.page.evaluate(async () => Array.from(await window.morvel.exportZip()));
        const same = await pagePack(view, [{ name: 'demo-export.zip', bytes: zip }]);
        check(Array.isArray(same), `the page's own zip: rejected: ${same.rejected}`);
        check(Buffer.from(same).equals(original), 'the page\'s pack of its own zip is not the archive byte for byte');

        const said = refused.stderr.toString().trim();
        const got = await pagePack(view, folderFiles(wrong));
        check(got.rejected === said, `wrong size: the page said ${JSON.stringify(got.rejected)}, the tool ${JSON.stringify(said)}`);

        const input = await view.page.$('#pack-files');
        await input.uploadFile(...readdirSync(edited).map((n) => path.join(edited, n)));
        // The archive in the viewer's folder changes once the pack is done (or the notice tells
        // why it was not).
        const told = await view.page.waitForFunction((before) => {
          const shown = window.morvel.module.FS.readFile('shapes.vga');
          const notice = document.getElementById('notice').textContent;
          return shown.length !== before.length || shown.some((v, i) => v !== before[i]) || /nothing (was packed|written)/.test(notice) ? notice : false;
        }, { timeout: 10000, polling: 100 }, Array.from(original)).then((h) => h.jsonValue());
        const shown = Buffer.from(await view.page.evaluate(() => Array.from(window.morvel.module.FS.readFile('shapes.vga'))));
        check(shown.equals(expected), `the archive the viewer shows is not the native pack of the edited folder (the page said: ${told})`);
      });
    },
  },
  {
    // Files dropped on the pack's zone (a real drop event with a DataTransfer): the edited PNGs
    // with their manifest, a zip of them, and in chromium the folder itself (the browser's own
    // drop of a folder, through DevTools) are packed as the button packs them, into the native
    // pack's bytes, offered as a download of them, and none of them reaches the viewer's
    // folder as a drop elsewhere would.
    name: 'pack-by-dropping-files',
    run: async (env) => {
      const demo = path.join(env.work, 'demo');
      const archive = path.join(demo, 'shapes.vga');
      const original = readFileSync(archive);
      const folder = path.join(demo, 'dropped');
      const expected = editedExport(env, archive, folder).packed;
      const files = readdirSync(folder).sort().map((name) => ({ name, bytes: readFileSync(path.join(folder, name)) }));
      const zip = [{ name: 'dropped.zip', bytes: writeZip(files.map((f) => ({ ...f, deflate: f.name.endsWith('.json') }))) }];
      await withStudio(env, 'demo', async (view) => {
        const { page } = view;
        await page.evaluate(() => window.morvel.palette('palettes.flx', 0));
        await page.evaluate((b64) => {
          window.expectedArchive = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
        }, expected.toString('base64'));
        const drops = [
          { what: 'the PNGs and manifest.json', drop: () => view.drop(files, '#pack-drop') },
          { what: 'a zip', drop: () => view.drop(zip, '#pack-drop') },
        ];
        if (env.browserName === 'chromium') {
          drops.push({ what: 'the folder', drop: () => dropFolder(page, '#pack-drop', folder) });
          const session = await page.createCDPSession();
          await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: env.downloads });
        }
        const saved = path.join(env.downloads, 'shapes.vga');
        for (const { what, drop } of drops) {
          clearDownloads(env, 'shapes');
          await view.page.evaluate((b64) => window.morvel.handIn([new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], 'shapes.vga')]),
            original.toString('base64'));
          await drop();
          await page.waitForFunction(() => {
            const shown = window.morvel.module.FS.readFile('shapes.vga');
            const e = window.expectedArchive;
            return (shown.length === e.length && shown.every((v, i) => v === e[i])) || /nothing (was packed|written)|could not/.test(document.getElementById('notice').textContent);
          }, { timeout: 20000, polling: 100 }).catch(() => {});
          const shown = Buffer.from(await page.evaluate(() => Array.from(window.morvel.module.FS.readFile('shapes.vga'))));
          check(shown.equals(expected), `${what}: the archive is not the native pack (the page said: ${await view.notice()})`);
          const leaked = await page.evaluate(() => window.morvel.module.FS.readdir('.').filter((n) => /\.(png|json|zip)$/.test(n)));
          check(leaked.length === 0, `${what}: ${leaked.join(', ')} reached the viewer's folder`);
          check((await downloaded(saved, expected.length)).equals(expected), `${what}: the download is not the new archive`);
        }
      });
    },
  },
  {
    // The export of another archive (the fixture's, its manifest naming ../shapes.vga as the
    // page's does) refused by the page's pack with the native pack's message, dropped or
    // through the hook; nothing offered for download, the viewer's archive unchanged.
    name: 'pack-of-another-archives-export-refused',
    run: async (env) => {
      const demo = path.join(env.work, 'demo');
      const other = path.join(env.work, 'other-archive');
      rmSync(other, { recursive: true, force: true });
      mkdirSync(path.join(other, 'from'), { recursive: true });
      mkdirSync(path.join(other, 'onto'));
      for (const name of ['shapes.vga', 'palettes.flx']) {
        execFileSync('cp', [path.join(env.work, 'fixture', name), path.join(other, 'from', name)]);
        execFileSync('cp', [path.join(demo, name), path.join(other, 'onto', name)]);
      }
      execFileSync(tool(env), ['export', '-q', '--shapes', '0-3', '--palette', 'palettes.flx:0', '-o', 'export', 'shapes.vga'], { cwd: path.join(other, 'from') });
      execFileSync('cp', ['-r', path.join(other, 'from', 'export'), path.join(other, 'onto', 'export')]);
      const refused = spawnSync(tool(env), ['pack', 'export', '--base', 'shapes.vga', '-o', 'new.vga'], { cwd: path.join(other, 'onto') });
      const said = refused.stderr.toString().trim();
      check(refused.status === 1 && /is the export of another archive/.test(said), `the native pack: status ${refused.status}: ${said}`);
      const files = folderFiles(path.join(other, 'onto', 'export'));
      const zip = [{ name: 'other.zip', bytes: writeZip(files.map((f) => ({ name: `export/${f.name}`, bytes: Buffer.from(f.bytes) }))) }];
      clearDownloads(env, 'shapes');
      await withStudio(env, 'demo', async (view) => {
        const before = await view.page.evaluate(() => Array.from(window.morvel.module.FS.readFile('shapes.vga')));
        const got = await pagePack(view, files);
        check(got.rejected === said, `the hook: the page said ${JSON.stringify(got.rejected)}, the tool ${JSON.stringify(said)}`);
        if (env.browserName === 'chromium') {
          const session = await view.page.createCDPSession();
          await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: env.downloads });
        }
        await view.drop(zip, '#pack-drop');
        await view.page.waitForFunction((text) => document.getElementById('notice').textContent.includes(text),
          { timeout: 20000, polling: 50 }, said).catch(async () => {
          throw new Error(`the drop: the page said ${JSON.stringify(await view.notice())}`);
        });
        const after = await view.page.evaluate(() => Array.from(window.morvel.module.FS.readFile('shapes.vga')));
        check(Buffer.from(after).equals(Buffer.from(before)), 'a refused pack reached the viewer');
        check(await view.page.$eval('#download-archive', (b) => b.getAttribute('aria-disabled') === 'true'), 'the refused pack is offered for download');
      });
      check(!readdirSync(env.downloads).some((n) => n.startsWith('shapes')), `a download after the refusal: ${readdirSync(env.downloads).join(', ')}`);
    },
  },
  {
    // A frame saved as RGBA with colours the palette lacks: the page's pack matches them as the
    // native pack does (the same bytes) and tells the same notes (each colour, the index it
    // became, its distance and how many pixels).
    name: 'pack-notes-are-the-tools',
    run: async (env) => {
      const demo = path.join(env.work, 'demo');
      const parent = path.join(env.work, 'notes');
      const folder = path.join(parent, 'export');
      rmSync(parent, { recursive: true, force: true });
      mkdirSync(parent);
      for (const name of ['shapes.vga', 'palettes.flx']) {
        execFileSync('cp', [path.join(demo, name), path.join(parent, name)]);
      }
      execFileSync(tool(env), ['export', '-q', '--shapes', '4', '--palette', 'palettes.flx:0', '-o', 'export', 'shapes.vga'], { cwd: parent });
      const file = path.join(folder, 'shape00004_frame002.png');
      const picture = readPng(readFileSync(file));
      let changed = 0;
      for (let p = 0; p < picture.width * picture.height && changed < 40; p++) {
        if (picture.rgba[4 * p + 3] === 255) {
          picture.rgba.set(changed % 2 === 0 ? [3, 7, 250, 255] : [250, 3, 7, 255], 4 * p);
          changed++;
        }
      }
      check(changed === 40, `only ${changed} opaque pixels to change`);
      writePng(file, picture);
      const native = spawnSync(tool(env), ['pack', 'export', '--base', 'shapes.vga', '-o', 'new.vga'], { cwd: parent });
      check(native.status === 0, `the native pack: ${native.stderr}`);
      const notes = native.stderr.toString().trim();
      check(/became colour \d+ \(#[0-9a-f]{6}\), distance \d+\.\d: \d+ pixels/.test(notes), `the native notes: ${notes}`);
      await withStudio(env, 'demo', async (view) => {
        const got = await pagePack(view, folderFiles(folder));
        check(Array.isArray(got), `the page refused: ${got.rejected}`);
        check(Buffer.from(got).equals(readFileSync(path.join(parent, 'new.vga'))), 'the page\'s pack is not the native one');
        const told = await view.notice();
        check(told.includes(notes), `the page said ${JSON.stringify(told)}, the tool ${JSON.stringify(notes)}`);
      });
    },
  },
  {
    // A shape's animated PNG: every frame the native export's pixels, placed by its hot spot
    // (from morvel-tool info) on a canvas around every box, at the panel's rate, looping.
    name: 'apng-frames-by-hot-spot-at-the-panels-rate',
    run: async (env) => {
      const demo = path.join(env.work, 'demo');
      const archive = path.join(demo, 'shapes.vga');
      const info = JSON.parse(execFileSync(tool(env), ['info', '--json', archive]).toString()).entries;
      for (const shape of [4, 10]) {
        const frames = info[shape].frames;
        check(frames.length > 1 && new Set(frames.map((f) => `${f.hot_x},${f.hot_y},${f.width}`)).size > 1,
          `shape ${shape}: its frames share one box and hot spot, which places nothing`);
        let apng = null;
        await withStudio(env, 'demo', async (view) => {
          await view.page.evaluate(() => {
            window.morvel.palette('palettes.flx', 0);
            document.getElementById('fps').value = '12';
          });
          apng = readApng(Buffer.from(await view.page.evaluate(async (k) => Array.from(await window.morvel.exportApng(k)), shape)));
        });
        const left = Math.min(...frames.map((f) => -f.hot_x));
        const top = Math.min(...frames.map((f) => -f.hot_y));
        const width = Math.max(...frames.map((f) => f.width - f.hot_x)) - left;
        const height = Math.max(...frames.map((f) => f.height - f.hot_y)) - top;
        check(apng.width === width && apng.height === height, `shape ${shape}: ${apng.width}x${apng.height}, expected ${width}x${height}`);
        check(apng.count === frames.length && apng.frames.length === frames.length && apng.plays === 0,
          `shape ${shape}: ${apng.frames.length} frames (acTL ${apng.count}, plays ${apng.plays}) of ${frames.length}`);
        frames.forEach((f, i) => {
          const png = readPng(nativePng(env, archive, { shape, frame: i, palette: ['palettes.flx', 0] }));
          const expected = Buffer.alloc(4 * width * height);
          for (let y = 0; y < png.height; y++) {
            png.rgba.copy(expected, 4 * ((y - f.hot_y - top) * width - f.hot_x - left), 4 * y * png.width, 4 * (y + 1) * png.width);
          }
          // (Transparent pixels: alpha 0 whatever their colour.)
          for (let p = 0; p < width * height; p++) {
            if (expected[4 * p + 3] === 0) {
              expected.fill(0, 4 * p, 4 * p + 4);
            }
          }
          const differs = difference({ width, height, rgba: expected }, { width, height, rgba: apng.frames[i].rgba });
          check(differs === null, `shape ${shape} frame ${i}: ${differs}`);
          check(apng.frames[i].delay[0] === 1 && apng.frames[i].delay[1] === 12, `shape ${shape} frame ${i}: delay ${apng.frames[i].delay.join('/')}`);
        });
      }
    },
  },
  {
    name: 'png-export-is-the-tools',
    run: async (env) => {
      let transparent = 0;
      for (const data of ['demo', 'fixture']) {
        const archive = path.join(env.work, data, 'shapes.vga');
        await withStudio(env, data, async (view) => {
          for (const c of PNG_CASES.filter((e) => e.data === data)) {
            const what = `${data} shape ${c.shape} frame ${c.frame} ${c.palette.join(':')}`;
            const got = await pagePng(view, c);
            check(Array.isArray(got), `${what}: rejected: ${got.rejected}`);
            const seen = Buffer.from(got);
            const expected = nativePng(env, archive, c);
            const differs = difference(readPng(expected), readPng(seen));
            check(differs === null, `${what}: ${differs}`);
            const [a, b] = [indexedPng(expected), indexedPng(seen)];
            check(b.colourType === 3, `${what}: colour type ${b.colourType}, not indexed`);
            check(a.palette.equals(b.palette), `${what}: another palette`);
            check(a.alphas.equals(b.alphas), `${what}: another transparent index (tRNS ${b.alphas.length} bytes, expected ${a.alphas.length})`);
            check(a.indices.equals(b.indices), `${what}: other colour indices`);
            transparent += b.alphas.length > 0 ? 1 : 0;
          }
        });
      }
      check(transparent >= 2, `only ${transparent} cases with a transparent index`);
    },
  },
  {
    // What the tool refuses, the page refuses with the tool's message: a frame out of range,
    // a box without pixels.
    name: 'png-export-refusals',
    run: async (env) => {
      const archive = path.join(env.work, 'demo', 'shapes.vga');
      const info = JSON.parse(execFileSync(tool(env), ['info', '--json', archive]).toString()).entries;
      const empty = info.findIndex((e) => e.frame_count === 0);
      check(empty >= 0, 'the demo archive has no empty shape');
      await withStudio(env, 'demo', async (view) => {
        for (const c of [{ shape: 4, frame: 999 }, { shape: empty, frame: 0 }]) {
          const run = spawnSync(tool(env), ['export', '--shapes', String(c.shape), '--frames', String(c.frame),
            '--palette', `${path.join(env.work, 'demo', 'palettes.flx')}:0`, '-o', '-', archive]);
          check(run.status !== 0, `shape ${c.shape} frame ${c.frame}: the native tool wrote it`);
          const said = run.stderr.toString().trim();
          const got = await pagePng(view, { ...c, palette: ['palettes.flx', 0] });
          check(got.rejected === said, `shape ${c.shape} frame ${c.frame}: the page said ${JSON.stringify(got.rejected)}, the tool ${JSON.stringify(said)}`);
        }
      });
    },
  },
  {
    // The export of a large archive runs beside the page, not in it: the page's own timers keep
    // running while the tool works, the progress bar is seen part way through the tool's
    // export (its frames) and the zip (its files) before the result comes, and is gone after;
    // the zip holds every file the native export writes.
    name: 'export-in-a-worker-with-progress',
    run: async (env) => {
      const count = 3000;
      const tile = Buffer.from(Array.from({ length: 64 }, (_, i) => 50 + i));
      const dir = makeDataSet(env.work, 'export-large', {
        'shapes.vga': flx(count, Array.from({ length: count }, () => [128 + 8 * count, 64]), tile),
        'palettes.flx': readFileSync(path.join(env.work, 'fixture', 'palettes.flx')),
      });
      const native = path.join(env.work, 'export-large-native');
      rmSync(native, { recursive: true, force: true });
      execFileSync(tool(env), ['export', '-q', '--palette', `${path.join(dir, 'palettes.flx')}:0`, '-o', native, path.join(dir, 'shapes.vga')]);
      const files = readdirSync(native).length;
      check(files === count + 1, `the native export wrote ${files} files`);
      await withStudio(env, 'export-large', async (view) => {
        const got = await view.page.evaluate(async () => {
          window.morvel.palette('palettes.flx', 0);
          const bar = document.getElementById('tool-progress');
          const seen = [];
          const watch = new MutationObserver(() => seen.push({ title: bar.title, value: bar.value, max: bar.max, hidden: bar.hidden }));
          watch.observe(bar, { attributes: true });
          let ticks = 0;
          let ticking = true;
          const tick = () => {
            ticks++;
            if (ticking) {
              setTimeout(tick, 0);
            }
          };
          setTimeout(tick, 0);
          const zip = await window.morvel.exportZip();
          ticking = false;
          await new Promise((resolve) => setTimeout(resolve, 0)); // (the observer's last records)
          watch.disconnect();
          const view = new DataView(zip.buffer, zip.byteOffset + zip.length - 22);
          return { ticks, seen, entries: view.getUint16(10, true), hidden: bar.hidden };
        });
        check(got.entries === files, `the zip holds ${got.entries} files, the native export ${files}`);
        check(got.ticks >= 3, `the page's timers ran ${got.ticks} times while the tool worked`);
        for (const title of ['Exporting frames', 'Zipping files']) {
          const part = got.seen.filter((r) => r.title === title && !r.hidden && r.value > 0 && r.value < r.max);
          check(part.length > 0, `${title}: no progress seen part way (${JSON.stringify(got.seen.slice(0, 8))})`);
        }
        check(got.hidden, 'the progress bar stays after the export');
      });
    },
  },
  {
    name: 'zip-export-packs-back-byte-for-byte',
    run: async (env) => {
      const demo = path.join(env.work, 'demo');
      const archive = path.join(demo, 'shapes.vga');
      const out = path.join(env.work, 'zip-export');
      rmSync(out, { recursive: true, force: true });
      mkdirSync(out, { recursive: true });
      let zip = null;
      let selected = null;
      await withStudio(env, 'demo', async (view) => {
        zip = Buffer.from(await view.page.evaluate(async () => Array.from(await window.morvel.exportZip())));
        selected = Buffer.from(await view.page.evaluate(async () => Array.from(await window.morvel.exportZip({ shapes: [2, 4] }))));
      });
      // Unpacked as the page's users would, into a folder beside the archive (the manifest
      // names it as ../shapes.vga).
      const unpack = (bytes, name) => {
        const folder = path.join(demo, name);
        rmSync(folder, { recursive: true, force: true });
        writeFileSync(path.join(out, `${name}.zip`), bytes);
        execFileSync('python3', ['-m', 'zipfile', '-e', path.join(out, `${name}.zip`), folder]);
        return folder;
      };
      const native = (name, extra) => {
        const folder = path.join(demo, name);
        rmSync(folder, { recursive: true, force: true });
        execFileSync(tool(env), ['export', '-q', '--palette', `${path.join(demo, 'palettes.flx')}:0`, ...extra, '-o', folder, archive]);
        return folder;
      };
      for (const [name, extra, bytes] of [['page-export', [], zip], ['page-export-2-4', ['--shapes', '2,4'], selected]]) {
        const page = unpack(bytes, name);
        const tools = native(`${name}-native`, extra);
        const files = readdirSync(tools).sort();
        check(JSON.stringify(readdirSync(page).sort()) === JSON.stringify(files), `${name}: other files than the tool's ${files.length}`);
        check(files.length > 2 && files.includes('manifest.json'), `${name}: ${files.length} files`);
        for (const f of files) {
          check(readFileSync(path.join(page, f)).equals(readFileSync(path.join(tools, f))), `${name}: ${f} differs from the tool's`);
        }
      }
      const packed = path.join(out, 'packed.vga');
      execFileSync(tool(env), ['pack', '-q', path.join(demo, 'page-export'), '--base', archive, '-o', packed]);
      check(readFileSync(packed).equals(readFileSync(archive)), 'the page\'s export packed is not the archive byte for byte');
    },
  },
];

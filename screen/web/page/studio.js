// The studio around the classic viewer: the gallery and the shape panel over the archive the
// viewer shows, the palettes as swatches, the palette in use always shown, dropped files that
// are not what their name says told at once, and the hooks window.morvel.select(shape, frame)
// and window.morvel.palette(file, index). A choice in the gallery or of a swatch takes the
// viewer there by its own keys (G and the number, + for frames, P, * and /), as a user would;
// a shape or palette the user reaches in the viewer is followed by the gallery.
'use strict';

(() => {
  const page = window.morvel;
  const MAIN = 'palettes.flx';
  const INTRO = 'intropal.dat';
  const SWATCHES_MOST = 256; // palettes shown of one file

  let draw = null;
  let archive = 'shapes.vga';
  let palette = { file: MAIN, index: 0 }; // the palette the gallery and panel colour with
  let goal = null; // where the viewer is to go: { shape, frame, palette, rounds } not reached yet
  const inUse = document.getElementById('in-use');
  const notice = document.getElementById('notice');

  const panel = morvelPanel.create();
  const gallery = morvelGallery.create(document.getElementById('gallery'), (shape) => {
    panel.open(draw, shape, 0);
    aim({ shape, frame: 0, frames: 1 });
  });

  // The archive the viewer starts on: -f NAME of the address's command line, else shapes.vga.
  (() => {
    const args = (new URLSearchParams(window.location.search).get('args') || '').split(/\s+/);
    const f = args.indexOf('-f');
    if (f >= 0 && args[f + 1]) {
      archive = args[f + 1];
    }
  })();

  function viewerState() {
    const m = page.module;
    return {
      shape: m._morvel_viewer_state(0),
      frame: m._morvel_viewer_state(1),
      index: m._morvel_viewer_state(2),
      file: m._morvel_viewer_state(3) === 1 ? INTRO : MAIN,
    };
  }

  // The viewer waits for a key in its browsing loop (not at a prompt), none queued.
  const idleViewer = () => page.module && page.state === 'waiting' && page.browsing && page.queue.length === 0;

  // The viewer's next keys from its state towards the goal: a shape by G, its number and
  // Enter, the frame by + from frame 0 or by - round from it (of frames, the fewer keys); the
  // palette file by P (alone: where P leaves the index is seen
  // next), then its index by * or /. Empty when the viewer is there.
  function keysTo(state, target) {
    const keys = [];
    if (target.shape !== undefined && (target.shape !== state.shape || target.frame !== state.frame)) {
      keys.push(71, ...Array.from(String(target.shape), (c) => c.codePointAt(0)), 13);
      const back = target.frame > target.frames / 2;
      const steps = back ? target.frames - target.frame : target.frame;
      for (let i = 0; i < steps; i++) {
        keys.push(back ? 45 : 43);
      }
    }
    if (target.palette && target.palette.file !== state.file) {
      keys.push(80);
    } else if (target.palette) {
      const steps = target.palette.index - state.index;
      for (let i = 0; i < Math.abs(steps); i++) {
        keys.push(steps > 0 ? 42 : 47);
      }
    }
    return keys;
  }

  // Sends the viewer towards the goal once it waits for a key; a goal is dropped once the
  // viewer is there, or after a few rounds that didn't take it there (a shape or palette it
  // doesn't have).
  function pump() {
    if (!goal || !idleViewer()) {
      return;
    }
    const keys = keysTo(viewerState(), goal);
    if (keys.length === 0 || goal.rounds >= 3) {
      goal = null;
      return;
    }
    goal.rounds++;
    page.send(keys);
  }

  function aim(target) {
    goal = { ...(goal || {}), ...target, rounds: 0 };
    pump();
  }

  function showInUse() {
    inUse.textContent = `Archive ${archive} \u00b7 palette ${palette.file}, index ${palette.index}`;
  }

  // Colours the gallery and the panel with palette index of file.
  function usePalette(file, index) {
    palette = { file, index };
    const read = draw.palette(file, index, file === INTRO);
    showInUse();
    if (!read.ok) {
      inUse.textContent += ` (${read.why})`;
    }
    const rgb = draw.paletteColours();
    panel.colours(rgb);
    gallery.redraw();
    for (const swatch of document.querySelectorAll('#palettes button')) {
      swatch.setAttribute('aria-pressed', swatch.dataset.file === file && Number(swatch.dataset.index) === index ? 'true' : 'false');
    }
  }

  // One button per palette of both files: 256 colours as a 16 x 16 picture.
  function buildSwatches() {
    const room = document.getElementById('palettes');
    room.replaceChildren();
    for (const file of [MAIN, INTRO]) {
      const n = Math.min(draw.paletteCount(file), SWATCHES_MOST);
      for (let index = 0; index < n; index++) {
        const read = draw.palette(file, index, file === INTRO);
        const button = document.createElement('button');
        button.type = 'button';
        button.dataset.file = file;
        button.dataset.index = String(index);
        button.title = `${file}, palette ${index}${read.ok ? '' : `: ${read.why}`}`;
        button.setAttribute('aria-label', button.title);
        const canvas = document.createElement('canvas');
        canvas.width = 16;
        canvas.height = 16;
        const rgb = draw.paletteColours();
        const image = new ImageData(16, 16);
        for (let c = 0; c < 256; c++) {
          image.data.set([rgb[3 * c], rgb[3 * c + 1], rgb[3 * c + 2], 255], 4 * c);
        }
        canvas.getContext('2d').putImageData(image, 0, 0);
        button.appendChild(canvas);
        button.addEventListener('click', () => choosePalette(file, index));
        room.appendChild(button);
      }
    }
    draw.palette(palette.file, palette.index, palette.file === INTRO);
  }

  function choosePalette(file, index) {
    usePalette(file, index);
    aim({ palette: { file, index } });
  }

  // Opens the archive for the gallery again (after a file was handed in, or at the start).
  function reopen() {
    const opened = draw.open(archive);
    if (opened.error) {
      gallery.show(draw, 0);
      document.getElementById('gallery-count').textContent = `${archive}: ${opened.error}`;
      return;
    }
    gallery.show(draw, opened.count);
    document.getElementById('gallery-count').textContent = `${opened.count} shapes in ${archive}`;
    const keep = Math.min(Math.max(0, gallery.selected()), opened.count - 1);
    if (opened.count > 0) {
      gallery.select(keep, false);
      panel.open(draw, keep, 0);
    }
  }

  // What a file handed in is not, by the recogniser the tool uses; '' when it may be what its
  // name says.
  function recognise(name) {
    const asPalette = name === MAIN ? 1 : name === INTRO ? 2 : 0;
    const why = draw.recognise(name, asPalette);
    if (!why) {
      return '';
    }
    // The tool's hints of its own options are left out.
    const shown = why.replace(/: give it (with|without) .*$/, '').replace(/^not an FLX archive: /, '');
    if (asPalette) {
      return `${shown}.`;
    }
    return `${name} is not a shape archive: ${shown}.`;
  }

  window.addEventListener('morvel-files', (event) => {
    draw = draw || morvelDraw.over(page.module);
    const names = event.detail || [];
    const told = names.map(recognise).filter((m) => m);
    if (told.length > 0) {
      // After the page's own line for this hand-in.
      queueMicrotask(() => {
        notice.textContent = [notice.textContent, ...told].filter((m) => m).join(' ');
      });
    }
    if (names.includes(MAIN) || names.includes(INTRO)) {
      buildSwatches();
      usePalette(palette.file, palette.index);
    }
    if (names.includes(archive)) {
      reopen();
    }
  });

  // After each picture, once the viewer waits: the goal pursued, or the viewer followed.
  let following = false;
  window.addEventListener('morvel-present', () => {
    if (following) {
      return;
    }
    following = true;
    setTimeout(() => {
      following = false;
      if (!draw || !idleViewer()) {
        return;
      }
      pump();
      if (goal) {
        return;
      }
      const state = viewerState();
      if (state.file !== palette.file || state.index !== palette.index) {
        usePalette(state.file, state.index);
      }
      if (state.shape !== gallery.selected() && state.shape >= 0 && state.shape < gallery.count()) {
        gallery.select(state.shape, false);
        panel.open(draw, state.shape, state.frame);
      }
    }, 0);
  });

  // --- the viewer's text ------------------------------------------------------------------------
  // The lines on the viewer's screen: all of them (prompt, messages, status) in the live
  // region for screen readers; a line that changed above the status lines (rows 23 and 24,
  // as the viewer places them) in the notice line too, unless the studio typed it.
  const STATUS_ROW = 23;
  let lastLines = [];
  window.addEventListener('morvel-lines', (event) => {
    const lines = event.detail.split('\n');
    document.getElementById('viewer-lines').textContent = lines.filter((l) => l.trim()).join('\n');
    const changed = lines.filter((line, row) => row < STATUS_ROW && line.trim() && line !== lastLines[row]);
    lastLines = lines;
    // (Not the prompts the studio's own keys open, while it takes the viewer somewhere.)
    if (changed.length > 0 && !goal) {
      // After what the page said last, in place of what the viewer said before.
      const before = notice.textContent.replace(/ ?The viewer: .*$/, '');
      notice.textContent = [before, `The viewer: ${changed.map((l) => l.trim()).join(' ')}`].filter((m) => m).join(' ');
    }
  });

  // --- the gallery's tools ----------------------------------------------------------------------
  const jump = document.getElementById('jump');
  document.getElementById('gallery-tools').addEventListener('submit', (event) => {
    event.preventDefault();
    const k = Number(jump.value);
    if (!gallery.select(k)) {
      page.tell(`There is no shape ${jump.value} in ${archive}: it has shapes 0 to ${gallery.count() - 1}.`);
    }
  });
  jump.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      document.getElementById('gallery-tools').requestSubmit();
    }
  });
  document.getElementById('next-filled').addEventListener('click', () => {
    const k = gallery.nextFilled();
    if (k >= 0) {
      gallery.select(k);
    } else {
      page.tell('No shape after this one has frames.');
    }
  });
  const filterInputs = ['filter-kind', 'filter-frames-min', 'filter-frames-max'].map((id) => document.getElementById(id));
  for (const input of filterInputs) {
    input.addEventListener('change', () => {
      const number = (v) => (v === '' ? null : Number(v));
      const n = gallery.setFilter({
        kind: filterInputs[0].value, min: number(filterInputs[1].value), max: number(filterInputs[2].value),
      });
      document.getElementById('gallery-count').textContent = `${n} of ${gallery.count()} shapes shown`;
    });
  }

  // --- hooks ------------------------------------------------------------------------------------
  // Selects frame of shape as a click in the gallery and the strip would; false when the
  // archive has no such shape.
  page.select = (shape, frame = 0) => {
    if (!draw || !gallery.select(shape, false)) {
      return false;
    }
    panel.open(draw, shape, frame);
    aim({ shape, frame: panel.frame(), frames: Math.max(1, gallery.entry(shape).frames) });
    return true;
  };
  // Chooses palette index of file (palettes.flx or intropal.dat) as a swatch's click would.
  page.palette = (file, index) => {
    if (!draw || (file !== MAIN && file !== INTRO) || !Number.isInteger(index) || index < 0) {
      return false;
    }
    choosePalette(file, index);
    return true;
  };
  // --- export, by morvel-tool's own code (studio_tool.js) ----------------------------------------
  // The page's files the tool reads: the archive and the palette files there are.
  function toolInputs() {
    const FS = page.module.FS;
    return [...new Set([archive, MAIN, INTRO])].filter((name) => FS.analyzePath(name).exists)
      .map((name) => ({ name, bytes: FS.readFile(name) }));
  }
  const exportName = () => archive.replace(/\.[^.]*$/, '') || 'shapes';

  // Frame frame of shape as `morvel-tool export` writes it, in the palette in use: a Promise
  // of the PNG's bytes, rejected with the tool's message.
  page.exportPng = async (shape, frame) => {
    if (!draw) {
      throw new Error('No archive is open yet.');
    }
    return morvelTool.exportPng({ files: toolInputs(), archive, palette, shape, frame });
  };
  // The shapes given (all without) as a .zip of what `morvel-tool export` writes into a folder
  // beside the archive (manifest.json and a PNG a frame, in the palette in use): a Promise of
  // its bytes. The tool's notes and the damage it met are told in the notice line.
  page.exportZip = async ({ shapes } = {}) => {
    if (!draw) {
      throw new Error('No archive is open yet.');
    }
    if (shapes !== undefined && (!Array.isArray(shapes) || shapes.length === 0 || !shapes.every((k) => Number.isInteger(k) && k >= 0))) {
      throw new Error('shapes: a list of shape numbers, or none for every shape');
    }
    const got = await morvelTool.exportFolder({ files: toolInputs(), archive, palette, shapes });
    if (got.err) {
      page.tell(got.err);
    }
    return morvelZip.zip(got.files);
  };

  // Shape's frames as an animated PNG: each drawn in the palette in use (the panel's pixels,
  // uncovered ones transparent), placed by its hot spot on a canvas around every frame's box
  // as the panel places them, at the panel's frames a second. Rejects for a shape without a
  // frame with pixels.
  page.exportApng = async (shape) => {
    const e = draw ? gallery.entry(shape) : null;
    if (!e || e.frames < 1) {
      throw new Error(`Shape ${shape} has no frames to animate.`);
    }
    const drawn = [];
    for (let f = 0; f < e.frames; f++) {
      const got = draw.draw(shape, f, false);
      if (got.image) {
        drawn.push(got);
      }
    }
    if (drawn.length === 0) {
      throw new Error(`Shape ${shape} has no frame with pixels.`);
    }
    const left = Math.min(...drawn.map((d) => -d.hotX));
    const top = Math.min(...drawn.map((d) => -d.hotY));
    const width = Math.max(...drawn.map((d) => d.width - d.hotX)) - left;
    const height = Math.max(...drawn.map((d) => d.height - d.hotY)) - top;
    const frames = drawn.map((d) => {
      const rgba = new Uint8Array(4 * width * height);
      const x0 = -d.hotX - left;
      const y0 = -d.hotY - top;
      for (let y = 0; y < d.height; y++) {
        for (let x = 0; x < d.width; x++) {
          const from = 4 * (y * d.width + x);
          if (d.image.data[from + 3] !== 0) {
            rgba.set(d.image.data.subarray(from, from + 4), 4 * ((y0 + y) * width + x0 + x));
          }
        }
      }
      return rgba;
    });
    const fps = Math.min(60, Math.max(1, Number(document.getElementById('fps').value) || 10));
    return morvelApng.encode(frames, width, height, fps);
  };

  // --- what the user made: kept until downloaded ---------------------------------------------------
  // An archive made in the page (pack, a hot spot moved) and not downloaded yet: kept in the
  // browser's storage, handed back after a reload, and leaving the page with it asks first.
  let unsaved = false;
  async function madeArchive(bytes) {
    await page.handIn([new File([bytes], archive)]);
    unsaved = true;
    if (!(await morvelKeep.save(archive, bytes))) {
      page.tell(`${notice.textContent} The browser keeps no copy of the new ${archive}: download it before you leave.`.trim());
    }
  }
  async function downloaded() {
    unsaved = false;
    await morvelKeep.clear();
  }
  window.addEventListener('beforeunload', (event) => {
    if (unsaved) {
      event.preventDefault();
      event.returnValue = '';
    }
  });
  // Once the page's first files are in: the archive kept from before, if any, replaces the one
  // of the same name.
  let restoring = null;
  window.addEventListener('morvel-files', () => {
    restoring = restoring || morvelKeep.load().then(async (kept) => {
      if (kept) {
        unsaved = true;
        await page.handIn([new File([kept.bytes], kept.name)]);
        page.tell(`Kept from before: your edited ${kept.name}, not downloaded yet.`);
      }
      return kept !== null;
    });
  });
  page.restored = () => restoring || Promise.resolve(false);

  // --- pack, by morvel-tool's own code ------------------------------------------------------------
  const PACK_MOST_FILES = morvelUnzip.MOST_FILES;
  const PACK_MOST_BYTES = 64 * 1024 * 1024; // a file, as the page takes them

  // files (File objects or { name, bytes }; a .zip among them unpacked) as [{ name, bytes }],
  // names checked. Throws for too many, too large, or a name leading out of its folder.
  async function packFiles(files) {
    if (!files || typeof files.length !== 'number' || files.length > PACK_MOST_FILES) {
      throw new Error(`pack takes a list of at most ${PACK_MOST_FILES} files`);
    }
    const out = [];
    for (const f of Array.from(files)) {
      const name = morvelUnzip.safeName(String(f.webkitRelativePath || f.name || ''));
      // (A File has a bytes() method of its own in newer browsers: told apart as a Blob.)
      const isFile = f instanceof Blob;
      const size = isFile ? f.size : f.bytes && f.bytes.length;
      if (!name || !(size <= PACK_MOST_BYTES)) {
        throw new Error(`${name || 'a file without a name'} is over the page's limit of ${PACK_MOST_BYTES >> 20} MB a file: nothing was packed`);
      }
      const bytes = isFile ? new Uint8Array(await f.arrayBuffer()) : new Uint8Array(f.bytes);
      if (/\.zip$/i.test(name)) {
        out.push(...await morvelUnzip.unzip(bytes));
      } else {
        out.push({ name, bytes });
      }
      if (out.length > PACK_MOST_FILES) {
        throw new Error(`more than ${PACK_MOST_FILES} files to pack: nothing was packed`);
      }
    }
    return out;
  }

  // files packed by `morvel-tool pack` into a new archive (with base, the default, entries the
  // manifest doesn't name are the page's archive's, byte for byte): a Promise of its bytes,
  // rejected with the tool's message. The viewer and the gallery then show the new archive;
  // the tool's notes (the colours it matched) are told.
  page.pack = async (files, { base = true } = {}) => {
    if (!draw) {
      throw new Error('No archive is open yet.');
    }
    const got = await morvelTool.pack({ inputs: toolInputs(), files: await packFiles(files), archive, base });
    await madeArchive(got.bytes);
    if (got.err) {
      page.tell(`${notice.textContent} ${got.err}`.trim());
    }
    return got.bytes;
  };

  // Moves the hot spot of frame of shape to (x, y), as `morvel-tool` does it: the shape
  // exported, its manifest item given the new hot spot, the folder packed with --base (every
  // other entry byte for byte); the new archive goes to the viewer and the gallery. A Promise
  // of the new archive's bytes, rejected with the reason (a frame the export doesn't list, a
  // hot spot out of the format's range is the tool's refusal).
  page.setHotSpot = async (shape, frame, x, y) => {
    if (!draw) {
      throw new Error('No archive is open yet.');
    }
    if (![shape, frame, x, y].every(Number.isInteger) || shape < 0 || frame < 0) {
      throw new Error('setHotSpot(shape, frame, x, y) takes whole numbers, the shape and frame not negative');
    }
    const exported = await morvelTool.exportFolder({ files: toolInputs(), archive, palette, shapes: [shape] });
    const files = exported.files;
    const at = files.findIndex((f) => f.name === 'manifest.json');
    const manifest = JSON.parse(new TextDecoder().decode(files[at].bytes));
    const item = manifest.frames.find((f) => f.shape === shape && f.frame === frame);
    if (!item) {
      throw new Error(`Shape ${shape} has no frame ${frame} to move the hot spot of.`);
    }
    item.hot_x = x;
    item.hot_y = y;
    files[at] = { name: 'manifest.json', bytes: new TextEncoder().encode(`${JSON.stringify(manifest, null, 2)}\n`) };
    const packed = await morvelTool.pack({ inputs: toolInputs(), files, archive, base: true });
    await madeArchive(packed.bytes);
    panel.open(draw, shape, frame);
    return packed.bytes;
  };

  function download(bytes, name, type) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type }));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  // The buttons: busy while the tool works, its message told when it refuses.
  function exportButton(id, make) {
    const button = document.getElementById(id);
    button.addEventListener('click', () => {
      button.disabled = true;
      make().then(({ bytes, name, type }) => {
        download(bytes, name, type);
        page.tell(`Exported ${name}.`);
      }, (error) => page.tell(error.message)).finally(() => {
        button.disabled = false;
      });
    });
  }
  const current = () => ({ shape: Math.max(0, gallery.selected()), frame: panel.frame() });
  exportButton('export-png', async () => {
    const { shape, frame } = current();
    const name = `shape${String(shape).padStart(5, '0')}_frame${String(frame).padStart(3, '0')}.png`;
    return { bytes: await page.exportPng(shape, frame), name, type: 'image/png' };
  });
  exportButton('export-apng', async () => {
    const { shape } = current();
    return { bytes: await page.exportApng(shape), name: `shape${String(shape).padStart(5, '0')}.png`, type: 'image/apng' };
  });
  exportButton('export-zip-shape', async () => {
    const { shape } = current();
    return { bytes: await page.exportZip({ shapes: [shape] }), name: `${exportName()}-shape${shape}.zip`, type: 'application/zip' };
  });
  const packInput = document.getElementById('pack-files');
  document.getElementById('pack').addEventListener('click', () => packInput.click());
  packInput.addEventListener('change', () => {
    page.pack(Array.from(packInput.files)).then((bytes) => {
      download(bytes, archive, 'application/octet-stream');
      return downloaded();
    }, (error) => page.tell(error.message))
      .finally(() => {
        packInput.value = ''; // (the same files chosen again are a change again)
      });
  });
  exportButton('export-zip', async () => ({ bytes: await page.exportZip(), name: `${exportName()}-export.zip`, type: 'application/zip' }));

  page.studio = {
    gallery: gallery.stats,
    painted: panel.painted,
    play: (on) => panel.play(on),
    entry: (k) => gallery.entry(k),
    draw: (k, f, transposed) => {
      const got = draw.draw(k, f, transposed);
      return got.image ? { width: got.width, height: got.height, hotX: got.hotX, hotY: got.hotY, rgba: Array.from(got.image.data) } : got;
    },
  };
})();

// The studio's export, pack and hot-spot hooks and their buttons, by morvel-tool's own code
// (studio_tool.js): window.morvel.exportPng, exportZip, exportApng, pack, setHotSpot and
// restored; an archive made here and not downloaded kept over a reload (studio_keep.js).
// studio.js installs them with its state: the archive, its drawing calls and the palette in
// use, the gallery, the panel and the notice line.
'use strict';

const morvelEdit = (() => {
  // studio: { state() giving { draw, archive, palette }, paletteFiles, gallery, panel, notice }.
  function install(page, studio) {
    const { gallery, panel, notice } = studio;
    const HOT_SPOT_EDITS_MOST = 65536;

    // What changes the archive (a pack, a hot spot moved) runs one at a time, each on the
    // archive the one before made.
    let queue = Promise.resolve();
    function serial(task) {
      const run = queue.then(task);
      queue = run.catch(() => {});
      return run;
    }

    // --- export, by morvel-tool's own code (studio_tool.js) ----------------------------------------
    // The page's files the tool reads: the archive and the palette files there are.
    function toolInputs() {
      const { archive } = studio.state();
      const FS = page.module.FS;
      return [...new Set([archive, ...studio.paletteFiles])].filter((name) => FS.analyzePath(name).exists)
        .map((name) => ({ name, bytes: FS.readFile(name) }));
    }
    const exportName = () => studio.state().archive.replace(/\.[^.]*$/, '') || 'shapes';

    // Frame frame of shape as `morvel-tool export` writes it, in the palette in use: a Promise
    // of the PNG's bytes, rejected with the tool's message.
    page.exportPng = async (shape, frame) => {
      const { draw, archive, palette } = studio.state();
      if (!draw) {
        throw new Error('No archive is open yet.');
      }
      return morvelTool.exportPng({ files: toolInputs(), archive, palette, shape, frame });
    };
    // The shapes given (all without) as a .zip of what `morvel-tool export` writes into a folder
    // beside the archive (manifest.json and a PNG a frame, in the palette in use): a Promise of
    // the zip as a Blob. The tool's notes and the damage it met are told in the notice line.
    async function exportZip({ shapes } = {}) {
      const { draw, archive, palette } = studio.state();
      if (!draw) {
        throw new Error('No archive is open yet.');
      }
      if (shapes !== undefined && (!Array.isArray(shapes) || shapes.length === 0 || !shapes.every((k) => Number.isInteger(k) && k >= 0))) {
        throw new Error('shapes: a list of shape numbers, or none for every shape');
      }
      const got = await morvelTool.exportZip({ files: toolInputs(), archive, palette, shapes });
      if (got.err) {
        page.tell(got.err);
      }
      return got.zip;
    }
    // The same zip's bytes.
    page.exportZip = async (options) => new Uint8Array(await (await exportZip(options)).arrayBuffer());

    // Shape's frames as an animated PNG: each drawn in the palette in use (the panel's pixels,
    // uncovered ones transparent), placed by its hot spot on a canvas around every frame's box
    // as the panel places them, at the panel's frames a second. Rejects for a shape without a
    // frame with pixels.
    page.exportApng = async (shape) => {
      const { draw } = studio.state();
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
    const downloadButton = document.getElementById('download-archive');
    function setUnsaved(on) {
      unsaved = on;
      downloadButton.setAttribute('aria-disabled', on ? 'false' : 'true');
    }
    async function madeArchive(bytes) {
      const { archive } = studio.state();
      // (The browser's storage writes while the viewer and the gallery take the archive.)
      const [, kept] = await Promise.all([page.handIn([new File([bytes], archive)]), morvelKeep.save(archive, bytes)]);
      setUnsaved(true);
      if (!kept) {
        page.tell(`${notice.textContent} The browser keeps no copy of the new ${archive}: download it before you leave.`.trim());
      }
    }
    async function downloaded() {
      setUnsaved(false);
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
          setUnsaved(true);
          await page.handIn([new File([kept.bytes], kept.name)]);
          page.tell(`Kept from before: your edited ${kept.name}, not downloaded yet.`);
        }
        return kept !== null;
      });
    });
    page.restored = () => restoring || Promise.resolve(false);

    // --- pack, by morvel-tool's own code ------------------------------------------------------------
    const PACK_MOST_FILES = morvelUnzip.MOST_FILES;
    // Where the last pack's time went, in ms (for the benchmark): the worker's reading of the
    // files (a zip unpacked), their copy into the tool's folder, the tool's pack, the rest
    // there; the whole round trip to the worker; the new archive handed to the viewer, the
    // gallery and the browser's storage.
    let lastPack = null;
    page.studio = { ...(page.studio || {}), lastPack: () => lastPack };
    const PACK_MOST_BYTES = 64 * 1024 * 1024; // a file, as the page takes them

    // files (File objects or { name, bytes }) as the tool's worker takes them: [{ name, bytes:
    // a Uint8Array or a Blob }], names checked (the worker reads them, and unpacks a .zip among
    // them). Throws for too many, too large, or a name leading out of its folder.
    function packFiles(files) {
      if (!files || typeof files.length !== 'number' || files.length > PACK_MOST_FILES) {
        throw new Error(`pack takes a list of at most ${PACK_MOST_FILES} files`);
      }
      const out = [];
      for (const f of Array.from(files)) {
        const name = morvelUnzip.safeName(String(f.webkitRelativePath || f.name || ''));
        // (A File has a bytes() method of its own in newer browsers: told apart as a Blob. A
        // dropped folder's files come as { name: their path in it, bytes: the File }.)
        const blob = f instanceof Blob ? f : f.bytes instanceof Blob ? f.bytes : null;
        const size = blob ? blob.size : f.bytes && f.bytes.length;
        if (!name || !(size <= PACK_MOST_BYTES)) {
          throw new Error(`${name || 'a file without a name'} is over the page's limit of ${PACK_MOST_BYTES >> 20} MB a file: nothing was packed`);
        }
        out.push({ name, bytes: blob || new Uint8Array(f.bytes) });
      }
      return out;
    }

    // files packed by `morvel-tool pack` into a new archive (with base, the default, entries the
    // manifest doesn't name are the page's archive's, byte for byte): a Promise of its bytes,
    // rejected with the tool's message. The viewer and the gallery then show the new archive;
    // the tool's notes (the colours it matched) are told.
    page.pack = (files, options) => serial(() => pack(files, options));
    async function pack(files, { base = true } = {}) {
      const { draw, archive } = studio.state();
      if (!draw) {
        throw new Error('No archive is open yet.');
      }
      const started = performance.now();
      const got = await morvelTool.pack({ inputs: toolInputs(), files: packFiles(files), archive, base });
      const packed = performance.now();
      await madeArchive(got.bytes);
      lastPack = { ...got.times, worker: packed - started, handIn: performance.now() - packed };
      if (got.err) {
        page.tell(`${notice.textContent} ${got.err}`.trim());
      }
      return got.bytes;
    }

    // The hot spots of frames moved as `morvel-tool` does it, in one round trip however many:
    // the shapes named exported, each edit ({ shape, frame, x, y } to put the hot spot there,
    // { shape, frame, dx, dy } to move it by that much) made in its manifest item, the folder
    // packed once with --base (every other entry byte for byte); the new archive goes to the
    // viewer and the gallery, the panel staying on its frame. A Promise of the new archive's
    // bytes, rejected with the reason and nothing changed (a frame the export doesn't list; a
    // hot spot out of the format's range is the tool's own refusal).
    async function editHotSpots(edits) {
      const { draw, archive, palette } = studio.state();
      if (!draw) {
        throw new Error('No archive is open yet.');
      }
      const whole = (...v) => v.every(Number.isInteger);
      if (!Array.isArray(edits) || edits.length === 0 || edits.length > HOT_SPOT_EDITS_MOST || !edits.every((e) => e
        && whole(e.shape, e.frame) && e.shape >= 0 && e.frame >= 0 && (whole(e.x, e.y) || whole(e.dx, e.dy)))) {
        throw new Error(`setHotSpots takes a list of 1 to ${HOT_SPOT_EDITS_MOST} edits, each { shape, frame, x, y } or { shape, frame, dx, dy } in whole numbers`);
      }
      const shapes = [...new Set(edits.map((e) => e.shape))].sort((a, b) => a - b);
      const exported = await morvelTool.exportFolder({ files: toolInputs(), archive, palette, shapes });
      const files = exported.files;
      const at = files.findIndex((f) => f.name === 'manifest.json');
      const manifest = JSON.parse(new TextDecoder().decode(files[at].bytes));
      const items = new Map(manifest.frames.map((item) => [`${item.shape}:${item.frame}`, item]));
      for (const e of edits) {
        const item = items.get(`${e.shape}:${e.frame}`);
        if (!item) {
          throw new Error(`Shape ${e.shape} has no frame ${e.frame} to move the hot spot of.`);
        }
        [item.hot_x, item.hot_y] = Number.isInteger(e.x) ? [e.x, e.y] : [item.hot_x + e.dx, item.hot_y + e.dy];
      }
      files[at] = { name: 'manifest.json', bytes: new TextEncoder().encode(`${JSON.stringify(manifest, null, 2)}\n`) };
      const packed = await morvelTool.pack({ inputs: toolInputs(), files, archive, base: true });
      const [shape, frame] = [panel.shape(), panel.frame()];
      await madeArchive(packed.bytes);
      if (shape >= 0 && shape < gallery.count()) {
        gallery.select(shape, false);
        panel.open(draw, shape, frame);
      }
      return packed.bytes;
    }
    page.setHotSpots = (edits) => serial(() => editHotSpots(edits));
    // Moves the hot spot of frame of shape to (x, y): setHotSpots of that one edit.
    page.setHotSpot = async (shape, frame, x, y) => {
      if (![shape, frame, x, y].every(Number.isInteger) || shape < 0 || frame < 0) {
        throw new Error('setHotSpot(shape, frame, x, y) takes whole numbers, the shape and frame not negative');
      }
      return page.setHotSpots([{ shape, frame, x, y }]);
    };

    // Offers bytes (a Uint8Array or a Blob) as a download of name.
    function download(bytes, name, type) {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(bytes instanceof Blob ? bytes : new Blob([bytes], { type }));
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
      return { bytes: await exportZip({ shapes: [shape] }), name: `${exportName()}-shape${shape}.zip`, type: 'application/zip' };
    });
    // Files chosen or dropped to pack: packed, and the new archive offered as a download;
    // a refusal told, nothing offered.
    function packAndOffer(files) {
      return page.pack(files).then((bytes) => {
        download(bytes, studio.state().archive, 'application/octet-stream');
        return downloaded();
      }, (error) => page.tell(error.message));
    }
    const packInput = document.getElementById('pack-files');
    document.getElementById('pack').addEventListener('click', () => packInput.click());
    packInput.addEventListener('change', () => {
      packAndOffer(Array.from(packInput.files)).finally(() => {
        packInput.value = ''; // (the same files chosen again are a change again)
      });
    });
    morvelDrop.zone(document.getElementById('pack-drop'), packAndOffer, (error) => page.tell(error.message));
    // The archive the viewer holds, made in the page (a pack, a hot spot moved), downloaded.
    downloadButton.addEventListener('click', () => {
      const { archive } = studio.state();
      if (!unsaved) {
        page.tell(`${archive} has no edits made in the page to download.`);
        return;
      }
      download(page.module.FS.readFile(archive), archive, 'application/octet-stream');
      downloaded();
      page.tell(`Downloaded ${archive}.`);
    });
    exportButton('export-zip', async () => ({ bytes: await exportZip(), name: `${exportName()}-export.zip`, type: 'application/zip' }));
  }

  return { install };
})();

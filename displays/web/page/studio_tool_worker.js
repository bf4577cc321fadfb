// morvel-tool's export and pack in a worker, so that the page stays responsive while they run:
// the module morvel-tool.js (displays/web/tool_api.cpp) runs the tool's own commands on copies of
// the page's files in its in-memory folder /work, so that what the page exports is what
// `morvel-tool export` writes, file for file, and its messages and refusals are the tool's.
// Requests come as { id, op, args } (op one of OPS below); each is answered by { id, result }
// or { id, error: the message }, with { id, progress: { done, total, what } } before while it
// works. Requests are run one at a time, in the order they came.
'use strict';

importScripts('morvel-tool.js', 'studio_zip.js', 'studio_unzip.js');

const WORK = '/work';
const OUT = `${WORK}/export`;
const PACK_MOST_FILES = morvelUnzip.MOST_FILES;

let progress = () => {}; // the progress of the request being run
const loading = createMorvelTool({ onProgress: (done, total) => progress(done, total, 'export') });

// Removes folder and everything in it from the module's files, if it is there.
function remove(FS, folder) {
  if (!FS.analyzePath(folder).exists) {
    return;
  }
  for (const name of FS.readdir(folder)) {
    if (name === '.' || name === '..') {
      continue;
    }
    const p = `${folder}/${name}`;
    if (FS.isDir(FS.stat(p).mode)) {
      remove(FS, p);
    } else {
      FS.unlink(p);
    }
  }
  FS.rmdir(folder);
}

// /work holding files ([{ name, bytes }]) and nothing else.
function placeInputs(FS, files) {
  FS.chdir('/'); // (a folder in use can't be removed)
  remove(FS, WORK);
  FS.mkdir(WORK);
  for (const { name, bytes } of files) {
    FS.writeFile(`${WORK}/${name}`, bytes);
  }
}

// Runs request (tool_api.cpp's JSON); its exit status, standard output as bytes and standard
// error as text.
function run(tool, request) {
  const status = tool.ccall('morvel_tool_run', 'number', ['string'], [JSON.stringify(request)]);
  const at = tool._morvel_tool_text(0);
  const out = tool.HEAPU8.slice(at, at + tool._morvel_tool_size(0));
  const err = tool.UTF8ToString(tool._morvel_tool_text(1));
  return { status, out, err };
}

// The tool's options for the palette in use ({ file, index }), as the page's files hold it.
const paletteOptions = (palette) => ({ palette: `${WORK}/${palette.file}:${palette.index}`, intro: palette.file === 'intropal.dat' });

// The error a run that failed rejects with: the tool's own lines.
const failure = (got) => new Error(got.err.trim() || `morvel-tool ended with status ${got.status}`);

// Frame frame of shape of archive (files as placeInputs takes them) as `morvel-tool export
// ARCHIVE --shapes K --frames F --palette P -o -` writes it: a PNG's bytes.
function exportPng(tool, { files, archive, palette, shape, frame }) {
  placeInputs(tool.FS, files);
  const got = run(tool, {
    command: 'export', archive: `${WORK}/${archive}`, out: '-', shapes: String(shape), frames: String(frame), ...paletteOptions(palette),
  });
  if (got.status !== 0 || got.out.length === 0) {
    throw failure(got);
  }
  return got.out;
}

// `morvel-tool export ARCHIVE --palette P -o export [--shapes S]` run into a folder export
// beside the archive: the names of the files it wrote there (manifest.json and the PNG files,
// sorted) and its notes and the errors of damaged entries. Throws when it wrote no manifest.
function exportRun(tool, { files, archive, palette, shapes }) {
  placeInputs(tool.FS, files);
  const request = { command: 'export', archive: `${WORK}/${archive}`, out: OUT, ...paletteOptions(palette) };
  if (shapes !== undefined) {
    request.shapes = shapes.join(',');
  }
  const got = run(tool, request);
  if (!tool.FS.analyzePath(`${OUT}/manifest.json`).exists) {
    throw failure(got);
  }
  return { names: tool.FS.readdir(OUT).filter((n) => n !== '.' && n !== '..').sort(), err: got.err.trim() };
}

// What export writes into the folder: { files: [{ name, bytes }], err }.
function exportFolder(tool, args) {
  const { names, err } = exportRun(tool, args);
  return { files: names.map((name) => ({ name, bytes: tool.FS.readFile(`${OUT}/${name}`) })), err };
}

// The same as a zip (a Blob), written file by file, each file let go of as it is zipped:
// { zip, err }.
function exportZip(tool, args) {
  const { names, err } = exportRun(tool, args);
  const zip = morvelZip.writer();
  names.forEach((name, i) => {
    const p = `${OUT}/${name}`;
    zip.add(name, tool.FS.readFile(p));
    tool.FS.unlink(p);
    progress(i + 1, names.length, 'zip');
  });
  return { zip: zip.finish(), err };
}

// Makes the folders of path (a file's) under the module's root.
function makeFolders(FS, path) {
  const parts = path.split('/').slice(1, -1);
  let at = '';
  for (const part of parts) {
    at += `/${part}`;
    if (!FS.analyzePath(at).exists) {
      FS.mkdir(at);
    }
  }
}

// files ([{ name, bytes }], bytes a Uint8Array or a Blob, names checked by the page; a .zip
// among them unpacked) read, as [{ name, bytes }]. Throws for more than PACK_MOST_FILES.
async function readFiles(files) {
  const out = [];
  for (const [i, f] of files.entries()) {
    const bytes = f.bytes instanceof Blob ? new Uint8Array(await f.bytes.arrayBuffer()) : f.bytes;
    if (/\.zip$/i.test(f.name)) {
      out.push(...await morvelUnzip.unzip(bytes));
    } else {
      out.push({ name: f.name, bytes });
    }
    if (out.length > PACK_MOST_FILES) {
      throw new Error(`more than ${PACK_MOST_FILES} files to pack: nothing was packed`);
    }
    progress(i + 1, files.length, 'read');
  }
  return out;
}

// What `morvel-tool pack FOLDER -o NEW [--base ARCHIVE]` makes of files (as readFiles takes
// them, one of them manifest.json: the folder it is in is the folder packed, the files outside
// it left out), with inputs (the page's archive and palettes, as placeInputs takes them)
// beside the folder, as export's manifest names them: { bytes of the new archive, err: the
// tool's notes }. Throws with the tool's message when it refuses.
async function pack(tool, { inputs, files: given, archive, base }) {
  const started = performance.now();
  const files = await readFiles(given);
  const read = performance.now();
  const manifests = files.filter((f) => f.name === 'manifest.json' || f.name.endsWith('/manifest.json'));
  if (manifests.length !== 1) {
    throw new Error(manifests.length === 0 ? 'No manifest.json among the files: give the folder or zip an export made, with its manifest.json.'
      : `${manifests.length} manifest.json files among the files: give one export at a time.`);
  }
  const folder = manifests[0].name.slice(0, -'manifest.json'.length);
  const FS = tool.FS;
  placeInputs(FS, inputs);
  // (Run in /work on the folder "export", so that the tool's messages name the files as
  // export/shape00004_frame002.png, as a user who unpacked the page's zip there sees them.)
  FS.chdir(WORK);
  const dir = 'export';
  FS.mkdir(dir);
  for (const { name, bytes } of files.filter((f) => f.name.startsWith(folder))) {
    const p = `${WORK}/${dir}/${name.slice(folder.length)}`;
    makeFolders(FS, p);
    FS.writeFile(p, bytes);
  }
  files.length = 0; // (in the module now: let go of the page's copies)
  progress(0, 0, 'pack');
  const placed = performance.now();
  const out = 'packed.vga';
  const request = { command: 'pack', dir, out };
  if (base) {
    request.base = archive;
  }
  const got = run(tool, request);
  if (got.status !== 0 || !FS.analyzePath(out).exists) {
    throw failure(got);
  }
  const packed = performance.now();
  const bytes = FS.readFile(`${WORK}/${out}`);
  remove(FS, `${WORK}/${dir}`);
  const times = { read: read - started, place: placed - read, tool: packed - placed, after: performance.now() - packed };
  return { bytes, err: got.err.trim(), times };
}

const OPS = { exportPng, exportFolder, exportZip, pack };

// The buffers of a result handed over to the page rather than copied.
function transfers(result) {
  const list = [];
  const visit = (v) => {
    if (v instanceof Uint8Array) {
      list.push(v.buffer);
    } else if (Array.isArray(v)) {
      v.forEach(visit);
    } else if (v && typeof v === 'object' && !(v instanceof Blob)) {
      Object.values(v).forEach(visit);
    }
  };
  visit(result);
  return [...new Set(list)];
}

let queue = Promise.resolve();
self.onmessage = ({ data: { id, op, args } }) => {
  queue = queue.then(async () => {
    progress = (done, total, what) => self.postMessage({ id, progress: { done, total, what } });
    try {
      const tool = await loading;
      if (!Object.hasOwn(OPS, op)) {
        throw new Error(`the page's tool has no ${op}`);
      }
      const result = await OPS[op](tool, args);
      self.postMessage({ id, result }, transfers(result));
    } catch (error) {
      self.postMessage({ id, error: error && error.message ? error.message : String(error) });
    } finally {
      progress = () => {};
    }
  });
};

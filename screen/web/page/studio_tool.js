// morvel-tool's export and pack in the page (screen/web/tool_api.cpp): the module
// morvel-tool.js, loaded when first used, runs the tool's own commands on copies of the page's
// files in its in-memory folder /work, so that what the page exports is what `morvel-tool
// export` writes, file for file, and its messages and refusals are the tool's.
'use strict';

const morvelTool = (() => {
  const WORK = '/work';
  const OUT = `${WORK}/export`;
  let loading = null;

  // The tool's module, loaded once; a failed load is tried again at the next call.
  function load() {
    if (!loading) {
      loading = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = 'morvel-tool.js';
        script.onload = () => createMorvelTool().then(resolve, reject);
        script.onerror = () => reject(new Error('morvel-tool.js could not be loaded'));
        document.head.appendChild(script);
      });
      loading.catch(() => {
        loading = null;
      });
    }
    return loading;
  }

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
  const runs = { export: 0, pack: 0 }; // the tool's commands run, for the tests
  function run(tool, request) {
    runs[request.command]++;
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
  async function exportPng({ files, archive, palette, shape, frame }) {
    const tool = await load();
    placeInputs(tool.FS, files);
    const got = run(tool, {
      command: 'export', archive: `${WORK}/${archive}`, out: '-', shapes: String(shape), frames: String(frame), ...paletteOptions(palette),
    });
    if (got.status !== 0 || got.out.length === 0) {
      throw failure(got);
    }
    return got.out;
  }

  // What `morvel-tool export ARCHIVE --palette P -o export [--shapes S]` writes into a folder
  // export beside the archive: { files: [{ name, bytes }] (manifest.json and the PNG files, by
  // name), err: the tool's notes and the errors of damaged entries }. Rejects when the tool
  // wrote no manifest.
  async function exportFolder({ files, archive, palette, shapes }) {
    const tool = await load();
    placeInputs(tool.FS, files);
    const request = { command: 'export', archive: `${WORK}/${archive}`, out: OUT, ...paletteOptions(palette) };
    if (shapes !== undefined) {
      request.shapes = shapes.join(',');
    }
    const got = run(tool, request);
    const FS = tool.FS;
    if (!FS.analyzePath(`${OUT}/manifest.json`).exists) {
      throw failure(got);
    }
    const names = FS.readdir(OUT).filter((n) => n !== '.' && n !== '..').sort();
    return { files: names.map((name) => ({ name, bytes: FS.readFile(`${OUT}/${name}`) })), err: got.err.trim() };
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

  // What `morvel-tool pack FOLDER -o NEW [--base ARCHIVE]` makes of files ([{ name, bytes }],
  // names relative, one of them manifest.json: the folder it is in is the folder packed, the
  // files outside it left out), with inputs (the page's archive and palettes, as placeInputs
  // takes them) beside the folder, as export's manifest names them: { bytes of the new archive,
  // err: the tool's notes }. Rejects with the tool's message when it refuses.
  async function pack({ inputs, files, archive, base }) {
    const manifests = files.filter((f) => f.name === 'manifest.json' || f.name.endsWith('/manifest.json'));
    if (manifests.length !== 1) {
      throw new Error(manifests.length === 0 ? 'No manifest.json among the files: give the folder or zip an export made, with its manifest.json.'
        : `${manifests.length} manifest.json files among the files: give one export at a time.`);
    }
    const folder = manifests[0].name.slice(0, -'manifest.json'.length);
    const tool = await load();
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
    const out = 'packed.vga';
    const request = { command: 'pack', dir, out };
    if (base) {
      request.base = archive;
    }
    const got = run(tool, request);
    if (got.status !== 0 || !FS.analyzePath(out).exists) {
      throw failure(got);
    }
    return { bytes: FS.readFile(`${WORK}/${out}`), err: got.err.trim() };
  }

  return { load, exportPng, exportFolder, pack, runs };
})();

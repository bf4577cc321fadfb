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

  return { load, exportPng, exportFolder };
})();

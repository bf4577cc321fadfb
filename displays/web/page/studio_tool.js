// morvel-tool's export and pack for the page, run in a worker (studio_tool_worker.js, started
// at the first use) so that the page stays responsive: each call a Promise of what the tool
// made, rejected with the tool's message. While one runs, the progress element shows how far
// it is (the export's frames, the zip's files, the files read for a pack; the tool's pack
// itself as work going on).
'use strict';

const morvelTool = (() => {
  let worker = null;
  let next = 0;
  const waiting = new Map(); // id -> { resolve, reject }
  const runs = { export: 0, pack: 0 }; // the tool's commands run, for the tests
  const bar = document.getElementById('tool-progress');

  function showProgress({ done, total, what }) {
    bar.hidden = false;
    bar.title = { export: 'Exporting frames', zip: 'Zipping files', read: 'Reading files', pack: 'Packing' }[what] || what;
    if (total > 0) {
      bar.max = total;
      bar.value = done;
    } else {
      bar.removeAttribute('value'); // (work going on, how far not known)
    }
  }

  // Every call waiting is rejected with error, and the next call starts a new worker.
  function fail(error) {
    for (const { reject } of waiting.values()) {
      reject(error);
    }
    waiting.clear();
    worker.terminate();
    worker = null;
    bar.hidden = true;
  }

  function start() {
    worker = new Worker('studio_tool_worker.js');
    worker.onmessage = ({ data }) => {
      const call = waiting.get(data.id);
      if (!call) {
        return;
      }
      if (data.progress) {
        showProgress(data.progress);
        return;
      }
      waiting.delete(data.id);
      if (waiting.size === 0) {
        bar.hidden = true;
      }
      if ('error' in data) {
        call.reject(new Error(data.error));
      } else {
        call.resolve(data.result);
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      fail(new Error(`morvel-tool could not run in the page: ${event.message || 'its script did not load'}`));
    };
  }

  // Runs op of the worker on args: a Promise of its result.
  function call(op, args) {
    if (!worker) {
      start();
    }
    const id = ++next;
    return new Promise((resolve, reject) => {
      waiting.set(id, { resolve, reject });
      worker.postMessage({ id, op, args });
    });
  }

  // Frame frame of shape of archive ({ files: [{ name, bytes }] the page's archive and
  // palettes, archive: its name, palette: { file, index } the palette in use, shape, frame })
  // as `morvel-tool export ARCHIVE --shapes K --frames F --palette P -o -` writes it: a
  // Promise of the PNG's bytes.
  function exportPng(args) {
    runs.export++;
    return call('exportPng', args);
  }

  // What `morvel-tool export ARCHIVE --palette P -o export [--shapes S]` writes into a folder
  // export beside the archive (the same args, shapes a list or none for all): { files: [{
  // name, bytes }] (manifest.json and the PNG files, by name), err: the tool's notes and the
  // errors of damaged entries }. Rejects when the tool wrote no manifest.
  function exportFolder(args) {
    runs.export++;
    return call('exportFolder', args);
  }

  // The same folder as a zip, written file by file: { zip: a Blob, err }.
  function exportZip(args) {
    runs.export++;
    return call('exportZip', args);
  }

  // What `morvel-tool pack FOLDER -o NEW [--base ARCHIVE]` makes of files ([{ name, bytes }],
  // bytes a Uint8Array or a Blob, names relative and checked, a .zip among them unpacked; one
  // of them manifest.json: the folder it is in is packed), with inputs (the page's archive and
  // palettes) beside the folder, as export's manifest names them: { bytes of the new archive,
  // err: the tool's notes }. Rejects with the tool's message when it refuses.
  function pack(args) {
    runs.pack++;
    return call('pack', args);
  }

  return { exportPng, exportFolder, exportZip, pack, runs };
})();

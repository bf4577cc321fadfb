// Files for the viewer: the data set the page starts on (fetched from the page's own site),
// and the user's files, chosen or dropped (a folder too), read in the page and never sent
// anywhere. Each becomes a file of its own name in the viewer's folder, replacing the one of
// that name.
'use strict';

const morvelFiles = (() => {
  const MAX_FILE_BYTES = 64 * 1024 * 1024;
  const MAX_TOTAL_BYTES = 256 * 1024 * 1024;
  const MAX_FILES = 256;       // files taken from one drop or choice
  const MAX_FOLDER_DEPTH = 4;  // folders within a dropped folder that are looked into
  const MAX_LIST_NAMES = 64;   // names in a data set's files.json

  // A file name the viewer can be handed: a plain name, no folder, no control character.
  function isPlainName(name) {
    return typeof name === 'string' && name.length > 0 && name.length <= 255 &&
      name !== '.' && name !== '..' && !/[/\\\u0000-\u001f\u007f]/.test(name);
  }

  // The refusal for a file too large, or null when it may be taken.
  function tooLarge(name, size) {
    if (size <= MAX_FILE_BYTES) {
      return null;
    }
    const mb = (size / (1024 * 1024)).toFixed(1);
    return `${name} is ${mb} MB: the page takes files of at most 64 MB.`;
  }

  // The folder of the data set to start on, from ?data=: a relative folder of this site
  // ("demo" when not given); null when the value could lead elsewhere.
  function startFolder(params) {
    const folder = params.get('data') || 'demo';
    const segments = folder.replace(/\/+$/, '').split('/');
    const safe = segments.every((s) => /^[A-Za-z0-9_.-]+$/.test(s) && s !== '.' && s !== '..');
    return safe ? segments.join('/') : null;
  }

  // The bytes of a response, or null when it holds more than MAX_FILE_BYTES: refused from its
  // Content-Length before the body is read, else once the body read passes the limit, so that
  // a large file is never downloaded whole.
  async function cappedBytes(response) {
    const length = Number(response.headers.get('Content-Length'));
    if (length > MAX_FILE_BYTES) {
      if (response.body) {
        response.body.cancel();
      }
      return { size: length };
    }
    if (!response.body) {
      const bytes = new Uint8Array(await response.arrayBuffer());
      return bytes.length > MAX_FILE_BYTES ? { size: bytes.length } : { bytes };
    }
    const reader = response.body.getReader();
    const chunks = [];
    let total = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) {
        break;
      }
      total += value.length;
      if (total > MAX_FILE_BYTES) {
        reader.cancel();
        return { size: total };
      }
      chunks.push(value);
    }
    const bytes = new Uint8Array(total);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return { bytes };
  }

  // Fetches the data set of folder: its files.json names the files. Missing files are left
  // out; so is any file over the limit, told to refuse(message). Resolves to [{name, bytes}],
  // rejects with a message.
  async function fetchDataSet(folder, refuse = () => {}) {
    const list = await fetch(`${folder}/files.json`);
    if (!list.ok) {
      throw new Error(`the data set ${folder}/ has no files.json`);
    }
    const names = await list.json();
    if (!Array.isArray(names)) {
      throw new Error(`${folder}/files.json is not a list of names`);
    }
    const wanted = names.filter(isPlainName).slice(0, MAX_LIST_NAMES);
    const files = await Promise.all(wanted.map(async (name) => {
      const response = await fetch(`${folder}/${encodeURIComponent(name)}`);
      if (!response.ok) {
        return null;
      }
      const { bytes, size } = await cappedBytes(response);
      if (!bytes) {
        refuse(tooLarge(name, size));
        return null;
      }
      return { name, bytes };
    }));
    return files.filter((f) => f !== null);
  }

  // The File objects of a drop: its files, and the files of its folders (by their own
  // names), up to the limits; one file more than MAX_FILES tells readFiles there were more.
  async function filesOfDrop(dataTransfer) {
    const entries = [];
    for (const item of Array.from(dataTransfer.items || [])) {
      const entry = item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
      if (entry) {
        entries.push(entry);
      }
    }
    if (entries.length === 0) {
      return Array.from(dataTransfer.files || []).slice(0, MAX_FILES + 1);
    }
    const files = [];
    async function visit(entry, depth) {
      if (files.length > MAX_FILES) {
        return;
      }
      if (entry.isFile) {
        files.push(await new Promise((resolve, reject) => entry.file(resolve, reject)));
      } else if (entry.isDirectory && depth < MAX_FOLDER_DEPTH) {
        const reader = entry.createReader();
        for (;;) {
          const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
          if (batch.length === 0 || files.length > MAX_FILES) {
            break;
          }
          for (const child of batch) {
            await visit(child, depth + 1);
          }
        }
      }
    }
    for (const entry of entries) {
      await visit(entry, 0);
    }
    return files;
  }

  // Reads File objects into [{name, bytes}], refusing what is too large; refusals are
  // passed to refuse(message). The first MAX_FILES are taken, chosen or dropped alike, and
  // their bytes stay under MAX_TOTAL_BYTES.
  async function readFiles(fileList, refuse) {
    const read = [];
    let total = 0;
    const all = Array.from(fileList);
    if (all.length > MAX_FILES) {
      refuse(`Only the first ${MAX_FILES} files were taken: the page takes ${MAX_FILES} at a time.`);
    }
    for (const file of all.slice(0, MAX_FILES)) {
      if (!isPlainName(file.name)) {
        refuse(`${file.name} can't be used: its name is not a plain file name.`);
        continue;
      }
      const refusal = tooLarge(file.name, file.size);
      if (refusal) {
        refuse(refusal);
        continue;
      }
      if (total + file.size > MAX_TOTAL_BYTES) {
        refuse(`${file.name} was left out: the files handed in at once may hold 256 MB at most.`);
        continue;
      }
      total += file.size;
      read.push({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) });
    }
    return read;
  }

  return { isPlainName, tooLarge, startFolder, fetchDataSet, filesOfDrop, readFiles };
})();

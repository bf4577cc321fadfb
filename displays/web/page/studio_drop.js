// The pack's drop zone: what is dropped on it (edited PNGs with their manifest.json, the folder
// holding them, or a zip) goes to the pack, not to the viewer as a drop elsewhere on the page
// does. A folder's files are named by their path in it ("export/manifest.json"), so that the
// pack finds the folder the manifest is in. Bounded: at most MOST_FILES files and MOST_DEPTH
// folders deep; more files are refused, deeper folders not looked into.
'use strict';

const morvelDrop = (() => {
  const MOST_FILES = 4096;
  const MOST_DEPTH = 8;

  // The files of a drop as the pack takes them: File objects, or { name: the path in the
  // folder dropped, bytes: the File } for a folder's. Rejects for more than MOST_FILES.
  // (The drop's items are read before the first wait: the browser empties them after the
  // event.)
  function filesOf(dataTransfer) {
    const entries = Array.from(dataTransfer.items || [], (item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null))
      .filter((entry) => entry);
    const plain = Array.from(dataTransfer.files || []);
    const tooMany = () => new Error(`more than ${MOST_FILES} files to pack: nothing was packed`);
    if (entries.length === 0) {
      return plain.length > MOST_FILES ? Promise.reject(tooMany()) : Promise.resolve(plain);
    }
    const files = [];
    async function visit(entry, depth) {
      if (entry.isFile) {
        if (files.length >= MOST_FILES) {
          throw tooMany();
        }
        const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
        files.push({ name: entry.fullPath.replace(/^\/+/, ''), bytes: file });
      } else if (entry.isDirectory && depth < MOST_DEPTH) {
        const reader = entry.createReader();
        for (;;) {
          const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
          if (batch.length === 0) {
            break;
          }
          for (const child of batch) {
            await visit(child, depth + 1);
          }
        }
      }
    }
    return (async () => {
      for (const entry of entries) {
        await visit(entry, 0);
      }
      return files;
    })();
  }

  // Makes element a drop zone: a drop's files handed to take(files), a failure to read them to
  // refuse(error); the zone marked while something is dragged over it.
  function zone(element, take, refuse) {
    const over = (event) => {
      event.preventDefault();
      event.stopPropagation();
      event.dataTransfer.dropEffect = 'copy';
      element.classList.add('over');
    };
    element.addEventListener('dragenter', over);
    element.addEventListener('dragover', over);
    element.addEventListener('dragleave', () => element.classList.remove('over'));
    element.addEventListener('drop', (event) => {
      event.preventDefault();
      event.stopPropagation();
      element.classList.remove('over');
      filesOf(event.dataTransfer).then(take, refuse);
    });
  }

  return { zone, filesOf, MOST_FILES };
})();

// The files of a .zip handed to the page for morvel-tool's pack: stored and deflated entries
// (the browser's DecompressionStream inflates), read through the central directory. Bounded:
// at most MOST_FILES entries and MOST_BYTES unpacked in all, each entry's inflated size held
// to what the directory says (a zip bomb stops at the first byte over), names that lead out of
// the folder ("../", absolute, a drive letter or a backslash) refused. Every refusal is an
// Error with the reason, and nothing of the zip is used then.
'use strict';

const morvelUnzip = (() => {
  const MOST_FILES = 4096;
  const MOST_BYTES = 256 * 1024 * 1024;
  const END_SIZE = 22;

  // The folder-relative name of an entry, or throws for one that leads out of the folder.
  function safeName(name) {
    if (name.startsWith('/') || name.includes('\\') || /^[A-Za-z]:/.test(name) || name.split('/').some((p) => p === '..')) {
      throw new Error(`the zip holds ${JSON.stringify(name)}, a name that leads out of its folder: nothing was packed`);
    }
    return name;
  }

  // The data of an entry inflated, at most size bytes; throws for more or fewer.
  async function inflated(data, size, name) {
    const reader = new Blob([data]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const out = new Uint8Array(size);
    let at = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) {
        break;
      }
      if (at + value.length > size) {
        await reader.cancel();
        throw new Error(`${name} in the zip unpacks to more than the ${size} bytes its directory says: nothing was packed`);
      }
      out.set(value, at);
      at += value.length;
    }
    if (at !== size) {
      throw new Error(`${name} in the zip unpacks to ${at} bytes, not the ${size} its directory says: nothing was packed`);
    }
    return out;
  }

  // The files of zip (a Uint8Array): [{ name, bytes }], folders left out.
  async function unzip(zip) {
    const view = new DataView(zip.buffer, zip.byteOffset, zip.byteLength);
    let end = -1;
    for (let at = zip.length - END_SIZE; at >= Math.max(0, zip.length - END_SIZE - 0xffff); at--) {
      if (view.getUint32(at, true) === 0x06054b50) {
        end = at;
        break;
      }
    }
    if (end < 0) {
      throw new Error('not a zip (no end of its central directory)');
    }
    const count = view.getUint16(end + 10, true);
    let at = view.getUint32(end + 16, true);
    if (count > MOST_FILES) {
      throw new Error(`the zip holds ${count} files, more than the ${MOST_FILES} the page packs: nothing was packed`);
    }
    const decoder = new TextDecoder();
    const files = [];
    let total = 0;
    for (let i = 0; i < count; i++) {
      if (at + 46 > zip.length || view.getUint32(at, true) !== 0x02014b50) {
        throw new Error('the zip\'s central directory is damaged: nothing was packed');
      }
      const method = view.getUint16(at + 10, true);
      const packed = view.getUint32(at + 20, true);
      const size = view.getUint32(at + 24, true);
      const nameLength = view.getUint16(at + 28, true);
      const skip = nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
      const local = view.getUint32(at + 42, true);
      const name = safeName(decoder.decode(zip.subarray(at + 46, at + 46 + nameLength)));
      at += 46 + skip;
      if (name.endsWith('/')) {
        continue;
      }
      total += size;
      if (total > MOST_BYTES) {
        throw new Error(`the zip unpacks to more than ${MOST_BYTES >> 20} MB: nothing was packed`);
      }
      if (local + 30 > zip.length || view.getUint32(local, true) !== 0x04034b50) {
        throw new Error(`${name} in the zip is damaged: nothing was packed`);
      }
      const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
      if (start + packed > zip.length) {
        throw new Error(`${name} in the zip is cut short: nothing was packed`);
      }
      const data = zip.subarray(start, start + packed);
      if (method === 0 && packed === size) {
        files.push({ name, bytes: data.slice() });
      } else if (method === 8) {
        files.push({ name, bytes: await inflated(data, size, name) });
      } else {
        throw new Error(`${name} in the zip is stored by method ${method}, which the page can't unpack: nothing was packed`);
      }
    }
    return files;
  }

  return { unzip, safeName, MOST_FILES };
})();

// A .zip of stored entries (no compression: the files the page zips are PNGs and a manifest,
// whose PNGs are compressed already), as unzip, the desktops' archivers and morvel-tool's
// users open them: local headers, the central directory and its end record, CRC-32 of each
// file, names in UTF-8 (flag bit 11), one fixed time (1980-01-01 00:00) so that the same files
// make the same bytes. Up to 65,535 entries and 4 GB in all (no ZIP64); more is refused.
// Written entry by entry into a Blob (writer), so that a large export is not held whole twice.
'use strict';

const morvelZip = (() => {
  const MOST_ENTRIES = 0xffff;
  const MOST_BYTES = 0xffffffff;
  const UTF8_NAMES = 0x0800;
  const DOS_DATE_1980 = 0x21; // 1980-01-01

  const CRC_TABLE = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) {
        c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      }
      table[n] = c >>> 0;
    }
    return table;
  })();

  function crc32(bytes) {
    let c = 0xffffffff;
    for (let i = 0; i < bytes.length; i++) {
      c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    }
    return (c ^ 0xffffffff) >>> 0;
  }

  // The header fields shared by a local header (from offset 4) and a central one (from 6).
  function common(view, at, entry) {
    view.setUint16(at, 20, true); // version needed: 2.0
    view.setUint16(at + 2, UTF8_NAMES, true);
    view.setUint16(at + 4, 0, true); // stored
    view.setUint16(at + 6, 0, true); // time 00:00
    view.setUint16(at + 8, DOS_DATE_1980, true);
    view.setUint32(at + 10, entry.crc, true);
    view.setUint32(at + 14, entry.size, true);
    view.setUint32(at + 18, entry.size, true);
    view.setUint16(at + 22, entry.name.length, true);
    view.setUint16(at + 24, 0, true); // no extra field
  }

  // A zip written entry by entry: add(name, bytes) writes a file's local header and data,
  // finish() the central directory, giving the zip as a Blob. What is written is folded into a
  // Blob every FOLD_BYTES, so that no more than that is held beside the Blob. add throws for
  // more entries or bytes than a zip without ZIP64 holds.
  const FOLD_BYTES = 4 * 1024 * 1024;
  function writer() {
    const encoder = new TextEncoder();
    const entries = [];
    let parts = [];
    let loose = 0;
    let at = 0;
    let directory = 0; // the central directory's size so far
    const write = (bytes) => {
      parts.push(bytes);
      loose += bytes.length;
      at += bytes.length;
      if (loose >= FOLD_BYTES) {
        parts = [new Blob(parts)];
        loose = 0;
      }
    };
    return {
      add(name, bytes) {
        if (entries.length >= MOST_ENTRIES) {
          throw new Error(`more files than a zip holds (${MOST_ENTRIES})`);
        }
        const entry = { name: encoder.encode(name), size: bytes.length, crc: crc32(bytes), at };
        if (at + 76 + 2 * entry.name.length + bytes.length + directory + 22 > MOST_BYTES) {
          throw new Error('the files are more than a zip of 4 GB holds');
        }
        const head = new Uint8Array(30 + entry.name.length);
        const view = new DataView(head.buffer);
        view.setUint32(0, 0x04034b50, true);
        common(view, 4, entry);
        head.set(entry.name, 30);
        write(head);
        write(bytes);
        entries.push(entry);
        directory += 46 + entry.name.length;
      },
      finish() {
        const out = new Uint8Array(directory + 22);
        const view = new DataView(out.buffer);
        let p = 0;
        for (const e of entries) {
          view.setUint32(p, 0x02014b50, true);
          view.setUint16(p + 4, 20, true); // made by: version 2.0
          common(view, p + 6, e);
          // comment length, disk, internal and external attributes: 0
          view.setUint32(p + 42, e.at, true);
          out.set(e.name, p + 46);
          p += 46 + e.name.length;
        }
        view.setUint32(p, 0x06054b50, true);
        view.setUint16(p + 8, entries.length, true);
        view.setUint16(p + 10, entries.length, true);
        view.setUint32(p + 12, p, true);
        view.setUint32(p + 16, at, true);
        parts.push(out);
        return new Blob(parts, { type: 'application/zip' });
      },
    };
  }

  return { writer, crc32 };
})();

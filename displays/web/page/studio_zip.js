// A .zip of stored entries (no compression: the files the page zips are PNGs and a manifest,
// whose PNGs are compressed already), as unzip, the desktops' archivers and morvel-tool's
// users open them: local headers, the central directory and its end record, CRC-32 of each
// file, names in UTF-8 (flag bit 11), one fixed time (1980-01-01 00:00) so that the same files
// make the same bytes. Up to 65,535 entries and 4 GB in all (no ZIP64); more is refused.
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
    view.setUint32(at + 14, entry.bytes.length, true);
    view.setUint32(at + 18, entry.bytes.length, true);
    view.setUint16(at + 22, entry.name.length, true);
    view.setUint16(at + 24, 0, true); // no extra field
  }

  // The zip of files ([{ name, bytes }], names relative, '/' between folders), as one
  // Uint8Array. Throws for more entries or bytes than a zip without ZIP64 holds.
  function zip(files) {
    if (files.length > MOST_ENTRIES) {
      throw new Error(`${files.length} files are more than a zip holds (${MOST_ENTRIES})`);
    }
    const encoder = new TextEncoder();
    const entries = files.map((f) => ({ name: encoder.encode(f.name), bytes: f.bytes, crc: crc32(f.bytes), at: 0 }));
    let size = 22;
    for (const e of entries) {
      size += 30 + 46 + 2 * e.name.length + e.bytes.length;
    }
    if (size > MOST_BYTES) {
      throw new Error('the files are more than a zip of 4 GB holds');
    }
    const out = new Uint8Array(size);
    const view = new DataView(out.buffer);
    let at = 0;
    for (const e of entries) {
      e.at = at;
      view.setUint32(at, 0x04034b50, true);
      common(view, at + 4, e);
      out.set(e.name, at + 30);
      out.set(e.bytes, at + 30 + e.name.length);
      at += 30 + e.name.length + e.bytes.length;
    }
    const directory = at;
    for (const e of entries) {
      view.setUint32(at, 0x02014b50, true);
      view.setUint16(at + 4, 20, true); // made by: version 2.0
      common(view, at + 6, e);
      // comment length, disk, internal and external attributes: 0
      view.setUint32(at + 42, e.at, true);
      out.set(e.name, at + 46);
      at += 46 + e.name.length;
    }
    view.setUint32(at, 0x06054b50, true);
    view.setUint16(at + 8, entries.length, true);
    view.setUint16(at + 10, entries.length, true);
    view.setUint32(at + 12, at - directory, true);
    view.setUint32(at + 16, directory, true);
    return out;
  }

  return { zip, crc32 };
})();

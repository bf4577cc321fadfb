// Pictures for the comparisons: the in-memory screen (PPM, from morvel-memshot), PNG written
// for failures and read back from the page's "Save picture", and a pixel-for-pixel compare.
import { deflateSync, inflateSync } from 'node:zlib';
import { readFileSync, writeFileSync } from 'node:fs';

// { width, height, rgba } of a binary PPM (P6, maxval 255).
export function readPpm(file) {
  const data = readFileSync(file);
  const header = data.toString('latin1', 0, 64).match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  if (!header) {
    throw new Error(`${file} is not a binary PPM`);
  }
  const width = Number(header[1]);
  const height = Number(header[2]);
  const rgb = data.subarray(header[0].length);
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    rgba[4 * i] = rgb[3 * i];
    rgba[4 * i + 1] = rgb[3 * i + 1];
    rgba[4 * i + 2] = rgb[3 * i + 2];
    rgba[4 * i + 3] = 255;
  }
  return { width, height, rgba };
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) {
    c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return c >>> 0;
});

export function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) {
    c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  }
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
  return Buffer.concat([head, body, crc]);
}

// Writes an RGBA picture as an 8-bit RGBA PNG.
export function writePng(file, { width, height, rgba }) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const rows = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; y++) {
    rgba.copy(rows, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  }
  writeFileSync(file, Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header), chunk('IDAT', deflateSync(rows)), chunk('IEND', Buffer.alloc(0)),
  ]));
}

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// { width, height, rgba } of an 8-bit RGB, RGBA or indexed PNG without interlacing (what
// browsers write for a canvas, what morvel-tool export writes); a colour its tRNS chunk makes
// transparent reads as 0, 0, 0, 0. Throws on anything else.
export function readPng(bytes) {
  if (bytes.readUInt32BE(0) !== 0x89504e47) {
    throw new Error('not a PNG');
  }
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  let palette = null;
  let alphas = Buffer.alloc(0);
  const data = [];
  while (at + 8 <= bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colour, , , interlace] = body.subarray(8);
      channels = { 2: 3, 3: 1, 6: 4 }[colour];
      if (depth !== 8 || !channels || interlace !== 0) {
        throw new Error(`PNG of depth ${depth}, colour type ${colour}: not read here`);
      }
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'tRNS') {
      alphas = body;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const value = raw[y * (stride + 1) + 1 + x];
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      out[y * stride + x] = (value + predictor) & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  if (channels === 1) {
    for (let i = 0; i < width * height; i++) {
      const c = out[i];
      const alpha = c < alphas.length ? alphas[c] : 255;
      for (let k = 0; k < 3; k++) {
        rgba[4 * i + k] = alpha === 0 ? 0 : palette[3 * c + k];
      }
      rgba[4 * i + 3] = alpha;
    }
    return { width, height, rgba };
  }
  for (let i = 0; i < width * height; i++) {
    for (let k = 0; k < 4; k++) {
      rgba[4 * i + k] = k < channels ? out[channels * i + k] : 255;
    }
  }
  return { width, height, rgba };
}

// null when both pictures are the same size with the same pixels, else what differs.
export function difference(expected, seen) {
  if (expected.width !== seen.width || expected.height !== seen.height) {
    return `size ${seen.width}x${seen.height}, expected ${expected.width}x${expected.height}`;
  }
  let count = 0;
  let first = null;
  for (let i = 0; i < expected.width * expected.height; i++) {
    for (let k = 0; k < 4; k++) {
      if (expected.rgba[4 * i + k] !== seen.rgba[4 * i + k]) {
        count++;
        first ??= `(${i % expected.width}, ${Math.floor(i / expected.width)})`;
        break;
      }
    }
  }
  return count === 0 ? null : `${count} pixels differ, the first at ${first}`;
}

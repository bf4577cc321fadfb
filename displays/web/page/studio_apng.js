// An animated PNG (APNG) of RGBA frames of one size: the frames in order, each shown for
// 1/fps s, looping; each frame whole (no offsets, nothing disposed), so any APNG reader shows
// it as the shape panel does. The pixel data is deflated by the browser's CompressionStream
// ('deflate' is the zlib stream PNG asks for); the chunks' CRC is the zip's CRC-32.
'use strict';

const morvelApng = (() => {
  const SIGNATURE = [137, 80, 78, 71, 13, 10, 26, 10];
  const MOST_FRAMES = 10000;

  function chunk(type, body) {
    const out = new Uint8Array(12 + body.length);
    const view = new DataView(out.buffer);
    view.setUint32(0, body.length);
    for (let i = 0; i < 4; i++) {
      out[4 + i] = type.charCodeAt(i);
    }
    out.set(body, 8);
    view.setUint32(8 + body.length, morvelZip.crc32(out.subarray(4, 8 + body.length)));
    return out;
  }

  function fields(bytes, values) {
    const out = new Uint8Array(bytes.reduce((a, b) => a + b, 0));
    const view = new DataView(out.buffer);
    let at = 0;
    bytes.forEach((size, i) => {
      if (size === 4) {
        view.setUint32(at, values[i]);
      } else if (size === 2) {
        view.setUint16(at, values[i]);
      } else {
        out[at] = values[i];
      }
      at += size;
    });
    return out;
  }

  // The rows of rgba (width x height) with filter byte 0 each, deflated.
  async function deflated(rgba, width, height) {
    const raw = new Uint8Array(height * (4 * width + 1));
    for (let y = 0; y < height; y++) {
      raw.set(rgba.subarray(4 * width * y, 4 * width * (y + 1)), y * (4 * width + 1) + 1);
    }
    const stream = new Blob([raw]).stream().pipeThrough(new CompressionStream('deflate'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // The APNG of frames (each a Uint8Array or Uint8ClampedArray of width x height x 4) at fps
  // frames a second. Rejects for no frames, more than MOST_FRAMES or a side out of 1..65535.
  async function encode(frames, width, height, fps) {
    if (frames.length === 0 || frames.length > MOST_FRAMES || !(width >= 1 && width <= 65535 && height >= 1 && height <= 65535)) {
      throw new Error(`no animated PNG of ${frames.length} frames of ${width}x${height}`);
    }
    const parts = [new Uint8Array(SIGNATURE), chunk('IHDR', fields([4, 4, 1, 1, 1, 1, 1], [width, height, 8, 6, 0, 0, 0])),
      chunk('acTL', fields([4, 4], [frames.length, 0]))];
    let sequence = 0;
    for (let i = 0; i < frames.length; i++) {
      // sequence, size, offset, delay 1/fps s, dispose none, blend source
      parts.push(chunk('fcTL', fields([4, 4, 4, 4, 4, 2, 2, 1, 1], [sequence++, width, height, 0, 0, 1, fps, 0, 0])));
      const data = await deflated(frames[i], width, height);
      if (i === 0) {
        parts.push(chunk('IDAT', data));
      } else {
        const body = new Uint8Array(4 + data.length);
        new DataView(body.buffer).setUint32(0, sequence++);
        body.set(data, 4);
        parts.push(chunk('fdAT', body));
      }
    }
    parts.push(chunk('IEND', new Uint8Array(0)));
    const out = new Uint8Array(parts.reduce((a, p) => a + p.length, 0));
    let at = 0;
    for (const p of parts) {
      out.set(p, at);
      at += p.length;
    }
    return out;
  }

  return { encode };
})();

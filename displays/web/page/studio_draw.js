// The module's drawing calls for the gallery and the shape panel (displays/web/studio_api.cpp):
// the open archive's entries, a frame as an ImageData of its box (alpha 0 where nothing is
// drawn), palettes, and the recogniser of files that are not what their place expects.
'use strict';

const morvelDraw = (() => {
  const KINDS = ['empty', 'span-coded', 'tile', 'damaged'];

  // The calls over module (the viewer's module, whose file system holds the page's files).
  function over(module) {
    // Runs call with name as a C string; resolves to its result.
    function withName(name, call) {
      const size = module.lengthBytesUTF8(name) + 1;
      const pointer = module._malloc(size);
      module.stringToUTF8(name, pointer, size);
      try {
        return call(pointer);
      } finally {
        module._free(pointer);
      }
    }
    const message = () => module.UTF8ToString(module._studio_message());
    const ints = (pointer, count) => Array.from(module.HEAP32.subarray(pointer >> 2, (pointer >> 2) + count));

    return {
      // Opens the archive called name: the entries it lists, or { error } when it can't.
      open(name) {
        const listed = withName(name, (p) => module._studio_open(p));
        return listed < 0 ? { error: message() } : { count: listed };
      },
      // Entry k: { kind, frames, width, height, hotX, hotY, problem } (kind null outside the
      // table).
      inspect(k) {
        const kind = module._studio_inspect(k);
        const [, frames, width, height, hotX, hotY] = ints(module._studio_info(), 6);
        return { kind: kind < 0 ? null : KINDS[kind], frames, width, height, hotX, hotY, problem: message() };
      },
      // Chooses palette index of the palette file name; false (with why) when it can't be read.
      palette(name, index, intro) {
        const ok = withName(name, (p) => module._studio_palette(p, index, intro ? 1 : 0)) === 1;
        return { ok, why: ok ? '' : message() };
      },
      // The palettes the file name lists, or -1 when it can't be opened.
      paletteCount(name) {
        return withName(name, (p) => module._studio_palette_count(p));
      },
      // The colours of the palette chosen: 768 bytes, red, green, blue per colour.
      paletteColours() {
        const at = module._studio_palette_rgb();
        return module.HEAPU8.slice(at, at + 768);
      },
      // The box and hot spot of frame f of shape k: { width, height, hotX, hotY }, or
      // { error } when it has none.
      frame(k, f, transposed = false) {
        const status = module._studio_frame(k, f, transposed ? 1 : 0);
        const [width, height, hotX, hotY] = ints(module._studio_image(), 4);
        return status === 0 ? { error: message() } : { width, height, hotX, hotY };
      },
      // Frame f of shape k: { image (ImageData, null for a box without pixels), width, height,
      // hotX, hotY }, or { error } when it can't be drawn.
      draw(k, f, transposed = false) {
        const status = module._studio_draw(k, f, transposed ? 1 : 0);
        const [width, height, hotX, hotY] = ints(module._studio_image(), 4);
        if (status === 0) {
          return { error: message() };
        }
        if (status === 2) {
          return { image: null, width, height, hotX, hotY };
        }
        const at = module._studio_pixels();
        const rgba = new Uint8ClampedArray(module.HEAPU8.slice(at, at + width * height * 4).buffer);
        return { image: new ImageData(rgba, width, height), width, height, hotX, hotY };
      },
      // Why the file name is not a shape archive (asPalette 0), or not a main (1) or intro (2)
      // palette file; '' when it may be one.
      recognise(name, asPalette) {
        return withName(name, (p) => module.UTF8ToString(module._studio_recognise(p, asPalette)));
      },
    };
  }

  return { over, KINDS };
})();

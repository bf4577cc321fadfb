// The studio around the classic viewer: the gallery and the shape panel over the archive the
// viewer shows, the palettes as swatches, the palette in use always shown, dropped files that
// are not what their name says told at once, and the hooks window.morvel.select(shape, frame)
// and window.morvel.palette(file, index). A choice in the gallery or of a swatch takes the
// viewer there by its own keys (G and the number, + for frames, P, * and /), as a user would;
// a shape or palette the user reaches in the viewer is followed by the gallery.
'use strict';

(() => {
  const page = window.morvel;
  const MAIN = 'palettes.flx';
  const INTRO = 'intropal.dat';
  const SWATCHES_MOST = 256; // palettes shown of one file

  let draw = null;
  let archive = 'shapes.vga';
  let palette = { file: MAIN, index: 0 }; // the palette the gallery and panel colour with
  let goal = null; // where the viewer is to go: { shape, frame, palette, rounds } not reached yet
  const inUse = document.getElementById('in-use');
  const notice = document.getElementById('notice');

  const panel = morvelPanel.create();
  const gallery = morvelGallery.create(document.getElementById('gallery'), (shape) => {
    panel.open(draw, shape, 0);
    aim({ shape, frame: 0, frames: 1 });
  });

  // The archive the viewer starts on: -f NAME of the address's command line, else shapes.vga.
  (() => {
    const args = (new URLSearchParams(window.location.search).get('args') || '').split(/\s+/);
    const f = args.indexOf('-f');
    if (f >= 0 && args[f + 1]) {
      archive = args[f + 1];
    }
  })();

  function viewerState() {
    const m = page.module;
    return {
      shape: m._morvel_viewer_state(0),
      frame: m._morvel_viewer_state(1),
      index: m._morvel_viewer_state(2),
      file: m._morvel_viewer_state(3) === 1 ? INTRO : MAIN,
    };
  }

  // The viewer waits for a key in its browsing loop (not at a prompt), none queued.
  const idleViewer = () => page.module && page.state === 'waiting' && page.browsing && page.queue.length === 0;

  // The viewer's next keys from its state towards the goal: a shape by G, its number and
  // Enter, the frame by + from frame 0 or by - round from it (of frames, the fewer keys); the
  // palette file by P (alone: where P leaves the index is seen
  // next), then its index by * or /. Empty when the viewer is there.
  function keysTo(state, target) {
    const keys = [];
    if (target.shape !== undefined && (target.shape !== state.shape || target.frame !== state.frame)) {
      keys.push(71, ...Array.from(String(target.shape), (c) => c.codePointAt(0)), 13);
      const back = target.frame > target.frames / 2;
      const steps = back ? target.frames - target.frame : target.frame;
      for (let i = 0; i < steps; i++) {
        keys.push(back ? 45 : 43);
      }
    }
    if (target.palette && target.palette.file !== state.file) {
      keys.push(80);
    } else if (target.palette) {
      const steps = target.palette.index - state.index;
      for (let i = 0; i < Math.abs(steps); i++) {
        keys.push(steps > 0 ? 42 : 47);
      }
    }
    return keys;
  }

  // Sends the viewer towards the goal once it waits for a key; a goal is dropped once the
  // viewer is there, or after a few rounds that didn't take it there (a shape or palette it
  // doesn't have).
  function pump() {
    if (!goal || !idleViewer()) {
      return;
    }
    const keys = keysTo(viewerState(), goal);
    if (keys.length === 0 || goal.rounds >= 3) {
      goal = null;
      return;
    }
    goal.rounds++;
    page.send(keys);
  }

  function aim(target) {
    goal = { ...(goal || {}), ...target, rounds: 0 };
    pump();
  }

  function showInUse() {
    inUse.textContent = `Archive ${archive} \u00b7 palette ${palette.file}, index ${palette.index}`;
  }

  // Colours the gallery and the panel with palette index of file.
  function usePalette(file, index) {
    palette = { file, index };
    const read = draw.palette(file, index, file === INTRO);
    showInUse();
    if (!read.ok) {
      inUse.textContent += ` (${read.why})`;
    }
    const rgb = draw.paletteColours();
    panel.colours(rgb);
    gallery.redraw();
    for (const swatch of document.querySelectorAll('#palettes button')) {
      swatch.setAttribute('aria-pressed', swatch.dataset.file === file && Number(swatch.dataset.index) === index ? 'true' : 'false');
    }
  }

  // One button per palette of both files: 256 colours as a 16 x 16 picture.
  function buildSwatches() {
    const room = document.getElementById('palettes');
    room.replaceChildren();
    for (const file of [MAIN, INTRO]) {
      const n = Math.min(draw.paletteCount(file), SWATCHES_MOST);
      for (let index = 0; index < n; index++) {
        const read = draw.palette(file, index, file === INTRO);
        const button = document.createElement('button');
        button.type = 'button';
        button.dataset.file = file;
        button.dataset.index = String(index);
        button.title = `${file}, palette ${index}${read.ok ? '' : `: ${read.why}`}`;
        button.setAttribute('aria-label', button.title);
        const canvas = document.createElement('canvas');
        canvas.width = 16;
        canvas.height = 16;
        const rgb = draw.paletteColours();
        const image = new ImageData(16, 16);
        for (let c = 0; c < 256; c++) {
          image.data.set([rgb[3 * c], rgb[3 * c + 1], rgb[3 * c + 2], 255], 4 * c);
        }
        canvas.getContext('2d').putImageData(image, 0, 0);
        button.appendChild(canvas);
        button.addEventListener('click', () => choosePalette(file, index));
        room.appendChild(button);
      }
    }
    draw.palette(palette.file, palette.index, palette.file === INTRO);
  }

  function choosePalette(file, index) {
    usePalette(file, index);
    aim({ palette: { file, index } });
  }

  // Opens the archive for the gallery again (after a file was handed in, or at the start).
  function reopen() {
    const opened = draw.open(archive);
    if (opened.error) {
      gallery.show(draw, 0);
      document.getElementById('gallery-count').textContent = `${archive}: ${opened.error}`;
      return;
    }
    gallery.show(draw, opened.count);
    document.getElementById('gallery-count').textContent = `${opened.count} shapes in ${archive}`;
    const keep = Math.min(Math.max(0, gallery.selected()), opened.count - 1);
    if (opened.count > 0) {
      gallery.select(keep, false);
      panel.open(draw, keep, 0);
    }
  }

  // What a file handed in is not, by the recogniser the tool uses; '' when it may be what its
  // name says.
  function recognise(name) {
    const asPalette = name === MAIN ? 1 : name === INTRO ? 2 : 0;
    const why = draw.recognise(name, asPalette);
    if (!why) {
      return '';
    }
    // The tool's hints of its own options are left out.
    const shown = why.replace(/: give it (with|without) .*$/, '').replace(/^not an FLX archive: /, '');
    if (asPalette) {
      return `${shown}.`;
    }
    return `${name} is not a shape archive: ${shown}.`;
  }

  window.addEventListener('morvel-files', (event) => {
    draw = draw || morvelDraw.over(page.module);
    const names = event.detail || [];
    const told = names.map(recognise).filter((m) => m);
    if (told.length > 0) {
      // After the page's own line for this hand-in.
      queueMicrotask(() => {
        notice.textContent = [notice.textContent, ...told].filter((m) => m).join(' ');
      });
    }
    if (names.includes(MAIN) || names.includes(INTRO)) {
      buildSwatches();
      usePalette(palette.file, palette.index);
    }
    if (names.includes(archive)) {
      reopen();
    }
  });

  // After each picture, once the viewer waits: the goal pursued, or the viewer followed.
  let following = false;
  window.addEventListener('morvel-present', () => {
    if (following) {
      return;
    }
    following = true;
    setTimeout(() => {
      following = false;
      if (!draw || !idleViewer()) {
        return;
      }
      pump();
      if (goal) {
        return;
      }
      const state = viewerState();
      if (state.file !== palette.file || state.index !== palette.index) {
        usePalette(state.file, state.index);
      }
      if (state.shape !== gallery.selected() && state.shape >= 0 && state.shape < gallery.count()) {
        gallery.select(state.shape, false);
        panel.open(draw, state.shape, state.frame);
      }
    }, 0);
  });

  // --- the viewer's text ------------------------------------------------------------------------
  // The lines on the viewer's screen: all of them (prompt, messages, status) in the live
  // region for screen readers; a line that changed above the status lines (rows 23 and 24,
  // as the viewer places them) in the notice line too, unless the studio typed it.
  const STATUS_ROW = 23;
  let lastLines = [];
  window.addEventListener('morvel-lines', (event) => {
    const lines = event.detail.split('\n');
    document.getElementById('viewer-lines').textContent = lines.filter((l) => l.trim()).join('\n');
    const changed = lines.filter((line, row) => row < STATUS_ROW && line.trim() && line !== lastLines[row]);
    lastLines = lines;
    // (Not the prompts the studio's own keys open, while it takes the viewer somewhere.)
    if (changed.length > 0 && !goal) {
      // After what the page said last, in place of what the viewer said before.
      const before = notice.textContent.replace(/ ?The viewer: .*$/, '');
      notice.textContent = [before, `The viewer: ${changed.map((l) => l.trim()).join(' ')}`].filter((m) => m).join(' ');
    }
  });

  // --- the gallery's tools ----------------------------------------------------------------------
  const jump = document.getElementById('jump');
  document.getElementById('gallery-tools').addEventListener('submit', (event) => {
    event.preventDefault();
    const k = Number(jump.value);
    if (!gallery.select(k)) {
      page.tell(`There is no shape ${jump.value} in ${archive}: it has shapes 0 to ${gallery.count() - 1}.`);
    }
  });
  jump.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      document.getElementById('gallery-tools').requestSubmit();
    }
  });
  document.getElementById('next-filled').addEventListener('click', () => {
    const k = gallery.nextFilled();
    if (k >= 0) {
      gallery.select(k);
    } else {
      page.tell('No shape after this one has frames.');
    }
  });
  const filterInputs = ['filter-kind', 'filter-frames-min', 'filter-frames-max'].map((id) => document.getElementById(id));
  for (const input of filterInputs) {
    input.addEventListener('change', () => {
      const number = (v) => (v === '' ? null : Number(v));
      const n = gallery.setFilter({
        kind: filterInputs[0].value, min: number(filterInputs[1].value), max: number(filterInputs[2].value),
      });
      document.getElementById('gallery-count').textContent = `${n} of ${gallery.count()} shapes shown`;
    });
  }

  // --- hooks ------------------------------------------------------------------------------------
  // Selects frame of shape as a click in the gallery and the strip would; false when the
  // archive has no such shape.
  page.select = (shape, frame = 0) => {
    if (!draw || !gallery.select(shape, false)) {
      return false;
    }
    panel.open(draw, shape, frame);
    aim({ shape, frame: panel.frame(), frames: Math.max(1, gallery.entry(shape).frames) });
    return true;
  };
  // Chooses palette index of file (palettes.flx or intropal.dat) as a swatch's click would.
  page.palette = (file, index) => {
    if (!draw || (file !== MAIN && file !== INTRO) || !Number.isInteger(index) || index < 0) {
      return false;
    }
    choosePalette(file, index);
    return true;
  };
  morvelEdit.install(page, {
    state: () => ({ draw, archive, palette }), paletteFiles: [MAIN, INTRO], gallery, panel, notice,
  });
  morvelHotSpot.install(page, panel);

  page.studio = {
    ...page.studio,
    gallery: gallery.stats,
    painted: panel.painted,
    play: (on) => panel.play(on),
    entry: (k) => gallery.entry(k),
    toolRuns: () => ({ ...morvelTool.runs }),
    draw: (k, f, transposed) => {
      const got = draw.draw(k, f, transposed);
      return got.image ? { width: got.width, height: got.height, hotX: got.hotX, hotY: got.hotY, rgba: Array.from(got.image.data) } : got;
    },
  };
})();

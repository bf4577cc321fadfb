// The shape panel: the selected shape's frames as a strip, the current frame large (zoomed by
// whole steps, crisp), placed by its hot spot as the game places it so that motion does not
// jump, with its box and a crosshair on the hot spot; the previous and next frames as onion
// skin; play and pause at a frame rate, between a first and a last frame, looping or
// bouncing. Every frame painted is recorded with its time (painted) for the tests.
'use strict';

const morvelPanel = (() => {
  const STRIP_MOST = 256; // frames shown in the strip
  const IMAGES_KEPT = 64; // frames kept drawn
  const PAINTED_KEPT = 512;

  function create() {
    const $ = (id) => document.getElementById(id);
    const frame = $('frame');
    const stage = $('frame-stage');
    const view = $('frame-view');
    const box = $('frame-box');
    const cross = $('crosshair');
    const onionPrevious = $('onion-previous');
    const onionNext = $('onion-next');
    const strip = $('strip');
    const caption = $('frame-caption');
    const controls = {
      play: $('play'), fps: $('fps'), first: $('first-frame'), last: $('last-frame'),
      mode: $('play-mode'), zoom: $('zoom'), background: $('background'), byHotSpot: $('by-hot-spot'),
      crosshair: $('show-crosshair'), box: $('show-box'), onionPrev: $('onion-prev'), onionNext: $('onion-next-on'),
      back: $('step-back'), on: $('step-on'),
    };

    let draw = null;
    let shape = -1;
    let frames = [];    // the shape's frames: { width, height, hotX, hotY } or { error }
    let images = new Map(); // frame -> drawn: { image, width, height, hotX, hotY } or { error }
    let currentFrame = 0;
    let direction = 1;  // bouncing: 1 on, -1 back
    let playing = null; // the animation frame request while playing
    let due = 0;        // when the next frame is due (performance.now() time)
    let colour255 = 'rgb(0, 0, 0)';
    let bounds = { left: 0, top: 0, right: 1, bottom: 1 }; // frames' extents about the hot spot
    const painted = []; // { shape, frame, t } of each frame painted
    const shown = []; // called with the frame shown (current()) after each paint

    const frameCount = () => frames.length;
    // The frame shown: { shape, frame, frames (the shape's count), hotX, hotY, zoom }, or null
    // when none is (an empty or damaged entry, a damaged frame).
    function current() {
      const got = shape >= 0 && frames.length > 0 ? frames[currentFrame] : null;
      return got && !got.error ? { shape, frame: currentFrame, frames: frames.length, hotX: got.hotX, hotY: got.hotY, zoom: zoom() } : null;
    }
    // Frame f drawn (when it is first wanted: a shape of thousands of frames draws only those
    // shown), the last few kept.
    function drawn(f) {
      let got = images.get(f);
      if (!got) {
        got = draw.draw(shape, f);
        if (images.size >= IMAGES_KEPT) {
          images.delete(images.keys().next().value);
        }
        images.set(f, got);
      }
      return got;
    }
    const widest = (side) => frames.reduce((most, g) => Math.max(most, g[side] || 0), 1);
    const range = () => {
      const n = frameCount();
      const first = Math.min(Math.max(0, Number(controls.first.value) || 0), Math.max(0, n - 1));
      const last = Math.min(Math.max(first, Number(controls.last.value) || 0), Math.max(0, n - 1));
      return { first, last };
    };

    function zoom() {
      const chosen = Number(controls.zoom.value);
      if (chosen > 0) {
        return chosen;
      }
      const width = bounds.right - bounds.left;
      const height = bounds.bottom - bounds.top;
      const room = Math.max(view.clientWidth - 8, 64);
      return Math.max(1, Math.min(8, Math.floor(Math.min(room / width, 320 / height))));
    }

    function paintCanvas(canvas, got) {
      if (!got || !got.image) {
        canvas.width = got && got.width > 0 ? got.width : 1;
        canvas.height = got && got.height > 0 ? got.height : 1;
        canvas.getContext('2d').clearRect(0, 0, canvas.width, canvas.height);
        return;
      }
      canvas.width = got.width;
      canvas.height = got.height;
      canvas.getContext('2d').putImageData(got.image, 0, 0);
    }

    // Where a frame's box goes in the stage, in CSS pixels: by its hot spot over one origin,
    // or every box at the stage's corner.
    function place(element, got, z) {
      const byHotSpot = controls.byHotSpot.checked;
      const x = byHotSpot ? -bounds.left - got.hotX : 0;
      const y = byHotSpot ? -bounds.top - got.hotY : 0;
      element.style.left = `${x * z}px`;
      element.style.top = `${y * z}px`;
      element.style.width = `${Math.max(got.width, 0) * z}px`;
      element.style.height = `${Math.max(got.height, 0) * z}px`;
    }

    // Paints frame f as the current frame, with its onion skin, box and crosshair.
    function show(f, when = performance.now()) {
      if (shape < 0 || frameCount() === 0) {
        return;
      }
      currentFrame = f;
      const got = drawn(f);
      const z = zoom();
      const width = controls.byHotSpot.checked ? bounds.right - bounds.left : widest('width');
      const height = controls.byHotSpot.checked ? bounds.bottom - bounds.top : widest('height');
      stage.style.width = `${width * z}px`;
      stage.style.height = `${height * z}px`;
      paintCanvas(frame, got);
      frame.dataset.shape = String(shape);
      frame.dataset.frame = String(f);
      if (got.error) {
        caption.textContent = `Frame ${f} of ${frameCount()}: damaged (${got.error})`;
        frame.hidden = true;
        box.hidden = true;
        cross.hidden = true;
      } else {
        frame.hidden = false;
        place(frame, got, z);
        place(box, got, z);
        box.hidden = !controls.box.checked;
        cross.hidden = !controls.crosshair.checked;
        const hx = (controls.byHotSpot.checked ? -bounds.left : got.hotX) * z;
        const hy = (controls.byHotSpot.checked ? -bounds.top : got.hotY) * z;
        cross.style.transform = ''; // (where a drag of it left it)
        cross.style.left = `${hx}px`;
        cross.style.top = `${hy}px`;
        cross.style.width = `${z}px`;
        cross.style.height = `${z}px`;
        caption.textContent = `Frame ${f} of ${frameCount()}: box ${got.width}\u00d7${got.height}, hot spot (${got.hotX}, ${got.hotY})`;
      }
      const onion = (canvas, on, g) => {
        canvas.hidden = !on || !g || !g.image;
        if (!canvas.hidden) {
          paintCanvas(canvas, g);
          place(canvas, g, z);
        }
      };
      const n = frameCount();
      onion(onionPrevious, controls.onionPrev.checked && n > 1, n > 1 && drawn((f - 1 + n) % n));
      onion(onionNext, controls.onionNext.checked && n > 1, n > 1 && drawn((f + 1) % n));
      for (const item of strip.querySelectorAll('[aria-selected="true"]')) {
        item.setAttribute('aria-selected', 'false');
      }
      const item = strip.children[f];
      if (item) {
        item.setAttribute('aria-selected', 'true');
        strip.setAttribute('aria-activedescendant', item.id);
      }
      for (const listener of shown) {
        listener(current());
      }
      painted.push({ shape, frame: f, t: when });
      if (painted.length > PAINTED_KEPT) {
        painted.splice(0, painted.length - PAINTED_KEPT);
      }
    }

    function setBackground() {
      const value = controls.background.value;
      stage.className = `background-${value}`;
      stage.style.backgroundColor = value === 'colour255' ? colour255 : '';
    }

    function buildStrip() {
      strip.replaceChildren();
      frames.slice(0, STRIP_MOST).forEach((_, f) => {
        const got = drawn(f);
        const item = document.createElement('canvas');
        item.id = `strip-frame-${f}`;
        item.setAttribute('role', 'option');
        item.setAttribute('aria-label', `Frame ${f}`);
        item.setAttribute('aria-selected', 'false');
        item.dataset.frame = String(f);
        paintCanvas(item, got);
        const scale = got.image ? Math.min(48 / got.width, 48 / got.height) : 1;
        const step = scale >= 1 ? Math.floor(scale) : scale;
        item.style.width = `${(got.width || 1) * step}px`;
        item.style.height = `${(got.height || 1) * step}px`;
        strip.appendChild(item);
      });
    }

    // The next frame to show while playing: on from the first to the last and round again,
    // or back and forth between them.
    function following(f) {
      const { first, last } = range();
      if (f < first || f > last) {
        return first;
      }
      if (controls.mode.value === 'bounce' && last > first) {
        if (f + direction > last || f + direction < first) {
          direction = -direction;
        }
        return f + direction;
      }
      return f >= last ? first : f + 1;
    }

    function tick(now) {
      if (playing === null) {
        return;
      }
      const interval = 1000 / Math.min(60, Math.max(1, Number(controls.fps.value) || 10));
      if (now >= due - 1) {
        show(following(currentFrame), now);
        // The next due time keeps to the rate; after a stall it starts afresh from now.
        due = now - due > interval ? now + interval : due + interval;
      }
      playing = requestAnimationFrame(tick);
    }

    function play(on) {
      if (on && playing === null && frameCount() > 1) {
        due = performance.now();
        direction = 1;
        playing = requestAnimationFrame(tick);
      } else if (!on && playing !== null) {
        cancelAnimationFrame(playing);
        playing = null;
      }
      controls.play.textContent = playing !== null ? 'Pause' : 'Play';
      controls.play.setAttribute('aria-pressed', playing !== null ? 'true' : 'false');
    }

    controls.play.addEventListener('click', () => play(playing === null));
    controls.back.addEventListener('click', () => frameCount() > 0 && show((currentFrame - 1 + frameCount()) % frameCount()));
    controls.on.addEventListener('click', () => frameCount() > 0 && show((currentFrame + 1) % frameCount()));
    for (const name of ['zoom', 'byHotSpot', 'crosshair', 'box', 'onionPrev', 'onionNext', 'first', 'last']) {
      controls[name].addEventListener('change', () => show(Math.min(currentFrame, Math.max(0, frameCount() - 1))));
    }
    controls.background.addEventListener('change', setBackground);
    strip.addEventListener('click', (event) => {
      const item = event.target.closest('[data-frame]');
      if (item) {
        show(Number(item.dataset.frame));
      }
    });
    strip.addEventListener('keydown', (event) => {
      const n = frameCount();
      const to = { ArrowLeft: currentFrame - 1, ArrowRight: currentFrame + 1, Home: 0, End: n - 1 }[event.key];
      if (to !== undefined && n > 0) {
        event.preventDefault();
        show(Math.min(n - 1, Math.max(0, to)));
      }
    });
    setBackground();

    return {
      painted,
      // Shows frame f of shape k of the archive draw has open.
      open(calls, k, f = 0) {
        draw = calls;
        const again = k === shape;
        shape = k;
        const e = draw.inspect(k);
        frames = [];
        images = new Map();
        for (let i = 0; i < e.frames; i++) {
          frames.push(draw.frame(k, i));
        }
        // Every frame's box about the hot spot, and the hot spot itself.
        bounds = frames.filter((g) => !g.error).reduce((b, g) => ({
          left: Math.min(b.left, -g.hotX), top: Math.min(b.top, -g.hotY),
          right: Math.max(b.right, g.width - g.hotX), bottom: Math.max(b.bottom, g.height - g.hotY),
        }), { left: 0, top: 0, right: 1, bottom: 1 });
        if (!again) {
          controls.first.value = '0';
          controls.last.value = String(Math.max(0, frames.length - 1));
        }
        controls.first.max = controls.last.max = String(Math.max(0, frames.length - 1));
        buildStrip();
        $('panel-shape').textContent = `${k}: ${e.kind}${e.problem ? ` (${e.problem})` : ''}`;
        if (frames.length === 0) {
          play(false);
          frame.hidden = true;
          box.hidden = true;
          cross.hidden = true;
          onionPrevious.hidden = true;
          onionNext.hidden = true;
          frame.dataset.shape = String(k);
          frame.dataset.frame = '0';
          caption.textContent = e.kind === 'damaged' ? `Damaged: ${e.problem}` : 'No frames: an empty entry.';
          return;
        }
        show(Math.min(Math.max(0, f), frames.length - 1));
      },
      // The palette's colour 255 as the background's colour; the frames drawn again.
      colours(rgb) {
        colour255 = `rgb(${rgb[765]}, ${rgb[766]}, ${rgb[767]})`;
        setBackground();
        if (draw && shape >= 0) {
          this.open(draw, shape, currentFrame);
        }
      },
      play,
      playing: () => playing !== null,
      shape: () => shape,
      frame: () => currentFrame,
      current,
      // listener(current()) after each frame painted.
      onShow: (listener) => shown.push(listener),
      // Paints the current frame again (a drag of its crosshair undone).
      refresh: () => frames.length > 0 && show(currentFrame),
    };
  }

  return { create };
})();

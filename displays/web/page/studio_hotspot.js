// The hot spot's tools in the shape panel: the crosshair dragged (mouse, pen or touch: pointer
// events) moves the current frame's hot spot by the whole pixels it was dragged; the numbers
// typed and Set put the hot spot there; Copy takes the current frame's, Paste puts it onto
// other frames; Move moves it by (dx, dy). Set, Paste and Move act on the frames "onto" names:
// this frame, frames from .. to, or every frame of the shape. Each change is one round trip of
// the tool (window.morvel.setHotSpots: one export, one pack), however many frames it moves.
'use strict';

const morvelHotSpot = (() => {
  // page: window.morvel (setHotSpots, tell); panel: the shape panel.
  function install(page, panel) {
    const $ = (id) => document.getElementById(id);
    const cross = $('crosshair');
    const grip = $('hot-grip');
    const form = $('hot-spot-tools');
    const [x, y, dx, dy, target, from, to] = ['hot-x', 'hot-y', 'hot-dx', 'hot-dy', 'hot-target', 'hot-from', 'hot-to'].map($);
    const paste = $('hot-paste');
    const copied = $('hot-copied');
    let clipboard = null; // { x, y } copied
    let busy = false;
    let drag = null; // { pointer, startX, startY, at: current() when it began, dx, dy }

    // The numbers show the current frame's hot spot, unless the user is typing them.
    let lastShape = -1;
    panel.onShow((at) => {
      if (!at || busy || drag) {
        return;
      }
      if (document.activeElement !== x && document.activeElement !== y) {
        x.value = String(at.hotX);
        y.value = String(at.hotY);
      }
      if (at.shape !== lastShape) {
        lastShape = at.shape;
        from.value = '0';
        to.value = String(at.frames - 1);
      }
      from.max = to.max = String(at.frames - 1);
    });

    // The frames of the current shape that "onto" names; throws for a range the shape lacks.
    function targetFrames(at) {
      if (target.value === 'all') {
        return Array.from({ length: at.frames }, (_, f) => f);
      }
      if (target.value === 'range') {
        const [a, b] = [Number(from.value), Number(to.value)];
        if (!Number.isInteger(a) || !Number.isInteger(b) || a < 0 || b < a || b >= at.frames) {
          throw new Error(`Frames ${from.value} to ${to.value}: shape ${at.shape} has frames 0 to ${at.frames - 1}.`);
        }
        return Array.from({ length: b - a + 1 }, (_, i) => a + i);
      }
      return [at.frame];
    }

    function setBusy(on) {
      busy = on;
      for (const control of form.elements) {
        control.disabled = on;
      }
      paste.setAttribute('aria-disabled', clipboard ? 'false' : 'true');
    }

    // Runs the edit make(at, frame) gives on each frame of at's shape that "onto" names (or of
    // only, when given); what was done, or why not, told in the notice line.
    async function change(make, what, at = panel.current(), only = null) {
      if (!at || busy) {
        return;
      }
      setBusy(true);
      try {
        const frames = only || targetFrames(at);
        await page.setHotSpots(frames.map((frame) => ({ shape: at.shape, frame, ...make(at, frame) })));
        page.tell(`${what}: shape ${at.shape}, ${frames.length === 1 ? `frame ${frames[0]}` : `${frames.length} frames`}.`);
      } catch (error) {
        page.tell(error.message);
        panel.refresh();
      } finally {
        setBusy(false);
        const now = panel.current();
        if (now) {
          x.value = String(now.hotX);
          y.value = String(now.hotY);
        }
      }
    }

    const whole = (input) => {
      const v = Number(input.value);
      if (input.value.trim() === '' || !Number.isInteger(v)) {
        throw new Error(`${input.getAttribute('aria-label') || input.id}: a whole number, please.`);
      }
      return v;
    };
    const told = (body) => {
      try {
        return body();
      } catch (error) {
        page.tell(error.message);
        return null;
      }
    };

    form.addEventListener('submit', (event) => {
      event.preventDefault();
      const spot = told(() => ({ x: whole(x), y: whole(y) }));
      if (spot) {
        change(() => spot, `Hot spot set to (${spot.x}, ${spot.y})`);
      }
    });
    $('hot-move').addEventListener('click', () => {
      const by = told(() => ({ dx: whole(dx), dy: whole(dy) }));
      if (by) {
        change(() => by, `Hot spot moved by (${by.dx}, ${by.dy})`);
      }
    });
    $('hot-copy').addEventListener('click', () => {
      const at = panel.current();
      if (at) {
        clipboard = { x: at.hotX, y: at.hotY };
        copied.textContent = `Copied (${at.hotX}, ${at.hotY}) from shape ${at.shape} frame ${at.frame}.`;
        paste.setAttribute('aria-disabled', 'false');
      }
    });
    paste.addEventListener('click', () => {
      if (!clipboard) {
        page.tell('Nothing to paste yet: Copy a frame\'s hot spot first.');
      } else {
        const spot = { ...clipboard };
        change(() => spot, `Hot spot (${spot.x}, ${spot.y}) pasted`);
      }
    });

    // --- the crosshair dragged ------------------------------------------------------------------
    grip.addEventListener('pointerdown', (event) => {
      const at = panel.current();
      if (!at || busy || drag || event.button !== 0) {
        return;
      }
      event.preventDefault();
      panel.play(false);
      grip.setPointerCapture(event.pointerId);
      drag = { pointer: event.pointerId, startX: event.clientX, startY: event.clientY, at, dx: 0, dy: 0 };
    });
    grip.addEventListener('pointermove', (event) => {
      if (!drag || event.pointerId !== drag.pointer) {
        return;
      }
      const z = drag.at.zoom;
      drag.dx = Math.round((event.clientX - drag.startX) / z);
      drag.dy = Math.round((event.clientY - drag.startY) / z);
      cross.style.transform = `translate(${drag.dx * z}px, ${drag.dy * z}px)`;
      x.value = String(drag.at.hotX + drag.dx);
      y.value = String(drag.at.hotY + drag.dy);
    });
    const release = (event, keep) => {
      if (!drag || event.pointerId !== drag.pointer) {
        return;
      }
      const { at, dx: mx, dy: my } = drag;
      drag = null;
      if (!keep || (mx === 0 && my === 0)) {
        panel.refresh();
        return;
      }
      const spot = { x: at.hotX + mx, y: at.hotY + my };
      // (The frame dragged alone, whatever "onto" names.)
      change(() => spot, `Hot spot dragged to (${spot.x}, ${spot.y})`, at, [at.frame]);
    };
    grip.addEventListener('pointerup', (event) => release(event, true));
    grip.addEventListener('pointercancel', (event) => release(event, false));
  }

  return { install };
})();

// The gallery: every shape of the open archive as a cell with frame 0's thumbnail, its
// number, box, frame count and kind. Only the rows in view are in the page (virtual
// scrolling), and their thumbnails are drawn a few at a time in idle time, so that a key or a
// scroll never waits for them. A filter (kind, frame count) shows the shapes that pass it.
'use strict';

const morvelGallery = (() => {
  const CELL_WIDTH = 92;
  const CELL_HEIGHT = 112;
  const THUMB = 72;        // the thumbnail's room, CSS pixels
  const SLICE_MS = 6;      // drawing time per idle slice
  const MARGIN_ROWS = 1;   // rows kept beyond the view, above and below

  // The gallery in element (#gallery); onSelect(shape) is told of each selection.
  function create(element, onSelect) {
    const spacer = document.createElement('div');
    spacer.className = 'gallery-spacer';
    element.appendChild(spacer);
    let draw = null;          // morvelDraw calls, with an archive open
    let count = 0;            // entries of the archive
    let info = [];            // inspected entries, by shape (undefined until inspected)
    let shown = null;         // the shapes that pass the filter, in order; null: all
    let selected = -1;
    const cells = new Map();  // shape -> cell element in the page
    let pending = [];         // cells whose thumbnails are still to draw
    let idle = null;
    let filter = { kind: '', min: null, max: null };
    const stats = { thumbnailsDrawn: 0, firstScreen: null };

    const shownCount = () => (shown ? shown.length : count);
    const shapeAt = (i) => (shown ? shown[i] : i);
    const columns = () => Math.max(1, Math.floor(element.clientWidth / CELL_WIDTH));
    const positionOf = (shape) => (shown ? shown.indexOf(shape) : shape);

    function entry(k) {
      if (info[k] === undefined) {
        info[k] = draw.inspect(k);
      }
      return info[k];
    }

    // The cell's lines under the number: the box and kind, the frame count.
    function caption(k, e) {
      if (e.kind === 'empty' || e.kind === 'damaged' || e.kind === null) {
        return [e.kind || 'outside the table', ''];
      }
      const frames = `${e.frames} frame${e.frames === 1 ? '' : 's'}`;
      return [`${e.width}\u00d7${e.height}${e.kind === 'tile' ? ' tile' : ''}`, frames];
    }

    function makeCell(k) {
      const e = entry(k);
      const cell = document.createElement('div');
      cell.className = `cell kind-${e.kind}`;
      cell.id = `shape-${k}`;
      cell.setAttribute('role', 'option');
      cell.dataset.index = String(k);
      cell.setAttribute('aria-selected', k === selected ? 'true' : 'false');
      const label = `Shape ${k}: ${e.kind}${e.problem ? ` (${e.problem})` : ''}, ${caption(k, e).join(' ').trim()}`;
      cell.setAttribute('aria-label', label);
      cell.title = e.problem ? `${e.kind}: ${e.problem}` : label;
      const room = document.createElement('div');
      room.className = 'thumb';
      cell.appendChild(room);
      const number = document.createElement('span');
      number.className = 'number';
      number.textContent = String(k);
      cell.append(number, ...caption(k, e).map((line) => {
        const text = document.createElement('span');
        text.className = 'caption';
        text.textContent = line;
        return text;
      }));
      if ((e.kind === 'span-coded' || e.kind === 'tile') && e.width > 0 && e.height > 0) {
        pending.push(cell);
      }
      return cell;
    }

    // Draws frame 0 of the cell's shape into a canvas of its box, scaled into the room by CSS.
    function drawThumbnail(cell) {
      const k = Number(cell.dataset.index);
      const got = draw.draw(k, 0);
      if (!got.image) {
        return;
      }
      const canvas = document.createElement('canvas');
      canvas.width = got.width;
      canvas.height = got.height;
      canvas.dataset.shape = String(k);
      canvas.getContext('2d').putImageData(got.image, 0, 0);
      const scale = Math.min(THUMB / got.width, THUMB / got.height);
      const step = scale >= 1 ? Math.floor(scale) : scale;
      canvas.style.width = `${got.width * step}px`;
      canvas.style.height = `${got.height * step}px`;
      cell.firstChild.replaceChildren(canvas);
      stats.thumbnailsDrawn++;
    }

    function drawSome(deadline) {
      idle = null;
      const until = performance.now() + SLICE_MS;
      while (pending.length > 0 && performance.now() < until &&
        (!deadline || deadline.didTimeout || deadline.timeRemaining() > 0)) {
        const cell = pending.shift();
        if (cell.isConnected) {
          drawThumbnail(cell);
        }
      }
      if (pending.length > 0) {
        schedule();
      } else if (stats.firstScreen === null) {
        stats.firstScreen = performance.now();
      }
    }

    function schedule() {
      if (idle !== null) {
        return;
      }
      idle = window.requestIdleCallback
        ? window.requestIdleCallback(drawSome, { timeout: 40 })
        : setTimeout(drawSome, 0);
    }

    // Puts the cells of the rows in view (and a margin) in the page, and no others.
    function render() {
      if (!draw) {
        return;
      }
      const cols = columns();
      const rows = Math.ceil(shownCount() / cols);
      spacer.style.height = `${rows * CELL_HEIGHT}px`;
      const first = Math.max(0, Math.floor(element.scrollTop / CELL_HEIGHT) - MARGIN_ROWS);
      const last = Math.min(rows - 1, Math.ceil((element.scrollTop + element.clientHeight) / CELL_HEIGHT) + MARGIN_ROWS);
      const wanted = new Set();
      for (let i = first * cols; i < Math.min(shownCount(), (last + 1) * cols); i++) {
        const k = shapeAt(i);
        wanted.add(k);
        let cell = cells.get(k);
        if (!cell) {
          cell = makeCell(k);
          cells.set(k, cell);
          spacer.appendChild(cell);
        }
        cell.style.transform = `translate(${(i % cols) * CELL_WIDTH}px, ${Math.floor(i / cols) * CELL_HEIGHT}px)`;
      }
      for (const [k, cell] of cells) {
        if (!wanted.has(k)) {
          cell.remove();
          cells.delete(k);
        }
      }
      if (pending.length > 0) {
        schedule();
      } else if (stats.firstScreen === null) {
        stats.firstScreen = performance.now();
      }
    }

    let frameRequested = false;
    function renderSoon() {
      if (!frameRequested) {
        frameRequested = true;
        requestAnimationFrame(() => {
          frameRequested = false;
          render();
        });
      }
    }
    element.addEventListener('scroll', renderSoon, { passive: true });
    window.addEventListener('resize', renderSoon);

    // Scrolls so that the shape's row is in view.
    function reveal(shape) {
      const i = positionOf(shape);
      if (i < 0) {
        return;
      }
      const top = Math.floor(i / columns()) * CELL_HEIGHT;
      if (top < element.scrollTop) {
        element.scrollTop = top;
      } else if (top + CELL_HEIGHT > element.scrollTop + element.clientHeight) {
        element.scrollTop = top + CELL_HEIGHT - element.clientHeight;
      }
    }

    // Selects shape (a shape outside the archive is ignored); tell false: onSelect not told.
    // Returns whether it was selected.
    function select(shape, tell = true) {
      if (!draw || !Number.isInteger(shape) || shape < 0 || shape >= count) {
        return false;
      }
      const old = cells.get(selected);
      if (old) {
        old.setAttribute('aria-selected', 'false');
      }
      selected = shape;
      reveal(shape);
      render();
      const cell = cells.get(shape);
      if (cell) {
        cell.setAttribute('aria-selected', 'true');
        element.setAttribute('aria-activedescendant', cell.id);
      }
      if (tell) {
        onSelect(shape);
      }
      return true;
    }

    // Moves the selection by step places among the shapes shown (to the first or last at most).
    function move(step) {
      const n = shownCount();
      if (n === 0) {
        return;
      }
      const at = Math.max(positionOf(selected), 0);
      select(shapeAt(Math.min(n - 1, Math.max(0, at + step))));
    }

    element.addEventListener('keydown', (event) => {
      const cols = columns();
      const page = cols * Math.max(1, Math.floor(element.clientHeight / CELL_HEIGHT));
      const steps = {
        ArrowLeft: -1, ArrowRight: 1, ArrowUp: -cols, ArrowDown: cols,
        PageUp: -page, PageDown: page, Home: -Infinity, End: Infinity,
      };
      if (event.key in steps) {
        event.preventDefault();
        const step = steps[event.key];
        move(Number.isFinite(step) ? step : step < 0 ? -shownCount() : shownCount());
      } else if (event.key === 'Enter' && selected >= 0) {
        event.preventDefault();
        onSelect(selected);
      }
    });
    element.addEventListener('click', (event) => {
      const cell = event.target.closest('.cell');
      if (cell) {
        element.focus({ preventScroll: true });
        select(Number(cell.dataset.index));
      }
    });

    // The shapes that pass the filter: every entry inspected (a few thousand a slice).
    function applyFilter() {
      if (!filter.kind && filter.min === null && filter.max === null) {
        shown = null;
      } else {
        shown = [];
        for (let k = 0; k < count; k++) {
          const e = entry(k);
          if ((!filter.kind || e.kind === filter.kind) &&
            (filter.min === null || e.frames >= filter.min) &&
            (filter.max === null || e.frames <= filter.max)) {
            shown.push(k);
          }
        }
      }
      for (const cell of cells.values()) {
        cell.remove();
      }
      cells.clear();
      pending = [];
      element.scrollTop = 0;
      render();
      if (selected >= 0) {
        reveal(selected);
        render();
      }
    }

    return {
      stats,
      // Shows the archive draw has open, of count entries; the selection kept where it can be.
      show(calls, entries) {
        draw = calls;
        count = entries;
        info = new Array(count);
        stats.firstScreen = null;
        stats.thumbnailsDrawn = 0;
        for (const cell of cells.values()) {
          cell.remove();
        }
        cells.clear();
        pending = [];
        if (selected >= count) {
          selected = count - 1;
        }
        applyFilter();
      },
      // Draws every thumbnail in view again (another palette).
      redraw() {
        for (const cell of cells.values()) {
          cell.remove();
        }
        cells.clear();
        pending = [];
        render();
      },
      setFilter(next) {
        filter = next;
        if (draw) {
          applyFilter();
        }
        return shownCount();
      },
      select,
      entry: (k) => (draw && k >= 0 && k < count ? entry(k) : null),
      // The first shape after the selection that is neither empty nor damaged, or -1.
      nextFilled() {
        for (let k = selected + 1; k < count; k++) {
          const e = entry(k);
          if (e.kind === 'span-coded' || e.kind === 'tile') {
            return k;
          }
        }
        return -1;
      },
      selected: () => selected,
      count: () => count,
      shownCount,
    };
  }

  return { create };
})();

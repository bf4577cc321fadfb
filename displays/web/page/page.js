// The page around the viewer: starts the WebAssembly module on the data set, runs the viewer
// with the command line of the address (?args=-svga+-f+NAME), shows its screen in the canvas
// enlarged by whole steps, hands it keys and files, and shows the end screen when it ends.
'use strict';

(() => {
  const FOLDER = '/morvel'; // the viewer's current folder in its in-memory file system

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const text = document.getElementById('text');
  const end = document.getElementById('end');
  const endText = document.getElementById('end-text');
  const notice = document.getElementById('notice');
  const loaded = document.getElementById('loaded');
  const touchRow = document.getElementById('touch-keys');
  const aspect = document.getElementById('aspect');

  // What the test driver and the benchmark look at: the viewer's state and a few counts.
  const page = {
    state: 'loading',  // loading, waiting (for a key), busy, ended, failed
    queue: [],         // key values not yet read by the viewer
    presents: 0,       // pictures handed to the canvas
    lastKey: null,     // performance.now() of the last key pressed
    firstPicture: null, // performance.now() of the first
    lastPresent: null,
    exitStatus: null,
    runs: 0,
    browsing: false,   // the viewer's last key wait was the browsing loop's (no prompt open)
  };
  window.morvel = page;
  page.send = (values) => send(values); // the studio's way to the viewer's keys
  page.tell = (message) => tell(message);
  page.handIn = (fileList) => handIn(fileList);

  let module = null;
  let waiter = null; // the viewer's pending key wait: { resolve, watch }
  let terminal = ''; // what the viewer wrote in text mode during this run
  const files = new Map(); // the files in the viewer's folder: name to size
  const MAX_STORED_BYTES = 512 * 1024 * 1024; // all the files the page holds at once

  function tell(message) {
    notice.textContent = message;
  }

  // --- the screen -----------------------------------------------------------------------------
  let screenWidth = 320;
  let screenHeight = 200;

  // The canvas enlarged by the largest whole step (in device pixels) that fits beside the
  // page's other lines; 320 x 200 shown 4:3 when asked for. Where not even the screen's own
  // size fits (640 x 480 on a phone), the largest size of its shape that does.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const shownHeight = aspect.checked ? (screenWidth * 3) / 4 : screenHeight;
    const stage = document.getElementById('stage');
    const room = stage.getBoundingClientRect();
    const width = Math.max(room.width - 16, 1) * ratio;
    const height = Math.max(room.height - 16, 1) * ratio;
    const fits = Math.min(width / screenWidth, height / shownHeight);
    const step = fits >= 1 ? Math.floor(fits) : fits;
    canvas.style.width = `${(screenWidth * step) / ratio}px`;
    canvas.style.height = `${(shownHeight * step) / ratio}px`;
  }

  function showOnly(element) {
    for (const e of [canvas, text, end]) {
      e.hidden = e !== element;
    }
    if (element !== end) {
      element.focus({ preventScroll: true });
    }
  }

  const pageTitle = document.title;

  // The functions the web display calls (displays/web/web_display.cpp, web_input.cpp).
  const display = {
    openScreen(width, height) {
      screenWidth = width;
      screenHeight = height;
      canvas.width = width;
      canvas.height = height;
      showOnly(canvas);
      fit();
    },
    closeScreen() {
      document.title = pageTitle;
      showOnly(text);
    },
    // What the screen shows, in words, as a window's title: the archive, shape and frame, the
    // palette in use, and a message the screen lost.
    setTitle(title) {
      document.title = title;
    },
    show(rgba, width, height) {
      const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, width * height * 4);
      context.putImageData(new ImageData(pixels, width, height), 0, 0);
      page.presents++;
      page.lastPresent = performance.now();
      if (page.firstPicture === null) {
        page.firstPicture = page.lastPresent;
      }
      window.dispatchEvent(new Event('morvel-present'));
    },
    consoleLines(lines) {
      window.dispatchEvent(new CustomEvent('morvel-lines', { detail: lines }));
    },
    writeText(written) {
      terminal += written;
      text.textContent = terminal;
    },
    nextKey(watch, timeoutMs) {
      page.browsing = watch; // only the browsing loop's wait also ends on a file handed in
      if (page.queue.length > 0) {
        return page.queue.shift();
      }
      page.state = 'waiting';
      return new Promise((resolve) => {
        const w = { resolve, watch };
        waiter = w;
        // The tick of frames in motion ends the wait as a file handed in does.
        if (timeoutMs >= 0) {
          setTimeout(() => {
            if (waiter === w) {
              waiter = null;
              resolve(morvelKeys.FILES_HANDED_IN);
            }
          }, timeoutMs);
        }
      }).then((value) => {
        page.state = 'busy';
        return value;
      });
    },
  };

  // --- keys -----------------------------------------------------------------------------------
  function send(values) {
    if (page.state === 'ended' || page.state === 'failed' || page.state === 'loading') {
      return;
    }
    for (const value of values) {
      if (waiter) {
        const w = waiter;
        waiter = null;
        w.resolve(value);
      } else {
        page.queue.push(value);
      }
    }
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      document.getElementById('stage').requestFullscreen().catch(() => {});
    }
  }

  window.addEventListener('keydown', (event) => {
    if (event.altKey && event.key === 'Enter') {
      event.preventDefault();
      if (!event.repeat) {
        toggleFullScreen();
      }
      return;
    }
    if (page.state === 'ended' || page.state === 'failed') {
      return; // the end screen's button has the keys
    }
    if (event.target.closest && event.target.closest('[data-own-keys]')) {
      return; // the gallery and the shape panel keep their keys
    }
    const value = morvelKeys.valueOfEvent(event);
    if (value === null) {
      return;
    }
    // Enter and Space on one of the page's controls press that control.
    const control = event.target.closest && event.target.closest('button, input, label, a');
    if (control && (value === 13 || value === 32)) {
      return;
    }
    event.preventDefault();
    page.lastKey = performance.now();
    // A held key's repeats are dropped while the viewer is behind, so that it stops when
    // the key is let go.
    if (event.repeat && page.queue.length > 0) {
      return;
    }
    send([value]);
  });

  morvelKeys.buildTouchKeys(touchRow, send);
  const keysToggle = document.getElementById('keys-toggle');
  function showTouchKeys(on) {
    touchRow.hidden = !on;
    keysToggle.setAttribute('aria-pressed', on ? 'true' : 'false');
    fit();
  }
  keysToggle.addEventListener('click', () => {
    showTouchKeys(touchRow.hidden);
    canvas.focus({ preventScroll: true });
  });
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) {
    showTouchKeys(true);
  }

  // --- files ----------------------------------------------------------------------------------
  // Writes a file into the viewer's folder by a rename over the old one (as an editor saves),
  // and tells the web display's file watch which file it was.
  function writeFile(name, bytes) {
    const FS = module.FS;
    const partial = `.${name}.part`;
    FS.writeFile(partial, bytes);
    FS.rename(partial, name);
    files.set(name, bytes.length);
    const size = module.lengthBytesUTF8(name) + 1;
    const pointer = module._malloc(size);
    module.stringToUTF8(name, pointer, size);
    module._web_file_handed_in(pointer);
    module._free(pointer);
  }

  function showLoaded() {
    const archives = [...files.keys()].filter((n) => n !== 'palettes.flx' && n !== 'intropal.dat');
    const others = archives.filter((n) => n !== 'shapes.vga');
    loaded.textContent = others.length > 0
      ? `Other archives: ${others.join(', ')} (L, then the name)` : '';
    for (const old of touchRow.querySelectorAll('button.file')) {
      old.remove();
    }
    for (const name of others) {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'file';
      button.textContent = name;
      button.title = `type ${name}`;
      button.addEventListener('click', () => send(morvelKeys.valuesOfText(name)));
      touchRow.appendChild(button);
    }
  }

  // Hands the user's files to the viewer: each replaces the file of its name, and the viewer
  // follows a change of the files it shows as it follows a changed file on disk.
  async function handIn(fileList) {
    const refusals = [];
    const read = await morvelFiles.readFiles(fileList, (m) => refusals.push(m));
    const written = [];
    for (const { name, bytes } of read) {
      const stored = [...files.values()].reduce((a, b) => a + b, 0) - (files.get(name) || 0);
      if (stored + bytes.length > MAX_STORED_BYTES) {
        refusals.push(`${name} was left out: the page holds 512 MB of files at most.`);
        continue;
      }
      writeFile(name, bytes);
      written.push(name);
    }
    showLoaded();
    window.dispatchEvent(new CustomEvent('morvel-files', { detail: written }));
    const names = written.join(', ');
    tell([written.length > 0 ? `Loaded ${names}.` : '', ...refusals].filter((m) => m).join(' '));
    if (written.length > 0 && waiter && waiter.watch) {
      const w = waiter;
      waiter = null;
      w.resolve(morvelKeys.FILES_HANDED_IN);
    }
  }

  const chooser = document.getElementById('files');
  // The button is the control (reachable by Tab); the input it opens stays out of the way.
  document.getElementById('choose').addEventListener('click', () => chooser.click());
  chooser.addEventListener('change', () => {
    const chosen = Array.from(chooser.files);
    chooser.value = '';
    canvas.focus({ preventScroll: true });
    handIn(chosen).catch((e) => tell(`The files could not be read: ${e.message}`));
  });
  window.addEventListener('dragover', (event) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    morvelFiles.filesOfDrop(event.dataTransfer)
      .then(handIn)
      .catch((e) => tell(`The files could not be read: ${e.message}`));
  });

  // --- the run --------------------------------------------------------------------------------
  // The viewer's command line: ?args= split at spaces (a "+" in the address is a space).
  function commandLine() {
    const args = new URLSearchParams(window.location.search).get('args') || '';
    return args.split(/\s+/).filter((a) => a.length > 0).slice(0, 64);
  }

  function run() {
    terminal = '';
    text.textContent = '';
    page.queue.length = 0;
    page.exitStatus = null;
    page.state = 'busy';
    page.runs++;
    showOnly(text);
    const argv = ['morvel', ...commandLine()];
    const pointers = argv.map((arg) => {
      const size = module.lengthBytesUTF8(arg) + 1;
      const pointer = module._malloc(size);
      module.stringToUTF8(arg, pointer, size);
      return pointer;
    });
    const table = module._malloc(4 * (pointers.length + 1));
    pointers.forEach((p, i) => module.setValue(table + 4 * i, p, 'i32'));
    module.setValue(table + 4 * pointers.length, 0, 'i32');
    module.ccall('main', 'number', ['number', 'number'], [argv.length, table], { async: true })
      .then((status) => {
        pointers.forEach((p) => module._free(p));
        module._free(table);
        page.exitStatus = status;
        page.state = 'ended';
        endText.textContent = terminal;
        showOnly(end);
        document.getElementById('restart').focus();
      })
      .catch(fail);
  }

  function fail(error) {
    page.state = 'failed';
    console.error(error);
    tell(`The viewer stopped: ${error && error.message ? error.message : error}`);
  }

  document.getElementById('restart').addEventListener('click', run);
  document.getElementById('save').addEventListener('click', () => {
    canvas.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = 'morvel.png';
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, 'image/png');
    canvas.focus({ preventScroll: true });
  });
  aspect.addEventListener('change', () => {
    fit();
    canvas.focus({ preventScroll: true });
  });
  window.addEventListener('resize', fit);

  async function start() {
    const folder = morvelFiles.startFolder(new URLSearchParams(window.location.search));
    // Fetched while the module loads; a failure is told once the viewer can start.
    const refused = [];
    const dataSet = (folder === null
      ? Promise.reject(new Error('?data= must name a folder of this site'))
      : morvelFiles.fetchDataSet(folder, (m) => refused.push(m)))
      .then((got) => ({ got }), (error) => ({ error }));
    module = await createMorvel({ morvelPage: display });
    // Not enumerable: the tests copy the page's state out of window.morvel, the module aside.
    Object.defineProperty(page, 'module', { value: module, enumerable: false });
    module.FS.mkdir(FOLDER);
    module.FS.chdir(FOLDER);
    const { got, error } = await dataSet;
    if (error) {
      tell(`No data set to start on (${error.message}): drop your files on the page.`);
    } else {
      for (const { name, bytes } of got) {
        writeFile(name, bytes);
      }
      showLoaded();
      window.dispatchEvent(new CustomEvent('morvel-files', { detail: got.map((f) => f.name) }));
      if (refused.length > 0) {
        tell(refused.join(' '));
      }
    }
    run();
  }

  start().catch(fail);
})();

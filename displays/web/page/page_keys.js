// Keys for the viewer: keydown events and the on-screen keys become the key values the web
// display reads (displays/web/web_keys.h): a character as its code point, an extended key as
// SCAN_BASE plus its PC scan code.
'use strict';

const morvelKeys = (() => {
  const SCAN_BASE = 0x110000;
  const FILES_HANDED_IN = -3;

  // The extended keys by KeyboardEvent.key: PC scan codes, as the window gives them.
  const SCAN_CODES = {
    Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77,
    End: 79, ArrowDown: 80, PageDown: 81, Insert: 82, Delete: 83,
  };
  for (let n = 1; n <= 10; n++) {
    SCAN_CODES['F' + n] = 58 + n;
  }
  const ORDINARY = { Enter: 13, Escape: 27, Backspace: 8 };

  // The key value of a keydown event, or null for a key the viewer doesn't take (the
  // browser keeps it: Tab, F11, F12, shortcuts with Ctrl or Cmd, dead keys, composition).
  function valueOfEvent(event) {
    // AltGr, which some layouts need for "/", "*" or "\", reads as Ctrl+Alt on Windows.
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    if ((!altGraph && (event.ctrlKey || event.metaKey || event.altKey)) || event.isComposing) {
      return null;
    }
    const key = event.key;
    if (key in ORDINARY) {
      return ORDINARY[key];
    }
    if (key in SCAN_CODES) {
      return SCAN_BASE + SCAN_CODES[key];
    }
    // One printable character (a code point beyond U+FFFF counts as one too).
    const points = Array.from(key);
    if (points.length === 1) {
      return points[0].codePointAt(0);
    }
    return null;
  }

  // The on-screen keys: label, what it does (for screen readers and the title), and the key
  // values it sends. Every command of the viewer can be given with them alone.
  const TOUCH_KEYS = [
    ['0', '0'], ['1', '1'], ['2', '2'], ['3', '3'], ['4', '4'],
    ['5', '5'], ['6', '6'], ['7', '7'], ['8', '8'], ['9', '9'],
    ['Enter', 'Enter', [13]], ['\u232b', 'Backspace', [8]],
    ['\u25c0', 'previous shape', [SCAN_BASE + 75]], ['\u25b6', 'next shape', [SCAN_BASE + 77]],
    ['\u25bc', 'shape \u2212 10', [SCAN_BASE + 80]], ['\u25b2', 'shape + 10', [SCAN_BASE + 72]],
    ['PgDn', 'shape \u2212 100', [SCAN_BASE + 81]], ['PgUp', 'shape + 100', [SCAN_BASE + 73]],
    ['Home', 'first shape', [SCAN_BASE + 71]], ['End', 'last shape', [SCAN_BASE + 79]],
    ['\u2212', 'previous frame', [45]], ['+', 'next frame', [43]],
    ['/', 'previous palette', [47]], ['*', 'next palette', [42]],
    ['P', 'palette file', [80]], ['C', 'colour 255 backdrop', [67]],
    ['R', 'rotate', [82]], ['Space', 'status lines', [32]],
    ['G', 'go to shape', [71]], ['L', 'load archive', [76]],
    ['A', 'play frames', [65]], ['[', 'play slower', [91]], [']', 'play faster', [93]],
    [',', 'previous shape not empty', [44]], ['.', 'next shape not empty', [46]],
    ['F1', 'help', [SCAN_BASE + 59]], ['Esc', 'quit', [27]],
  ];

  // Fills the on-screen keys' row; send(values) is called with the key values of a key.
  function buildTouchKeys(row, send) {
    for (const [label, title, values] of TOUCH_KEYS) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = label;
      button.title = title;
      button.setAttribute('aria-label', title);
      button.dataset.key = title;
      const sent = values || [label.codePointAt(0)];
      button.addEventListener('click', () => send(sent));
      row.appendChild(button);
    }
  }

  // The key values that type text (a file name at the L prompt).
  function valuesOfText(text) {
    return Array.from(text, (c) => c.codePointAt(0));
  }

  return { SCAN_BASE, FILES_HANDED_IN, valueOfEvent, buildTouchKeys, valuesOfText };
})();

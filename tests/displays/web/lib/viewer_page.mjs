// The viewer's page in a browser tab: open it on a data set with a command line, press keys
// as xdotool names them (the names of tests/displays/window/cases.txt), wait until the viewer has
// handled them, and read the canvas back.
import { writeFileSync } from 'node:fs';

// xdotool's key names as puppeteer's; a name of one printable character is that character.
const KEY_NAMES = {
  Return: 'Enter', KP_Enter: 'Enter', Escape: 'Escape', BackSpace: 'Backspace',
  space: ' ', Tab: 'Tab', plus: '+', minus: '-', asterisk: '*', slash: '/',
  question: '?', period: '.', comma: ',', underscore: '_', colon: ':', backslash: '\\',
  Home: 'Home', End: 'End', Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft',
  Right: 'ArrowRight', Prior: 'PageUp', Page_Up: 'PageUp', Next: 'PageDown',
  Page_Down: 'PageDown', Insert: 'Insert', Delete: 'Delete', bracketleft: '[',
  bracketright: ']', equal: '=',
};
for (let n = 1; n <= 10; n++) {
  KEY_NAMES[`F${n}`] = `F${n}`;
}

// The key names of a script's words, with type:TEXT spelled out character by character
// (the names morvel-memshot takes too).
export function keyNames(words) {
  const names = [];
  for (const word of words) {
    if (word.startsWith('type:')) {
      names.push(...Array.from(word.slice(5), (c) => (c === ' ' ? 'space' : c)));
    } else {
      names.push(word);
    }
  }
  return names;
}

function puppeteerKey(name) {
  if (name in KEY_NAMES) {
    return KEY_NAMES[name];
  }
  if (name.length === 1) {
    return name;
  }
  throw new Error(`no key called ${name}`);
}

// A tab of the browser with the page open; errors on its console are collected in errors.
export class ViewerPage {
  constructor(page, base) {
    this.page = page;
    this.base = base;
    this.errors = [];
    page.on('console', (message) => {
      if (message.type() === 'error') {
        this.errors.push(message.text());
      }
    });
    page.on('pageerror', (error) => this.errors.push(String(error)));
  }

  static async open(browser, base) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 900 });
    return new ViewerPage(page, base);
  }

  // Loads the page with ?data=cases/DATA and ?args= (words), and waits for the first prompt.
  async load({ data = null, args = [] } = {}) {
    const query = new URLSearchParams();
    if (data) {
      query.set('data', `cases/${data}`);
    }
    if (args.length > 0) {
      query.set('args', args.join(' '));
    }
    const search = query.toString();
    await this.page.goto(`${this.base}index.html${search ? '?' + search : ''}`);
    await this.settled();
  }

  // Waits until the viewer waits for a key with none queued, or has ended.
  async settled(timeout = 10000) {
    await this.page.waitForFunction(
      () => window.morvel && ((window.morvel.state === 'waiting' && window.morvel.queue.length === 0) ||
        window.morvel.state === 'ended' || window.morvel.state === 'failed'),
      { timeout, polling: 20 });
    const state = await this.page.evaluate(() => window.morvel.state);
    if (state === 'failed') {
      throw new Error(`the viewer failed: ${await this.notice()}`);
    }
  }

  // Presses the keys one after the other, then waits until the viewer handled them all.
  async press(names) {
    for (const name of names) {
      await this.page.keyboard.press(puppeteerKey(name));
    }
    await this.settled();
  }

  async state() {
    return this.page.evaluate(() => ({ ...window.morvel, queue: window.morvel.queue.length }));
  }

  async notice() {
    return this.page.$eval('#notice', (e) => e.textContent);
  }

  // The canvas's pixels: { width, height, rgba }.
  async canvas() {
    const { width, height, base64 } = await this.page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let binary = '';
      for (let i = 0; i < data.length; i += 0x8000) {
        binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
      }
      return { width: canvas.width, height: canvas.height, base64: btoa(binary) };
    });
    return { width, height, rgba: Buffer.from(base64, 'base64') };
  }

  // Hands files to the page as a drop of them does: [{ name, bytes }] (bytes a Buffer), dropped
  // on the element of selector (the page itself without).
  async drop(files, selector = null) {
    await this.page.evaluate((list, on) => {
      const transfer = new DataTransfer();
      for (const { name, base64 } of list) {
        const binary = atob(base64);
        const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
        transfer.items.add(new File([bytes], name));
      }
      (on ? document.querySelector(on) : window).dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, files.map(({ name, bytes }) => ({ name, base64: bytes.toString('base64') })), selector);
  }

  async close() {
    await this.page.close();
  }
}

export function writeText(file, text) {
  writeFileSync(file, text);
}

// The key scripts of tests/displays/window/cases.txt in the page: for each, the canvas must hold
// exactly the in-memory screen after the same keys, and the end keys must end the viewer with
// status 0 and the banner on the end screen. Scripts whose settings are the window's own
// (another scale, a renderer, the 4:3 shape) show the same screen and are left to the window
// tests.
import { readFileSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { expectedScreen } from './lib/data_sets.mjs';
import { difference, writePng } from './lib/pictures.mjs';
import { keyNames, ViewerPage } from './lib/viewer_page.mjs';

export const BANNER = 'Varkand 7.x Shapes Viewer ver 1.00 \u00df';

// The rows of cases.txt: { name, data, settings, args, keys, end }.
export function readCases(file) {
  const cases = [];
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    const fields = line.split('|').map((f) => f.trim());
    if (fields[0] === '' || fields[0].startsWith('#') || fields.length < 5) {
      continue;
    }
    const [name, data, settings, args, keys, end] = fields;
    cases.push({
      name, data,
      settings: settings.split(/\s+/).filter((s) => s),
      args: args === '-' ? [] : args.split(/\s+/),
      keys: keys.split(/\s+/).filter((k) => k),
      end: end ? end.split(/\s+/) : ['Escape'],
    });
  }
  return cases;
}

// Whether a script's settings leave the screen as the page shows it: scale 1, the pause
// between keys, and keys typed ahead (which the page queues anyway).
function pageCase(settings) {
  return settings.every((s) => s === 'MORVEL_SCALE=1' || s === 'ahead' || s.startsWith('delay='));
}

// Runs one script; throws with what differs. Failures leave expected.png and seen.png in
// failures/NAME/.
export async function runCase(browser, env, c) {
  const view = await ViewerPage.open(browser, env.url);
  try {
    const names = keyNames(c.keys);
    const expected = expectedScreen(env.host, env.work, path.join(env.work, c.data), names, c.args);
    await view.load({ data: c.data, args: c.args });
    await view.press(names);
    const seen = await view.canvas();
    const differs = difference(expected, seen);
    if (differs) {
      const dir = path.join(env.failures, `${env.browserName}-${c.name}`);
      mkdirSync(dir, { recursive: true });
      writePng(path.join(dir, 'expected.png'), expected);
      writePng(path.join(dir, 'seen.png'), seen);
      throw new Error(`the canvas is not the in-memory screen: ${differs} (pictures in ${dir})`);
    }
    await view.press(keyNames(c.end));
    const state = await view.state();
    const endText = await view.page.$eval('#end-text', (e) => e.textContent);
    if (state.state !== 'ended' || state.exitStatus !== 0 || !endText.includes(BANNER)) {
      throw new Error(`after ${c.end.join(' ')}: state ${state.state}, status ${state.exitStatus}, ` +
        `end screen ${JSON.stringify(endText)}`);
    }
    if (view.errors.length > 0) {
      throw new Error(`errors on the console: ${view.errors.join('; ')}`);
    }
  } finally {
    await view.close();
  }
}

export function pageCases(file) {
  const all = readCases(file);
  return { run: all.filter((c) => pageCase(c.settings)), left: all.filter((c) => !pageCase(c.settings)) };
}

// A picture of the page for the README: the demo data set at shape 15, frame 2 with the
// on-screen keys shown, in headless chromium, after checking that the canvas holds exactly the
// in-memory screen after the same keys.
//   node tests/displays/web/screenshot.mjs SITE HOST OUT.png
import path from 'node:path';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { launch } from './lib/browsers.mjs';
import { expectedScreen, makeDataSets } from './lib/data_sets.mjs';
import { difference } from './lib/pictures.mjs';
import { startServer } from './lib/server.mjs';
import { ViewerPage } from './lib/viewer_page.mjs';

const [site, host, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: node tests/displays/web/screenshot.mjs SITE HOST OUT.png');
  process.exit(2);
}
const work = mkdtempSync(path.join(tmpdir(), 'morvel-shot-'));
makeDataSets(path.resolve(host), work);
const server = await startServer(site, work);
const { browser, close } = await launch('chromium');
const view = await ViewerPage.open(browser, server.url);
await view.page.setViewport({ width: 1100, height: 760 });
await view.load();
const names = ['1', '5', 'Return', 'plus', 'plus'];
await view.press(names);
await view.page.click('#keys-toggle');
await view.settled();
const differs = difference(expectedScreen(path.resolve(host), work, path.join(work, 'demo'), names), await view.canvas());
if (differs !== null) {
  console.error(`screenshot.mjs: the canvas is not the in-memory screen: ${differs}`);
  process.exit(1);
}
await view.page.screenshot({ path: out });
await close();
await server.close();
rmSync(work, { recursive: true, force: true });
console.log(`screenshot.mjs: ${out}`);

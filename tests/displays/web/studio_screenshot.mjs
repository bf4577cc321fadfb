// Pictures of the studio for the README, in headless chromium on the demo data set, each
// after checking that the panel's frame holds exactly what morvel-tool export writes for it:
//   OUT/studio.png        the gallery, the viewer at shape 4 frame 2 and the panel (zoom 3,
//                         onion skin of the previous frame, checkerboard, hot spot and box)
//   OUT/studio-phone.png  the same on a phone's screen, upright
//   node tests/displays/web/studio_screenshot.mjs SITE HOST OUT_DIR
import path from 'node:path';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { launch } from './lib/browsers.mjs';
import { makeDataSets } from './lib/data_sets.mjs';
import { difference } from './lib/pictures.mjs';
import { startServer } from './lib/server.mjs';
import { ViewerPage } from './lib/viewer_page.mjs';
import { canvasPixels, exported } from './studio_tests.mjs';

const [site, host, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: node tests/displays/web/studio_screenshot.mjs SITE HOST OUT_DIR');
  process.exit(2);
}
const work = mkdtempSync(path.join(tmpdir(), 'morvel-shot-'));
makeDataSets(path.resolve(host), work);
const server = await startServer(site, work);
const { browser, close } = await launch('chromium');
const env = { host: path.resolve(host), work };
const expected = exported(env, path.join(work, 'demo', 'shapes.vga'), { shape: 4, frame: 2, palette: ['palettes.flx', 0] });

for (const [name, viewport] of [['studio.png', { width: 1280, height: 760 }], ['studio-phone.png', { width: 390, height: 844 }]]) {
  const view = await ViewerPage.open(browser, server.url);
  await view.page.setViewport(viewport);
  await view.load();
  await view.press(['0', 'Return']);
  await view.page.select('#zoom', '3');
  await view.page.select('#background', 'checker');
  await view.page.click('#onion-prev');
  await view.page.evaluate(() => window.morvel.select(4, 2));
  await view.page.waitForFunction(() => window.morvel.module._morvel_viewer_state(0) === 4 &&
    window.morvel.module._morvel_viewer_state(1) === 2 && window.morvel.state === 'waiting', { timeout: 10000 });
  await view.page.waitForFunction(() => window.morvel.studio.gallery.firstScreen !== null, { timeout: 10000 });
  const differs = difference(expected, await canvasPixels(view, '#frame'));
  if (differs !== null) {
    console.error(`studio_screenshot.mjs: the panel's frame is not the exported one: ${differs}`);
    process.exit(1);
  }
  await view.page.screenshot({ path: path.join(out, name), fullPage: true });
  await view.close();
  console.log(`studio_screenshot.mjs: ${path.join(out, name)}`);
}
await close();
await server.close();
rmSync(work, { recursive: true, force: true });

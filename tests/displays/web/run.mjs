// The page's tests in one browser: node tests/displays/web/run.mjs BROWSER SUITE SITE HOST WORK
//   BROWSER  chromium or firefox
//   SUITE    cases (the key scripts of tests/displays/window/cases.txt), page (the page's own tests) or
//            studio (the gallery and the shape panel) or export (the studio's export by
//            morvel-tool's code in the page)
//   SITE     the built site (build-web/site); HOST the native build with morvel-memshot,
//            morvel-demo and morvel-window-fixtures; WORK a folder for data sets and failures
// Prints one line per test ("ok NAME" or "FAIL NAME: why") and exits 1 when any failed.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch } from './lib/browsers.mjs';
import { makeDataSets } from './lib/data_sets.mjs';
import { startServer } from './lib/server.mjs';
import { pageCases, runCase } from './cases.mjs';
import { PAGE_TESTS } from './page_tests.mjs';
import { EXPORT_TESTS } from './studio_export_tests.mjs';
import { STUDIO_TESTS } from './studio_tests.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [browserName, suite, site, host, work, only] = process.argv.slice(2);
if (!work || !['cases', 'page', 'studio', 'export'].includes(suite)) {
  console.error('usage: node run.mjs chromium|firefox cases|page|studio|export SITE HOST WORK [NAME_PART]');
  process.exit(2);
}

const workDir = path.resolve(work, `${browserName}-${suite}`);
makeDataSets(path.resolve(host), path.join(workDir, 'data'));
const server = await startServer(site, path.join(workDir, 'data'));
const { browser, downloads, close } = await launch(browserName);
const env = {
  url: server.url, host: path.resolve(host), work: path.join(workDir, 'data'),
  failures: path.resolve(work, 'failures'), browserName, browser, downloads, server,
};

let tests;
if (suite === 'cases') {
  const { run, left } = pageCases(path.join(here, '..', 'window', 'cases.txt'));
  console.log(`${run.length} key scripts; ${left.length} left to the window tests (window settings)`);
  tests = run.map((c) => ({ name: c.name, run: () => runCase(browser, env, c) }));
} else {
  tests = ({ page: PAGE_TESTS, studio: STUDIO_TESTS, export: EXPORT_TESTS }[suite]).map((t) => ({ name: t.name, run: () => t.run(env) }));
}
if (only) {
  tests = tests.filter((t) => t.name.includes(only));
}

let failed = 0;
for (const test of tests) {
  const started = Date.now();
  try {
    await test.run();
    console.log(`ok ${test.name} (${Date.now() - started} ms)`);
  } catch (error) {
    failed++;
    console.log(`FAIL ${test.name}: ${error && error.stack ? error.stack : error}`);
  }
}
await close();
await server.close();
console.log(`${browserName} ${suite}: ${tests.length - failed} passed, ${failed} failed`);
process.exit(failed > 0 || tests.length === 0 ? 1 : 0);

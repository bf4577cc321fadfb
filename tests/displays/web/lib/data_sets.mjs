// The tests' data sets, made by the project's own programs of the native build: the demo data
// set (morvel-demo), the window tests' fixture (morvel-window-fixtures) and the same without
// intropal.dat; each folder with the files.json the page reads. And the in-memory screen after
// a key script (morvel-memshot), the screen every page is compared with.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { readPpm } from './pictures.mjs';

// Writes DIR/files.json naming every file of DIR.
export function listFiles(dir) {
  const names = readdirSync(dir).filter((n) => n !== 'files.json');
  writeFileSync(path.join(dir, 'files.json'), JSON.stringify(names));
}

// Makes work/demo, work/fixture and work/nointro.
export function makeDataSets(host, work) {
  rmSync(work, { recursive: true, force: true });
  for (const name of ['demo', 'fixture', 'nointro']) {
    mkdirSync(path.join(work, name), { recursive: true });
  }
  execFileSync(path.join(host, 'morvel-demo'), [path.join(work, 'demo')]);
  execFileSync(path.join(host, 'morvel-window-fixtures'), [path.join(work, 'fixture')]);
  for (const name of ['shapes.vga', 'other.vga', 'palettes.flx']) {
    copyFileSync(path.join(work, 'fixture', name), path.join(work, 'nointro', name));
  }
  for (const name of ['demo', 'fixture', 'nointro']) {
    listFiles(path.join(work, name));
  }
}

// A data set of its own, work/NAME, holding files ({ name: Buffer }); listed for the page.
export function makeDataSet(work, name, files) {
  const dir = path.join(work, name);
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  for (const [file, bytes] of Object.entries(files)) {
    writeFileSync(path.join(dir, file), bytes);
  }
  listFiles(dir);
  return dir;
}

// The in-memory screen after the key names (and files:DIR words) with the viewer's
// arguments, run in a copy of the data set dir: { width, height, rgba }.
export function expectedScreen(host, work, dir, names, args = []) {
  const run = path.join(work, 'memshot-run');
  rmSync(run, { recursive: true, force: true });
  mkdirSync(run);
  for (const name of readdirSync(dir)) {
    copyFileSync(path.join(dir, name), path.join(run, name));
  }
  const out = path.join(work, 'expected.ppm');
  execFileSync(path.join(host, 'morvel-memshot'), [out, names.join(' '), ...args], { cwd: run });
  return readPpm(out);
}

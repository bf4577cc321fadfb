// What the web benchmarks share: order statistics of timings, their printed row, and sizes of
// files gzipped.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';

// Median, 90th percentile and maximum of values, and how many.
export function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), p90: at(0.9), max: sorted[sorted.length - 1], n: sorted.length };
}

// Every file under dir, its folders' too.
export function allFiles(dir) {
  return readdirSync(dir).flatMap((n) => {
    const p = path.join(dir, n);
    return statSync(p).isDirectory() ? allFiles(p) : [p];
  });
}

// The bytes of the files, each gzipped at level 9, in all.
export function gzipped(files) {
  return files.reduce((sum, f) => sum + gzipSync(readFileSync(f), { level: 9 }).length, 0);
}

// One row of order statistics: name, median, 90th percentile and maximum in unit, the count
// and the goal.
export function row(name, s, unit, goal) {
  const f = (v) => v.toFixed(1).padStart(8);
  console.log(`${name.padEnd(26)}${f(s.median)}${f(s.p90)}${f(s.max)} ${unit}  n=${s.n}  ${goal}`);
}

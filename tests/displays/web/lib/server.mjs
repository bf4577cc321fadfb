// A static web server on 127.0.0.1 for the tests: the site at /, the tests' data sets at
// /cases/. Only files inside those two folders are served.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.png': 'image/png',
};

// The file under root that urlPath names, or null when it would lie outside root.
function inside(root, urlPath) {
  const file = path.resolve(root, '.' + path.posix.normalize('/' + urlPath));
  return file === root || file.startsWith(root + path.sep) ? file : null;
}

// Starts the server; resolves to { url, close, requests } once it listens. requests counts
// what was asked for, so that a test can tell the page fetched nothing it shouldn't.
export async function startServer(siteDir, casesDir) {
  const site = path.resolve(siteDir);
  const cases = path.resolve(casesDir);
  const requests = [];
  const server = createServer(async (request, response) => {
    const urlPath = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    requests.push(urlPath);
    const file = urlPath.startsWith('/cases/')
      ? inside(cases, urlPath.slice('/cases'.length))
      : inside(site, urlPath === '/' ? '/index.html' : urlPath);
    try {
      if (file === null || !(await stat(file)).isFile()) {
        throw new Error('not a file');
      }
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      response.end(body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found');
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    requests,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

// A web server of the tests' own, for what python3's http.server cannot do:
// headers a host sends (a Content-Security-Policy), files that are missing,
// cut short or stall, and the page's own reports of its state (POSTed to
// /report by a page opened with ?report). On the loopback, on a port the
// system picks; stopped by stopAll() with everything else.
import {readFile} from 'node:fs/promises';
import {createServer} from 'node:http';
import {dirname, extname, join, normalize} from 'node:path';
import {fileURLToPath} from 'node:url';
import {onStop} from './lib.mjs';

const Types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm', '.png': 'image/png',
};

const Here = dirname(fileURLToPath(import.meta.url));

// Serves Folder. Headers go with every answer; Routes maps a path
// ('/gorvald.wasm') to function(request, response, bytes) that answers in
// its own way (bytes: the file's, or null). With Report the page gets
// report.js, which POSTs its state. Returns {url, reports, waitReport}.
export async function serveSite(folder, {headers = {}, routes = {}, report = false} = {}) {
  const reports = [];
  if (report) {
    const script = await readFile(join(Here, 'report.js'));
    const page = (request, response, bytes) => {
      const html = String(bytes).replace('<script src="gorvald-page.js">',
                                         '<script src="report.js"></script><script src="gorvald-page.js">');
      response.setHeader('Content-Type', Types['.html']);
      response.end(html);
    };
    routes = {'/': page, '/index.html': page, '/report.js': (request, response) => {
      response.setHeader('Content-Type', Types['.js']);
      response.end(script);
    }, ...routes};
  }
  let wake = () => {};
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    for (const [name, value] of Object.entries(headers)) response.setHeader(name, value);
    if (request.method === 'POST' && path === '/report') {
      let text = '';
      request.on('data', (chunk) => { text += chunk; });
      request.on('end', () => {
        try {
          reports.push({...JSON.parse(text), receivedAt: Date.now()});
        } catch (e) {
          reports.push({bad: text});
        }
        response.end();
        wake();
      });
      return;
    }
    const file = normalize(join(folder, path === '/' ? 'index.html' : path));
    let bytes = null;
    if (file.startsWith(normalize(folder))) {
      try {
        bytes = await readFile(file);
      } catch (e) {
        bytes = null;
      }
    }
    if (bytes) response.setHeader('Content-Type', Types[extname(file)] || 'application/octet-stream');
    response.setHeader('Cache-Control', 'no-store');
    if (routes[path]) return routes[path](request, response, bytes);
    if (!bytes) {
      response.statusCode = 404;
      return response.end('not found');
    }
    response.setHeader('Content-Length', bytes.length);
    response.end(bytes);
  });
  const sockets = new Set();
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  onStop(() => {
    for (const socket of sockets) socket.destroy(); // a stalled answer holds its socket open
    return new Promise((resolve) => server.close(resolve));
  });
  // The first report from Since on that Check accepts, within Seconds.
  const waitReport = (what, seconds, check, since = 0) => new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      wake = () => {};
      const last = reports.length ? JSON.stringify(reports[reports.length - 1]) : 'none';
      reject(new Error(`${what} not reported within ${seconds} s (last report: ${last})`));
    }, seconds * 1000);
    const look = () => {
      for (let i = since; i < reports.length; i++) {
        if (check(reports[i])) {
          clearTimeout(timer);
          wake = () => {};
          return resolve({report: reports[i], index: i});
        }
      }
    };
    wake = look;
    look();
  });
  return {url: `http://127.0.0.1:${server.address().port}/`, reports, waitReport};
}

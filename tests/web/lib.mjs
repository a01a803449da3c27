// Shared by the tests of the web build: a web server for a folder on the
// loopback, Debian's Chromium driven through puppeteer-core, bounded waits and
// the colour checks of the game's screens read straight from the page's
// canvas. Everything started here is stopped by stopAll(), also on failure.
import {mkdirSync} from 'node:fs';
import {readFile} from 'node:fs/promises';
import {createServer} from 'node:http';
import {extname, resolve, sep} from 'node:path';
import puppeteer from 'puppeteer-core';

const running = [];

export function fail(message) {
  throw new Error(message);
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Serves Folder at http://127.0.0.1:PORT/ on a port the system picks, from
// this process: the server listens before this returns, with no second
// program to start and no time limit a busy machine can overrun. Files only,
// no listings; the types the page needs (wasm must be application/wasm to
// compile as it streams).
const Types = {
  '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.json': 'application/json', '.png': 'image/png',
  '.data': 'application/octet-stream', '.css': 'text/css', '.txt': 'text/plain',
};
export async function serve(folder) {
  const root = resolve(folder);
  const server = createServer(async (request, response) => {
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    if (path.endsWith('/')) path += 'index.html';
    const file = resolve(root, '.' + path);
    if (file !== root && !file.startsWith(root + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, {'Content-Type': Types[extname(file)] || 'application/octet-stream',
                               'Content-Length': body.length, 'Cache-Control': 'no-store'});
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      response.writeHead(404).end();
    }
  });
  running.push(() => new Promise((done) => {
    server.closeAllConnections();
    server.close(done);
  }));
  await new Promise((done, reject) => {
    server.once('error', (error) => reject(new Error(`the web server did not start: ${error.message}`)));
    server.listen(0, '127.0.0.1', done);
  });
  return `http://127.0.0.1:${server.address().port}/`;
}

// Debian's Chromium, headless; it downloads nothing and reaches only the
// loopback.
export async function browser(extraArgs = []) {
  const instance = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run',
           // Anything but the loopback goes to a proxy that is not there.
           '--proxy-server=127.0.0.1:9', ...extraArgs],
    defaultViewport: {width: 1024, height: 768, deviceScaleFactor: 1},
  });
  running.push(() => instance.close());
  return instance;
}

// The site served, Chromium with sound allowed to start unasked, and a page
// whose script errors are collected: where most tests begin.
export async function soundPage(site) {
  const url = await serve(site);
  const chromium = await browser(['--autoplay-policy=no-user-gesture-required']);
  const page = await chromium.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  return {url, chromium, page, errors};
}

// Something more to stop with everything else (a server of the test's own).
export function onStop(stop) {
  running.push(stop);
}

export async function stopAll() {
  while (running.length) {
    try {
      await running.pop()();
    } catch (e) {
      // already gone
    }
  }
}

// Polls Check (an async function) until it returns something truthy, for up
// to Seconds; fails with What otherwise.
export async function waitFor(what, seconds, check) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const result = await check();
    if (result) return result;
    if (Date.now() > deadline) fail(`${what} not seen within ${seconds} s`);
    await sleep(50);
  }
}

export function outputFolder(path) {
  mkdirSync(path, {recursive: true});
  return path;
}

// In the page: counts of colours and the like over a canvas's pixels.
// Regions are [left, top, width, height] in the canvas's own pixels.
export async function measure(page, selector, probes) {
  return page.evaluate((selector, probes) => {
    const canvas = document.querySelector(selector);
    if (!canvas || !canvas.width || !canvas.height) return null;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const result = {width: canvas.width, height: canvas.height};
    for (const [name, probe] of Object.entries(probes)) {
      const [l, t, w, h] = probe.region || [0, 0, canvas.width, canvas.height];
      let count = 0, lit = 0, minX = Infinity, maxX = -1, minY = Infinity, maxY = -1;
      for (let y = t; y < t + h; y++) {
        for (let x = l; x < l + w; x++) {
          const i = (y * canvas.width + x) * 4;
          if (data[i] || data[i + 1] || data[i + 2]) lit++;
          if (probe.colour && data[i] === probe.colour[0] && data[i + 1] === probe.colour[1] &&
              data[i + 2] === probe.colour[2]) {
            count++;
            minX = Math.min(minX, x);
            maxX = Math.max(maxX, x);
            minY = Math.min(minY, y);
            maxY = Math.max(maxY, y);
          }
        }
      }
      // x and y: the centre of the box around every pixel of the colour.
      result[name] = {count, lit, x: count ? (minX + maxX + 1) / 2 : null,
                      y: count ? (minY + maxY + 1) / 2 : null};
    }
    return result;
  }, selector, probes);
}

// The game's screens as their colours show them (red, green, blue).
export const Colours = {
  title: [255, 90, 70],      // "GORVALD"
  prompt: [255, 255, 255],   // "PRESS ENTER OR SPACE", which blinks
  intro: [110, 235, 255],    // "HOW HIGH CAN YOU GET"
  girder: [255, 85, 95],     // the core of every 25 M girder
  face: [255, 200, 150],     // the player's face
  splashTitle: [90, 245, 255],
};

export const Screens = {
  title: {title: {colour: Colours.title, region: [362, 205, 300, 70]},
          prompt: {colour: Colours.prompt, region: [292, 422, 440, 45]}},
  intro: {intro: {colour: Colours.intro, region: [282, 302, 460, 50]},
          title: {colour: Colours.title, region: [362, 205, 300, 70]}},
  play: {girder: {colour: Colours.girder, region: [0, 90, 1024, 700]},
         face: {colour: Colours.face}},
};

export const isTitle = (m) => m && m.title.count > 300 && m.prompt.count > 100;
export const isIntro = (m) => m && m.intro.count > 300 && m.title.count === 0;
export const isPlay = (m) => m && m.girder.count > 3000 && m.face.count > 0;

// Runs Body and stops everything, printing PASS or the failure. A watchdog
// ends a run that hangs, well inside CTest's own limit, so that no browser or
// server outlives it; so do SIGINT and SIGTERM.
export async function run(body, limitSeconds = 180) {
  const stop = async (why) => {
    console.error(`FAIL: ${why}`);
    await stopAll();
    process.exit(1);
  };
  const watchdog = setTimeout(() => stop(`still running after ${limitSeconds} s`), limitSeconds * 1000);
  process.once('SIGINT', () => stop('interrupted'));
  process.once('SIGTERM', () => stop('terminated'));
  try {
    await body();
    console.log('PASS');
  } catch (error) {
    console.error('FAIL:', error.message);
    process.exitCode = 1;
  } finally {
    clearTimeout(watchdog);
    await stopAll();
  }
}

// The page while its program loads, from a host that fails it: the game's
// files missing, cut short or not what they should be each give one line
// that says the files could not be loaded (or are damaged) and to reload,
// never blaming the browser; a download that stalls shows "loading" from the
// first moment, then a line saying it has stalled, and the game still starts
// once the rest comes.
//   node loading.test.mjs SITE_FOLDER
import {browser, fail, run, waitFor} from './lib.mjs';
import {serveSite} from './site.mjs';

const [site] = process.argv.slice(2);

const notFound = (request, response) => {
  response.statusCode = 404;
  response.end('not found');
};
// The length of the whole file, then half of it, then the connection drops.
const brokenOff = (request, response, bytes) => {
  response.setHeader('Content-Length', bytes.length);
  response.write(bytes.subarray(0, bytes.length >> 1), () => response.destroy());
};
// Half the file, ended as if it were all (no length given).
const halfOnly = (request, response, bytes) => response.end(bytes.subarray(0, bytes.length >> 1));
const notTheFile = (request, response) => response.end('<!doctype html><p>Welcome to our site</p>');

const Faults = [
  {what: 'gorvald.wasm missing', routes: {'/gorvald.wasm': notFound}, says: /could not be loaded.*gorvald\.wasm.*404/s},
  {what: 'gorvald.wasm cut short', routes: {'/gorvald.wasm': brokenOff}, says: /could not be loaded.*gorvald\.wasm.*broke off/s},
  {what: 'gorvald.wasm half sent as whole', routes: {'/gorvald.wasm': halfOnly}, says: /damaged.*gorvald\.wasm/s},
  {what: 'gorvald.wasm a page of text', routes: {'/gorvald.wasm': notTheFile}, says: /damaged.*gorvald\.wasm/s},
  {what: 'gorvald.js missing', routes: {'/gorvald.js': notFound}, says: /could not be loaded.*gorvald\.js/s},
  {what: 'gorvald.js a page of text', routes: {'/gorvald.js': notTheFile}, says: /damaged.*gorvald\.js/s},
];

const said = (page) => page.evaluate(() => {
  const m = document.getElementById('message');
  return getComputedStyle(m).display === 'flex' ? m.innerText : null;
});

run(async () => {
  const chromium = await browser(['--autoplay-policy=no-user-gesture-required']);
  for (const fault of Faults) {
    const {url} = await serveSite(site, {routes: fault.routes});
    const page = await chromium.newPage();
    await page.goto(url);
    await waitFor(`the page giving up (${fault.what})`, 30,
                  () => page.evaluate(() => document.body.dataset.state === 'failed'));
    const text = await said(page);
    console.log(`${fault.what}: "${text}"`);
    if (!text || !fault.says.test(text)) fail(`with ${fault.what} the page says "${text}"`);
    if (!/reload/i.test(text)) fail(`with ${fault.what} the page does not say to reload`);
    if (/browser/i.test(text)) fail(`with ${fault.what} the page blames the browser`);
    await page.close();
  }

  // A stall: the first 64 kB, then nothing until the test lets the rest go.
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  const stalling = async (request, response, bytes) => {
    response.setHeader('Content-Length', bytes.length);
    response.write(bytes.subarray(0, 65536));
    await released;
    response.end(bytes.subarray(65536));
  };
  const {url} = await serveSite(site, {routes: {'/gorvald.wasm': stalling}});
  const page = await chromium.newPage();
  // What the page shows once its markup is read, before any of the game's
  // program has come.
  await page.evaluateOnNewDocument(() => {
    document.addEventListener('readystatechange', () => {
      if (window.firstSeen) return;
      const l = document.getElementById('loading');
      window.firstSeen = l ? {shown: getComputedStyle(l).display !== 'none' && l.offsetHeight > 0,
                              text: l.innerText} : {shown: false};
    });
  });
  await page.goto(url, {waitUntil: 'domcontentloaded'});
  const first = await waitFor('the first look at the page', 10, () => page.evaluate(() => window.firstSeen));
  if (!first.shown || !/loading/i.test(first.text)) fail(`the page first shows ${JSON.stringify(first)}`);
  const loading = () => page.evaluate(() => {
    const l = document.getElementById('loading');
    return getComputedStyle(l).display !== 'none' && l.innerText;
  });
  const partway = await waitFor('the share loaded', 10, async () => {
    const t = await loading();
    return t && /\d+ %/.test(t) && t;
  });
  console.log(`while loading the page says "${partway}"`);
  const stalled = await waitFor('a line saying the download has stalled', 30, async () => {
    const t = await loading();
    return t && /stalled/.test(t) && t;
  });
  console.log(`stalled, the page says "${stalled.replace(/\n/g, ' / ')}"`);
  if (await page.evaluate(() => document.body.dataset.state) !== 'loading') fail('a stall ended the loading');
  release();
  await waitFor('the game after the download went on', 30, () =>
    page.evaluate(() => document.body.dataset.state === 'running' &&
                        document.querySelectorAll('canvas.gorvald-window').length > 0));
  const after = await page.evaluate(() => getComputedStyle(document.getElementById('loading')).display);
  if (after !== 'none') fail('the loading words stay over the game');
});

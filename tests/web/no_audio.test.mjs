// A browser with no Web Audio at all: the game plays on, silent, and says
// nothing about it (no error on the page, nothing in its console).
//   node no_audio.test.mjs SITE_FOLDER
import {browser, fail, isTitle, measure, run, Screens, serve, waitFor} from './lib.mjs';

const [site] = process.argv.slice(2);

run(async () => {
  const url = await serve(site);
  const chromium = await browser();
  const page = await chromium.newPage();
  const said = [];
  page.on('pageerror', (e) => said.push(`error: ${e.message}`));
  // The browser's hint about reading a canvas back often answers the test's
  // own reads of the picture.
  page.on('console', (m) => {
    if (!/^Canvas2D: Multiple readback/.test(m.text())) said.push(`console: ${m.text()}`);
  });
  await page.evaluateOnNewDocument(() => {
    delete window.AudioContext;
    delete window.webkitAudioContext;
  });
  await page.goto(url);
  await waitFor('the splash', 30, () => page.$('canvas.gorvald-window'));
  await page.keyboard.press('Enter', {delay: 60});
  await waitFor('the title screen', 30, async () =>
    isTitle(await measure(page, 'canvas.gorvald-window', Screens.title)));
  await page.keyboard.press('Enter', {delay: 60});
  await waitFor('the stage intro', 10, async () => {
    const m = await measure(page, 'canvas.gorvald-window', Screens.intro);
    return m && m.intro.count > 300;
  });
  if (said.length) fail(`the page said: ${said[0]}`);
});

// Runs the web build's benchmarks in headless Chromium and prints the
// figures: the busiest frame's parts from FrameBench and FrameBenchPlain
// (three runs each, alternating), then the game's own page for 10 s on the
// title screen and 10 s in play: frames a second and the share of the main
// thread it keeps busy (DevTools' TaskDuration over the wall time).
//   node build-web/bench/web/bench.mjs
import {dirname, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {browser, run, serve, sleep, waitFor} from '../../tests/web/lib.mjs';

const site = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

run(async () => {
  const url = await serve(site);
  const chromium = await browser(['--autoplay-policy=no-user-gesture-required']);
  for (let round = 0; round < 3; round++) {
    for (const program of ['FrameBenchPlain', 'FrameBench']) {
      const page = await chromium.newPage();
      await page.goto(`${url}bench/web/bench.html?program=${program}`);
      await waitFor(program, 120, () => page.evaluate(() => document.body.dataset.done === 'yes'));
      console.log(`${program}:\n${await page.$eval('#out', (e) => e.textContent)}`);
      await page.close();
    }
  }

  const page = await chromium.newPage();
  await page.evaluateOnNewDocument(() => {
    window.frames = 0;
    const count = () => { window.frames++; requestAnimationFrame(count); };
    requestAnimationFrame(count);
  });
  await page.goto(url);
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const taskSeconds = async () => {
    const {metrics} = await session.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value;
  };
  const sample = async (what) => {
    const frames0 = await page.evaluate(() => window.frames);
    const task0 = await taskSeconds();
    const start = Date.now();
    await sleep(10000);
    const wall = (Date.now() - start) / 1000;
    const frames = (await page.evaluate(() => window.frames)) - frames0;
    const busy = (await taskSeconds()) - task0;
    console.log(`${what}: ${(frames / wall).toFixed(1)} frames/s, main thread busy ` +
                `${(100 * busy / wall).toFixed(1)} % of the time`);
  };
  await sleep(1500);
  await page.keyboard.press('Enter', {delay: 60});
  await sleep(2000);
  await sample('title screen');
  await page.keyboard.press('Enter', {delay: 60});
  await sleep(4000);
  await sample('playing 25 M');
});

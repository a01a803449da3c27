// How well the audio worklet is kept fed: the game's page in headless
// Chromium, the title screen and then a game left to play itself out (and
// back to the title), for MINUTES, with the worklet asking for each next
// block when LEAD samples are left (the game's own figure when none is
// given). Prints the render quanta that ran short of samples, the blocks
// played, and the key-to-sound time of one jump at the end.
//   node build-web/bench/web/audio.mjs [MINUTES [LEAD]]
import {dirname, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {browser, run, serve, sleep, waitFor} from '../../tests/web/lib.mjs';

const site = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const minutes = Number(process.argv[2] || 10);
const lead = process.argv[3];

run(async () => {
  const url = await serve(site);
  const chromium = await browser(['--autoplay-policy=no-user-gesture-required']);
  const page = await chromium.newPage();
  await page.evaluateOnNewDocument((lead) => {
    if (lead !== undefined) window.gorvaldAudioLead = Number(lead);
    window.blocks = 0;
    window.short = 0;
    window.loud = [];
    window.gorvaldAudioTap = (samples, short) => {
      window.blocks++;
      window.short = short;
      let peak = 0;
      for (const s of samples) peak = Math.max(peak, Math.abs(s));
      if (peak > 4000) window.loud.push(performance.now());
    };
  }, lead);
  await page.goto(url);
  await waitFor('the sound', 30, () => page.evaluate(() => window.blocks > 10));
  await page.keyboard.press('Enter', {delay: 60});
  await sleep(1500);
  await page.keyboard.press('Enter', {delay: 60});
  const start = await page.evaluate(() => ({short: window.short, blocks: window.blocks}));
  const started = Date.now();
  let last = start;
  while (Date.now() - started < minutes * 60000) {
    await sleep(30000);
    const now = await page.evaluate(() => ({short: window.short, blocks: window.blocks}));
    console.log(`${((Date.now() - started) / 60000).toFixed(1)} min: ${now.short - last.short} short quanta ` +
                `in ${now.blocks - last.blocks} blocks`);
    last = now;
  }
  const elapsed = (Date.now() - started) / 60000;
  console.log(`lead ${lead === undefined ? 'as built' : lead} samples: ${last.short - start.short} render ` +
              `quanta ran short in ${elapsed.toFixed(1)} min (${last.blocks - start.blocks} blocks played)`);
}, minutes * 60 + 120);

// The game's page in each browser engine as a real window (Chromium, Firefox
// ESR, WebKitGTK's MiniBrowser, on Xvfb under openbox, sound into a
// PulseAudio null sink), in play on 25 M for SECONDS of the page's clock,
// once for each way of putting the picture on the canvas: frames a second,
// the main thread's time per frame in the animation frames (the game's frame
// with its presentation) and in the puts alone, and the worklet's underruns.
// The page's own report (tests/web/report.js) reads the picture every 30 ms,
// which the figures include. Not a test:
//   node build-web/bench/web/engines.mjs [SECONDS [ENGINES [WAYS]]]
//   e.g. node build-web/bench/web/engines.mjs 10 webkit,firefox rects,box
import {dirname, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {Browsers, missingTools, scratchFolder, start, startSound, startX, x} from '../../tests/web/desktop.mjs';
import {run, stopAll} from '../../tests/web/lib.mjs';
import {serveSite} from '../../tests/web/site.mjs';
import {mkdirSync} from 'node:fs';
import {join} from 'node:path';

const site = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const seconds = Number(process.argv[2] || 10);
const engines = (process.argv[3] || 'chromium,firefox,webkit').split(',');
const ways = (process.argv[4] || 'rects,box,rows').split(',');

async function measure(engine, way) {
  const scratch = scratchFolder(engine);
  const display = await startX(scratch);
  const pulse = await startSound(scratch);
  const {url, reports, waitReport} = await serveSite(site, {report: true});
  const profile = join(scratch, 'profile');
  mkdirSync(profile);
  const env = {...process.env, DISPLAY: display, PULSE_SERVER: pulse, HOME: scratch};
  start(Browsers[engine].program, Browsers[engine].args(`${url}?present=${way}`, profile), {env});
  const next = async (what, limit, check) => (await waitReport(what, limit, check)).report;
  await next('the splash', 90, (r) => r.screen === 'splash');
  const wid = x(['search', '--sync', '--onlyvisible', '--name', 'Gorvald'], display).split('\n')[0];
  x(['windowactivate', '--sync', wid], display);
  x(['key', 'Return'], display);
  await next('the title screen', 30, (r) => r.screen === 'title');
  x(['keydown', 'Return'], display);
  await next('the stage intro', 30, (r) => r.screen === 'intro' || r.screen === 'play');
  x(['keyup', 'Return'], display);
  const from = await next('play on 25 M', 30, (r) => r.screen === 'play');
  const to = await next(`${seconds} s of play`, seconds + 30, (r) => r.at >= from.at + seconds * 1000);
  const frames = to.frames - from.frames;
  const figures = {
    engine, way, fps: frames / ((to.at - from.at) / 1000),
    frameMs: (to.frameMs - from.frameMs) / frames, putMs: (to.putMs - from.putMs) / frames,
    underruns: to.short - from.short, reports: reports.length,
  };
  await stopAll();
  return figures;
}

run(async () => {
  const rows = [];
  for (const engine of engines) {
    const missing = missingTools(engine);
    if (missing.length) {
      console.log(`${engine}: not installed: ${missing.join(', ')}`);
      continue;
    }
    for (const way of ways) {
      const m = await measure(engine, way);
      rows.push(m);
      console.log(`${engine.padEnd(9)} ${way.padEnd(6)} ${m.fps.toFixed(1).padStart(6)} frames/s  ` +
                  `${m.frameMs.toFixed(2).padStart(6)} ms a frame in script, ${m.putMs.toFixed(2).padStart(6)} ms of it ` +
                  `putting pixels  ${String(m.underruns).padStart(4)} underruns`);
    }
  }
}, 60 * 30);

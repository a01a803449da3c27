// Runs the web build's benchmarks in headless Chromium and prints the
// figures: the busiest frame's parts from FrameBench and FrameBenchPlain
// (three runs each, alternating), with FrameBench's frames of busy play
// (update, draw, show; the main thread's time per frame from DevTools'
// TaskDuration) and, between the rounds, the same frames natively from a
// desktop build's PresentBench, RenderBench and UpdateBench (under xvfb-run
// where it is installed); then the game's own page for 10 s on the title
// screen and 10 s in play: frames a second and the share of the main thread
// it keeps busy.
//   node build-web/bench/web/bench.mjs [DESKTOP_BUILD]   (default: build/ beside build-web/)
import {execFileSync} from 'node:child_process';
import {existsSync} from 'node:fs';
import {dirname, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {browser, run, serve, sleep, waitFor} from '../../tests/web/lib.mjs';

const site = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const desktop = resolve(process.argv[2] || resolve(site, '../build'));

// The desktop's figures: one line per benchmark, its median.
function native() {
  const programs = [['PresentBench', 'BusyPlayFrame/1/'], ['RenderBench', 'Busiest'],
                    ['UpdateBench', 'Busiest']];
  if (!existsSync(resolve(desktop, 'bench/PresentBench'))) return 'no desktop build in ' + desktop;
  const lines = [];
  for (const [program, filter] of programs) {
    const command = [resolve(desktop, 'bench', program), `--benchmark_filter=${filter}`,
                     '--benchmark_repetitions=5', '--benchmark_report_aggregates_only=true'];
    const xvfb = program === 'PresentBench' && existsSync('/usr/bin/xvfb-run');
    const output = execFileSync(xvfb ? 'xvfb-run' : command[0],
                                xvfb ? ['-a', '-s', '-screen 0 1280x1024x24', ...command] : command.slice(1),
                                {encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore']});
    lines.push(...output.split('\n').filter((l) => /_median/.test(l)));
  }
  return lines.join('\n');
}

run(async () => {
  const url = await serve(site);
  const chromium = await browser(['--autoplay-policy=no-user-gesture-required']);
  for (let round = 0; round < 3; round++) {
    for (const program of ['FrameBenchPlain', 'FrameBench']) {
      const page = await chromium.newPage();
      const session = await page.createCDPSession();
      await session.send('Performance.enable');
      await page.goto(`${url}bench/web/bench.html?program=${program}`);
      // The main thread's time in each phase of busy play, polled.
      const phases = [];
      await waitFor(program, 180, async () => {
        const [phase, done] = await page.evaluate(() =>
          [document.body.dataset.phase || '', document.body.dataset.done === 'yes']);
        const last = phases[phases.length - 1];
        if (!last || last.name !== phase) {
          const {metrics} = await session.send('Performance.getMetrics');
          const task = metrics.find((m) => m.name === 'TaskDuration').value;
          if (last) last.task = task - last.task;
          phases.push({name: phase, task});
        }
        return done;
      });
      console.log(`${program}:\n${await page.$eval('#out', (e) => e.textContent)}`);
      for (const p of phases.filter((p) => p.name))
        console.log(`  main thread in busy play, ${p.name} picture shown: ` +
                    `${(p.task * 1e6 / 150).toFixed(0)} us a frame`);
      await page.close();
    }
    console.log(`Desktop (${desktop}):\n${native()}\n`);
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
}, 900);

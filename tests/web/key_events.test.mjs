// The page's key events as the program takes them: Alt+Enter typed and let
// go between two frames still asks for fullscreen, once, and does not start
// a game (the Alt held at Enter's press is latched with it); a flood of key
// events between two frames leaves the page's memory as it was and the game
// answering the next key at once, as the window's queue keeps 64 and drops
// the newest beyond.
//   node key_events.test.mjs SITE_FOLDER
import {Screens, fail, isIntro, isTitle, measure, run, soundPage, waitFor} from './lib.mjs';

const [site] = process.argv.slice(2);
const Game = 'canvas.gorvald-window';
// The flood: more than a second of the fastest typing there is, many times over.
const FloodEvents = 200000;
// What the flood may leave behind in the page's script heap once collected:
// a queue of that many events would hold several MB.
const HeapGrowthBound = 1 << 20;

run(async () => {
  const {url, page, errors} = await soundPage(site);
  await page.evaluateOnNewDocument(() => {
    // The headless browser would refuse a fullscreen not asked for by a
    // gesture: each ask is counted and answered yes, as a player's would be.
    window.fullscreenAsks = 0;
    Element.prototype.requestFullscreen = function() {
      window.fullscreenAsks++;
      return Promise.resolve();
    };
    window.presents = 0;
    window.gorvaldPresentTap = () => { window.presents++; };
  });
  await page.goto(url);
  const screen = (probes) => measure(page, Game, probes);
  // Frames shown from now on: Count of them presented.
  const frames = async (what, count) => {
    const from = await page.evaluate(() => window.presents);
    await waitFor(what, 10, () => page.evaluate((n) => window.presents >= n, from + count));
  };

  await waitFor('the splash', 30, () => page.evaluate(() => window.presents > 0));
  await page.keyboard.press('Enter', {delay: 60});
  await waitFor('the title screen', 30, async () => isTitle(await screen(Screens.title)));

  // Alt+Enter, pressed and let go within one task of the page: no frame
  // runs before the keys are up again.
  await page.evaluate(() => {
    const key = (type, key, altKey) =>
      window.dispatchEvent(new KeyboardEvent(type, {key, code: key === 'Alt' ? 'AltLeft' : key, altKey}));
    key('keydown', 'Alt', true);
    key('keydown', 'Enter', true);
    key('keyup', 'Enter', true);
    key('keyup', 'Alt', false);
  });
  await waitFor('fullscreen asked for after Alt+Enter', 10,
                () => page.evaluate(() => window.fullscreenAsks > 0));
  await frames('frames after Alt+Enter', 30);
  const asks = await page.evaluate(() => window.fullscreenAsks);
  if (asks !== 1) fail(`Alt+Enter asked for fullscreen ${asks} times`);
  // Still the title (its prompt blinks; its name goes with the intro).
  const still = await screen(Screens.intro);
  if (isIntro(still) || still.title.count < 300) fail('Alt+Enter started a game');

  // The flood, all of it between two frames: keys the title screen ignores,
  // never one key twice running, so that no press merges with the last.
  const session = await page.createCDPSession();
  const heap = async () => {
    await session.send('HeapProfiler.collectGarbage');
    return (await session.send('Runtime.getHeapUsage')).usedSize;
  };
  const before = await heap();
  const started = await page.evaluate((count) => {
    const keys = ['q', 'x', 'z', '1', '2', 'Tab', 'F2', 'F3'];
    const at = performance.now();
    for (let i = 0; i < count; i++) {
      const key = keys[i % keys.length];
      window.dispatchEvent(new KeyboardEvent('keydown', {key, code: ''}));
      window.dispatchEvent(new KeyboardEvent('keyup', {key, code: ''}));
    }
    return performance.now() - at;
  }, FloodEvents);
  const after = await heap();
  console.log(`${FloodEvents} key presses in ${started.toFixed(0)} ms; script heap ` +
              `${(before / 1024).toFixed(0)} kB before, ${(after / 1024).toFixed(0)} kB after`);
  if (after - before > HeapGrowthBound)
    fail(`the flood left ${((after - before) / 1024).toFixed(0)} kB behind in the page`);
  await frames('frames after the flood', 2);
  // The next key is the game's at once: Enter starts a game from the title.
  await page.keyboard.press('Enter', {delay: 60});
  await waitFor('the stage intro after Enter, the flood just over', 2,
                async () => isIntro(await screen(Screens.intro)));
  if (errors.length) fail(`the page threw: ${errors.join('; ')}`);
});

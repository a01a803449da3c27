// The game's page in headless Chromium, seen and heard as a player would: the
// splash over the middle of the page, the title screen (silent), Enter for the
// intro and play on 25 M, a held Right walking the player at about 135 px a
// second (the canvas then holding the very picture drawn, though only the
// bands that changed are put), nothing moving while the page has no focus, a
// jump that rises and is heard, a resize letterboxed at once, and Escape
// ending the game: the canvases and the sound go, the page says so and can
// start it again.
//   node play.test.mjs SITE_FOLDER SCREENSHOT_FOLDER
import {Screens, fail, isIntro, isPlay, isTitle, measure, outputFolder, run, sleep, soundPage, waitFor} from './lib.mjs';

const [site, out] = process.argv.slice(2);
const shots = outputFolder(out || '/tmp/gorvald-web-play');

const Splash = 'canvas.gorvald-window:only-of-type';
const Game = 'canvas.gorvald-window';

run(async () => {
  const {url, page, errors} = await soundPage(site);
  // Every block of sound the worklet has played, as it hands it back.
  await page.evaluateOnNewDocument(() => {
    window.heard = [];
    window.gorvaldAudioTap = (samples) => {
      let peak = 0;
      for (const s of samples) peak = Math.max(peak, Math.abs(s));
      window.heard.push({at: performance.now(), peak, samples: peak ? Array.from(samples) : null});
    };
  });
  await page.goto(url);
  const shot = (name) => page.screenshot({path: `${shots}/${name}.png`});
  const screen = (probes) => measure(page, Game, probes);

  // The splash: 960 x 540 over the middle, its picture and its title line.
  const splash = await waitFor('the splash', 30, async () => {
    const m = await measure(page, Splash, {
      picture: {region: [0, 0, 960, 480]},
      title: {colour: [90, 245, 255], region: [20, 489, 920, 36]},
    });
    return m && m.width === 960 && m.height === 540 && m.picture.lit > 20000 &&
           m.title.count > 50 && m;
  });
  if (Math.abs(splash.title.x - 480) > 4) fail(`the splash title is not centred (x ${splash.title.x})`);
  const box = await page.$eval(Splash, (c) => c.getBoundingClientRect().toJSON());
  if (box.left !== 32 || box.top !== 114) fail(`the splash is not in the middle: ${JSON.stringify(box)}`);
  await shot('splash');

  // Enter closes it; the same press does not start a game.
  await page.keyboard.press('Enter', {delay: 60});
  const title = await waitFor('the title screen', 30, async () => {
    const count = await page.$$eval(Game, (all) => all.length);
    const m = count === 1 ? await screen(Screens.title) : null;
    return isTitle(m) && m;
  });
  if (title.width !== 1024 || title.height !== 768) fail(`the game canvas is ${title.width} x ${title.height}`);
  await sleep(700);
  if (!isTitle(await screen(Screens.title))) fail('the key that closed the splash started a game');
  await shot('title');

  // The title screen is silent, and the sound is running: a block each 23 ms.
  const titleSound = await page.evaluate(() => window.heard.map((b) => b.peak));
  if (titleSound.length < 10) fail(`only ${titleSound.length} blocks of sound played on the title screen`);
  if (titleSound.some((peak) => peak !== 0)) fail('the title screen is not silent');

  // Our keys do not reach the page's own handling (scrolling and the like).
  await page.evaluate(() => {
    window.prevented = {};
    window.addEventListener('keydown', (e) => { window.prevented[e.key] = e.defaultPrevented; });
  });

  await page.keyboard.press('Enter', {delay: 60});
  await waitFor('the stage intro', 10, async () => isIntro(await screen(Screens.intro)));
  await shot('intro');
  const play = await waitFor('play on 25 M', 15, async () => {
    const m = await screen(Screens.play);
    return isPlay(m) && m;
  });
  await shot('play');

  // A held Right: about 135 px a second.
  const faceAt = async () => {
    const m = await screen({face: Screens.play.face});
    const at = await page.evaluate(() => performance.now());
    return {x: m.face.x, y: m.face.y, at};
  };
  await page.keyboard.down('ArrowRight');
  const from = await faceAt();
  await sleep(1000);
  const to = await faceAt();
  await page.keyboard.up('ArrowRight');
  const speed = (to.x - from.x) / ((to.at - from.at) / 1000);
  console.log(`walked from x ${from.x.toFixed(1)} to ${to.x.toFixed(1)}: ${speed.toFixed(1)} px/s`);
  if (!(speed > 115 && speed < 155)) fail(`the player walks at ${speed.toFixed(1)} px/s, not about 135`);
  await shot('walked');
  // The canvas holds the whole picture after the bands that changed were
  // put: compared pixel for pixel with the program's own, as it is shown.
  const mismatch = await page.evaluate(() => new Promise((resolve) => {
    window.gorvaldPresentTap = (canvas, image) => {
      window.gorvaldPresentTap = null;
      const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let differ = 0;
      for (let i = 0; i < shown.length; i++) differ += shown[i] !== image.data[i] ? 1 : 0;
      resolve(differ);
    };
  }));
  if (mismatch) fail(`the canvas differs from the picture in ${mismatch} bytes after play`);
  const prevented = await page.evaluate(() => window.prevented);
  if (!prevented.ArrowRight) fail('the page still handles ArrowRight itself');

  // Without focus the keys read as up: nothing moves.
  await sleep(300);
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  const still = await faceAt();
  await page.keyboard.down('ArrowRight');
  await sleep(400);
  await page.keyboard.up('ArrowRight');
  const after = await faceAt();
  if (Math.abs(after.x - still.x) > 1) fail(`the player moved ${after.x - still.x} px without focus`);
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));

  // A jump rises, and is heard: the jump's rising sweep starts near 310 Hz.
  await sleep(300); // the last step's sound has died away
  const ground = await faceAt();
  const blocksBefore = await page.evaluate(() => window.heard.length);
  await page.evaluate(() => window.addEventListener('keydown', (e) => {
    if (e.key === ' ') window.spaceAt = performance.now();
  }, {once: true}));
  await page.keyboard.press('Space', {delay: 80});
  let highest = ground.y;
  const jumpStart = Date.now();
  while (Date.now() - jumpStart < 600) {
    highest = Math.min(highest, (await faceAt()).y);
    await sleep(20);
  }
  if (!(ground.y - highest > 30)) fail(`the jump rose only ${ground.y - highest} px`);
  const jump = await waitFor('the jump\'s sound', 5, () => page.evaluate((from) => {
    // The jump starts at 0.85 x 0.25 of full scale (5950) and fades.
    const blocks = window.heard.slice(from);
    const first = blocks.findIndex((b) => b.peak > 4000);
    const sweep = first < 0 ? [] : blocks.slice(first, first + 4);
    return sweep.length === 4 && sweep.every((b) => b.samples) && sweep.flatMap((b) => b.samples);
  }, blocksBefore));
  const [heardAt, pressedAt] = await page.evaluate((from) =>
    [window.heard.slice(from).find((b) => b.peak > 4000).at, window.spaceAt], blocksBefore);
  // A block comes back once played: its sound began a block (23 ms) earlier.
  console.log(`the jump began playing about ${(heardAt - 23.2 - pressedAt).toFixed(0)} ms after the key went down`);
  let crossings = 0;
  for (let i = 1; i < jump.length; i++) if ((jump[i - 1] < 0) !== (jump[i] < 0)) crossings++;
  const pitch = crossings / 2 / (jump.length / 22050);
  console.log(`jump heard: ${Math.max(...jump.map(Math.abs))} peak, about ${pitch.toFixed(0)} Hz`);
  if (!(pitch > 280 && pitch < 480)) fail(`the jump sounds at ${pitch.toFixed(0)} Hz`);
  if (!(await page.evaluate(() => window.prevented[' ']))) fail('the page still handles Space itself');

  // A larger page, and one of twice the pixel density: the picture in the
  // letterbox rectangle of the page's device pixels, the bars black.
  for (const [width, height, scale, expected] of [[1280, 1024, 1, [0, 32, 1280, 992]],
                                                  [1000, 768, 2, [0, 18, 2000, 1518]]]) {
    await page.setViewport({width, height, deviceScaleFactor: scale});
    const placed = await waitFor(`the picture placed in a ${width} x ${height} page`, 5, () =>
      page.$eval(Game, (c, scale) => {
        const r = c.getBoundingClientRect();
        return [r.left, r.top, r.right, r.bottom].map((v) => Math.round(v * scale));
      }, scale).then((rect) => rect.join() === expected.join() && rect));
    const name = `letterbox-${width}x${height}@${scale}`;
    await shot(name);
    const picture = await page.screenshot({encoding: 'base64'});
    const seen = await page.evaluate(async (png, top) => {
      const image = await createImageBitmap(await (await fetch(`data:image/png;base64,${png}`)).blob());
      const c = new OffscreenCanvas(image.width, image.height);
      const ctx = c.getContext('2d');
      ctx.drawImage(image, 0, 0);
      const bar = ctx.getImageData(0, 0, image.width, top).data;
      let lit = 0;
      for (let i = 0; i < bar.length; i += 4) lit += bar[i] || bar[i + 1] || bar[i + 2] ? 1 : 0;
      const inside = ctx.getImageData(0, top, image.width, image.height - 2 * top).data;
      let girder = 0;
      for (let i = 0; i < inside.length; i += 4)
        girder += inside[i] === 255 && inside[i + 1] === 85 && inside[i + 2] === 95 ? 1 : 0;
      return {size: [image.width, image.height], lit, girder};
    }, picture, expected[1]);
    console.log(`${name}: picture at ${placed.join(', ')}, ${seen.size.join(' x ')} screenshot`);
    if (seen.lit) fail(`the bar above the picture in ${name} is not black`);
    if (seen.girder < 3000) fail(`the girders are missing from ${name}`);
  }
  await page.setViewport({width: 1024, height: 768, deviceScaleFactor: 1});

  // Escape ends the game: the canvases go, the sound stops, the page says so.
  await page.keyboard.press('Escape', {delay: 60});
  await waitFor('the end of the game', 10, () =>
    page.evaluate(() => document.body.dataset.state === 'ended'));
  const left = await page.$$eval(Game, (all) => all.length);
  if (left) fail(`${left} game canvases are left on the page`);
  const message = await page.$eval('#message', (m) => m.innerText);
  if (!/has ended/.test(message)) fail(`the page says "${message}"`);
  const heardAtEnd = await page.evaluate(() => window.heard.length);
  await sleep(500);
  if ((await page.evaluate(() => window.heard.length)) !== heardAtEnd) fail('sound goes on after the end');
  await shot('ended');

  // And it starts again, the splash first; left alone it closes after 3 s.
  const splashShown = async () => {
    const m = await measure(page, Splash, {title: {colour: [90, 245, 255], region: [20, 489, 920, 36]}});
    return m && m.width === 960 && m.title.count > 50;
  };
  await page.click('#again');
  await waitFor('the splash of a second run', 30, splashShown);
  const shownAt = Date.now();
  await shot('again');
  const splashGone = () => page.$$eval(Game, (all) => all.every((c) => c.width !== 960));
  await waitFor('the splash to close by itself', 10, splashGone);
  const shownFor = (Date.now() - shownAt) / 1000;
  console.log(`the splash closed by itself after ${shownFor.toFixed(2)} s`);
  if (!(shownFor > 2.5 && shownFor < 5)) fail(`the splash stayed ${shownFor} s, not 3`);

  // A third run: a click on the splash closes it at once.
  await page.keyboard.press('Escape', {delay: 60});
  await waitFor('the end of the second run', 10, () =>
    page.evaluate(() => document.body.dataset.state === 'ended'));
  // The page's own clock tells a click's close from the timer's: the splash
  // is clicked as soon as its window is there, and its timer cannot close it
  // within 2 s of that, however slowly a busy machine runs the frames.
  await page.evaluate((selector) => {
    window.splashTimes = {};
    const observer = new MutationObserver(() => {
      const windows = [...document.querySelectorAll(selector)];
      if (windows.length && !window.splashTimes.shown) window.splashTimes.shown = performance.now();
      if (windows.some((c) => c.width === 960)) window.splashTimes.drawn = true;
      const splash = windows.some((c) => c.width === 960);
      if (!splash && window.splashTimes.drawn && !window.splashTimes.gone) {
        window.splashTimes.gone = performance.now();
        observer.disconnect();
      }
    });
    observer.observe(document.body, {subtree: true, childList: true, attributes: true});
  }, Game);
  await page.click('#again');
  await waitFor('the splash of a third run', 30, () =>
    page.$$eval(Game, (all) => all.some((c) => c.width === 960)));
  await page.mouse.click(512, 384);
  await waitFor('the splash to close after a click', 10, splashGone);
  const times = await page.evaluate(() => window.splashTimes);
  const clickClosed = (times.gone - times.shown) / 1000;
  console.log(`the clicked splash closed ${clickClosed.toFixed(2)} s after it appeared`);
  if (!(clickClosed < 2)) fail(`the clicked splash closed ${clickClosed} s after it appeared`);
  await waitFor('the title screen of the third run', 30, async () => isTitle(await screen(Screens.title)));
  const stored = await page.evaluate(() => document.cookie.length + localStorage.length + sessionStorage.length);
  if (stored) fail('the page stored something');
  if (errors.length) fail(`the page threw: ${errors[0]}`);
  console.log(`play started with the face at x ${play.face.x.toFixed(1)}`);
});

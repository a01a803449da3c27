// The game's page on a phone, in Chromium's emulation of one (390 x 844 CSS
// pixels at 3 device pixels each, touch only): the on-screen controls in the
// bars below the picture held upright and beside it held sideways, a tap
// closing the splash, jump starting a game, a held direction walking the
// player, a finger sliding round the pad turning it without lifting, and two
// fingers at once (walk and jump: the jump is heard), and over the picture's
// edges where there are no bars. First, without touch: no controls at all.
//   node touch.test.mjs SITE_FOLDER SCREENSHOT_FOLDER
import {browser, fail, isPlay, isTitle, measure, outputFolder, run, Screens, serve, sleep,
        waitFor} from './lib.mjs';

const [site, out] = process.argv.slice(2);
const shots = outputFolder(out || '/tmp/gorvald-web-touch');

const Game = 'canvas.gorvald-window';
const Upright = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const Sideways = {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
                  isLandscape: true};

// Every block of sound the worklet has played, as it hands it back.
function hearBlocks() {
  window.heard = [];
  window.gorvaldAudioTap = (samples) => {
    let peak = 0;
    for (const s of samples) peak = Math.max(peak, Math.abs(s));
    window.heard.push(peak);
  };
}

// The page's boxes in CSS pixels: the picture and each control.
const boxes = (page) => page.evaluate(() => {
  const box = (e) => e && e.getBoundingClientRect().toJSON();
  const canvas = document.querySelector('canvas.gorvald-window');
  const controls = {};
  for (const e of document.querySelectorAll('.gorvald-touch')) {
    controls[e.dataset.control] = {...box(e), opacity: getComputedStyle(e).opacity};
  }
  return {picture: box(canvas), controls, page: [innerWidth, innerHeight]};
});

const overlaps = (a, b) => a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;

// The controls: all three there, inside the page, none over the picture.
function checkPlaces(seen, what) {
  const names = Object.keys(seen.controls).sort().join();
  if (names !== 'full,jump,pad') fail(`${what}: the controls are ${names || 'missing'}`);
  for (const [name, c] of Object.entries(seen.controls)) {
    if (c.left < 0 || c.top < 0 || c.right > seen.page[0] || c.bottom > seen.page[1])
      fail(`${what}: ${name} is not inside the page: ${JSON.stringify(c)}`);
    if (overlaps(c, seen.picture))
      fail(`${what}: ${name} covers the picture (${JSON.stringify(c)}, picture ${JSON.stringify(seen.picture)})`);
    if (c.width < 40) fail(`${what}: ${name} is only ${c.width} px wide`);
  }
}

run(async () => {
  const url = await serve(site);
  const chromium = await browser(['--autoplay-policy=no-user-gesture-required']);

  // A desktop page, mouse and keys: nothing drawn over the bars, not even
  // after a click closes the splash.
  {
    const page = await chromium.newPage();
    await page.goto(url);
    await waitFor('the splash', 30, () => page.$$eval(Game, (all) => all.some((c) => c.width === 960)));
    await page.mouse.click(512, 384);
    await waitFor('the title screen', 30, async () => isTitle(await measure(page, Game, Screens.title)));
    await sleep(300);
    const count = await page.$$eval('.gorvald-touch', (all) => all.length);
    if (count) fail(`${count} touch controls on a page that saw no touch`);
    await page.close();
  }

  // Under the browser's own rule for sound (no switch), the tap that closes
  // the splash is the gesture that starts it.
  {
    const strict = await browser();
    const page = await strict.newPage();
    await page.setViewport(Upright);
    await page.evaluateOnNewDocument(hearBlocks);
    await page.goto(url);
    await waitFor('the splash', 30, () => page.$$eval(Game, (all) => all.some((c) => c.width === 960)));
    await sleep(500);
    const before = await page.evaluate(() => window.heard.length);
    if (before) fail(`${before} blocks of sound played before any gesture`);
    await page.touchscreen.tap(195, 422);
    await waitFor('the sound after a tap', 10, () => page.evaluate(() => window.heard.length > 10));
    await strict.close();
  }

  const page = await chromium.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport(Upright);
  await page.evaluateOnNewDocument(hearBlocks);
  await page.goto(url);
  const shot = (name) => page.screenshot({path: `${shots}/${name}.png`});
  const screen = (probes) => measure(page, Game, probes);
  const cdp = await page.createCDPSession();
  // Fingers as CDP takes them: every finger still down, in CSS pixels.
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y, id]) => ({x, y, id, radiusX: 5, radiusY: 5, force: 1}))});
  const centre = (c) => [c.left + c.width / 2, c.top + c.height / 2];

  // A tap closes the splash (it is a click there), and the controls are up.
  await waitFor('the splash', 30, () => page.$$eval(Game, (all) => all.some((c) => c.width === 960)));
  await page.touchscreen.tap(195, 422);
  await waitFor('the title screen', 30, async () => isTitle(await screen(Screens.title)));
  let seen = await waitFor('the controls upright', 5, async () => {
    const b = await boxes(page);
    return Object.keys(b.controls).length === 3 && b.picture && b;
  });
  // Upright: the picture across the page's middle, the controls below it.
  if (Math.round(seen.picture.width) !== 390 || Math.round(seen.picture.top) !== 276)
    fail(`the upright picture is at ${JSON.stringify(seen.picture)}`);
  checkPlaces(seen, 'upright');
  await shot('upright-title');
  console.log(`upright: pad ${JSON.stringify(seen.controls.pad)}, jump ${JSON.stringify(seen.controls.jump)}`);

  // Jump starts a game.
  const jumpAt = centre(seen.controls.jump);
  await touch('touchStart', [[...jumpAt, 1]]);
  await sleep(120);
  await touch('touchEnd', []);
  await waitFor('play on 25 M after jump', 20, async () => isPlay(await screen(Screens.play)));
  await shot('upright-play');

  const faceAt = async () => {
    const m = await screen({face: Screens.play.face});
    return {x: m.face.x, y: m.face.y, at: await page.evaluate(() => performance.now())};
  };
  const pad = seen.controls.pad;
  const padPoint = (dx, dy) => [pad.left + pad.width * (0.5 + dx), pad.top + pad.height * (0.5 + dy)];
  const walk = async (what, from, to) => {
    const speed = (to.x - from.x) / ((to.at - from.at) / 1000);
    console.log(`${what}: x ${from.x.toFixed(1)} to ${to.x.toFixed(1)}, ${speed.toFixed(1)} px/s`);
    return speed;
  };

  // A held right walks the player at about 135 px a second.
  await touch('touchStart', [[...padPoint(0.35, 0), 1]]);
  await sleep(150);
  let from = await faceAt();
  await sleep(800);
  let to = await faceAt();
  let speed = await walk('held right', from, to);
  if (!(speed > 110 && speed < 160)) fail(`holding right walks the player at ${speed} px/s`);
  // The same finger slides round to the left: the player turns, nothing lifted.
  await touch('touchMove', [[...padPoint(0, 0.3), 1]]);
  await touch('touchMove', [[...padPoint(-0.35, 0), 1]]);
  await sleep(150);
  from = await faceAt();
  await sleep(600);
  to = await faceAt();
  speed = await walk('slid to left', from, to);
  if (!(speed < -110 && speed > -160)) fail(`after sliding to the left the player walks at ${speed} px/s`);
  await shot('upright-walk-left');
  await touch('touchEnd', []);
  await sleep(300);
  const stopped = await faceAt();
  await sleep(300);
  if (Math.abs((await faceAt()).x - stopped.x) > 1) fail('the player walks on after the finger lifted');

  // Without the focus the fingers hold nothing, as the keys do.
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  const unfocused = await faceAt();
  await touch('touchStart', [[...padPoint(0.35, 0), 1]]);
  await sleep(400);
  await touch('touchEnd', []);
  if (Math.abs((await faceAt()).x - unfocused.x) > 1) fail('a finger walked the player without focus');
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));

  // Sideways: the picture fills the height, the controls go beside it.
  await page.setViewport(Sideways);
  seen = await waitFor('the picture and controls sideways', 5, async () => {
    const b = await boxes(page);
    return b.picture && Math.round(b.picture.height) === 390 && Math.round(b.picture.left) === 162 &&
           b.controls.pad && b.controls.pad.right <= 162 && b;
  });
  checkPlaces(seen, 'sideways');
  await shot('sideways-play');
  console.log(`sideways: pad ${JSON.stringify(seen.controls.pad)}, jump ${JSON.stringify(seen.controls.jump)}`);

  // Two fingers: right held on the pad, jump tapped beside it. The player
  // rises while walking on, and the jump is heard.
  const sidePad = seen.controls.pad;
  const right = [sidePad.left + sidePad.width * 0.85, sidePad.top + sidePad.height / 2, 1];
  const jump = [...centre(seen.controls.jump), 2];
  await sleep(400); // the last step's sound dies away
  await touch('touchStart', [right]);
  await sleep(200);
  const ground = await faceAt();
  const blocksBefore = await page.evaluate(() => window.heard.length);
  await touch('touchStart', [right, jump]);
  await sleep(100);
  await touch('touchMove', [right]); // the jump finger lifts, right stays down
  let highest = ground.y;
  const rising = Date.now();
  while (Date.now() - rising < 600) {
    highest = Math.min(highest, (await faceAt()).y);
    await sleep(20);
  }
  const landed = await faceAt();
  await touch('touchEnd', []);
  console.log(`two fingers: rose ${(ground.y - highest).toFixed(1)} px (in picture pixels), walked ` +
              `${(landed.x - ground.x).toFixed(1)} px`);
  if (!(ground.y - highest > 30)) fail(`the jump with right held rose only ${ground.y - highest} px`);
  if (!(landed.x - ground.x > 30)) fail(`right held during the jump moved the player ${landed.x - ground.x} px`);
  // The jump starts at 0.85 x 0.25 of full scale (5950) and fades.
  await waitFor('the jump\'s sound', 5, () => page.evaluate((from) =>
    window.heard.slice(from).some((peak) => peak > 4000), blocksBefore));
  await shot('sideways-jumped');

  // A tablet of the picture's own shape has no bars: the controls go over
  // the picture's edges, see-through, still inside the page.
  await page.setViewport({width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
                          isLandscape: true});
  seen = await waitFor('the picture filling a 4:3 tablet', 5, async () => {
    const b = await boxes(page);
    return b.picture && Math.round(b.picture.width) === 1024 && b.controls.pad &&
           b.controls.pad.bottom > 700 && b;
  });
  for (const [name, c] of Object.entries(seen.controls)) {
    if (c.left < 0 || c.top < 0 || c.right > 1024 || c.bottom > 768) fail(`tablet: ${name} is not inside the page`);
    if (!overlaps(c, seen.picture) || !(Number(c.opacity) < 1))
      fail(`tablet: ${name} is not see-through over the picture (opacity ${c.opacity})`);
  }
  await shot('tablet');

  // The fullscreen button answers a tap (the browser may refuse headless;
  // it must not throw).
  const full = centre(seen.controls.full);
  await touch('touchStart', [[...full, 3]]);
  await touch('touchEnd', []);
  await sleep(300);
  if (errors.length) fail(`the page threw: ${errors[0]}`);
});

// The on-screen pad on a phone (Chromium's emulation, touch only), read as
// the game reads it: each finger's point on the pad to the pad's bits, as
// web/Window.cpp decodes them (1 left, 2 right, 4 up, 8 down, 16 jump). The
// larger offset from the middle wins, the middle (within 12 % of the pad's
// width) holds nothing, a finger sliding round turns without lifting, two
// fingers add up, and whatever way a finger leaves (lifted, cancelled) the
// next read is 0. The game's reads are seen through the page's pad tap.
//   node touch_pad.test.mjs SITE_FOLDER
import {Screens, fail, isTitle, measure, run, soundPage, waitFor} from './lib.mjs';

const [site] = process.argv.slice(2);
const Game = 'canvas.gorvald-window';
const Phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const Left = 1, Right = 2, Up = 4, Down = 8, Jump = 16;

// Points on the pad as fractions of its size from its middle (y grows down).
const Points = [
  ['in the middle', 0, 0, 0],
  ['inside the dead zone', 0.08, -0.05, 0],
  ['to the right', 0.35, 0, Right],
  ['to the left', -0.35, 0, Left],
  ['above the middle', 0, -0.35, Up],
  ['below the middle', 0, 0.35, Down],
  ['right and a little up', 0.3, -0.2, Right],
  ['down and a little left', -0.2, 0.3, Down],
  ['up and a little right', 0.2, -0.3, Up],
  ['left and a little down', -0.3, 0.2, Left],
  ['at the bottom edge', 0.05, 0.48, Down],
  ['at the top edge', -0.05, -0.48, Up],
];

run(async () => {
  const {url, page, errors} = await soundPage(site);
  await page.setViewport(Phone);
  await page.evaluateOnNewDocument(() => {
    window.padReads = [];
    window.gorvaldPadTap = (bits) => window.padReads.push(bits);
  });
  await page.goto(url);
  await waitFor('the splash', 30, () => page.$$eval(Game, (all) => all.some((c) => c.width === 960)));
  await page.touchscreen.tap(195, 422);
  await waitFor('the title screen', 30, async () => isTitle(await measure(page, Game, Screens.title)));
  const box = (name) => page.$eval(`.gorvald-touch[data-control="${name}"]`,
                                   (e) => e.getBoundingClientRect().toJSON());
  const pad = await box('pad'), jump = await box('jump');
  const at = (dx, dy) => [pad.left + pad.width * (0.5 + dx), pad.top + pad.height * (0.5 + dy)];
  const cdp = await page.createCDPSession();
  // Every finger still down, in CSS pixels, as CDP takes them.
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y, id]) => ({x, y, id, radiusX: 5, radiusY: 5, force: 1}))});
  // The game's next two reads after the fingers changed (input goes to the
  // page ahead of an animation frame's callbacks): the last of them.
  const read = async () => {
    const from = await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(
      () => requestAnimationFrame(() => resolve(window.padReads.length)))));
    return waitFor('the game reading the pad', 10, () => page.evaluate((from) =>
      window.padReads.length >= from + 2 && {bits: window.padReads[window.padReads.length - 1]}, from))
      .then((r) => r.bits);
  };
  const failures = [];
  const expect = async (what, wanted) => {
    const bits = await read();
    if (bits !== wanted) failures.push(`${what}: the game reads ${bits}, not ${wanted}`);
  };

  await expect('no finger down', 0);
  for (const [name, dx, dy, bits] of Points) {
    await touch('touchStart', [[...at(dx, dy), 1]]);
    await expect(`a finger ${name}`, bits);
    await touch('touchEnd', []);
    await expect(`the finger ${name} lifted`, 0);
  }

  // One finger sliding round the pad, never lifted.
  await touch('touchStart', [[...at(0, -0.35), 1]]);
  await expect('slid: up', Up);
  for (const [name, dx, dy, bits] of [['down', 0, 0.35, Down], ['the middle', 0.02, 0.02, 0],
                                      ['left', -0.35, 0.05, Left], ['right', 0.4, 0, Right]]) {
    await touch('touchMove', [[...at(dx, dy), 1]]);
    await expect(`slid on to ${name}`, bits);
  }
  await touch('touchEnd', []);
  await expect('the sliding finger lifted', 0);

  // Two fingers: up on the pad and jump, held together.
  const onJump = [jump.left + jump.width / 2, jump.top + jump.height / 2, 2];
  await touch('touchStart', [[...at(0, -0.35), 1]]);
  await touch('touchStart', [[...at(0, -0.35), 1], onJump]);
  await expect('up and jump', Up | Jump);
  await touch('touchEnd', []);
  await expect('both lifted', 0);

  // A touch the browser takes back (a gesture of its own) lets go too.
  await touch('touchStart', [[...at(0.35, 0), 1]]);
  await expect('right before the cancel', Right);
  await touch('touchCancel', []);
  await expect('the finger cancelled', 0);

  if (failures.length) fail(failures.join('\nFAIL: '));
  if (errors.length) fail(`the page threw: ${errors[0]}`);
  console.log(`${Points.length} points and the slides, two fingers and a cancel read as they should`);
});

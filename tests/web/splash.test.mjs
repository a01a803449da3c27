// The splash on the page, pixel for pixel, and a held Enter on it. The
// splash's picture (assets/splash.png, 1672 x 941) fills its 960 x 540 window
// (within a pixel of that shape it is scaled to the whole box); above the
// title line (from row 489) every pixel on the page must be the picture as
// the browser itself decodes and scales the file, so no pixel on the way to
// the canvas has its colours moved. Then Enter held down, repeating as a held
// key does: it closes the splash, and the same press, however long it is
// held, starts no game; let go and pressed again, it does.
//   node splash.test.mjs SITE_FOLDER SPLASH_PNG
import {readFileSync} from 'node:fs';
import {browser, fail, isIntro, isTitle, measure, run, Screens, serve, sleep, waitFor} from './lib.mjs';

const [site, splashFile] = process.argv.slice(2);
const Game = 'canvas.gorvald-window';
const Width = 960, Height = 540, TitleTop = 489;

run(async () => {
  const png = readFileSync(splashFile).toString('base64');
  const url = await serve(site);
  const chromium = await browser();
  const page = await chromium.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  await waitFor('the splash with its title', 30, async () => {
    const m = await measure(page, Game, {title: {colour: [90, 245, 255], region: [20, TitleTop, 920, 36]}});
    return m && m.width === Width && m.height === Height && m.title.count > 50;
  });

  const seen = await page.evaluate(async (png, selector, width, height, rows) => {
    const shown = document.querySelector(selector).getContext('2d').getImageData(0, 0, width, rows).data;
    const blob = await (await fetch(`data:image/png;base64,${png}`)).blob();
    const bitmap = await createImageBitmap(blob, {premultiplyAlpha: 'none', colorSpaceConversion: 'none'});
    const whole = document.createElement('canvas');
    whole.width = bitmap.width;
    whole.height = bitmap.height;
    whole.getContext('2d').drawImage(bitmap, 0, 0);
    const scaled = document.createElement('canvas');
    scaled.width = width;
    scaled.height = height;
    const ctx = scaled.getContext('2d', {willReadFrequently: true});
    ctx.fillStyle = 'black';
    ctx.fillRect(0, 0, width, height);
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(whole, 0, 0, width, height);
    const wanted = ctx.getImageData(0, 0, width, rows).data;
    // Pixels that differ, by column modulo 4, and the first of them.
    const result = {size: [bitmap.width, bitmap.height], differ: [0, 0, 0, 0], first: null, largest: 0};
    for (let i = 0; i < shown.length; i += 4) {
      const d = Math.max(Math.abs(shown[i] - wanted[i]), Math.abs(shown[i + 1] - wanted[i + 1]),
                         Math.abs(shown[i + 2] - wanted[i + 2]));
      if (!d) continue;
      const x = (i / 4) % width, y = Math.floor(i / 4 / width);
      result.differ[x % 4]++;
      result.largest = Math.max(result.largest, d);
      if (!result.first)
        result.first = {x, y, shown: Array.from(shown.slice(i, i + 3)), wanted: Array.from(wanted.slice(i, i + 3))};
    }
    return result;
  }, png, Game, Width, Height, TitleTop);
  const differ = seen.differ.reduce((a, b) => a + b, 0);
  console.log(`splash picture ${seen.size.join(' x ')}: ${differ} of ${Width * TitleTop} pixels differ ` +
              `(by column modulo 4: ${seen.differ.join(', ')})`);
  if (differ)
    fail(`${differ} splash pixels differ from the picture, by up to ${seen.largest}; the first at ` +
         `${seen.first.x}, ${seen.first.y}: ${seen.first.shown} shown, ${seen.first.wanted} in the picture`);

  // Enter held on the splash, repeating every 50 ms for 1.5 s.
  await page.keyboard.down('Enter');
  await waitFor('the title screen', 30, async () => isTitle(await measure(page, Game, Screens.title)));
  const heldUntil = Date.now() + 1500;
  while (Date.now() < heldUntil) {
    await page.keyboard.down('Enter'); // a repeat: the key is still down
    // The title's name stays (its prompt blinks) and no stage intro comes.
    const m = await measure(page, Game, {...Screens.title, ...Screens.intro});
    if (isIntro(m) || !(m.title.count > 300)) fail('a held Enter that closed the splash started a game');
    await sleep(50);
  }
  await page.keyboard.up('Enter');
  await page.keyboard.press('Enter', {delay: 60});
  await waitFor('the stage intro after Enter was pressed again', 10,
                async () => isIntro(await measure(page, Game, Screens.intro)));
  if (errors.length) fail(`the page threw: ${errors[0]}`);
});

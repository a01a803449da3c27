// The page from a host that sends a strict Content-Security-Policy: with
// only the site's own files and WebAssembly allowed it plays as ever (its
// style, its script and its audio worklet are files of the site, nothing is
// inline or a blob:), and the policy is never broken but by the tab's icon
// (a data: URL, an image); with WebAssembly forbidden it says so in a line
// that names what the host must allow.
//   node policy.test.mjs SITE_FOLDER
import {browser, fail, isTitle, measure, run, Screens, waitFor} from './lib.mjs';
import {serveSite} from './site.mjs';

const [site] = process.argv.slice(2);

const Plays = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";
const NoWebAssembly = "default-src 'self'";
const Game = 'canvas.gorvald-window';

async function open(chromium, policy) {
  const {url} = await serveSite(site, {headers: {'Content-Security-Policy': policy}});
  const page = await chromium.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.evaluateOnNewDocument(() => {
    window.broken = [];
    document.addEventListener('securitypolicyviolation', (e) => {
      window.broken.push(`${e.effectiveDirective} ${e.blockedURI}`);
    });
    window.heard = 0;
    window.gorvaldAudioTap = () => { window.heard++; };
  });
  await page.goto(url);
  return {page, errors};
}

const messageShown = (page) => page.evaluate(() => {
  const m = document.getElementById('message');
  return getComputedStyle(m).display === 'flex' && m.innerText;
});

run(async () => {
  const chromium = await browser(['--autoplay-policy=no-user-gesture-required']);

  // Allowed: the splash, the title screen with its sound running, Escape's
  // end with the page's own style, and another run from its button.
  {
    const {page, errors} = await open(chromium, Plays);
    const splash = () => page.$$eval(Game, (all) => all.some((c) => c.width === 960));
    await waitFor('the splash', 30, splash);
    await page.keyboard.press('Enter', {delay: 60});
    await waitFor('the title screen', 30, async () => isTitle(await measure(page, Game, Screens.title)));
    await waitFor('the sound running', 10, () => page.evaluate(() => window.heard >= 10));
    await page.keyboard.press('Escape', {delay: 60});
    await waitFor('the end of the game', 10, () => page.evaluate(() => document.body.dataset.state === 'ended'));
    const ended = await messageShown(page);
    if (!ended || !/has ended/.test(ended)) fail(`at the end the page shows "${ended}"`);
    const colour = await page.$eval('body', (b) => getComputedStyle(b).backgroundColor);
    if (colour !== 'rgb(0, 0, 0)') fail(`the page's style is not there: its background is ${colour}`);
    await page.click('#again');
    await waitFor('the splash of a second run', 30, splash);
    const broken = await page.evaluate(() => window.broken.filter((b) => !b.startsWith('img-src')));
    if (broken.length) fail(`the page breaks the policy: ${broken.join(', ')}`);
    if (errors.length) fail(`the page threw: ${errors[0]}`);
    console.log(`plays under "${Plays}"`);
    await page.close();
  }

  // WebAssembly forbidden: a readable line, on the page's own style.
  {
    const {page} = await open(chromium, NoWebAssembly);
    await waitFor('the page giving up', 30, () => page.evaluate(() => document.body.dataset.state === 'failed'));
    const said = await messageShown(page);
    console.log(`under "${NoWebAssembly}" the page says "${said}"`);
    if (!said || !/security policy/.test(said) || !said.includes("'wasm-unsafe-eval'"))
      fail(`with WebAssembly forbidden the page says "${said}"`);
    if (/this browser/.test(said)) fail('the page blames the browser for the host\'s policy');
    const colour = await page.$eval('#message-text', (t) => getComputedStyle(t).color);
    if (colour !== 'rgb(221, 221, 221)') fail(`the line is not in the page's style (${colour})`);
  }
});

// The game's page in a browser players use, as a real window on a virtual X
// server under a window manager (openbox), with the keys a player types
// (xdotool, through the X server) and the sound it plays recorded from a
// PulseAudio null sink: the splash, the title screen, a game started, a walk,
// a jump seen and heard, F11 into the page's fullscreen and F11 out (the
// browser's own toggle not on top), F11 in again and Escape, which only
// leaves fullscreen, then Escape, which ends the game; all of it from a
// host that allows only the site's own files and WebAssembly. The page
// reports what it shows (report.js through site.mjs): every wait is for a
// report, a window or the recording reaching a moment.
//   node window.test.mjs chromium|firefox|webkit SITE_FOLDER [SCREENSHOT_FOLDER]
// Exits 77 (skipped) where the browser or the desktop's tools are missing.
import {spawnSync} from 'node:child_process';
import {mkdirSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {Browsers, missingTools, record, Screen, scratchFolder, start, startSound, startX, x} from './desktop.mjs';
import {fail, onStop, outputFolder, run, waitFor} from './lib.mjs';
import {serveSite} from './site.mjs';

const [engine, site, out] = process.argv.slice(2);
const shots = outputFolder(out || `/tmp/gorvald-web-window-${engine}`);

const browser = Browsers[engine];
if (!browser) {
  console.error(`usage: node window.test.mjs ${Object.keys(Browsers).join('|')} SITE_FOLDER [SHOTS]`);
  process.exit(2);
}
const missing = missingTools(engine);
if (missing.length) {
  console.log(`SKIP: not installed: ${missing.join(', ')} (scripts/deps.sh web)`);
  process.exit(77);
}

const scratch = scratchFolder(engine);

// The first stretch of 1024 samples (46 ms) in Samples that sounds all
// through (each quarter of it louder than Peak: a step's short tick does
// not), with its loudest sample and its pitch by zero crossings.
function sustained(samples, peak) {
  for (let i = 0; i + 1024 <= samples.length; i += 64) {
    const part = samples.subarray(i, i + 1024);
    let top = 0, crossings = 0, quiet = false;
    for (let k = 0; k < 4 && !quiet; k++) {
      let quarter = 0;
      for (let j = k * 256; j < (k + 1) * 256; j++) {
        quarter = Math.max(quarter, Math.abs(part[j]));
        if (k && (part[j - 1] < 0) !== (part[j] < 0)) crossings++;
      }
      top = Math.max(top, quarter);
      quiet = quarter < peak;
    }
    // The pitch from the last three quarters: a step's tick may still sound
    // in the first.
    if (!quiet) return {at: i / 22050, peak: top, pitch: crossings / 2 / (768 / 22050)};
  }
  return null;
}

run(async () => {
  const display = await startX(scratch);
  const pulse = await startSound(scratch);
  const sound = record(pulse, join(scratch, 'sound.raw'));
  await sound.begin();
  // From a host as strict as the page allows: its own files and WebAssembly.
  const policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";
  const {url, reports, waitReport} = await serveSite(site, {report: true, headers: {'Content-Security-Policy': policy}});
  onStop(() => writeFileSync(join(shots, 'reports.json'), JSON.stringify(reports, null, 1)));
  const profile = join(scratch, 'profile');
  mkdirSync(profile);
  const env = {...process.env, DISPLAY: display, PULSE_SERVER: pulse, HOME: scratch};
  const program = start(browser.program, browser.args(url, profile), {env});
  const shot = (name) => spawnSync('import', ['-window', 'root', join(shots, `${name}.png`)], {env});
  let since = 0;
  // The next report from the last one seen on that Check accepts.
  const next = async (what, seconds, check) => {
    try {
      const {report, index} = await waitReport(what, seconds, check, since);
      since = index;
      return report;
    } catch (e) {
      shot('failed');
      const log = program.log().split('\n').slice(-15).join('\n');
      fail(`${e.message}\n--- the browser's last lines:\n${log}`);
    }
  };
  const key = (...args) => x(['key', '--clearmodifiers', ...args], display);
  const down = (name) => x(['keydown', name], display);
  const up = (name) => x(['keyup', name], display);
  // Whether the window manager has the browser's window fullscreen.
  const windowFullscreen = (wid) => spawnSync('xprop', ['-id', wid, '_NET_WM_STATE'], {env, encoding: 'utf8'})
    .stdout.includes('_NET_WM_STATE_FULLSCREEN');

  await next('the splash', 90, (r) => r.screen === 'splash');
  const wid = x(['search', '--sync', '--onlyvisible', '--name', 'Gorvald'], display).split('\n')[0];
  x(['windowactivate', '--sync', wid], display);
  await next('the page with the focus', 20, (r) => r.focus);
  shot('splash');
  key('Return');
  await next('the title screen', 30, (r) => r.screen === 'title');
  shot('title');
  // The game reads Enter as held: held until the intro shows.
  down('Return');
  await next('the stage intro', 30, (r) => r.screen === 'intro' || r.screen === 'play');
  up('Return');
  const play = await next('play on 25 M', 30, (r) => r.screen === 'play');
  shot('play');

  // A walk to the right: 60 px.
  down('Right');
  const walked = await next('the player walking right', 30, (r) => r.screen === 'play' && r.face[0] > play.face[0] + 60);
  up('Right');
  console.log(`walked from x ${play.face[0]} to ${walked.face[0]}`);
  shot('walked');

  // A jump: the face rises 30 px, and the jump's sweep (near 310 Hz, at a
  // quarter of full scale) is heard within a second of the key.
  const ground = walked.face[1];
  const jumpAt = Date.now();
  down('space');
  await next('the player jumping', 30, (r) => r.screen === 'play' && r.face[1] < ground - 30);
  up('space');
  const jumpSound = await sound.at(jumpAt - 300, 1.8);
  writeFileSync(join(shots, 'jump.raw'), jumpSound); // sox -t raw -r 22050 -e signed -b 16 -c 1 jump.raw ...
  // The jump starts at 0.85 x 0.25 of full scale (about 7000) and fades
  // below 3000 within 60 ms; a step's tick stays under 2000.
  const heard = sustained(jumpSound, 2500);
  if (!heard) fail('the jump is not heard');
  console.log(`jump heard ${(heard.at * 1000 - 300).toFixed(0)} ms after the key: peak ${heard.peak}, about ${heard.pitch.toFixed(0)} Hz`);
  if (!(heard.pitch > 280 && heard.pitch < 480)) fail(`the jump sounds at ${heard.pitch.toFixed(0)} Hz`);

  // F11: the page's fullscreen, over the whole screen; F11 again: back, and
  // the browser not left fullscreen on its own. WebKitGTK's browsers keep
  // F11 for their own window fullscreen (the key never reaches the page):
  // there the page fills the screen with the window.
  const fills = (r) => r.page[0] === Screen[0] && r.page[1] === Screen[1];
  key('F11');
  if (browser.ownsF11) {
    await next('the browser\'s window fullscreen after F11', 30, (r) => fills(r) && !r.fullscreen);
    if (!windowFullscreen(wid)) fail('F11 did not make the browser window fullscreen');
  } else {
    const at = since;
    await next('the page fullscreen after F11', 30, (r) => r.fullscreen && fills(r));
    const f11 = await waitFor('the page\'s word on the F11 key', 10, async () =>
      reports.slice(at).find((r) => r.lastKey && r.lastKey[0] === 'F11'));
    if (!f11.lastKey[1]) fail(`F11 was not kept from the browser: ${JSON.stringify(f11)}`);
  }
  shot('fullscreen');
  key('F11');
  await next('the page back from fullscreen after a second F11', 30, (r) => !r.fullscreen && r.page[1] < Screen[1]);
  await waitFor('the browser window out of fullscreen', 10, async () => !windowFullscreen(wid));
  shot('windowed');

  // Escape while the page is fullscreen only leaves fullscreen: the game
  // goes on (a walk back to the left), and a second Escape ends it. The
  // page's fullscreen by F11, or where the browser keeps F11, by Alt+Enter.
  // (Alt held as a player holds it, until the page is fullscreen: the game
  // reads Alt as held when it takes Enter's press, a frame later.)
  if (browser.ownsF11) {
    down('Alt_L');
    x(['key', 'Return'], display); // with Alt still down
  } else {
    key('F11');
  }
  await next('the page fullscreen again', 30, (r) => r.fullscreen && fills(r));
  if (browser.ownsF11) up('Alt_L');
  const beforeEscape = reports.length;
  // Held for a second of the page's clock: the game reads Escape as held,
  // once a frame, and the key repeats after about 660 ms.
  const pressed = reports[reports.length - 1];
  down('Escape');
  await next('Escape held a while', 30, (r) => r.tick >= pressed.tick + 5);
  up('Escape');
  const left = await next('the page out of fullscreen after Escape', 30, (r) => !r.fullscreen && r.page[1] < Screen[1]);
  await waitFor('the browser window out of fullscreen', 10, async () => !windowFullscreen(wid));
  const from = reports[since].face || walked.face;
  down('Left');
  await next('the player walking left after Escape', 30, (r) => r.screen === 'play' && r.face && r.face[0] < from[0] - 30);
  up('Left');
  const ended = reports.slice(beforeEscape).find((r) => r.state !== 'running');
  if (ended) fail(`the Escape that left fullscreen also ended the game (${ended.state})`);
  shot('after-escape');
  // Firefox keeps the key-up of the Escape that left fullscreen: the page
  // counts Escape again a second after it left (or the key came up).
  await next('a second after leaving fullscreen', 10, (r) => r.at > left.at + 1000);
  down('Escape');
  await next('the end of the game after a second Escape', 30, (r) => r.state === 'ended');
  up('Escape');
  shot('ended');
  // As the page counted them from the start of play to the end.
  const last = reports[reports.length - 1];
  console.log(`${engine}: ${((last.frames - play.frames) / ((last.at - play.at) / 1000)).toFixed(1)} frames/s ` +
              `in play, ${last.short - play.short} worklet underruns, ${reports.length} reports`);
}, 220);

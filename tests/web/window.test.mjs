// The game's page in a browser players use, as a real window on a virtual X
// server under a window manager (openbox), with the keys a player types
// (xdotool, through the X server) and the sound it plays recorded from a
// PulseAudio null sink: the splash, the title screen, a game started, a walk,
// a jump seen and heard, F11 into the page's fullscreen and F11 out (the
// browser's own toggle not on top), F11 in again and Escape, which only
// leaves fullscreen, then Escape, which ends the game. The page reports what
// it shows (report.js through site.mjs): every wait is for a report, a
// window or the recording reaching a moment.
//   node window.test.mjs chromium|firefox|webkit SITE_FOLDER [SCREENSHOT_FOLDER]
// Exits 77 (skipped) where the browser or the desktop's tools are missing.
import {spawn, spawnSync} from 'node:child_process';
import {existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync,
        chmodSync, chownSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {fail, onStop, outputFolder, run, waitFor} from './lib.mjs';
import {serveSite} from './site.mjs';

const [engine, site, out] = process.argv.slice(2);
const shots = outputFolder(out || `/tmp/gorvald-web-window-${engine}`);
const Screen = [1280, 1024];

const MiniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const Browsers = {
  chromium: {
    program: 'chromium',
    args: (url, profile) => ['--no-sandbox', '--test-type', `--user-data-dir=${profile}`, '--no-first-run',
                             '--no-default-browser-check', '--password-store=basic',
                             '--disable-background-networking', '--proxy-server=127.0.0.1:9',
                             '--autoplay-policy=no-user-gesture-required', '--window-size=1024,768',
                             '--new-window', url],
  },
  firefox: {
    program: 'firefox-esr',
    args: (url, profile) => {
      // A profile that asks nothing at the first start and lets the page play.
      writeFileSync(join(profile, 'user.js'), [
        ['browser.shell.checkDefaultBrowser', false], ['browser.aboutwelcome.enabled', false],
        ['browser.startup.homepage_override.mstone', '"ignore"'],
        ['datareporting.policy.dataSubmissionEnabled', false],
        ['toolkit.telemetry.reportingpolicy.firstRun', false], ['media.autoplay.default', 0],
        ['browser.sessionstore.resume_from_crash', false], ['network.proxy.type', 0],
        ['app.update.disabledForTesting', true], ['browser.tabs.warnOnClose', false],
      ].map(([name, value]) => `user_pref("${name}", ${value});\n`).join(''));
      return ['--new-instance', '--profile', profile, url];
    },
  },
  webkit: {program: MiniBrowser, args: (url) => [url], ownsF11: true},
};

const browser = Browsers[engine];
if (!browser) {
  console.error(`usage: node window.test.mjs ${Object.keys(Browsers).join('|')} SITE_FOLDER [SHOTS]`);
  process.exit(2);
}
const onPath = (name) => name.startsWith('/') ? existsSync(name)
                                              : spawnSync('sh', ['-c', `command -v ${name}`]).status === 0;
const missing = [browser.program, 'Xvfb', 'openbox', 'xdotool', 'xprop', 'import', 'pulseaudio', 'parec',
                 'pactl'].filter((p) => !onPath(p));
if (missing.length) {
  console.log(`SKIP: not installed: ${missing.join(', ')} (scripts/deps.sh web)`);
  process.exit(77);
}

const scratch = mkdtempSync(join(tmpdir(), `gorvald-${engine}-`));
onStop(() => rmSync(scratch, {recursive: true, force: true}));

// A process of the test's own, in a process group of its own so that its
// children go with it.
function start(program, args, options = {}) {
  const child = spawn(program, args, {detached: true, stdio: ['ignore', 'pipe', 'pipe'], ...options});
  let log = '', output = '';
  child.stdout.on('data', (d) => { log += d; output += d; });
  child.stderr.on('data', (d) => { log += d; });
  onStop(() => {
    try {
      process.kill(-child.pid, 'SIGTERM');
    } catch (e) {
      // gone already
    }
  });
  child.log = () => log;
  child.output = () => output;
  return child;
}

function x(args, display) {
  const r = spawnSync('xdotool', args, {env: {...process.env, DISPLAY: display}, encoding: 'utf8', timeout: 30000});
  if (r.status !== 0) fail(`xdotool ${args.join(' ')}: ${r.stderr || r.status}`);
  return r.stdout.trim();
}

async function startX() {
  const server = start('Xvfb', ['-displayfd', '1', '-screen', '0', `${Screen[0]}x${Screen[1]}x24`,
                                '-nolisten', 'tcp']);
  const display = await waitFor('the X server', 20, async () => {
    const m = /^(\d+)\n/.exec(server.output());
    return m && `:${m[1]}`;
  });
  const ready = join(scratch, 'openbox-ready');
  start('openbox', ['--sm-disable', '--startup', `touch ${ready}`], {env: {...process.env, DISPLAY: display}});
  await waitFor('openbox', 20, async () => existsSync(ready));
  return display;
}

// PulseAudio with one null sink. It refuses to run as root: then as a user
// of its own.
async function startSound() {
  const folder = join(scratch, 'pulse');
  mkdirSync(folder, {mode: 0o700});
  let prefix = [];
  if (process.getuid() === 0) {
    const user = 'gorvald-web';
    if (spawnSync('id', [user]).status !== 0) spawnSync('useradd', ['-m', user]);
    const id = spawnSync('id', ['-u', user], {encoding: 'utf8'});
    if (id.status !== 0) fail(`no user ${user} for PulseAudio`);
    chownSync(folder, Number(id.stdout), 0);
    chmodSync(scratch, 0o755);
    prefix = ['runuser', '-u', user, '--', 'env', `HOME=${folder}`];
  }
  const command = [...prefix, 'pulseaudio', '--daemonize=no', '--exit-idle-time=-1', '-n',
                   `--load=module-native-protocol-unix socket=${folder}/native auth-anonymous=1`,
                   '--load=module-null-sink sink_name=null rate=44100', '--load=module-always-sink'];
  const env = {...process.env, XDG_RUNTIME_DIR: folder, PULSE_SERVER: `unix:${folder}/native`};
  start(command[0], command.slice(1), {env});
  await waitFor('PulseAudio', 20, async () =>
    spawnSync('pactl', ['list', 'short', 'sinks'], {env, encoding: 'utf8'}).stdout?.includes('null'));
  return env.PULSE_SERVER;
}

// What the null sink plays, as 16-bit mono at 22050 Hz, and the moment (on
// this process's clock) its first sample was played.
function record(pulse, file) {
  const recorder = start('parec', ['--device=null.monitor', '--format=s16le', '--rate=22050', '--channels=1',
                                   '--latency-msec=20', file], {env: {...process.env, PULSE_SERVER: pulse}});
  const rate = 22050;
  const length = () => (existsSync(file) ? statSync(file).size >> 1 : 0);
  return {
    recorder, rate, length,
    // Samples of the moment At (Date.now()) on, for Seconds, once there.
    async at(when, seconds) {
      const first = this.start + Math.round((when - this.startedAt) / 1000 * rate);
      const last = first + Math.round(seconds * rate);
      await waitFor('the sound recorded to the moment asked for', 30, async () => length() >= last);
      const bytes = readFileSync(file);
      return new Int16Array(bytes.buffer, bytes.byteOffset + Math.max(0, first) * 2, last - Math.max(0, first));
    },
    async begin() {
      await waitFor('the sound recording', 20, async () => length() > 0);
      this.startedAt = Date.now();
      this.start = length();
    },
  };
}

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
  const display = await startX();
  const pulse = await startSound();
  const sound = record(pulse, join(scratch, 'sound.raw'));
  await sound.begin();
  const {url, reports, waitReport} = await serveSite(site, {report: true});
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
  console.log(`${engine}: ${reports.length} reports`);
}, 400);

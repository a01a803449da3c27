// Shared by the tests and benchmarks that run the page in a browser players
// use, as a real window: a virtual X server (Xvfb) of its own with openbox,
// PulseAudio with a null sink (as a user of its own when run as root) and a
// recording of it, and the three browsers' command lines. Everything started
// here is a process group of its own, ended by stopAll().
import {spawn, spawnSync} from 'node:child_process';
import {chmodSync, chownSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync,
        writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {fail, onStop, waitFor} from './lib.mjs';

export const Screen = [1280, 1024];

const MiniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
export const Browsers = {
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

const onPath = (name) => name.startsWith('/') ? existsSync(name)
                                              : spawnSync('sh', ['-c', `command -v ${name}`]).status === 0;

// The programs missing for Engine's window, by name.
export function missingTools(engine) {
  return [Browsers[engine].program, 'Xvfb', 'openbox', 'xdotool', 'xprop', 'import', 'pulseaudio', 'parec',
          'pactl'].filter((p) => !onPath(p));
}

// A folder for one run, removed at the end.
export function scratchFolder(engine) {
  const scratch = mkdtempSync(join(tmpdir(), `gorvald-${engine}-`));
  onStop(() => rmSync(scratch, {recursive: true, force: true}));
  return scratch;
}

// A process of the test's own, in a process group of its own so that its
// children go with it.
export function start(program, args, options = {}) {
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

export function x(args, display) {
  const r = spawnSync('xdotool', args, {env: {...process.env, DISPLAY: display}, encoding: 'utf8', timeout: 30000});
  if (r.status !== 0) fail(`xdotool ${args.join(' ')}: ${r.stderr || r.status}`);
  return r.stdout.trim();
}

export async function startX(scratch) {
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
export async function startSound(scratch) {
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
export function record(pulse, file) {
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

// The sound as the audio worklet really plays it, not as the page posts it:
// a recording node of the test's own sits behind the game's worklet from its
// first render quantum, and every block the page posts to the worklet is
// stamped on its way with a count that is never 0 (sample N of all posted
// holds 1 + N mod 30000), so the worklet's own silence is told from the
// game's, and a sample out of place shows. Leaving out the worklet's
// silences, what it put out must be the posted samples, all of them, in
// order; the underruns it counts must be the render quanta (128 frames) it
// left short, none of them in more than a second of play. Then the page's
// thread is held for 300 ms: the worklet runs dry, counts each quantum it
// left short, and the blocks go on in order after it.
//   node worklet.test.mjs SITE_FOLDER
import {Screens, fail, isPlay, isTitle, measure, run, sleep, soundPage, waitFor} from './lib.mjs';

const [site] = process.argv.slice(2);
const Game = 'canvas.gorvald-window';
const Quantum = 128; // frames in a render quantum
const Rate = 22050;

// In the page, before its script: the recorder and the watch on the posts.
function tapTheWorklet() {
  const recorder = `
    class GorvaldTestRecorder extends AudioWorkletProcessor {
      constructor() {
        super();
        this.chunk = new Float32Array(8192);
        this.n = 0;
        this.port.onmessage = () => {
          this.port.postMessage({flushed: true, samples: this.chunk.slice(0, this.n)});
          this.n = 0;
        };
      }
      process(inputs) {
        const input = inputs[0] && inputs[0][0];
        const frames = input ? input.length : 128;
        for (let i = 0; i < frames; i++) {
          this.chunk[this.n++] = input ? input[i] : 0;
          if (this.n === this.chunk.length) {
            this.port.postMessage({samples: this.chunk});
            this.chunk = new Float32Array(8192);
            this.n = 0;
          }
        }
        return true;
      }
    }
    registerProcessor('gorvald-test-recorder', GorvaldTestRecorder);`;
  const addModule = AudioWorklet.prototype.addModule;
  AudioWorklet.prototype.addModule = async function(url, options) {
    await addModule.call(this, url, options);
    if (this.gorvaldRecorder) return;
    this.gorvaldRecorder = true;
    const source = URL.createObjectURL(new Blob([recorder], {type: 'application/javascript'}));
    await addModule.call(this, source);
  };
  window.played = [];
  window.posted = [];
  window.underruns = null; // as the worklet last reported them
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function(destination, ...rest) {
    const result = connect.call(this, destination, ...rest);
    if (this instanceof AudioWorkletNode && !this.gorvaldRecorder && !window.recorder &&
        destination === this.context.destination) {
      const node = new AudioWorkletNode(this.context, 'gorvald-test-recorder', {
        numberOfInputs: 1, numberOfOutputs: 1, outputChannelCount: [1], channelCount: 1,
        channelCountMode: 'explicit'});
      node.gorvaldRecorder = true;
      node.port.onmessage = (e) => {
        window.played.push(e.data.samples);
        if (e.data.flushed && window.flushed) window.flushed();
      };
      connect.call(this, node);
      connect.call(node, this.context.destination); // so it is pulled
      window.recorder = node;
      const port = this.port, post = port.postMessage;
      let stamp = 0;
      port.postMessage = function(data, transfer) {
        if (data instanceof ArrayBuffer) {
          const block = new Int16Array(data);
          for (let i = 0; i < block.length; i++, stamp = (stamp + 1) % 30000) block[i] = 1 + stamp;
          window.posted.push(block.slice());
        }
        return post.call(this, data, transfer);
      };
    }
    return result;
  };
  window.gorvaldAudioTap = (samples, short) => { window.underruns = short; };
}

// In the page: the recording so far against the posted samples. Leaving
// out the worklet's silences, it must be the posted samples in order up to
// where it ends; each render quantum with silence after the first sample
// played is one underrun.
const compare = (page, from = 0) => page.evaluate(async (from) => {
  await new Promise((resolve) => {
    window.flushed = resolve;
    window.recorder.port.postMessage('flush');
  });
  const join = (parts, scale) => {
    const all = new Int32Array(parts.reduce((n, p) => n + p.length, 0));
    let at = 0;
    for (const p of parts) for (let i = 0; i < p.length; i++) all[at++] = Math.round(p[i] * scale);
    return all;
  };
  const out = join(window.played, 32768), posted = join(window.posted, 1);
  const result = {length: out.length, posted: posted.length, played: 0, short: 0, shortSince: 0,
                  underruns: window.underruns, wrong: -1};
  const first = out.findIndex((v) => v !== 0);
  if (first < 0) return result;
  result.first = first;
  for (let q = Math.floor(first / 128) * 128; q < out.length; q += 128) {
    let silent = false;
    for (let i = Math.max(q, first); i < q + 128 && i < out.length; i++) {
      if (out[i] === 0) {
        silent = true;
        continue;
      }
      if (result.wrong < 0 && out[i] !== posted[result.played]) {
        result.wrong = i;
        result.seen = Array.from(out.slice(i, i + 6));
        result.wanted = Array.from(posted.slice(result.played, result.played + 6));
      }
      result.played++;
    }
    if (silent) result.short++;
    if (silent && q >= from && result.shortSince++ < 8) (result.shortAt = result.shortAt || []).push(q - from);
  }
  return result;
}, from);

// How far the recording has come, to the render quantum.
const recorded = (page) => page.evaluate(async () => {
  await new Promise((resolve) => {
    window.flushed = resolve;
    window.recorder.port.postMessage('flush');
  });
  return window.played.reduce((n, p) => n + p.length, 0);
});

function expectPosted(m, what) {
  if (!m.played) fail(`${what}: the worklet played nothing`);
  if (m.wrong >= 0)
    fail(`${what}: the worklet played ${m.seen} at sample ${m.wrong}, where the posted ` +
         `blocks hold ${m.wanted}`);
}

run(async () => {
  const {url, page, errors} = await soundPage(site);
  await page.evaluateOnNewDocument(tapTheWorklet);
  await page.goto(url);
  await waitFor('the splash', 30, () => page.$$eval(Game, (all) => all.some((c) => c.width === 960)));
  await page.keyboard.press('Enter', {delay: 60});
  await waitFor('the title screen', 30, async () => isTitle(await measure(page, Game, Screens.title)));
  if (!(await page.evaluate(() => !!window.recorder))) fail('the game made no audio worklet');
  await page.keyboard.press('Enter', {delay: 60});
  await waitFor('play on 25 M', 20, async () => isPlay(await measure(page, Game, Screens.play)));

  // More than a second of play with sound: walking, and jumping.
  const play = async (ms) => {
    await page.keyboard.down('ArrowRight');
    for (let t = 0; t < ms; t += 400) {
      await page.keyboard.press('Space', {delay: 80});
      await sleep(320);
    }
    await page.keyboard.up('ArrowRight');
  };
  // Where play starts in the recording.
  const playFrom = await recorded(page);
  await play(1600);
  const inPlay = await compare(page, playFrom);
  expectPosted(inPlay, 'from the first block to the end of play');
  const seconds = (inPlay.length - playFrom) / Rate;
  console.log(`${(inPlay.played / Rate).toFixed(2)} s played as posted, ${seconds.toFixed(2)} s of it ` +
              `in play; ${inPlay.short} quanta short, ${inPlay.shortSince} of them in play, ` +
              `${inPlay.underruns} underruns counted`);
  if (seconds < 1) fail(`only ${seconds.toFixed(2)} s of play recorded`);
  if (inPlay.posted - inPlay.played > 4 * 512)
    fail(`${inPlay.posted - inPlay.played} posted samples not played`);
  if (inPlay.underruns !== inPlay.short)
    fail(`the worklet counted ${inPlay.underruns} underruns for ${inPlay.short} short quanta`);
  if (inPlay.shortSince)
    fail(`${inPlay.shortSince} underruns in plain play, at ` +
         `${inPlay.shortAt.map((at) => (at / Rate).toFixed(3)).join(', ')} s`);

  // The page held for 300 ms: the worklet runs dry and says so.
  await page.evaluate(() => { const until = performance.now() + 300; while (performance.now() < until); });
  await play(1200);
  const after = await compare(page);
  expectPosted(after, 'after the stall');
  console.log(`after a 300 ms stall: ${after.short - inPlay.short} quanta short, ` +
              `${after.underruns - inPlay.underruns} underruns counted`);
  if (!(after.short - inPlay.short > 10)) fail('the worklet did not run short while the page was held');
  if (after.underruns !== after.short)
    fail(`the worklet counted ${after.underruns} underruns for ${after.short} short quanta`);
  if (errors.length) fail(`the page threw: ${errors[0]}`);
});

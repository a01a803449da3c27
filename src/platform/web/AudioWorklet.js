// The audio worklet: plays the blocks posted to it in order, from a ring
// of its own, and hands a spent block back to be filled again each time
// what it has left to play, with the blocks already on their way back,
// falls to Lead samples. So the blocks circulate like a sound card's
// buffers, and a block made at a hand-back starts playing Lead samples
// later. Silence where nothing is left; each render quantum that runs
// short counts as an underrun.
//
// A file of the site of its own, not a blob: a page whose host forbids
// anything but the site's own scripts still plays sound.
class GorvaldOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    this.lead = o.lead;
    this.blockSamples = o.blockSamples;
    this.ring = new Float32Array(o.ringSamples);
    this.read = 0;
    this.level = 0;   // samples in the ring
    this.spent = [];  // blocks played (copied into the ring), waiting to go back
    this.coming = 0;  // blocks handed back and not yet returned
    this.playing = false;
    this.short = 0;   // render quanta that ran out of samples
    this.stopped = false;
    this.port.onmessage = (e) => {
      if (e.data === 'stop') { this.stopped = true; this.spent = []; this.level = 0; return; }
      const block = new Int16Array(e.data);
      const ring = this.ring, size = ring.length;
      let at = (this.read + this.level) % size;
      for (let i = 0; i < block.length; i++, at = at + 1 === size ? 0 : at + 1)
        ring[at] = block[i] / 32768;
      this.level += block.length;
      if (this.coming) this.coming--;
      this.spent.push(e.data);
      this.playing = true;
      this.handBack();
    };
  }
  handBack() {
    while (this.spent.length && this.level + this.coming * this.blockSamples <= this.lead) {
      const block = this.spent.shift();
      this.coming++;
      this.port.postMessage({block, short: this.short}, [block]);
    }
  }
  process(inputs, outputs) {
    const out = outputs[0][0], ring = this.ring, size = ring.length;
    const n = Math.min(out.length, this.level);
    for (let i = 0; i < n; i++) {
      out[i] = ring[this.read];
      this.read = this.read + 1 === size ? 0 : this.read + 1;
    }
    this.level -= n;
    out.fill(0, n);
    if (n < out.length && this.playing && !this.stopped) this.short++;
    this.handBack();
    return !this.stopped;
  }
}
registerProcessor('gorvald-output', GorvaldOutput);

// Put into the page by the tests' server (site.mjs, {report: true}) before
// the page's own script: the page then POSTs its state to /report each time
// it changes, so a test that drives a real browser window with the keys of
// the X server can wait for what the page itself shows. Read from the
// program's picture at each present (at most every 30 ms): which screen it
// is (by the colours of its words), where the player's face is; and the
// page's fullscreen, size, focus and state, and the keys it was given with
// whether it kept them from the browser; and the page's clock each 250 ms.
'use strict';
(function() {
  // Red, green, blue of the screens' marks (lib.mjs's Colours), as the
  // picture's little-endian words: $AABBGGRR.
  const word = (r, g, b) => (0xFF000000 | b << 16 | g << 8 | r) >>> 0;
  const Title = word(255, 90, 70), Prompt = word(255, 255, 255), Intro = word(110, 235, 255);
  const Girder = word(255, 85, 95), Face = word(255, 200, 150), SplashTitle = word(90, 245, 255);
  let last = '', lastAt = -1e9, seq = 0;
  const keys = [];
  // For the benchmark of the engines: frames shown, the main thread's time
  // in the animation frames (the game's frame, presentation included) and
  // in putting pixels on canvases, and the worklet's underruns. And
  // ?present=WAY picks the page's way of putting the picture.
  const cost = {frames: 0, frameMs: 0, putMs: 0, short: 0};
  const way = new URLSearchParams(location.search).get('present');
  if (way) window.gorvaldPresentWay = way;
  const timed = (owner, name, into) => {
    const original = owner[name];
    owner[name] = function() {
      const t = performance.now();
      try {
        return original.apply(this, arguments);
      } finally {
        cost[into] += performance.now() - t;
      }
    };
  };
  // ?present=none: the game's picture never put, to see what a frame costs
  // the engine without it.
  if (way === 'none') {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function(image) {
      if (image.width !== 1024) put.apply(this, arguments);
    };
  }
  timed(CanvasRenderingContext2D.prototype, 'putImageData', 'putMs');
  timed(CanvasRenderingContext2D.prototype, 'drawImage', 'putMs');
  if (window.WebGLRenderingContext) timed(WebGLRenderingContext.prototype, 'texSubImage2D', 'putMs');
  const frame = window.requestAnimationFrame;
  window.requestAnimationFrame = function(callback) {
    return frame.call(window, (now) => {
      const t = performance.now();
      try {
        callback(now);
      } finally {
        cost.frameMs += performance.now() - t;
      }
    });
  };
  window.gorvaldAudioTap = (samples, short) => { cost.short = short; };

  const post = (state) => {
    state.seq = seq++;
    state.at = performance.now();
    fetch('/report', {method: 'POST', body: JSON.stringify(state), keepalive: true}).catch(() => {});
  };

  // Pixels of Colour in [left, top, width, height], every Step-th row, and
  // the centre of their box.
  function count(pixels, width, colour, [l, t, w, h], step = 1) {
    let n = 0, minX = Infinity, maxX = -1, minY = Infinity, maxY = -1;
    for (let y = t; y < t + h; y += step) {
      for (let x = l, i = y * width + l; x < l + w; x++, i++) {
        if (pixels[i] !== colour) continue;
        n++;
        if (x < minX) minX = x;
        if (x > maxX) maxX = x;
        if (y < minY) minY = y;
        if (y > maxY) maxY = y;
      }
    }
    return {n, x: n ? (minX + maxX + 1) / 2 : null, y: n ? (minY + maxY + 1) / 2 : null};
  }

  let picture = {screen: 'none', face: null};
  function read(canvas, image) {
    const w = image.width, h = image.height;
    const pixels = new Uint32Array(image.data.buffer, image.data.byteOffset, w * h);
    if (w === 960 && h === 540)
      return {screen: count(pixels, w, SplashTitle, [20, 489, 920, 36]).n > 50 ? 'splash' : 'other', face: null};
    if (w !== 1024 || h !== 768) return {screen: 'other', face: null};
    const face = count(pixels, w, Face, [0, 0, w, h]);
    if (count(pixels, w, Girder, [0, 90, 1024, 678], 4).n > 750 && face.n)
      return {screen: 'play', face: [face.x, face.y]};
    const title = count(pixels, w, Title, [362, 205, 300, 70]).n;
    if (count(pixels, w, Intro, [282, 302, 460, 50]).n > 300 && !title) return {screen: 'intro', face: null};
    // The prompt blinks: the title alone tells the title screen.
    if (title > 300) return {screen: 'title', face: null};
    return {screen: 'other', face: null};
  }

  function report() {
    const state = {
      state: document.body ? document.body.dataset.state : 'none',
      screen: picture.screen, face: picture.face,
      fullscreen: !!document.fullscreenElement,
      page: [window.innerWidth, window.innerHeight],
      focus: document.hasFocus(),
      keys: keys.length,
      tick: Math.floor(performance.now() / 250), // a report at least each 250 ms while it draws
    };
    const key = JSON.stringify(state);
    if (key === last) return;
    last = key;
    state.lastKey = keys[keys.length - 1] || null;
    Object.assign(state, cost);
    post(state);
  }

  window.gorvaldPresentTap = (canvas, image) => {
    cost.frames++;
    const now = performance.now();
    if (now - lastAt < 30) return;
    lastAt = now;
    picture = read(canvas, image);
    report();
  };
  // Whether the page kept a key from the browser is known once every
  // listener has had it.
  window.addEventListener('keydown', (e) => {
    setTimeout(() => {
      keys.push([e.key, e.defaultPrevented]);
      report();
    }, 0);
  }, true);
  ['fullscreenchange', 'visibilitychange'].forEach((type) => document.addEventListener(type, report));
  ['focus', 'blur', 'resize'].forEach((type) => window.addEventListener(type, report));
  document.addEventListener('DOMContentLoaded', () => {
    new MutationObserver(report).observe(document.body, {attributes: true, attributeFilter: ['data-state']});
    report();
  });
})();

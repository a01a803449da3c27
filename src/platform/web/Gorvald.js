// The browser side of the web backend, linked with --js-library. It keeps
// everything the page's APIs need between calls: the window canvases and
// their event queues, the held-key table, the audio context and the scratch
// canvas that pictures are composed on. All of it hangs off one object of the
// module instance, so a second run of the game on the same page starts clean.

mergeInto(LibraryManager.library, {
  $GW__deps: ['$Asyncify'],
  $GW__postset: 'GW.init();',
  $GW: {
    windows: {},    // id -> {canvas, ctx, queue, resizable, width, height}
    nextId: 1,
    held: {},       // virtual-key code -> true while down
    swallowed: {},  // keys held when the events were dropped: ignored until let go
    focused: false,
    waiter: null,   // resolves the program's pending wait, if any
    frameAsked: false,
    listeners: [],  // [target, type, handler], taken down when the game ends
    audio: null,
    scratch: null,  // canvas for composing pictures
    pictures: {},   // decoded PNG handle -> ImageData
    nextPicture: 1,
    // How a changed picture goes onto its canvas: 'box', one put of the
    // box round the changed rectangles; 'rects', each rectangle put on its
    // own; 'rows', one put of the rows they span; 'whole', the whole
    // picture (bench/web/engines.mjs sets gorvaldPresentWay to compare).
    // WebKitGTK spends about 1 ms on each put whatever its size, so one box
    // costs it a fifth of the bands' time; Chromium and Firefox put either
    // in well under a millisecond.
    presentWay: 'box',
    fullscreenAsked: null, // fullscreen asked for and not yet there (true or false), else null
    leftFullscreenAt: -1e9, // performance.now() when the page last left fullscreen
    touchSeen: false, // a touch, or a coarse pointer: the on-screen controls are drawn
    fingers: {},      // touch identifier -> {control: 'pad' | 'jump' | 'full', bits}

    init: function() {
      Module['gorvaldRun'] = function() {
        // main() returns the first time it waits for the browser; the
        // promise settles when it has truly returned.
        var first = callMain([]);
        if (Asyncify.currData) return Asyncify.whenDone();
        return Promise.resolve(first);
      };
      Module['gorvaldStop'] = function() { GW.stop(); };
    },

    listen: function(target, type, handler, options) {
      target.addEventListener(type, handler, options);
      GW.listeners.push([target, type, handler, options]);
    },

    stop: function() {
      GW.listeners.forEach(function(l) { l[0].removeEventListener(l[1], l[2], l[3]); });
      GW.listeners = [];
      Object.keys(GW.windows).forEach(function(id) { GW.windows[id].frame.remove(); });
      GW.windows = {};
      if (GW.audio) GW.closeAudio();
    },

    // The desktop's virtual-key codes (platform/Keyboard.h) of the keys the
    // page knows by name; letters and digits are their upper-case character,
    // F1 to F12 follow F1. The page must keep its own copy of the game's
    // figures: tests/web/keys.test.mjs holds them equal.
    keyCodes: {
      'Backspace': 0x08, 'Tab': 0x09, 'Enter': 0x0D, 'Shift': 0x10, 'Control': 0x11,
      'Alt': 0x12, 'Escape': 0x1B, ' ': 0x20, 'ArrowLeft': 0x25, 'ArrowUp': 0x26,
      'ArrowRight': 0x27, 'ArrowDown': 0x28, 'F1': 0x70,
    },
    // The keys the game plays with (the page must not scroll or act on
    // them), by the names above.
    playKeys: ['Enter', 'Control', 'Escape', ' ', 'ArrowLeft', 'ArrowUp', 'ArrowRight',
               'ArrowDown', 'A', 'D', 'S', 'W'],
    // A pad's stick counts once past half-way (the axes run from -1 to 1).
    stickHalfWay: 0.5,

    // The virtual-key code of a key name ('Enter', 'a', 'F11'), 0 for keys
    // the game has no name for.
    keyCode: function(name) {
      if (name === 'Spacebar') name = ' '; // older browsers' name
      if (name in GW.keyCodes) return GW.keyCodes[name];
      if (name.length === 1) {
        var c = name.toUpperCase();
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c.charCodeAt(0);
      }
      var m = /^F([1-9]|1[0-2])$/.exec(name);
      return m ? GW.keyCodes['F1'] + Number(m[1]) - 1 : 0;
    },

    // The code of a key event. Letters follow the layout; a layout without
    // Latin letters falls back to where the key sits on a US keyboard.
    virtualKey: function(e) {
      var vk = GW.keyCode(e.key || '');
      if (vk) return vk;
      var m = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(e.code || '');
      return m ? (m[1] || m[2]).charCodeAt(0) : 0;
    },

    gameKey: function(vk) {
      return GW.playKeys.some(function(name) { return GW.keyCode(name) === vk; });
    },

    hasFocus: function() {
      return GW.focused && document.visibilityState === 'visible';
    },

    loseKeys: function() {
      // Key-up events of keys let go elsewhere never reach us.
      GW.held = {};
      GW.swallowed = {};
      GW.fingers = {};
      GW.showFingers();
    },

    push: function(kind, key) {
      Object.keys(GW.windows).forEach(function(id) { GW.windows[id].queue.push([kind, key || 0]); });
      GW.wake();
    },

    wake: function() {
      if (GW.waiter) {
        var w = GW.waiter;
        GW.waiter = null;
        w();
      }
    },

    startListening: function() {
      if (GW.listeners.length) return;
      GW.focused = document.hasFocus();
      GW.listen(window, 'keydown', function(e) {
        var vk = GW.virtualKey(e);
        if (GW.gameKey(vk) && !e.altKey && !e.metaKey) e.preventDefault();
        // F11 is the game's own fullscreen key: the browser's toggle on top
        // of it would leave the page fullscreen after a second press.
        if (vk === GW.keyCode('F11')) e.preventDefault();
        if (GW.audio) GW.resumeAudio();
        if (!vk) return;
        if (vk === GW.keyCode('Escape') && GW.keepEscape()) {
          e.preventDefault();
          delete GW.held[vk];
          return;
        }
        if (!GW.swallowed[vk]) GW.held[vk] = true;
        GW.push(3, vk); // a key press (Window.cpp numbers them), auto-repeat included
      });
      GW.listen(window, 'keyup', function(e) {
        var vk = GW.virtualKey(e);
        if ((GW.gameKey(vk) && !e.altKey && !e.metaKey) || vk === GW.keyCode('F11')) e.preventDefault();
        delete GW.held[vk];
        delete GW.swallowed[vk];
        if (vk === GW.keyCode('Escape')) GW.escapeKeptAt = GW.leftFullscreenAt = -1e9;
      });
      GW.listen(window, 'pointerdown', function() {
        if (GW.audio) GW.resumeAudio();
      });
      GW.listen(window, 'focus', function() { GW.focused = true; });
      GW.listen(window, 'blur', function() { GW.focused = false; GW.loseKeys(); });
      GW.listen(document, 'visibilitychange', function() {
        if (document.visibilityState !== 'visible') GW.loseKeys();
        else GW.push(1); // an expose
      });
      GW.listen(window, 'resize', function() { GW.push(2); }); // a resize
      // A turned device: the picture follows at once, not at the next resize.
      GW.listen(window, 'orientationchange', function() { GW.push(2); });
      GW.listen(window, 'touchstart', function() { GW.seeTouch(); }, {passive: true});
      GW.listen(document, 'fullscreenchange', function() {
        if (GW.fullscreenAsked === false && document.fullscreenElement) {
          document.exitFullscreen().catch(function() { GW.fullscreenAsked = null; });
          return;
        }
        GW.fullscreenAsked = null;
        if (!document.fullscreenElement) GW.leftFullscreenAt = performance.now();
        Object.keys(GW.windows).forEach(function(id) { GW.layoutTouch(GW.windows[id]); });
      });
      GW.listen(document, 'fullscreenerror', function() { GW.fullscreenAsked = null; });
      if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) GW.seeTouch();
    },

    // Escape while the page is fullscreen only leaves fullscreen, in every
    // browser. Chromium keeps that press to itself; Firefox leaves and hands
    // it on too, maybe after it has left, and then keeps its key-up, so that
    // the key's next press comes as a repeat. So an Escape within a second
    // of the page leaving fullscreen, or of the last Escape kept from the
    // game, is kept as well (the key held, or pressed again at once), until
    // the key is seen to come up.
    escapeKeepFor: 1000,
    escapeKeptAt: -1e9, // performance.now() of the last Escape kept from the game
    keepEscape: function() {
      var now = performance.now();
      var keep = !!document.fullscreenElement || now - GW.leftFullscreenAt < GW.escapeKeepFor ||
                 now - GW.escapeKeptAt < GW.escapeKeepFor;
      if (document.fullscreenElement) document.exitFullscreen().catch(function() {});
      if (keep) GW.escapeKeptAt = now;
      return keep;
    },

    // The on-screen controls, for a device that touches: a direction pad, a
    // jump button and a fullscreen button, each finger held by the control it
    // came down on. Read with the pads (gorvald_pad_state), in the same bits.
    touchBits: {left: 1, right: 2, up: 4, down: 8, jump: 16},

    seeTouch: function() {
      if (GW.touchSeen) return;
      GW.touchSeen = true;
      Object.keys(GW.windows).forEach(function(id) { GW.addTouch(GW.windows[id]); });
    },

    addTouch: function(w) {
      if (!w.resizable || w.touch) return;
      var make = function(name, text) {
        var e = document.createElement('div');
        e.className = 'gorvald-touch gorvald-' + name;
        e.dataset.control = name;
        var s = e.style;
        s.position = 'absolute';
        s.boxSizing = 'border-box';
        s.display = 'flex';
        s.alignItems = 'center';
        s.justifyContent = 'center';
        s.color = 'rgba(255, 255, 255, 0.8)';
        s.font = 'bold 20px sans-serif';
        s.border = '2px solid rgba(255, 255, 255, 0.5)';
        s.userSelect = s.webkitUserSelect = 'none';
        s.touchAction = 'none';
        e.textContent = text;
        w.frame.appendChild(e);
        return e;
      };
      var pad = make('pad', '');
      pad.style.borderRadius = '50%';
      pad.arrows = {};
      [['up', '\u25B2', '50%', '18%'], ['down', '\u25BC', '50%', '82%'],
       ['left', '\u25C0', '18%', '50%'], ['right', '\u25B6', '82%', '50%']].forEach(function(a) {
        var arrow = document.createElement('span');
        arrow.textContent = a[1];
        arrow.style.position = 'absolute';
        arrow.style.left = a[2];
        arrow.style.top = a[3];
        arrow.style.transform = 'translate(-50%, -50%)';
        pad.appendChild(arrow);
        pad.arrows[a[0]] = arrow;
      });
      var jump = make('jump', 'JUMP');
      jump.style.borderRadius = '50%';
      var full = make('full', '');
      full.style.borderRadius = '8px';
      w.touch = {pad: pad, jump: jump, full: full};
      var down = function(e) {
        e.preventDefault(); // no scrolling, zooming or mouse events from these fingers
        if (GW.audio) GW.resumeAudio();
        for (var i = 0; i < e.changedTouches.length; i++) {
          var t = e.changedTouches[i];
          GW.fingers[t.identifier] = {control: e.currentTarget.dataset.control, bits: 0};
        }
        move(e);
      };
      var move = function(e) {
        e.preventDefault();
        for (var i = 0; i < e.changedTouches.length; i++) {
          var t = e.changedTouches[i], f = GW.fingers[t.identifier];
          if (!f) continue;
          if (f.control === 'jump') f.bits = GW.touchBits.jump;
          else if (f.control === 'pad') f.bits = GW.padDirection(pad, t.clientX, t.clientY);
        }
        GW.showFingers();
      };
      var up = function(e) {
        e.preventDefault();
        for (var i = 0; i < e.changedTouches.length; i++) {
          var t = e.changedTouches[i], f = GW.fingers[t.identifier];
          delete GW.fingers[t.identifier];
          // The browser allows fullscreen only in answer to a gesture: this one.
          if (f && f.control === 'full' && e.type === 'touchend') {
            if (document.fullscreenElement) document.exitFullscreen().catch(function() {});
            else document.documentElement.requestFullscreen().catch(function() {});
          }
        }
        GW.showFingers();
      };
      [pad, jump, full].forEach(function(e) {
        e.addEventListener('touchstart', down, {passive: false});
        e.addEventListener('touchmove', move, {passive: false});
        e.addEventListener('touchend', up, {passive: false});
        e.addEventListener('touchcancel', up, {passive: false});
      });
      GW.layoutTouch(w);
    },

    // The direction of a finger at (x, y) on the pad: by the larger of its
    // offsets from the middle, none within the middle's small dead zone. A
    // finger sliding round the pad turns without lifting.
    padDirection: function(pad, x, y) {
      var r = pad.getBoundingClientRect();
      var dx = x - (r.left + r.width / 2), dy = y - (r.top + r.height / 2);
      if (Math.hypot(dx, dy) < r.width * 0.12) return 0;
      var b = GW.touchBits;
      if (Math.abs(dx) > Math.abs(dy)) return dx < 0 ? b.left : b.right;
      return dy < 0 ? b.up : b.down;
    },

    heldByFingers: function() {
      var bits = 0;
      for (var id in GW.fingers) bits |= GW.fingers[id].bits; // read each frame: no garbage
      return bits;
    },

    showFingers: function() {
      var bits = GW.heldByFingers(), lit = 'rgba(255, 255, 255, 0.35)';
      Object.keys(GW.windows).forEach(function(id) {
        var t = GW.windows[id].touch;
        if (!t) return;
        t.jump.style.background = bits & GW.touchBits.jump ? lit : t.jump.idle;
        Object.keys(t.pad.arrows).forEach(function(name) {
          t.pad.arrows[name].style.color = bits & GW.touchBits[name] ? '#fff' : '';
        });
      });
    },

    // The controls' places, in CSS pixels of the window's box: the pad at the
    // bottom left, jump at the bottom right, fullscreen above jump; each in
    // the letterbox bar where the bar has room for it, else over the
    // picture's edge, and then see-through.
    layoutTouch: function(w) {
      var t = w.touch;
      if (!t) return;
      var width = w.frame.clientWidth, height = w.frame.clientHeight;
      var p = w.picture || [0, 0, width, height]; // left, top, right, bottom
      var size = Math.max(96, Math.min(180, Math.min(width, height) * 0.3));
      var margin = size * 0.1;
      // Along one side: centred in the bar before Low (or after High) when
      // it fits, else Inset from that edge of the box.
      var before = function(low, length) {
        return low >= length + 2 * margin ? (low - length) / 2 : margin;
      };
      var after = function(high, extent, length) {
        var bar = extent - high;
        return bar >= length + 2 * margin ? high + (bar - length) / 2 : extent - length - margin;
      };
      var place = function(e, left, top, side) {
        var over = left < p[2] && left + side > p[0] && top < p[3] && top + side > p[1];
        e.idle = over ? 'rgba(255, 255, 255, 0.08)' : 'rgba(255, 255, 255, 0.15)';
        var s = e.style;
        s.left = left + 'px';
        s.top = top + 'px';
        s.width = s.height = side + 'px';
        s.opacity = over ? '0.5' : '1';
        s.background = e.idle;
        s.display = 'flex';
        return [left, top];
      };
      var padTop = after(p[3], height, size);
      place(t.pad, before(p[0], size), padTop, size);
      var jumpSide = size * 0.6;
      var jump = place(t.jump, after(p[2], width, jumpSide), padTop + (size - jumpSide) / 2, jumpSide);
      var fullSide = 44;
      place(t.full, jump[0] + (jumpSide - fullSide) / 2, jump[1] - fullSide - margin, fullSide);
      // Corners pointing out, or in while fullscreen.
      t.full.innerHTML = '<svg viewBox="0 0 24 24" width="24" height="24"><path fill="none" ' +
        'stroke="currentColor" stroke-width="2.5" d="' + (document.fullscreenElement ?
          'M9 3v6H3M15 3v6h6M15 21v-6h6M9 21v-6H3' : 'M3 9V3h6M15 3h6v6M21 15v6h-6M9 21H3v-6') + '"/></svg>';
      GW.showFingers();
    },

    // The drawable size of a window's canvas in device pixels.
    outputSize: function(w) {
      var r = w.frame.getBoundingClientRect();
      var dpr = window.devicePixelRatio || 1;
      return [Math.round(r.width * dpr), Math.round(r.height * dpr)];
    },

    // The scratch canvas holding a picture of ours, opaque or premultiplied
    // 0xAARRGGBB words.
    loadScratch: function(src, stride, width, height, opaque) {
      if (!GW.scratch) GW.scratch = document.createElement('canvas');
      var c = GW.scratch;
      c.width = width;
      c.height = height;
      // Every composing step reads its result back.
      var ctx = c.getContext('2d', {willReadFrequently: true});
      var img = ctx.createImageData(width, height);
      var d = img.data, words = stride >> 2, base = src >> 2;
      for (var y = 0; y < height; y++) {
        for (var x = 0; x < width; x++) {
          var p = HEAPU32[base + y * words + x] >>> 0, a = opaque ? 255 : p >>> 24;
          var i = (y * width + x) * 4;
          var r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
          if (a && a < 255) {
            r = Math.min(255, Math.round(r * 255 / a));
            g = Math.min(255, Math.round(g * 255 / a));
            b = Math.min(255, Math.round(b * 255 / a));
          }
          d[i] = r; d[i + 1] = g; d[i + 2] = b; d[i + 3] = a;
        }
      }
      ctx.putImageData(img, 0, 0);
      return ctx;
    },

    // An ImageData back into our words, premultiplied, opaque or not.
    storeRgba: function(img, dest, stride, opaque) {
      var d = img.data, words = stride >> 2, base = dest >> 2;
      for (var y = 0; y < img.height; y++) {
        for (var x = 0; x < img.width; x++) {
          var i = (y * img.width + x) * 4, a = opaque ? 255 : d[i + 3];
          var r = d[i], g = d[i + 1], b = d[i + 2];
          if (a < 255) {
            r = Math.round(r * a / 255);
            g = Math.round(g * a / 255);
            b = Math.round(b * a / 255);
          }
          HEAPU32[base + y * words + x] = (opaque ? 0 : a << 24) | r << 16 | g << 8 | b;
        }
      }
    },


    resumeAudio: function() {
      var a = GW.audio;
      if (a && a.context.state === 'suspended') a.context.resume().catch(function() {});
    },

    closeAudio: function() {
      var a = GW.audio;
      GW.audio = null;
      a.open = false;
      a.node.port.onmessage = null;
      a.node.port.postMessage('stop');
      a.node.disconnect();
      a.context.close().catch(function() {});
    },
  },

  gorvald_window_open__deps: ['$GW'],
  gorvald_window_open: function(resizable, width, height, title) {
    if (typeof document === 'undefined' || !document.body) return 0;
    GW.startListening();
    // The window is a black box of the page: the whole page for a resizable
    // one, else Width x Height over its middle. The picture's canvas sits
    // inside it at the letterbox rectangle and the browser scales it there
    // with nearest sampling; the box's black shows as the bars.
    var frame = document.createElement('div');
    frame.className = 'gorvald-frame';
    var s = frame.style;
    s.position = 'fixed';
    s.background = 'black';
    s.overflow = 'hidden';
    if (resizable) {
      s.left = '0'; s.top = '0'; s.width = '100vw'; s.height = '100vh';
    } else {
      s.left = '50%'; s.top = '50%'; s.width = width + 'px'; s.height = height + 'px';
      s.transform = 'translate(-50%, -50%)';
    }
    var canvas = document.createElement('canvas');
    canvas.className = 'gorvald-window';
    canvas.width = 0;
    canvas.height = 0;
    s = canvas.style;
    s.position = 'absolute';
    s.display = 'block';
    s.imageRendering = 'pixelated';
    var ctx = canvas.getContext('2d', {alpha: false});
    if (!ctx) return 0;
    frame.appendChild(canvas);
    document.body.appendChild(frame);
    var id = GW.nextId++;
    var w = {frame: frame, canvas: canvas, ctx: ctx, queue: [], image: null, place: '', whole: true,
             resizable: !!resizable, picture: null, touch: null};
    GW.windows[id] = w;
    frame.style.touchAction = 'none';
    if (GW.touchSeen) GW.addTouch(w);
    // A browser short of memory may drop the canvas's pixels.
    canvas.addEventListener('contextrestored', function() { w.whole = true; });
    frame.addEventListener('click', function(e) {
      if (e.button === 0) w.queue.push([4, 0]); // a click
      GW.wake();
    });
    var name = UTF8ToString(title);
    if (name) document.title = name;
    return id;
  },

  gorvald_window_close__deps: ['$GW'],
  gorvald_window_close: function(id) {
    var w = GW.windows[id];
    if (!w) return;
    w.frame.remove();
    delete GW.windows[id];
  },

  gorvald_window_poll__deps: ['$GW'],
  gorvald_window_poll: function(id) {
    var w = GW.windows[id];
    if (!w || !w.queue.length) return -1;
    var e = w.queue.shift();
    return e[0] | e[1] << 8;
  },

  gorvald_window_output_size__deps: ['$GW'],
  gorvald_window_output_size: function(id, out) {
    var w = GW.windows[id];
    var size = w && document.visibilityState === 'visible' ? GW.outputSize(w) : [0, 0];
    HEAP32[out >> 2] = size[0];
    HEAP32[(out >> 2) + 1] = size[1];
  },

  gorvald_window_present__deps: ['$GW'],
  gorvald_window_present: function(id, rgba, width, height, left, top, right, bottom, rects, count) {
    var w = GW.windows[id];
    if (!w) return;
    var canvas = w.canvas;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      w.image = null;
      w.whole = true; // a canvas made anew is blank
    }
    if (!w.image || w.imageBuffer !== HEAPU8.buffer || w.imageAt !== rgba) {
      // A view of the program's own pixels, made again only when they move.
      w.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4),
                              width, height);
      w.imageBuffer = HEAPU8.buffer;
      w.imageAt = rgba;
    }
    // The pixels always hold the whole picture: the rectangles say where it
    // may differ from what the canvas shows.
    var way = window['gorvaldPresentWay'] || GW.presentWay;
    if (w.whole) {
      w.whole = false;
      w.ctx.putImageData(w.image, 0, 0);
    } else if (way === 'rects') {
      for (var i = 0, r = rects >> 2; i < count; i++, r += 4)
        w.ctx.putImageData(w.image, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
    } else if (count) {
      // One put of the box round every changed rectangle ('box'), or of
      // the whole rows they span ('rows').
      var l = width, t = height, rr = 0, b = 0;
      for (var i = 0, r = rects >> 2; i < count; i++, r += 4) {
        l = Math.min(l, HEAP32[r]);
        t = Math.min(t, HEAP32[r + 1]);
        rr = Math.max(rr, HEAP32[r] + HEAP32[r + 2]);
        b = Math.max(b, HEAP32[r + 1] + HEAP32[r + 3]);
      }
      if (way === 'rows' || way === 'whole') { l = 0; rr = width; }
      if (way === 'whole') { t = 0; b = height; }
      w.ctx.putImageData(w.image, 0, 0, l, t, rr - l, b - t);
    }
    var tap = window['gorvaldPresentTap']; // a test's look at what the canvas now holds
    if (tap) tap(canvas, w.image);
    // The rectangle is in device pixels; the page places in CSS pixels.
    var dpr = window.devicePixelRatio || 1;
    var place = left + ',' + top + ',' + right + ',' + bottom + ',' + dpr;
    if (place !== w.place) {
      w.place = place;
      var s = canvas.style;
      s.left = left / dpr + 'px';
      s.top = top / dpr + 'px';
      s.width = (right - left) / dpr + 'px';
      s.height = (bottom - top) / dpr + 'px';
      w.picture = [left / dpr, top / dpr, right / dpr, bottom / dpr];
      GW.layoutTouch(w);
    }
  },

  gorvald_window_set_icon: function(argb, width, height, stride) {
    var c = document.createElement('canvas');
    c.width = width;
    c.height = height;
    var ctx = c.getContext('2d');
    var img = ctx.createImageData(width, height);
    for (var y = 0; y < height; y++) {
      for (var x = 0; x < width; x++) {
        var p = HEAPU32[(argb + y * stride >> 2) + x] >>> 0, i = (y * width + x) * 4;
        img.data[i] = p >> 16 & 0xFF; img.data[i + 1] = p >> 8 & 0xFF;
        img.data[i + 2] = p & 0xFF; img.data[i + 3] = p >>> 24;
      }
    }
    ctx.putImageData(img, 0, 0);
    var link = document.querySelector('link[rel="icon"]') || document.createElement('link');
    link.rel = 'icon';
    link.href = c.toDataURL('image/png');
    document.head.appendChild(link);
  },

  gorvald_window_set_fullscreen__deps: ['$GW'],
  gorvald_window_set_fullscreen: function(id, on) {
    var w = GW.windows[id];
    if (!w) return;
    // Until the browser has answered, the page counts as what was asked
    // for: a second press soon after the first toggles back.
    var done = function() { GW.fullscreenAsked = null; };
    var now = GW.fullscreenAsked !== null ? GW.fullscreenAsked : !!document.fullscreenElement;
    if (!!on === now) return;
    GW.fullscreenAsked = !!on;
    if (on) document.documentElement.requestFullscreen().catch(done);
    else if (document.fullscreenElement) document.exitFullscreen().catch(done);
    // else: on its way in; it leaves as soon as it is there (fullscreenchange)
  },

  gorvald_window_is_fullscreen__deps: ['$GW'],
  gorvald_window_is_fullscreen: function() {
    if (GW.fullscreenAsked !== null) return GW.fullscreenAsked ? 1 : 0;
    return document.fullscreenElement ? 1 : 0;
  },

  gorvald_has_focus__deps: ['$GW'],
  gorvald_has_focus: function() {
    return GW.hasFocus() ? 1 : 0;
  },

  gorvald_key_down__deps: ['$GW'],
  gorvald_key_down: function(vk) {
    return GW.held[vk] && GW.hasFocus() ? 1 : 0;
  },

  // The game pads of the Gamepad API and the fingers on the on-screen
  // controls, all OR-ed together, as bits:
  // 1 left, 2 right, 4 up, 8 down, 16 jump (south or east button), 32 start.
  // Standard mapping: the d-pad is buttons 12 to 15, the left stick axes 0
  // and 1, counted past half-way.
  gorvald_pad_state__deps: ['$GW'],
  gorvald_pad_state: function() {
    if (!GW.hasFocus()) return 0;
    var bits = GW.heldByFingers();
    var pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (var i = 0; i < pads.length; i++) {
      var p = pads[i];
      if (!p || !p.connected) continue;
      var down = function(b) { return p.buttons[b] && p.buttons[b].pressed; };
      var x = p.axes[0] || 0, y = p.axes[1] || 0, half = GW.stickHalfWay;
      if (down(14) || x < -half) bits |= 1;
      if (down(15) || x > half) bits |= 2;
      if (down(12) || y < -half) bits |= 4;
      if (down(13) || y > half) bits |= 8;
      if (down(0) || down(1)) bits |= 16;
      if (down(9)) bits |= 32;
    }
    var tap = window['gorvaldPadTap']; // a test's look at what the game reads
    if (tap) tap(bits);
    return bits;
  },

  gorvald_drop_pending_events__deps: ['$GW'],
  gorvald_drop_pending_events: function() {
    Object.keys(GW.windows).forEach(function(id) { GW.windows[id].queue = []; });
    // A key still held from before reads up until it is let go.
    Object.keys(GW.held).forEach(function(vk) { GW.swallowed[vk] = true; });
    GW.held = {};
  },

  // The program's waits: till the next animation frame, or till an event
  // comes or the next animation frame, whichever is first. While the page
  // is hidden the browser runs no animation frames: a timer stands in.
  gorvald_wait__deps: ['$GW'],
  gorvald_wait: function(forEvent, ms) {
    Asyncify.handleSleep(function(wakeUp) {
      var done = false;
      var finish = function() {
        if (done) return;
        done = true;
        GW.waiter = null;
        wakeUp();
      };
      if (forEvent) GW.waiter = finish;
      if (document.visibilityState === 'visible') requestAnimationFrame(finish);
      else setTimeout(finish, Math.max(ms, 10));
    });
  },

  gorvald_audio_open__deps: ['$GW'],
  gorvald_audio_open: function(device, blockSamples, leadSamples) {
    return Asyncify.handleAsync(async function() {
      try {
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return 0;
        var context = new Context({sampleRate: 22050});
        if (!context.audioWorklet || context.sampleRate !== 22050) {
          context.close();
          return 0;
        }
        // Beside gorvald.js on the site (AudioWorklet.js in the source).
        await context.audioWorklet.addModule(locateFile('gorvald-worklet.js'));
        // How many samples the worklet has left when it asks for the next
        // block (a measuring page may set its own).
        var lead = window['gorvaldAudioLead'] !== undefined ? window['gorvaldAudioLead'] : leadSamples;
        var node = new AudioWorkletNode(context, 'gorvald-output', {
          numberOfInputs: 0, outputChannelCount: [1],
          processorOptions: {lead: lead, blockSamples: blockSamples, ringSamples: lead + 4 * blockSamples}});
        node.connect(context.destination);
        var a = {context: context, node: node, device: device, open: true, staging: 0};
        node.port.onmessage = function(e) {
          // A block has been played: it goes back full of the next samples.
          if (!a.open) return;
          var tap = window['gorvaldAudioTap'];
          if (tap) tap(new Int16Array(e.data.block), e.data.short);
          a.fill(e.data.block);
        };
        a.fill = function(buffer) {
          var samples = new Int16Array(buffer);
          Module['_GorvaldAudioFill'](a.device, a.staging);
          if (!a.open) return;
          samples.set(HEAP16.subarray(a.staging >> 1, (a.staging >> 1) + samples.length));
          a.node.port.postMessage(buffer, [buffer]);
        };
        GW.audio = a;
        GW.startListening();
        return 1;
      } catch (e) {
        return 0; // no audio: silent, no message
      }
    });
  },

  gorvald_audio_start__deps: ['$GW'],
  gorvald_audio_start: function(staging, samples, blocks) {
    var a = GW.audio;
    if (!a) return;
    a.staging = staging;
    for (var i = 0; i < blocks; i++) a.fill(new ArrayBuffer(samples * 2));
    GW.resumeAudio();
  },

  gorvald_audio_close__deps: ['$GW'],
  gorvald_audio_close: function() {
    if (GW.audio) GW.closeAudio();
  },

  // A PNG decoded by the browser into a handle of its pixels; 0 when the
  // browser cannot decode it.
  gorvald_png_decode__deps: ['$GW'],
  gorvald_png_decode: function(bytes, length) {
    return Asyncify.handleAsync(async function() {
      try {
        var blob = new Blob([HEAPU8.slice(bytes, bytes + length)], {type: 'image/png'});
        var bitmap = await createImageBitmap(blob, {premultiplyAlpha: 'none', colorSpaceConversion: 'none'});
        var c = document.createElement('canvas');
        c.width = bitmap.width;
        c.height = bitmap.height;
        var ctx = c.getContext('2d', {willReadFrequently: true});
        ctx.drawImage(bitmap, 0, 0);
        bitmap.close();
        var img = ctx.getImageData(0, 0, c.width, c.height);
        var opaque = true;
        for (var i = 3; i < img.data.length; i += 4)
          if (img.data[i] !== 255) { opaque = false; break; }
        var id = GW.nextPicture++;
        GW.pictures[id] = {image: img, opaque: opaque};
        return id;
      } catch (e) {
        return 0;
      }
    });
  },

  gorvald_png_info__deps: ['$GW'],
  gorvald_png_info: function(id, out) {
    var p = GW.pictures[id];
    HEAP32[out >> 2] = p.image.width;
    HEAP32[(out >> 2) + 1] = p.image.height;
    HEAP32[(out >> 2) + 2] = p.opaque ? 1 : 0;
  },

  gorvald_png_take__deps: ['$GW'],
  gorvald_png_take: function(id, dest, stride) {
    var p = GW.pictures[id];
    delete GW.pictures[id];
    if (dest) GW.storeRgba(p.image, dest, stride, p.opaque);
  },

  gorvald_picture_draw__deps: ['$GW'],
  gorvald_picture_draw: function(dest, dstride, dw, dh, dopaque, src, sstride, sw, sh, sopaque,
                                 left, top, width, height, nearest) {
    var source = document.createElement('canvas');
    source.width = sw;
    source.height = sh;
    GW.loadScratch(src, sstride, sw, sh, sopaque);
    source.getContext('2d').drawImage(GW.scratch, 0, 0);
    var ctx = GW.loadScratch(dest, dstride, dw, dh, dopaque);
    ctx.save();
    ctx.beginPath();
    ctx.rect(left, top, width, height);
    ctx.clip();
    ctx.imageSmoothingEnabled = !nearest;
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(source, left, top, width, height);
    ctx.restore();
    GW.storeRgba(ctx.getImageData(0, 0, dw, dh), dest, dstride, dopaque);
  },

  gorvald_picture_text__deps: ['$GW'],
  gorvald_picture_text: function(dest, stride, w, h, opaque, text, family, sizePx, bold,
                                 color, left, top, width, height) {
    var ctx = GW.loadScratch(dest, stride, w, h, opaque);
    ctx.save();
    ctx.beginPath();
    ctx.rect(left, top, width, height);
    ctx.clip();
    ctx.font = (bold ? 'bold ' : '') + sizePx + 'px "' + UTF8ToString(family) + '", sans-serif';
    ctx.textBaseline = 'alphabetic';
    ctx.textAlign = 'left';
    var line = UTF8ToString(text);
    var m = ctx.measureText(line);
    // Whole-pixel pen positions keep the stems crisp, as a label's are.
    var x = left + Math.floor((width - Math.round(m.width)) / 2);
    var baseline = top + Math.ceil(m.fontBoundingBoxAscent || sizePx * 0.93);
    ctx.fillStyle = 'rgb(' + (color & 0xFF) + ',' + (color >> 8 & 0xFF) + ',' + (color >> 16 & 0xFF) + ')';
    ctx.fillText(line, x, baseline);
    ctx.restore();
    GW.storeRgba(ctx.getImageData(0, 0, w, h), dest, stride, opaque);
  },
});

// The page shell of the web backend, linked with --js-library beside
// Input.js, Sound.js and Pictures.js: it starts and stops the game, opens
// the windows (each a <canvas> in a box of the page), listens to the page,
// hands the program its waits and wakes it, and takes the page in and out
// of fullscreen. Everything hangs off one object of the module instance, so
// a second run of the game on the same page starts clean. The other parts
// hang their own objects off it (GW.parts) and are told what happens to the
// page by GW.tell: 'listen' (the page is first listened to), 'gesture' (a
// key or a finger: sound may start), 'lose' (keys let go where we cannot see
// them), 'window' (a window opened), 'layout' (a window's picture moved) and
// 'stop' (the game ended).

mergeInto(LibraryManager.library, {
  $GW__deps: ['$Asyncify'],
  $GW__postset: 'GW.init();',
  $GW: {
    windows: {},    // id -> {frame, canvas, ctx, native, resizable, picture, touch, ...}
    nextId: 1,
    parts: [],      // the other parts' objects
    focused: false,
    waiter: null,   // resolves the program's pending wait, if any
    listeners: [],  // [target, type, handler], taken down when the game ends
    fullscreenAsked: null, // fullscreen asked for and not yet there (true or false), else null
    leftFullscreenAt: -1e9, // performance.now() when the page last left fullscreen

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

    // Tells every part that has a handler of that name.
    tell: function(what, arg) {
      GW.parts.forEach(function(part) { if (part[what]) part[what](arg); });
    },

    listen: function(target, type, handler, options) {
      target.addEventListener(type, handler, options);
      GW.listeners.push([target, type, handler, options]);
    },

    stop: function() {
      GW.listeners.forEach(function(l) { l[0].removeEventListener(l[1], l[2], l[3]); });
      GW.listeners = [];
      GW.each(function(w) { w.frame.remove(); });
      GW.windows = {};
      GW.tell('stop');
    },

    each: function(f) {
      Object.keys(GW.windows).forEach(function(id) { f(GW.windows[id]); });
    },

    hasFocus: function() {
      return GW.focused && document.visibilityState === 'visible';
    },

    // Each window's queue takes the event (a function of the program's,
    // exported under that name); the program's wait ends.
    push: function(event) {
      GW.each(function(w) { Module[event](w.native); });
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
      GW.listen(window, 'pointerdown', function() { GW.tell('gesture'); });
      GW.listen(window, 'focus', function() { GW.focused = true; });
      GW.listen(window, 'blur', function() { GW.focused = false; GW.tell('lose'); });
      GW.listen(document, 'visibilitychange', function() {
        if (document.visibilityState !== 'visible') GW.tell('lose');
        else GW.push('_GorvaldPageExpose');
      });
      GW.listen(window, 'resize', function() { GW.push('_GorvaldPageResize'); });
      // A turned device: the picture follows at once, not at the next resize.
      GW.listen(window, 'orientationchange', function() { GW.push('_GorvaldPageResize'); });
      GW.listen(document, 'fullscreenchange', function() {
        if (GW.fullscreenAsked === false && document.fullscreenElement) {
          document.exitFullscreen().catch(function() { GW.fullscreenAsked = null; });
          return;
        }
        GW.fullscreenAsked = null;
        if (!document.fullscreenElement) GW.leftFullscreenAt = performance.now();
        GW.each(function(w) { GW.tell('layout', w); });
      });
      GW.listen(document, 'fullscreenerror', function() { GW.fullscreenAsked = null; });
      GW.tell('listen');
    },

    // Fullscreen in or out by the player's own gesture (an on-screen button).
    toggleFullscreen: function() {
      if (document.fullscreenElement) document.exitFullscreen().catch(function() {});
      else document.documentElement.requestFullscreen().catch(function() {});
    },

    // Escape while the page is fullscreen only leaves fullscreen, in every
    // browser. Chromium keeps that press to itself; Firefox leaves and hands
    // it on too, maybe after it has left, and then keeps its key-up, so that
    // the key's next press comes as a repeat. So an Escape within a second
    // of the page leaving fullscreen, or of the last Escape kept from the
    // game, is kept as well (the key held, or pressed again at once), until
    // the key is seen to come up (escapeUp).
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
    escapeUp: function() {
      GW.escapeKeptAt = GW.leftFullscreenAt = -1e9;
    },

    // The drawable size of a window's canvas in device pixels.
    outputSize: function(w) {
      var r = w.frame.getBoundingClientRect();
      var dpr = window.devicePixelRatio || 1;
      return [Math.round(r.width * dpr), Math.round(r.height * dpr)];
    },
  },

  gorvald_window_open__deps: ['$GW'],
  gorvald_window_open: function(native, resizable, width, height, title) {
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
    // Only our own pixels are ever put on the canvas, never drawn by the
    // engine: a canvas kept in main memory takes them fastest. WebKitGTK
    // otherwise keeps it on its GL device (Mesa's software one where there
    // is no GPU) and spends 3 ms a frame there, against 0.3 ms; Chromium
    // and Firefox take either alike. (bench/web/engines.mjs's canvas=engine
    // asks for the engine's own choice, to compare.)
    var options = window['gorvaldCanvasOptions'] || {alpha: false, willReadFrequently: true};
    var ctx = canvas.getContext('2d', options);
    if (!ctx) return 0;
    frame.appendChild(canvas);
    document.body.appendChild(frame);
    var id = GW.nextId++;
    var w = {id: id, native: native, frame: frame, canvas: canvas, ctx: ctx, image: null, place: '',
             whole: true, resizable: !!resizable, picture: null, touch: null};
    GW.windows[id] = w;
    frame.style.touchAction = 'none';
    GW.tell('window', w);
    // A browser short of memory may drop the canvas's pixels.
    canvas.addEventListener('contextrestored', function() { w.whole = true; });
    frame.addEventListener('click', function(e) {
      if (e.button === 0 && GW.windows[id] === w) Module['_GorvaldPageClick'](native);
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

  // The window's box in CSS pixels.
  gorvald_window_size__deps: ['$GW'],
  gorvald_window_size: function(id, width, height) {
    var w = GW.windows[id];
    var r = w ? w.frame.getBoundingClientRect() : {width: 0, height: 0};
    HEAP32[width >> 2] = Math.round(r.width);
    HEAP32[height >> 2] = Math.round(r.height);
  },

  gorvald_window_output_size__deps: ['$GW'],
  gorvald_window_output_size: function(id, width, height) {
    var w = GW.windows[id];
    var size = w && document.visibilityState === 'visible' ? GW.outputSize(w) : [0, 0];
    HEAP32[width >> 2] = size[0];
    HEAP32[height >> 2] = size[1];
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
});

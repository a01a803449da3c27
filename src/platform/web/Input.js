// The page's input (a part of PageShell.js): keys, game pads and the
// on-screen touch controls. The program hands over its figures when a
// window opens (gorvald_input_*): the codes of the keys the page knows by
// name, the keys it plays with, the bit of each pad button and a stick's
// half-way mark; the page keeps no copy of them. Each key press goes into
// the windows' queues with the modifiers held at it and whether it is an
// auto-repeat; which keys are held, the program reads when it likes.

mergeInto(LibraryManager.library, {
  $GWInput__deps: ['$GW'],
  $GWInput__postset: 'GW.parts.push(GWInput);',
  $GWInput: {
    keyCodes: {},   // key name -> virtual-key code, as the program names them
    playKeys: {},   // virtual-key code -> true for the keys the game plays with
    padBits: {},    // pad button name -> its bit
    stickHalfWay: 1, // where a pad's stick starts to count (the axes run from -1 to 1)
    held: {},       // virtual-key code -> true while down
    swallowed: {},  // keys held when the events were dropped: ignored until let go
    touchSeen: false, // a touch, or a coarse pointer: the on-screen controls are drawn
    fingers: {},      // touch identifier -> {control: 'pad' | 'jump' | 'full', bits}

    // The virtual-key code of a key name ('Enter', 'a', 'F11'), 0 for keys
    // the game has no name for. Letters and digits are their upper-case
    // character, F1 to F12 follow F1.
    keyCode: function(name) {
      var codes = GWInput.keyCodes;
      if (name === 'Spacebar') name = ' '; // older browsers' name
      if (name in codes) return codes[name];
      if (name.length === 1) {
        var c = name.toUpperCase();
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c.charCodeAt(0);
      }
      var m = /^F([1-9]|1[0-2])$/.exec(name);
      return m && 'F1' in codes ? codes['F1'] + Number(m[1]) - 1 : 0;
    },

    // The code of a key event. Letters follow the layout; a layout without
    // Latin letters falls back to where the key sits on a US keyboard.
    virtualKey: function(e) {
      var vk = GWInput.keyCode(e.key || '');
      if (vk) return vk;
      var m = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(e.code || '');
      return m ? (m[1] || m[2]).charCodeAt(0) : 0;
    },

    // A key the page must not scroll or act on: the game's own, and F11,
    // the game's fullscreen key (the browser's toggle on top of it would
    // leave the page fullscreen after a second press).
    keptKey: function(e, vk) {
      return (GWInput.playKeys[vk] && !e.altKey && !e.metaKey) || vk === GWInput.keyCode('F11');
    },

    lose: function() {
      // Key-up events of keys let go elsewhere never reach us.
      GWInput.held = {};
      GWInput.swallowed = {};
      GWInput.fingers = {};
      GWInput.showFingers();
    },

    listen: function() {
      GW.listen(window, 'keydown', function(e) {
        var vk = GWInput.virtualKey(e);
        if (GWInput.keptKey(e, vk)) e.preventDefault();
        GW.tell('gesture');
        if (!vk) return;
        if (vk === GWInput.keyCode('Escape') && GW.keepEscape()) {
          e.preventDefault();
          delete GWInput.held[vk];
          return;
        }
        if (!GWInput.swallowed[vk]) GWInput.held[vk] = true;
        GW.each(function(w) {
          Module['_GorvaldPageKeyPress'](w.native, vk, e.shiftKey, e.ctrlKey, e.altKey, e.repeat);
        });
        GW.wake();
      });
      GW.listen(window, 'keyup', function(e) {
        var vk = GWInput.virtualKey(e);
        if (GWInput.keptKey(e, vk)) e.preventDefault();
        delete GWInput.held[vk];
        delete GWInput.swallowed[vk];
        if (vk === GWInput.keyCode('Escape')) GW.escapeUp();
      });
      GW.listen(window, 'touchstart', function() { GWInput.seeTouch(); }, {passive: true});
      if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) GWInput.seeTouch();
    },

    window: function(w) {
      if (GWInput.touchSeen) GWInput.addTouch(w);
    },

    layout: function(w) {
      GWInput.layoutTouch(w);
    },

    // The on-screen controls, for a device that touches: a direction pad, a
    // jump button and a fullscreen button, each finger held by the control it
    // came down on. Read with the pads (gorvald_pad_state), in the same bits.
    seeTouch: function() {
      if (GWInput.touchSeen) return;
      GWInput.touchSeen = true;
      GW.each(GWInput.addTouch);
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
        GW.tell('gesture');
        for (var i = 0; i < e.changedTouches.length; i++) {
          var t = e.changedTouches[i];
          GWInput.fingers[t.identifier] = {control: e.currentTarget.dataset.control, bits: 0};
        }
        move(e);
      };
      var move = function(e) {
        e.preventDefault();
        for (var i = 0; i < e.changedTouches.length; i++) {
          var t = e.changedTouches[i], f = GWInput.fingers[t.identifier];
          if (!f) continue;
          if (f.control === 'jump') f.bits = GWInput.padBits.jump;
          else if (f.control === 'pad') f.bits = GWInput.padDirection(pad, t.clientX, t.clientY);
        }
        GWInput.showFingers();
      };
      var up = function(e) {
        e.preventDefault();
        for (var i = 0; i < e.changedTouches.length; i++) {
          var t = e.changedTouches[i], f = GWInput.fingers[t.identifier];
          delete GWInput.fingers[t.identifier];
          // The browser allows fullscreen only in answer to a gesture: this one.
          if (f && f.control === 'full' && e.type === 'touchend') GW.toggleFullscreen();
        }
        GWInput.showFingers();
      };
      [pad, jump, full].forEach(function(e) {
        e.addEventListener('touchstart', down, {passive: false});
        e.addEventListener('touchmove', move, {passive: false});
        e.addEventListener('touchend', up, {passive: false});
        e.addEventListener('touchcancel', up, {passive: false});
      });
      GWInput.layoutTouch(w);
    },

    // The direction of a finger at (x, y) on the pad: by the larger of its
    // offsets from the middle, none within the middle's small dead zone. A
    // finger sliding round the pad turns without lifting.
    padDirection: function(pad, x, y) {
      var r = pad.getBoundingClientRect();
      var dx = x - (r.left + r.width / 2), dy = y - (r.top + r.height / 2);
      if (Math.hypot(dx, dy) < r.width * 0.12) return 0;
      var b = GWInput.padBits;
      if (Math.abs(dx) > Math.abs(dy)) return dx < 0 ? b.left : b.right;
      return dy < 0 ? b.up : b.down;
    },

    heldByFingers: function() {
      var bits = 0;
      for (var id in GWInput.fingers) bits |= GWInput.fingers[id].bits; // read each frame: no garbage
      return bits;
    },

    showFingers: function() {
      var bits = GWInput.heldByFingers(), lit = 'rgba(255, 255, 255, 0.35)', b = GWInput.padBits;
      GW.each(function(w) {
        var t = w.touch;
        if (!t) return;
        t.jump.style.background = bits & b.jump ? lit : t.jump.idle;
        Object.keys(t.pad.arrows).forEach(function(name) {
          t.pad.arrows[name].style.color = bits & b[name] ? '#fff' : '';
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
      GWInput.showFingers();
    },
  },

  // The program's figures, handed over as each window opens.
  gorvald_input_setup__deps: ['$GWInput'],
  gorvald_input_setup: function(stickHalfWay) {
    GWInput.keyCodes = {};
    GWInput.playKeys = {};
    GWInput.padBits = {};
    GWInput.stickHalfWay = stickHalfWay;
  },

  gorvald_input_name_key__deps: ['$GWInput'],
  gorvald_input_name_key: function(name, code) {
    GWInput.keyCodes[UTF8ToString(name)] = code;
  },

  gorvald_input_play_key__deps: ['$GWInput'],
  gorvald_input_play_key: function(code) {
    GWInput.playKeys[code] = true;
  },

  gorvald_input_pad_bit__deps: ['$GWInput'],
  gorvald_input_pad_bit: function(name, bit) {
    GWInput.padBits[UTF8ToString(name)] = bit;
  },

  gorvald_key_down__deps: ['$GWInput'],
  gorvald_key_down: function(vk) {
    return GWInput.held[vk] ? 1 : 0;
  },

  // The game pads of the Gamepad API and the fingers on the on-screen
  // controls, all OR-ed together, in the program's bits. Standard mapping:
  // the d-pad is buttons 12 to 15, the left stick axes 0 and 1, counted past
  // half-way; jump is the south or east button, start button 9.
  gorvald_pad_state__deps: ['$GWInput'],
  gorvald_pad_state: function() {
    var bits = GWInput.heldByFingers(), b = GWInput.padBits;
    var pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (var i = 0; i < pads.length; i++) {
      var p = pads[i];
      if (!p || !p.connected) continue;
      var down = function(n) { return p.buttons[n] && p.buttons[n].pressed; };
      var x = p.axes[0] || 0, y = p.axes[1] || 0, half = GWInput.stickHalfWay;
      if (down(14) || x < -half) bits |= b.left;
      if (down(15) || x > half) bits |= b.right;
      if (down(12) || y < -half) bits |= b.up;
      if (down(13) || y > half) bits |= b.down;
      if (down(0) || down(1)) bits |= b.jump;
      if (down(9)) bits |= b.start;
    }
    var tap = window['gorvaldPadTap']; // a test's look at what the game reads
    if (tap) tap(bits);
    return bits;
  },

  gorvald_drop_pending_events__deps: ['$GWInput'],
  gorvald_drop_pending_events: function() {
    // The page holds no events of its own: a key still held from before
    // reads up until it is let go.
    Object.keys(GWInput.held).forEach(function(vk) { GWInput.swallowed[vk] = true; });
    GWInput.held = {};
  },
});

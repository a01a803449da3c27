// The page's pictures (a part of PageShell.js): PNGs decoded by the
// browser, pictures scaled and text set on a scratch canvas, all read back
// into the program's own pixels, and each finished picture put on its
// window's canvas.

mergeInto(LibraryManager.library, {
  $GWPicture__deps: ['$GW'],
  $GWPicture: {
    scratch: null,  // canvas for composing pictures
    pictures: {},   // decoded PNG handle -> {image, opaque}
    nextPicture: 1,
    // How a changed picture goes onto its canvas: 'box', one put of the
    // box round the changed bands; 'rects', each band put on its own;
    // 'rows', one put of the rows they span; 'whole', the whole picture
    // (bench/web/engines.mjs sets gorvaldPresentWay to compare). WebKitGTK
    // spends about 1 ms on each put whatever its size, so one box costs it
    // a fifth of the bands' time; Chromium and Firefox put either in well
    // under a millisecond.
    presentWay: 'box',

    // The scratch canvas holding a picture of ours, opaque or premultiplied
    // 0xAARRGGBB words.
    loadScratch: function(src, stride, width, height, opaque) {
      if (!GWPicture.scratch) GWPicture.scratch = document.createElement('canvas');
      var c = GWPicture.scratch;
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
  },

  // A PNG decoded by the browser into a handle of its pixels; 0 when the
  // browser cannot decode it.
  gorvald_png_decode__deps: ['$GWPicture'],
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
        var id = GWPicture.nextPicture++;
        GWPicture.pictures[id] = {image: img, opaque: opaque};
        return id;
      } catch (e) {
        return 0;
      }
    });
  },

  gorvald_png_info__deps: ['$GWPicture'],
  gorvald_png_info: function(id, width, height, opaque) {
    var p = GWPicture.pictures[id];
    HEAP32[width >> 2] = p.image.width;
    HEAP32[height >> 2] = p.image.height;
    HEAP32[opaque >> 2] = p.opaque ? 1 : 0;
  },

  gorvald_png_take__deps: ['$GWPicture'],
  gorvald_png_take: function(id, dest, stride) {
    var p = GWPicture.pictures[id];
    delete GWPicture.pictures[id];
    if (dest) GWPicture.storeRgba(p.image, dest, stride, p.opaque);
  },

  gorvald_picture_draw__deps: ['$GWPicture'],
  gorvald_picture_draw: function(dest, dstride, dw, dh, dopaque, src, sstride, sw, sh, sopaque,
                                 left, top, width, height, nearest) {
    var source = document.createElement('canvas');
    source.width = sw;
    source.height = sh;
    GWPicture.loadScratch(src, sstride, sw, sh, sopaque);
    source.getContext('2d').drawImage(GWPicture.scratch, 0, 0);
    var ctx = GWPicture.loadScratch(dest, dstride, dw, dh, dopaque);
    ctx.save();
    ctx.beginPath();
    ctx.rect(left, top, width, height);
    ctx.clip();
    ctx.imageSmoothingEnabled = !nearest;
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(source, left, top, width, height);
    ctx.restore();
    GWPicture.storeRgba(ctx.getImageData(0, 0, dw, dh), dest, dstride, dopaque);
  },

  gorvald_picture_text__deps: ['$GWPicture'],
  gorvald_picture_text: function(dest, stride, w, h, opaque, text, family, sizePx, bold,
                                 color, left, top, width, height) {
    var ctx = GWPicture.loadScratch(dest, stride, w, h, opaque);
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
    GWPicture.storeRgba(ctx.getImageData(0, 0, w, h), dest, stride, opaque);
  },

  // A finished picture onto its window's canvas: Rgba its pixels, in the
  // canvas's byte order; Rects the bands where it differs from what the
  // canvas shows, [left, top, right, bottom] words each; placed at the
  // letterbox rectangle Left, Top, Right, Bottom of the window's box.
  gorvald_window_present__deps: ['$GW', '$GWPicture'],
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
    // The pixels always hold the whole picture: the bands say where it
    // may differ from what the canvas shows.
    var way = window['gorvaldPresentWay'] || GWPicture.presentWay;
    if (w.whole) {
      w.whole = false;
      w.ctx.putImageData(w.image, 0, 0);
    } else if (way === 'rects') {
      for (var i = 0, r = rects >> 2; i < count; i++, r += 4)
        w.ctx.putImageData(w.image, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2] - HEAP32[r],
                           HEAP32[r + 3] - HEAP32[r + 1]);
    } else if (count) {
      // One put of the box round every band ('box'), or of the whole rows
      // they span ('rows').
      var l = width, t = height, rr = 0, b = 0;
      for (var i = 0, r = rects >> 2; i < count; i++, r += 4) {
        l = Math.min(l, HEAP32[r]);
        t = Math.min(t, HEAP32[r + 1]);
        rr = Math.max(rr, HEAP32[r + 2]);
        b = Math.max(b, HEAP32[r + 3]);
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
      GW.tell('layout', w);
    }
  },
});

// The page's own script (gorvald-page.js on the site): it loads the game's
// program with a word on the page from the first moment, runs the game,
// says when it has ended and offers another run, and says in plain words
// what went wrong when it cannot start: files missing or damaged (reload),
// a stalled download, a host whose policy forbids WebAssembly, or a browser
// that lacks something the game needs. The browser is blamed only for the
// last.
'use strict';
(function() {
  // No new bytes for this long and the page says the download has stalled.
  const StallSeconds = 8;
  // The smallest programs that need what gorvald.wasm needs: nothing (the
  // site's policy may still forbid compiling it), the vector instructions
  // and the bulk memory instructions.
  const EmptyModule = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0]);
  const SimdModule = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1,
                                     0, 10, 8, 1, 6, 0, 65, 0, 253, 15, 11]);
  const BulkMemoryModule = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1,
                                           0, 5, 3, 1, 0, 1, 10, 13, 1, 11, 0, 65, 0, 65, 0, 65, 0,
                                           252, 11, 0, 11]);
  const Reload = 'Reload the page to try again.';

  const body = document.body;
  const message = document.getElementById('message');
  const text = document.getElementById('message-text');
  const again = document.getElementById('again');
  const loadingText = document.getElementById('loading-text');
  const loadingDetail = document.getElementById('loading-detail');

  let program = null; // gorvald.wasm compiled, kept for the next run

  function show(what, canRetry) {
    text.textContent = what;
    again.style.display = canRetry ? '' : 'none';
    message.style.display = 'flex';
    if (canRetry) again.focus();
  }

  function giveUp(what) {
    body.dataset.state = 'failed';
    show(what, false);
  }

  // A fault of the site's files or of the way to them, as the player reads
  // it: Damaged when a file came whole but is not what it should be.
  class LoadError extends Error {
    constructor(what, damaged) {
      super(what);
      this.damaged = !!damaged;
    }
  }

  function missingFeature() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.validate !== 'function')
      return 'it has no WebAssembly';
    if (!WebAssembly.validate(SimdModule)) return 'its WebAssembly lacks the vector (SIMD) instructions';
    if (!WebAssembly.validate(BulkMemoryModule)) return 'its WebAssembly lacks the bulk memory instructions';
    if (typeof fetch !== 'function') return 'it has no fetch';
    return '';
  }

  // A host's Content-Security-Policy may forbid compiling any WebAssembly:
  // then even the empty program is refused.
  function policyForbidsWebAssembly() {
    try {
      new WebAssembly.Module(EmptyModule);
      return false;
    } catch (e) {
      return true;
    }
  }

  const size = (bytes) => bytes < 1048576 ? Math.round(bytes / 1024) + ' kB' : (bytes / 1048576).toFixed(1) + ' MB';

  // What has come of the download, and a line once nothing has come for a
  // while; cleared again as soon as bytes come.
  const progress = {
    at: Date.now(),
    received: 0,
    total: 0,
    timer: 0,
    start() {
      this.at = Date.now();
      this.timer = setInterval(() => this.check(), 500);
    },
    moved(received, total) {
      this.at = Date.now();
      this.received = received;
      this.total = total;
      loadingText.textContent = 'Loading Gorvald\u2026 ' +
          (total && received <= total ? Math.floor(received * 100 / total) + ' %' : size(received));
      loadingDetail.textContent = '';
    },
    check() {
      const still = Math.floor((Date.now() - this.at) / 1000);
      if (still >= StallSeconds)
        loadingDetail.textContent = 'Nothing has arrived for ' + still + ' s: the download has stalled.\n' +
                                    'The page goes on waiting; reload it to try again.';
    },
    stop() {
      clearInterval(this.timer);
      loadingDetail.textContent = '';
    },
  };

  // The bytes of a file of the site, counted as they come.
  async function download(name) {
    let response;
    try {
      response = await fetch(name);
    } catch (e) {
      throw new LoadError(name + ': ' + e.message);
    }
    if (!response.ok)
      throw new LoadError(name + ': HTTP ' + response.status + (response.statusText ? ' ' + response.statusText : ''));
    // A compressed answer counts its compressed bytes: no share can be told.
    const total = response.headers.get('Content-Encoding') ? 0 : Number(response.headers.get('Content-Length')) || 0;
    if (!response.body || !response.body.getReader) return new Uint8Array(await response.arrayBuffer());
    const reader = response.body.getReader();
    const parts = [];
    let received = 0;
    for (;;) {
      let part;
      try {
        part = await reader.read();
      } catch (e) {
        throw new LoadError(name + ': the download broke off after ' + size(received));
      }
      if (part.done) break;
      parts.push(part.value);
      received += part.value.length;
      progress.moved(received, total);
    }
    if (total && received < total)
      throw new LoadError(name + ': the download broke off after ' + size(received) + ' of ' + size(total));
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const p of parts) {
      bytes.set(p, at);
      at += p.length;
    }
    return bytes;
  }

  function loadScript(name) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = name;
      script.onload = () => {
        progress.moved(progress.received, progress.total);
        resolve();
      };
      script.onerror = () => reject(new LoadError(name));
      document.head.appendChild(script);
    });
  }

  async function load() {
    const [bytes] = await Promise.all([download('gorvald.wasm'), loadScript('gorvald.js')]);
    if (typeof Gorvald !== 'function') throw new LoadError('gorvald.js holds no game', true);
    try {
      return await WebAssembly.compile(bytes);
    } catch (e) {
      throw new LoadError('gorvald.wasm is not a whole program: ' + e.message, true);
    }
  }

  // Runs the game once; when it ends (Escape), says so and offers another run.
  function start() {
    message.style.display = 'none';
    body.dataset.state = 'running';
    const instantiateWasm = (imports, receive) => {
      WebAssembly.instantiate(program, imports).then((instance) => receive(instance, program), (e) => {
        // gorvald.js and gorvald.wasm of two different builds.
        giveUp('The game\'s files are damaged or do not belong together (' + e.message + ').\n' + Reload);
      });
      return {};
    };
    Gorvald({instantiateWasm}).then((game) => game.gorvaldRun().then(() => {
      game.gorvaldStop();
      body.dataset.state = 'ended';
      show('The game has ended.', true);
    })).catch((error) => {
      giveUp('The game stopped on an error: ' +
             String(error).replace(/\s*Build with -s ASSERTIONS.*$/s, '') + '\n' + Reload);
    });
  }

  // No browser lets a page opened from a file fetch its program.
  function servedOnly() {
    const folder = decodeURIComponent(location.pathname.replace(/[^/]*$/, ''));
    return 'Browsers do not let a page opened from a file load its program.\n' +
           'Serve the folder and open the page from there:\n' +
           'python3 -m http.server --directory "' + folder + '" 8000\nthen http://127.0.0.1:8000/';
  }

  async function begin() {
    if (location.protocol === 'file:') return giveUp(servedOnly());
    const missing = missingFeature();
    if (missing) return giveUp('The game cannot run in this browser: ' + missing + '.');
    if (policyForbidsWebAssembly())
      return giveUp('This site\'s security policy does not let the page run WebAssembly, ' +
                    'and the game is a WebAssembly program.\n' +
                    'The site must allow it: Content-Security-Policy: script-src \'self\' \'wasm-unsafe-eval\'');
    progress.start();
    try {
      program = await load();
    } catch (e) {
      progress.stop();
      if (e instanceof LoadError)
        return giveUp(e.damaged
                          ? 'The game\'s files are damaged (' + e.message + ').\n' + Reload
                          : 'The game\'s files could not be loaded (' + e.message + ').\n' + Reload);
      return giveUp('The game could not start: ' + e + '\n' + Reload);
    }
    progress.stop();
    start();
  }

  again.addEventListener('click', start);
  begin();
})();

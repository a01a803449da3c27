// The page's sound (a part of PageShell.js): an AudioContext at the game's
// rate and the worklet (AudioWorklet.js, gorvald-worklet.js on the site)
// that plays the blocks the program fills (GorvaldAudioFill) and hands each
// back when it has played. The context starts at the player's first key or
// touch, as browsers allow.

mergeInto(LibraryManager.library, {
  $GWSound__deps: ['$GW'],
  $GWSound__postset: 'GW.parts.push(GWSound);',
  $GWSound: {
    audio: null,

    gesture: function() {
      var a = GWSound.audio;
      if (a && a.context.state === 'suspended') a.context.resume().catch(function() {});
    },

    stop: function() {
      var a = GWSound.audio;
      if (!a) return;
      GWSound.audio = null;
      a.open = false;
      a.node.port.onmessage = null;
      a.node.port.postMessage('stop');
      a.node.disconnect();
      a.context.close().catch(function() {});
    },
  },

  gorvald_audio_open__deps: ['$GWSound'],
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
          Module['_GorvaldAudioFill'](a.device);
          if (!a.open) return;
          samples.set(HEAP16.subarray(a.staging >> 1, (a.staging >> 1) + samples.length));
          a.node.port.postMessage(buffer, [buffer]);
        };
        GWSound.audio = a;
        GW.startListening();
        return 1;
      } catch (e) {
        return 0; // no audio: silent, no message
      }
    });
  },

  gorvald_audio_start__deps: ['$GWSound'],
  gorvald_audio_start: function(staging, samples, blocks) {
    var a = GWSound.audio;
    if (!a) return;
    a.staging = staging;
    for (var i = 0; i < blocks; i++) a.fill(new ArrayBuffer(samples * 2));
    GWSound.gesture();
  },

  gorvald_audio_close__deps: ['$GWSound'],
  gorvald_audio_close: function() {
    GWSound.stop();
  },
});

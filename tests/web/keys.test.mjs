// The page's script holds no key codes of its own: the program hands it its
// table of named keys and its play keys when a window opens. This loads the
// input script as emscripten links it (an object merged into the library),
// hands it those figures as the program does (printed by KeyCodes.cpp from
// the program's own headers), and holds its reading of key names and events
// against the codes the game's header gives them, and the keys it keeps
// from the browser against the game's play keys.
//   node keys.test.mjs KEY_CODES_PROGRAM INPUT_JS
import {execFileSync} from 'node:child_process';
import {readFileSync} from 'node:fs';
import vm from 'node:vm';

const [program, script] = process.argv.slice(2);
const game = JSON.parse(execFileSync(program, {encoding: 'utf8'}));
const library = {};
const context = {LibraryManager: {library}, mergeInto: (into, what) => Object.assign(into, what),
                 UTF8ToString: (s) => s};
vm.runInNewContext(readFileSync(script, 'utf8'), context);
// The linked page has GWInput as a variable of its own; so does this context.
const GWInput = context.GWInput = library.$GWInput;
library.gorvald_input_setup(0.5);
for (const [name, code] of game.pageKeys) library.gorvald_input_name_key(name, code);
for (const code of game.playKeys) library.gorvald_input_play_key(code);

const failures = [];
const expect = (what, seen, wanted) => {
  if (seen !== wanted) failures.push(`${what}: ${JSON.stringify(seen)}, not ${JSON.stringify(wanted)}`);
};
const code = Object.fromEntries(game.keys);

for (const [name, wanted] of game.keys) expect(`the code of "${name}"`, GWInput.keyCode(name), wanted);

// Key events: by the name the layout gives, else where the key sits.
const events = [
  [{key: 'Enter', code: 'NumpadEnter'}, code.Enter],
  [{key: 'Spacebar', code: 'Space'}, code[' ']],
  [{key: 'd', code: 'KeyD'}, code.a + 3],
  [{key: 'ф', code: 'KeyA'}, code.a],          // a layout without Latin letters
  [{key: '!', code: 'Digit1'}, code['7'] - 6],
  [{key: 'F13', code: 'F13'}, 0],
  [{key: 'Unidentified', code: ''}, 0],
  [{key: 'AltGraph', code: 'AltRight'}, 0],
];
for (const [event, wanted] of events) expect(`the key event ${JSON.stringify(event)}`, GWInput.virtualKey(event), wanted);

// The keys the page keeps from the browser: the game's play keys, unless
// Alt or the system key is held, and F11; no others.
const kept = (key, modifiers = {}) => GWInput.keptKey(modifiers, GWInput.keyCode(key));
for (const [key, modifiers, wanted] of [
  ['ArrowLeft', {}, true], ['Escape', {}, true], [' ', {}, true], ['S', {}, true],
  ['Enter', {}, true], ['Control', {}, true], ['ArrowDown', {altKey: true}, false],
  ['W', {metaKey: true}, false], ['F11', {}, true], ['F11', {altKey: true}, true],
  ['Tab', {}, false], ['Alt', {}, false], ['Q', {}, false], ['F5', {}, false]])
  expect(`"${key}" ${JSON.stringify(modifiers)} kept from the browser`, kept(key, modifiers), wanted);

if (failures.length) {
  console.error(`FAIL: ${failures.join('\nFAIL: ')}`);
  process.exit(1);
}
console.log(`PASS: ${game.keys.length} key codes and ${game.playKeys.length} play keys agree`);

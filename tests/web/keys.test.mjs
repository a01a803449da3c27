// The page's script keeps its own copy of figures the game's C++ holds: the
// virtual-key codes of the keys it knows by name and a pad stick's half-way
// mark. This loads the script as emscripten links it (an object merged into
// the library) and holds its table and its reading of key events against
// the figures printed by KeyCodes.cpp, built from the game's own headers.
//   node keys.test.mjs KEY_CODES_PROGRAM GORVALD_JS
import {execFileSync} from 'node:child_process';
import {readFileSync} from 'node:fs';
import vm from 'node:vm';

const [program, script] = process.argv.slice(2);
const game = JSON.parse(execFileSync(program, {encoding: 'utf8'}));
const library = {};
const context = {LibraryManager: {library}, mergeInto: (into, what) => Object.assign(into, what)};
vm.runInNewContext(readFileSync(script, 'utf8'), context);
// The linked page has GW as a variable of its own; so does this context.
const GW = context.GW = library.$GW;
const failures = [];
const expect = (what, seen, wanted) => {
  if (seen !== wanted) failures.push(`${what}: ${JSON.stringify(seen)}, not ${JSON.stringify(wanted)}`);
};

for (const [name, code] of Object.entries(game.keys)) expect(`the code of "${name}"`, GW.keyCode(name), code);
for (const name of Object.keys(GW.keyCodes))
  if (!(name in game.keys)) failures.push(`the page names "${name}", which the game's table lacks`);
expect('the stick\'s half-way mark', GW.stickHalfWay, game.stickHalfWay);

// Key events: by the name the layout gives, else where the key sits.
const events = [
  [{key: 'Enter', code: 'NumpadEnter'}, game.keys.Enter],
  [{key: 'Spacebar', code: 'Space'}, game.keys[' ']],
  [{key: 'd', code: 'KeyD'}, game.keys.a + 3],
  [{key: 'ф', code: 'KeyA'}, game.keys.a],          // a layout without Latin letters
  [{key: '!', code: 'Digit1'}, game.keys['7'] - 6],
  [{key: 'F13', code: 'F13'}, 0],
  [{key: 'Unidentified', code: ''}, 0],
  [{key: 'AltGraph', code: 'AltRight'}, 0],
];
for (const [event, code] of events) expect(`the key event ${JSON.stringify(event)}`, GW.virtualKey(event), code);

// The keys the page keeps to itself are the game's play keys and only those.
for (const [name, play] of [['ArrowLeft', true], ['Escape', true], [' ', true], ['S', true],
                            ['Tab', false], ['F11', false], ['Alt', false], ['Q', false]])
  expect(`"${name}" kept from the page`, GW.gameKey(GW.keyCode(name)), play);

if (failures.length) {
  console.error(`FAIL: ${failures.join('\nFAIL: ')}`);
  process.exit(1);
}
console.log(`PASS: ${Object.keys(game.keys).length} key codes and the stick's half-way mark agree`);

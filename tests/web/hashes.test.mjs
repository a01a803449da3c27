// The busiest frame's pixels and a busy synthesiser run, hashed by the same
// source built natively and for the browser: every line must match.
//   node hashes.test.mjs NATIVE_PROGRAM FOLDER_WITH_hashes.html
import {execFileSync} from 'node:child_process';
import {browser, fail, run, serve, waitFor} from './lib.mjs';

const [native, folder] = process.argv.slice(2);

run(async () => {
  const expected = execFileSync(native, {encoding: 'utf8', timeout: 60000});
  const url = await serve(folder);
  const chromium = await browser();
  const page = await chromium.newPage();
  await page.goto(`${url}hashes.html`);
  await waitFor('the hashes of the web build', 60,
                () => page.evaluate(() => document.body.dataset.done === 'yes'));
  const got = await page.$eval('#out', (e) => e.textContent);
  console.log(`native:\n${expected}browser:\n${got}`);
  if (expected.split('\n').filter(Boolean).length !== 3) fail('the native program printed too little');
  if (got !== expected) fail('the browser build draws or sounds differently');
});

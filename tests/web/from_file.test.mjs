// The page opened from a file (file://.../index.html), as a player may open
// the built folder: no browser lets such a page fetch its program, so instead
// of the browser's own error the page says what to do: serve the folder.
//   node from_file.test.mjs SITE_FOLDER
import {resolve} from 'node:path';
import {pathToFileURL} from 'node:url';
import {browser, fail, run, waitFor} from './lib.mjs';

const [site] = process.argv.slice(2);

run(async () => {
  const chromium = await browser();
  const page = await chromium.newPage();
  await page.goto(pathToFileURL(resolve(site, 'index.html')).href);
  await waitFor('the page giving up', 30,
                () => page.evaluate(() => document.body.dataset.state === 'failed'));
  const said = await page.$eval('#message', (m) => getComputedStyle(m).display === 'flex' &&
                                                   m.querySelector('#message-text').textContent);
  const serve = `python3 -m http.server --directory "${resolve(site)}/" 8000`;
  if (!said || !said.includes('opened from a file') || !said.includes(serve) ||
      !said.includes('http://127.0.0.1:8000/'))
    fail(`the page says: ${said}`);
  console.log(`the page says: ${said}`);
});

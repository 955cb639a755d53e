// Measures the browser build in headless Chromium: the size of the page
// (wasm and JavaScript, gzip-compressed), the time from opening the page to
// the program's first wait for a key, and the time of a Plot; and saves a
// screenshot of the page with the spot diagram and the Airy disk.
//   node measure_page.mjs PAGE_FOLDER [SCREENSHOT.png]
import {readFileSync} from 'node:fs';
import {join, resolve} from 'node:path';
import {gzipSync} from 'node:zlib';

import {launchChromium, openPage, programWaits, servePage, typeKeys} from './page_driver.mjs';

const RUNS = 5;
const [folder, screenshot] = [resolve(process.argv[2]), process.argv[3]];

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

for (const name of ['quandometrix.wasm', 'quandometrix.js', 'page.js', 'index.html']) {
  const bytes = readFileSync(join(folder, name));
  console.log(`${name}: ${bytes.length} bytes, ${gzipSync(bytes, {level: 9}).length} gzip-compressed`);
}

const server = await servePage(folder);
const chromium = await launchChromium();
try {
  const loads = [];
  const plots = [];
  for (let run = 0; run < RUNS; ++run) {
    const context = await chromium.browser.createBrowserContext();
    const {page} = await openPage(context, server.url);
    loads.push(await page.evaluate(() => window.quandometrix.readyAt));
    const example = await page.evaluate(() => Module.FS.readdir('/examples').filter((n) => n.endsWith('.qd')).sort()[0]);
    await typeKeys(page, `L${example.replace(/\.qd$/, '')}<Enter>`);
    for (let plot = 0; plot < RUNS; ++plot) {
      await typeKeys(page, 'P');
      plots.push(await page.evaluate(() => window.quandometrix.waitingSince - window.quandometrix.keyTakenAt));
    }
    if (run === RUNS - 1 && screenshot) {
      await page.setViewport({width: 1320, height: 800});
      await typeKeys(page, 'A');
      await programWaits(page);
      await page.screenshot({path: screenshot});
      console.log(`screenshot: ${screenshot}`);
    }
    await context.close();
  }
  console.log(`load to the first wait for a key: median ${median(loads).toFixed(0)} ms of ${RUNS} (${loads.map((t) => t.toFixed(0)).join(', ')})`);
  console.log(`Plot, key to the graphics bar: median ${median(plots).toFixed(1)} ms of ${plots.length}`);
} finally {
  await chromium.close();
  await server.close();
}

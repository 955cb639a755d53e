// The design sheet in headless Chromium: every figure shows, with no console
// error and no request for anything outside the file, and a screenshot of
// each figure's box is not blank. With --screenshot=FILE it also writes the
// top of the page as a picture (scripts/make_design_sheet_screenshot.sh).
//
// usage: node design_sheet_test.mjs QUANDOMETRIX DESIGN.qd [--screenshot=FILE]
import {execFileSync} from 'node:child_process';
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {pathToFileURL} from 'node:url';

import {PNG} from 'pngjs';

import {launchChromium} from './page_driver.mjs';

const FIGURES = ['spots', 'through_focus', 'ray_fans', 'layout', 'footprints', 'wavefront', 'psf', 'mtf',
                 'encircled_energy'];
// A figure's box is blank when fewer of its pixels than this differ from white.
const MIN_INKED_FRACTION = 0.005;

const [binary, design, ...rest] = process.argv.slice(2);
const screenshot = rest.find((a) => a.startsWith('--screenshot='))?.slice('--screenshot='.length);
const folder = mkdtempSync(join(tmpdir(), 'quandometrix-sheet-'));
const sheet = join(folder, 'sheet.html');
writeFileSync(sheet, execFileSync(binary, ['report', '--format=html', design], {maxBuffer: 64 << 20}));
const url = pathToFileURL(sheet).href;

const problems = [];
const {browser, close} = await launchChromium();
try {
  const page = await browser.newPage();
  page.on('console', (message) => { if (message.type() === 'error') problems.push(`console error: ${message.text()}`); });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('request', (request) => { if (request.url() !== url) problems.push(`request for ${request.url()}`); });
  await page.goto(url, {waitUntil: 'load'});
  for (const name of FIGURES) {
    const figure = await page.$(`#figure-${name} > svg`);
    const box = figure && await figure.boundingBox();
    if (!box || box.width < 50 || box.height < 50) {
      problems.push(`figure ${name} is not shown (${JSON.stringify(box)})`);
      continue;
    }
    const png = PNG.sync.read(await figure.screenshot({type: 'png'}));
    let inked = 0;
    for (let k = 0; k < png.data.length; k += 4)
      if (png.data[k] < 240 || png.data[k + 1] < 240 || png.data[k + 2] < 240) ++inked;
    const fraction = inked / (png.width * png.height);
    if (fraction < MIN_INKED_FRACTION) problems.push(`figure ${name} is blank (${fraction} of its pixels inked)`);
  }
  if (screenshot) {
    await page.setViewport({width: 1100, height: 1400});
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({path: screenshot, type: 'png'});
  }
} finally {
  await close();
  rmSync(folder, {recursive: true, force: true});
}
if (problems.length) {
  console.error(problems.join('\n'));
  process.exit(1);
}
console.log(`design sheet of ${design}: ${FIGURES.length} figures shown, no error, no outside request`);

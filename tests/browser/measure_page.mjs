// Measures the browser build in headless Chromium: the size of the page
// (wasm and JavaScript, gzip-compressed), the time from opening the page to
// the program's first wait for a key, and in every display mode the times of
// Trace and of Plot, typed in turn so that each switches between the text
// and the graphics screen; and saves a screenshot of the page with the spot
// diagram and the Airy disk. Given the native program, it times the same keys
// in its scripted sessions for comparison. The page is served cross-origin
// isolated, for the browser's clock of microseconds (otherwise 0.1 ms).
// It measures each page folder given (builds of two commits, say) in each
// build of its program it holds (page_driver.mjs), or in the one
// QUANDOMETRIX_PAGE_BUILD names: display mode by display mode, the pages
// open side by side and taking the commands in turn.
//   node measure_page.mjs PAGE_FOLDER... [--native=PROGRAM] [SCREENSHOT.png]
import {execFileSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {gzipSync} from 'node:zlib';

import {PAGE_BUILD, designFiles, launchChromium, openPage, programWaits, servePage, typeKeys} from './page_driver.mjs';

const LOADS = 5;
const WARM_UPS = 3;     // Trace and Plot pairs before the timed ones
const COMMANDS = 40;    // timed Trace and Plot pairs a display mode
const NATIVE_PAIRS = 2000;
const DISPLAYS = ['ega', 'ega-mono', 'hercules', 'cga'];

const options = process.argv.slice(2);
const folders = options.filter((o) => !o.startsWith('--') && !o.endsWith('.png')).map((o) => resolve(o));
const screenshot = options.find((o) => o.endsWith('.png'));
const nativeProgram = options.find((o) => o.startsWith('--native='))?.slice('--native='.length);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// The milliseconds from the key that woke the program to its next wait for a key.
async function timedKey(page, key) {
  await typeKeys(page, key);
  return page.evaluate(() => window.quandometrix.waitingSince - window.quandometrix.keyTakenAt);
}

// Trace and Plot in the native program's scripted session: the time of a
// session of many pairs less that of one of as many Traces, and that less the
// session that only loads, a command.
function nativeTimes(designs, design, display) {
  const work = mkdtempSync(join(tmpdir(), 'quandometrix-measure-'));
  try {
    for (const [name, text] of Object.entries(designs)) writeFileSync(join(work, name), text);
    const seconds = (keys) => {
      writeFileSync(join(work, 'session.keys'), `L${design}<Enter>${keys}`, 'latin1');
      const args = ['--keys=session.keys', `--display=${display}`];
      const runs = [];
      for (let run = 0; run < 3; ++run) {
        const start = process.hrtime.bigint();
        execFileSync(resolve(nativeProgram), args, {cwd: work, stdio: 'ignore'});
        runs.push(Number(process.hrtime.bigint() - start) / 1e6);
      }
      return Math.min(...runs);
    };
    const loadOnly = seconds('');
    const traces = seconds('T'.repeat(NATIVE_PAIRS));
    const pairs = seconds('TP'.repeat(NATIVE_PAIRS));
    return {trace: (traces - loadOnly) / NATIVE_PAIRS, plot: (pairs - traces) / NATIVE_PAIRS};
  } finally {
    rmSync(work, {recursive: true, force: true});
  }
}

// Each folder in each build of the program it holds: the one Chromium runs first.
const BUILDS = process.env.QUANDOMETRIX_PAGE_BUILD ? [PAGE_BUILD] : ['quandometrix-jspi', 'quandometrix'];
const pages = folders.flatMap((folder) => BUILDS.filter((build) => existsSync(join(folder, `${build}.wasm`)))
    .map((build) => ({folder, build, name: `${folder} ${build}`})));

for (const folder of folders) {
  console.log(`${folder}:`);
  for (const name of [...BUILDS.flatMap((build) => [`${build}.wasm`, `${build}.js`]), 'page.js', 'index.html']) {
    if (!existsSync(join(folder, name))) continue;
    const bytes = readFileSync(join(folder, name));
    console.log(`  ${name}: ${bytes.length} bytes, ${gzipSync(bytes, {level: 9}).length} gzip-compressed`);
  }
}

const servers = new Map(await Promise.all(folders.map(async (folder) => [folder, await servePage(folder, {isolated: true})])));
const chromium = await launchChromium();
try {
  let examples;
  for (const {folder, build, name} of pages) {
    const loads = [];
    for (let run = 0; run < LOADS; ++run) {
      const context = await chromium.browser.createBrowserContext();
      const {page} = await openPage(context, servers.get(folder).url, build);
      loads.push(await page.evaluate(() => window.quandometrix.readyAt));
      examples ??= await designFiles(page, '/examples');
      await context.close();
    }
    console.log(`load to the first wait for a key, ${name}: median ${median(loads).toFixed(0)} ms of ${LOADS} (${loads.map((t) => t.toFixed(0)).join(', ')})`);
  }

  const design = Object.keys(examples).sort()[0].replace(/\.qd$/, '');
  console.log(`Trace and Plot of ${design}, in turn, key to the next wait for a key (median of ${COMMANDS}):`);
  for (const display of DISPLAYS) {
    const native = nativeProgram ? nativeTimes(examples, design, display) : null;
    if (native) console.log(`  ${display.padEnd(9)} native: Trace ${native.trace.toFixed(3)} ms, Plot ${native.plot.toFixed(3)} ms`);
    // The pages take their commands in turn, so that the machine's load of the moment falls on all alike.
    const open = await Promise.all(pages.map(async ({folder, build, name}) => {
      const context = await chromium.browser.createBrowserContext();
      const {page} = await openPage(context, `${servers.get(folder).url}?display=${display}`, build);
      await typeKeys(page, `L${design}<Enter>`);
      return {page, context, name, traces: [], plots: []};
    }));
    for (let i = 0; i < WARM_UPS + COMMANDS; ++i) {
      for (const shown of open) {
        const trace = await timedKey(shown.page, 'T');
        const plot = await timedKey(shown.page, 'P');
        if (i >= WARM_UPS) {
          shown.traces.push(trace);
          shown.plots.push(plot);
        }
      }
    }
    for (const [index, {page, context, name, traces, plots}] of open.entries()) {
      const [trace, plot] = [median(traces), median(plots)];
      let line = `  ${display.padEnd(9)} page: Trace ${trace.toFixed(3)} ms, Plot ${plot.toFixed(3)} ms`;
      if (native) line += ` (${(trace / native.trace).toFixed(1)}x, ${(plot / native.plot).toFixed(1)}x native)`;
      if (!await page.evaluate(() => window.crossOriginIsolated)) line += ', clock of 0.1 ms';
      console.log(`${line}; ${name}`);
      if (display === 'ega' && screenshot && index === 0) {
        await page.setViewport({width: 1320, height: 800});
        await typeKeys(page, 'A');
        await programWaits(page);
        await page.screenshot({path: screenshot});
        console.log(`screenshot: ${screenshot}`);
      }
      await context.close();
    }
  }
} finally {
  await chromium.close();
  await Promise.all([...servers.values()].map((server) => server.close()));
}

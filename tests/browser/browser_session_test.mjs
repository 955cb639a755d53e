// The browser build in headless Chromium: the keys of a session typed on the
// page give the screens and pixels of the native program's scripted session
// of the same keys; a key typed while a plot draws reaches the program; the
// design folder survives a reload; pasted text is typed into a line being
// entered and runs nothing at a menu bar; uploads are checked by the
// program's own reader; Download gives a stored design back.
//   node browser_session_test.mjs PAGE_FOLDER NATIVE_PROGRAM
// Exits with 77 (skipped) when Chromium or the page is missing.
import assert from 'node:assert/strict';
import {existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {CHROMIUM, canvasPixels, designFiles, displayState, firstSightAfter, launchChromium, listedNames, nativeSession,
        newTab, openPage, pngPixels, pasteText, programWaits, servePage, shownScreen, typeAhead, typeKeys} from './page_driver.mjs';

const [pageFolder, nativeProgram] = process.argv.slice(2).map((p) => resolve(p));
for (const [what, path] of [['Chromium', CHROMIUM], ['the page', join(pageFolder, 'quandometrix.wasm')]]) {
  if (!existsSync(path)) {
    console.log(`SKIP: ${what} is not there (${path})`);
    process.exit(77);
  }
}

const EXAMPLE_FOLDER = join(dirname(fileURLToPath(import.meta.url)), '../../examples');
const PALETTE = ['000000', '0000aa', '00aa00', '00aaaa', 'aa0000', 'aa00aa', 'aa5500', 'aaaaaa',
                 '555555', '5555ff', '55ff55', '55ffff', 'ff5555', 'ff55ff', 'ffff55', 'ffffff'];

let server;
let chromium;
let examples;     // the example designs built into the page, by file name
let exampleName;  // the one the sessions load, without ".qd"

before(async () => {
  server = await servePage(pageFolder);
  chromium = await launchChromium();
  const {page} = await openPage(chromium.browser, server.url);
  examples = await designFiles(page, '/examples');
  exampleName = Object.keys(examples).sort()[0].replace(/\.qd$/, '');
  await page.close();
});

after(async () => {
  await chromium?.close();
  await server?.close();
});

// A fresh page whose design folder starts with the examples only.
async function freshPage(query = '') {
  const context = await chromium.browser.createBrowserContext();
  const {page, errors} = await openPage(context, server.url + query);
  return {page, errors, context, close: () => context.close()};
}

function screenText(state) {
  return state.rows.map((row, i) => `${String(i + 1).padStart(2)} |${row}|`).join('\n');
}

// Cell for cell; on a Load screen the names may come in another order, as
// each file system gives its own.
function expectSameScreen(actual, expected, what, {listing = false} = {}) {
  const message = `${what}: the page shows\n${screenText(actual)}\nthe scripted session shows\n${screenText(expected)}`;
  assert.equal(actual.mode, expected.mode, message);
  assert.deepEqual(actual.cursor, expected.cursor, message);
  assert.deepEqual(actual.fg, expected.fg, message);
  assert.deepEqual(actual.bg, expected.bg, message);
  if (listing) {
    assert.deepEqual(listedNames(actual), listedNames(expected), message);
    assert.deepEqual(actual.rows.slice(0, 2).concat(actual.rows.slice(22)),
                     expected.rows.slice(0, 2).concat(expected.rows.slice(22)), message);
  } else {
    assert.deepEqual(actual.rows, expected.rows, message);
  }
}

// A text screen as the window shows it: 80x25 cells of 8x14, each cell's
// pixels, square blocks of device pixels, in its own colours only, a blank
// cell (not under the cursor) all background.
async function expectCanvasShowsText(page, state) {
  const shown = await shownScreen(page);
  const scale = shown.width / 640;
  assert.ok(Number.isInteger(scale) && shown.height === 350 * scale, `screen ${shown.width}x${shown.height}`);
  const colourAt = (x, y) => [0, 1, 2].map((k) => shown.data[(y * shown.width + x) * 4 + k].toString(16).padStart(2, '0')).join('');
  const faults = [];
  for (let row = 0; row < 25; ++row) {
    const text = [...state.rows[row]];
    for (let column = 0; column < 80; ++column) {
      const fg = PALETTE[parseInt(state.fg[row][column], 32) & 15];
      const bg = PALETTE[Number(state.bg[row][column])];
      const blank = text[column] === ' ' && !(state.cursor[0] === row + 1 && state.cursor[1] === column + 1);
      for (let y = 0; y < 14 * scale; ++y) for (let x = 0; x < 8 * scale; ++x) {
        const colour = colourAt(column * 8 * scale + x, row * 14 * scale + y);
        const block = colourAt(column * 8 * scale + x - x % scale, row * 14 * scale + y - y % scale);
        if ((colour !== bg && (blank || colour !== fg)) || colour !== block)
          faults.push(`row ${row + 1} column ${column + 1}: ${colour}`);
      }
    }
  }
  assert.deepEqual(faults.slice(0, 5), [], 'text cells drawn in colours that are not their own');
}

async function expectSamePixels(page, pngFile, what) {
  const expected = pngPixels(pngFile);
  const shown = await canvasPixels(page, expected.width, expected.height);
  assert.equal(shown.error, undefined, `${what}: ${shown.error}`);
  const differing = [];
  for (let i = 0; i < expected.bits.length && differing.length < 10; ++i)
    if (shown.bits[i] !== expected.bits[i])
      differing.push(`(${i % expected.width}, ${Math.floor(i / expected.width)}) page ${shown.bits[i]} native ${expected.bits[i]}`);
  assert.deepEqual(differing, [], `${what}: pixels differ from the scripted session at scale ${shown.scale}`);
}

// Types the steps on the page and compares each screen with the scripted
// session's snapshot of the same keys; the scripted session first types the
// keys of `before`, which the page had before. A step with `paste` pastes
// that text on the page where the scripted session types its keys.
async function compareSession(page, steps, {display, before = ''} = {}) {
  const script = before + steps.map(([name, keys]) => `${keys}<shot ${name}>`).join('\n');
  const shots = nativeSession(nativeProgram, script, examples, display);
  try {
    for (const [name, keys, options = {}] of steps) {
      if (options.paste === undefined)
        await typeKeys(page, keys);
      else
        await pasteText(page, options.paste);
      const state = await displayState(page);
      const expected = JSON.parse(readFileSync(join(shots, `${name}.json`), 'utf8'));
      expectSameScreen(state, expected, name, options);
      if (state.mode === 'text')
        await expectCanvasShowsText(page, state);
      else
        await expectSamePixels(page, join(shots, `${name}.png`), name);
    }
  } finally {
    rmSync(shots, {recursive: true, force: true});
  }
}

test('the design folder of a new page holds every example design, as the examples folder has it', async () => {
  const expected = Object.fromEntries(readdirSync(EXAMPLE_FOLDER).filter((n) => n.endsWith('.qd'))
      .map((n) => [n, readFileSync(join(EXAMPLE_FOLDER, n), 'latin1')]));
  assert.ok(Object.keys(expected).length > 0, `no example designs in ${EXAMPLE_FOLDER}`);
  assert.deepEqual(examples, expected);
  const {page, close} = await freshPage();
  try {
    assert.deepEqual(await designFiles(page, '/designs'), expected);
  } finally {
    await close();
  }
});

test('start-up, F10, Load with line editing, Trace, Plot, Airy, Alt+P, Alt+W and the Quit prompt show what the scripted session shows', async () => {
  const {page, errors, close} = await freshPage();
  try {
    await compareSession(page, [
      ['start', ''],
      ['path', '<F10>'],
      ['files', '<Enter>L', {listing: true}],
      ['typing', 'q<Esc>zz', {listing: true}],
      ['design', `<Backspace><Backspace>${exampleName}<Enter>`],
      ['table', 'T'],
      ['plot', 'P'],
      ['airy', 'A'],
      ['reduced', '<Alt-P>'],
      ['wavefront', '<Alt-W>'],
      ['back', 'x'],
      ['quit', 'Q'],
    ]);
    await page.keyboard.press('y');
    await page.waitForFunction(() => window.quandometrix.ending !== null);
    assert.match(await page.evaluate(() => window.quandometrix.ending), /^QUANDOMETRIX has ended\./);
    assert.equal((await displayState(page)).mode, 'text');
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test('pasted text runs nothing at the menu bar and is typed into the F10 prompt without controls, as its keys typed', async () => {
  const {page, errors, close} = await freshPage();
  try {
    const start = await displayState(page);
    await pasteText(page, 'L\r\nQ');  // Load, then Quit, were they typed
    expectSameScreen(await displayState(page), start, 'pasted at the menu bar');
    await compareSession(page, [
      ['prompt', '<F10>'],  // nothing of the paste at the menu bar is left to type
      ['pasted', 'C:/M\x81ller/designs', {paste: 'C:/Mü\r\nller/\0\tdesigns€\n'}],
      ['entered', '<Enter>'],
      ['kept', '<F10>'],
    ]);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test('keys typed while Trace computes are discarded, as the scripted session\'s T<wait 0>D shows', async () => {
  const {page, close} = await freshPage();
  try {
    const loading = `L${exampleName}<Enter>`;
    await typeKeys(page, loading);
    await typeAhead(page, 'TD');
    const shots = nativeSession(nativeProgram, `${loading}T<wait 0>D<shot table>`, examples);
    try {
      expectSameScreen(await displayState(page), JSON.parse(readFileSync(join(shots, 'table.json'), 'utf8')), 'table');
    } finally {
      rmSync(shots, {recursive: true, force: true});
    }
  } finally {
    await close();
  }
});

// A plot takes a few milliseconds on this page, less than the 16 ms the
// program computes between its yields to the page. Between yields, each of its
// polls for a key asks the browser whether input is pending; slowed to this
// many milliseconds an answer, the plot lasts over a second, and the page runs
// many times in it.
const SLOW_POLL_MS = 2;

// The lit PC pixels inside a plot's frame (away from its border cells), by
// index into a string of '1' and '0' of a 640x350 screen.
function litInsideFrame(bits) {
  const lit = new Set();
  for (let y = 14; y < 22 * 14; ++y)
    for (let x = 8; x < 79 * 8; ++x)
      if (bits[y * 640 + x] === '1') lit.add(y * 640 + x);
  return lit;
}

test('Escape typed once a plot is seen drawing stops it part drawn, as the scripted session\'s P<wait 300><Esc>', async () => {
  const {page, errors, close} = await freshPage();
  const shots = nativeSession(nativeProgram, `L${exampleName}<Enter>P<shot whole>P<wait 300><Esc><shot stopped>`,
                              examples);
  try {
    await typeKeys(page, `L${exampleName}<Enter>`);
    await page.evaluate((ms) => {
      const scheduling = navigator.scheduling;
      const inputPending = scheduling.isInputPending.bind(scheduling);
      scheduling.isInputPending = (...options) => {
        const until = performance.now() + ms;
        while (performance.now() < until) { /* a slow answer */ }
        return inputPending(...options);
      };
    }, SLOW_POLL_MS);
    assert.equal(await firstSightAfter(page, () => page.keyboard.press('P')), 'running',
                 'the page did not run while the plot drew');
    await page.keyboard.press('Escape');
    await programWaits(page);

    expectSameScreen(await displayState(page), JSON.parse(readFileSync(join(shots, 'stopped.json'), 'utf8')), 'stopped');
    const shown = await canvasPixels(page, 640, 350);
    assert.equal(shown.error, undefined, shown.error);
    const partial = litInsideFrame(shown.bits);
    const whole = litInsideFrame(pngPixels(join(shots, 'whole.png')).bits);
    const stray = [...partial].filter((i) => !whole.has(i)).slice(0, 5).map((i) => `(${i % 640}, ${Math.floor(i / 640)})`);
    assert.deepEqual(stray, [], 'pixels lit that the whole plot leaves dark');
    assert.ok(partial.size > 0 && partial.size < whole.size,
              `${partial.size} of the whole plot's ${whole.size} pixels inside the frame: not a plot stopped part drawn`);
    assert.deepEqual(errors, []);
  } finally {
    rmSync(shots, {recursive: true, force: true});
    await close();
  }
});

test('?display= chooses the adapter: plots on CGA and Hercules, and the text screens between them, match the native program with --display', async () => {
  for (const display of ['cga', 'hercules']) {
    const {page, errors, close} = await freshPage(`?display=${display}`);
    try {
      await compareSession(page, [
        ['design', `L${exampleName}<Enter>`],
        ['plot', 'P'],
        ['bar', '<Right><Right>'],
        ['table', 'T'],
        ['replot', 'P'],
        ['listing', 'D'],
      ], {display});
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  }
});

test('a window narrower than the screen shows it whole, shrunk to the width at the same proportions', async () => {
  const {page, errors, close} = await freshPage();
  try {
    for (const [width, height] of [[480, 700], [1400, 1000]]) {
      await page.setViewport({width, height});
      // The page lays the screen out again on the window's resize event.
      const screenBox = () => page.evaluate(() => {
        const box = document.getElementById('screen').getBoundingClientRect();
        return {width: box.width, height: box.height, right: box.right, window: window.innerWidth};
      });
      const fitted = await page.waitForFunction((w) => window.innerWidth === w &&
          document.getElementById('screen').getBoundingClientRect().right <= w + 0.5, {polling: 20, timeout: 5000}, width)
        .then(() => true, () => false);
      const box = await screenBox();
      assert.ok(fitted, `${width} px wide: the screen reaches ${box.right} in a window of ${box.window}`);
      assert.ok(Math.abs(box.width / box.height - 640 / 350) < 0.01, `${width} px wide: ${box.width} x ${box.height}`);
      if (width === 480) assert.ok(Math.abs(box.width - 480) < 1, `shrunk to the width: ${box.width}`);
    }
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test('?display=none ends at once as the launcher does; an unknown display is named with the choices', async () => {
  const endings = {
    none: 'No graphics mode is available. Reload the page to start again.',
    vga: 'Unknown display \'vga\' (ega, ega-mono, hercules, cga or none).',
  };
  for (const [display, ending] of Object.entries(endings)) {
    const context = await chromium.browser.createBrowserContext();
    try {
      const page = await newTab(context);
      await page.goto(`${server.url}?display=${display}`);
      await page.waitForFunction(() => window.quandometrix.ending !== null);
      assert.equal(await page.evaluate(() => window.quandometrix.ending), ending);
      assert.equal(await page.evaluate(() => window.quandometrix.readyAt), null, 'the program waited for a key');
    } finally {
      await context.close();
    }
  }
});

test('designs saved in one page load, new or over an example, are there after a reload', async () => {
  const {page, close} = await freshPage();
  try {
    // A new name, then the example's own name for the design with another field and aperture.
    const saving = `L${exampleName}<Enter>Skept<Enter>R.5<Enter>6<Enter>S${exampleName}<Enter>`;
    await typeKeys(page, saving);
    await page.reload();
    await programWaits(page);
    await compareSession(page, [
      ['files', 'L', {listing: true}],
      ['kept', 'kept<Enter>'],
      ['changed', `L${exampleName}<Enter>`],
    ], {before: saving});
    const state = await displayState(page);
    assert.match(state.rows[7], /^Aperture 6 inches {5}Field semi-angle \.5 degrees/, screenText(state));
  } finally {
    await close();
  }
});

test('uploads: a malformed design file is refused with the program\'s message, a good one is stored as it is', async () => {
  const {page, close} = await freshPage();
  const folder = mkdtempSync(join(tmpdir(), 'quandometrix-upload-'));
  try {
    const good = join(folder, 'upload.qd');
    const bad = join(folder, 'broken.qd');
    writeFileSync(good, Object.values(examples)[0], 'latin1');
    writeFileSync(bad, ' 2 \r\n-1 , 1 ,-1 \r\n 48 , 1 , x , 24 \r\n');
    await (await page.$('#upload-files')).uploadFile(bad, good);
    await page.waitForFunction(() => document.getElementById('status').textContent !== '');
    assert.equal(await page.$eval('#status', (e) => e.textContent),
                 'broken.qd: Not a valid design file; upload.qd is in the design folder');
    await typeKeys(page, 'L');
    const names = listedNames(await displayState(page));
    assert.ok(names.includes('upload') && !names.includes('broken'), names.join(' '));
    // Byte for byte, and in the browser's storage: a new page load has it too.
    await page.reload();
    await programWaits(page);
    assert.deepEqual(await designFiles(page, '/designs'), {...examples, 'upload.qd': Object.values(examples)[0]});
  } finally {
    rmSync(folder, {recursive: true, force: true});
    await close();
  }
});

test('Download gives a design of the folder as it is stored', async () => {
  const {page, context, close} = await freshPage();
  const folder = mkdtempSync(join(tmpdir(), 'quandometrix-download-'));
  try {
    const session = await chromium.browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior',
                       {behavior: 'allow', downloadPath: folder, browserContextId: context.id});
    await page.select('#design-choice', `${exampleName}.qd`);
    await page.click('#download');
    const file = join(folder, `${exampleName}.qd`);
    for (let i = 0; i < 100 && !existsSync(file); ++i) await new Promise((r) => setTimeout(r, 50));
    assert.equal(readFileSync(file, 'latin1'), examples[`${exampleName}.qd`]);
  } finally {
    rmSync(folder, {recursive: true, force: true});
    await close();
  }
});

// The page as a new user meets it, in headless Chromium: on a phone (390x844
// at three device pixels a CSS pixel, touch), a tap gives the keyboard's
// field the focus, text inserted as a phone's keyboard inserts it and the
// on-screen keys drive a session that the native scripted session matches,
// and a tap on the bar runs its item; the help names every key the program's
// own table holds; Save, Upload and Download say what happened; after Quit
// the page starts again; the design sheet beside the screen is the native
// report's; no critical accessibility fault; and a reload with the server
// gone still starts the program.
//   node page_use_test.mjs PAGE_FOLDER NATIVE_PROGRAM
// Exits with 77 (skipped) when Chromium or the page is missing.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {CHROMIUM, designFiles, displayState, keyTokens, launchChromium, nativeSession, newTab, programStarted,
        programWaits, servePage, typeKeys} from './page_driver.mjs';

const [pageFolder, nativeProgram] = process.argv.slice(2).map((p) => resolve(p));
for (const [what, path] of [['Chromium', CHROMIUM], ['the page', join(pageFolder, 'quandometrix.wasm')]]) {
  if (!existsSync(path)) {
    console.log(`SKIP: ${what} is not there (${path})`);
    process.exit(77);
  }
}

const EXAMPLES = resolve(dirname(fileURLToPath(import.meta.url)), '../../examples');
const AXE_SOURCE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const PHONE = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const NEW_DESIGN = 'N2<Enter>4<Esc>48<Enter><Enter><Enter><Enter><Enter><Enter>24<Enter><Enter>6<Enter>';

let server;
let chromium;

before(async () => {
  server = await servePage(pageFolder);
  chromium = await launchChromium();
});

after(async () => {
  await chromium?.close();
  await server?.close();
});

async function freshPage({viewport, url = server.url} = {}) {
  const context = await chromium.browser.createBrowserContext();
  const page = await newTab(context);
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  if (viewport) await page.setViewport(viewport);
  await page.goto(url);
  await programStarted(page);
  return {page, errors, context, close: () => context.close()};
}

async function nativeShot(script, name) {
  const examples = {};
  const shots = nativeSession(nativeProgram, `${script}<shot ${name}>`, examples);
  try {
    return JSON.parse(readFileSync(join(shots, `${name}.json`), 'utf8'));
  } finally {
    rmSync(shots, {recursive: true, force: true});
  }
}

function expectSameScreen(actual, expected, what) {
  const text = (state) => state.rows.map((row, i) => `${String(i + 1).padStart(2)} |${row}|`).join('\n');
  const message = `${what}: the page shows\n${text(actual)}\nthe scripted session shows\n${text(expected)}`;
  assert.deepEqual({mode: actual.mode, cursor: actual.cursor, rows: actual.rows, fg: actual.fg, bg: actual.bg},
                   {mode: expected.mode, cursor: expected.cursor, rows: expected.rows, fg: expected.fg, bg: expected.bg},
                   message);
}

async function tapAt(page, x, y) {
  await page.touchscreen.tap(x, y);
}

// Taps a point of the screen given as fractions of its width and height.
async function tapScreen(page, x, y) {
  const box = await (await page.$('#screen')).boundingBox();
  await tapAt(page, box.x + box.width * x, box.y + box.height * y);
}

async function tapTouchKey(page, name) {
  const button = await page.$(`#touch-keys button[aria-label="${name}"]`);
  assert.ok(button, `no on-screen key ${name}`);
  const box = await button.boundingBox();
  assert.ok(box, `the on-screen key ${name} is not shown`);
  await tapAt(page, box.x + box.width / 2, box.y + box.height / 2);
}

const TOUCH_NAMES = {'<Enter>': 'Return', '<Esc>': 'Escape', '<Left>': 'Left', '<Right>': 'Right'};

// Types a key script as a phone does: characters inserted by its keyboard, the other keys tapped on the page.
async function typeOnPhone(page, cdp, script) {
  for (const token of keyTokens(script)) {
    await programWaits(page);
    if (TOUCH_NAMES[token]) await tapTouchKey(page, TOUCH_NAMES[token]);
    else await cdp.send('Input.insertText', {text: token});
  }
  await programWaits(page);
}

test('on a phone: a tap focuses the keyboard field; typed text and on-screen keys run New to Trace, a tap on Plot plots', async () => {
  const {page, errors, close} = await freshPage({viewport: PHONE});
  try {
    const box = await page.$eval('#text-screen', (canvas) => canvas.getBoundingClientRect().width);
    assert.ok(box >= 350 && box <= 390, `the screen is ${box} CSS px wide`);
    assert.ok(box / 80 >= 4.5, `characters ${box / 80} CSS px wide`);
    assert.equal(await page.$eval('#touch-keys', (keys) => keys.hidden), false, 'no on-screen keys on a touch screen');

    await page.evaluate(() => document.activeElement.blur());
    await tapScreen(page, 0.5, 0.3);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');

    const cdp = await page.createCDPSession();
    const script = `${NEW_DESIGN}<Right><Left>T`;
    await typeOnPhone(page, cdp, script);
    expectSameScreen(await displayState(page), await nativeShot(script, 'trace'), 'New to Trace typed on a phone');

    // Plot is the bar's seventh item, at columns 43 to 46 of row 23; Trace is highlighted.
    await tapScreen(page, (44 - 0.5) / 80, (23 - 0.5) / 25);
    await programWaits(page);
    expectSameScreen(await displayState(page), await nativeShot(`${script}<Right><Right><Right><Enter>`, 'plot'),
                     'a tap on Plot');
    // On a plot the bar is row 25; Trace is its fourth item.
    await tapScreen(page, (23 - 0.5) / 80, (25 - 0.5) / 25);
    await programWaits(page);
    expectSameScreen(await displayState(page),
                     await nativeShot(`${script}<Right><Right><Right><Enter><Left><Left><Left><Enter>`, 'retrace'),
                     'a tap on Trace under the plot');
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test('a tap away from the bar, or on an item that needs a design before there is one, runs nothing', async () => {
  const {page, close} = await freshPage({viewport: PHONE});
  try {
    const start = await displayState(page);
    for (const [x, y] of [[0.5, 0.3], [(17 - 0.5) / 80, (23 - 0.5) / 25], [(44 - 0.5) / 80, (23 - 0.5) / 25]]) {
      await tapScreen(page, x, y);
      await programWaits(page);
      expectSameScreen(await displayState(page), start, `a tap at ${x}, ${y}`);
    }
  } finally {
    await close();
  }
});

test('the help is collapsed at first and lists every key of the program\'s own table, the bar\'s items among them', async () => {
  const {page, close} = await freshPage();
  try {
    assert.equal(await page.$eval('#help', (help) => help.open), false);
    const listed = await page.$$eval('#key-list dt', (terms) => terms.map((term) => term.textContent));
    const table = await page.evaluate(() => Module.UTF8ToString(Module._qdx_menu_keys()).split('\n')
        .filter((line) => line).map((line) => line.split('\t')[0]));
    assert.deepEqual(listed, table);
    const barLetters = (await displayState(page)).rows[22].trim().split(/ +/).map((label) => label[0]);
    for (const key of [...barLetters, 'Left', 'Right', 'Return', 'R', 'F10', 'Alt+P', 'Alt+L'])
      assert.ok(listed.includes(key), `the help does not name ${key}: ${listed.join(' ')}`);
    await page.click('#help summary');
    const guide = await page.$eval('#help a[href="guide.html"]', (link) => fetch(link.href).then((r) => r.text()));
    assert.match(guide, /<h2 id="1-conventions">1\. Conventions<\/h2>/);
  } finally {
    await close();
  }
});

test('Save, Upload and Download each say what happened in the status line, and the design list follows', async () => {
  const {page, context, close} = await freshPage();
  const folder = mkdtempSync(join(tmpdir(), 'quandometrix-status-'));
  try {
    const status = () => page.$eval('#status', (line) => line.textContent);
    assert.equal(await status(), '', 'a new page, whose program copied the examples in');
    const examples = await designFiles(page, '/examples');
    const example = Object.keys(examples).sort()[0];
    await typeKeys(page, `L${example.replace(/\.qd$/, '')}<Enter>Skept<Enter>`);
    await page.waitForFunction(() => document.getElementById('status').textContent !== '');
    assert.equal(await status(), 'kept.qd is saved in the design folder.');
    assert.ok((await page.$$eval('#design-choice option', (o) => o.map((e) => e.value))).includes('kept.qd'));

    const upload = join(folder, 'upload.qd');
    writeFileSync(upload, examples[example], 'latin1');
    await (await page.$('#upload-files')).uploadFile(upload);
    await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('upload.qd'));
    assert.equal(await status(), 'upload.qd is in the design folder');
    assert.ok((await page.$$eval('#design-choice option', (o) => o.map((e) => e.value))).includes('upload.qd'));

    const session = await chromium.browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder, browserContextId: context.id});
    await page.select('#design-choice', 'kept.qd');
    await page.click('#download');
    assert.equal(await status(), 'kept.qd is downloaded.');
  } finally {
    rmSync(folder, {recursive: true, force: true});
    await close();
  }
});

test('after Load and Trace the design sheet panel holds the native report\'s HTML of the design, and Download gives its bytes', async () => {
  const {page, errors, context, close} = await freshPage();
  const folder = mkdtempSync(join(tmpdir(), 'quandometrix-sheet-'));
  try {
    assert.equal(await page.$eval('#sheet', (panel) => panel.hidden), true, 'a sheet before any design');
    const native = execFileSync(nativeProgram, ['report', '--format=html', join(EXAMPLES, 'cass8.qd')],
                                {maxBuffer: 64 << 20});
    await typeKeys(page, 'Lcass8<Enter>T');
    await page.waitForFunction(() => window.quandometrix.sheet !== '', {timeout: 120000});
    assert.equal(await page.$eval('#sheet', (panel) => panel.hidden), false);
    assert.equal(await page.$eval('#sheet-name', (name) => name.textContent), 'cass8');
    const shown = await page.$eval('#sheet-frame', (frame) => frame.srcdoc);
    assert.ok(shown === native.toString('utf8'), 'the panel\'s sheet differs from the native report\'s');
    assert.equal(await page.$eval('#sheet-frame', (frame) => frame.getAttribute('sandbox')), '', 'the sheet may run script');

    // The sheet comes across from the program again only when it changed.
    const settled = () => page.evaluate(() => new Promise((done) => setTimeout(done, 100)));
    const version = () => page.evaluate(() => window.quandometrix.sheetVersion);
    const first = await version();
    await typeKeys(page, 'T');
    await settled();
    assert.equal(await version(), first, 'an unchanged design\'s sheet came across again');
    await typeKeys(page, 'Lnewton8<Enter>');
    await page.waitForFunction((was) => window.quandometrix.sheetVersion !== was, {timeout: 120000}, first);
    assert.equal(await page.$eval('#sheet-name', (name) => name.textContent), 'newton8');
    await typeKeys(page, 'Lcass8<Enter>');
    await page.waitForFunction(() => document.getElementById('sheet-name').textContent === 'cass8', {timeout: 120000});
    assert.ok(await page.$eval('#sheet-frame', (frame) => frame.srcdoc) === native.toString('utf8'));

    const session = await chromium.browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder, browserContextId: context.id});
    await page.click('#sheet summary');
    await page.click('#sheet-download');
    assert.equal(await page.$eval('#status', (line) => line.textContent), 'cass8.html is downloaded.');
    const downloaded = join(folder, 'cass8.html');
    for (let wait = 0; wait < 100 && !existsSync(downloaded); ++wait) await new Promise((done) => setTimeout(done, 100));
    assert.ok(readFileSync(downloaded).equals(native), 'the downloaded sheet differs from the native report\'s');
    assert.deepEqual(errors, []);
  } finally {
    rmSync(folder, {recursive: true, force: true});
    await close();
  }
});

test('after Quit the page says the program has ended, and Start again starts it', async () => {
  const {page, errors, close} = await freshPage();
  try {
    assert.equal(await page.$eval('#ended', (panel) => panel.hidden), true);
    await typeKeys(page, 'Q');
    await page.keyboard.press('y');
    await page.waitForFunction(() => window.quandometrix.ending !== null);
    assert.match(await page.$eval('#status', (line) => line.textContent), /^QUANDOMETRIX has ended\./);
    assert.equal(await page.$eval('#ended', (panel) => panel.hidden), false);
    const start = await nativeShot('', 'start');
    await Promise.all([page.waitForNavigation(), page.click('#restart')]);
    await programWaits(page);
    expectSameScreen(await displayState(page), start, 'started again');
    await typeKeys(page, 'H');
    assert.equal((await displayState(page)).rows[22].includes('Help'), true);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test('no critical accessibility fault on the page, the help open, on a desktop and on a phone', async () => {
  for (const viewport of [undefined, PHONE]) {
    const {page, close} = await freshPage({viewport});
    try {
      await page.evaluate(() => { document.getElementById('help').open = true; });
      await page.addScriptTag({path: AXE_SOURCE});
      const faults = await page.evaluate(async () => (await window.axe.run(document)).violations
          .filter((violation) => violation.impact === 'critical')
          .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`));
      assert.deepEqual(faults, [], viewport ? 'phone' : 'desktop');
    } finally {
      await close();
    }
  }
});

test('once loaded the page starts offline: with its server gone a reload still runs the program', async () => {
  const ownServer = await servePage(pageFolder);
  const {page, errors, close} = await freshPage({url: ownServer.url});
  try {
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 10000});
    await ownServer.close();
    const gone = await page.evaluate((url) => fetch(url, {cache: 'no-store', mode: 'no-cors'}).then(() => false, () => true),
                                     `${ownServer.url}nothing-here`);
    assert.ok(gone, 'the server still answers');
    await page.reload();
    await programWaits(page);
    await typeKeys(page, 'L');
    assert.ok((await displayState(page)).rows.some((row) => /Which file/.test(row)));
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

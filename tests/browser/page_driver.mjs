// Drives the browser build of QUANDOMETRIX in Debian's Chromium through the
// DevTools protocol (puppeteer-core), and runs the same keys through the
// native program's scripted sessions for comparison.
import {execFileSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {extname, join, normalize} from 'node:path';

import {PNG} from 'pngjs';
import puppeteer from 'puppeteer-core';

export const CHROMIUM = '/usr/bin/chromium';

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

// A static server for the page's folder on the loopback address; an isolated
// page (cross-origin isolated) has the browser's fine clock, to time it by.
export async function servePage(folder, {isolated = false} = {}) {
  const isolation = isolated ? {'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp'} : {};
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://localhost').pathname));
    const file = join(folder, path.endsWith('/') ? `${path}index.html` : path);
    if (!file.startsWith(folder) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': CONTENT_TYPES[extname(file)] ?? 'application/octet-stream', ...isolation});
    response.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  // Closed, it answers nothing more, not even on a connection kept open.
  const close = () => new Promise((r) => {
    server.close(r);
    server.closeAllConnections();
  });
  return {url: `http://127.0.0.1:${server.address().port}/`, close};
}

// A Chromium of its own profile, made in profileParent (a temporary folder unless given).
export async function launchChromium({profileParent = tmpdir()} = {}) {
  const profile = mkdtempSync(join(profileParent, 'quandometrix-chromium-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--window-size=1480,1000'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM, headless: true, userDataDir: profile, args,
    // Wide enough for two device pixels a PC pixel on every adapter (Hercules is 720 wide).
    defaultViewport: {width: 1480, height: 900},
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      rmSync(profile, {recursive: true, force: true});
    },
  };
}

// The keys of a key script, split into the presses to make on the page.
export function keyTokens(script) {
  const tokens = [];
  for (let i = 0; i < script.length;) {
    if (script[i] !== '<') {
      tokens.push(script[i++]);
      continue;
    }
    const close = script.indexOf('>', i);
    tokens.push(script.slice(i, close + 1));
    i = close + 1;
  }
  return tokens;
}

const NAMED_PRESSES = {
  '<Enter>': 'Enter', '<Esc>': 'Escape', '<Backspace>': 'Backspace', '<Tab>': 'Tab',
  '<Left>': 'ArrowLeft', '<Right>': 'ArrowRight', '<Up>': 'ArrowUp', '<Down>': 'ArrowDown', '<F10>': 'F10',
};

async function press(page, token) {
  if (NAMED_PRESSES[token]) return page.keyboard.press(NAMED_PRESSES[token]);
  const alt = /^<Alt-([A-Za-z])>$/.exec(token);
  if (alt) {
    await page.keyboard.down('Alt');
    await page.keyboard.press(`Key${alt[1].toUpperCase()}`);
    return page.keyboard.up('Alt');
  }
  if (token.length !== 1) throw new Error(`no press for ${token}`);
  return page.keyboard.press(token);
}

// Resolves once the program waits for a key with none queued.
export function programWaits(page) {
  return page.waitForFunction(() => window.quandometrix.waiting, {timeout: 60000, polling: 10});
}

// The build of the program the pages are to run (web/page.js): the one this
// Chromium chooses, or, with QUANDOMETRIX_PAGE_BUILD=quandometrix, the one
// for browsers without JavaScript-promise integration, which the pages are
// then made to lack.
export const PAGE_BUILD = process.env.QUANDOMETRIX_PAGE_BUILD ?? 'quandometrix-jspi';

// A new tab of the browser (or of a browser context) for pages that run the build.
export async function newTab(browser, build = PAGE_BUILD) {
  const page = await browser.newPage();
  if (build === 'quandometrix') {
    await page.evaluateOnNewDocument(() => {
      delete WebAssembly.Suspending;
      delete WebAssembly.promising;
    });
  }
  return page;
}

// Waits for the program's first wait for a key, and checks that it is the
// build (a page from before there were two builds runs quandometrix).
export async function programStarted(page, build = PAGE_BUILD) {
  await programWaits(page);
  const running = await page.evaluate(() => window.quandometrix.programBuild ?? 'quandometrix');
  if (running !== build) throw new Error(`the page runs ${running}, not ${build}`);
}

// Opens the page in a new tab and waits for the program's first wait for a key.
export async function openPage(browser, url, build = PAGE_BUILD) {
  const page = await newTab(browser, build);
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  await page.goto(url);
  await programStarted(page, build);
  return {page, errors};
}

// Types the keys of a key script, each as the program waits for it.
export async function typeKeys(page, script) {
  for (const token of keyTokens(script)) {
    await programWaits(page);
    await press(page, token);
  }
  await programWaits(page);
}

// Pastes the text on the canvas as the browser does on Ctrl+V (headless
// Chromium has no clipboard to paste from), once the program waits for a key.
export async function pasteText(page, text) {
  await programWaits(page);
  await page.evaluate((t) => {
    const clipboardData = new DataTransfer();
    clipboardData.setData('text/plain', t);
    document.getElementById('screen').dispatchEvent(
        new ClipboardEvent('paste', {clipboardData, bubbles: true, cancelable: true}));
  }, text);
  await programWaits(page);
}

// Presses the letters in one go, from one script of the page: all of them are
// queued before the program resumes with the first, so the command of the
// first finds the others there already when it reads keys; none arrives while
// it runs (firstSightAfter waits for a command to be seen running).
export async function typeAhead(page, letters) {
  await programWaits(page);
  await page.evaluate((keys) => {
    for (const key of keys) document.dispatchEvent(new KeyboardEvent('keydown', {key, code: `Key${key.toUpperCase()}`}));
  }, [...letters]);
  await programWaits(page);
}

// Makes a press with `pressing` and tells what the page sees when it next
// runs after the program took the key: 'running' while the key's command runs
// (the program let the page run), 'waiting' once it waits for a key again.
export async function firstSightAfter(page, pressing) {
  const since = await page.evaluate(() => performance.now());
  await pressing();
  const sight = await page.waitForFunction((t) => {
    const state = window.quandometrix;
    return state.keyTakenAt !== null && state.keyTakenAt > t && (state.waiting ? 'waiting' : 'running');
  }, {timeout: 60000, polling: 1}, since);
  return sight.jsonValue();
}

// The design files of a folder of the page's file system, by name.
export function designFiles(page, folder) {
  return page.evaluate((f) => Object.fromEntries(Module.FS.readdir(f).filter((n) => n.endsWith('.qd'))
      .map((n) => [n, new TextDecoder('latin1').decode(Module.FS.readFile(`${f}/${n}`))])), folder);
}

// The listed names of a Load screen: its fields of 18 columns on rows 3 to 22.
export function listedNames(state) {
  const names = [];
  for (const row of state.rows.slice(2, 22))
    for (let start = 0; start < 72; start += 18) {
      const name = [...row].slice(start, start + 18).join('').trim();
      if (name) names.push(name);
    }
  return names.sort();
}

export function displayState(page) {
  return page.evaluate(() => window.quandometrix.displayState());
}

// The screen as the window shows it (a screenshot of it), in device pixels:
// its width, height and RGBA bytes.
export async function shownScreen(page) {
  const png = PNG.sync.read(Buffer.from(await (await page.$('#screen')).screenshot({encoding: 'binary'})));
  return {width: png.width, height: png.height, data: png.data};
}

// The screen as the window shows it, read back as PC pixels: '1' lit
// (white), '0' dark (black), and '?' where the square block of device pixels
// of a PC pixel is not one of those, uniformly.
export async function canvasPixels(page, width, height) {
  const shown = await shownScreen(page);
  const scale = shown.width / width;
  if (!Number.isInteger(scale) || shown.height !== height * scale) return {error: `screen ${shown.width}x${shown.height}`};
  const data = shown.data;
  const bits = new Array(width * height);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const value = data[((y * scale) * shown.width + x * scale) * 4];
      let bit = value === 255 ? '1' : value === 0 ? '0' : '?';
      for (let dy = 0; dy < scale && bit !== '?'; ++dy) {
        for (let dx = 0; dx < scale; ++dx) {
          const at = (((y * scale) + dy) * shown.width + x * scale + dx) * 4;
          if (data[at] !== value || data[at + 1] !== value || data[at + 2] !== value) { bit = '?'; break; }
        }
      }
      bits[y * width + x] = bit;
    }
  }
  return {scale, bits: bits.join('')};
}

// A PNG snapshot of the native program as the same string of '1' and '0'.
export function pngPixels(file) {
  const png = PNG.sync.read(readFileSync(file));
  let bits = '';
  for (let i = 0; i < png.width * png.height; ++i) bits += png.data[i * 4] > 127 ? '1' : '0';
  return {width: png.width, height: png.height, bits};
}

// Runs the native program's scripted session in a folder holding the given
// design files; gives the folder of its snapshots. The script's characters
// are the code page 437 characters of the keys.
export function nativeSession(binary, script, designs, display) {
  const folder = mkdtempSync(join(tmpdir(), 'quandometrix-native-'));
  for (const [name, text] of Object.entries(designs)) writeFileSync(join(folder, name), text);
  writeFileSync(join(folder, 'session.keys'), script, 'latin1');
  const args = ['--keys=session.keys', '--shots=.'];
  if (display) args.push(`--display=${display}`);
  execFileSync(binary, args, {cwd: folder, stdio: ['ignore', 'inherit', 'inherit']});
  return folder;
}

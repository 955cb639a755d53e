// The page's design folder in the browser's storage: pages (tabs) of one
// profile save and upload without removing or overwriting each other's
// designs and see each other's; a full or silent storage ends a Save or an
// upload in a few seconds with the program's message, the program taking
// keys again; hostile upload names and Save's names outside the rule are
// refused with nothing written; stray temporaries go at the next start.
//   node design_storage_test.mjs PAGE_FOLDER
// Exits with 77 (skipped) when Chromium or the page is missing.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {closeSync, existsSync, mkdtempSync, openSync, rmSync, writeSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {after, before, test} from 'node:test';

import {CHROMIUM, designFiles, displayState, launchChromium, listedNames, openPage, programWaits, servePage,
        typeKeys} from './page_driver.mjs';

const [pageFolder] = process.argv.slice(2).map((p) => resolve(p));
for (const [what, path] of [['Chromium', CHROMIUM], ['the page', join(pageFolder, 'quandometrix.wasm')]]) {
  if (!existsSync(path)) {
    console.log(`SKIP: ${what} is not there (${path})`);
    process.exit(77);
  }
}

const NOT_SAVED = '    The design was not saved';
// A wait on a page that may be behind another of the test's pages: the page
// is polled on a timer, as animation frames (the default) never come to a
// page in the background.
const IN_THE_BACKGROUND_TOO = {timeout: 60000, polling: 10};

let server;
let chromium;
let exampleNames;  // the example designs, without ".qd"

before(async () => {
  server = await servePage(pageFolder);
  chromium = await launchChromium();
  const context = await chromium.browser.createBrowserContext();
  const {page} = await openPage(context, server.url);
  exampleNames = Object.keys(await designFiles(page, '/examples')).sort().map((n) => n.replace(/\.qd$/, ''));
  await context.close();
});

after(async () => {
  await chromium?.close();
  await server?.close();
});

// The stored records of the design folder, by key, as text.
function storedDesigns(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('/designs', 21);
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      const store = db.transaction(['FILE_DATA']).objectStore('FILE_DATA');
      const keys = store.getAllKeys();
      const records = store.getAll();
      records.onsuccess = () => {
        db.close();
        resolve(Object.fromEntries(keys.result.map((k, i) => [k, new TextDecoder('latin1').decode(records.result[i].contents)])));
      };
    };
  }));
}

// Every path of the page's file system with its size, /dev and /proc aside.
function fileSystemTree(page) {
  return page.evaluate(() => {
    const tree = {};
    const visit = (folder) => {
      for (const name of Module.FS.readdir(folder)) {
        if (name === '.' || name === '..') continue;
        const path = folder === '/' ? `/${name}` : `${folder}/${name}`;
        if (path === '/dev' || path === '/proc') continue;
        const stat = Module.FS.lstat(path);
        tree[path] = Module.FS.isDir(stat.mode) ? 'folder' : stat.size;
        if (Module.FS.isDir(stat.mode)) visit(path);
      }
    };
    visit('/');
    return tree;
  });
}

function statusLine(page) {
  return page.$eval('#status', (e) => e.textContent);
}

// Puts files of these names and texts in the upload button, as the file
// picker would (a script can give names the picker cannot); gives the status line.
async function upload(page, files) {
  await page.evaluate(() => { document.getElementById('status').textContent = ''; });
  await page.evaluate((entries) => {
    const transfer = new DataTransfer();
    for (const [name, text] of entries) transfer.items.add(new File([text], name));
    const input = document.getElementById('upload-files');
    input.files = transfer.files;
    input.dispatchEvent(new Event('change'));
  }, files);
  await page.waitForFunction(() => document.getElementById('status').textContent !== '', IN_THE_BACKGROUND_TOO);
  return statusLine(page);
}

function savedText(page, name) {
  return page.evaluate((n) => new TextDecoder('latin1').decode(Module.FS.readFile(`/designs/${n}.qd`)), name);
}

// Saves the design in memory under name; gives the file's text as saved.
async function save(page, name) {
  await typeKeys(page, `S${name}<Enter>`);
  const row = (await displayState(page)).rows[23];
  assert.ok(!row.startsWith(NOT_SAVED), `saving ${name}: ${row}`);
  return savedText(page, name);
}

async function loadExample(page, index) {
  await typeKeys(page, `L${exampleNames[index % exampleNames.length]}<Enter>`);
}

// Waits until the page's design folder in memory holds the file.
function holds(page, name) {
  return page.waitForFunction((n) => Module.FS.analyzePath(`/designs/${n}`).exists, IN_THE_BACKGROUND_TOO, name);
}

test('two pages of one profile alternate saves and uploads; each sees the other\'s, and a third page holds them all', async () => {
  const context = await chromium.browser.createBrowserContext();
  try {
    const {page: first} = await openPage(context, server.url);
    const {page: second} = await openPage(context, server.url);
    const upload1 = (await designFiles(first, '/examples'))[`${exampleNames[0]}.qd`];
    const expected = {};
    await loadExample(first, 0);
    await loadExample(second, 1);
    expected.alpha = await save(first, 'alpha');
    assert.equal(await upload(second, [['bravo.qd', upload1]]), 'bravo.qd is in the design folder');
    expected.bravo = upload1;
    expected.charlie = await save(second, 'charlie');
    assert.equal(await upload(first, [['delta.qd', expected.charlie]]), 'delta.qd is in the design folder');
    expected.delta = expected.charlie;
    expected.echo = await save(first, 'echo');
    expected.alpha2 = await save(second, 'alpha2');

    // Each page's Load lists what the other stored.
    await holds(first, 'alpha2.qd');
    await holds(second, 'echo.qd');
    for (const page of [first, second]) {
      await typeKeys(page, 'L');
      const names = listedNames(await displayState(page));
      for (const name of Object.keys(expected)) assert.ok(names.includes(name), `${name} not listed in ${names.join(' ')}`);
      await typeKeys(page, '<Enter>');
    }

    const {page: third} = await openPage(context, server.url);
    const files = await designFiles(third, '/designs');
    for (const [name, text] of Object.entries(expected)) assert.equal(files[`${name}.qd`], text, name);
    const stored = await storedDesigns(third);
    for (const [name, text] of Object.entries(expected)) assert.equal(stored[`/designs/${name}.qd`], text, name);
    await typeKeys(third, 'L');
    const names = listedNames(await displayState(third));
    assert.deepEqual(names, [...new Set([...exampleNames, ...Object.keys(expected)])].sort());
  } finally {
    await context.close();
  }
});

test('saves interleaved in two pages, over each other\'s names too, leave every design whole and no temporary', async () => {
  const context = await chromium.browser.createBrowserContext();
  const ROUNDS = 8;
  try {
    const pages = [];
    for (let i = 0; i < 2; ++i) pages.push((await openPage(context, server.url)).page);
    await Promise.all(pages.map((page, i) => loadExample(page, i)));
    const texts = await Promise.all(pages.map(async (page, i) => save(page, `own${i}`)));
    assert.notEqual(texts[0], texts[1], 'the two pages should hold different designs');
    await Promise.all(pages.map(async (page, i) => {
      for (let round = 0; round < ROUNDS; ++round) {
        await save(page, `p${i}r${round}`);
        await save(page, `both${round % 2}`);
      }
    }));
    const {page: reader} = await openPage(context, server.url);
    const stored = await storedDesigns(reader);
    for (let i = 0; i < 2; ++i)
      for (let round = 0; round < ROUNDS; ++round) assert.equal(stored[`/designs/p${i}r${round}.qd`], texts[i], `p${i}r${round}`);
    for (const name of ['both0', 'both1']) assert.ok(texts.includes(stored[`/designs/${name}.qd`]), `${name} is not whole`);
    assert.deepEqual(Object.keys(stored).filter((k) => k.includes('/.qd-')), []);
    assert.deepEqual(await designFiles(reader, '/designs'),
                     Object.fromEntries(Object.entries(stored).map(([k, v]) => [k.slice('/designs/'.length), v])));
  } finally {
    await context.close();
  }
});

// What a Save and an upload show when the storage fails: the Save's message
// within seconds, the next key taken, the design still in memory. fill makes
// the storage fail again before the upload, since a failed Save's rollback
// may give back a few bytes.
async function expectFailingStorage(page, fill = async () => {}) {
  await loadExample(page, 0);
  const started = Date.now();
  await typeKeys(page, 'Slost<Enter>');
  const seconds = (Date.now() - started) / 1000;
  const failed = await displayState(page);
  assert.ok(failed.rows[23].startsWith(NOT_SAVED), failed.rows.join('\n'));
  assert.ok(seconds < 6, `the Save took ${seconds} s`);
  assert.match(await statusLine(page), /^lost\.qd was not saved: the browser's storage failed/);
  await typeKeys(page, 'D');
  assert.equal((await displayState(page)).rows[0].trim().split(/ +/)[0], exampleNames[0]);
  await fill();
  assert.match(await upload(page, [['kept.qd', await savedTextOfExample(page)]]),
               /^kept\.qd: not stored, the browser's storage failed/);
  const files = await designFiles(page, '/designs');
  assert.ok(!('lost.qd' in files) && !('kept.qd' in files), Object.keys(files).join(' '));
}

function savedTextOfExample(page) {
  return page.evaluate((n) => new TextDecoder('latin1').decode(Module.FS.readFile(`/examples/${n}.qd`)), exampleNames[0]);
}

test('a storage that never answers: Save says the design was not saved within seconds, an upload that it is not stored', async () => {
  const context = await chromium.browser.createBrowserContext();
  try {
    const {page} = await openPage(context, server.url);
    const storedBefore = await storedDesigns(page);
    // Every write transaction from now on is one whose events never come.
    await page.evaluate(() => {
      const transaction = IDBDatabase.prototype.transaction;
      window.realTransaction = transaction;
      IDBDatabase.prototype.transaction = function(stores, mode) {
        if (mode !== 'readwrite') return transaction.call(this, stores, mode);
        return {objectStore: () => ({put: () => ({}), delete: () => ({})}), abort() {}};
      };
    });
    await expectFailingStorage(page);
    await page.evaluate(() => { IDBDatabase.prototype.transaction = window.realTransaction; });
    assert.deepEqual(await storedDesigns(page), storedBefore);
  } finally {
    await context.close();
  }
});

// Fills the site's storage with a database of its own until the browser
// refuses more, down to the last few bytes the quota allows; gives what it
// took. The database stays open (a full disk may refuse to open it again),
// and a second call adds to it.
function fillSiteStorage(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const fill = (db) => {
      let count = 0;
      let size = 1 << 20;  // then ever smaller blocks
      const more = () => {
        const transaction = db.transaction(['blocks'], 'readwrite');
        const block = new Uint8Array(size);  // random, so that no compression makes it smaller
        for (let at = 0; at < block.length; at += 65536) crypto.getRandomValues(block.subarray(at, at + 65536));
        transaction.objectStore('blocks').put(block, crypto.randomUUID());
        transaction.oncomplete = () => { ++count; more(); };
        transaction.onabort = () => {
          if (size > 16) {
            size >>= 2;
            more();
          } else {
            resolve(`${count} blocks, then ${transaction.error}`);
          }
        };
      };
      more();
    };
    if (window.fillerDatabase) return fill(window.fillerDatabase);
    const request = indexedDB.open('filler', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('blocks');
    request.onsuccess = () => fill(window.fillerDatabase = request.result);
  }));
}

// Fills what is left of the disk under the profile, to the last 512 bytes.
function fillDisk(disk) {
  const filler = openSync(join(disk, 'filler'), 'a');
  const block = Buffer.alloc(1 << 16, 0x55);
  try {
    for (;;) writeSync(filler, block);
  } catch (error) {
    if (error.code !== 'ENOSPC') throw error;
    for (;;) {
      try { writeSync(filler, block, 0, 512); } catch { break; }
    }
  } finally {
    closeSync(filler);
  }
}

test('a full disk under the browser\'s profile: Save says the design was not saved, an upload that it is not stored', async (t) => {
  const disk = mkdtempSync(join(tmpdir(), 'quandometrix-small-disk-'));
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=48m', 'tmpfs', disk], {stdio: 'ignore'});
  } catch {
    rmSync(disk, {recursive: true, force: true});
    t.skip('a tmpfs cannot be mounted here (the test needs root)');
    return;
  }
  let browser;
  try {
    browser = await launchChromium({profileParent: disk});
    const {page} = await openPage(browser.browser, server.url);
    const storedBefore = await storedDesigns(page);
    t.diagnostic(`the site's storage took ${await fillSiteStorage(page)}`);
    fillDisk(disk);
    // Before the upload the same again: a full disk stalls the filler's
    // transactions, so the disk is given back first.
    await expectFailingStorage(page, async () => {
      rmSync(join(disk, 'filler'));
      await fillSiteStorage(page);
      fillDisk(disk);
    });
    // With room again, the storage holds what it held before.
    rmSync(join(disk, 'filler'));
    await page.evaluate(() => new Promise((resolve) => {
      window.fillerDatabase.close();
      indexedDB.deleteDatabase('filler').onsuccess = resolve;
    }));
    assert.deepEqual(await storedDesigns(page), storedBefore);
  } finally {
    await browser?.close().catch(() => {});
    execFileSync('umount', ['-l', disk]);
    rmSync(disk, {recursive: true, force: true});
  }
});

test('hostile upload names are refused with the reason, nothing written anywhere; Save\'s names by the same rule', async () => {
  const context = await chromium.browser.createBrowserContext();
  try {
    const {page} = await openPage(context, server.url);
    const design = await savedTextOfExample(page);
    const treeBefore = await fileSystemTree(page);
    const storedBefore = await storedDesigns(page);
    const refusals = [
      ['y.qd\0/../../top.qd', 'A design\'s name cannot hold a NUL character'],
      ['../up.qd', 'A design\'s name cannot hold a /'],
      ['sub/in.qd', 'A design\'s name cannot hold a /'],
      ['a..qd', 'A design\'s name cannot hold ..'],
      [`${'n'.repeat(297)}.qd`, 'A design\'s name longer than 255 bytes is never listed by Load'],
      ['notes.txt', 'Only design files (.qd) can be put in the design folder'],
    ];
    for (const [name, reason] of refusals) assert.equal(await upload(page, [[name, design]]), `${name}: ${reason}`, JSON.stringify(name));
    // A file's name is always text to a script (a lone surrogate comes as
    // U+FFFD), so that name goes straight to the page's upload function.
    assert.equal(await page.evaluate((text) => storeUpload('\uD800bad.qd', new TextEncoder().encode(text)), design),
                 'A design\'s name must be UTF-8 text');
    assert.deepEqual(await fileSystemTree(page), treeBefore);
    assert.deepEqual(await storedDesigns(page), storedBefore);
    // The longest name that is listed is taken.
    const longest = `${'n'.repeat(252)}.qd`;
    assert.equal(await upload(page, [[longest, design]]), `${longest} is in the design folder`);

    // Save: a name too long to list, and a folder outside the design folder.
    await loadExample(page, 0);
    const before = await fileSystemTree(page);
    await typeKeys(page, `S${'m'.repeat(253)}<Enter>`);
    assert.ok((await displayState(page)).rows[23].startsWith(NOT_SAVED));
    assert.match(await statusLine(page), /was not saved: A design's name longer than 255 bytes is never listed by Load$/);
    await typeKeys(page, '<F10>/<Enter>Soutside<Enter>');
    assert.ok((await displayState(page)).rows[23].startsWith(NOT_SAVED));
    assert.equal(await statusLine(page), '/outside.qd was not saved: designs are kept only in the design folder /designs');
    assert.deepEqual(await fileSystemTree(page), before);
  } finally {
    await context.close();
  }
});

test('a temporary that an interrupted Save left in the storage is removed at the next start; designs stay', async () => {
  const context = await chromium.browser.createBrowserContext();
  try {
    const {page} = await openPage(context, server.url);
    await page.evaluate(() => new Promise((resolve, reject) => {
      const request = indexedDB.open('/designs', 21);
      request.onsuccess = () => {
        const transaction = request.result.transaction(['FILE_DATA'], 'readwrite');
        const record = (text) => ({timestamp: new Date(), mode: 0o100644, contents: new TextEncoder().encode(text)});
        transaction.objectStore('FILE_DATA').put(record(' 1 \r\n'), '/designs/.qd-Ab3xYz');
        transaction.objectStore('FILE_DATA').put(record(' 2 \r\n'), '/designs/.qd-not_one');
        transaction.objectStore('FILE_DATA').put(record(' 3 \r\n'), '/designs/.qd-Ab3xYz.qd');
        transaction.oncomplete = () => { request.result.close(); resolve(); };
        transaction.onabort = () => reject(transaction.error);
      };
    }));
    await page.reload();
    await programWaits(page);
    const stored = Object.keys(await storedDesigns(page)).filter((k) => k.startsWith('/designs/.'));
    assert.deepEqual(stored.sort(), ['/designs/.qd-Ab3xYz.qd', '/designs/.qd-not_one']);
    const files = await page.evaluate(() => Module.FS.readdir('/designs').filter((n) => n.startsWith('.qd')));
    assert.deepEqual(files.sort(), ['.qd-Ab3xYz.qd', '.qd-not_one']);
  } finally {
    await context.close();
  }
});

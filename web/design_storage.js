'use strict';
// The design folder in the browser's storage, shared by every page (tab) of
// the site. Each page holds the folder in memory, where the program reads it;
// a design goes to the storage first, in a transaction of its own that writes
// that one design and nothing else, and into memory once it is stored. So no
// page removes or overwrites a design it did not write itself, whatever the
// others hold in memory. The other pages hear of it on a BroadcastChannel and
// read that design in; a page coming back into view reads the whole folder.
// Every wait on the storage ends within STORAGE_TIMEOUT_MS: a storage that
// fails, is full or never answers makes the operation fail, never hang.
//
// The records are those emscripten's IDBFS made (database "/designs", store
// FILE_DATA, the file's path as the key, {timestamp, mode, contents}), so the
// designs that earlier versions of the page kept are found.

// A write the page itself refuses (a name or a folder), not a storage failure.
class StorageRefusal extends Error {
  get refused() { return true; }
}

// fs: emscripten's FS; folder: the design folder's path; nameRefusal(name):
// why a file of the folder may not have that name, or ''; changed(): the
// folder in memory has changed; saved(name): a Save has stored that design;
// failed(text): why a Save was not stored.
function makeDesignStorage({fs, folder, nameRefusal, changed, saved = () => {}, failed}) {
  const DATABASE_VERSION = 21;
  const STORE = 'FILE_DATA';
  const FILE_MODE = 0o100644;
  const STORAGE_TIMEOUT_MS = 3000;
  // The temporary a Save writes before renaming it into place
  // (replaceFileAtomically's ".qd-XXXXXX"); it is never stored.
  const TEMPORARY_NAME = /^\.qd-[A-Za-z0-9]{6}$/;

  let database = null;           // a promise of the open database
  let queue = Promise.resolve();  // this page's storage operations, one at a time
  const channel = new BroadcastChannel(`quandometrix${folder}`);

  // A promise settled by start's resolve or reject, or rejected when neither
  // came in time (onTimeout then cleans up).
  function bounded(start, onTimeout = () => {}) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        onTimeout();
        reject(new Error(`no answer from the browser's storage in ${STORAGE_TIMEOUT_MS / 1000} s`));
      }, STORAGE_TIMEOUT_MS);
      start((value) => { clearTimeout(timer); resolve(value); }, (error) => { clearTimeout(timer); reject(error); });
    });
  }

  function openDatabase() {
    if (database) return database;
    database = bounded((resolve, reject) => {
      const request = indexedDB.open(folder, DATABASE_VERSION);
      request.onupgradeneeded = () => {
        const db = request.result;
        const store = db.objectStoreNames.contains(STORE) ? request.transaction.objectStore(STORE)
                                                          : db.createObjectStore(STORE);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', {unique: false});
      };
      request.onsuccess = () => {
        const db = request.result;
        // Another page that needs a newer version must not wait for this one.
        db.onversionchange = () => { db.close(); database = null; };
        db.onclose = () => { database = null; };
        resolve(db);
      };
      request.onerror = () => reject(request.error);
      request.onblocked = () => reject(new Error('the browser\'s storage is held by another page'));
    });
    database.catch(() => { database = null; });
    return database;
  }

  // Runs work(store) in one transaction; resolves with what work gave once
  // the transaction has completed (its requests' results are then there).
  async function transact(mode, work) {
    const db = await openDatabase();
    let transaction = null;
    return bounded((resolve, reject) => {
      let result;
      try {
        transaction = db.transaction([STORE], mode);
        transaction.oncomplete = () => resolve(result);
        transaction.onabort = () => reject(transaction.error || new Error('the browser\'s storage gave the write up'));
        transaction.onerror = (event) => reject(event.target.error);
        result = work(transaction.objectStore(STORE));
      } catch (error) {
        database = null;
        reject(error);
      }
    }, () => { try { transaction?.abort(); } catch { /* already finished */ } });
  }

  // Runs task once every earlier storage operation of this page has ended.
  function serial(task) {
    const run = queue.then(task, task);
    queue = run.catch(() => {});
    return run;
  }

  const pathOf = (name) => `${folder}/${name}`;
  const folderOf = (path) => path.slice(0, path.lastIndexOf('/')) || '/';
  const nameOf = (path) => path.slice(path.lastIndexOf('/') + 1);

  function sameBytes(a, b) {
    return a.length === b.length && a.every((byte, i) => byte === b[i]);
  }

  // A stored record as a file of the folder in memory; unchanged when memory holds it already.
  function putInMemory(name, record) {
    const path = pathOf(name);
    const there = fs.analyzePath(path);
    if (there.exists && fs.isFile(there.object.mode) && sameBytes(fs.readFile(path), record.contents)) return false;
    fs.writeFile(path, record.contents);
    const time = record.timestamp instanceof Date ? record.timestamp.getTime() : Date.now();
    fs.utime(path, time, time);
    return true;
  }

  // The stored designs of the folder by name, and the keys of stored temporaries.
  async function readFolder() {
    const requests = await transact('readonly', (store) => ({keys: store.getAllKeys(), records: store.getAll()}));
    const designs = new Map();
    const temporaries = [];
    requests.keys.result.forEach((key, i) => {
      const record = requests.records.result[i];
      if (typeof key !== 'string' || folderOf(key) !== folder) return;
      if (!record || !(record.contents instanceof Uint8Array) || !fs.isFile(record.mode)) return;
      if (TEMPORARY_NAME.test(nameOf(key))) temporaries.push(key); else designs.set(nameOf(key), record);
    });
    return {designs, temporaries};
  }

  function readInFolder(designs) {
    let any = false;
    for (const [name, record] of designs) any = putInMemory(name, record) || any;
    if (any) changed();
  }

  async function store(name, bytes) {
    const record = {timestamp: new Date(), mode: FILE_MODE, contents: new Uint8Array(bytes)};
    await transact('readwrite', (objects) => objects.put(record, pathOf(name)));
    channel.postMessage(name);
  }

  channel.onmessage = (event) => serial(async () => {
    const name = String(event.data);
    const record = await transact('readonly', (objects) => objects.get(pathOf(name)));
    if (record.result) readInFolder(new Map([[name, record.result]]));
  }).catch(() => {});  // the next look at the folder reads it in
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') serial(async () => readInFolder((await readFolder()).designs)).catch(() => {});
  });

  return {
    // Puts the stored designs in the folder in memory and removes the
    // temporaries of Saves that a reload interrupted (older pages stored them).
    load: () => serial(async () => {
      const {designs, temporaries} = await readFolder();
      readInFolder(designs);
      if (temporaries.length > 0) await transact('readwrite', (objects) => temporaries.forEach((key) => objects.delete(key)));
    }),

    // The rename of the program's Save: the design is stored under its new
    // name, then renamed in memory. Outside the design folder nothing would
    // outlive the page, so such a Save is refused, as is a name Load could
    // not list.
    rename(from, to) {
      const name = nameOf(to);
      const why = folderOf(to) !== folder ? `designs are kept only in the design folder ${folder}` : nameRefusal(name);
      if (why) {
        failed(`${to} was not saved: ${why}`);
        return Promise.reject(new StorageRefusal(why));
      }
      return serial(async () => {
        await store(name, fs.readFile(from));
        fs.rename(from, to);
        changed();
        saved(name);
      }).catch((error) => {
        if (!(error instanceof fs.ErrnoError)) failed(`${name} was not saved: the browser's storage failed (${error})`);
        throw error;
      });
    },

    // An fsync of the program: a design of the folder written in place is
    // stored; a temporary waits for its rename, and nothing else is kept.
    synced(path) {
      const name = nameOf(path);
      const there = fs.analyzePath(path);
      if (folderOf(path) !== folder || TEMPORARY_NAME.test(name) || !there.exists || !fs.isFile(there.object.mode))
        return Promise.resolve();
      return serial(() => store(name, fs.readFile(path)));
    },

    // A file from the user's disk, already checked: stored, then put in the folder in memory.
    upload: (name, bytes) => serial(async () => {
      await store(name, bytes);
      fs.writeFile(pathOf(name), bytes);
      changed();
    }),
  };
}

'use strict';
// The page around the program: the canvas that shows the PC display, the
// keys, typed text (a phone's keyboard too), taps on the menu bar and pasted
// text, the blink, the design folder in the browser's storage with its two
// buttons, the status line, the help's key list and the design sheet. The program itself
// reaches this page through Module.page.

// A module whose one function is a try with a catch_all: valid where the
// browser has WebAssembly's exceptions as emscripten's build throws them.
const TRY_CATCH_MODULE = new Uint8Array([
  0, 97, 115, 109, 1, 0, 0, 0,         // "\0asm", version 1
  1, 4, 1, 96, 0, 0,                   // one type, a function of nothing to nothing
  3, 2, 1, 0,                          // one function of that type
  10, 8, 1, 6, 0, 6, 64, 25, 11, 11,   // its code: no locals, try, catch_all, end, end
]);
// The build of the program the page runs: the one whose waits suspend the
// WebAssembly, where the browser has JavaScript-promise integration and
// WebAssembly's exceptions, and otherwise the one whose waits are Asyncify's,
// which runs everywhere and costs each command more (web/page_waits.js).
const PROGRAM_BUILD = typeof WebAssembly.Suspending === 'function' && typeof WebAssembly.promising === 'function' &&
    WebAssembly.validate(TRY_CATCH_MODULE) ? 'quandometrix-jspi' : 'quandometrix';
const DESIGN_FOLDER = '/designs';
const BLINK_TICK_MS = 133;  // the PC cursor turns every 8 frames at 60 Hz, blinking text every 16
const MODIFIER_BITS = {shift: 1, alt: 2, ctrl: 4, meta: 8};

const screenArea = document.getElementById('screen');
// Focused, it takes the keys; a tap on the screen focuses it, so that a
// phone shows its keyboard, whose typing arrives as the field's input.
const typing = document.getElementById('typing');
// One canvas for the text screen and one for the graphics screen, each at one
// canvas pixel a PC pixel and scaled up by the browser, so that a switch
// between them neither resizes a canvas nor repaints what it kept.
const screenCanvases = [document.getElementById('text-screen'), document.getElementById('graphics-screen')]
    .map((canvas) => ({canvas, context: canvas.getContext('2d', {alpha: false}), image: null}));
const statusLine = document.getElementById('status');
const uploadButton = document.getElementById('upload');
const uploadFiles = document.getElementById('upload-files');
const designChoice = document.getElementById('design-choice');
const downloadButton = document.getElementById('download');
const touchKeys = document.getElementById('touch-keys');
const keyList = document.getElementById('key-list');
const endedPanel = document.getElementById('ended');
const restartButton = document.getElementById('restart');
const sheetPanel = document.getElementById('sheet');
const sheetName = document.getElementById('sheet-name');
const sheetFrame = document.getElementById('sheet-frame');
const sheetDownload = document.getElementById('sheet-download');

let wakeProgram = null;
let audio = null;
let blinkTick = 0;

function showStatus(text) {
  statusLine.textContent = text;
}

// The screen as large as the page's width and the window's height (less the
// status line under it) allow: a whole number of device pixels a PC pixel
// where that is at least 2, and otherwise exactly the room there is, so that
// a phone's narrow window still shows readable characters. Below one device
// pixel a PC pixel the browser's smoothing keeps thin lines seen.
function layoutCanvas(canvas) {
  const ratio = window.devicePixelRatio || 1;
  const room = Math.min(document.documentElement.clientWidth / canvas.width,
                        (window.innerHeight - statusLine.offsetHeight) / canvas.height);
  const devicePixels = room * ratio;
  const scale = devicePixels >= 2 ? Math.floor(devicePixels) / ratio : room;
  canvas.style.width = `${canvas.width * scale}px`;
  canvas.style.height = `${canvas.height * scale}px`;
  canvas.style.imageRendering = devicePixels < 1 ? 'auto' : 'pixelated';
}

// An ImageData over the frame in the program's memory, made again only when
// the frame or the memory moves.
function frameImage(shown, rgba, width, height) {
  const image = shown.image;
  const bytes = width * height * 4;
  if (image && image.data.buffer === Module.HEAPU8.buffer && image.data.byteOffset === rgba &&
      image.width === width && image.height === height) return image;
  shown.image = new ImageData(new Uint8ClampedArray(Module.HEAPU8.buffer, rgba, bytes), width, height);
  return shown.image;
}

function designNames() {
  return Module.FS.readdir(DESIGN_FOLDER).filter((name) => /\.qd$/i.test(name)).sort();
}

// The list follows the folder: the page's storage calls it on every change
// the program or an upload makes.
function refreshDesignChoice() {
  const chosen = designChoice.value;
  designChoice.replaceChildren(...designNames().map((name) => new Option(name, name)));
  if (designNames().includes(chosen)) designChoice.value = chosen;
  downloadButton.disabled = designChoice.options.length === 0;
}

// Calls use with a copy of the bytes in the program's memory and their
// length. (The program's functions are called directly: ccall would wait for
// the program, which is itself waiting for a key.)
function withBytes(bytes, use) {
  const data = Module._malloc(bytes.length + 1);
  Module.HEAPU8.set(bytes, data);
  Module.HEAPU8[data + bytes.length] = 0;
  try {
    return use(data, bytes.length);
  } finally {
    Module._free(data);
  }
}

function withText(text, use) {
  return withBytes(new TextEncoder().encode(text), use);
}

// A file name's bytes as the program is given it (UTF-8); a lone surrogate,
// which UTF-8 cannot hold, is encoded as its own code point, so that the
// program's check refuses it rather than a stand-in.
function nameBytes(name) {
  const bytes = [];
  for (const character of name) {
    const c = character.codePointAt(0);
    if (c < 0x80) bytes.push(c);
    else if (c < 0x800) bytes.push(0xc0 | (c >> 6), 0x80 | (c & 63));
    else if (c < 0x10000) bytes.push(0xe0 | (c >> 12), 0x80 | ((c >> 6) & 63), 0x80 | (c & 63));
    else bytes.push(0xf0 | (c >> 18), 0x80 | ((c >> 12) & 63), 0x80 | ((c >> 6) & 63), 0x80 | (c & 63));
  }
  return Uint8Array.from(bytes);
}

// Why a file of the design folder may not have this name, or '' (the program decides).
function designNameRefusal(name) {
  return withBytes(nameBytes(name), (namePointer, length) =>
    Module.UTF8ToString(Module._qdx_design_name_refusal(namePointer, length)));
}

// Puts one file from the user's disk in the design folder unless the program
// refuses it as one Load could not list or read, or the storage fails; gives
// the reason it is not there, or ''.
async function storeUpload(name, bytes) {
  const refusal = withBytes(nameBytes(name), (namePointer, nameLength) => withBytes(bytes, (data, length) =>
    Module.UTF8ToString(Module._qdx_upload_refusal(namePointer, nameLength, data, length))));
  if (refusal) return refusal;
  try {
    await page.storage.upload(name, bytes);
    return '';
  } catch (error) {
    return `not stored, the browser's storage failed (${error})`;
  }
}

const page = {
  storage: null,       // the design folder in the browser's storage (design_storage.js)
  running: false,
  waiting: false,      // the program waits for a key and has none queued
  programBuild: PROGRAM_BUILD,  // the build of the program the page runs
  readyAt: null,       // when the program first waited for a key (performance.now())
  keyTakenAt: null,    // when the last key woke the program
  waitingSince: null,  // when the program last began to wait for a key
  ending: null,

  // Puts the changed rectangle of the frame on its screen's canvas, which is
  // sized when the screen first comes or changes size, and shows that canvas.
  showFrame(graphics, rgba, width, height, x, y, changedWidth, changedHeight) {
    const shown = screenCanvases[graphics ? 1 : 0];
    const canvas = shown.canvas;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      layoutCanvas(canvas);
    }
    if (changedWidth > 0)
      shown.context.putImageData(frameImage(shown, rgba, width, height), 0, 0, x, y, changedWidth, changedHeight);
    for (const other of screenCanvases)
      if (other.canvas.hidden !== (other !== shown)) other.canvas.hidden = other !== shown;
  },

  nextKeyEvent() {
    if (page.readyAt === null) {
      page.readyAt = performance.now();
      page.running = true;
      refreshDesignChoice();
    }
    page.waiting = true;
    page.waitingSince = performance.now();
    // Once the program waits, it may be asked for the sheet.
    setTimeout(refreshSheet, 0);
    return new Promise((resolve) => { wakeProgram = resolve; });
  },

  beep() {
    audio = audio || new AudioContext();
    const tone = audio.createOscillator();
    tone.type = 'square';
    tone.frequency.value = 800;
    tone.connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.25);
  },

  ended(message) {
    page.running = false;
    page.ending = message;
    showStatus(message);
    endedPanel.hidden = false;
  },

  sheet: '',  // the HTML the design sheet panel shows
  sheetVersion: 0,  // the program's version of that sheet

  // The display as the scripted back end's snapshots give it (for tests).
  displayState() {
    return JSON.parse(Module.UTF8ToString(Module._qdx_display_json()));
  },
};

// The design sheet of the program's design, asked for whenever the program is
// back at a menu bar with no key queued, so after every command that changes
// the design (the program makes it again only then). An empty answer: no design yet.
function refreshSheet() {
  if (!page.running || !page.waiting || !Module._qdx_awaiting_menu_key()) return;
  // The sheet's text is taken across only when it has changed: it is large.
  const version = Module._qdx_design_sheet_version();
  if (version === page.sheetVersion) return;
  page.sheetVersion = version;
  const html = Module.UTF8ToString(Module._qdx_design_sheet());
  page.sheet = html;
  sheetPanel.hidden = html === '';
  sheetName.textContent = Module.UTF8ToString(Module._qdx_design_name());
  sheetFrame.srcdoc = html;
}

sheetDownload.addEventListener('click', () => {
  const name = `${sheetName.textContent || 'design'}.html`;
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([page.sheet], {type: 'text/html'}));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
  showStatus(`${name} is downloaded.`);
  typing.focus({preventScroll: true});
});

// Resumes the program if it waits for the key it was just given.
function wakeForKey() {
  if (!wakeProgram) return;
  const wake = wakeProgram;
  wakeProgram = null;
  page.waiting = false;
  page.keyTakenAt = performance.now();
  wake();
}

// Gives the program a key as a keydown names it; true when it took it.
function pressKey(key, code, modifiers) {
  if (!page.running) return false;
  const taken = withText(key, (k) => withText(code, (c) => Module._qdx_key_event(k, c, modifiers)));
  if (taken) wakeForKey();
  return taken !== 0;
}

// A keydown the page's own buttons and list do not keep.
function keptByControl(target) {
  return target instanceof HTMLSelectElement || target instanceof HTMLButtonElement || target instanceof HTMLAnchorElement ||
         target instanceof HTMLInputElement || (target instanceof HTMLElement && target.tagName === 'SUMMARY');
}

document.addEventListener('keydown', (event) => {
  if (!page.running || keptByControl(event.target) || event.isComposing) return;
  const modifiers = (event.shiftKey ? MODIFIER_BITS.shift : 0) | (event.altKey ? MODIFIER_BITS.alt : 0) |
                    (event.ctrlKey ? MODIFIER_BITS.ctrl : 0) | (event.metaKey ? MODIFIER_BITS.meta : 0);
  if (pressKey(event.key, event.code, modifiers)) event.preventDefault();
});

// What a phone's keyboard types (its keydowns name no key): the field's text
// is followed as it changes, a composition's too, each new character given as
// its key and each one taken back as Backspace; the field is emptied once no
// composition holds it.
let typedSoFar = '';
let composing = false;

function followTyping() {
  const now = [...typing.value];
  const before = [...typedSoFar];
  let same = 0;
  while (same < now.length && same < before.length && now[same] === before[same]) ++same;
  for (let i = same; i < before.length; ++i) pressKey('Backspace', 'Backspace', 0);
  for (const character of now.slice(same)) {
    if (character === '\n') pressKey('Enter', 'Enter', 0);
    else pressKey(character, '', 0);
  }
  typedSoFar = typing.value;
  if (!composing) {
    typing.value = '';
    typedSoFar = '';
  }
}

typing.addEventListener('compositionstart', () => { composing = true; });
typing.addEventListener('compositionend', () => {
  composing = false;
  followTyping();
});
typing.addEventListener('input', followTyping);

// A tap or click on the screen: the keyboard's field takes the focus, and on
// an item of the menu bar the program waits at, the item is chosen as with
// the arrows and Return.
screenArea.addEventListener('click', (event) => {
  typing.focus({preventScroll: true});
  if (!page.running) return;
  const box = screenArea.getBoundingClientRect();
  if (Module._qdx_menu_tap((event.clientX - box.left) / box.width, (event.clientY - box.top) / box.height))
    wakeForKey();
});

// The keys a phone's keyboard lacks, as buttons: the PC key each stands for as a keydown names it.
const TOUCH_KEYS = [
  {label: 'Esc', name: 'Escape', key: 'Escape', code: 'Escape'},
  {label: '←', name: 'Left', key: 'ArrowLeft', code: 'ArrowLeft'},
  {label: '→', name: 'Right', key: 'ArrowRight', code: 'ArrowRight'},
  {label: '↑', name: 'Up', key: 'ArrowUp', code: 'ArrowUp'},
  {label: '↓', name: 'Down', key: 'ArrowDown', code: 'ArrowDown'},
  {label: 'Return', name: 'Return', key: 'Enter', code: 'Enter'},
  {label: 'F10', name: 'F10', key: 'F10', code: 'F10'},
];

// The program's own list of the keys its menu bars take.
function menuKeys() {
  return Module.UTF8ToString(Module._qdx_menu_keys()).split('\n').filter((line) => line)
      .map((line) => {
        const [name, action, needsDesign] = line.split('\t');
        return {name, action, needsDesign: needsDesign === '1'};
      });
}

function showKeyList(keys) {
  keyList.replaceChildren(...keys.flatMap(({name, action, needsDesign}) => {
    const term = document.createElement('dt');
    term.textContent = name;
    const description = document.createElement('dd');
    description.textContent = needsDesign ? `${action} (needs a design)` : action;
    return [term, description];
  }));
}

// The touch keys and every Alt key of the program's list.
function showTouchKeys(keys) {
  const alt = keys.filter(({name}) => /^Alt\+[A-Z]$/.test(name)).map(({name}) => {
    const letter = name.slice(-1);
    return {label: name, name, key: letter.toLowerCase(), code: `Key${letter}`, modifiers: MODIFIER_BITS.alt};
  });
  touchKeys.replaceChildren(...[...TOUCH_KEYS, ...alt].map(({label, name, key, code, modifiers = 0}) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.setAttribute('aria-label', name);
    // The keyboard's field keeps the focus, so that a phone's keyboard stays open.
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('click', () => pressKey(key, code, modifiers));
    return button;
  }));
}

function touchScreen() {
  return navigator.maxTouchPoints > 0 || window.matchMedia('(any-pointer: coarse)').matches;
}

touchKeys.hidden = !touchScreen();
window.addEventListener('touchstart', () => { touchKeys.hidden = false; }, {once: true, passive: true});

// Pasted text is typed into a line being entered; elsewhere the program drops it.
document.addEventListener('paste', (event) => {
  if (!page.running || event.target === designChoice || !event.clipboardData) return;
  event.preventDefault();
  const text = new TextEncoder().encode(event.clipboardData.getData('text/plain'));
  if (withBytes(text, (data) => Module._qdx_paste(data, text.length))) wakeForKey();
});

setInterval(() => {
  if (!page.running) return;
  ++blinkTick;
  Module._qdx_repaint((blinkTick & 2) === 0 ? 1 : 0, (blinkTick & 1) === 0 ? 1 : 0);
}, BLINK_TICK_MS);

// The page's width changes with the window and with a scroll bar that comes or goes.
new ResizeObserver(() => {
  for (const {canvas} of screenCanvases) if (canvas.width > 0) layoutCanvas(canvas);
}).observe(document.documentElement);

uploadButton.addEventListener('click', () => uploadFiles.click());
uploadFiles.addEventListener('change', async () => {
  const reports = [];
  const files = [...uploadFiles.files];
  uploadFiles.value = '';
  for (const file of files) {
    const refusal = await storeUpload(file.name, new Uint8Array(await file.arrayBuffer()));
    reports.push(refusal ? `${file.name}: ${refusal}` : `${file.name} is in the design folder`);
  }
  showStatus(reports.join('; '));
  typing.focus({preventScroll: true});
});

downloadButton.addEventListener('click', () => {
  const name = designChoice.value;
  if (!name) return;
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([Module.FS.readFile(`${DESIGN_FOLDER}/${name}`)], {type: 'text/plain'}));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
  showStatus(`${name} is downloaded.`);
  typing.focus({preventScroll: true});
});

// A new session: the page's own reload, which finds the design folder in the browser's storage again.
restartButton.addEventListener('click', () => window.location.reload());

// Instantiates the build whose waits suspend the WebAssembly: each import
// marked `suspends` (page_waits.js, storage_syscalls.js) becomes a suspending
// one, and main, which runs the whole session, a promising export, so that
// the browser suspends the program at a wait until its promise is kept.
function instantiateSuspending(imports, receiveInstance) {
  for (const functions of Object.values(imports))
    for (const [name, f] of Object.entries(functions))
      if (f.suspends) functions[name] = new WebAssembly.Suspending(f);
  WebAssembly.instantiateStreaming(fetch(`${PROGRAM_BUILD}.wasm`), imports).then(({instance}) => {
    // The runtime calls main through the short name it gave the export.
    const main = /\["asm"\]\["([^"]+)"\]/.exec(String(Module._main))?.[1];
    if (!main) throw new Error(`${PROGRAM_BUILD}.js calls no main`);
    receiveInstance({exports: {...instance.exports, [main]: WebAssembly.promising(instance.exports[main])}});
  }).catch((error) => {
    showStatus(`The program could not be started (${error}).`);
    console.error(error);
  });
  return {};
}

const display = new URLSearchParams(window.location.search).get('display');

var Module = {
  page,
  arguments: display === null ? [] : [`--display=${display}`],
  preRun: [() => {
    Module.FS.mkdir(DESIGN_FOLDER);
    page.storage = makeDesignStorage({
      fs: Module.FS, folder: DESIGN_FOLDER, nameRefusal: designNameRefusal,
      changed: () => { if (page.running) refreshDesignChoice(); },
      // The examples the program copies in before its session are no user's saves.
      saved: (name) => { if (page.running) showStatus(`${name} is saved in the design folder.`); },
      failed: showStatus,
    });
    Module.addRunDependency('designs');
    page.storage.load().catch((error) => {
      showStatus(`The browser's storage could not be read (${error}); designs saved now may not be kept.`);
    }).finally(() => Module.removeRunDependency('designs'));
  }],
  onRuntimeInitialized: () => {
    const keys = menuKeys();
    showKeyList(keys);
    showTouchKeys(keys);
  },
  printErr: (text) => console.error(text),
};
if (PROGRAM_BUILD === 'quandometrix-jspi') Module.instantiateWasm = instantiateSuspending;
window.quandometrix = page;
typing.focus({preventScroll: true});

const program = document.createElement('script');
program.src = `${PROGRAM_BUILD}.js`;
program.onerror = () => showStatus(`The program (${program.src}) could not be loaded.`);
document.body.append(program);

// Once loaded, the page works offline (service_worker.js).
if ('serviceWorker' in navigator) navigator.serviceWorker.register('service_worker.js').catch(() => {});

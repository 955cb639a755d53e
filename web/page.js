'use strict';
// The page around the program: the canvas that shows the PC display, the
// keys and pasted text, the blink, and the design folder in the browser's
// storage with its two buttons. The program itself reaches this page through
// Module.page.

const DESIGN_FOLDER = '/designs';
const BLINK_TICK_MS = 133;  // the PC cursor turns every 8 frames at 60 Hz, blinking text every 16
const MODIFIER_BITS = {shift: 1, alt: 2, ctrl: 4, meta: 8};

const screenArea = document.getElementById('screen');
// One canvas for the text screen and one for the graphics screen, each at one
// canvas pixel a PC pixel and scaled up by the browser, so that a switch
// between them neither resizes a canvas nor repaints what it kept.
const screenCanvases = [document.getElementById('text-screen'), document.getElementById('graphics-screen')]
    .map((canvas) => ({canvas, context: canvas.getContext('2d', {alpha: false}), image: null}));
const controls = document.getElementById('controls');
const statusLine = document.getElementById('status');
const uploadButton = document.getElementById('upload');
const uploadFiles = document.getElementById('upload-files');
const designChoice = document.getElementById('design-choice');
const downloadButton = document.getElementById('download');

let wakeProgram = null;
let audio = null;
let blinkTick = 0;

function showStatus(text) {
  statusLine.textContent = text;
}

// The largest whole number of device pixels per PC pixel that fits the window.
// A window narrower than the picture at one device pixel a PC pixel shows it
// shrunk to the window's width, rather than cut off at the sides.
function layoutCanvas(canvas) {
  const ratio = window.devicePixelRatio || 1;
  const width = window.innerWidth * ratio;
  const height = (window.innerHeight - controls.offsetHeight - 16) * ratio;
  const scale = Math.max(1, Math.floor(Math.min(width / canvas.width, height / canvas.height)));
  const shrink = Math.min(1, width / canvas.width);
  canvas.style.width = `${canvas.width * scale * shrink / ratio}px`;
  canvas.style.height = `${canvas.height * scale * shrink / ratio}px`;
  // Whole blocks of device pixels a PC pixel; shrunk, the browser's smoothing keeps thin lines seen.
  canvas.style.imageRendering = shrink < 1 ? 'auto' : 'pixelated';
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
  },

  // The display as the scripted back end's snapshots give it (for tests).
  displayState() {
    return JSON.parse(Module.UTF8ToString(Module._qdx_display_json()));
  },
};

// Resumes the program if it waits for the key it was just given.
function wakeForKey() {
  if (!wakeProgram) return;
  const wake = wakeProgram;
  wakeProgram = null;
  page.waiting = false;
  page.keyTakenAt = performance.now();
  wake();
}

document.addEventListener('keydown', (event) => {
  if (!page.running || event.target === designChoice) return;
  const modifiers = (event.shiftKey ? MODIFIER_BITS.shift : 0) | (event.altKey ? MODIFIER_BITS.alt : 0) |
                    (event.ctrlKey ? MODIFIER_BITS.ctrl : 0) | (event.metaKey ? MODIFIER_BITS.meta : 0);
  const taken = withText(event.key, (key) => withText(event.code, (code) =>
    Module._qdx_key_event(key, code, modifiers)));
  if (!taken) return;
  event.preventDefault();
  wakeForKey();
});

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

window.addEventListener('resize', () => {
  for (const {canvas} of screenCanvases) if (canvas.width > 0) layoutCanvas(canvas);
});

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
  screenArea.focus();
});

designChoice.addEventListener('focus', refreshDesignChoice);
downloadButton.addEventListener('click', () => {
  const name = designChoice.value;
  if (!name) return;
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([Module.FS.readFile(`${DESIGN_FOLDER}/${name}`)], {type: 'text/plain'}));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
  screenArea.focus();
});

const display = new URLSearchParams(window.location.search).get('display');

var Module = {
  page,
  arguments: display === null ? [] : [`--display=${display}`],
  preRun: [() => {
    Module.FS.mkdir(DESIGN_FOLDER);
    page.storage = makeDesignStorage({
      fs: Module.FS, folder: DESIGN_FOLDER, nameRefusal: designNameRefusal,
      changed: () => { if (page.running) refreshDesignChoice(); },
      failed: showStatus,
    });
    Module.addRunDependency('designs');
    page.storage.load().catch((error) => {
      showStatus(`The browser's storage could not be read (${error}); designs saved now may not be kept.`);
    }).finally(() => Module.removeRunDependency('designs'));
  }],
  printErr: (text) => console.error(text),
};
window.quandometrix = page;
screenArea.focus();

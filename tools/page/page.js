// The page's script: builds the options from the server's table, sends the
// chosen scores to /explode, and shows each file's report, pictures and
// download. Nothing is fetched from anywhere but this server.
'use strict';

const chosen = [];

function element(name, attributes, text) {
  const node = document.createElement(name);
  for (const [key, value] of Object.entries(attributes || {})) node.setAttribute(key, value);
  if (text !== undefined) node.textContent = text;
  return node;
}

function setStatus(text, isError) {
  const status = document.getElementById('status');
  status.textContent = text;
  status.className = isError ? 'error' : '';
}

// One row of the form per row of the server's table of options.
async function buildOptions() {
  const fieldset = document.getElementById('options');
  const options = await (await fetch('/options')).json();
  for (const option of options) {
    const label = element('label', {title: option.hint + ' (' + option.option + ')'});
    const input = option.kind === 'checkbox' ?
      element('input', {type: 'checkbox', name: option.field}) :
      element('input', {type: 'text', name: option.field, placeholder: option.hint});
    if (option.kind === 'checkbox') label.append(input, option.label);
    else label.append(option.label, input);
    fieldset.append(label);
  }
}

function showChosen() {
  const list = document.getElementById('chosen');
  list.replaceChildren(...chosen.map((file) => element('li', {}, file.name + ' (' + file.size + ' bytes)')));
}

function addFiles(files) {
  for (const file of files) chosen.push(file);
  showChosen();
}

function decodeBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

const crcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(bytes) {
  let crc = 0xFFFFFFFF;
  for (const byte of bytes) crc = crcTable[(crc ^ byte) & 0xFF] ^ (crc >>> 8);
  return (crc ^ 0xFFFFFFFF) >>> 0;
}

// A zip archive of the files (name, bytes), stored without compression.
function zip(files) {
  const encoder = new TextEncoder();
  const parts = [];
  const central = [];
  let offset = 0;
  for (const file of files) {
    const name = encoder.encode(file.name);
    const crc = crc32(file.bytes);
    const local = new DataView(new ArrayBuffer(30));
    local.setUint32(0, 0x04034B50, true);
    local.setUint16(4, 20, true);
    local.setUint16(6, 0x0800, true);  // names in UTF-8
    local.setUint32(14, crc, true);
    local.setUint32(18, file.bytes.length, true);
    local.setUint32(22, file.bytes.length, true);
    local.setUint16(26, name.length, true);
    parts.push(local, name, file.bytes);
    const entry = new DataView(new ArrayBuffer(46));
    entry.setUint32(0, 0x02014B50, true);
    entry.setUint16(4, 20, true);
    entry.setUint16(6, 20, true);
    entry.setUint16(8, 0x0800, true);
    entry.setUint32(16, crc, true);
    entry.setUint32(20, file.bytes.length, true);
    entry.setUint32(24, file.bytes.length, true);
    entry.setUint16(28, name.length, true);
    entry.setUint32(42, offset, true);
    central.push(entry, name);
    offset += 30 + name.length + file.bytes.length;
  }
  const size = central.reduce((sum, part) => sum + part.byteLength, 0);
  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, 0x06054B50, true);
  end.setUint16(8, files.length, true);
  end.setUint16(10, files.length, true);
  end.setUint32(12, size, true);
  end.setUint32(16, offset, true);
  return new Blob([...parts, ...central, end], {type: 'application/zip'});
}

function downloadLink(name, blob, text) {
  return element('a', {class: 'download', download: name, href: URL.createObjectURL(blob)}, text);
}

// Answers a name not yet in `taken`: "a.xml", then "a-2.xml", "a-3.xml".
function uniqueName(name, taken) {
  const dot = name.lastIndexOf('.');
  const stem = dot > 0 ? name.slice(0, dot) : name;
  const extension = dot > 0 ? name.slice(dot) : '';
  let candidate = name;
  for (let n = 2; taken.has(candidate); ++n) candidate = stem + '-' + n + extension;
  taken.add(candidate);
  return candidate;
}

function showFile(file) {
  const article = element('article', {class: 'file', 'data-name': file.name});
  article.append(element('h2', {}, file.name));
  if (!file.done) {
    article.append(element('p', {class: 'error'}, file.error));
    return article;
  }
  const bytes = decodeBase64(file.result);
  article.append(element('pre', {class: 'report'}, file.lines.join('\n')));
  article.append(downloadLink(file.name, new Blob([bytes]), 'Download ' + file.name));
  if (file.picturesProblem) article.append(element('p', {class: 'error'}, 'No pictures: ' + file.picturesProblem));
  if (file.pictures) {
    // The server's own HTML: the staves engraved by its renderer, every text in it escaped.
    const pictures = element('div', {class: 'pictures'});
    pictures.innerHTML = file.pictures;
    article.append(pictures);
  }
  file.bytes = bytes;
  return article;
}

function showResults(answer) {
  const results = document.getElementById('results');
  const all = document.getElementById('download-all');
  results.replaceChildren(...answer.files.map(showFile));
  const done = answer.files.filter((file) => file.done);
  all.replaceChildren();
  if (done.length > 1) {
    const taken = new Set();
    const archive = zip(done.map((file) => ({name: uniqueName(file.name, taken), bytes: file.bytes})));
    all.append(downloadLink('exploded.zip', archive, 'Download all ' + done.length + ' results (exploded.zip)'));
  }
  setStatus(done.length + ' of ' + answer.files.length + (answer.files.length === 1 ? ' file' : ' files') +
            ' exploded', done.length < answer.files.length);
}

async function explode(event) {
  event.preventDefault();
  if (chosen.length === 0) return setStatus('Choose or drop a score first', true);
  const form = new FormData();
  for (const file of chosen) form.append('file', file, file.name);
  for (const input of document.querySelectorAll('#options input')) {
    if (input.type === 'checkbox' ? input.checked : input.value.trim() !== '')
      form.append(input.name, input.type === 'checkbox' ? 'on' : input.value.trim());
  }
  if (!document.getElementById('pictures').checked) form.append('pictures', 'off');
  setStatus('Exploding ' + chosen.length + (chosen.length === 1 ? ' file' : ' files') + '…');
  document.getElementById('go').disabled = true;
  try {
    const response = await fetch('/explode', {method: 'POST', body: form});
    const answer = await response.json().catch(() => ({}));
    if (!response.ok) return setStatus(answer.error || 'The server answered ' + response.status, true);
    showResults(answer);
  } catch (error) {
    setStatus('The server could not be reached: ' + error.message, true);
  } finally {
    document.getElementById('go').disabled = false;
  }
}

function setUp() {
  // A score dropped beside the drop zone is taken too, rather than opened in place of the page.
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    addFiles(event.dataTransfer.files);
  });
  const drop = document.getElementById('drop');
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', () => drop.classList.remove('over'));
  const input = document.getElementById('files');
  input.addEventListener('change', () => {
    addFiles(input.files);
    input.value = '';
  });
  document.getElementById('clear').addEventListener('click', () => {
    chosen.length = 0;
    showChosen();
  });
  document.getElementById('explode').addEventListener('submit', explode);
  buildOptions().catch((error) => setStatus('The options could not be loaded: ' + error.message, true));
}

setUp();

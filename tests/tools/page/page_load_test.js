// The server under load and under malformed requests, on the loopback
// address only and bounded in count and time: uploads a corpus score many
// times, a few at a time, and checks every answer against the tool's own run,
// the server's memory back near where it started and no temporary file left;
// then sends requests that are not well-formed uploads, each of which must be
// answered with a 4xx while the server goes on serving.
// ZK_PAGE_LOAD_UPLOADS and ZK_PAGE_LOAD_CONCURRENCY change the load (bench/page_load.sh).
'use strict';

const assert = require('node:assert');
const fs = require('fs');
const net = require('net');
const path = require('path');
const {test} = require('node:test');
const {corpus, makeFolder, reportLines, residentKiB, runTool, startServer} = require('./serverrun');

const kScore = 'lieder_Hensel_Op7-5_Bitte_lc5987963.musicxml';
const kUploads = Number(process.env.ZK_PAGE_LOAD_UPLOADS || 200);
const kConcurrency = Number(process.env.ZK_PAGE_LOAD_CONCURRENCY || 8);
const kDeadlineMs = 240000;
const kBoundary = 'zkpageboundary';

function multipart(fields, files) {
  const parts = [];
  for (const [name, value] of Object.entries(fields))
    parts.push(Buffer.from(`--${kBoundary}\r\nContent-Disposition: form-data; name="${name}"\r\n\r\n${value}\r\n`));
  for (const file of files) {
    parts.push(Buffer.from(`--${kBoundary}\r\nContent-Disposition: form-data; name="file"; filename="${file.name}"\r\n` +
                           'Content-Type: application/octet-stream\r\n\r\n'));
    parts.push(file.bytes, Buffer.from('\r\n'));
  }
  parts.push(Buffer.from(`--${kBoundary}--\r\n`));
  return Buffer.concat(parts);
}

function request(port, head, body = Buffer.alloc(0)) {
  return Buffer.concat([Buffer.from(head.join('\r\n') + '\r\n\r\n'), body]);
}

function uploadRequest(port, body, contentType = `multipart/form-data; boundary=${kBoundary}`, extra = []) {
  return request(port, ['POST /explode HTTP/1.1', `Host: 127.0.0.1:${port}`, 'Connection: close',
    `Content-Type: ${contentType}`, `Content-Length: ${body.length}`, ...extra], body);
}

// Sends raw bytes to the server on 127.0.0.1 and answers its status and body; the
// connection is given up after `timeoutMs`.
function exchange(port, bytes, timeoutMs = 20000) {
  return new Promise((resolve) => {
    const socket = net.connect({host: '127.0.0.1', port});
    const chunks = [];
    const timer = setTimeout(() => socket.destroy(), timeoutMs);
    socket.on('connect', () => socket.write(bytes));
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('error', () => {});
    socket.on('close', () => {
      clearTimeout(timer);
      const answer = Buffer.concat(chunks);
      const split = answer.indexOf('\r\n\r\n');
      const status = Number((/^HTTP\/1\.[01] (\d{3})/.exec(answer.toString('latin1', 0, 20)) || [0, 0])[1]);
      resolve({status, body: split < 0 ? '' : answer.subarray(split + 4).toString('utf8')});
    });
  });
}

test(`${kUploads} uploads, ${kConcurrency} at a time, then malformed requests`, {timeout: kDeadlineMs}, async () => {
  const started = Date.now();
  const folder = makeFolder('zkpage-load-');
  const bytes = fs.readFileSync(path.join(corpus, 'real', kScore));
  fs.writeFileSync(path.join(folder, kScore), bytes);
  const tool = runTool(folder, ['--measures', '1-20', kScore, '-o', 'out.musicxml']);
  assert.strictEqual(tool.status, 0, tool.errors);
  const expectedResult = fs.readFileSync(path.join(folder, 'out.musicxml'));
  const expectedLines = [`${kScore} -> ${kScore}:`, ...reportLines(tool.errors).slice(1)];
  const body = multipart({measures: '1-20', pictures: 'off'}, [{name: kScore, bytes}]);

  const server = await startServer(['-j', '2']);
  const port = Number(new URL(server.address).port);
  try {
    const upload = async () => {
      const answer = await exchange(port, uploadRequest(port, body));
      assert.strictEqual(answer.status, 200, answer.body);
      const file = JSON.parse(answer.body).files[0];
      assert.deepStrictEqual(file.lines, expectedLines);
      assert.ok(Buffer.from(file.result, 'base64').equals(expectedResult), 'the result is the tool\'s output');
    };
    // A few uploads first, so that the threads and buffers the server keeps exist before it is measured.
    for (let i = 0; i < kConcurrency; ++i) await upload();
    const before = residentKiB(server.pid);
    let sent = 0;
    const runner = async () => {
      while (sent < kUploads && Date.now() - started < kDeadlineMs - 60000) {
        ++sent;
        await upload();
      }
    };
    await Promise.all(Array.from({length: kConcurrency}, runner));
    assert.strictEqual(sent, kUploads, 'every upload was sent in time');
    const after = residentKiB(server.pid);
    console.log(`resident memory: ${before} KiB after the first uploads, ${after} KiB after ${sent} more`);
    // Under AddressSanitizer freed memory waits in the sanitizer's quarantine; the native build checks it.
    if (!process.env.ZK_SANITIZED_TOOL)
      assert.ok(after <= before * 1.5 + 16384, `memory back near its start: ${before} KiB before, ${after} KiB after`);
    assert.deepStrictEqual(fs.readdirSync(server.temp), [], 'no temporary file left');

    const good = uploadRequest(port, body);
    const split = good.indexOf('\r\n\r\n') + 4;
    const malformed = {
      'a body shorter than its Content-Length': good.subarray(0, split + 100),
      'a multipart body cut short': uploadRequest(port, body.subarray(0, body.length - 40)),
      'a boundary other than the body\'s': uploadRequest(port, body, 'multipart/form-data; boundary=another'),
      'no boundary': uploadRequest(port, body, 'multipart/form-data'),
      'not multipart': uploadRequest(port, body, 'text/plain'),
      'a header larger than the server takes': uploadRequest(port, body, undefined, ['X-Large: ' + 'a'.repeat(20000)]),
      'an upload over the limit': request(port, ['POST /explode HTTP/1.1', 'Host: 127.0.0.1', 'Connection: close',
        `Content-Type: multipart/form-data; boundary=${kBoundary}`, `Content-Length: ${64 << 20}`]),
      'a Content-Length that is no number': request(port, ['POST /explode HTTP/1.1', 'Host: 127.0.0.1',
        'Connection: close', 'Content-Length: -5']),
      'a file field without a file name': uploadRequest(port, multipart({file: 'not a file'}, [])),
      'an unknown field': uploadRequest(port, multipart({colour: 'red'}, [{name: kScore, bytes}])),
      'an option the tool refuses': uploadRequest(port, multipart({staves: '0-x'}, [{name: kScore, bytes}])),
      'no file': uploadRequest(port, multipart({measures: '1-2'}, [])),
      'a path up and out': request(port, ['GET /../../../etc/passwd HTTP/1.1', 'Host: 127.0.0.1', 'Connection: close']),
      'an encoded path up and out': request(port, ['GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1', 'Host: 127.0.0.1',
        'Connection: close']),
      'a path to the tool\'s renderer': request(port, ['GET /explode-layers-preview/render.js HTTP/1.1',
        'Host: 127.0.0.1', 'Connection: close']),
      'a doubled slash': request(port, ['GET //page.js HTTP/1.1', 'Host: 127.0.0.1', 'Connection: close']),
      'a path longer than the server takes': request(port, ['GET /' + 'a'.repeat(20000) + ' HTTP/1.1',
        'Host: 127.0.0.1', 'Connection: close']),
      'an unknown method': request(port, ['BREW / HTTP/1.1', 'Host: 127.0.0.1', 'Connection: close']),
      'a request line that is no HTTP': Buffer.from('\x00\x01\x02 garbage\r\n\r\n'),
      'a chunk size that is no number': request(port, ['POST /explode HTTP/1.1', 'Host: 127.0.0.1',
        'Connection: close', 'Transfer-Encoding: chunked', `Content-Type: multipart/form-data; boundary=${kBoundary}`],
        Buffer.from('zz\r\nabc\r\n')),
    };
    const answers = await Promise.all(Object.values(malformed).map((bytes) => exchange(port, bytes)));
    Object.keys(malformed).forEach((name, i) => {
      assert.ok(answers[i].status >= 400 && answers[i].status < 500, `${name}: answered ${answers[i].status}`);
    });
    await upload();
    assert.deepStrictEqual(fs.readdirSync(server.temp), [], 'no temporary file left');
  } finally {
    const ended = await server.stop();
    assert.deepStrictEqual(ended, {code: 0, signal: null}, server.errors());
    fs.rmSync(server.temp, {recursive: true, force: true});
    fs.rmSync(folder, {recursive: true, force: true});
  }
});

// The page in a real browser: Debian's chromium, headless, driven by
// puppeteer-core against a server the test starts. A corpus score and a
// broken file are uploaded together with options set; the page must show
// the tool's own report lines and message, a before and an after picture
// for each changed staff, and download the tool's output byte for byte;
// several results, picked and dropped, download as one zip of the tool's
// outputs.
'use strict';

const assert = require('node:assert');
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const {test} = require('node:test');
const {corpus, launchBrowser, makeFolder, reportLines, runTool, startServer} = require('./serverrun');

const kScore = 'lieder_Brahms_Op7-6_Heimkehr_lc5653497.musicxml';
const kOptions = {staves: '2-3', measures: '1-12'};
const kFlags = ['--staves', '2-3', '--measures', '1-12', '--duplicate-unisons'];
const kBroken = 'broken.musicxml';

async function waitForFile(file, timeoutMs) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (fs.existsSync(file) && !fs.existsSync(file + '.crdownload')) return true;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return false;
}

test('the page explodes an upload as the tool does, shows it and downloads it', {timeout: 240000}, async () => {
  const folder = makeFolder('zkpage-browser-');
  fs.copyFileSync(path.join(corpus, 'real', kScore), path.join(folder, kScore));
  fs.writeFileSync(path.join(folder, kBroken), '<score-partwise>\n');
  fs.mkdirSync(path.join(folder, 'tool'));
  const tool = runTool(folder, [...kFlags, kScore, '-o', 'tool/' + kScore, '--report', 'tool/report.json']);
  assert.strictEqual(tool.status, 0, tool.errors);
  const broken = runTool(folder, [kBroken, '-o', 'tool/' + kBroken]);
  assert.strictEqual(broken.status, 1, broken.errors);
  const changed = JSON.parse(fs.readFileSync(path.join(folder, 'tool/report.json'), 'utf8'))
      .files[0].staves.filter((staff) => staff.changed).map((staff) => staff.staff);
  assert.ok(changed.length > 0, 'the options change a staff of the score');

  const server = await startServer(['-j', '2']);
  const browser = await launchBrowser(folder);
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 1600, height: 1000});
    const outside = [];
    page.on('request', (request) => {
      if (!request.url().startsWith(server.address) && !request.url().startsWith('blob:') &&
          !request.url().startsWith('data:'))
        outside.push(request.url());
    });
    const downloads = path.join(folder, 'downloads');
    fs.mkdirSync(downloads);
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
    await page.goto(server.address, {waitUntil: 'networkidle0'});

    await (await page.$('#files')).uploadFile(path.join(folder, kScore), path.join(folder, kBroken));
    for (const [field, value] of Object.entries(kOptions)) await page.type(`#options input[name="${field}"]`, value);
    await page.click('#options input[name="duplicate-unisons"]');
    await page.click('#go');
    await page.waitForFunction(() => document.querySelectorAll('#results article.file').length === 2,
                               {timeout: 180000});

    const good = `#results article.file[data-name="${kScore}"]`;
    const lines = await page.$eval(good + ' pre.report', (pre) => pre.textContent.split('\n'));
    const expected = reportLines(tool.errors);
    assert.strictEqual(lines[0], `${kScore} -> ${kScore}:`, 'the heading names the file and its download');
    assert.strictEqual(expected[0], `${kScore} -> tool/${kScore}:`);
    assert.deepStrictEqual(lines.slice(1), expected.slice(1), 'the staves are reported in the tool\'s words');

    const shown = await page.$$eval(good + ' section.staff', (sections) => sections.map((section) => ({
      slot: Number(section.dataset.slot),
      systems: section.querySelectorAll('.system-pair').length,
      before: section.querySelectorAll('figure.before > .engraving > svg').length,
      after: section.querySelectorAll('figure.after > .engraving > svg').length,
    })));
    assert.deepStrictEqual(shown.map((staff) => staff.slot), changed, 'every changed staff is shown, no other');
    for (const staff of shown) {
      assert.strictEqual(staff.systems, 3, 'measures 1-12, four to a system');
      assert.strictEqual(staff.before, staff.systems, `staff ${staff.slot}: a picture before for each system`);
      assert.strictEqual(staff.after, staff.systems, `staff ${staff.slot}: a picture after for each system`);
    }

    const message = await page.$eval(`#results article.file[data-name="${kBroken}"] p.error`, (p) => p.textContent);
    assert.strictEqual('explode-layers: ' + message, reportLines(broken.errors)[0], 'the tool\'s own message');
    assert.match(await page.$eval('#status', (status) => status.textContent), /^1 of 2 files exploded$/);

    await page.click(good + ' a.download');
    assert.ok(await waitForFile(path.join(downloads, kScore), 30000), 'the result is downloaded');
    assert.ok(fs.readFileSync(path.join(downloads, kScore)).equals(fs.readFileSync(path.join(folder, 'tool', kScore))),
              'the download is the tool\'s output byte for byte');
    assert.deepStrictEqual(outside, [], 'nothing is fetched from elsewhere');

    // The README's picture of the page: from the top to the first system before and after.
    if (process.env.ZK_PAGE_SCREENSHOT) {
      await page.setViewport({width: 1900, height: 1000});
      const bottom = await page.$eval(good + ' .system-pair', (pair) => pair.getBoundingClientRect().bottom +
                                      window.scrollY);
      await page.screenshot({path: process.env.ZK_PAGE_SCREENSHOT, captureBeyondViewport: true,
        clip: {x: 0, y: 0, width: 1900, height: Math.ceil(bottom) + 10}});
    }
  } finally {
    await browser.close();
    const ended = await server.stop();
    assert.deepStrictEqual(ended, {code: 0, signal: null}, server.errors());
    assert.deepStrictEqual(fs.readdirSync(server.temp), [], 'the server leaves no temporary file');
    fs.rmSync(server.temp, {recursive: true, force: true});
    fs.rmSync(folder, {recursive: true, force: true});
  }
});

test('several results download as one zip of the tool\'s outputs', {timeout: 180000}, async () => {
  const folder = makeFolder('zkpage-zip-');
  const scores = [path.join(corpus, 'real', kScore), path.join(corpus, 'edge', '21b-Chords-TwoNotes.xml')];
  fs.mkdirSync(path.join(folder, 'tool'));
  for (const score of scores) {
    const name = path.basename(score);
    fs.copyFileSync(score, path.join(folder, name));
    const tool = runTool(folder, [name, '-o', 'tool/' + name]);
    assert.strictEqual(tool.status, 0, tool.errors);
  }
  const server = await startServer();
  const browser = await launchBrowser(folder);
  try {
    const page = await browser.newPage();
    const downloads = path.join(folder, 'downloads');
    fs.mkdirSync(downloads);
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
    await page.goto(server.address, {waitUntil: 'networkidle0'});
    // The first score is picked, the second dropped on the drop zone.
    await (await page.$('#files')).uploadFile(path.join(folder, path.basename(scores[0])));
    await page.evaluate((name, text) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([text], name));
      document.getElementById('drop').dispatchEvent(
          new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
    }, path.basename(scores[1]), fs.readFileSync(scores[1], 'utf8'));
    assert.strictEqual(await page.$$eval('#chosen li', (items) => items.length), 2);
    await page.click('#pictures');
    await page.click('#go');
    await page.waitForSelector('#download-all a.download', {timeout: 120000});
    await page.click('#download-all a.download');
    const archive = path.join(downloads, 'exploded.zip');
    assert.ok(await waitForFile(archive, 30000), 'the zip is downloaded');
    for (const score of scores) {
      const name = path.basename(score);
      const member = childProcess.execFileSync('unzip', ['-p', archive, name], {maxBuffer: 64 << 20});
      assert.ok(member.equals(fs.readFileSync(path.join(folder, 'tool', name))), name + ': the tool\'s output');
    }
    const listing = childProcess.execFileSync('unzip', ['-Z1', archive], {encoding: 'utf8'});
    assert.deepStrictEqual(listing.trim().split('\n').sort(), scores.map((score) => path.basename(score)).sort());
  } finally {
    await browser.close();
    const ended = await server.stop();
    assert.deepStrictEqual(ended, {code: 0, signal: null}, server.errors());
    fs.rmSync(server.temp, {recursive: true, force: true});
    fs.rmSync(folder, {recursive: true, force: true});
  }
});

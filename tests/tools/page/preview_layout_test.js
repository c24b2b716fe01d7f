// The --preview page as a reader sees it in Debian's chromium, headless:
// each system's before and after side by side in a wide window and one over
// the other in a narrower one, the music in columns wider than the old
// 960 px page and large enough to read either way, a long input path in the
// heading wrapped, and the switch that leaves only the measures that changed.
'use strict';

const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const {test} = require('node:test');
const {corpus, launchBrowser, makeFolder, runTool} = require('./serverrun');

// The piano's upper staff of this song is exploded from measure 10 on: of
// measures 1-12, only the third system changes.
const kScore = 'lieder_Chopin_Op74-1_Zyczenie_lc30707789.musicxml';

// Answers the boxes of the before and after figures of every system on the page.
function systemBoxes(page) {
  return page.$$eval('.system-pair', (pairs) => pairs.map((pair) => {
    const box = (figure) => {
      const music = pair.querySelector(figure + ' .engraving > svg').getBoundingClientRect();
      const column = pair.querySelector(figure).getBoundingClientRect();
      return {left: music.left, right: music.right, top: music.top, bottom: music.bottom, height: music.height,
        column: column.width};
    };
    return {
      changed: pair.dataset.changed,
      shown: pair.offsetParent !== null,
      before: box('figure.before'),
      after: box('figure.after'),
    };
  }));
}

// Each picture has a column wider than 960 px and the music in it is large enough to read.
function readable(system) {
  for (const figure of [system.before, system.after]) {
    assert.ok(figure.column > 960, 'a column wider than 960 px: ' + JSON.stringify(system));
    assert.ok(figure.height > 150, 'a system taller than 150 px: ' + JSON.stringify(system));
  }
}

test('the preview shows before and after system by system, wide and readable', {timeout: 120000}, async () => {
  const folder = makeFolder('zkpage-preview-');
  const deep = path.join(folder, 'a_folder_whose_name_is_long_enough_to_run_past_the_edge_of_the_window',
                         'and_another_one_inside_it_just_as_long_as_the_first_of_them');
  fs.mkdirSync(deep, {recursive: true});
  fs.copyFileSync(path.join(corpus, 'real', kScore), path.join(deep, kScore));
  const run = runTool(folder, [path.join(deep, kScore), '--staves', '2-2', '--measures', '1-12', '--dry-run',
    '--preview', 'page.html']);
  assert.strictEqual(run.status, 0, run.errors);

  const browser = await launchBrowser(folder);
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 2200, height: 1200});
    await page.goto('file://' + path.join(folder, 'page.html'), {waitUntil: 'load'});
    let systems = await systemBoxes(page);
    assert.deepStrictEqual(systems.map((system) => system.changed), ['no', 'no', 'yes']);
    for (const system of systems) {
      assert.ok(Math.abs(system.before.top - system.after.top) < 40, 'before and after side by side: ' +
                JSON.stringify(system));
      assert.ok(system.after.left >= system.before.right, 'after to the right of before');
      readable(system);
    }

    await page.setViewport({width: 1400, height: 1000});
    systems = await systemBoxes(page);
    for (const system of systems) {
      assert.ok(system.after.top >= system.before.bottom, 'after under before: ' + JSON.stringify(system));
      readable(system);
    }
    for (let i = 1; i < systems.length; ++i)
      assert.ok(systems[i].before.top > systems[i - 1].after.bottom, 'each system\'s pair before the next');
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(overflow <= 0, `nothing runs off the page (the long heading wraps): ${overflow} px past the edge`);

    await page.click('input.only-changed');
    systems = await systemBoxes(page);
    assert.deepStrictEqual(systems.map((system) => system.shown), [false, false, true]);
  } finally {
    await browser.close();
    fs.rmSync(folder, {recursive: true, force: true});
  }
});

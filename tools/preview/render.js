#!/usr/bin/env node
// Engraves every NAME.musicxml of a folder as NAME.svg with the verovio
// toolkit: each excerpt (a few measures) on one system, the page as wide as
// the music, so that the page can scale it to the column it stands in.
// An excerpt that cannot be engraved gets NAME.error with the reason instead,
// and the others are still engraved. Exit status 0 when the folder was
// worked through, 1 when the renderer could not run at all (message on
// standard error).
'use strict';

const fs = require('fs');
const path = require('path');

// Options for every excerpt: one system, the page fitted to it.
const kOptions = {
  pageWidth: 60000,
  pageHeight: 60000,
  adjustPageHeight: true,
  adjustPageWidth: true,
  breaks: 'none',
  scale: 70,
  pageMarginLeft: 50,
  pageMarginRight: 50,
  pageMarginTop: 50,
  pageMarginBottom: 50,
  header: 'none',
  footer: 'none',
  svgViewBox: true,
};

function loadVerovio() {
  try {
    return require('verovio');
  } catch (error) {
    process.stderr.write(
      'the verovio package is not installed beside the renderer (' + error.message.split('\n')[0] +
      '); run make deps\n');
    process.exit(1);
  }
}

// Gives the SVG its size in pixels beside its view box, so that a page shows it
// at that size and shrinks it, in proportion, only where the column is narrower.
function withSize(svg) {
  return svg.replace(/<svg viewBox="0 0 (\d+) (\d+)"/, '<svg width="$1" height="$2" viewBox="0 0 $1 $2"');
}

// Answers the SVG of one excerpt, or throws with the reason it cannot be engraved.
function engrave(toolkit, text) {
  if (!toolkit.loadData(text)) throw new Error('the engraver could not read the excerpt');
  const pages = toolkit.getPageCount();
  if (pages < 1) throw new Error('the engraver laid out no page');
  const parts = [];
  for (let page = 1; page <= pages; ++page) parts.push(withSize(toolkit.renderToSVG(page)));
  return parts.join('\n');
}

function renderFolder(verovio, folder) {
  const toolkit = new verovio.toolkit();
  toolkit.setOptions(kOptions);
  const names = fs.readdirSync(folder).filter((name) => name.endsWith('.musicxml')).sort();
  for (const name of names) {
    const stem = path.join(folder, name.slice(0, -'.musicxml'.length));
    try {
      fs.writeFileSync(stem + '.svg', engrave(toolkit, fs.readFileSync(path.join(folder, name), 'utf8')));
    } catch (error) {
      fs.writeFileSync(stem + '.error', String(error && error.message ? error.message : error) + '\n');
    }
  }
}

function main() {
  const folder = process.argv[2];
  if (!folder || !fs.existsSync(folder)) {
    process.stderr.write('usage: render.js FOLDER (a folder of .musicxml excerpts)\n');
    process.exit(1);
  }
  const verovio = loadVerovio();
  verovio.module.onRuntimeInitialized = () => renderFolder(verovio, folder);
}

main();

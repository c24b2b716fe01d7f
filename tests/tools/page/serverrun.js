// Starts explode-layers --serve for a test, with a temporary folder of its
// own, reads its address, and stops it with Ctrl-C's signal; runs the tool on
// files as a user does, to compare the page with the tool; starts chromium.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const tool = process.env.ZK_TOOL;
const corpus = process.env.ZK_CORPUS_DIR;
if (!tool || !corpus) throw new Error('ZK_TOOL and ZK_CORPUS_DIR name the tool and the corpus');

function makeFolder(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// The running server: its address, its process and the folder it keeps its temporary files in.
async function startServer(extraArguments = []) {
  const temp = makeFolder('zkpage-server-');
  const child = childProcess.spawn(tool, ['--serve', ...extraArguments], {
    env: {...process.env, TMPDIR: temp},
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let errors = '';
  child.stderr.on('data', (chunk) => { errors += chunk; });
  const address = await new Promise((resolve, reject) => {
    let output = '';
    const timer = setTimeout(() => reject(new Error('the server printed no address: ' + errors)), 10000);
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const newline = output.indexOf('\n');
      if (newline >= 0) {
        clearTimeout(timer);
        resolve(output.slice(0, newline));
      }
    });
    child.on('exit', (code) => reject(new Error('the server ended with ' + code + ': ' + errors)));
  });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({code, signal})));
  return {
    address,
    pid: child.pid,
    temp,
    errors: () => errors,
    // Sends SIGINT as Ctrl-C does and answers how the server ended.
    async stop() {
      child.kill('SIGINT');
      return exited;
    },
  };
}

// Answers the server's resident memory in KiB.
function residentKiB(pid) {
  const status = fs.readFileSync('/proc/' + pid + '/status', 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]);
}

// Runs the tool in `folder` with the arguments; answers its status and what it printed.
function runTool(folder, args) {
  const run = childProcess.spawnSync(tool, args, {cwd: folder, encoding: 'utf8'});
  return {status: run.status, output: run.stdout, errors: run.stderr};
}

// Answers the tool's report lines for a file: what it prints on standard error, line by line.
function reportLines(errors) {
  return errors.split('\n').filter((line) => line !== '');
}

// Starts Debian's chromium, headless, with a profile in `folder`.
function launchBrowser(folder) {
  const puppeteer = require('puppeteer-core');
  return puppeteer.launch({
    executablePath: process.env.ZK_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu'],
    userDataDir: path.join(folder, 'profile'),
  });
}

module.exports = {corpus, launchBrowser, makeFolder, residentKiB, reportLines, runTool, startServer, tool};

// Drives Debian's Chromium with the add-on loaded unpacked, for the end-to-end
// test of the add-on link. One JSON command per line on stdin, one JSON answer
// per line on stdout; the test decides what happens, this script only acts.
//
//   node browser_driver.js <extension folder>
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');
const { chromium } = require('playwright-core');

const extensionFolder = path.resolve(process.argv[2]);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-chromium-'));
let context = null;
let pages = null;
let extensionId = null;

// Plain pages to open as tabs: /page?title=T serves a page titled T.
function startPageServer() {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const title = (url.searchParams.get('title') ?? 'Page').replace(/[^\w -]/g, '');
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(`<!doctype html><title>${title}</title><body><h1>${title}</h1></body>`);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function launch() {
  pages = await startPageServer();
  context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: false,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--no-first-run',
      '--disable-sync',
      `--disable-extensions-except=${extensionFolder}`,
      `--load-extension=${extensionFolder}`,
    ],
  });
  let [worker] = context.serviceWorkers();
  if (!worker) worker = await context.waitForEvent('serviceworker', { timeout: 15000 });
  extensionId = new URL(worker.url()).host;
  return { extensionId };
}

// Pastes the code into the popup and waits for it to show the expected state.
async function pair({ code, expect }) {
  const popup = await context.newPage();
  await popup.goto(`chrome-extension://${extensionId}/popup.html`);
  await popup.fill('#code', code);
  await popup.click('#pair');
  await popup.waitForSelector(`#status[data-state="${expect}"]`, { timeout: 10000 });
  const state = await popup.getAttribute('#status', 'data-state');
  await popup.close();
  return { state };
}

// Pages of another site are served under the name "localhost".
async function open({ title, host = '127.0.0.1' }) {
  const page = await context.newPage();
  const url = `http://${host}:${pages.address().port}/page?title=${encodeURIComponent(title)}`;
  await page.goto(url);
  return { url };
}

// What a user does to turn the add-on off (or on) in the browser's own
// extensions page; the page's tab is closed again afterwards.
async function setAddonEnabled({ enabled }) {
  const page = await context.newPage();
  await page.goto(`chrome://extensions/?id=${extensionId}`);
  const toggle = page.locator('extensions-detail-view #enableToggle');
  if ((await toggle.isChecked()) !== enabled) await toggle.click();
  const deadline = Date.now() + 10000;
  while ((await toggle.isChecked()) !== enabled) {
    if (Date.now() > deadline) throw new Error(`the add-on could not be turned ${enabled ? 'on' : 'off'}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  await page.close();
  return {};
}

function isOpen({ url }) {
  return { open: context.pages().some((page) => page.url() === url) };
}

async function noticeText({ url }) {
  const page = context.pages().find((candidate) => candidate.url() === url);
  if (!page) throw new Error(`no tab at ${url}`);
  const notice = page.locator('#quorvel-notice [role="alert"]');
  await notice.waitFor({ timeout: 10000 });
  return { text: await notice.textContent() };
}

// The notice as the user sees it: in whichever tab is in view, once it shows
// the given text.
async function visibleNotice({ text }) {
  const deadline = Date.now() + 10000;
  while (Date.now() < deadline) {
    for (const page of context.pages()) {
      const shown = await page
        .evaluate(() => {
          if (document.visibilityState !== 'visible') return null;
          const box = document.getElementById('quorvel-notice')?.shadowRoot?.querySelector('[role="alert"]');
          return box?.textContent ?? null;
        })
        .catch(() => null);
      if (shown === text) return { text: shown, url: page.url() };
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`no tab in view shows "${text}"`);
}

async function quit() {
  await context?.close();
  pages?.close();
  fs.rmSync(profile, { recursive: true, force: true });
  return {};
}

const commands = { launch, pair, open, setAddonEnabled, isOpen, noticeText, visibleNotice, quit };

const input = readline.createInterface({ input: process.stdin });
let queue = Promise.resolve();
input.on('line', (line) => {
  queue = queue.then(async () => {
    const command = JSON.parse(line);
    let answer;
    try {
      answer = { ok: true, ...(await commands[command.cmd](command)) };
    } catch (error) {
      answer = { ok: false, error: String(error?.message ?? error) };
    }
    process.stdout.write(`${JSON.stringify(answer)}\n`);
    if (command.cmd === 'quit') process.exit(0);
  });
});
input.on('close', () => {
  queue.then(quit).finally(() => process.exit(0));
});

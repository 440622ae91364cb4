// Drives Debian's Chromium (playwright-core, the add-on loaded unpacked) or
// Debian's Firefox ESR (puppeteer-core over WebDriver BiDi, the add-on
// installed temporarily) for the end-to-end tests of the add-on link. One JSON
// command per line on stdin, one JSON answer per line on stdout; the test
// decides what happens, this script only acts. Neither library downloads a
// browser: both are told which installed one to run.
//
//   node browser_driver.js <Chromium's add-on folder> <Firefox's add-on folder>
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');
const { chromium } = require('playwright-core');
const puppeteer = require('puppeteer-core');

const chromiumFolder = path.resolve(process.argv[2]);
const firefoxFolder = path.resolve(process.argv[3]);
const GECKO_ID = JSON.parse(fs.readFileSync(path.join(firefoxFolder, 'manifest.json'), 'utf8'))
  .browser_specific_settings.gecko.id;
// Firefox gives an add-on a random internal host; a fixed one lets the test
// open its popup by address.
const FIREFOX_ADDON_UUID = '5b0d3c1e-7a42-4f3b-9c8e-2d6a1f0e4b7c';
let profile = null;
// What the commands below need of either browser.
let browser = null;
let pages = null;
let extensionBase = null;

// Plain pages to open as tabs: /page?title=T serves a page titled T, and
// with frame=F one that frames the page titled F of the other site.
function startPageServer() {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const title = (url.searchParams.get('title') ?? 'Page').replace(/[^\w -]/g, '');
    const framed = url.searchParams.get('frame')?.replace(/[^\w -]/g, '');
    const frame = framed
      ? `<iframe src="http://localhost:${server.address().port}/page?title=${encodeURIComponent(framed)}"></iframe>`
      : '';
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(`<!doctype html><title>${title}</title><body><h1>${title}</h1>${frame}</body>`);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// With `system`, the add-on is only what Debian's launcher loads from
// /usr/share/chromium/extensions, as for a user of the package.
async function launchChromium(system, folder = chromiumFolder) {
  if (!profile) {
    profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-chromium-'));
    // Chromium keeps an add-on's errors for its extensions page only in
    // developer mode, and only from a start in that mode on.
    fs.mkdirSync(path.join(profile, 'Default'));
    fs.writeFileSync(path.join(profile, 'Default', 'Preferences'),
      JSON.stringify({ extensions: { ui: { developer_mode: true } } }));
  }
  const loaded = system ? [] : [`--disable-extensions-except=${folder}`, `--load-extension=${folder}`];
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: false,
    ignoreDefaultArgs: system ? ['--disable-extensions'] : [],
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--no-first-run',
      '--disable-sync',
      ...loaded,
    ],
  });
  const isAddon = (worker) => worker.url().startsWith('chrome-extension://');
  const worker = context.serviceWorkers().find(isAddon) ??
    (await context.waitForEvent('serviceworker', { predicate: isAddon, timeout: 15000 }));
  extensionBase = `chrome-extension://${new URL(worker.url()).host}`;
  await collectAddonErrors(context);
  return {
    newPage: () => context.newPage(),
    pages: async () => context.pages(),
    close: () => context.close(),
  };
}

// Chromium collects an add-on's errors only once told to, and reads an
// unpacked add-on's manifest warnings only when it loads it itself: the add-on
// is loaded again with the collection on, and its worker awaited.
async function collectAddonErrors(context) {
  const page = await context.newPage();
  await page.goto('chrome://extensions/');
  const id = new URL(extensionBase).host;
  const restarted = context.waitForEvent('serviceworker', {
    predicate: (worker) => worker.url().startsWith(extensionBase), timeout: 15000,
  });
  await page.evaluate(async (addon) => {
    await chrome.developerPrivate.updateProfileConfiguration({ inDeveloperMode: true });
    await chrome.developerPrivate.updateExtensionConfiguration({ extensionId: addon, errorCollection: true });
    await chrome.developerPrivate.reload(addon, { failQuietly: true });
  }, id);
  await restarted;
  await page.close();
}

// With `system`, the add-on is only what Firefox takes from its system folder,
// with Debian's own settings for add-ons in it; otherwise it is installed
// temporarily.
async function launchFirefox(system, folder = firefoxFolder) {
  profile ??= fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-firefox-'));
  const scopes = system
    ? { 'extensions.enabledScopes': 15, 'extensions.autoDisableScopes': 3, 'extensions.startupScanScopes': 0 }
    : {};
  const firefox = await puppeteer.launch({
    browser: 'firefox',
    executablePath: '/usr/bin/firefox-esr',
    headless: false,
    userDataDir: profile,
    // A BiDi tab may open the add-on's own pages only with this.
    args: ['--remote-allow-system-access'],
    extraPrefsFirefox: {
      'extensions.webextensions.uuids': JSON.stringify({ [GECKO_ID]: FIREFOX_ADDON_UUID }),
      'browser.shell.checkDefaultBrowser': false,
      'app.update.enabled': false,
      'datareporting.policy.dataSubmissionEnabled': false,
      ...scopes,
    },
  });
  if (!system) await firefox.installExtension(folder);
  extensionBase = `moz-extension://${FIREFOX_ADDON_UUID}`;
  return {
    newPage: () => firefox.newPage(),
    pages: () => firefox.pages(),
    close: () => firefox.close(),
  };
}

let launched = null;

// Opens the browser with the add-on (or, not from the system folders, with
// the add-on in `folder`); answers how long that took and the add-on's origin.
async function launch({ browser: which = 'chromium', system = false, folder }) {
  launched = { browser: which, system, folder };
  pages ??= await startPageServer();
  const started = Date.now();
  const chosen = folder && path.resolve(folder);
  browser = which === 'firefox' ? await launchFirefox(system, chosen) : await launchChromium(system, chosen);
  return { launchMs: Date.now() - started, origin: extensionBase };
}

// Quits the browser and starts it again on the same profile, as a user does.
async function restart() {
  await within(30000, 'closing the browser', browser.close());
  return launch(launched);
}

// What the browser's own extensions page says of the add-on: its manifest's
// warnings and the errors it logged while running.
async function addonProblems() {
  if (launched.browser === 'firefox') return firefoxAddonProblems();
  const page = await browser.newPage();
  await page.goto('chrome://extensions/');
  const id = new URL(extensionBase).host;
  const info = await page.evaluate((addon) => chrome.developerPrivate.getExtensionInfo(addon), id);
  await page.close();
  return {
    warnings: [...info.installWarnings, ...info.manifestErrors.map((entry) => entry.message)],
    errors: info.runtimeErrors.map((entry) => entry.message),
  };
}

// Firefox lists what it found wrong with an add-on's manifest on its card
// in about:debugging, for an add-on installed temporarily only; a system
// add-on's card shows none, so its files are read this way apart.
async function firefoxAddonProblems() {
  const page = await browser.newPage();
  page.goto('about:debugging#/runtime/this-firefox').catch(() => {});
  // The page lists the add-ons a moment after it loads.
  const read = () => page.evaluate((uuid) => {
    const card = [...document.querySelectorAll('.qa-debug-target-item')].find((item) =>
      item.textContent.includes(uuid));
    if (!card) return null;
    return [...card.querySelectorAll('.qa-message')].map((message) => message.textContent.trim());
  }, FIREFOX_ADDON_UUID).catch(() => null);
  const deadline = Date.now() + 20000;
  let found = await read();
  while (found === null && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 250));
    found = await read();
  }
  await page.close();
  if (found === null) throw new Error('about:debugging does not list the add-on');
  return { warnings: found, errors: [] };
}

// The state the add-on's popup shows, without pairing, once it is the
// expected one (or after 20 seconds).
async function linkState({ expect }) {
  const popup = await openPopup();
  await popup.waitForSelector(`#status[data-state="${expect}"]`, { timeout: 20000 }).catch(() => {});
  const state = await within(10000, 'reading the state',
    popup.evaluate(() => document.getElementById('status').dataset.state));
  await within(10000, 'closing the popup', popup.close());
  return { state };
}

// Gives up on the promise after the time, naming what took so long.
function within(ms, what, promise) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} took longer than ${ms / 1000} s`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// The add-on's popup page in a tab of its own. Firefox loads an add-on page
// without telling the BiDi tab its navigation ended, so the popup's field says
// when it is there; on a busy machine a load asked for just after the add-on
// was installed can stay blank, and that tab takes no other load, so a fresh
// tab asks again.
async function openPopup() {
  const deadline = Date.now() + 60000;
  for (;;) {
    const popup = await within(30000, 'opening a tab', browser.newPage());
    popup.goto(`${extensionBase}/popup.html`).catch(() => {});
    try {
      await popup.waitForSelector('#code', { timeout: 10000 });
      return popup;
    } catch (error) {
      popup.close().catch(() => {});
      if (Date.now() > deadline) throw error;
      console.error('browser driver: the popup stayed blank; it is loaded again in a new tab');
    }
  }
}

// Pastes the code into the popup and waits for it to show the expected state.
async function pair({ code, expect }) {
  const popup = await openPopup();
  await within(10000, 'typing the code', popup.evaluate((given) => {
    document.getElementById('code').value = given;
  }, code));
  await within(10000, 'pressing Pair', popup.click('#pair'));
  await popup.waitForSelector(`#status[data-state="${expect}"]`, { timeout: 10000 });
  const state = await within(10000, 'reading the state',
    popup.evaluate(() => document.getElementById('status').dataset.state));
  await within(10000, 'closing the popup', popup.close());
  return { state };
}

// Pages of another site are served under the name "localhost".
async function open({ title, host = '127.0.0.1', frame }) {
  const page = await browser.newPage();
  const framing = frame ? `&frame=${encodeURIComponent(frame)}` : '';
  const url = `http://${host}:${pages.address().port}/page?title=${encodeURIComponent(title)}${framing}`;
  await page.goto(url);
  return { url };
}

// What a user does to turn the add-on off (or on) in Chromium's own
// extensions page; the page's tab is closed again afterwards.
async function setAddonEnabled({ enabled }) {
  const page = await browser.newPage();
  await page.goto(`chrome://extensions/?id=${new URL(extensionBase).host}`);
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

async function isOpen({ url }) {
  return { open: (await browser.pages()).some((page) => page.url() === url) };
}

// Whether the tab at the address is gone: the driver's own list of pages
// learns of a tab the browser closed a moment later.
async function closed({ url }) {
  const deadline = Date.now() + 10000;
  while ((await isOpen({ url })).open) {
    if (Date.now() > deadline) return { closed: false };
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return { closed: true };
}

// The text of the notice box in a page, or null; it sits in a shadow root.
function shownNotice(page, onlyVisible) {
  return page
    .evaluate((visibleOnly) => {
      if (visibleOnly && document.visibilityState !== 'visible') return null;
      const box = document.getElementById('quorvel-notice')?.shadowRoot?.querySelector('[role="alert"]');
      return box?.textContent ?? null;
    }, onlyVisible)
    .catch(() => null);
}

async function noticeText({ url }) {
  const page = (await browser.pages()).find((candidate) => candidate.url() === url);
  if (!page) throw new Error(`no tab at ${url}`);
  const deadline = Date.now() + 10000;
  while (Date.now() < deadline) {
    const text = await shownNotice(page, false);
    if (text !== null) return { text };
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`no notice in ${url}`);
}

// The notice as the user sees it: in whichever tab is in view, once it shows
// the given text.
async function visibleNotice({ text }) {
  const deadline = Date.now() + 10000;
  while (Date.now() < deadline) {
    for (const page of await browser.pages()) {
      const shown = await shownNotice(page, true);
      if (shown === text) return { text: shown, url: page.url() };
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`no tab in view shows "${text}"`);
}

async function quit() {
  // A browser that no longer answers is left to the test's desktop, which
  // ends everything the test started.
  await within(30000, 'closing the browser', browser?.close()).catch(() => {});
  pages?.close();
  // Firefox may still be writing its profile as it ends.
  if (profile) fs.rmSync(profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
  return {};
}

const commands = {
  launch, restart, addonProblems, linkState, pair, open, setAddonEnabled, isOpen, closed, noticeText, visibleNotice, quit,
};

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

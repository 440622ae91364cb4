// The add-on's end of the Quorvel link: one WebSocket to Quorvel on the
// loopback address, paired by proving the code both ways (pairing.js); nothing
// about the tabs is said before Quorvel has proved it knows the code. It reports every open
// tab, closes the tabs Quorvel names and shows Quorvel's notices in them, or,
// when the tab closes at once, where the user is looking instead.
import { CODE_KEY, LinkState, STATE_KEY } from './link_state.js';
import { showNotice } from './notice.js';
import { answerTo, isChallenge, provesCode } from './pairing.js';
import { tabFacts, watchTabFacts } from './tab_facts.js';

const LINK = 'ws://127.0.0.1:8756/';
const CHECK = 'http://127.0.0.1:8756/';
// Quorvel may be restarting: try again soon, then every few seconds, so a new
// Quorvel is found within 5 seconds of listening.
const RETRY_MS = [500, 1000, 2000, 3000];
// While nothing listens the add-on only asks, ever less often, whether Quorvel
// is there: a refused WebSocket would be written to the browser's extension
// page as an error every time.
const ABSENT_RETRY_MS = [1000, 2000, 4000];
const LOCKED_OUT_RETRY_MS = 61_000;
// The same add-on connected again elsewhere (another window of this profile's
// browser); let it keep the link for a while.
const REPLACED_RETRY_MS = 30_000;
// Whatever holds Quorvel's port is not Quorvel; it may be gone later.
const NOT_QUORVEL_RETRY_MS = 30_000;
// How Quorvel says why it turned the add-on away (WebSocket close codes).
const CLOSE_WRONG_CODE = 4001;
const CLOSE_PAIRED_ELSEWHERE = 4009;
const CLOSE_LOCKED_OUT = 4029;
// States in which only a code pasted in the popup tries again.
const WAITING_FOR_USER = [LinkState.wrongCode, LinkState.newCode, LinkState.pairedElsewhere];
// The reason Quorvel gives when it turned a code away because the user made a new one.
const NEW_CODE_REASON = 'new code';
const TABS_SETTLE_MS = 250;
// Traffic at least this often keeps the service worker and the link alive.
const KEEP_ALIVE_MS = 20_000;
const WAKE_ALARM = 'quorvel-link';
const NOTICE_ICON = 'notice_icon.png';

let socket = null;
// Counts the sockets made, so an answer about an older one changes nothing.
let generation = 0;
let opening = false;
let pastedWhileOpening = false;
let failures = 0;
let retryTimer = null;
let tabsTimer = null;
let keepAliveTimer = null;
// Notices still to be seen, by tab: Quorvel sends one just before it closes
// the tab, and the user must still read why it went.
const notices = new Map();

function setState(state) {
  return chrome.storage.session.set({ [STATE_KEY]: state });
}

function retryIn(ms) {
  clearTimeout(retryTimer);
  retryTimer = setTimeout(() => connect(), ms);
}

function retrySoon(ladder = RETRY_MS) {
  retryIn(ladder[Math.min(failures, ladder.length - 1)]);
  failures += 1;
}

// A plain request that fails where nothing listens without the browser
// logging it; anything that answers may be Quorvel and gets the WebSocket,
// whose pairing tells for sure.
async function somethingListens() {
  try {
    await fetch(CHECK, { cache: 'no-store', credentials: 'omit' });
    return true;
  } catch {
    return false;
  }
}

// A wrong code is not tried again by itself (that would only lock the link);
// a code pasted in the popup always is.
async function connect({ pasted = false } = {}) {
  clearTimeout(retryTimer);
  retryTimer = null;
  if (opening) {
    pastedWhileOpening ||= pasted;
    return;
  }
  if (socket) return;
  opening = true;
  try {
    const [stored, session] = await Promise.all([
      chrome.storage.local.get(CODE_KEY),
      chrome.storage.session.get(STATE_KEY),
    ]);
    const code = stored[CODE_KEY];
    if (!code) {
      await setState(LinkState.unpaired);
    } else if (pasted || !WAITING_FOR_USER.includes(session[STATE_KEY])) {
      // A code the user has just pasted is always tried at once: whatever
      // answers is then told apart by the pairing, even a program that
      // speaks nothing but WebSocket.
      if (pasted || (await somethingListens())) {
        open(code, pasted);
      } else {
        await setState(LinkState.noProgram);
        retrySoon(ABSENT_RETRY_MS);
      }
    }
  } finally {
    opening = false;
  }
  if (pastedWhileOpening) {
    pastedWhileOpening = false;
    pairAgain();
  }
}

function open(code, pasted) {
  const ws = new WebSocket(LINK);
  const mine = ++generation;
  let opened = false;
  let proven = false;
  // The challenges of this connection, once Quorvel has sent its own.
  let challenges = null;
  socket = ws;

  const notQuorvel = () => {
    if (socket !== ws) return;
    socket = null;
    ws.close();
    setState(LinkState.notQuorvel);
    retryIn(NOT_QUORVEL_RETRY_MS);
  };

  // Until Quorvel has proved the code, only its challenge and its proof are read.
  const pair = async (data) => {
    let message;
    try {
      message = JSON.parse(data);
    } catch {
      message = null;
    }
    if (!challenges && message?.type === 'challenge' && isChallenge(message.challenge)) {
      const answer = await answerTo(code, message.challenge, pasted);
      challenges = { program: message.challenge, addon: answer.challenge };
      if (socket === ws) ws.send(JSON.stringify(answer));
      return;
    }
    if (!challenges || message?.type !== 'proof' || !(await provesCode(code, challenges.program, challenges.addon, message.proof))) {
      notQuorvel();
      return;
    }
    if (socket !== ws) return;
    proven = true;
    failures = 0;
    await setState(LinkState.connected);
    send({ type: 'hello', browser: await browserName() });
    await sendTabs();
    clearInterval(keepAliveTimer);
    keepAliveTimer = setInterval(sendTabs, KEEP_ALIVE_MS);
  };

  // Frames are handled one after another: the proof must not overtake the
  // answer that is still being worked out.
  let reading = Promise.resolve();
  ws.onopen = () => {
    opened = true;
  };
  ws.onmessage = (event) => {
    reading = reading.then(() => {
      if (socket !== ws) return undefined;
      return proven ? onMessage(event.data) : pair(event.data);
    });
  };
  ws.onclose = (event) => {
    if (socket !== ws) return;
    socket = null;
    clearInterval(keepAliveTimer);
    if (event.code === CLOSE_WRONG_CODE) {
      // Retrying a wrong code is pointless; wait for the user to paste another.
      setState(event.reason === NEW_CODE_REASON ? LinkState.newCode : LinkState.wrongCode);
    } else if (event.code === CLOSE_PAIRED_ELSEWHERE) {
      setState(LinkState.pairedElsewhere);
    } else if (event.code === CLOSE_LOCKED_OUT) {
      setState(LinkState.lockedOut);
      retryIn(LOCKED_OUT_RETRY_MS);
    } else if (!opened) {
      diagnose(mine);
    } else if (proven && event.reason === 'replaced') {
      setState(LinkState.connecting);
      retryIn(REPLACED_RETRY_MS);
    } else {
      setState(LinkState.connecting);
      retrySoon();
    }
  };
}

// A refused WebSocket says nothing about why; the plain check tells whether
// Quorvel is there at all. It carries nothing and learns nothing else.
async function diagnose(mine) {
  let here = false;
  try {
    const answer = await fetch(CHECK, { cache: 'no-store', credentials: 'omit' });
    here = answer.ok && (await answer.json())?.quorvel === true;
  } catch {
    here = false;  // nothing listening
  }
  if (mine !== generation || socket) return;  // a newer code was pasted meanwhile
  await setState(here ? LinkState.connecting : LinkState.noProgram);
  retrySoon();
}

function send(message) {
  if (socket?.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
}

async function browserName() {
  try {
    const info = await chrome.runtime.getBrowserInfo?.();
    if (info?.name) return info.name;
  } catch {
    // not a browser that tells
  }
  try {
    if (navigator.brave && (await navigator.brave.isBrave())) return 'Brave';
  } catch {
    // not Brave
  }
  const brands = navigator.userAgentData?.brands ?? [];
  return brands.some((entry) => /brave/i.test(entry.brand)) ? 'Brave' : 'Chrome';
}

async function sendTabs() {
  if (socket?.readyState !== WebSocket.OPEN) return;
  send({ type: 'tabs', tabs: await tabFacts() });
}

// Tab events come in bursts (a page load fires several); one report per burst.
function tabsChanged() {
  if (tabsTimer) return;
  tabsTimer = setTimeout(() => {
    tabsTimer = null;
    sendTabs();
  }, TABS_SETTLE_MS);
}

function onMessage(data) {
  let message;
  try {
    message = JSON.parse(data);
  } catch {
    return;
  }
  if (!Number.isInteger(message?.tabId)) return;
  if (message.type === 'close') {
    closeTab(message.tabId);
  } else if (message.type === 'notice' && typeof message.text === 'string') {
    const seconds = Math.min(Math.max(Number(message.seconds) || 6, 1), 60);
    const notice = { text: message.text, until: Date.now() + seconds * 1000 };
    notices.set(message.tabId, notice);
    setTimeout(() => {
      if (notices.get(message.tabId) === notice) notices.delete(message.tabId);
    }, seconds * 1000);
    showIn(message.tabId, message.text, seconds);
  }
}

// Pages the browser protects (its own pages, the web store) cannot show a
// notice; false then.
async function showIn(tabId, text, seconds) {
  try {
    await chrome.scripting.executeScript({ target: { tabId }, func: showNotice, args: [text, seconds] });
    return true;
  } catch {
    return false;
  }
}

// A notice for a closing tab moves to the tab that takes its place in its
// window, for the seconds it has left; a browser notification shows it when
// that tab cannot, or when the window closed with it.
async function closeTab(tabId) {
  const notice = notices.get(tabId);
  notices.delete(tabId);
  const closing = await chrome.tabs.get(tabId).catch(() => null);
  await chrome.tabs.remove(tabId).catch(() => {});
  if (!notice) return;
  const seconds = Math.max(1, Math.ceil((notice.until - Date.now()) / 1000));
  const [next] = closing
    ? await chrome.tabs.query({ active: true, windowId: closing.windowId }).catch(() => [])
    : [];
  if (next && (await showIn(next.id, notice.text, seconds))) return;
  notify(notice.text, seconds);
}

function notify(text, seconds) {
  const id = `quorvel-notice-${Date.now()}`;
  chrome.notifications
    .create(id, { type: 'basic', iconUrl: NOTICE_ICON, title: 'Quorvel', message: text, priority: 2 })
    .then(() => setTimeout(() => chrome.notifications.clear(id), seconds * 1000))
    .catch(() => {});
}

chrome.tabs.onCreated.addListener(tabsChanged);
chrome.tabs.onUpdated.addListener(tabsChanged);
chrome.tabs.onRemoved.addListener(tabsChanged);
chrome.tabs.onActivated.addListener(tabsChanged);
chrome.tabs.onReplaced.addListener(tabsChanged);
chrome.tabs.onAttached.addListener(tabsChanged);
chrome.tabs.onDetached.addListener(tabsChanged);
watchTabFacts(tabsChanged);

// Drops the link made with the old code and pairs with the one just saved.
function pairAgain() {
  const old = socket;
  socket = null;
  old?.close();
  clearInterval(keepAliveTimer);
  failures = 0;
  setState(LinkState.connecting).then(() => connect({ pasted: true }));
}

chrome.runtime.onMessage.addListener((message, sender) => {
  if (sender.id === chrome.runtime.id && message?.kind === 'paired') pairAgain();
});

// The browser may stop an idle service worker; the alarm brings it back.
chrome.alarms.onAlarm.addListener((alarm) => {
  if (alarm.name === WAKE_ALARM) connect();
});
chrome.alarms.get(WAKE_ALARM).then((alarm) => {
  if (!alarm) chrome.alarms.create(WAKE_ALARM, { periodInMinutes: 0.5 });
});

chrome.runtime.onStartup.addListener(() => connect());
connect();

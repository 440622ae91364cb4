// What the add-on tells Quorvel of each tab: its window (so Quorvel can tell
// the browser's windows apart by their shown tabs, not by a title any page
// could copy) and the other sites its page loads frames from (a page that
// frames a game is showing the game).

// More than this says nothing more of a page, and keeps the report small.
const MAX_FRAMES = 64;

function siteOf(url) {
  try {
    const parsed = new URL(url);
    return parsed.protocol === 'http:' || parsed.protocol === 'https:' ? parsed.origin : null;
  } catch {
    return null;
  }
}

// The addresses of the frames of other sites than the page's own, each site once.
async function framedSites(tab) {
  const own = siteOf(tab.url || tab.pendingUrl || '');
  let frames;
  try {
    frames = (await chrome.webNavigation.getAllFrames({ tabId: tab.id })) ?? [];
  } catch {
    return [];  // a discarded tab, or one the browser protects
  }
  const seen = new Map();
  for (const frame of frames) {
    const site = frame.frameId === 0 ? null : siteOf(frame.url);
    if (site && site !== own && !seen.has(site) && seen.size < MAX_FRAMES) seen.set(site, frame.url);
  }
  return [...seen.values()];
}

// The report of every tab, as the "tabs" message carries it.
export async function tabFacts() {
  const tabs = (await chrome.tabs.query({})).filter(
    (tab) => tab.id !== undefined && tab.id !== chrome.tabs.TAB_ID_NONE,
  );
  return Promise.all(
    tabs.map(async (tab) => ({
      id: tab.id,
      windowId: tab.windowId,
      url: tab.url || tab.pendingUrl || '',
      title: tab.title ?? '',
      active: tab.active,
      frames: await framedSites(tab),
    })),
  );
}

// Calls `changed` whenever a tab's frames or a window's shown tab may differ.
export function watchTabFacts(changed) {
  chrome.webNavigation.onCommitted.addListener((details) => {
    if (details.frameId !== 0) changed();
  });
  chrome.windows.onFocusChanged.addListener(changed);
  chrome.windows.onRemoved.addListener(changed);
}

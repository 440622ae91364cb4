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

// Frames smaller than this show nothing to look at: counters, ads' pixels,
// hidden helpers of the page.
const MIN_FRAME_WIDTH = 100;
const MIN_FRAME_HEIGHT = 60;

// Runs inside each frame: what the frame shows and how much room it has.
function frameView() {
  return { url: location.href, top: window === window.top, width: innerWidth, height: innerHeight };
}

// The addresses of the frames of other sites than the page's own that have
// room to show something, each site once.
async function framedSites(tab) {
  const own = siteOf(tab.url || tab.pendingUrl || '');
  if (!own || tab.discarded) return [];
  let views;
  try {
    views = await chrome.scripting.executeScript({ target: { tabId: tab.id, allFrames: true }, func: frameView });
  } catch {
    return [];  // still loading, or a page the browser protects
  }
  const seen = new Map();
  for (const { result: view } of views ?? []) {
    if (!view || view.top || view.width < MIN_FRAME_WIDTH || view.height < MIN_FRAME_HEIGHT) continue;
    const site = siteOf(view.url);
    if (site && site !== own && !seen.has(site) && seen.size < MAX_FRAMES) seen.set(site, view.url);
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
  chrome.webNavigation.onCompleted.addListener((details) => {
    if (details.frameId !== 0) changed();
  });
  chrome.windows.onFocusChanged.addListener(changed);
  chrome.windows.onRemoved.addListener(changed);
}

// Runs inside the tab (injected by the service worker), so it must stand on
// its own: no imports, no outside names. The text goes in as text, never as
// markup, and the box sits in its own shadow root so page styles leave it alone.
export function showNotice(text, seconds) {
  const id = 'quorvel-notice';
  document.getElementById(id)?.remove();

  const host = document.createElement('div');
  host.id = id;
  host.style.cssText =
    'all: initial; position: fixed; z-index: 2147483647; top: 16px; left: 50%; transform: translateX(-50%);';
  const root = host.attachShadow({ mode: 'open' });
  const box = document.createElement('div');
  box.setAttribute('role', 'alert');
  box.textContent = text;
  box.style.cssText =
    'font: 15px/1.4 system-ui, sans-serif; color: #fff; background: #2b2540; padding: 12px 18px;' +
    'border-radius: 10px; box-shadow: 0 6px 24px rgba(0, 0, 0, .35); max-width: 480px; white-space: pre-wrap;';
  root.append(box);
  (document.body ?? document.documentElement).append(host);
  setTimeout(() => host.remove(), seconds * 1000);
}

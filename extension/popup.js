import { cleanCode, CODE_KEY, LinkState, STATE_KEY } from './link_state.js';

const form = document.getElementById('pair-form');
const input = document.getElementById('code');
const status = document.getElementById('status');

const TEXTS = {
  [LinkState.unpaired]: 'Paste the pairing code that Quorvel shows.',
  [LinkState.connecting]: 'Connecting to Quorvel…',
  [LinkState.connected]: 'Connected to Quorvel.',
  [LinkState.noProgram]: 'Not connected. Is Quorvel running?',
  [LinkState.wrongCode]: 'Quorvel did not accept this code. Paste the code that Quorvel shows.',
  [LinkState.newCode]: 'Quorvel made a new pairing code. Paste the new code that Quorvel shows.',
  [LinkState.lockedOut]: 'Too many wrong codes. Trying again in a minute.',
  [LinkState.pairedElsewhere]:
    'Quorvel is paired with the add-on in another browser. Paste the code here to guard this browser instead.',
  [LinkState.notQuorvel]: 'Another program answered in place of Quorvel, so no tabs were shared. Trying again soon.',
};

function show(state, text = TEXTS[state]) {
  status.dataset.state = state;
  status.textContent = text;
}

form.addEventListener('submit', async (event) => {
  event.preventDefault();
  const code = cleanCode(input.value);
  if (!code) {
    show('invalid', 'The pairing code is 8 digits.');
    return;
  }
  input.value = '';
  show(LinkState.connecting);
  await chrome.storage.local.set({ [CODE_KEY]: code });
  try {
    await chrome.runtime.sendMessage({ kind: 'paired' });
  } catch {
    // The service worker pairs on its next start instead.
  }
});

chrome.storage.onChanged.addListener((changes, area) => {
  if (area === 'session' && STATE_KEY in changes) show(changes[STATE_KEY].newValue ?? LinkState.connecting);
});

const [session, local] = await Promise.all([chrome.storage.session.get(STATE_KEY), chrome.storage.local.get(CODE_KEY)]);
show(session[STATE_KEY] ?? (local[CODE_KEY] ? LinkState.connecting : LinkState.unpaired));

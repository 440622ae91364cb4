// What the popup and the service worker share: where the code is kept and the
// link's state as the popup shows it.

export const CODE_KEY = 'pairingCode';
export const STATE_KEY = 'linkState';

export const LinkState = Object.freeze({
  unpaired: 'unpaired',
  connecting: 'connecting',
  connected: 'connected',
  noProgram: 'no-program',
  wrongCode: 'wrong-code',
  newCode: 'new-code',
  lockedOut: 'locked-out',
  pairedElsewhere: 'paired-elsewhere',
  notQuorvel: 'not-quorvel',
});

// The pairing code as the user may paste it ("1234 5678", with a stray
// newline): digits only, or null when it is not 8 of them.
export function cleanCode(text) {
  const code = String(text ?? '').replace(/\s+/g, '');
  return /^\d{8}$/.test(code) ? code : null;
}

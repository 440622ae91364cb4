// The add-on's half of pairing. Quorvel sends a fresh challenge; the add-on
// answers with its own challenge and an HMAC-SHA256 of both keyed by the code,
// and believes it is talking to Quorvel only once Quorvel has sent back the
// matching HMAC under its own label. The code itself never leaves the add-on.

const CHALLENGE_BYTES = 32;

function toHex(bytes) {
  return Array.from(new Uint8Array(bytes), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

function fromHex(text) {
  if (typeof text !== 'string' || !/^(?:[0-9a-f]{2})+$/.test(text)) return null;
  return Uint8Array.from(text.match(/../g), (pair) => parseInt(pair, 16));
}

export function isChallenge(text) {
  return typeof text === 'string' && new RegExp(`^[0-9a-f]{${CHALLENGE_BYTES * 2}}$`).test(text);
}

export function newChallenge() {
  return toHex(crypto.getRandomValues(new Uint8Array(CHALLENGE_BYTES)));
}

function codeKey(code) {
  return crypto.subtle.importKey('raw', new TextEncoder().encode(code), { name: 'HMAC', hash: 'SHA-256' }, false, [
    'sign',
    'verify',
  ]);
}

function labelled(label, programChallenge, addonChallenge) {
  return new TextEncoder().encode(`${label} ${programChallenge} ${addonChallenge}`);
}

// The answer to Quorvel's challenge: the "answer" message to send.
export async function answerTo(code, programChallenge, pasted) {
  const challenge = newChallenge();
  const key = await codeKey(code);
  const proof = await crypto.subtle.sign('HMAC', key, labelled('quorvel-addon', programChallenge, challenge));
  return { type: 'answer', challenge, proof: toHex(proof), pasted };
}

// Whether Quorvel's proof shows it knows the code (the browser's verify
// compares in constant time).
export async function provesCode(code, programChallenge, addonChallenge, proof) {
  const given = fromHex(proof);
  if (!given) return false;
  const key = await codeKey(code);
  return crypto.subtle.verify('HMAC', key, given, labelled('quorvel-program', programChallenge, addonChallenge));
}

// The game's files, fetched by the page itself and checked against what the build made
// (their sizes and SHA-256 digests, generated/release.js) before the game is given them: a
// missing, cut-short or mixed-up asset pack or wasm is said in words on the page, instead of a
// black page or a compile error.
import { kGameFiles } from './generated/release.js';

export class GameFileError extends Error {}

async function digestOf(bytes) {
  const d = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(d, (b) => b.toString(16).padStart(2, '0')).join('');
}

// The file's bytes, checked; the player's message when they are not the build's.
export async function fetchChecked(name) {
  const want = kGameFiles[name];
  if (!want) throw new GameFileError(`${name} is no file of this release`);
  let response;
  try {
    response = await fetch(name);
  } catch (e) {
    throw new GameFileError(`${name} did not load (${e && e.message ? e.message : e}); check the connection and tap to try again`);
  }
  if (!response.ok) throw new GameFileError(`${name} is missing on the server (HTTP ${response.status}); tap to try again`);
  const bytes = await response.arrayBuffer();
  if (bytes.byteLength !== want.size) {
    throw new GameFileError(`${name} is damaged (${bytes.byteLength} bytes, not ${want.size}): an update may be on its way; tap to try again`);
  }
  // Digests need a secure context (https, or this machine); elsewhere the size must do.
  if (crypto.subtle && (await digestOf(bytes)) !== want.sha256) {
    throw new GameFileError(`${name} is damaged (its contents are not this release's): an update may be on its way; tap to try again`);
  }
  return bytes;
}

// The game's script: a classic script that defines createKavaroo.
export function loadScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = src;
    script.onload = () => {
      if (typeof window.createKavaroo === 'function') resolve(window.createKavaroo);
      else reject(new GameFileError(`${src} is damaged (it defines no game); tap to try again`));
    };
    script.onerror = () => reject(new GameFileError(`${src} did not load; tap to try again`));
    document.head.appendChild(script);
  });
}

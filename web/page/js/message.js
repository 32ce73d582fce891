// The line at the foot of the page that tells the player what the game cannot show itself: a
// failure that stopped it, a refused address, another tab, a word about an update. Whatever it
// says goes to the console too, where a developer looks.
const box = document.getElementById('message');
let fadeTimer = 0;
let tapAction = null;

box.addEventListener('click', () => { if (tapAction) tapAction(); });

// Shows `text` until something else is shown; `seconds` > 0 takes it away after that long
// (and such a passing word never covers one that stays); `tap`: what a tap on it does.
export function show(text, { seconds = 0, tap = null } = {}) {
  console.warn('kavaroo: ' + text);
  if (seconds > 0 && !box.hidden && !fadeTimer) return;
  box.textContent = text;
  box.hidden = false;
  tapAction = tap;
  clearTimeout(fadeTimer);
  fadeTimer = seconds > 0 ? setTimeout(hide, seconds * 1000) : 0;
}

export function hide() {
  clearTimeout(fadeTimer);
  fadeTimer = 0;
  box.hidden = true;
  tapAction = null;
}

export function text() {
  return box.hidden ? '' : box.textContent;
}

// What went wrong, in words: an Error's message, or the thing itself.
export function reason(error) {
  return error && error.message ? error.message : String(error);
}

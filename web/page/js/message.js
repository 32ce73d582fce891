// The line at the foot of the page that tells the player what the game cannot show itself: a
// failure that stopped it, a refused address, a word about an update. Whatever it says goes to
// the console too, where a developer looks.
const box = document.getElementById('message');
let fadeTimer = 0;

// Shows `text` until something else is shown; `seconds` > 0 takes it away after that long.
export function show(text, { seconds = 0 } = {}) {
  console.warn('kavaroo: ' + text);
  box.textContent = text;
  box.hidden = false;
  clearTimeout(fadeTimer);
  if (seconds > 0) fadeTimer = setTimeout(() => { box.hidden = true; }, seconds * 1000);
}

export function hide() {
  clearTimeout(fadeTimer);
  box.hidden = true;
}

export function onTap(handler) {
  box.addEventListener('click', handler);
}

// What went wrong, in words: an Error's message, or the thing itself.
export function reason(error) {
  return error && error.message ? error.message : String(error);
}

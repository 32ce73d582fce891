// Share and rate: the browser's share sheet (the Web Share API) where it has one. False where
// it has none, and the game shows its own notice instead.
export function share(title, text) {
  if (!navigator.share) return false;
  navigator.share({ title, text, url: location.origin + location.pathname }).catch((e) => {
    // The player closing the sheet is no failure.
    if (e && e.name === 'AbortError') return;
    console.warn('kavaroo: the share sheet failed: ' + (e && e.message ? e.message : e));
  });
  return true;
}

// Share and rate: the browser's share sheet (the Web Share API) where it has one. False where
// it has none, and the game shows its own notice instead.
let gameFs = null;
// The game's file system, where the best run is (its data folder).
export function shareFilesOf(fs) {
  gameFs = fs;
}

export function share(title, text) {
  if (!navigator.share) return false;
  const data = { title, text, url: location.origin + location.pathname };
  // The best run goes with it, as a run file, where the browser shares files.
  const best = gameFs && gameFs.analyzePath('/data/best.run').exists ? gameFs.readFile('/data/best.run') : null;
  if (best && window.File && navigator.canShare) {
    const files = [new File([best], 'kavaroo-best.run', { type: 'application/octet-stream' })];
    if (navigator.canShare({ files })) data.files = files;
  }
  navigator.share(data).catch((e) => {
    // The player closing the sheet is no failure.
    if (e && e.name === 'AbortError') return;
    console.warn('kavaroo: the share sheet failed: ' + (e && e.message ? e.message : e));
  });
  return true;
}

// Share: the browser's share sheet (the Web Share API) where it has one, with the best run as a
// run file where the browser shares files; else the text and the page's address to the
// clipboard, where the game then says so. Returns how, as the game reads it: 1 the sheet, 2 the
// clipboard, 0 neither (the game shows its own notice).
import * as message from './message.js';

export const kNone = 0, kSheet = 1, kClipboard = 2;

let gameFs = null;
// The game's file system, where the best run is (its data folder).
export function shareFilesOf(fs) {
  gameFs = fs;
}

export function share(title, text) {
  const url = location.origin + location.pathname;
  if (navigator.share) {
    const data = { title, text, url };
    const best = gameFs && gameFs.analyzePath('/data/best.run').exists ? gameFs.readFile('/data/best.run') : null;
    if (best && window.File && navigator.canShare) {
      const files = [new File([best], 'kavaroo-best.run', { type: 'application/octet-stream' })];
      if (navigator.canShare({ files })) data.files = files;
    }
    navigator.share(data).catch((e) => {
      // The player closing the sheet is no failure.
      if (e && e.name === 'AbortError') return;
      console.warn('kavaroo: the share sheet failed: ' + message.reason(e));
    });
    return kSheet;
  }
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(`${text} ${url}`).catch((e) => {
      message.show('Kavaroo could not copy to the clipboard: ' + message.reason(e), { seconds: 4 });
    });
    return kClipboard;
  }
  return kNone;
}

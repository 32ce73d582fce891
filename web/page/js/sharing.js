// Share: the browser's share sheet (the Web Share API) where it has one, else the text and the
// page's address to the clipboard, where the game then says so. Returns how, as the game reads
// it: 1 the sheet, 2 the clipboard, 0 neither (the game shows its own notice).
import * as message from './message.js';

export const kNone = 0, kSheet = 1, kClipboard = 2;

export function share(title, text) {
  const url = location.origin + location.pathname;
  if (navigator.share) {
    navigator.share({ title, text, url }).catch((e) => {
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

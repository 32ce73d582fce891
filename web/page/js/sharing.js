// Share: the browser's share sheet (the Web Share API) where it has one, with a run file where
// the browser shares files: the best run from the home menu, the run just played from the
// result screen. Without a sheet the text and the page's address go to the clipboard; the run
// just played, where the sheet takes no files, is downloaded as a file instead. Returns how, as
// the game reads it: 1 the sheet, 2 the clipboard, 3 a download, 0 none (the game then shows
// its own notice).
import * as message from './message.js';

export const kNone = 0, kSheet = 1, kClipboard = 2, kDownload = 3;
const kRunType = 'application/octet-stream';
// Where the game keeps each run, and the name the file goes under.
const kRuns = {
  best: { path: '/data/best.run', name: 'kavaroo-best.run' },
  run: { path: '/data/shared.run', name: 'kavaroo-run.run' },
};

let gameFs = null;
// The game's file system, where the runs are (its data folder).
export function shareFilesOf(fs) {
  gameFs = fs;
}

function runFile(what) {
  const { path, name } = kRuns[what];
  if (!gameFs || !gameFs.analyzePath(path).exists) return null;
  return new File([gameFs.readFile(path)], name, { type: kRunType });
}

function sharesFiles() {
  if (!navigator.share || !navigator.canShare || !window.File) return false;
  return navigator.canShare({ files: [new File([new Uint8Array(1)], 'kavaroo.run', { type: kRunType })] });
}

function download(file) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(file);
  link.download = file.name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

function openSheet(data) {
  navigator.share(data).catch((e) => {
    // The player closing the sheet is no failure.
    if (e && e.name === 'AbortError') return;
    console.warn('kavaroo: the share sheet failed: ' + message.reason(e));
  });
}

// `what`: 'best' or 'run'. The game writes the run just played at the end of the frame that
// asked, so that file is read once this call has returned (a task later, well within the
// player's tap as the browser counts it); the best run is there already.
export function share(title, text, what = 'best') {
  const url = location.origin + location.pathname;
  const files = sharesFiles();
  const whenWritten = what === 'run' ? (act) => setTimeout(act, 0) : (act) => act();
  if (what === 'run' && !files) {
    whenWritten(() => {
      const file = runFile('run');
      if (file) download(file);
    });
    return kDownload;
  }
  if (navigator.share) {
    whenWritten(() => {
      const data = { title, text, url };
      const file = files ? runFile(what) : null;
      if (file) data.files = [file];
      openSheet(data);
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

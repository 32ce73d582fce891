// Watching a run: watch=FILE in the address, a run file of this site, or a run file dropped
// on the page (kept for the tab, and the page loaded again with watch=dropped). The file goes
// into the game's file system, where --watch reads it.
const kDroppedRun = 'kavaroo-dropped-run';
const kMaxRunBytes = 1 << 20;  // the largest run file

// Puts the run that `words` (the command line) names into `fs` and points --watch at it.
export async function fetchWatchedRun(words, fs) {
  const at = words.indexOf('--watch');
  if (at < 0 || at + 1 >= words.length) return;
  let bytes;
  if (words[at + 1] === 'dropped') {
    const kept = sessionStorage.getItem(kDroppedRun);
    if (!kept) throw new Error('no run was dropped on the page');
    bytes = Uint8Array.from(atob(kept), (c) => c.charCodeAt(0));
  } else {
    const url = new URL(words[at + 1], location.href);
    if (url.origin !== location.origin) throw new Error('watch takes a run file of this site, not ' + url.origin);
    const response = await fetch(url);
    if (!response.ok) throw new Error('cannot fetch the run ' + url.pathname + ' (' + response.status + ')');
    bytes = new Uint8Array(await response.arrayBuffer());
  }
  fs.writeFile('/watch.run', bytes);
  words[at + 1] = '/watch.run';
}

export function watchDroppedRuns() {
  window.addEventListener('dragover', (e) => e.preventDefault());
  window.addEventListener('drop', (e) => {
    e.preventDefault();
    const file = e.dataTransfer && e.dataTransfer.files[0];
    if (!file || file.size > kMaxRunBytes) return;
    file.arrayBuffer().then((buffer) => {
      let text = '';
      for (const b of new Uint8Array(buffer)) text += String.fromCharCode(b);
      sessionStorage.setItem(kDroppedRun, btoa(text));
      location.search = '?watch=dropped';
    });
  });
}

// Watching a run: watch=FILE in the address, a run file of this site, or a run file dropped
// on the page (kept for the tab, and the page loaded again with watch=dropped), or the
// player's own best run from the game's data folder (watch=best: what the home menu's "watch
// your best run" opens, and at the watch's end or the back key the page goes back to the home
// menu). The file goes into the game's file system, where --watch reads it.
const kDroppedRun = 'kavaroo-dropped-run';
const kReturnAddress = 'kavaroo-watch-return';
const kBestRun = '/data/best.run';
const kMaxRunBytes = 1 << 20;  // the largest run file
// What the page's address keeps from the player's on the way to the watch and back: how it
// draws and logs, and its leaderboard server (a watch sends nothing, the home menu after it
// does). What made that launch play what it did (seed, start, frames, autoplay) does not go on.
const kKept = ['renderer', 'log', 'no-ads', 'screen', 'server'];

function keptOf(search) {
  const kept = new URLSearchParams();
  for (const [name, value] of new URLSearchParams(search)) if (kKept.includes(name)) kept.append(name, value);
  return kept;
}

// The home menu's button: the page loads again on the best run, in place of this address
// (the back key on the home menu afterwards still leaves to the page before the game).
export function watchBestRun() {
  sessionStorage.setItem(kReturnAddress, location.search);
  const address = keptOf(location.search);
  address.delete('no-ads');  // a run is watched with the ads it was played with
  address.set('watch', 'best');
  location.replace('?' + address.toString());
}

export function watchingBestRun() {
  return new URLSearchParams(location.search).get('watch') === 'best';
}

// The watch of the best run ended: the home menu, with what the player's address kept.
export function backToMenu() {
  const address = keptOf(sessionStorage.getItem(kReturnAddress) || '');
  sessionStorage.removeItem(kReturnAddress);
  address.set('start', 'home');
  location.replace('?' + address.toString());
}

// Puts the run that `words` (the command line) names into `fs` and points --watch at it.
export async function fetchWatchedRun(words, fs) {
  const at = words.indexOf('--watch');
  if (at < 0 || at + 1 >= words.length) return;
  let bytes;
  if (words[at + 1] === 'best') {
    if (!fs.analyzePath(kBestRun).exists) throw new Error('this browser keeps no best run of yours yet');
    bytes = fs.readFile(kBestRun);
  } else if (words[at + 1] === 'dropped') {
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

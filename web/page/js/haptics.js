// A short buzz on a stomp and on the run's end, where the browser can vibrate. It goes with
// the game's sounds of those moments, so the sound switch turns it off too: one switch that a
// player on a bus already knows to reach for.
const kBuzzBySound = {
  'sound/jumponrabbit.mp3': 30,     // a stomp: a tap felt under the thumb
  'sound/fall.mp3': [60, 40, 120],  // the end of the run
};

export function buzzFor(path) {
  if (!navigator.vibrate) return;
  for (const [sound, pattern] of Object.entries(kBuzzBySound)) {
    if (path.endsWith('/' + sound)) {
      navigator.vibrate(pattern);
      return;
    }
  }
}

// Start-up: loads the game this browser runs, gives it the page's sound and share sheet,
// brings the data folder back, starts it on the address's command line at the canvas's size
// and runs its frames.
import { commandLine, has } from './address.js';
import * as message from './message.js';

function loadScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = src;
    script.onload = resolve;
    script.onerror = () => reject(new Error(src + ' did not load'));
    document.head.appendChild(script);
  });
}

// `page`: the page's parts (main.js): build, session, sound, share, storage, sizing, frames, closed.
export async function start(page) {
  const { build, session, sound, storage, sizing, frames } = page;
  await loadScript(build.name + '.js');
  const module = await window.createKavaroo({
    locateFile: (file, prefix) => prefix + (file === 'kavaroo.wasm' ? build.name + '.wasm' : file),
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    kavarooAudio: sound,
    kavarooShare: page.share,
  });
  session.attach(module);
  sound.fs = module.FS;
  await storage.open(module, session.api);
  await sizing.measured;
  const { w, h } = sizing.measure();
  if (session.check(session.api.start(commandLine(location.search).join('\n'), w, h) ? 0 : -1) < 0) return;
  if (document.hidden && session.check(session.api.hidden(1)) < 0) return;
  frames.onFinished = () => {
    if (!has('frames')) page.closed.show();
  };
  frames.start();
}

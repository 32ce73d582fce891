// Offline: the service worker (sw.js) keeps the page's files, so that a phone that added the
// page to its home screen plays with no network.
import * as message from './message.js';

export function registerWorker() {
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  navigator.serviceWorker.register('sw.js').catch((e) => {
    message.show('Kavaroo will not play offline here: ' + message.reason(e), { seconds: 6 });
  });
}

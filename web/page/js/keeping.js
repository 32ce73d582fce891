// The totals asked to be kept: a browser short of space may clear a site's IndexedDB unless the
// site's storage is persistent. Asked once, as soon as the player has totals to lose (a finished
// run stored a best), not on a first look at the menu.
export class Keeping {
  constructor(session, storage) {
    this.session = session;
    this.storage = storage;
    this.asked = false;
    this.seenChanges = 0;
  }

  look() {
    if (this.asked || !this.session.live || this.storage.changes === this.seenChanges) return;
    this.seenChanges = this.storage.changes;
    if (!(JSON.parse(this.session.summary()).best > 0)) return;
    this.asked = true;
    if (!navigator.storage || !navigator.storage.persist) return;
    navigator.storage.persist().then((kept) => {
      if (!kept) console.info('kavaroo: the browser may clear the stored totals when short of space');
    }, (e) => console.info('kavaroo: persistent storage refused: ' + (e && e.message ? e.message : e)));
  }
}

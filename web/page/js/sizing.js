// The canvas's backing store in device pixels, so that one pixel of the game is one pixel of
// the screen: the browser's own count of the device pixels the canvas covers where it gives
// one (ResizeObserver's device-pixel-content-box). At a ratio such as 2.625 the page's CSS size
// times the ratio is no whole number (915 x 412 CSS pixels of a 2400 x 1080 screen), and the
// rounded product is not the screen's size; that product is only the fallback.
export class Sizing {
  constructor(canvas) {
    this.canvas = canvas;
    this.devicePixels = null;  // {w, h}: the observer's last count, if the browser gave one
    this.onResize = () => {};
    // Resolved once the observer counted the canvas (or cannot: no such box, a hidden tab that
    // lays out nothing), so that the game starts at the size it keeps.
    this.measured = new Promise((resolve) => {
      if (typeof ResizeObserver !== 'function') return resolve();
      const observer = new ResizeObserver((entries) => {
        this.devicePixels = deviceBox(entries[entries.length - 1]);
        resolve();
        this.onResize();
      });
      try {
        observer.observe(canvas, { box: 'device-pixel-content-box' });
      } catch (e) {
        // A browser without that box: the rounded product it is.
        return resolve();
      }
      setTimeout(resolve, 200);
    });
  }

  measure() {
    if (this.devicePixels) return this.devicePixels;
    const dpr = window.devicePixelRatio || 1;
    // The canvas's own CSS size: the page less the safe area's insets.
    const r = this.canvas.getBoundingClientRect();
    const w = Math.max(1, Math.round((r.width || window.innerWidth) * dpr));
    const h = Math.max(1, Math.round((r.height || window.innerHeight) * dpr));
    return { w, h };
  }

  // A point of the page (CSS pixels) to the canvas's device pixels.
  toCanvas(clientX, clientY) {
    const c = this.canvas;
    const r = c.getBoundingClientRect();
    return [(clientX - r.left) * (c.width / r.width), (clientY - r.top) * (c.height / r.height)];
  }

  // A point of the canvas (device pixels) to CSS pixels of the page.
  toPage(x, y) {
    const c = this.canvas;
    const r = c.getBoundingClientRect();
    return { x: r.left + x * (r.width / c.width), y: r.top + y * (r.height / c.height) };
  }
}

// The count is taken when it is within about a CSS pixel of the canvas's CSS size times the
// ratio: headless chromium, emulating a ratio, counts CSS pixels there.
function deviceBox(entry) {
  const device = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
  const css = entry.contentBoxSize && entry.contentBoxSize[0];
  if (!device || !css) return null;
  const dpr = window.devicePixelRatio || 1;
  const near = (n, cssSize) => n >= 1 && Math.abs(n - cssSize * dpr) < dpr + 1;
  if (!near(device.inlineSize, css.inlineSize) || !near(device.blockSize, css.blockSize)) return null;
  return { w: device.inlineSize, h: device.blockSize };
}

#pragma once
// The things that draw above the game (ads, Play Games screens). Each registers itself for
// its lifetime; services::drawServiceOverlays and handleServiceOverlayTouch go through them
// in layer order. The registry holds weak references, so an overlay that dies on another
// thread is simply skipped; while one is drawn or asked about a touch, it is kept alive.
// Registration is thread-safe; drawing and touches happen on the main thread.

#include <memory>

#include "engine/canvas.h"
#include "engine/types.h"

namespace services::detail {

enum OverlayLayer {
    kLayerBanner = 10,
    kLayerInterstitial = 20,
    kLayerPlayGamesScreen = 30,
    kLayerNotice = 40,
};

class Overlay {
public:
    virtual ~Overlay() = default;
    virtual int layer() const = 0;
    // `visible` is the part of the design area that shows.
    virtual void draw(engine::Canvas& canvas, const engine::Rect& visible) = 0;
    // True when the overlay took the touch.
    virtual bool touch(engine::Vec2 point, const engine::Rect& visible) = 0;
    virtual bool coversScreen() const { return false; }
    // The back key while it shows: true when the overlay took it (and closed itself).
    virtual bool back() { return false; }
};

void addOverlay(const std::shared_ptr<Overlay>& overlay);
// Also drops overlays that have died.
void removeOverlay(const Overlay* overlay);
// The visible area of the last drawn frame (the full design area before the first).
engine::Rect lastVisibleArea();

}  // namespace services::detail

// The window: 1280 x 720 to start, resizable, full screen with F11 or Alt+Enter. It shows the
// phone's screen letterboxed (screen_area.h): the view's frame size is the screen's size in
// output pixels, the game covers it and crops as on a phone, and the bars stay black.
// P, a gamepad's Start or a lost focus pauses (pause.h).
// The game steps exactly 60 times a second of real time whatever the display's refresh rate:
// real time accumulates and is spent in steps of 1/60 s; when the machine falls behind, frames
// are not drawn (the steps still run), up to kMaxStepsPerDraw steps between two drawings, and
// time beyond that is let go.

#include <SDL.h>

#include <cstdio>
#include <functional>
#include <stdexcept>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/sdl_canvas.h"
#include "injection.h"
#include "input_feed.h"
#include "live_input.h"
#include "pause.h"
#include "run.h"
#include "screen_area.h"
#include "services/overlays.h"

namespace desktop {

namespace {
constexpr double kStep = engine::Director::kFrameTime;
constexpr int kMaxStepsPerDraw = 5;

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool vsync = false;
    ~Window() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
    int outW = 1280, outH = 720;  // the renderer's output in pixels
    PixelRect screen{0, 0, 1280, 720};
    int aspectW = 16, aspectH = 9;
    // Works out the screen in the window's output after a change of size.
    void measure() {
        if (SDL_GetRendererOutputSize(renderer, &outW, &outH) != 0) outW = 1280, outH = 720;
        screen = screenArea(outW, outH, aspectW, aspectH);
    }
    SDL_Rect viewport() const { return {screen.x, screen.y, screen.w, screen.h}; }
    int windowedWidth = 1280, windowedHeight = 720;
    void toggleFullScreen() {
        const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (!full) SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        // Without a window manager (a bare X server) nobody gives the window its size back.
        if (full) SDL_SetWindowSize(window, windowedWidth, windowedHeight);
    }
};

// Draws the screen into a picture of width x height pixels with the window's renderer (a
// target texture, so the picture has the screen's own size whatever the window's) and writes
// it as a PNG. drawScreen draws with the view set to that size.
void saveScreenPicture(SDL_Renderer* renderer, int width, int height, const std::function<void()>& drawScreen,
                       const std::string& file) {
    SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!target || SDL_SetRenderTarget(renderer, target) != 0) {
        if (target) SDL_DestroyTexture(target);
        throw std::runtime_error(std::string("cannot draw the screenshot '") + file + "': " + SDL_GetError());
    }
    drawScreen();
    engine::Image image(width, height);
    const int read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), width * 4);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_DestroyTexture(target);
    if (read != 0) throw std::runtime_error(std::string("cannot read the screen's pixels: ") + SDL_GetError());
    image.forceOpaque();
    image.savePng(file);
    std::printf("screenshot: %s\n", file.c_str());
}
}  // namespace

unsigned long long runWindowed(const shell::Options& options, shell::Activity& activity,
                               const std::vector<engine::ScriptedInput>& script,
                               const std::vector<Injected>& injected) {
    Window w;
    const shell::ScreenSize aspect = shell::screenSizeOr(options, {16, 9});
    w.aspectW = aspect.width;
    w.aspectH = aspect.height;
    // The window's first size: 1280 x 720, or the --screen shape within it.
    const PixelRect start = screenArea(1280, 720, w.aspectW, w.aspectH);
    w.window = SDL_CreateWindow("Kavaroo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, start.w, start.h,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w.window) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
    if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    if (!w.renderer) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(w.renderer, &info);
    w.vsync = info.flags & SDL_RENDERER_PRESENTVSYNC;
    w.measure();
    engine::log("renderer: %s%s, output %d x %d pixels, screen %d x %d", info.name ? info.name : "unknown",
                w.vsync ? " with vsync" : "", w.outW, w.outH, w.screen.w, w.screen.h);

    engine::Director* director = engine::Director::getInstance();
    activity.launch({static_cast<float>(w.screen.w), static_cast<float>(w.screen.h)});
    engine::GLView* view = director->getOpenGLView();
    PauseControl pause(activity);

    shell::InputFeed feed(script);
    if (!options.recordFile.empty()) feed.recordTo(options.recordFile);
    if (options.autoplay) feed.autoplay();
    // Window fractions to design units: into the screen's pixels, then through the view.
    LiveInput input(feed, [&](float fx, float fy) {
        return view->windowToDesign(windowFractionToScreen({fx, fy}, w.outW, w.outH, w.screen));
    });
    auto designToFraction = [&](engine::Vec2 design) {
        const engine::Vec2 f = screenToWindowFraction(view->designToWindow(design), w.outW, w.outH, w.screen);
        return SDL_FPoint{f.x, f.y};
    };
    auto windowSizeChanged = [&] {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(w.window, &ww, &wh);
        input.setWindowSize(ww, wh);
        const PixelRect before = w.screen;
        const int beforeW = w.outW, beforeH = w.outH;
        w.measure();
        view->setFrameSize(static_cast<float>(w.screen.w), static_cast<float>(w.screen.h));
        if (!(before == w.screen) || beforeW != w.outW || beforeH != w.outH)
            engine::log("window: output %d x %d pixels, screen %d x %d at (%d, %d)", w.outW, w.outH, w.screen.w,
                        w.screen.h, w.screen.x, w.screen.y);
    };
    windowSizeChanged();

    engine::SdlCanvas canvas(w.renderer);
    auto drawScreen = [&] {
        canvas.setView(*view);
        director->drawScene(canvas);
        services::drawServiceOverlays(canvas);
        if (pause.showsNotice()) drawPauseNotice(canvas);
        canvas.endFrame();
    };
    auto draw = [&] {
        canvas.beginFrame({0, 0, 0, 255});  // the whole window: the bars stay black
        const SDL_Rect screen = w.viewport();
        SDL_RenderSetViewport(w.renderer, &screen);
        drawScreen();
    };
    auto screenshot = [&](const std::string& file) {
        const auto [width, height] = shell::screenSizeOr(options, {w.screen.w, w.screen.h});
        view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        saveScreenPicture(
            w.renderer, width, height,
            [&] {
                canvas.beginFrame({0, 0, 0, 255});
                drawScreen();
            },
            file);
        view->setFrameSize(static_cast<float>(w.screen.w), static_cast<float>(w.screen.h));
    };

    unsigned long long ran = 0;
    uint64_t ticks = 0;  // steps of 1/60 s taken, the ones the background skips included
    size_t nextInjected = 0;
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double pending = kStep;  // the first frame runs at once
    auto done = [&] {
        return director->isEnded() || (options.frames >= 0 && static_cast<long long>(ran) >= options.frames);
    };

    while (!done()) {
        for (; nextInjected < injected.size() && injected[nextInjected].tick <= ticks + 1; ++nextInjected)
            pushInjected(injected[nextInjected], w.window, designToFraction);

        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_QUIT) {
                director->end();
            } else if (ev.type == SDL_KEYDOWN && !ev.key.repeat &&
                       (ev.key.keysym.sym == SDLK_F11 ||
                        ((ev.key.keysym.sym == SDLK_RETURN || ev.key.keysym.sym == SDLK_KP_ENTER) &&
                         (ev.key.keysym.mod & KMOD_ALT)))) {
                w.toggleFullScreen();
            } else if (pause.handle(ev)) {
                // paused, resumed, minimised or restored
            } else if (ev.type == SDL_WINDOWEVENT) {
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) windowSizeChanged();
            } else {
                input.handle(ev);
            }
        }

        const Uint64 now = SDL_GetPerformanceCounter();
        pending += static_cast<double>(now - last) / freq;
        last = now;
        int steps = 0;
        while (pending >= kStep && steps < kMaxStepsPerDraw && !done()) {
            pending -= kStep;
            ++steps;
            ++ticks;
            if (!feed.runFrame()) continue;
            ++ran;
            for (const shell::Screenshot& s : options.screenshots)
                if (s.frame == director->getTotalFrames()) screenshot(s.file);
        }
        if (steps == kMaxStepsPerDraw && pending >= kStep) pending = 0;  // too far behind: let real time go

        if (pause.showsNotice()) {
            draw();  // the last frame under the notice, kept up through resizes
            SDL_RenderPresent(w.renderer);
            SDL_Delay(30);
            continue;
        }
        if (activity.inBackground()) {
            SDL_Delay(10);  // nothing to show; keep reading events
            continue;
        }
        if (steps > 0) {
            draw();
            SDL_RenderPresent(w.renderer);  // waits for the display when vsync is on
        }
        if (!w.vsync || steps == 0) {
            // Sleep until the next step is due, less a millisecond for the scheduler.
            const double wait = (kStep - pending) * 1000.0 - 1.0;
            if (wait >= 1.0) SDL_Delay(static_cast<Uint32>(wait));
        }
    }
    feed.finishRecording();
    return ran;
}

}  // namespace desktop

// The window: 1280 x 720 to start, resizable, full screen with F11 or Alt+Enter, drawn with
// the cover-and-crop policy (the view's frame size is the renderer's output in pixels).
// The game steps exactly 60 times a second of real time whatever the display's refresh rate:
// real time accumulates and is spent in steps of 1/60 s; when the machine falls behind, frames
// are not drawn (the steps still run), up to kMaxStepsPerDraw steps between two drawings, and
// time beyond that is let go.

#include <SDL.h>

#include <cstdio>
#include <stdexcept>

#include "engine/director.h"
#include "engine/sdl_canvas.h"
#include "injection.h"
#include "input_feed.h"
#include "live_input.h"
#include "run.h"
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
    engine::Size outputSize() const {
        int w = 1280, h = 720;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }
    int windowedWidth = 1280, windowedHeight = 720;
    void toggleFullScreen() {
        const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (!full) SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        // Without a window manager (a bare X server) nobody gives the window its size back.
        if (full) SDL_SetWindowSize(window, windowedWidth, windowedHeight);
    }
};

// The picture of the window as last drawn, as a PNG.
void saveWindowPicture(SDL_Renderer* renderer, const std::string& file) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    engine::Image image(w, h);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), w * 4) != 0)
        throw std::runtime_error(std::string("cannot read the window's pixels: ") + SDL_GetError());
    image.forceOpaque();
    image.savePng(file);
    std::printf("screenshot: %s\n", file.c_str());
}
}  // namespace

unsigned long long runWindowed(const Options& options, DesktopActivity& activity,
                               const std::vector<engine::ScriptedInput>& script,
                               const std::vector<Injected>& injected) {
    Window w;
    w.window = SDL_CreateWindow("Kavaroo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w.window) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
    if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    if (!w.renderer) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(w.renderer, &info);
    w.vsync = info.flags & SDL_RENDERER_PRESENTVSYNC;

    engine::Director* director = engine::Director::getInstance();
    activity.launch(w.outputSize());
    engine::GLView* view = director->getOpenGLView();

    InputFeed feed(script);
    if (!options.recordFile.empty()) feed.recordTo(options.recordFile);
    // Window fractions to design units through the view (which works in output pixels).
    LiveInput input(feed, [&](float fx, float fy) {
        const engine::Size out = view->getFrameSize();
        return view->windowToDesign({fx * out.width, fy * out.height});
    });
    auto designToFraction = [&](engine::Vec2 design) {
        const engine::Size out = view->getFrameSize();
        const engine::Vec2 px = view->designToWindow(design);
        return SDL_FPoint{px.x / out.width, px.y / out.height};
    };
    auto windowSizeChanged = [&] {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(w.window, &ww, &wh);
        input.setWindowSize(ww, wh);
        const engine::Size out = w.outputSize();
        view->setFrameSize(out.width, out.height);
    };
    windowSizeChanged();

    engine::SdlCanvas canvas(w.renderer);
    auto draw = [&] {
        canvas.setView(*view);
        canvas.beginFrame({0, 0, 0, 255});
        director->drawScene(canvas);
        services::drawServiceOverlays(canvas);
        canvas.endFrame();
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
            } else if (ev.type == SDL_WINDOWEVENT) {
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        activity.enterBackground();
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        activity.enterForeground();
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        windowSizeChanged();
                        break;
                    default:
                        break;
                }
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
            for (const Screenshot& s : options.screenshots)
                if (s.frame == director->getTotalFrames()) {
                    draw();
                    saveWindowPicture(w.renderer, s.file);
                }
        }
        if (steps == kMaxStepsPerDraw && pending >= kStep) pending = 0;  // too far behind: let real time go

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
    return ran;
}

}  // namespace desktop

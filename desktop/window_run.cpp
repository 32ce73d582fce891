#include <SDL.h>

#include <cstdio>

#include "engine/director.h"
#include "engine/headless.h"
#include "engine/sdl_canvas.h"
#include "run.h"
#include "services/overlays.h"

namespace desktop {

namespace {
constexpr double kStep = 1.0 / 60.0;
constexpr int kMaxStepsPerDraw = 5;  // when the machine falls behind, drop drawn frames, then time

engine::InputEvent touchEvent(engine::InputEvent::Kind kind, int id, engine::Vec2 design) {
    engine::InputEvent e;
    e.kind = kind;
    e.id = id;
    e.position = design;
    return e;
}
}  // namespace

unsigned long long runWindowed(const Options& options, DesktopActivity& activity,
                               const std::vector<engine::ScriptedInput>& script) {
    engine::Director* director = engine::Director::getInstance();
    SDL_Window* window = SDL_CreateWindow("Kavaroo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());

    int pw = 1280, ph = 720;
    SDL_GetRendererOutputSize(renderer, &pw, &ph);
    activity.launch({static_cast<float>(pw), static_cast<float>(ph)});
    engine::GLView* view = director->getOpenGLView();

    engine::SdlCanvas canvas(renderer);
    engine::HeadlessDriver scripted;  // the scripted events, fed by frame like headless runs
    scripted.schedule(script);
    bool mouseDown = false;
    unsigned long long ran = 0;
    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    double pending = 0;

    auto designPoint = [&](int wx, int wy) {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        int rw = pw, rh = ph;
        SDL_GetRendererOutputSize(renderer, &rw, &rh);
        return view->windowToDesign({wx * static_cast<float>(rw) / ww, wy * static_cast<float>(rh) / wh});
    };

    while (!director->isEnded() && (options.frames < 0 || static_cast<long long>(ran) < options.frames)) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            switch (ev.type) {
                case SDL_QUIT: director->end(); break;
                case SDL_MOUSEBUTTONDOWN:
                    if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID) {
                        mouseDown = true;
                        director->queueInput(touchEvent(engine::InputEvent::Kind::Down, 0, designPoint(ev.button.x, ev.button.y)));
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (mouseDown && ev.motion.which != SDL_TOUCH_MOUSEID)
                        director->queueInput(touchEvent(engine::InputEvent::Kind::Move, 0, designPoint(ev.motion.x, ev.motion.y)));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (ev.button.button == SDL_BUTTON_LEFT && mouseDown) {
                        mouseDown = false;
                        director->queueInput(touchEvent(engine::InputEvent::Kind::Up, 0, designPoint(ev.button.x, ev.button.y)));
                    }
                    break;
                case SDL_KEYUP:
                    if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_BACKSPACE ||
                        ev.key.keysym.sym == SDLK_AC_BACK) {
                        engine::InputEvent e;
                        e.kind = engine::InputEvent::Kind::Key;
                        e.keyCode = static_cast<int>(engine::KeyCode::KEY_BACK);
                        director->queueInput(e);
                    } else if (ev.key.keysym.sym == SDLK_F11) {
                        bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                    }
                    break;
                case SDL_WINDOWEVENT:
                    if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED || ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                        activity.enterBackground();
                    if (ev.window.event == SDL_WINDOWEVENT_RESTORED || ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                        activity.enterForeground();
                    if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        SDL_GetRendererOutputSize(renderer, &pw, &ph);
                        view->setFrameSize(static_cast<float>(pw), static_cast<float>(ph));
                    }
                    break;
                default: break;
            }
        }
        Uint64 now = SDL_GetPerformanceCounter();
        pending += static_cast<double>(now - last) / freq;
        last = now;
        int steps = 0;
        while (pending >= kStep && steps < kMaxStepsPerDraw) {
            pending -= kStep;
            ++steps;
            if (scripted.runFrames(1) == 1) {
                ++ran;
                for (const Screenshot& s : options.screenshots)
                    if (s.frame == director->getTotalFrames()) saveScreenshot(s.file);
            }
            if (director->isEnded()) break;
        }
        if (steps == kMaxStepsPerDraw) pending = 0;  // too far behind: let real time go
        canvas.setView(*view);
        canvas.beginFrame({0, 0, 0, 255});
        director->drawScene(canvas);
        services::drawServiceOverlays(canvas);
        canvas.endFrame();
        SDL_RenderPresent(renderer);
        if (activity.inBackground()) SDL_Delay(50);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return ran;
}

}  // namespace desktop

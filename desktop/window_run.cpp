// The window: 1280 x 720 to start (or the --screen shape within it), resizable, full screen
// with F11 or Alt+Enter. The whole window is the phone's screen, whatever its shape: the view
// fits the design area into it and the game draws its world on into the margins, so there are
// no bars; touches map through the view as on a phone. What draws it is the window output
// (window_output.h, --renderer).
// P, a gamepad's Start or a lost focus pauses (pause.h).
// The game steps exactly 60 times a second of real time (shell/step_pacer.h). Between steps the
// loop sleeps: it waits for the window's events
// until shortly before the next step is due, then sleeps to the step's time. A frame that
// shows what the last one showed is not shown again, and while paused or minimised no frames
// run and nothing is drawn (the paused frame is drawn once, under its notice, and again only
// when the window needs it).

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>

#include "Gameplay.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/texture.h"
#include "injection.h"
#include "input_feed.h"
#include "live_input.h"
#include "online/online_play.h"
#include "pause.h"
#include "relaunch.h"
#include "run.h"
#include "runs/run_file.h"
#include "runs/session_recording.h"
#include "screen_area.h"
#include "services/overlays.h"
#include "sharing.h"
#include "step_pacer.h"
#include "watch_pace.h"
#include "window_output.h"

namespace desktop {

namespace {
// While paused or minimised the loop only waits for events, waking this often at most.
constexpr double kIdleWait = 0.5;

struct Window {
    SDL_Window* window = nullptr;
    std::unique_ptr<WindowOutput> output;
    ~Window() {
        output.reset();
        if (window) SDL_DestroyWindow(window);
    }
    int outW = 1280, outH = 720;        // the output in pixels
    PixelRect screen{0, 0, 1280, 720};  // all of the output
    int aspectW = 16, aspectH = 9;      // the shape the window opens with
    // Works out the screen in the window's output after a change of size.
    void measure() {
        output->outputSize(outW, outH);
        screen = {0, 0, std::max(outW, 1), std::max(outH, 1)};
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

// Real time in seconds (SDL's performance counter).
class Clock {
public:
    double now() const { return static_cast<double>(SDL_GetPerformanceCounter() - start_) / freq_; }

    // Waits until `deadline` (seconds of now()) or an event comes, whichever is first: SDL's
    // wait on the window's events until a millisecond or two before, then a sleep to the
    // deadline itself (a millisecond wait can wake almost a millisecond late).
    void waitUntil(double deadline) const {
        double left = deadline - now();
        if (left > 0.002) {
            if (SDL_WaitEventTimeout(nullptr, static_cast<int>((left - 0.0015) * 1000.0)) == 1) return;
            left = deadline - now();
        }
        if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }

private:
    Uint64 start_ = SDL_GetPerformanceCounter();
    double freq_ = static_cast<double>(SDL_GetPerformanceFrequency());
};
}  // namespace

unsigned long long runWindowed(const shell::Options& options, shell::Activity& activity,
                               const std::vector<engine::ScriptedInput>& script, const std::vector<Injected>& injected,
                               const runs::RunFile* watching) {
    Window w;
    const shell::ScreenSize aspect = shell::screenSizeOr(options, {16, 9});
    w.aspectW = aspect.width;
    w.aspectH = aspect.height;
    // The window's first size: 1280 x 720, or the --screen shape within it.
    const PixelRect start = screenArea(1280, 720, w.aspectW, w.aspectH);
    w.window = SDL_CreateWindow("Kavaroo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, start.w, start.h,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w.window) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    w.output = options.renderer == "sdl" ? openRendererOutput(w.window) : openSoftwareOutput(w.window);
    w.measure();
    engine::log("renderer: %s, output %d x %d pixels, screen %d x %d", w.output->describe().c_str(), w.outW, w.outH,
                w.screen.w, w.screen.h);

    engine::Director* director = engine::Director::getInstance();
    activity.launch({static_cast<float>(w.screen.w), static_cast<float>(w.screen.h)});
    engine::GLView* view = director->getOpenGLView();
    PauseControl pause(activity);

    shell::InputFeed feed(script);
    std::optional<runs::SessionRecording> recording;
    if (!watching)
        recording.emplace(feed, options, engine::Size{static_cast<float>(w.screen.w), static_cast<float>(w.screen.h)});
    if (options.autoplay) feed.autoplay();
    const std::unique_ptr<online::TicketRuns> online =
        watching ? nullptr
                 : online::startOnlinePlay(feed, options,
                                           engine::Size{static_cast<float>(w.screen.w), static_cast<float>(w.screen.h)},
                                           recording ? &*recording : nullptr);
    const std::unique_ptr<online::TicketRuns> offline =
        online || watching
            ? nullptr
            : online::startOfflinePlay(feed, options,
                                       engine::Size{static_cast<float>(w.screen.w), static_cast<float>(w.screen.h)},
                                       recording ? &*recording : nullptr);
    std::optional<WatchPace> pace;
    if (watching) {
        pace.emplace();
        // The bot's touches are among the run's events; its run is a demo until the take-over.
        if (watching->botPlayed) {
            Gameplay::demo = true;
            services::showNotice(Gameplay::kDemoNotice);
        }
    }
    // Window fractions to design units: into the screen's pixels, then through the view.
    LiveInput input(feed, [&](float fx, float fy) {
        return view->windowToDesign(windowFractionToScreen({fx, fy}, w.outW, w.outH, w.screen));
    });
    auto designToFraction = [&](engine::Vec2 design) {
        const engine::Vec2 f = screenToWindowFraction(view->designToWindow(design), w.outW, w.outH, w.screen);
        return SDL_FPoint{f.x, f.y};
    };
    bool mustShow = true;  // the window needs a frame shown though none ran (first, resized, exposed, paused)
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
        w.output->invalidate();
        mustShow = true;
    };
    windowSizeChanged();

    auto drawScreen = [&](engine::Canvas& canvas) { shell::drawScreen(canvas, pause.showsNotice()); };
    auto screenshot = [&](const std::string& file) {
        const auto [width, height] = shell::screenSizeOr(options, {w.screen.w, w.screen.h});
        view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        engine::Image image = w.output->picture(*view, width, height, drawScreen);
        view->setFrameSize(static_cast<float>(w.screen.w), static_cast<float>(w.screen.h));
        image.savePng(file);
        std::printf("screenshot: %s\n", file.c_str());
    };

    unsigned long long ran = 0, shown = 0, drawn = 0;
    uint64_t ticks = 0;  // steps of 1/60 s taken, the ones the background skips included
    size_t nextInjected = 0;
    const Clock clock;
    const double began = clock.now();
    shell::StepPacer pacer;
    auto done = [&] {
        if (askedRelaunch()) return true;          // the program starts again (relaunch.h)
        if (watching) return director->isEnded();  // the run's last frame stays on the screen
        return director->isEnded() || (options.frames >= 0 && static_cast<long long>(ran) >= options.frames);
    };
    auto watchKey = [&](const SDL_Event& ev) {
        if (!watching || ev.type != SDL_KEYDOWN) return false;
        std::optional<WatchPace::Key> key;
        switch (ev.key.keysym.sym) {
            case SDLK_SPACE:
            case SDLK_p:
                key = WatchPace::Key::PauseOrPlay;
                break;
            case SDLK_RIGHT:
                key = WatchPace::Key::Faster;
                break;
            case SDLK_LEFT:
                key = WatchPace::Key::Slower;
                break;
            case SDLK_n:
            case SDLK_PERIOD:
                key = WatchPace::Key::Step;
                break;
            case SDLK_ESCAPE:
            case SDLK_BACKSPACE:
            case SDLK_AC_BACK:
                if (options.backToMenu)
                    askBackToMenu();
                else
                    director->end();
                return true;
            default:
                return false;
        }
        if (std::string notice = pace->press(*key); !notice.empty()) services::showNotice(notice);
        return true;
    };
    const uint64_t watchedFrames = watching ? watching->claimed.frames : 0;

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
            } else if (watchKey(ev)) {
                mustShow = true;
            } else if (watching &&
                       (ev.type == SDL_KEYUP || ev.type == SDL_KEYDOWN || ev.type == SDL_MOUSEBUTTONDOWN ||
                        ev.type == SDL_MOUSEBUTTONUP || ev.type == SDL_MOUSEMOTION || ev.type == SDL_FINGERDOWN ||
                        ev.type == SDL_FINGERUP || ev.type == SDL_FINGERMOTION || ev.type == SDL_CONTROLLERBUTTONDOWN ||
                        ev.type == SDL_CONTROLLERBUTTONUP || ev.type == SDL_CONTROLLERAXISMOTION)) {
                // A watched run plays its own input, none of the player's.
            } else if (pause.handle(ev)) {
                mustShow = true;  // paused, resumed, minimised or restored: the notice comes or goes
            } else if (ev.type == SDL_WINDOWEVENT) {
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) windowSizeChanged();
                if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    w.output->invalidate();
                    mustShow = true;
                }
            } else {
                input.handle(ev);
            }
        }

        const double now = clock.now();
        if (pace) pacer.setRate(pace->rate());
        pacer.clock(now);
        if (pace && pace->takeStep()) pacer.addStep();
        const bool running = !activity.inBackground();
        int framesNow = 0;
        // In the background the steps are only counted, all of them: no frame runs. An injected
        // event falling due stops the count, so that it is read before the step it belongs to
        // however late the loop woke up.
        auto injectedDue = [&] { return nextInjected < injected.size() && injected[nextInjected].tick <= ticks + 1; };
        while (!done() && !injectedDue() && pacer.takeStep(running)) {
            ++ticks;
            if (watching && ran >= watchedFrames && options.backToMenu) {
                askBackToMenu();
                break;
            }
            if (watching && ran >= watchedFrames) {
                pacer.letGo();
                pace->pause();
                services::showNotice("THE END OF THE RUN - ESCAPE CLOSES");
                mustShow = true;
                break;
            }
            if (watching && watching->takeoverFrame == director->getTotalFrames() + 1) Gameplay::player_takes_over();
            if (!feed.runFrame()) continue;
            ++ran;
            ++framesNow;
            for (const shell::Screenshot& s : options.screenshots)
                if (s.frame == director->getTotalFrames()) screenshot(s.file);
            writeAskedSharePicture([&](const shell::ScreenOutput::DrawScreen& draw) {
                return w.output->picture(*view, w.screen.w, w.screen.h, draw);
            });
        }
        pacer.finishSteps(injectedDue());

        const bool visible = running || pause.showsNotice();
        if (visible && (framesNow > 0 || mustShow)) {
            ++drawn;
            if (w.output->show(*view, drawScreen)) ++shown;
            mustShow = false;
        }
        if (done()) break;
        if (!running) {
            // Nothing runs: wait for an event, or for the step of the next injected one.
            double wait = kIdleWait;
            if (nextInjected < injected.size())
                wait = std::min(wait, pacer.secondsUntil(static_cast<int>(injected[nextInjected].tick - 1 - ticks)));
            clock.waitUntil(clock.now() + std::max(wait, 0.0));
        } else if (!w.output->vsync() || framesNow == 0) {
            clock.waitUntil(now + pacer.secondsUntil());  // the next step's time
        }
    }
    if (recording) recording->finish();
    const double took = clock.now() - began;
    engine::log(
        "window: %llu frames in %.1f s (%.1f a second), %llu drawn, %llu shown; the other %llu showed what "
        "the window already showed; %llu waits for a picture still decoding",
        ran, took, took > 0 ? static_cast<double>(ran) / took : 0.0, drawn, shown, drawn - shown,
        static_cast<unsigned long long>(engine::Texture::pixelWaits()));
    return ran;
}

}  // namespace desktop

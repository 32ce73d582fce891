#include "page_app.h"

#include "Gameplay.h"
#include "SceneTable.h"
#include "engine/director.h"
#include "engine/user_default.h"
#include "engine/view.h"
#include "game_setup.h"
#include "online/online_play.h"
#include "screen_output.h"
#include "services/overlays.h"
#include "summary.h"

namespace web {

namespace {
shell::Options pageOptions(const std::vector<std::string>& args) {
    shell::Options o = shell::parseOptions(args);
    // What the page has no use for: it always has its canvas, and its files are its own.
    const shell::Options plain;
    if (o.headless || !o.inputFile.empty() || !o.recordFile.empty() || !o.injectFile.empty() ||
        !o.screenshots.empty() || !o.dataDir.empty() || !o.assetsDir.empty() || o.renderer != plain.renderer ||
        o.summary || o.soak || o.fairness || o.help || !o.verifyFile.empty())
        throw shell::UsageError("the page takes seed, start, frames, autoplay, screen, log, no-ads and watch");
    return o;
}

std::optional<runs::RunFile> watchedRun(shell::Options& options, std::vector<engine::ScriptedInput>& events) {
    if (options.watchFile.empty()) return std::nullopt;
    try {
        return runs::prepareWatch(options, events);
    } catch (const runs::RunFileError& e) {
        throw shell::UsageError(std::string("cannot watch ") + e.what());
    }
}
// A watched run shows no watch button of the player's own best run.
shell::PlatformActions withoutWatching(shell::PlatformActions actions) {
    actions.bestRunToWatch = nullptr;
    actions.watchBestRun = nullptr;
    return actions;
}
}  // namespace

PageApp::PageApp(const std::vector<std::string>& args, const std::string& assetsDir, const std::string& dataDir,
                 shell::PlatformActions actions)
    : options_(pageOptions(args)),
      watched_(watchedRun(options_, watchedEvents_)),
      activity_(options_, watched_ ? withoutWatching(std::move(actions)) : std::move(actions)),
      feed_(watchedEvents_) {
    shell::setUpLogAndAssets(options_, assetsDir);
    if (watched_) {
        // The bot's touches are among the run's events; its run is a demo until the take-over.
        if (watched_->botPlayed) {
            Gameplay::demo = true;
            services::showNotice(Gameplay::kDemoNotice);
        }
        return;  // the run's seed, ads and totals (in memory) are set
    }
    shell::setUpPlayersLaunch(options_, dataDir, "seed=");
    if (options_.autoplay) feed_.autoplay();
}

PageApp::~PageApp() {
    activity_.finish();
    engine::UserDefault::getInstance()->waitForWrites();
}

void PageApp::launch(int width, int height) {
    // screen=WxH fixes the screen's size whatever the canvas's (the canvas then shows it scaled).
    const shell::ScreenSize screen = shell::screenSizeOr(options_, {width, height});
    width_ = screen.width;
    height_ = screen.height;
    // Online before the launch, which makes the Play Games service when it starts on the home menu.
    if (!watched_) online::connectOnline();
    activity_.launch({static_cast<float>(width_), static_cast<float>(height_)});
    if (watched_) return;
    const engine::Size size{static_cast<float>(width_), static_cast<float>(height_)};
    recording_.emplace(feed_, options_, size);
    online_ = online::startOnlinePlay(feed_, options_, size, &*recording_);
    // Without a server the game's own runs, but the daily jungle still plays today's level.
    if (!online_) online_ = online::startOfflinePlay(feed_, options_, size, &*recording_);
}

void PageApp::resize(int width, int height) {
    if (options_.screenWidth > 0 || width <= 0 || height <= 0) return;
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    engine::Director::getInstance()->getOpenGLView()->setFrameSize(static_cast<float>(width_),
                                                                   static_cast<float>(height_));
    draw();
}

bool PageApp::finished() const {
    return watchEnded_ || engine::Director::getInstance()->isEnded() ||
           (options_.frames >= 0 && static_cast<long long>(ran_) >= options_.frames);
}

bool PageApp::step() {
    if (outputLost_ || finished()) return false;
    if (watched_ && watched_->takeoverFrame == engine::Director::getInstance()->getTotalFrames() + 1)
        Gameplay::player_takes_over();
    if (!feed_.runFrame()) return false;
    ++ran_;
    return true;
}

bool PageApp::tick(double nowMs) {
    if (outputLost_) return false;
    pacer_.clock(nowMs / 1000.0);
    bool stepped = false;
    while (!finished() && pacer_.takeStep()) stepped = step() || stepped;
    pacer_.finishSteps();
    if (finished()) pacer_.letGo();
    if (!stepped && !mustDraw_) return false;
    mustDraw_ = false;
    return draw();
}

bool PageApp::draw() {
    const engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view || outputLost_) return false;
    return output_->show(*view, [this](engine::Canvas& canvas) { drawScreen(canvas); });
}

void PageApp::drawScreen(engine::Canvas& canvas) const {
    shell::drawScreen(canvas, pause_.showsNotice());
}

void PageApp::useOutput(std::unique_ptr<shell::ScreenOutput> output) {
    other_ = std::move(output);
    output_ = other_ ? other_.get() : &picture_;
    output_->invalidate();
    mustDraw_ = true;  // the next tick shows the screen there, even if no frame runs
}

void PageApp::setOutputLost(bool lost) {
    if (lost == outputLost_) return;
    outputLost_ = lost;
    if (!lost) {
        pacer_.restart();  // the time away is not played afterwards
        output_->invalidate();
        mustDraw_ = true;  // the next tick draws, even if no frame runs (a paused game)
    }
}

const unsigned char* PageApp::pixels() const {
    if (output_ != &picture_) return nullptr;
    const engine::Image& picture = picture_.picture();
    return picture.rgba.empty() ? nullptr : picture.rgba.data();
}

bool PageApp::pointer(engine::InputEvent::Kind kind, long long pointer, bool mouse, int button, float x, float y) {
    using Kind = engine::InputEvent::Kind;
    const bool ends = kind == Kind::Up || kind == Kind::Cancel;
    int id = 0;
    if (mouse) {
        if (kind == Kind::Down) {
            if (button != 0) return false;
            mouse_ = pointer;
        } else if (mouse_ != pointer) {
            return false;
        }
        if (ends) mouse_.reset();
    } else {
        id = kind == Kind::Down ? fingers_.down(pointer) : ends ? fingers_.up(pointer) : fingers_.of(pointer);
    }
    if (id < 0) return false;
    touch(kind, id, x, y);
    return true;
}

void PageApp::touch(engine::InputEvent::Kind kind, int id, float x, float y) {
    const engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    if (usedByPause(kind == engine::InputEvent::Kind::Down   ? pause_.press(shell::Pause::Source::Finger, id, false)
                    : kind == engine::InputEvent::Kind::Move ? pause_.move(shell::Pause::Source::Finger, id)
                                                             : pause_.release(shell::Pause::Source::Finger, id)))
        return;
    if (watched_) {
        // A watched run plays its own input; a tap pauses it (the next one plays on, above).
        if (kind == engine::InputEvent::Kind::Down) {
            pause_.pause();
            usedByPause(true);
        }
        return;
    }
    engine::InputEvent e;
    e.kind = kind;
    e.id = id;
    e.position = view->windowToDesign({x, y});
    feed_.live(e);
}

bool PageApp::usedByPause(bool used) {
    if (!used) return false;
    const bool paused = pause_.paused();
    if (paused != wasPaused_) {
        wasPaused_ = paused;
        mustDraw_ = true;
        pacer_.restart();  // the paused time is not played afterwards
    }
    return true;
}

void PageApp::key(shell::Key key, bool down, bool altHeld) {
    const long long id = static_cast<long long>(key);
    if (usedByPause(down ? pause_.press(shell::Pause::Source::Key, id, key == shell::Key::P)
                         : pause_.release(shell::Pause::Source::Key, id)))
        return;
    if (watched_) {
        if (shell::isBackKey(key) && !down) watchEnded_ = true;
        return;
    }
    if (shell::isBackKey(key)) {
        if (!down) {
            engine::InputEvent e;
            e.kind = engine::InputEvent::Kind::Key;
            e.keyCode = static_cast<int>(engine::KeyCode::KEY_BACK);
            feed_.live(e);
        }
        return;
    }
    if (!down) {
        controls_.keyUp(id);  // also a key let go of with Alt held (Alt+Enter)
    } else if (const std::optional<shell::Control> c = shell::controlForKey(key, altHeld)) {
        controls_.keyDown(id, *c);
    }
}

void PageApp::setHidden(bool hidden) {
    pause_.setHidden(hidden);
    if (!hidden) {
        pacer_.restart();             // the hidden time is not played afterwards
        mustDraw_ = pause_.paused();  // a paused game shows its notice again
    }
}

bool PageApp::inRun() const {
    return !pause_.paused() && !pause_.hidden() && !finished() &&
           screenClassName(engine::Director::getInstance()->getRunningScene()) == "Gameplay";
}

void PageApp::loseFocus() {
    if (pause_.paused() || pause_.hidden()) return;
    if (screenClassName(engine::Director::getInstance()->getRunningScene()) != "Gameplay") return;
    pause_.pause();
    wasPaused_ = true;
    mustDraw_ = true;
    pacer_.restart();
}

void PageApp::flushStorage() {
    engine::UserDefault::getInstance()->flush();
    engine::UserDefault::getInstance()->waitForWrites();
}

std::string PageApp::summary() const {
    return shell::summaryLine(ran_);
}

}  // namespace web

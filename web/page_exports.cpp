// The functions the page's script calls (web/page/js/session.js binds them, from the list that
// web/game_facts.py reads here), one PageApp behind them. Every call into the game catches what
// the game throws, keeps its message for kavaroo_error() and returns -1 (kavaroo_start: 0), so
// the page can say what went wrong instead of running on with a broken game.

#include <emscripten.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/sdl_resources.h"
#include "engine/user_default.h"
#include "engine/view.h"
#include "fetch_transport.h"
#include "gpg/online_boards.h"
#include "page_app.h"
#include "runs/session_recording.h"
#include "services/http_transport.h"
#include "services/overlays.h"
#include "web_audio.h"
#include "webgl_output.h"

// clang-format off
// Hands a text to the browser's share sheet (1), else with the page's address to the clipboard
// (2), with a run file: `run` 0 the best run (the home menu's share), 1 the run just played
// (the result screen's, written as shared.run at the end of this frame), which goes to a
// download (3) where the sheet takes no files; 0 where the browser has none of these.
EM_JS(int, kavaroo_js_share, (const char* title, const char* text, int run), {
    return Module.kavarooShare(UTF8ToString(title), UTF8ToString(text), run === 1 ? 'run' : 'best');
});
// The home menu's "watch your best run": the page goes to watch=best and, at its end, back to
// the home menu (web/page/js/watching.js).
EM_JS(void, kavaroo_js_watch_best, (), {
    Module.kavarooWatchBest();
});
// Fetches request `id` from the server (web/page/js/server.js); the answer comes back through
// kavaroo_answer_buffer and kavaroo_fetch_answer.
EM_JS(void, kavaroo_js_fetch, (int id, const char* method, const char* path, const char* headers,
                               const unsigned char* body, int bodyLength), {
    Module.kavarooFetch(id, UTF8ToString(method), UTF8ToString(path), UTF8ToString(headers),
                        HEAPU8.slice(body, body + bodyLength));
});
// What a request of kavaroo_request got, for the page's script.
EM_JS(void, kavaroo_js_answered, (int id, int status, const char* headers, const char* body, int bodyLength,
                                  const char* error), {
    Module.kavarooAnswered(id, status, UTF8ToString(headers), UTF8ToString(body, bodyLength), UTF8ToString(error));
});
// clang-format on

namespace {
std::unique_ptr<web::PageApp> app;
web::WebGlOutput* webgl = nullptr;  // owned by app, when WebGL draws
engine::Image readBack;             // the last frame read back from WebGL
std::string lastError;
std::string text;                                // the last string handed to the script; valid until the next call
std::shared_ptr<web::FetchTransport> transport;  // while the page has a server
std::string answerBody;                          // the body of the answer being handed over

template <class F>
bool guarded(F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        lastError = e.what();
        std::fprintf(stderr, "kavaroo: %s\n", e.what());
        return false;
    }
}

// A call that returns nothing of its own: 1 when it went through, -1 on a failure, 0 before
// the game started (nothing to do yet).
template <class F>
int status(F&& f) {
    if (!app) return 0;
    return guarded(std::forward<F>(f)) ? 1 : -1;
}

constexpr int kSharedToClipboard = 2, kDownloaded = 3;
constexpr const char* kDataDir = "/data";

void tellHowShared(int how) {
    if (how == kSharedToClipboard)
        services::showNotice("COPIED TO YOUR CLIPBOARD: KAVAROO AND ITS ADDRESS");
    else if (how == kDownloaded)
        services::showNotice("THIS BROWSER SHARES NO FILES: THE RUN IS DOWNLOADED");
    else if (how == 0)
        services::showNotice("SHARE: KAVAROO, THE JUNGLE RUNNER");
}

void share(const std::string& shareText) {
    tellHowShared(kavaroo_js_share("Kavaroo", shareText.c_str(), 0));
}

// The result screen's share: the session so far, its last run with it, as shared.run.
void shareRun(const std::string& shareText) {
    try {
        runs::SessionRecording::saveForSharing();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kavaroo: the run is not shared (%s)\n", e.what());
        share(shareText);
        return;
    }
    tellHowShared(kavaroo_js_share("Kavaroo", shareText.c_str(), 1));
}

bool bestRunToWatch() {
    return !runs::watchableBestRun(kDataDir).empty();
}

// A page has no store to rate it in: the button thanks the player.
void rate() {
    services::showNotice("THANKS FOR PLAYING KAVAROO!");
}

engine::InputEvent::Kind touchKind(int kind) {
    switch (kind) {
        case 0:
            return engine::InputEvent::Kind::Down;
        case 1:
            return engine::InputEvent::Kind::Move;
        case 2:
            return engine::InputEvent::Kind::Up;
        default:
            return engine::InputEvent::Kind::Cancel;
    }
}
}  // namespace

extern "C" {

// Starts the game. `args`: the command line's words, one a line (made from the URL query);
// the screen is width x height device pixels. 0 on a failure (see kavaroo_error).
EMSCRIPTEN_KEEPALIVE int kavaroo_start(const char* args, int width, int height) {
    return guarded([&] {
        std::vector<std::string> words;
        std::istringstream in(args);
        for (std::string w; std::getline(in, w);)
            if (!w.empty()) words.push_back(w);
        engine::installSdlResources();
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<web::WebAudio>());
        app = std::make_unique<web::PageApp>(
            words, "/assets", kDataDir,
            shell::PlatformActions{share, shareRun, rate, bestRunToWatch, [] { kavaroo_js_watch_best(); }});
        app->launch(width, height);
        app->draw();
    })
               ? 1
               : 0;
}

// The page's copy of the data folder (in IndexedDB, web/page/js/storage.js) failed: why, in a
// few capital words for the player ("STORAGE FULL"); empty once a copy went through. The game
// then says PROGRESS NOT SAVED and the summary "saved":false, as for a failed file write.
EMSCRIPTEN_KEEPALIVE void kavaroo_copy_problem(const char* problem) {
    engine::UserDefault::getInstance()->setCopyProblem(problem);
}

// The page plays online with the leaderboard server at `server` (an origin the page's script
// checked, "https://board.example"): from now on the game's online parts reach it through the
// browser's fetch. Called before kavaroo_start, so that the game starts online.
EMSCRIPTEN_KEEPALIVE void kavaroo_use_server(const char* server) {
    transport = std::make_shared<web::FetchTransport>(server, [](int id, const services::HttpRequest& r) {
        const std::string headers = web::headerLines(r);
        kavaroo_js_fetch(id, r.method.c_str(), r.path.c_str(), headers.c_str(),
                         reinterpret_cast<const unsigned char*>(r.body.data()), static_cast<int>(r.body.size()));
    });
    services::setHttpTransport(transport);
}

// Room for the body of the answer to hand over next (kavaroo_fetch_answer), `size` bytes that
// the script writes; valid until that call.
EMSCRIPTEN_KEEPALIVE unsigned char* kavaroo_answer_buffer(int size) {
    answerBody.assign(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    return reinterpret_cast<unsigned char*>(answerBody.data());
}

// The browser's answer to request `id`: the status (0 when fetch failed, `error` then saying
// why), the headers one "name: value" a line, the body in kavaroo_answer_buffer's room. 1 when
// it was handed to the game, 0 for no such request, -1 when the game failed on it.
EMSCRIPTEN_KEEPALIVE int kavaroo_fetch_answer(int id, int status, const char* headers, const char* error) {
    if (!transport) return 0;
    services::HttpResponse response;
    response.status = status;
    response.headers = web::headersFromLines(headers);
    response.body = std::move(answerBody);
    response.error = error;
    answerBody.clear();
    bool handed = false;
    if (!guarded([&] { handed = transport->answer(id, std::move(response)); })) return -1;
    return handed ? 1 : 0;
}

// Sends a request of the script's own through the game's transport, as the game's online parts
// do (the browser tests): its answer goes to the script's kavarooAnswered with number `id`. 0
// when the page has no server.
EMSCRIPTEN_KEEPALIVE int kavaroo_request(int id, const char* method, const char* path, const char* body) {
    const std::shared_ptr<services::HttpTransport> online = services::httpTransport();
    if (!online) return 0;
    services::HttpRequest request{method, path, {}, body};
    if (!request.body.empty()) request.headers.emplace_back("Content-Type", "application/json");
    online->send(std::move(request), [id](services::HttpResponse r) {
        std::string lines;
        for (const auto& [name, value] : r.headers) lines += name + ": " + value + "\n";
        kavaroo_js_answered(id, r.status, lines.c_str(), r.body.c_str(), static_cast<int>(r.body.size()),
                            r.error.c_str());
    });
    return 1;
}

// Draws with WebGL on the canvas #screen from now on (the next tick draws its first frame):
// `version` 2 or 1 that version only, 0 WebGL 2 and else 1. The version that draws, or 0 when none starts (the reason
// in kavaroo_error(); the software renderer goes on drawing).
EMSCRIPTEN_KEEPALIVE int kavaroo_use_webgl(int version) {
    if (!app) return 0;
    std::string why;
    std::unique_ptr<web::WebGlOutput> output = web::WebGlOutput::create("#screen", version, why);
    if (!output) {
        lastError = why;
        return 0;
    }
    output->onContextChange([] { app->setOutputLost(true); }, [] { app->setOutputLost(false); });
    webgl = output.get();
    app->useOutput(std::move(output));
    return webgl->version();
}

// 1 while WebGL has lost its context (the game stands still until the browser gives it back).
EMSCRIPTEN_KEEPALIVE int kavaroo_output_lost() {
    return app && app->outputLost() ? 1 : 0;
}

// The screen as it is now, RGBA rows from the top, kavaroo_width() x kavaroo_height(): the
// software renderer's picture, or WebGL's frame drawn again and read back from the chip (null
// while its context is lost). Valid until the next call.
EMSCRIPTEN_KEEPALIVE const unsigned char* kavaroo_read_frame() {
    if (!app) return nullptr;
    if (!webgl) return app->pixels();
    const engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view || app->outputLost()) return nullptr;
    readBack = webgl->readBack(*view, [](engine::Canvas& canvas) { app->drawScreen(canvas); });
    return readBack.rgba.empty() ? nullptr : readBack.rgba.data();
}

EMSCRIPTEN_KEEPALIVE const char* kavaroo_error() {
    return lastError.c_str();
}

// 1 when a new frame was drawn, 0 when not, -1 on a failure.
EMSCRIPTEN_KEEPALIVE int kavaroo_tick(double nowMs) {
    if (!app) return -1;
    bool drew = false;
    if (!guarded([&] { drew = app->tick(nowMs); })) return -1;
    return drew ? 1 : 0;
}

// Runs up to `count` frames at once and draws the last; the frames run, or -1 on a failure.
EMSCRIPTEN_KEEPALIVE int kavaroo_step(int count) {
    if (!app) return -1;
    int ran = 0;
    if (!guarded([&] {
            while (ran < count && app->step()) ++ran;
            if (ran > 0) app->draw();
        }))
        return -1;
    return ran;
}

EMSCRIPTEN_KEEPALIVE int kavaroo_resize(int width, int height) {
    return status([&] { app->resize(width, height); });
}

// A pointer event: kind 0 down, 1 move, 2 up, 3 cancel; the browser's pointer id, whether it
// is the mouse, the button that went down; x, y in device pixels of the canvas. 1 when it was
// a touch of the game, 0 when not (another mouse button, a pointer not down), -1 on a failure.
EMSCRIPTEN_KEEPALIVE int kavaroo_pointer(int kind, double pointer, int mouse, int button, float x, float y) {
    if (!app) return 0;
    bool touched = false;
    if (!guarded([&] {
            touched = app->pointer(touchKind(kind), static_cast<long long>(pointer), mouse != 0, button, x, y);
        }))
        return -1;
    return touched ? 1 : 0;
}

// key: a shell::Key number.
EMSCRIPTEN_KEEPALIVE int kavaroo_key(int key, int down, int alt) {
    return status([&] { app->key(static_cast<shell::Key>(key), down != 0, alt != 0); });
}

EMSCRIPTEN_KEEPALIVE int kavaroo_hidden(int hidden) {
    return status([&] { app->setHidden(hidden != 0); });
}

// The page lost the focus: a run pauses.
EMSCRIPTEN_KEEPALIVE int kavaroo_blur() {
    return status([&] { app->loseFocus(); });
}

// 1 while a run plays on screen (the page keeps the screen awake), 0 otherwise.
EMSCRIPTEN_KEEPALIVE int kavaroo_in_run() {
    return app && app->inRun() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int kavaroo_flush() {
    return status([&] { app->flushStorage(); });
}

// A point in design units to the canvas's device pixels: its x (axis 0) or y (axis 1).
EMSCRIPTEN_KEEPALIVE double kavaroo_design_to_canvas(double x, double y, int axis) {
    const engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return 0;
    const engine::Vec2 p = view->designToWindow({static_cast<float>(x), static_cast<float>(y)});
    return axis == 0 ? p.x : p.y;
}

EMSCRIPTEN_KEEPALIVE double kavaroo_frames() {
    return app ? static_cast<double>(app->framesRun()) : 0;
}

EMSCRIPTEN_KEEPALIVE int kavaroo_finished() {
    return app && app->finished() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int kavaroo_paused() {
    return app && app->paused() ? 1 : 0;
}

// The notice showing over the game now (what a share or rate said); empty when none.
EMSCRIPTEN_KEEPALIVE const char* kavaroo_notice() {
    text = app ? services::currentNotice() : "";
    return text.c_str();
}

// What the online boards screen shows, a line a row (empty when it is closed): see
// gpg::onlineBoardsLines().
EMSCRIPTEN_KEEPALIVE const char* kavaroo_board_lines() {
    text.clear();
    for (const std::string& line : gpg::onlineBoardsLines()) text += line + "\n";
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* kavaroo_summary() {
    text = app ? app->summary() : "";
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const unsigned char* kavaroo_pixels() {
    return app ? app->pixels() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int kavaroo_width() {
    return app ? app->width() : 0;
}
EMSCRIPTEN_KEEPALIVE int kavaroo_height() {
    return app ? app->height() : 0;
}

}  // extern "C"

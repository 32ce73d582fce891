// The online boards screen: the leaderboard server's two boards by day, week and all time, in
// the look of the local Play Games screens (the result screen's jungle, its dark board with the
// gold edge, the game's font and close button). It asks its fetch for the board shown; an answer
// is applied on the main thread, and only when it is the answer to the request of the board
// shown now (a late answer for a tab left, or for a screen closed, is dropped).

#include "gpg/online_boards.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "android/log.h"
#include "board_answer.h"
#include "close_click.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/scheduler.h"
#include "engine/sprite.h"
#include "overlay_art.h"
#include "overlay_registry.h"
#include "pixel_font.h"

namespace gpg {
namespace {

using detail::BoardAnswer;
using detail::BoardRow;

constexpr const char* kTag = "PlayGames";
constexpr int kTopCount = 10;
constexpr int kAround = 2;
constexpr float kCloseSize = 64;
// Any tab asks again, the one shown too.
constexpr const char* kTryAgain = "TAP A TAB TO ASK AGAIN";

struct BoardName {
    const char* path;  // in the request
    const char* shown;
};
constexpr BoardName kBoards[] = {{"distance", "DISTANCE"}, {"daily", "DAILY JUNGLE"}};
constexpr BoardName kPeriods[] = {{"day", "TODAY"}, {"week", "THIS WEEK"}, {"all", "ALL TIME"}};
constexpr int kAllTime = 2;

const engine::Color4B kBoard{59, 36, 20, 255}, kGold{224, 179, 73, 255}, kCream{255, 243, 214, 255},
    kYou{96, 64, 30, 255};

// A cursor goes into the query as it came, every byte that is not plainly safe there escaped,
// so that no answer can add keys to the next request or change its path.
std::string queryEscaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string rowText(const BoardRow& row) {
    return std::to_string(row.rank) + ".  " + row.name + "  " + std::to_string(row.miles) + " MILES";
}

struct Screen : services::detail::Overlay, std::enable_shared_from_this<Screen> {
    enum class State { Loading, Failed, Shown };
    static constexpr int kClose = -2;  // a touch's aim: the close button

    mutable std::mutex mutex;
    bool open = false;
    BoardFetch fetch;
    std::function<void(UIStatus)> onClose;
    int board = 0, period = kAllTime;
    std::string cursor;    // of the page shown; empty: the top
    uint64_t request = 0;  // the number of the request whose answer is awaited or shown
    State state = State::Loading;
    BoardAnswer answer;
    engine::Rect visible{0, 0, 1280, 720};  // of the last drawn frame

    // The game's font and art (main thread). Labels of texts no longer shown go after each frame,
    // so paging through a long board keeps no more than a page of them.
    services::detail::OverlayArt art;

    int layer() const override { return services::detail::kLayerPlayGamesScreen; }

    bool coversScreen() const override {
        std::lock_guard<std::mutex> lock(mutex);
        return open;
    }

    // --- Requests and answers

    // Asks for the board shown (callers hold no lock: a fetch may answer at once).
    void load(int newBoard, int newPeriod, std::string pageCursor) {
        BoardFetch ask;
        std::string path;
        uint64_t number;
        {
            std::lock_guard<std::mutex> lock(mutex);
            board = newBoard, period = newPeriod, cursor = std::move(pageCursor);
            number = ++request;
            state = State::Loading;
            answer = {};
            ask = fetch;
            path = std::string("/boards/") + kBoards[board].path + "?period=" + kPeriods[period].path +
                   "&limit=" + std::to_string(kTopCount) + "&around=" + std::to_string(kAround);
            if (!cursor.empty()) path += "&cursor=" + queryEscaped(cursor);
        }
        if (!ask) {
            apply(number, std::nullopt);
            return;
        }
        std::weak_ptr<Screen> weak = weak_from_this();
        ask(path, [weak, number](std::optional<std::string> json) {
            engine::Director::getInstance()->getScheduler()->runOnMainThread([weak, number, json = std::move(json)] {
                if (auto screen = weak.lock()) screen->apply(number, json);
            });
        });
    }

    // Main thread.
    void apply(uint64_t number, const std::optional<std::string>& json) {
        std::optional<BoardAnswer> read = json ? detail::readBoardAnswer(*json) : std::nullopt;
        std::lock_guard<std::mutex> lock(mutex);
        if (!open || number != request) return;
        if (json && !read) __android_log_print(ANDROID_LOG_WARN, kTag, "a board's answer does not read");
        state = read ? State::Shown : State::Failed;
        answer = read ? std::move(*read) : BoardAnswer{};
    }

    // --- What shows

    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        if (!open) return out;
        out.push_back(std::string(kBoards[board].shown) + "  " + kPeriods[period].shown);
        if (state == State::Loading) {
            out.push_back("LOADING");
        } else if (state == State::Failed) {
            out.push_back("THE BOARD DOES NOT ANSWER");
            out.push_back(kTryAgain);
        } else {
            if (answer.entries.empty()) out.push_back("NO RUN ON THIS BOARD YET");
            for (size_t i = 0; i < answer.entries.size() && i < kTopCount; ++i)
                out.push_back(rowText(answer.entries[i]));
            for (const std::string& line : youLines()) out.push_back(line);
        }
        return out;
    }

    // The right column: the caller's rank and the entries around it.
    std::vector<std::string> youLines() const {
        std::vector<std::string> out;
        if (!answer.you) return out;  // the server did not know the caller
        if (!*answer.you) {
            out.push_back("YOU ARE NOT ON THIS BOARD YET");
            return out;
        }
        out.push_back("YOUR RANK: " + std::to_string((*answer.you)->rank));
        for (const BoardRow& row : aroundRows()) out.push_back(rowText(row) + (isYou(row) ? "  YOU" : ""));
        return out;
    }

    // The caller with at most kAround on each side (an answer with more is cut around them).
    std::vector<BoardRow> aroundRows() const {
        const std::vector<BoardRow>& all = answer.around;
        auto at = std::find_if(all.begin(), all.end(), [this](const BoardRow& r) { return isYou(r); });
        if (at == all.end()) return (*answer.you) ? std::vector<BoardRow>{**answer.you} : std::vector<BoardRow>{};
        auto from = at - std::min<long>(kAround, at - all.begin());
        auto to = at + 1 + std::min<long>(kAround, all.end() - at - 1);
        return {from, to};
    }

    bool isYou(const BoardRow& row) const {
        if (!answer.you || !*answer.you) return false;
        const BoardRow& you = **answer.you;
        return row.rank == you.rank && row.player == you.player;
    }

    // --- Layout, on the visible area

    static engine::Rect panelOf(const engine::Rect& v) { return {v.getMidX() - 520, v.getMidY() - 320, 1040, 640}; }
    static engine::Rect closeBox(const engine::Rect& v) {
        return {v.getMaxX() - 24 - kCloseSize, v.getMaxY() - 24 - kCloseSize, kCloseSize, kCloseSize};
    }
    static engine::Rect boardTab(const engine::Rect& v, int i) {
        const engine::Rect p = panelOf(v);
        return {p.getMidX() - 330 + 340 * static_cast<float>(i), p.getMaxY() - 76, 320, 56};
    }
    static engine::Rect periodTab(const engine::Rect& v, int i) {
        const engine::Rect p = panelOf(v);
        return {p.getMidX() - 345 + 240 * static_cast<float>(i), p.getMaxY() - 138, 210, 46};
    }
    static engine::Rect nextBox(const engine::Rect& v) {
        const engine::Rect p = panelOf(v);
        return {p.getMinX() + 40 + 460 - 150, p.getMinY() + 16, 150, 42};
    }
    // Row i of a column (0: the top), left or right half of the panel.
    static engine::Rect rowBox(const engine::Rect& v, bool right, int i) {
        const engine::Rect p = panelOf(v);
        return {right ? p.getMidX() + 20 : p.getMinX() + 40, p.getMaxY() - 228 - 38 * static_cast<float>(i), 460, 36};
    }
    bool nextShows() const { return state == State::Shown && !answer.next.empty(); }

    // Callers hold the lock.
    std::optional<engine::Rect> control(std::string_view label) const {
        if (!open) return std::nullopt;
        for (int i = 0; i < 2; ++i)
            if (label == kBoards[i].shown) return boardTab(visible, i);
        for (int i = 0; i < 3; ++i)
            if (label == kPeriods[i].shown) return periodTab(visible, i);
        if (label == "NEXT" && nextShows()) return nextBox(visible);
        if (label == "CLOSE") return closeBox(visible);
        return std::nullopt;
    }

    // --- Drawing (main thread)

    engine::Node* label(const std::string& text, int size) { return art.label(text, size); }
    engine::Node* picture(const std::string& file) { return art.picture(file); }

    // `text` at `at` (anchor x: 0 its left end, 0.5 its middle, 1 its right end), scaled down to
    // `maxWidth` where it is wider; the overlays' pixel font stands in without the game's font.
    void text(engine::Canvas& canvas, const std::string& s, int size, engine::Color4B colour, engine::Vec2 at,
              float anchorX, float maxWidth) {
        using namespace services::detail;
        if (s.empty()) return;
        if (engine::Node* n = label(s, size)) {
            if (auto* l = dynamic_cast<engine::Label*>(n)) l->setTextColor(colour);
            const float width = n->getContentSize().width;
            n->setScale(width > maxWidth ? maxWidth / width : 1.0f);
            n->setAnchorPoint({anchorX, 0.5f});
            n->setPosition(at.x, at.y);
            n->visit(canvas, engine::Affine{});
            return;
        }
        const float pixel = std::min(static_cast<float>(size) / 8, maxWidth / textWidth(s, 1));
        const float width = textWidth(s, pixel);
        drawText(canvas, s, {at.x - anchorX * width, at.y - kGlyphHeight * pixel / 2}, pixel, colour);
    }

    void button(engine::Canvas& canvas, const engine::Rect& box, const std::string& s, bool chosen, int size) {
        using namespace services::detail;
        fillRect(canvas, box, chosen ? kGold : kBoard);
        strokeRect(canvas, box, 3, kGold);
        text(canvas, s, size, chosen ? kBoard : kCream, {box.getMidX(), box.getMidY()}, 0.5f, box.size.width - 20);
    }

    void row(engine::Canvas& canvas, const engine::Rect& box, const BoardRow& r, bool you) {
        using namespace services::detail;
        if (you) {
            fillRect(canvas, box, kYou);
            strokeRect(canvas, box, 2, kGold);
        }
        const float y = box.getMidY();
        const engine::Color4B colour = you ? kGold : kCream;
        text(canvas, std::to_string(r.rank) + ".", 24, colour, {box.getMinX() + 84, y}, 1.0f, 80);
        text(canvas, r.name, 24, colour, {box.getMinX() + 96, y}, 0.0f, 200);
        text(canvas, std::to_string(r.miles) + " MILES", 24, colour, {box.getMaxX() - 8, y}, 1.0f, 140);
    }

    void draw(engine::Canvas& canvas, const engine::Rect& v) override {
        using namespace services::detail;
        std::lock_guard<std::mutex> lock(mutex);
        visible = v;
        if (!open) return;
        art.beginFrame();
        fillRect(canvas, v, {40, 60, 40, 255});
        if (engine::Node* backdrop = picture("resultbg.png")) {
            backdrop->setPosition(v.getMidX(), v.getMidY());
            backdrop->setScale(std::max(v.size.width / 1280, v.size.height / 720));
            backdrop->visit(canvas, engine::Affine{});
        }
        const engine::Rect panel = panelOf(v);
        fillRect(canvas, panel, kBoard);
        strokeRect(canvas, panel, 6, kGold);
        for (int i = 0; i < 2; ++i) button(canvas, boardTab(v, i), kBoards[i].shown, i == board, 32);
        for (int i = 0; i < 3; ++i) button(canvas, periodTab(v, i), kPeriods[i].shown, i == period, 26);

        const engine::Vec2 middle{panel.getMidX(), panel.getMidY() - 80};
        if (state == State::Loading) {
            text(canvas, "LOADING", 40, kGold, middle, 0.5f, 900);
        } else if (state == State::Failed) {
            text(canvas, "THE BOARD DOES NOT ANSWER", 40, kGold, middle, 0.5f, 900);
            text(canvas, kTryAgain, 28, kCream, {middle.x, middle.y - 60}, 0.5f, 900);
        } else {
            drawAnswer(canvas, v);
        }

        const engine::Rect c = closeBox(v);
        if (engine::Node* cross = picture("cross_button.png")) {
            cross->setPosition(c.getMidX(), c.getMidY());
            cross->visit(canvas, engine::Affine{});
        } else {
            fillRect(canvas, c, {200, 60, 60, 255});
            drawTextCentred(canvas, "X", {c.getMidX(), c.getMidY()}, 7, kCream);
        }
        art.dropLabelsNotUsedThisFrame();
    }

    void drawAnswer(engine::Canvas& canvas, const engine::Rect& v) {
        const engine::Rect heading = rowBox(v, false, -1);
        text(canvas, cursor.empty() ? "TOP TEN" : "FURTHER DOWN", 28, kGold, {heading.getMinX() + 8, heading.getMidY()},
             0.0f, 440);
        if (answer.entries.empty())
            text(canvas, "NO RUN ON THIS BOARD YET", 28, kCream, {heading.getMinX() + 8, rowBox(v, false, 0).getMidY()},
                 0.0f, 440);
        for (int i = 0; i < static_cast<int>(answer.entries.size()) && i < kTopCount; ++i)
            row(canvas, rowBox(v, false, i), answer.entries[i], isYou(answer.entries[i]));
        if (nextShows()) button(canvas, nextBox(v), "NEXT", false, 26);

        const engine::Rect right = rowBox(v, true, -1);
        if (answer.you && !*answer.you) {
            text(canvas, "YOU ARE NOT ON THIS BOARD YET", 28, kGold, {right.getMinX() + 8, right.getMidY()}, 0.0f, 440);
        } else if (answer.you) {
            text(canvas, "YOUR RANK: " + std::to_string((*answer.you)->rank), 28, kGold,
                 {right.getMinX() + 8, right.getMidY()}, 0.0f, 440);
            const std::vector<BoardRow> rows = aroundRows();
            for (int i = 0; i < static_cast<int>(rows.size()); ++i)
                row(canvas, rowBox(v, true, i), rows[i], isYou(rows[i]));
        }
    }

    // --- Touches and keys (main thread)

    bool touch(engine::Vec2 point, const engine::Rect& v) override {
        int newBoard = -1, newPeriod = -1;
        std::string pageCursor;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!open) return false;
            if (closeBox(v).containsPoint(point)) {
                newBoard = kClose;
            } else if (nextShows() && nextBox(v).containsPoint(point)) {
                newBoard = board, newPeriod = period, pageCursor = answer.next;
            }
            for (int i = 0; i < 2; ++i)
                if (boardTab(v, i).containsPoint(point)) newBoard = i, newPeriod = period;
            for (int i = 0; i < 3; ++i)
                if (periodTab(v, i).containsPoint(point)) newBoard = board, newPeriod = i;
        }
        if (newBoard == kClose) {
            if (close()) detail::playCloseClick();
        } else if (newBoard >= 0) {
            detail::playCloseClick();
            load(newBoard, newPeriod, std::move(pageCursor));
        }
        return true;  // anywhere on the screen: the game below gets none of it
    }

    bool back() override { return close(); }

    bool close() {
        std::function<void(UIStatus)> done;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!open) return false;
            open = false;
            ++request;  // whatever is still on its way is for a screen gone
            fetch = nullptr;
            done = std::move(onClose);
            onClose = nullptr;
            art.dropLabels();
        }
        if (done) done(UIStatus::VALID);
        return true;
    }

    void show(BoardFetch newFetch, std::function<void(UIStatus)> done) {
        std::function<void(UIStatus)> replaced;
        {
            std::lock_guard<std::mutex> lock(mutex);
            replaced = std::move(onClose);
            onClose = std::move(done);
            fetch = std::move(newFetch);
            open = true;
        }
        if (replaced) replaced(UIStatus::ERROR_CANCELED);
        load(0, kAllTime, {});
    }
};

// NOTE: never destroyed, so an answer or a draw during exit still finds it.
std::shared_ptr<Screen>& screen() {
    static auto* s = new std::shared_ptr<Screen>([] {
        auto made = std::make_shared<Screen>();
        services::detail::addOverlay(made);
        return made;
    }());
    return *s;
}

}  // namespace

void showOnlineBoards(BoardFetch fetch, std::function<void(UIStatus)> done) {
    screen()->show(std::move(fetch), std::move(done));
}

std::vector<std::string> onlineBoardsLines() {
    std::lock_guard<std::mutex> lock(screen()->mutex);
    return screen()->lines();
}

std::optional<engine::Rect> onlineBoardsControl(std::string_view label) {
    std::lock_guard<std::mutex> lock(screen()->mutex);
    return screen()->control(label);
}

}  // namespace gpg

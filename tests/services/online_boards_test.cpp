// The online boards screen over a fake fetch that keeps each request and answers when the test
// says: what it lists, what each control asks the server, how it takes failures and answers
// that do not read, late answers, closing, and its layout on every screen shape.

#include "gpg/online_boards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/director.h"
#include "gpg/backend.h"
#include "recording_canvas.h"
#include "services/overlays.h"

using services::test::RecordingCanvas;

namespace {

using Answer = std::function<void(std::optional<std::string>)>;

// Keeps the callbacks instead of calling them, so a test can answer late, out of order or not at
// all. Both lists grow together: pending.at(i) answers requests[i], and back() answers the newest
// request. The returned function holds this, so the FakeServer must outlive the screen that uses
// it.
struct FakeServer {
    std::vector<std::string> requests;
    std::vector<Answer> pending;  // by request, answered or not
    gpg::BoardFetch fetch() {
        return [this](const std::string& request, Answer done) {
            requests.push_back(request);
            pending.push_back(std::move(done));
        };
    }
};

const char* kBoard = R"({"board": "distance", "period": "all", "entries": [
    {"rank": 1, "player": "a1b2c3d4e5", "name": "Joey", "distance": 912, "run": "r1", "reached_at": 5},
    {"rank": 2, "player": "ffee0011", "name": "", "distance": 640, "run": "r2", "reached_at": 6},
    {"rank": 3, "player": "77", "name": "a name far too long for a row", "distance": 1000000000000, "run": "r3"},
    {"rank": 4, "name": "\u00e9t\u00e9 \n<b>", "distance": 0}],
  "next": "640:6:r2/+&x=1",
  "you": {"rank": 57, "player": "me", "name": "Skippy", "distance": 120},
  "around": [{"rank": 54, "player": "p54", "name": "Roo.54", "distance": 131},
             {"rank": 55, "player": "p55", "name": "Roo_55", "distance": 125},
             {"rank": 56, "player": "p56", "name": "Roo-56", "distance": 122},
             {"rank": 57, "player": "me", "name": "Skippy", "distance": 120},
             {"rank": 58, "player": "p58", "name": "Roo 58", "distance": 99}]})";

// Runs the screen with no server and no window. A test opens it, taps controls by their label,
// answers through the FakeServer, runs a frame and reads the lines back. The screen, the click and
// the director outlive a single test, so TearDown puts each of them back.
class OnlineBoardsTest : public ::testing::Test {
protected:
    // The game's font and art, as the game draws the screen.
    void SetUp() override {
        engine::Director::getInstance()->reset();
        assetsWere = engine::Assets::root();
        engine::Assets::setRoot(KAVAROO_ASSETS_DIR);
    }
    void TearDown() override {
        engine::Assets::setRoot(assetsWere);
        // Closing reports to the callback given to open(), which writes to closed. That is still
        // possible here, as the fixture's members live until TearDown is over.
        services::handleServiceOverlayKey(6);  // no screen left open for the next test
        // Tests set a click that counts in a local variable by reference. It must be dropped here,
        // or a button pressed in a later test would write to a variable that is gone.
        gpg::setCloseClick({});
        engine::Director::getInstance()->reset();
    }
    // Answers are applied in a frame's main-thread step.
    static void frame() { engine::Director::getInstance()->mainLoop(); }
    static void tap(const char* control) {
        std::optional<engine::Rect> box = gpg::onlineBoardsControl(control);
        // Keeps a missing control from being dereferenced below. A failed ASSERT leaves only
        // tap(), so the calling test runs on after it.
        ASSERT_TRUE(box) << control;
        EXPECT_TRUE(services::handleServiceOverlayTouch({box->getMidX(), box->getMidY()})) << control;
    }
    // Opening sends a request at once, so each call adds one entry to the server's lists, just as
    // each tap on a tab does. Tests count on this when they pick an answer by its index.
    void open() {
        gpg::showOnlineBoards(server.fetch(), [this](gpg::UIStatus s) { closed.push_back(s); });
    }
    FakeServer server;
    std::vector<gpg::UIStatus> closed;
    std::string assetsWere;
};

TEST_F(OnlineBoardsTest, ListsTheTopAndTheCallerAmongTheirNeighbours) {
    open();
    EXPECT_EQ(gpg::onlineBoardsLines(), (std::vector<std::string>{"DISTANCE  ALL TIME", "LOADING"}));
    server.pending.at(0)(kBoard);
    EXPECT_EQ(gpg::onlineBoardsLines()[1], "LOADING") << "applied on the main thread's step, not at once";
    frame();
    // How the rows come about: an empty name becomes PLAYER and the first four characters of the
    // id, ffee0011 giving FFEE. The long name keeps 14 characters and gains two dots. The accented
    // name comes down to T B. Of the neighbours, 55 to 58 lie within two places of rank 57 and are
    // listed; 54 is three away and is left out.
    EXPECT_EQ(gpg::onlineBoardsLines(), (std::vector<std::string>{
                                            "DISTANCE  ALL TIME",
                                            "1.  JOEY  912 MILES",
                                            "2.  PLAYER FFEE  640 MILES",
                                            "3.  A NAME FAR TOO..  1000000000000 MILES",
                                            "4.  T B  0 MILES",
                                            "YOUR RANK: 57",
                                            "55.  ROO_55  125 MILES",
                                            "56.  ROO-56  122 MILES",
                                            "57.  SKIPPY  120 MILES  YOU",
                                            "58.  ROO 58  99 MILES",
                                        }));
    // The control exists because the answer carried a cursor; the null one further down takes it
    // away.
    EXPECT_TRUE(gpg::onlineBoardsControl("NEXT"));

    // A player the server does not know of sees the board alone; one without a run is told so.
    tap("TODAY");
    // Index 1 is the request made by the tap on TODAY. Here "you" is present but null, which gives
    // the line about not being on the board. An answer with no "you" key at all gives no such
    // line.
    server.pending.at(1)(R"({"entries": [], "next": null, "you": null})");
    frame();
    EXPECT_EQ(gpg::onlineBoardsLines(), (std::vector<std::string>{"DISTANCE  TODAY", "NO RUN ON THIS BOARD YET",
                                                                  "YOU ARE NOT ON THIS BOARD YET"}));
    EXPECT_FALSE(gpg::onlineBoardsControl("NEXT"));
}

// Every control asks for its own board, and only its own.
TEST_F(OnlineBoardsTest, EachControlAsksForItsBoardAndPeriod) {
    int clicks = 0;
    gpg::setCloseClick([&clicks] { ++clicks; });
    open();
    server.pending.at(0)(kBoard);
    frame();
    struct Case {
        const char* control;
        const char* request;
    };
    // The order matters, since each tap changes only its own half of the choice and keeps the
    // other. TODAY asks for daily because DAILY JUNGLE came before it, and DISTANCE asks for the
    // week because THIS WEEK did. NEXT goes first, while the cursor of the first answer is there;
    // the tabs after it send no cursor. In that cursor ":" becomes %3A, "/" %2F, "+" %2B, "&" %26
    // and "=" %3D; a bare "&" would start a parameter of its own.
    const Case cases[] = {
        {"NEXT", "/boards/distance?period=all&limit=10&around=2&cursor=640%3A6%3Ar2%2F%2B%26x%3D1"},
        {"DAILY JUNGLE", "/boards/daily?period=all&limit=10&around=2"},
        {"TODAY", "/boards/daily?period=day&limit=10&around=2"},
        {"THIS WEEK", "/boards/daily?period=week&limit=10&around=2"},
        {"DISTANCE", "/boards/distance?period=week&limit=10&around=2"},
        {"ALL TIME", "/boards/distance?period=all&limit=10&around=2"},
    };
    // Starts with the request that open() sends. The whole list is compared after each tap, so a
    // second request from one tap would show as well as a wrong one.
    std::vector<std::string> expected{"/boards/distance?period=all&limit=10&around=2"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        tap(c.control);
        expected.push_back(c.request);
        EXPECT_EQ(server.requests, expected);
        server.pending.back()(kBoard);
        frame();
    }
    EXPECT_EQ(clicks, static_cast<int>(std::size(cases))) << "each button clicks";
    // Anywhere else on the screen is the screen's: taken, asking nothing.
    EXPECT_TRUE(services::handleServiceOverlayTouch({640, 300}));
    // Both touches are taken, so the game beneath gets neither, yet the counts stay at seven
    // requests and six clicks.
    EXPECT_TRUE(services::handleServiceOverlayTouch({5, 5}));
    EXPECT_EQ(server.requests.size(), expected.size());
    EXPECT_EQ(clicks, static_cast<int>(std::size(cases)));
}

TEST_F(OnlineBoardsTest, AnAnswerThatDoesNotReadSaysTheBoardDoesNotAnswer) {
    const std::string entry = R"({"rank": 1, "player": "p", "name": "N", "distance": 5})";
    const std::string swap = "@";
    auto with = [&](std::string text) {
        // Puts the good entry in place of each @, as many times as it occurs. The loop ends
        // because the entry itself contains no @.
        for (size_t at; (at = text.find(swap)) != std::string::npos;) text.replace(at, swap.size(), entry);
        return text;
    };
    struct Case {
        const char* name;
        std::optional<std::string> body;
    };
    // Bodies built by with() hold a good entry, so the one thing wrong in them has to be what is
    // refused, even when the rows could be shown. The numbers fail in different ways:
    // 18446744073709551615 is 2^64 - 1, a whole number but too large for a distance, while 1e400
    // is past the largest double, about 1.8e308. The last body is sound JSON and can be refused
    // only for its length.
    const Case cases[] = {
        {"no answer", std::nullopt},
        {"not JSON", std::string("<html>502</html>")},
        {"cut short", std::string(R"({"entries": [{"rank": 1, "dist)")},
        {"not an object", std::string("[]")},
        {"no entries", std::string(R"({"board": "distance"})")},
        {"entries not a list", std::string(R"({"entries": {}})")},
        {"an entry not an object", std::string(R"({"entries": [7]})")},
        {"a rank in text", std::string(R"({"entries": [{"rank": "1", "distance": 5}]})")},
        {"a rank of zero", std::string(R"({"entries": [{"rank": 0, "distance": 5}]})")},
        {"no distance", std::string(R"({"entries": [{"rank": 1, "name": "N"}]})")},
        {"a negative distance", std::string(R"({"entries": [{"rank": 1, "distance": -5}]})")},
        {"a fraction of a mile", std::string(R"({"entries": [{"rank": 1, "distance": 2.5}]})")},
        {"a huge distance", std::string(R"({"entries": [{"rank": 1, "distance": 18446744073709551615}]})")},
        {"a distance beyond any number", std::string(R"({"entries": [{"rank": 1, "distance": 1e400}]})")},
        {"a name that is a number", std::string(R"({"entries": [{"rank": 1, "name": 3, "distance": 5}]})")},
        {"a cursor that is a number", with(R"({"entries": [@], "next": 4})")},
        {"a cursor far too long", with(R"({"entries": [@], "next": ")" + std::string(600, 'c') + "\"}")},
        {"a caller that is text", with(R"({"entries": [@], "you": "me"})")},
        {"neighbours not a list", with(R"({"entries": [@], "you": @, "around": 1})")},
        {"a body far larger than a board", with(R"({"entries": [@], "pad": ")" + std::string(300000, ' ') + "\"}")},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tab is already the chosen one, and tapping it asks again all the same. Each case
        // therefore has a fresh request, whose answer is pending.back(); the one from open() is
        // never answered.
        tap("ALL TIME");
        server.pending.back()(c.body);
        frame();
        EXPECT_EQ(gpg::onlineBoardsLines(), (std::vector<std::string>{"DISTANCE  ALL TIME", "THE BOARD DOES NOT ANSWER",
                                                                      "TAP A TAB TO ASK AGAIN"}));
        EXPECT_FALSE(gpg::onlineBoardsControl("NEXT"));
    }
    // The same shapes, right, read.
    tap("ALL TIME");
    // Unknown keys, even nested ones, do not spoil an answer. Since "you" is absent rather than
    // null, the board is listed with no line about the caller.
    server.pending.back()(with(R"({"entries": [@], "next": null, "extra": [1, {"x": null}]})"));
    frame();
    EXPECT_EQ(gpg::onlineBoardsLines(), (std::vector<std::string>{"DISTANCE  ALL TIME", "1.  N  5 MILES"}));
}

// Answers come when they come: only the one of the board shown now is applied.
TEST_F(OnlineBoardsTest, ALateAnswerForAnotherBoardOrAClosedScreenIsDropped) {
    // The answers are numbered by request: 0 is the first opening, 1 DAILY JUNGLE, 2 TODAY and 3
    // the second opening.
    open();
    tap("DAILY JUNGLE");
    server.pending.at(0)(kBoard);  // the distance board, left before it answered
    frame();
    EXPECT_EQ(gpg::onlineBoardsLines(), (std::vector<std::string>{"DAILY JUNGLE  ALL TIME", "LOADING"}));
    server.pending.at(1)(R"({"entries": [{"rank": 1, "name": "Daily", "distance": 77}]})");
    frame();
    EXPECT_EQ(gpg::onlineBoardsLines(), (std::vector<std::string>{"DAILY JUNGLE  ALL TIME", "1.  DAILY  77 MILES"}));

    // Asked again and closed before the answer; opened again, the old answer does not land.
    tap("TODAY");
    EXPECT_TRUE(services::handleServiceOverlayKey(6));
    open();
    // This callback belongs to the closed screen. The new one must go on LOADING, and it starts
    // again at DISTANCE and ALL TIME, not at the tab left behind.
    server.pending.at(2)(kBoard);
    frame();
    EXPECT_EQ(gpg::onlineBoardsLines(), (std::vector<std::string>{"DISTANCE  ALL TIME", "LOADING"}));
    // The new screen's own answer still lands, so dropping the old one did not stop it from
    // listening.
    server.pending.at(3)(std::nullopt);
    frame();
    EXPECT_EQ(gpg::onlineBoardsLines()[1], "THE BOARD DOES NOT ANSWER");
}

TEST_F(OnlineBoardsTest, ClosesByItsButtonWithAClickAndByTheBackKeyWithout) {
    int clicks = 0;
    gpg::setCloseClick([&clicks] { ++clicks; });
    for (bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "button" : "back key");
        clicks = 0;
        closed.clear();
        open();
        EXPECT_TRUE(services::serviceOverlayCoversScreen());
        EXPECT_FALSE(services::handleServiceOverlayKey(59)) << "only the back key";
        if (byButton)
            tap("CLOSE");
        else
            EXPECT_TRUE(services::handleServiceOverlayKey(6));
        // The whole list is compared, so the callback must have come exactly once; closed is
        // emptied at the start of each pass for this.
        EXPECT_EQ(closed, std::vector<gpg::UIStatus>{gpg::UIStatus::VALID});
        EXPECT_EQ(clicks, byButton ? 1 : 0);
        EXPECT_FALSE(services::serviceOverlayCoversScreen());
        EXPECT_TRUE(gpg::onlineBoardsLines().empty());
        EXPECT_FALSE(services::handleServiceOverlayTouch({640, 360})) << "the game's again";
        // With the screen gone the back key is not taken a second time and is left to the game.
        EXPECT_FALSE(services::handleServiceOverlayKey(6));
    }
    // Opened over itself, the first caller hears it was replaced.
    open();
    std::vector<gpg::UIStatus> second;
    gpg::showOnlineBoards(server.fetch(), [&](gpg::UIStatus s) { second.push_back(s); });
    EXPECT_EQ(closed.back(), gpg::UIStatus::ERROR_CANCELED);
    // The screen must be closed before the test ends: its callback writes to the local list
    // second, which would be gone by the time TearDown sends the same key.
    EXPECT_TRUE(services::handleServiceOverlayKey(6));
    EXPECT_EQ(second, std::vector<gpg::UIStatus>{gpg::UIStatus::VALID});
}

// On every shape of screen the controls show whole and the longest rows stay on the board.
TEST_F(OnlineBoardsTest, FitsEveryScreenShape) {
    struct Shape {
        float width, height;
    };
    // The first has the design's own 16:9 shape, the second is taller for its width, and the last
    // two are wider.
    const Shape shapes[] = {{1280, 720}, {1024, 768}, {915, 412}, {2400, 1080}};
    open();
    server.pending.at(0)(kBoard);
    frame();
    for (const Shape& s : shapes) {
        SCOPED_TRACE(std::to_string(static_cast<int>(s.width)) + "x" + std::to_string(static_cast<int>(s.height)));
        // The whole design area shows; a wider or a taller screen shows more around it.
        const float w = std::max(1280.0f, 720 * s.width / s.height), h = std::max(720.0f, 1280 * s.height / s.width);
        // For 1024x768, w is max(1280, 960) = 1280 and h is max(720, 960) = 960, so the area
        // starts at (0, -120). For 2400x1080, w is 1600 and h stays 720, and it starts at (-160,
        // 0).
        const engine::Rect visible{640 - w / 2, 360 - h / 2, w, h};
        RecordingCanvas canvas(visible);
        services::drawServiceOverlays(canvas);
        const engine::Rect drawn = canvas.bounds();  // the backdrop covers the screen, its overflow cut off
        EXPECT_TRUE(drawn.containsPoint(visible.origin) && drawn.containsPoint({visible.getMaxX(), visible.getMaxY()}));
        // The area is always centred on (640, 360), so the board is the same for each shape: x
        // from 120 to 1160 and y from 40 to 680. The size is written out here and has to match
        // what the screen draws, or the search for the board below finds nothing.
        const engine::Rect panel{visible.getMidX() - 520, visible.getMidY() - 320, 1040, 640};
        const engine::Rect close = *gpg::onlineBoardsControl("CLOSE");
        for (const char* control : {"DISTANCE", "DAILY JUNGLE", "TODAY", "THIS WEEK", "ALL TIME", "NEXT"}) {
            const engine::Rect box = *gpg::onlineBoardsControl(control);
            EXPECT_TRUE(panel.containsPoint(box.origin) && panel.containsPoint({box.getMaxX(), box.getMaxY()}))
                << control;
            EXPECT_FALSE(box.intersectsRect(close)) << control;
        }
        // The close button is held to the visible area, not to the board, as it may stand over the
        // board's edge.
        EXPECT_TRUE(visible.containsPoint(close.origin) && visible.containsPoint({close.getMaxX(), close.getMaxY()}));
        // Past the backdrop and the board itself, everything drawn but the close button lies on
        // the board: no name or number runs over its edge.
        auto within = [](const engine::Rect& r, engine::Vec2 p) {
            // Allows half a unit for rounding in the corner positions.
            return p.x >= r.getMinX() - 0.5f && p.x <= r.getMaxX() + 0.5f && p.y >= r.getMinY() - 0.5f &&
                   p.y <= r.getMaxY() + 0.5f;
        };
        const std::vector<engine::Quad>& quads = canvas.quads();
        // The board is the first quad that lies inside the panel and spans its full width. Three
        // corners of a rectangle are enough for that, as they touch both its left and right sides.
        // What was drawn earlier, the backdrop included, comes before it and is skipped by the
        // loops below.
        auto board = std::find_if(quads.begin(), quads.end(), [&](const engine::Quad& q) {
            return std::all_of(std::begin(q.pos), std::end(q.pos), [&](engine::Vec2 p) { return within(panel, p); }) &&
                   std::minmax({q.pos[0].x, q.pos[1].x, q.pos[2].x}) == std::pair(panel.getMinX(), panel.getMaxX());
        });
        ASSERT_NE(board, quads.end());
        // The cross's picture is a little larger than the box that takes its taps.
        const engine::Rect cross{close.getMinX() - 8, close.getMinY() - 8, close.size.width + 16,
                                 close.size.height + 16};
        for (auto q = board; q != quads.end(); ++q) {
            for (const engine::Vec2& p : q->pos)
                ASSERT_TRUE(within(panel, p) || within(cross, p)) << "a quad at " << p.x << "," << p.y;
        }
        // Each text is a picture of its own; no two run into each other (a long name into its
        // miles, a row into the next).
        std::vector<engine::Rect> texts;
        for (auto q = board; q != quads.end(); ++q) {
            // The canvas keeps its textured flags in the same order as the quads, so the distance
            // from the first quad is the index to ask for. Plain fills are passed over.
            if (!canvas.textured(static_cast<size_t>(q - quads.begin()))) continue;
            auto [left, right] = std::minmax({q->pos[0].x, q->pos[1].x, q->pos[2].x, q->pos[3].x});
            auto [bottom, top] = std::minmax({q->pos[0].y, q->pos[1].y, q->pos[2].y, q->pos[3].y});
            texts.push_back({left, bottom, right - left, top - bottom});
        }
        // With no texts the loops below would compare nothing and pass, so this makes sure the
        // rows were really drawn.
        EXPECT_GT(texts.size(), 30u);
        for (size_t i = 0; i < texts.size(); ++i) {
            for (size_t j = i + 1; j < texts.size(); ++j) {
                const engine::Rect &a = texts[i], &b = texts[j];
                // The length shared on each axis, negative when the two are apart: x from 100 to
                // 200 against 190 to 300 shares 200 - 190 = 10. Texts meet only if they share more
                // than one unit on both axes, so neighbours on one row or in one column do not
                // count.
                const float across = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
                const float up = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
                EXPECT_FALSE(across > 1 && up > 1) << "texts " << i << " and " << j << " meet at " << a.getMinX() << ","
                                                   << a.getMinY() << " and " << b.getMinX() << "," << b.getMinY();
            }
        }
    }
}

}  // namespace

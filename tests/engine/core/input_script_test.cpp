/*
 * Feeds short scripts to parseInputScript and checks the events that come back, then the lines it
 * must refuse. Good events are also written with formatInputLine and parsed again, which holds the
 * two functions to one text format. Refusals are checked through the InputScriptError they throw.
 */
#include "engine/input_script.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(InputScriptTest, ParsesEveryEventKindSortedByFrame) {
    auto events = parseInputScript(
        "# a tap and a pedal\n"
        "3 down 0 1100 68   # inside the pedal\n"
        "\n"
        "1 key 6\n"
        "3 move 0 1300.5 -2\n"
        "4 up 0 1300 2\n"
        "5 cancel 1 10 10\n",
        "script.txt");
    // Seven lines give five events: the comment line and the blank one yield none. The key of
    // frame 1 is written after the press of frame 3 but comes first.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].frame, 1u);
    EXPECT_EQ(events[0].event.kind, InputEvent::Kind::Key);
    EXPECT_EQ(events[0].event.keyCode, 6);
    EXPECT_EQ(events[1].event.kind, InputEvent::Kind::Down);
    EXPECT_EQ(events[2].event.kind, InputEvent::Kind::Move);  // same frame keeps its order
    EXPECT_FLOAT_EQ(events[2].event.position.x, 1300.5f);
    EXPECT_FLOAT_EQ(events[2].event.position.y, -2);
    EXPECT_EQ(events[4].event.kind, InputEvent::Kind::Cancel);
    EXPECT_EQ(events[4].event.id, 1);
    for (const auto& e : events) {
        auto again = parseInputScript(formatInputLine(e), "round trip");
        // Stops the test before again[0] is read from an empty result.
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(formatInputLine(again[0]), formatInputLine(e));
    }
}

TEST(InputScriptTest, MalformedLinesNameTheLine) {
    struct Case {
        const char* text;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"1 down 0 5 5\nx down 0 5 5\n", 2, "frame"},
        {"0 down 0 5 5\n", 1, "frame"},
        {"1 jump 0 5 5\n", 1, "unknown event"},
        {"1 down 0 5\n", 1, "touch id, x and y"},
        {"1 down 0 5 y\n", 1, "bad y"},
        {"\n\n1 key\n", 3, "key code"},
        {"1 key 6 7\n", 1, "key code"},
        {"1 move -1 5 5\n", 1, "touch id"},
        {"1 up 0 nan 5\n", 1, "bad x"},
        {"7\n", 1, "missing event"},
    };
    for (const Case& c : cases) {
        try {
            parseInputScript(c.text, "bad.txt");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const InputScriptError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text;
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("bad.txt:" + std::to_string(c.line)), std::string::npos) << e.what();
        }
    }
}

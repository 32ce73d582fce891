// The readers of what clients send: each good form read right, each bad one refused with its
// code, never a crash or a silent guess.

#include "request_parsers.h"

#include <gtest/gtest.h>

namespace {

using namespace server;

// Turns a refusal into a code the tests can compare. Only ApiError is caught: any other exception
// leaves the reader and fails the test, so a reader that throws something else cannot pass as
// having refused properly.
std::string codeOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const ApiError& e) {
        return e.code();
    }
    return "";
}

TEST(RequestParsers, QueryStrings) {
    QueryMap q = parseQuery("period=day&day=2027-01-05&name=a%20b+c&empty=&flag");
    EXPECT_EQ(q.at("period"), "day");
    // Both spellings of a space are decoded: "a%20b+c" becomes "a b c".
    EXPECT_EQ(q.at("name"), "a b c");
    EXPECT_EQ(q.at("empty"), "");
    // A name without "=" still counts as present; at() would throw if it had been dropped.
    EXPECT_EQ(q.at("flag"), "");
    EXPECT_TRUE(parseQuery("").empty());
    // Cut-off escapes, escapes with a non-hex digit in either place, and a name given twice, which
    // is refused rather than letting one value win.
    for (const char* bad : {"a=%", "a=%4", "a=%zz", "a=1&a=2", "a=%g1"}) {
        EXPECT_EQ(codeOf([&] { parseQuery(bad); }), "bad_query") << bad;
    }
    EXPECT_EQ(codeOf([] { parseQuery("x=" + std::string(300, 'y')); }), "bad_query");
    std::string many;
    // Seventeen different names, k0 to k16, so the refusal cannot come from a repeated one.
    for (int i = 0; i < 17; ++i) many += "k" + std::to_string(i) + "=1&";
    EXPECT_EQ(codeOf([&] { parseQuery(many); }), "bad_query");
}

TEST(RequestParsers, Authorization) {
    std::string id(32, 'a'), token(64, 'b');
    auto c = parseAuthorization("Bearer " + id + "." + token);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->playerId, id);
    EXPECT_EQ(c->token, token);
    // A request without the header is anonymous, not wrong: it gives no credentials and throws
    // nothing. Only a header that is there but malformed is refused.
    EXPECT_FALSE(parseAuthorization("").has_value());
    // Each entry breaks one rule. The last drops a character and adds "g", so the token keeps its
    // 64 characters and only the non-hex digit is wrong.
    for (const std::string& bad : {std::string("Bearer"), "Bearer " + id, "Bearer " + id + "." + token + "0",
                                   "bearer " + id + "." + token, "Bearer " + std::string(32, 'A') + "." + token,
                                   "Bearer " + id + ":" + token, "Bearer " + id + "." + token.substr(1) + "g"}) {
        EXPECT_EQ(codeOf([&] { parseAuthorization(bad); }), "bad_credentials") << bad;
    }
}

TEST(RequestParsers, TicketBodiesAndCursors) {
    EXPECT_EQ(parseTicketBody(""), Board::Distance);
    EXPECT_EQ(parseTicketBody("{}"), Board::Distance);
    EXPECT_EQ(parseTicketBody(R"({"board":"daily"})"), Board::Daily);
    // Broken JSON, JSON that is no object, a board of the wrong type and an unknown board: each
    // must be refused, whatever the code.
    for (const char* bad : {R"({"board":"weekly"})", R"({"board":1})", "[]", "{", "\"daily\""}) {
        EXPECT_NE(codeOf([&] { parseTicketBody(bad); }), "") << bad;
    }
    BoardEntry e{3, "p", "n", 120, 1799110862462, std::string(32, 'c')};
    BoardCursor c = parseCursor(cursorText(e));
    EXPECT_EQ(c.distance, 120);
    EXPECT_EQ(c.reachedAt, 1799110862462);
    EXPECT_EQ(c.runId, e.runId);
    // The twenty-digit time does not fit in 64 bits and must be refused, not wrapped or clamped.
    for (const std::string& bad : {std::string(""), std::string("1.2"), "1.2." + std::string(31, 'c'),
                                   "x.2." + std::string(32, 'c'), "1.99999999999999999999." + std::string(32, 'c')}) {
        EXPECT_EQ(codeOf([&] { parseCursor(bad); }), "bad_cursor") << bad;
    }
}

TEST(RequestParsers, BoardRequestsChooseTheirPeriod) {
    // The day is handed in, so the results do not depend on the clock.
    const std::int64_t today = 20823;  // Tuesday 2027-01-05
    BoardRequest all = parseBoardRequest("distance", {}, today);
    EXPECT_EQ(all.key.period, Period::All);
    EXPECT_EQ(all.limit, 10);
    BoardRequest day = parseBoardRequest("daily", {{"period", "day"}}, today);
    EXPECT_EQ(day.key.board, Board::Daily);
    EXPECT_EQ(day.key.periodKey, today);
    // Monday 2027-01-04 and Sunday 2027-01-10 are in the week of today; Sunday the 3rd is not.
    auto week = [&](const char* date) {
        // Only week keys are compared with each other, which leaves their numbering free.
        return parseBoardRequest("distance", {{"period", "week"}, {"day", date}}, today).key.periodKey;
    };
    EXPECT_EQ(week("2027-01-04"), week("2027-01-10"));
    EXPECT_NE(week("2027-01-03"), week("2027-01-04"));
    EXPECT_EQ(parseBoardRequest("distance", {{"period", "day"}, {"day", "2026-12-31"}}, today).key.periodKey,
              today - 5);
    EXPECT_EQ(codeOf([&] { parseBoardRequest("stars", {}, today); }), "no_such_board");
    EXPECT_EQ(codeOf([&] { parseBoardRequest("distance", {{"limit", "-1"}}, today); }), "bad_limit");
    EXPECT_EQ(codeOf([&] { parseBoardRequest("distance", {{"around", "11"}}, today); }), "bad_around");
    // The day is checked even when no period asks for it.
    EXPECT_EQ(codeOf([&] { parseBoardRequest("distance", {{"day", "2027-13-01"}}, today); }), "bad_day");
    EXPECT_EQ(codeOf([&] { parseBoardRequest("distance", {{"day", "27-01-01"}}, today); }), "bad_day");
    EXPECT_EQ(codeOf([&] { parseBoardRequest("distance", {{"period", "year"}}, today); }), "bad_period");
}

}  // namespace

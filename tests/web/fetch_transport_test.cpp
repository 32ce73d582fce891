// The page's transport, with the browser's fetch played by the test: answers come back by
// request number, in any order, each to its own request, once.

#include "fetch_transport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using services::HttpRequest;
using services::HttpResponse;

// Plays the browser: the transport's start callback only files each request with its id, so a test
// decides when and in what order to answer. The callback holds this object's address, so a Browser
// has to stay where it was built.
struct Browser {
    std::vector<std::pair<int, HttpRequest>> fetched;
    web::FetchTransport transport{"http://127.0.0.1:8640",
                                  [this](int id, const HttpRequest& r) { fetched.emplace_back(id, r); }};
};

HttpResponse answered(int status, std::string body) {
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

TEST(FetchTransport, AnswersReachTheirOwnRequestsInAnyOrderOnceEach) {
    Browser browser;
    std::vector<std::string> got;
    browser.transport.send({"POST", "/players", {}, ""}, [&](HttpResponse r) { got.push_back("players " + r.body); });
    browser.transport.send({"GET", "/boards/distance", {}, ""},
                           [&](HttpResponse r) { got.push_back("boards " + r.body); });
    ASSERT_EQ(browser.fetched.size(), 2u);
    EXPECT_TRUE(got.empty()) << "nothing is answered from inside send";
    // The id is all that ties an answer to its request, so two requests in flight must not share
    // one.
    EXPECT_NE(browser.fetched[0].first, browser.fetched[1].first);
    EXPECT_EQ(browser.fetched[1].second.path, "/boards/distance");

    // Answered in reverse order of sending: the second request's callback runs first, so "boards
    // b" comes before "players p" in got.
    EXPECT_TRUE(browser.transport.answer(browser.fetched[1].first, answered(200, "b")));
    EXPECT_TRUE(browser.transport.answer(browser.fetched[0].first, answered(201, "p")));
    EXPECT_EQ(got, (std::vector<std::string>{"boards b", "players p"}));

    // A second answer to the same request, or one to a request never sent, calls nothing.
    EXPECT_FALSE(browser.transport.answer(browser.fetched[0].first, answered(500, "again")));
    EXPECT_FALSE(browser.transport.answer(999, answered(200, "stray")));
    EXPECT_EQ(got.size(), 2u);
    EXPECT_EQ(browser.transport.inFlight(), 0u);
}

// The first callback sends from inside answer, so the transport's table gains an entry while that
// call is still running.
TEST(FetchTransport, ADoneMaySendTheNextRequestAtOnce) {
    Browser browser;
    int statuses = 0;
    browser.transport.send({"POST", "/tickets", {}, ""}, [&](HttpResponse r) {
        statuses += r.status;
        browser.transport.send({"POST", "/tickets/t/run", {}, "RUN"}, [&](HttpResponse s) { statuses += s.status; });
    });
    // Answering 201 runs the outer callback, which sends the second request before this call
    // returns; fetched then holds two entries. The id is passed by value, so the vector may grow
    // meanwhile.
    browser.transport.answer(browser.fetched[0].first, answered(201, ""));
    ASSERT_EQ(browser.fetched.size(), 2u);
    EXPECT_EQ(browser.fetched[1].second.body, "RUN");
    browser.transport.answer(browser.fetched[1].first, answered(200, ""));
    // 201 + 200: each callback ran exactly once.
    EXPECT_EQ(statuses, 401);
}

TEST(FetchTransport, HeaderLinesBothWays) {
    EXPECT_EQ(
        web::headerLines({"POST", "/x", {{"Authorization", "Bearer a.b"}, {"Content-Type", "application/json"}}, ""}),
        "Authorization: Bearer a.b\nContent-Type: application/json\n");
    // Covers the edge cases of parsing: a space after the value is trimmed, a line with no colon
    // or with an empty name is dropped, and the last line counts without a newline. "X-Empty:"
    // stays, with an empty value.
    const std::map<std::string, std::string> headers =
        web::headersFromLines("Retry-After: 3\ncontent-type:application/json \nno colon here\n: nameless\nX-Empty:");
    EXPECT_EQ(headers, (std::map<std::string, std::string>{
                           {"retry-after", "3"}, {"content-type", "application/json"}, {"x-empty", ""}}));
}

}  // namespace

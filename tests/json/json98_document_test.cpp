// Parsed documents: their values live in one arena, and nothing a caller keeps or changes
// may outlive it or leak from it. The sanitizer build is what sees a value read after its
// document went, or memory a document never gave back.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "json98/json98.h"

using json98::Json;

namespace {

const std::string kLong = "a text far longer than any string keeps inside itself";

std::string document() {
    return "{\"list\":[[1,2],[3.5,\"" + kLong + "\"],{\"k\":\"" + kLong + "\"}],\"n\":7,\"s\":\"" + kLong + "\"}";
}

TEST(JsonDocument, ValuesTakenOutOutliveTheDocument) {
    Json moved_list;
    Json moved_text;
    Json copied;
    {
        Json doc = Json::parse(document());
        ASSERT_TRUE(doc.is_valid());
        moved_list = std::move(doc["list"]);
        moved_text = std::move(doc["s"]);
        copied = doc["n"];
        EXPECT_TRUE(doc["list"].array_items().empty()) << "a move leaves nothing behind";
        EXPECT_TRUE(doc["s"].string_value().empty());
    }
    EXPECT_EQ(moved_list.dump(), "[[1,2],[3.500000,\"" + kLong + "\"],{\"k\":\"" + kLong + "\"}]");
    EXPECT_EQ(moved_text.string_value(), kLong);
    EXPECT_EQ(copied.int_value(), 7);
}

TEST(JsonDocument, TheWholeDocumentMovesWithItsArena) {
    std::vector<Json> kept;
    for (int i = 0; i < 3; ++i) {
        Json doc = Json::parse(document());
        kept.push_back(std::move(doc));
        kept.reserve(kept.size() * 4);  // moves every kept document again
    }
    for (const Json& doc : kept) EXPECT_EQ(doc["list"][1][1].string_value(), kLong);
}

TEST(JsonDocument, ChangesToAParsedDocumentAreKeptAndFreed) {
    // Lists of numbers and objects of numbers own nothing until a value in them changes into
    // one that owns memory; each change below alone must then be freed with its document.
    const std::string text = "{\"b\":[1,2,3],\"d\":{\"x\":1}}";
    const struct {
        const char* name;
        void (*change)(Json& doc);
        std::string dump;
    } cases[] = {
        {"an item of a list", [](Json& doc) { doc["b"][1] = Json(kLong); },
         "{\"b\":[1,\"" + kLong + "\",3],\"d\":{\"x\":1}}"},
        {"a member of an object", [](Json& doc) { doc["d"]["x"] = Json(kLong); },
         "{\"b\":[1,2,3],\"d\":{\"x\":\"" + kLong + "\"}}"},
        {"new members, between the parsed ones in key order",
         [](Json& doc) {
             doc["c"] = Json(Json::array{Json(kLong)});
             doc["a"] = Json(1);
             doc["d"]["y"] = Json(kLong);
         },
         "{\"a\":1,\"b\":[1,2,3],\"c\":[\"" + kLong + "\"],\"d\":{\"x\":1,\"y\":\"" + kLong + "\"}}"},
    };
    for (const auto& c : cases) {
        Json doc = Json::parse(text);
        ASSERT_TRUE(doc.is_valid());
        c.change(doc);
        EXPECT_EQ(doc.dump(), c.dump) << c.name;
        const Json copy = doc;
        doc = Json(5);  // the object's storage stays beside the number, as any value's does
        EXPECT_EQ(copy.dump(), c.dump) << c.name;
    }
}

TEST(JsonDocument, AFailedParseFreesWhatItRead) {
    const std::string broken[] = {
        "[[1,2],\"" + kLong + "\",{\"k\":\"" + kLong + "\"},",
        "{\"a\":[\"" + kLong + "\"],\"b\":{\"c\":\"" + kLong + "\"",
        "[\"" + kLong + "\"] trailing",
    };
    for (const std::string& text : broken) {
        const Json doc = Json::parse(text);
        EXPECT_FALSE(doc.is_valid()) << text;
    }
    // A value followed by more than white space is kept.
    EXPECT_EQ(Json::parse(broken[2])[0].string_value(), kLong);
}

TEST(JsonMembers, BehaveAsASortedMapOfUniqueKeys) {
    const Json::object members{{"b", Json(2)}, {"a", Json(1)}, {"b", Json(3)}, {"", Json(0)}};
    ASSERT_EQ(members.size(), 3u);
    std::vector<std::string> keys;
    for (const auto& [key, value] : members) keys.emplace_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"", "a", "b"}));
    EXPECT_EQ(members.at("b").int_value(), 2) << "of repeated keys the first is kept";
    EXPECT_EQ(members.count("a"), 1u);
    EXPECT_EQ(members.count("c"), 0u);
    EXPECT_EQ(members.find("c"), members.end());
    EXPECT_THROW((void)members.at("c"), std::out_of_range);
    EXPECT_EQ(Json(members).dump(), "{\"\":0,\"a\":1,\"b\":2}") << "the empty key is written like any other";

    // Copies own their keys: the copy outlives the original and the texts its keys came from.
    Json::object copy;
    {
        std::string key = "made " + kLong;
        const Json::object made{{key, Json(1)}};
        copy = made;
        key.assign(key.size(), 'x');
    }
    EXPECT_EQ(copy.begin()->first, "made " + kLong);
}

}  // namespace

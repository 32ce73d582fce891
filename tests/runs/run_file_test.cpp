// The run file's bytes: what is written reads back the same, and every way a file can be
// wrong is refused with its reason, never read as something else.

#include "runs/run_file.h"

#include <gtest/gtest.h>

#include <functional>

using runs::RunFile;
using runs::RunFileError;

namespace {

// Leaves the key code at its default, just as key() below sets neither id nor position.
engine::ScriptedInput touch(uint64_t frame, engine::InputEvent::Kind kind, int id, float x, float y) {
    engine::ScriptedInput e;
    e.frame = frame;
    e.event.kind = kind;
    e.event.id = id;
    e.event.position = {x, y};
    return e;
}

engine::ScriptedInput key(uint64_t frame, int code) {
    engine::ScriptedInput e;
    e.frame = frame;
    e.event.kind = engine::InputEvent::Kind::Key;
    e.event.keyCode = code;
    return e;
}

// The tests below patch these values at fixed byte offsets, so one whose encoded length changes
// moves every offset after it. The seed needs 47 bits, hence seven bytes of seven bits each.
RunFile sample() {
    using K = engine::InputEvent::Kind;
    RunFile run;
    run.seed = 123456789012345ull;
    run.firstScene = "runner";
    run.botPlayed = true;
    // Needs botPlayed set and a frame no later than the claimed 130; the writer refuses a run that
    // breaks either.
    run.takeoverFrame = 90;
    run.adsShown = false;
    run.screenWidth = 2400;
    run.screenHeight = 1080;
    run.start = {480, 12, 3, true, runs::kLearnedRun | runs::kLearnedDuck};
    run.claimed = {130, "resultscreen", 51, 14, 4};
    // In frame order, the last on the run's final frame, 130. Fractions, a negative place and a
    // negative key code are there to show that signs and exact floats survive the round trip.
    run.events = {touch(1, K::Down, 9, 640, 400),       touch(2, K::Up, 9, 640, 400),
                  touch(2, K::Down, 202, 1100, 100),    touch(50, K::Move, 202, -3.25f, 719.99f),
                  touch(50, K::Cancel, 202, 1100, 100), key(90, 6),
                  touch(120, K::Down, 65535, 640, 400), key(130, -7)};
    // 130 frames take three digests, at frames 60, 120 and 130.
    run.digests = {0xdeadbeef, 0x12345678, 0};
    return run;
}

// 32-bit FNV-1a, worked out here apart from the writer. The bytes are taken as unsigned: a
// negative char would be sign-extended and flip the upper bits of the hash too.
uint32_t fnv32(std::string_view bytes) {
    uint32_t h = 2166136261u;
    for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
    return h;
}

// The bytes with their checksum made right again: a file changed on purpose, not damaged.
std::string resealed(std::string bytes) {
    // Needs at least four bytes, since a shorter size would wrap around. The new sum goes on low
    // byte first.
    bytes.resize(bytes.size() - 4);
    const uint32_t sum = fnv32(bytes);
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(sum >> (8 * i));
    return bytes;
}

// A file that is accepted gives "(read)", which contains none of the expected reasons, so the
// caller's search fails and shows it.
std::string refusal(const std::string& bytes) {
    try {
        runs::readRunFile(bytes);
    } catch (const RunFileError& e) {
        return e.what();
    }
    return "(read)";
}

}  // namespace

TEST(RunFile, WhatIsWrittenReadsBackTheSame) {
    const RunFile run = sample();
    const std::string bytes = runs::writeRunFile(run);
    EXPECT_EQ(runs::readRunFile(bytes), run);
    EXPECT_EQ(bytes.substr(0, 4), "KVRN");
    // Touches back at a place seen lately take a byte for their place, not two numbers.
    RunFile repeated = run;
    // 640, 400 was last touched at frame 120. The new event shares frame 130 with the last one, so
    // the run stays valid, and its count, 9, still fits one byte.
    repeated.events.push_back(touch(130, engine::InputEvent::Kind::Up, 9, 640, 400));
    EXPECT_EQ(runs::writeRunFile(repeated).size(), bytes.size() + 3);
}

TEST(RunFile, DigestsFallEverySecondAndOnTheLastFrame) {
    RunFile run;
    // A last frame that is a multiple of 60 gets no second digest: 60 frames give one, while 61
    // give two, at 60 and 61.
    for (auto [frames, count, last] :
         {std::tuple{1u, 1u, 1u}, {60u, 1u, 60u}, {61u, 2u, 61u}, {216000u, 3600u, 216000u}}) {
        run.claimed.frames = frames;
        EXPECT_EQ(runs::digestCount(frames), count) << frames;
        EXPECT_EQ(runs::digestFrame(run, count - 1), last) << frames;
    }
}

TEST(RunFile, EveryWayAFileIsWrongIsRefusedWithItsReason) {
    const std::string good = runs::writeRunFile(sample());
    // Offsets into the sample's bytes: magic 0-3, format 4, rules 5, seed 6-12, first scene
    // 13-19, flags 20, take-over 21, screen 22-25, moves learned 31.
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
        const char* reason;
    };
    // Overwrites without changing the length, so later offsets hold. Resealing lets the reader get
    // past the checksum to the field under test; only the damaged-byte case leaves the old sum.
    auto patched = [&](size_t at, std::string with, bool reseal = true) {
        std::string b = good;
        b.replace(at, with.size(), with);
        return reseal ? resealed(b) : b;
    };
    // Resealing good + "x" drops the x and three bytes of the old checksum; the fourth stays as
    // the byte left over. The zero byte is built with an explicit length, as a plain literal would
    // end at it and patch nothing.
    const Case cases[] = {
        {"empty", [] { return std::string(); }, "not a run file"},
        {"another kind of file", [] { return std::string("# kavaroo input\n1 down 0 1 1\n"); }, "not a run file"},
        {"a later format", [&] { return patched(4, "\x03"); }, "format version 3, this build reads version 2"},
        {"one byte changed", [&] { return patched(40, "\x7f", false); }, "checksum does not match"},
        {"a byte left over", [&] { return resealed(good + "x"); }, "bytes after the digests"},
        {"an unknown first scene",
         [&] {
             // The literal is split because b and a are hex digits, which the \x escape would
             // otherwise take in.
             return patched(13,
                            "\x06"
                            "banana");
         },
         "first scene 'banana'"},
        {"unknown flags", [&] { return patched(20, "\x80\x01"); }, "unknown flags"},
        {"a screen of no pixels", [&] { return patched(22, std::string("\x00", 1)); }, "no pixels"},
        {"a move learned that the game has none of", [&] { return patched(31, "\x08"); }, "unknown moves learned"},
        {"a number in a longer form than it needs",
         [&] { return resealed(good.substr(0, 5) + std::string("\x81\x00", 2) + good.substr(6)); }, "shortest form"},
        {"a number beyond any", [&] { return patched(6, std::string(10, '\xff')); }, "too large"},
        {"past the size limit", [&] { return std::string(runs::kMaxRunFileBytes + 1, 'K'); }, "larger than"},
    };
    for (const Case& c : cases)
        EXPECT_NE(refusal(c.bytes()).find(c.reason), std::string::npos) << c.name << ": " << refusal(c.bytes());
    // A file cut anywhere is refused, never read short.
    for (size_t n = 0; n + 4 < good.size(); ++n)
        EXPECT_THROW(runs::readRunFile(resealed(good.substr(0, n) + "SUMS")), RunFileError) << "cut at " << n;
}

// Seven bits a byte, lowest first, the high bit set on all but the last: 90 is the single byte 5A,
// 130 is 82 01, and zero still takes one byte.
std::string varint(uint64_t v) {
    std::string b;
    for (; v >= 0x80; v >>= 7) b += static_cast<char>(v | 0x80);
    return b + static_cast<char>(v);
}

// The reader holds every number to its limit, whoever wrote the file.
TEST(RunFile, NumbersBeyondTheirLimitsAreRefused) {
    const std::string good = runs::writeRunFile(sample());
    // The sample's take-over frame is byte 21, its moves learned byte 31, its frames (130) bytes 32
    // and 33.
    ASSERT_EQ(good.substr(21, 1), varint(90));
    ASSERT_EQ(good.substr(31, 1), std::string(1, '\x05'));
    ASSERT_EQ(good.substr(32, 2), varint(130));
    // Unlike patched() above, this may change the length: take-over 131 puts two bytes where 90
    // had one.
    auto spliced = [&](size_t at, size_t length, const std::string& with) {
        return resealed(good.substr(0, at) + with + good.substr(at + length));
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Each case breaks one limit and keeps clear of the others. 129 frames still take three
    // digests, so only the event at 130 is out; 200 frames hold every event but need digests at
    // 60, 120, 180 and 200.
    const Case cases[] = {
        {"a take-over after the run", spliced(21, 1, varint(131)), "take-over frame is after the run's end"},
        {"an event after the run", spliced(32, 2, varint(129)), "event 8 is at frame 130, outside the run's 129"},
        {"digests too few", spliced(32, 2, varint(200)), "3 digests for 200 frames, which take 4"},
        {"a run of more than four hours", spliced(32, 2, varint(runs::kMaxFrames + 1)),
         "the frames is 864001, more than 864000"},
        {"more events than any run", spliced(50, 1, varint(runs::kMaxEvents + 1)), "the number of events is"},
    };
    for (const Case& c : cases) {
        const std::string why = refusal(c.bytes);
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
}

TEST(RunFile, TheWriterKeepsTheLimitsToo) {
    // Each change breaks one rule of a valid sample: clearing botPlayed leaves take-over frame 90
    // without a bot, and dropping a digest leaves two where 130 frames take three.
    const std::function<void(RunFile&)> changes[] = {
        [](RunFile& r) { r.events.back().frame = 131; },
        [](RunFile& r) { r.takeoverFrame = 131; },
        [](RunFile& r) { r.botPlayed = false; },
        [](RunFile& r) { r.digests.pop_back(); },
        [](RunFile& r) { r.events[0].event.id = runs::kMaxTouchId + 1; },
        [](RunFile& r) { r.firstScene = "banana"; },
        [](RunFile& r) { r.claimed.scene = "two words"; },
        [](RunFile& r) { r.start.learned = 8; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        // A fresh sample each time, so that an earlier change cannot be what makes the writer
        // throw.
        RunFile run = sample();
        changes[i](run);
        EXPECT_THROW(runs::writeRunFile(run), RunFileError) << "change " << i;
    }
}

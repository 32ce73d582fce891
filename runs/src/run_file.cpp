/*
 * Turns a recorded run into a compact byte string and back, refusing runs that break the format's
 * bounds. Writing checks the run, appends its fields one by one and ends with a checksum over all
 * bytes before it. Reading tests size, magic, format version and checksum first, then takes the
 * same fields in the same order. Both directions keep a RecentPositions list that has to change in
 * step, because a touch may be stored as a slot in it. A change to the field order or to that list
 * therefore has to be made on both sides.
 */
#include "runs/run_file.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/file_read.h"
#include "engine/file_write.h"

namespace runs {

namespace {

constexpr std::string_view kMagic = "KVRN";
// Seven slots and the value 0 for "none" fill exactly the three bits an event's head byte has for
// them; a longer list would not fit that layout.
constexpr int kRecentPositions = 7;  // touches come back to a few places: the buttons
constexpr std::array<std::string_view, 5> kFirstScenes = {"", "splash", "home", "runner", "result"};
constexpr uint8_t kBotPlayed = 1, kAdsShown = 2;

uint32_t checksum(std::string_view bytes) {  // 32-bit FNV-1a
    uint32_t h = 2166136261u;
    // The bytes are taken as unsigned char: where plain char is signed, bytes above 127 would be
    // sign-extended and give another sum. The product wraps modulo 2^32, as unsigned arithmetic
    // does.
    for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
    return h;
}

// The positions touches went to last, the newest first: a touch at one of them is stored as
// its slot (1..7) instead of its two numbers.
struct RecentPositions {
    std::array<std::pair<int32_t, int32_t>, kRecentPositions> slots{};
    // Slots from this index on still hold (0, 0) and stand for nothing yet, so find stops here;
    // otherwise a first touch at (0, 0) would match an empty slot.
    int used = 0;
    int find(std::pair<int32_t, int32_t> p) const {
        for (int i = 0; i < used; ++i)
            if (slots[static_cast<size_t>(i)] == p) return i;
        return -1;
    }
    // Takes the index find gave, or -1 for a new position. A new one gets the next free slot, or
    // the last one when the list is full, which drops the position unused for longest. Then the
    // entries before it move down by one: with A B C and at = 2 the list becomes C A B.
    void bringToFront(std::pair<int32_t, int32_t> p, int at) {
        if (at < 0) at = used < kRecentPositions ? used++ : kRecentPositions - 1;
        for (int i = at; i > 0; --i) slots[static_cast<size_t>(i)] = slots[static_cast<size_t>(i - 1)];
        slots[0] = p;
    }
};

// Rounds to the nearest hundredth, halves away from zero: 12.346 becomes 1235. Positions are
// looked up, compared and stored in this form, so touches closer together than that can count as
// one place.
int32_t hundredths(float v) {
    return static_cast<int32_t>(std::lround(static_cast<double>(v) * 100.0));
}

class Writer {
public:
    void bytes(std::string_view b) { out_ += b; }
    void byte(uint8_t b) { out_ += static_cast<char>(b); }
    // Seven bits a byte, the lowest first; the high bit says that more follow. 300 becomes 0xAC
    // 0x02: its low seven bits are 0x2C, with 0x80 added, and 300 >> 7 is 2.
    void varint(uint64_t v) {
        while (v >= 0x80) {
            byte(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        byte(static_cast<uint8_t>(v));
    }
    // Folds the sign into the lowest bit so that small negative numbers stay short too: 0, -1, 1,
    // -2 become 0, 1, 2, 3. A plain cast of -1 would take ten bytes.
    void signedVarint(int64_t v) { varint((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    void text(std::string_view t) {
        varint(t.size());
        bytes(t);
    }
    // The lowest byte goes first whatever the machine's byte order: 0x01020304 is written 04 03 02
    // 01.
    void word(uint32_t w) {
        for (int i = 0; i < 4; ++i) byte(static_cast<uint8_t>(w >> (8 * i)));
    }
    std::string& out() { return out_; }

private:
    std::string out_;
};

// Walks over bytes it does not own, so they have to outlive it. Each read is checked against the
// end and throws RunFileError; the what argument is the field's name in that message.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    uint8_t byte(const char* what) {
        if (at_ >= in_.size()) fail(std::string("the file ends inside ") + what);
        return static_cast<uint8_t>(in_[at_++]);
    }
    uint64_t varint(const char* what, uint64_t max) {
        uint64_t v = 0;
        for (int shift = 0;; shift += 7) {
            const uint8_t b = byte(what);
            // Nine bytes carry 63 bits, so the tenth has room for one more. The test also catches
            // a set high bit there, which ends the loop before a shift of 70.
            if (shift == 63 && b > 1) fail(std::string(what) + " is too large a number");
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) {
                // A last byte of zero adds nothing: 0x80 0x00 would be a second spelling of 0.
                // Refusing it leaves one encoding for each number.
                if (b == 0 && shift > 0) fail(std::string(what) + " is not written in its shortest form");
                break;
            }
        }
        if (v > max) fail(std::string(what) + " is " + std::to_string(v) + ", more than " + std::to_string(max));
        return v;
    }
    int64_t signedVarint(const char* what, int64_t limit) {
        const uint64_t z = varint(what, ~uint64_t{0});
        // Undoes Writer::signedVarint: 5 is 2 with the low bit set, and 2 ^ -1 gives -3; 4 has the
        // bit clear and gives 2.
        const int64_t v = static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1);
        if (v > limit || v < -limit)
            fail(std::string(what) + " is " + std::to_string(v) + ", beyond " + std::to_string(limit));
        return v;
    }
    // The limit makes the narrowing to int32_t lossless and the result never negative.
    int32_t count(const char* what) { return static_cast<int32_t>(varint(what, INT32_MAX)); }
    std::string text(const char* what, size_t max) {
        const size_t n = static_cast<size_t>(varint(what, max));
        // at_ never passes the end, so the subtraction cannot wrap. The length is tested before
        // substr, which would quietly return a shorter text.
        if (in_.size() - at_ < n) fail(std::string("the file ends inside ") + what);
        std::string t(in_.substr(at_, n));
        at_ += n;
        return t;
    }
    uint32_t word(const char* what) {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w |= static_cast<uint32_t>(byte(what)) << (8 * i);
        return w;
    }
    size_t offset() const { return at_; }
    size_t left() const { return in_.size() - at_; }
    // Static, so that readRunFile can refuse a file before it has a Reader.
    [[noreturn]] static void fail(const std::string& why) { throw RunFileError(why); }

private:
    std::string_view in_;
    size_t at_ = 0;
};

// Compares with ASCII ranges, so the locale plays no part. An empty name passes.
bool isName(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// Holds a run to bounds readRunFile also sets, before a byte is written, so that a bad run is
// reported where it is saved and not when someone later opens it.
void checkRun(const RunFile& run) {
    auto fail = [](const std::string& why) { throw RunFileError("cannot write the run: " + why); };
    if (run.claimed.frames < 1 || run.claimed.frames > kMaxFrames) fail("its frames are out of range");
    if (std::find(kFirstScenes.begin(), kFirstScenes.end(), run.firstScene) == kFirstScenes.end())
        fail("an unknown first scene");
    if (run.claimed.scene.size() > kMaxSceneName || !isName(run.claimed.scene)) fail("a bad scene name");
    // Zero means that no one took over; another value is allowed only in a run the bot played, up
    // to its last frame.
    if (run.takeoverFrame > run.claimed.frames || (!run.botPlayed && run.takeoverFrame != 0))
        fail("a take-over frame beyond the run");
    for (int32_t n : {run.start.best, run.start.gifts, run.start.rabbits, run.claimed.miles, run.claimed.gifts,
                      run.claimed.rabbits})
        if (n < 0) fail("a negative count");
    if (run.start.learned & ~kAllLearned) fail("unknown moves learned");
    if (run.events.size() > kMaxEvents) fail("too many events");
    if (run.screenWidth < 1 || run.screenHeight < 1 || run.screenWidth > kMaxScreenSide ||
        run.screenHeight > kMaxScreenSide)
        fail("a screen size out of range");
    if (run.digests.size() != digestCount(run.claimed.frames)) fail("a digest count that does not fit its frames");
    uint64_t last = 0;
    for (const engine::ScriptedInput& e : run.events) {
        // Events may share a frame but not go back. The writer stores unsigned differences between
        // frames, and a step back would wrap to a huge number.
        if (e.frame < last || e.frame < 1 || e.frame > run.claimed.frames) fail("events out of order or range");
        last = e.frame;
        if (e.event.isTouch()) {
            if (e.event.id < 0 || e.event.id > kMaxTouchId) fail("a touch id out of range");
            if (std::abs(hundredths(e.event.position.x)) > kMaxPosition ||
                std::abs(hundredths(e.event.position.y)) > kMaxPosition)
                fail("a position out of range");
        } else if (std::abs(e.event.keyCode) > kMaxKeyCode) {
            fail("a key code out of range");
        }
    }
}

}  // namespace

// Compares touches by the hundredths the file keeps, not by their floats: x = 10.004 equals x =
// 10.0, since both are stored as 1000. For a key only the kind, frame and key code count, as its
// other event fields are not written.
bool RunFile::operator==(const RunFile& o) const {
    auto same = [](const engine::ScriptedInput& a, const engine::ScriptedInput& b) {
        return a.frame == b.frame && a.event.kind == b.event.kind &&
               (a.event.isTouch()
                    ? a.event.id == b.event.id && hundredths(a.event.position.x) == hundredths(b.event.position.x) &&
                          hundredths(a.event.position.y) == hundredths(b.event.position.y)
                    : a.event.keyCode == b.event.keyCode);
    };
    return formatVersion == o.formatVersion && rulesVersion == o.rulesVersion && seed == o.seed &&
           firstScene == o.firstScene && botPlayed == o.botPlayed && takeoverFrame == o.takeoverFrame &&
           adsShown == o.adsShown && screenWidth == o.screenWidth && screenHeight == o.screenHeight &&
           start == o.start && claimed == o.claimed && digests == o.digests &&
           std::equal(events.begin(), events.end(), o.events.begin(), o.events.end(), same);
}

// Rounds up, so a last stretch shorter than kDigestEvery still gets its digest: kDigestEvery
// frames take one, a single frame more takes two.
size_t digestCount(uint64_t frames) {
    return static_cast<size_t>((frames + kDigestEvery - 1) / kDigestEvery);
}

// Digest i, counted from 0, belongs to the end of interval i + 1; the last is pulled back to the
// run's final frame when the interval would pass it.
uint64_t digestFrame(const RunFile& run, size_t i) {
    return std::min<uint64_t>((i + 1) * kDigestEvery, run.claimed.frames);
}

std::string writeRunFile(const RunFile& run) {
    checkRun(run);
    Writer w;
    w.bytes(kMagic);
    w.varint(kFormatVersion);
    w.varint(run.rulesVersion);
    w.varint(run.seed);
    w.text(run.firstScene);
    w.byte(static_cast<uint8_t>((run.botPlayed ? kBotPlayed : 0) | (run.adsShown ? kAdsShown : 0)));
    w.varint(run.takeoverFrame);
    w.varint(run.screenWidth);
    w.varint(run.screenHeight);
    w.varint(static_cast<uint64_t>(run.start.best));
    w.varint(static_cast<uint64_t>(run.start.gifts));
    w.varint(static_cast<uint64_t>(run.start.rabbits));
    w.byte(run.start.sound ? 1 : 0);
    w.byte(run.start.learned);
    w.varint(run.claimed.frames);
    w.text(run.claimed.scene);
    w.varint(static_cast<uint64_t>(run.claimed.miles));
    w.varint(static_cast<uint64_t>(run.claimed.gifts));
    w.varint(static_cast<uint64_t>(run.claimed.rabbits));
    w.varint(run.events.size());
    // The frame of the event before, 0 at the start: events at frames 5, 5 and 9 are stored as 5,
    // 0 and 4.
    uint64_t frame = 0;
    RecentPositions recent;
    for (const engine::ScriptedInput& e : run.events) {
        w.varint(e.frame - frame);
        frame = e.frame;
        const uint8_t kind = static_cast<uint8_t>(e.event.kind);
        if (!e.event.isTouch()) {
            w.byte(kind);
            w.signedVarint(e.event.keyCode);
            continue;
        }
        const std::pair<int32_t, int32_t> p{hundredths(e.event.position.x), hundredths(e.event.position.y)};
        const int slot = recent.find(p);
        // The kind sits in the low three bits and slot + 1 above them: kind 1 at slot index 2
        // gives 1 | 3 << 3 = 25. A new position has slot -1, which leaves the upper bits 0 and
        // tells the reader that two numbers follow the id.
        w.byte(static_cast<uint8_t>(kind | ((slot + 1) << 3)));
        w.varint(static_cast<uint64_t>(e.event.id));
        if (slot < 0) {
            w.signedVarint(p.first);
            w.signedVarint(p.second);
        }
        // Done after the event is written, for known and new positions alike; the reader does the
        // same after decoding it, so slot numbers mean the same on both sides.
        recent.bringToFront(p, slot);
    }
    w.varint(run.digests.size());
    for (uint32_t d : run.digests) w.word(d);
    // The sum is computed before word appends to the buffer, so it covers everything from the
    // magic to the last digest but not itself.
    w.word(checksum(w.out()));
    if (w.out().size() > kMaxRunFileBytes) throw RunFileError("cannot write the run: larger than the largest run file");
    // w is finished with here, so its buffer is moved out instead of copied.
    return std::move(w.out());
}

RunFile readRunFile(std::string_view bytes) {
    if (bytes.size() > kMaxRunFileBytes)
        Reader::fail("larger than " + std::to_string(kMaxRunFileBytes) + " bytes, the largest run file");
    if (bytes.substr(0, kMagic.size()) != kMagic) Reader::fail("not a run file (it does not begin with KVRN)");
    // Room for the magic and the four checksum bytes. Without this test the length computed for
    // the Reader below would wrap around.
    if (bytes.size() < kMagic.size() + 4) Reader::fail("the file ends inside its header");
    // The checksum is cut off here, so left() counts only fields and the digests can be required
    // to end exactly at its end.
    Reader r(bytes.substr(kMagic.size(), bytes.size() - kMagic.size() - 4));
    RunFile run;
    // Looked at before the checksum, so that a file of another format is reported by its version.
    run.formatVersion = static_cast<uint32_t>(r.varint("the format version", UINT32_MAX));
    if (run.formatVersion != kFormatVersion)
        Reader::fail("format version " + std::to_string(run.formatVersion) + ", this build reads version " +
                     std::to_string(kFormatVersion));
    // The checksum is told before any field after the format: a damaged file says so, not
    // whatever its damage happens to look like.
    const uint32_t sum = Reader(bytes.substr(bytes.size() - 4)).word("the checksum");
    if (sum != checksum(bytes.substr(0, bytes.size() - 4)))
        Reader::fail("the checksum does not match: the file is damaged or was changed");
    run.rulesVersion = static_cast<uint32_t>(r.varint("the rules version", UINT32_MAX));
    run.seed = r.varint("the seed", ~uint64_t{0});
    run.firstScene = r.text("the first scene", kMaxSceneName);
    if (std::find(kFirstScenes.begin(), kFirstScenes.end(), run.firstScene) == kFirstScenes.end())
        Reader::fail("the first scene '" + run.firstScene + "' is none the game starts with");
    const uint8_t flags = r.byte("the flags");
    // An unknown bit is refused instead of ignored, so a file saying more than this reader
    // understands is not half read.
    if (flags & ~(kBotPlayed | kAdsShown)) Reader::fail("unknown flags");
    run.botPlayed = flags & kBotPlayed;
    run.adsShown = flags & kAdsShown;
    run.takeoverFrame = r.varint("the take-over frame", kMaxFrames);
    run.screenWidth = static_cast<uint32_t>(r.varint("the screen's width", kMaxScreenSide));
    run.screenHeight = static_cast<uint32_t>(r.varint("the screen's height", kMaxScreenSide));
    if (run.screenWidth == 0 || run.screenHeight == 0) Reader::fail("a screen of no pixels");
    run.start.best = r.count("the stored best");
    run.start.gifts = r.count("the stored berries");
    run.start.rabbits = r.count("the stored rabbits");
    const uint8_t sound = r.byte("the sound switch");
    if (sound > 1) Reader::fail("the sound switch is " + std::to_string(sound) + ", not 0 or 1");
    run.start.sound = sound;
    run.start.learned = r.byte("the moves learned");
    if (run.start.learned & ~kAllLearned) Reader::fail("unknown moves learned");
    run.claimed.frames = r.varint("the frames", kMaxFrames);
    if (run.claimed.frames == 0) Reader::fail("a run of no frames");
    // Can be tested only now: the take-over frame comes before the frame count in the file.
    if (run.takeoverFrame > run.claimed.frames) Reader::fail("the take-over frame is after the run's end");
    if (!run.botPlayed && run.takeoverFrame != 0) Reader::fail("a take-over frame in a run the bot did not play");
    run.claimed.scene = r.text("the last scene", kMaxSceneName);
    if (!isName(run.claimed.scene)) Reader::fail("the last scene's name holds more than letters");
    run.claimed.miles = r.count("the miles");
    run.claimed.gifts = r.count("the berries");
    run.claimed.rabbits = r.count("the rabbits");
    const size_t events = static_cast<size_t>(r.varint("the number of events", kMaxEvents));
    // Each event takes at least two bytes: a count beyond what is left is refused before any
    // memory is taken for it.
    if (events > r.left() / 2) Reader::fail("the file ends inside the events");
    run.events.reserve(events);
    uint64_t frame = 0;
    RecentPositions recent;
    for (size_t i = 0; i < events; ++i) {
        engine::ScriptedInput e;
        // The sum so far is at most the claimed frames and each step at most kMaxFrames, so the
        // total stays within twice kMaxFrames until the next line checks it.
        frame += r.varint("an event's frame", kMaxFrames);
        if (frame == 0 || frame > run.claimed.frames)
            Reader::fail("event " + std::to_string(i + 1) + " is at frame " + std::to_string(frame) +
                         ", outside the run's " + std::to_string(run.claimed.frames));
        e.frame = frame;
        const uint8_t head = r.byte("an event");
        const uint8_t kind = head & 7;
        // The reverse of the writer's packing: 25 gives kind 1 and slot 2, while upper bits of 0
        // give -1, a position written out. A head of 64 or more has bits set that belong to
        // neither.
        const int slot = (head >> 3) - 1;
        if (kind > static_cast<uint8_t>(engine::InputEvent::Kind::Key) || head >= 64)
            Reader::fail("event " + std::to_string(i + 1) + " is of an unknown kind");
        e.event.kind = static_cast<engine::InputEvent::Kind>(kind);
        if (!e.event.isTouch()) {
            if (slot >= 0) Reader::fail("event " + std::to_string(i + 1) + " is a key with a position");
            e.event.keyCode = static_cast<int>(r.signedVarint("a key code", kMaxKeyCode));
        } else {
            e.event.id = static_cast<int>(r.varint("a touch id", kMaxTouchId));
            std::pair<int32_t, int32_t> p;
            if (slot < 0) {
                p.first = static_cast<int32_t>(r.signedVarint("a position", kMaxPosition));
                p.second = static_cast<int32_t>(r.signedVarint("a position", kMaxPosition));
            } else if (slot < recent.used) {
                p = recent.slots[static_cast<size_t>(slot)];
            } else {
                Reader::fail("event " + std::to_string(i + 1) + " refers to a position not seen yet");
            }
            recent.bringToFront(p, slot);
            // Divided as doubles and narrowed once at the end: 1235 becomes the float nearest to
            // 12.35.
            e.event.position = {static_cast<float>(p.first / 100.0), static_cast<float>(p.second / 100.0)};
        }
        run.events.push_back(e);
    }
    const size_t digests = static_cast<size_t>(r.varint("the number of digests", digestCount(kMaxFrames)));
    if (digests != digestCount(run.claimed.frames))
        Reader::fail(std::to_string(digests) + " digests for " + std::to_string(run.claimed.frames) +
                     " frames, which take " + std::to_string(digestCount(run.claimed.frames)));
    // What is left has to be exactly the digests, four bytes each. Testing it before the reserve
    // means memory is taken only for digests that are there.
    if (r.left() != digests * 4)
        Reader::fail(r.left() < digests * 4 ? "the file ends inside the digests" : "bytes after the digests");
    run.digests.reserve(digests);
    for (size_t i = 0; i < digests; ++i) run.digests.push_back(r.word("a digest"));
    return run;
}

// A file that cannot be read and one that cannot be parsed both end in a RunFileError that begins
// with the path.
RunFile loadRunFile(const std::string& path) {
    engine::FileRead file = engine::readWholeFile(path, kMaxRunFileBytes);
    if (file.status != engine::FileReadStatus::Ok) throw RunFileError(path + ": " + file.reason);
    try {
        return readRunFile({reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()});
    } catch (const RunFileError& e) {
        throw RunFileError(path + ": " + e.what());
    }
}

void saveRunFile(const std::string& path, const RunFile& run) {
    // The run is encoded before replaceWholeFile is called, so a run that writeRunFile refuses
    // leaves the file at path as it was.
    if (std::string why = engine::replaceWholeFile(path, writeRunFile(run)); !why.empty())
        throw std::runtime_error(why);
}

}  // namespace runs

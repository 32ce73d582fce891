/*
 * Exercises labels from their measured size to the drawn pixels, with a real font from the
 * fixtures folder. The fixture points the asset root at that folder for each test and puts the old
 * root back afterwards, so a test may move the root itself, as the preload test does. Sizes are
 * mostly checked as ranges or as ratios between labels, and exact pixels are compared just between
 * two labels rendered in the same run.
 */
#include "engine/label.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/assets.h"
#include "engine/software_canvas.h"
#include "engine_fixture.h"

using namespace engine;

namespace {

const std::string kFixtures = std::string(KAVAROO_SOURCE_DIR) + "/tests/engine/fixtures";
// Relative to the asset root, so it resolves inside kFixtures until a test sets another root.
const char* kFont = "fonts/DejaVuSans.ttf";

// The root is shared by the whole program. It is saved after the base class has set up and
// restored before the base class tears down, so that a change made here does not reach later
// tests.
class LabelTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        savedRoot_ = Assets::root();
        Assets::setRoot(kFixtures);
    }
    void TearDown() override {
        Assets::setRoot(savedRoot_);
        EngineTest::TearDown();
    }
    // Columns of the label's texture that hold any ink.
    static std::pair<int, int> inkColumns(const Texture* t) {
        int first = -1, last = -1;
        for (int x = 0; x < t->width(); ++x) {
            for (int y = 0; y < t->height(); ++y) {
                // The threshold of 64 passes over the faint edges of smoothed glyphs. Leaving the
                // column at its first inked pixel is enough, and last ends on the rightmost such
                // column; both stay -1 when there is no ink.
                if (t->image().pixel(x, y).a > 64) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
            }
        }
        return {first, last};
    }
    std::string savedRoot_;
};

TEST_F(LabelTest, ContentSizeComesFromTheTextWithoutAWindow) {
    Label* one = Label::createWithTTF("Miles", kFont, 32);
    Label* two = Label::createWithTTF("Miles Miles", kFont, 32);
    Label* big = Label::createWithTTF("Miles", kFont, 64);
    EXPECT_EQ(one->getAnchorPoint(), Vec2(0.5f, 0.5f));
    Size s = one->getContentSize();
    // DejaVu Sans at 32 px: a line is about 38 px high, "Miles" about 85 px wide.
    EXPECT_GT(s.width, 60);
    EXPECT_LT(s.width, 110);
    EXPECT_GT(s.height, 30);
    EXPECT_LT(s.height, 45);
    // More than twice, because the longer text is the word twice and a space between.
    EXPECT_GT(two->getContentSize().width, 2 * s.width);
    // Twice the font size gives twice the width but for rounding in the glyphs, which the 6 pixels
    // allow for.
    EXPECT_NEAR(big->getContentSize().width, 2 * s.width, 6);
    EXPECT_EQ(one->getTexture()->size(), s);
    Label* lines = Label::createWithTTF("Miles\nMiles", kFont, 32);
    // The widest line sets the width, so an equal second line adds nothing to it. The height grows
    // by a line skip, which need not equal the full height, hence 1.8 and not 2.
    EXPECT_EQ(lines->getContentSize().width, s.width);
    EXPECT_GT(lines->getContentSize().height, 1.8f * s.height);
}

TEST_F(LabelTest, SetStringRendersTheNewText) {
    Label* label = Label::createWithTTF("1", kFont, 24);
    float narrow = label->getContentSize().width;
    label->setString("12345");
    EXPECT_EQ(label->getString(), "12345");
    // Five digits against one; the factor 4 leaves a margin for rounding and the space around
    // glyphs.
    EXPECT_GT(label->getContentSize().width, 4 * narrow);
    EXPECT_EQ(label->getTexture()->size(), label->getContentSize());
    label->setString("");
    EXPECT_EQ(label->getContentSize().width, 0);
}

// A changed text is measured at once and rendered when its pixels are needed: the size, the
// texture and what is drawn all show the newest text, the same as a label made with it.
TEST_F(LabelTest, AChangedTextMatchesALabelMadeWithItInSizeAndPixels) {
    struct Case {
        const char* from;
        const char* to;
        Size box;
        TextHAlignment h;
        TextVAlignment v;
    };
    // The cases cover a text that grows, one that shrinks, wrapping at a fixed width, a box
    // aligned right and bottom, and a change to nothing.
    const Case cases[] = {
        {"1", "12345", Size(0, 0), TextHAlignment::LEFT, TextVAlignment::TOP},
        {"12345", "7", Size(0, 0), TextHAlignment::LEFT, TextVAlignment::TOP},
        {"Go", "one two three four", Size(90, 0), TextHAlignment::CENTER, TextVAlignment::TOP},
        {"a\nb", "Miles", Size(200, 80), TextHAlignment::RIGHT, TextVAlignment::BOTTOM},
        {"x", "", Size(0, 0), TextHAlignment::LEFT, TextVAlignment::TOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        Label* changed = Label::createWithTTF(c.from, kFont, 28, c.box, c.h, c.v);
        changed->getTexture();  // the old text is on the texture before the change
        // This text is replaced before it is read, so no trace of it may be left in the size or
        // the pixels.
        changed->setString("0");
        changed->setString(c.to);  // changed again before anything is drawn
        Label* made = Label::createWithTTF(c.to, kFont, 28, c.box, c.h, c.v);
        // The size is asked for first: it has to be right before getTexture brings the picture up
        // to date.
        EXPECT_EQ(changed->getContentSize(), made->getContentSize());
        EXPECT_EQ(changed->getTexture()->size(), changed->getContentSize());
        EXPECT_EQ(changed->getTexture()->image().rgba, made->getTexture()->image().rgba);
    }
    // Drawing renders the change too, without anyone asking for the texture.
    Label* counter = Label::createWithTTF("1", kFont, 40);
    // With the anchor in the corner the text starts at the left edge of the canvas, so its
    // rightmost ink stands for its width. Around the default centre anchor, half of it would fall
    // outside.
    counter->setAnchorPoint({0, 0});
    SoftwareCanvas canvas(300, 60, Rect(0, 0, 300, 60));
    counter->visit(canvas, Affine());
    counter->setString("88888");
    SoftwareCanvas after(300, 60, Rect(0, 0, 300, 60));
    counter->visit(after, Affine());
    auto inkRight = [](const SoftwareCanvas& c) {
        int right = -1;
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x)
                if (c.image().pixel(x, y).r > 128) right = std::max(right, x);
        return right;
    };
    // inkRight gives -1 for an empty canvas, and -1 is greater than 4 * -1, so without this check
    // the last one would pass with nothing drawn.
    ASSERT_GT(inkRight(canvas), 0) << "the first text is drawn";
    EXPECT_GT(inkRight(after), 4 * inkRight(canvas));
}

TEST_F(LabelTest, AlignmentPlacesTheTextInItsBox) {
    struct Case {
        TextHAlignment align;
        int minFirst, maxFirst, minLast, maxLast;
    };
    // Bounds for the first and last inked column in a box 300 wide. A text 56 wide, for example,
    // starts at (300 - 56) / 2 = 122 when centred and ends near 178, inside both ranges.
    const Case cases[] = {
        {TextHAlignment::LEFT, 0, 8, 0, 120},
        {TextHAlignment::CENTER, 60, 140, 120, 240},
        {TextHAlignment::RIGHT, 120, 300, 290, 299},
    };
    for (const Case& c : cases) {
        Label* label = Label::createWithTTF("Go", kFont, 40, Size(300, 100), c.align, TextVAlignment::CENTER);
        EXPECT_EQ(label->getContentSize(), Size(300, 100));
        auto [first, last] = inkColumns(label->getTexture());
        EXPECT_GE(first, c.minFirst);
        EXPECT_LE(first, c.maxFirst);
        EXPECT_GE(last, c.minLast);
        EXPECT_LE(last, c.maxLast);
    }
    // Wrapping at the box width makes more lines, not a wider picture.
    Label* wrapped = Label::createWithTTF("one two three four five six", kFont, 20, Size(80, 0));
    // A box height of 0 lets the height follow the wrapped lines, while the width stays that of
    // the box.
    EXPECT_EQ(wrapped->getContentSize().width, 80);
    EXPECT_GT(wrapped->getContentSize().height, 3 * 20);
}

TEST_F(LabelTest, DrawsTheTextTintedByTextColourColourAndOpacity) {
    Label* label = Label::createWithTTF("HH", kFont, 40);
    label->setAnchorPoint({0, 0});
    label->setTextColor({255, 0, 0, 255});
    label->setOpacity(255);
    Size s = label->getContentSize();
    // The canvas has the label's own size and the anchor is in the corner, so the drawing fills it
    // exactly.
    SoftwareCanvas canvas(static_cast<int>(s.width), static_cast<int>(s.height), Rect(0, 0, s.width, s.height));
    label->visit(canvas, Affine());
    int red = 0, other = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            Color4B p = canvas.image().pixel(x, y);
            // Smoothed edges give a darker pure red, which falls in neither count; any green or
            // blue means that the tint missed a channel.
            if (p.r > 200 && p.g == 0 && p.b == 0)
                ++red;
            else if (p.g > 0 || p.b > 0)
                ++other;
        }
    }
    EXPECT_GT(red, 100) << "the strokes of H show in the text colour";
    EXPECT_EQ(other, 0);
}

TEST_F(LabelTest, SameTextIsRenderedOnceAndLabelsKeepTheirOwnTexture) {
    Label* a = Label::createWithTTF("Score", kFont, 30);
    Label* b = Label::createWithTTF("Score", kFont, 30);
    // Equal pixels but separate textures: with a shared one, setString on b would change a as
    // well.
    EXPECT_NE(a->getTexture(), b->getTexture());
    EXPECT_EQ(a->getTexture()->image().rgba, b->getTexture()->image().rgba);
    b->setString("Other");
    EXPECT_NE(a->getTexture()->image().rgba, b->getTexture()->image().rgba);
}

TEST_F(LabelTest, MissingOrBrokenFontsGiveClearErrors) {
    struct Case {
        const char* font;
        const char* reason;
    };
    const Case cases[] = {
        {"fonts/none.ttf", "fonts/none.ttf: file not found"},
        {"sheets/sheet_f0.plist", "sheets/sheet_f0.plist: not a usable TrueType font"},
        {"../outside.ttf", "leaves the assets folder"},
    };
    for (const Case& c : cases) {
        // Both ways to open a font have to refuse it with the same reason: preloading, and making
        // a label when the font is not open yet.
        for (bool preload : {false, true}) {
            try {
                if (preload)
                    Label::preloadFont(c.font, 20);
                else
                    Label::createWithTTF("x", c.font, 20);
                ADD_FAILURE() << c.font << (preload ? " preloaded" : "");
            } catch (const AssetError& e) {
                EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            }
        }
    }
    // A size of 0 is refused even though the font itself is good.
    EXPECT_THROW(Label::preloadFont(kFont, 0), AssetError);
}

// A preloaded font is open: labels of that font and size need its file no more.
TEST_F(LabelTest, APreloadedFontServesLabelsAfterItsFileIsGone) {
    namespace fs = std::filesystem;
    // The process id keeps test programs that run side by side out of each other's folder; the
    // removal below clears what an earlier run with the same id left.
    const fs::path dir = fs::temp_directory_path() / ("kavaroo-fonts-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "fonts");
    fs::copy_file(kFixtures + "/" + kFont, dir / kFont);
    Assets::setRoot(dir.string());
    Label::preloadFont(kFont, 23);
    // Deleted between preload and use, so a label that still works must have got its font from
    // memory.
    fs::remove_all(dir);
    Label* label = Label::createWithTTF("Hi", kFont, 23);
    EXPECT_GT(label->getContentSize().width, 0);
    EXPECT_THROW(Label::createWithTTF("Hi", kFont, 24), AssetError);  // another size: not open
}

}  // namespace

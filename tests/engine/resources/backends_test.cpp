#include "engine/backends.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/label.h"
#include "engine_fixture.h"

using namespace engine;

namespace {

using ::testing::HasSubstr;
using ::testing::Optional;

// A BMP of 2 x 1 pixels, 24 bits, rows bottom-up in BGR: red, then blue.
std::vector<unsigned char> twoPixelBmp() {
    return {'B',  'M',  62,  0,   0,    0,    0, 0, 0, 0, 54, 0, 0, 0,                                 // file header
            40,   0,    0,   0,   2,    0,    0, 0, 1, 0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0,  // picture header
            0x13, 0x0b, 0,   0,   0x13, 0x0b, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0,                          //
            0,    0,    255, 255, 0,    0,    0, 0};  // two pixels and the padding to 4 bytes
}

// The smallest PNG the engine's own reader takes: 1 x 1, RGBA.
std::vector<unsigned char> onePixelPng() {
    Image image(1, 1, {10, 20, 30, 255});
    const std::string path = ::testing::TempDir() + "/backends_one_pixel.png";
    image.savePng(path);
    FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<unsigned char> bytes(4096);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    std::remove(path.c_str());
    return bytes;
}

std::string formatSeen;
Image recordingDecoder(const std::vector<unsigned char>&, const std::string& format, const std::string&) {
    formatSeen = format;
    return Image(3, 4);
}

}  // namespace

// The program's SDL backend decodes TIFF, JPEG and BMP; without a decoder those are an error
// that says so, while PNG, which the engine reads itself, needs none.
TEST(PictureBackendTest, OnlyTiffJpegAndBmpGoToTheDecoderTheProgramSet) {
    const Image bmp = Image::decode(twoPixelBmp(), "two.bmp");
    ASSERT_EQ(bmp.width, 2);
    EXPECT_EQ(bmp.pixel(0, 0), (Color4B{255, 0, 0, 255}));
    EXPECT_EQ(bmp.pixel(1, 0), (Color4B{0, 0, 255, 255}));

    const PictureDecoder installed = setPictureDecoder(nullptr);
    EXPECT_NE(installed, nullptr);
    EXPECT_THAT(enginetest::assetErrorOf([] { Image::decode(twoPixelBmp(), "two.bmp"); }),
                Optional(HasSubstr("two.bmp: BMP pictures need a decoder")));
    EXPECT_EQ(Image::decode(onePixelPng(), "one.png").pixel(0, 0), (Color4B{10, 20, 30, 255}));

    setPictureDecoder(&recordingDecoder);
    EXPECT_EQ(Image::decode(twoPixelBmp(), "two.bmp").width, 3);
    EXPECT_EQ(formatSeen, "BMP");
    formatSeen.clear();
    Image::decode(onePixelPng(), "one.png");
    EXPECT_EQ(formatSeen, "");
    setPictureDecoder(installed);
}

namespace {

// Glyphs 10 pixels wide, lines 16 high every 20; each painted line is solid at alpha 200.
int facesOpen = 0;
class BlockFace : public FontFace {
public:
    BlockFace() { ++facesOpen; }
    ~BlockFace() override { --facesOpen; }
    int textWidth(const std::string& line) override { return 10 * static_cast<int>(line.size()); }
    int lineSkip() override { return 20; }
    int height() override { return 16; }
    bool paintLine(const std::string& line, const std::function<void(const LineCoverage&)>& use) override {
        const std::vector<uint8_t> alpha(static_cast<size_t>(textWidth(line)) * 16, 200);
        use({textWidth(line), 16, alpha.data(), textWidth(line), 1});
        return true;
    }
};
class BlockRenderer : public FontRenderer {
public:
    std::unique_ptr<FontFace> open(const std::string&, const std::string&, int) override {
        return std::make_unique<BlockFace>();
    }
};

class FontBackendTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        savedRoot_ = Assets::root();
        Assets::setRoot(std::string(KAVAROO_SOURCE_DIR) + "/tests/engine/fixtures");
        installed_ = setFontRenderer(std::make_unique<BlockRenderer>());
    }
    void TearDown() override {
        setFontRenderer(std::move(installed_));
        Assets::setRoot(savedRoot_);
        EngineTest::TearDown();
    }
    std::unique_ptr<FontRenderer> installed_;
    std::string savedRoot_;
};

}  // namespace

// A label is measured with the face's metrics and its lines painted where the alignment puts
// them; a font is opened once per file and size and closed with the renderer that opened it.
TEST_F(FontBackendTest, LabelsAreLaidOutAndPaintedByTheFontRendererSet) {
    ASSERT_NE(installed_, nullptr);
    const char* font = "fonts/DejaVuSans.ttf";
    Label* label = Label::createWithTTF("ab\ncde", font, 71, Size(0, 0), TextHAlignment::CENTER);
    Label::createWithTTF("other", font, 71);
    EXPECT_EQ(facesOpen, 1);
    EXPECT_EQ(label->getContentSize(), Size(30, 36));  // the widest line; a line skip and a height
    const Image& img = label->getTexture()->image();
    struct Pixel {
        int x, y;
        uint8_t alpha;
    };
    const Pixel pixels[] = {
        {4, 0, 0},    {5, 0, 200},   {24, 15, 200}, {25, 15, 0},  // "ab", 20 wide, centred in 30
        {5, 16, 0},   {5, 19, 0},                                 // between the lines
        {0, 20, 200}, {29, 35, 200},                              // "cde" fills the width
    };
    for (const Pixel& p : pixels) {
        SCOPED_TRACE(::testing::Message() << "at " << p.x << "," << p.y);
        EXPECT_EQ(img.pixel(p.x, p.y).a, p.alpha);
    }

    std::unique_ptr<FontRenderer> none = setFontRenderer(nullptr);
    EXPECT_EQ(facesOpen, 0);
    EXPECT_THAT(enginetest::assetErrorOf([&] { Label::createWithTTF("x", font, 72); }),
                Optional(HasSubstr("fonts/DejaVuSans.ttf: no font renderer")));
    setFontRenderer(std::move(none));
}

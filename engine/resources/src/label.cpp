// Labels laid out here and painted by the font renderer (engine/backends.h) into engine
// images (no window needed).

#include "engine/label.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/assets.h"
#include "engine/backends.h"
#include "engine/texture.h"

namespace engine {

namespace {

// Rendered text by font, size, text, box and alignment. Bounded: when full it starts over,
// which keeps a label that counts up every frame from growing memory without end.
class RenderCache {
public:
    static RenderCache& instance() {
        static RenderCache cache;
        return cache;
    }
    // The pointer stays good until put() empties the cache, so use it before anything else is
    // painted.
    const Image* find(const std::string& key) const {
        auto it = images_.find(key);
        return it == images_.end() ? nullptr : &it->second;
    }
    const Image& put(const std::string& key, Image image) {
        // Dropping everything also invalidates references handed out earlier. paint() passes the
        // image on to its texture at once and keeps no pointer.
        if (images_.size() >= kCapacity) images_.clear();
        return images_[key] = std::move(image);
    }

private:
    static constexpr size_t kCapacity = 256;
    std::unordered_map<std::string, Image> images_;
};

// Texture keys of destroyed labels, reused by new ones so the texture cache stays small.
// Keys, not pointers: the texture cache may have been cleared since.
std::vector<std::string>& freeTextureKeys() {
    // Never destroyed: labels may outlive static objects at program exit.
    static auto* pool = new std::vector<std::string>;
    return *pool;
}

// An empty string has width 0 without asking the font.
int textWidth(FontFace& font, const std::string& s) {
    return s.empty() ? 0 : font.textWidth(s);
}

// Lines of the text: split at '\n' and, with a wrap width, greedily at spaces.
std::vector<std::string> layoutLines(FontFace& font, const std::string& text, int wrapWidth) {
    // Always gives at least one line: empty text yields one empty line, and a final '\n' adds an
    // empty line at the end.
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (wrapWidth <= 0 || textWidth(font, para) <= wrapWidth) {
            lines.push_back(para);
        } else {
            std::string line;
            size_t pos = 0;
            while (pos <= para.size()) {
                size_t sp = para.find(' ', pos);
                std::string word = para.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos);
                std::string candidate = line.empty() ? word : line + " " + word;
                // Breaks before the word that no longer fits, dropping the space there. If every
                // character were 10 wide and the limit 50, "aa bb cc" would become "aa bb" and
                // "cc". A single word wider than the limit stays whole on its own line, since an
                // empty line takes any word.
                if (!line.empty() && textWidth(font, candidate) > wrapWidth) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = candidate;
                }
                if (sp == std::string::npos) break;
                pos = sp + 1;
            }
            lines.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// Copies the coverage of a painted line into `dst` (white text) at (x, y), clipped.
void blitLine(const LineCoverage& line, Image& dst, int x, int y) {
    const int firstCol = std::max(0, -x), lastCol = std::min(line.width, dst.width - x);
    for (int row = 0; row < line.height; ++row) {
        const int dy = y + row;
        if (dy < 0 || dy >= dst.height) continue;
        // The pitch is the distance in bytes between rows, the step that between neighbouring
        // coverage values, so the painter's buffer may have padding or several bytes per pixel.
        const uint8_t* src = line.alpha + row * line.pitch;
        uint8_t* out = &dst.rgba[static_cast<size_t>(dy) * static_cast<size_t>(dst.width) * 4];
        for (int col = firstCol; col < lastCol; ++col) {
            const uint8_t a = src[static_cast<ptrdiff_t>(col) * line.step];
            uint8_t* p = out + static_cast<ptrdiff_t>(x + col) * 4;
            // The stronger coverage wins, so where two lines overlap, the empty parts of the later
            // one do not erase the earlier one.
            if (a > p[3]) p[0] = p[1] = p[2] = 255, p[3] = a;
        }
    }
}

// Where the lines of a text go in its box; the box is the label's content size.
struct TextLayout {
    std::vector<std::string> lines;
    int boxW = 0, boxH = 0;
    int top = 0;  // of the first line, from the top of the box
    // Distance from the top of one line to the top of the next.
    int lineSkip = 0;
};

TextLayout layoutText(FontFace& font, const std::string& text, Size dims, TextVAlignment v) {
    TextLayout out;
    // A width or height of 0 or less means the box takes the size of the text, and without a width
    // there is no wrapping.
    int wrap = dims.width > 0 ? static_cast<int>(std::ceil(dims.width)) : 0;
    out.lines = layoutLines(font, text, wrap);
    out.lineSkip = font.lineSkip();
    int fontHeight = font.height();
    int textW = 0;
    for (const std::string& l : out.lines) textW = std::max(textW, textWidth(font, l));
    // The last line counts with its full height, the ones before it with the line skip: three
    // lines with skip 20 and height 24 take 2 * 20 + 24 = 64.
    int textH = text.empty() ? 0 : static_cast<int>(out.lines.size() - 1) * out.lineSkip + fontHeight;
    out.boxW = dims.width > 0 ? static_cast<int>(std::ceil(dims.width)) : textW;
    out.boxH = dims.height > 0 ? static_cast<int>(std::ceil(dims.height)) : textH;
    // With that height of 64, a box 100 high puts the top at 18 for CENTER and at 36 for the
    // bottom case. In a box 50 high CENTER gives -7, and blitLine() cuts off what sticks out.
    out.top = v == TextVAlignment::TOP ? 0 : v == TextVAlignment::CENTER ? (out.boxH - textH) / 2 : out.boxH - textH;
    return out;
}

Image paintText(FontFace& font, const TextLayout& layout, TextHAlignment h) {
    Image img(layout.boxW, layout.boxH, {255, 255, 255, 0});
    if (layout.boxW == 0 || layout.boxH == 0) return img;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        // Nothing to paint, but the line keeps its place, as y comes from the index.
        if (layout.lines[i].empty()) continue;
        // One reference captured, so that handing the closure on allocates nothing.
        struct Place {
            Image& img;
            int boxW, y;
            TextHAlignment h;
        } place{img, layout.boxW, layout.top + static_cast<int>(i) * layout.lineSkip, h};
        font.paintLine(layout.lines[i], [&place](const LineCoverage& line) {
            const int w = line.width;
            // Negative for a centred or right-aligned line that is wider than the box; blitLine()
            // then clips it.
            const int x = place.h == TextHAlignment::LEFT     ? 0
                          : place.h == TextHAlignment::CENTER ? (place.boxW - w) / 2
                                                              : place.boxW - w;
            blitLine(line, place.img, x, place.y);
        });
    }
    return img;
}

}  // namespace

void Label::preloadFont(const std::string& fontFile, float size, const std::string& glyphs) {
    // Written as a negated range so that NaN is rejected too.
    if (!(size > 0 && size < 2000)) throw AssetError(fontFile, "bad font size " + std::to_string(size));
    // Font sizes are whole points: 17.6 opens the font at 18. render() and paint() round the same
    // way, so they find this same face.
    FontFace& font = openFont(fontFile, Assets::resolve(fontFile), static_cast<int>(std::lround(size)));
    (void)textWidth(font, glyphs);  // the font keeps the glyphs it measured
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float size, Size dimensions,
                            TextHAlignment hAlign, TextVAlignment vAlign) {
    // Opening the font here lets a missing font throw instead of failing init().
    preloadFont(fontFile, size);
    Label* label = makeNode<Label>(text, fontFile, size, dimensions, hAlign, vAlign);
    // Callers get a label or an exception, never null.
    if (!label) throw AssetError(fontFile, "label could not be built");
    return label;
}

Label::Label(std::string text, std::string fontFile, float size, Size dimensions, TextHAlignment h, TextVAlignment v)
    : text_(std::move(text)),
      fontFile_(std::move(fontFile)),
      size_(size),
      dimensions_(dimensions),
      hAlign_(h),
      vAlign_(v) {}

Label::~Label() {
    // The key goes back to the pool only while the cache still holds this very texture under it.
    // The texture is emptied first, so the next label to take the key does not start with old
    // text.
    if (texture_ && TextureCache::instance().find(textureKey_) == texture_) {
        texture_->replaceImage(Image());
        freeTextureKeys().push_back(textureKey_);
    }
}

bool Label::init() {
    setAnchorPoint({0.5f, 0.5f});
    fontPath_ = Assets::resolve(fontFile_);
    // Takes pooled keys until one still has a texture in the cache; keys whose texture has gone
    // are dropped on the way.
    while (!texture_ && !freeTextureKeys().empty()) {
        textureKey_ = freeTextureKeys().back();
        freeTextureKeys().pop_back();
        texture_ = TextureCache::instance().find(textureKey_);
    }
    if (!texture_) {
        static uint64_t counter = 0;
        // The counter only goes up, so a new key never matches one made before.
        textureKey_ = "label#" + std::to_string(++counter);
        texture_ = TextureCache::instance().add(textureKey_, Image());
    }
    render();
    return true;
}

void Label::render() {
    const int points = static_cast<int>(std::lround(size_));
    // Holds everything that changes the pixels. Colour and opacity are missing on purpose: the
    // image is white and draw() tints it. The text comes last, so a '|' in it cannot be taken for
    // a separator before another field.
    renderKey_ = fontPath_ + "|" + std::to_string(points) + "|" + std::to_string(dimensions_.width) + "x" +
                 std::to_string(dimensions_.height) + "|" + std::to_string(static_cast<int>(hAlign_)) +
                 std::to_string(static_cast<int>(vAlign_)) + "|" + text_;
    // Only the size is settled here, so that it is right at once; the pixels wait for paint(). A
    // label changed several times between two draws is painted once.
    painted_ = false;
    if (const Image* img = RenderCache::instance().find(renderKey_)) {
        // A cached image has exactly the size of its box, so the layout can be skipped.
        setContentSize({static_cast<float>(img->width), static_cast<float>(img->height)});
        return;
    }
    const TextLayout layout = layoutText(openFont(fontFile_, fontPath_, points), text_, dimensions_, vAlign_);
    setContentSize({static_cast<float>(layout.boxW), static_cast<float>(layout.boxH)});
}

void Label::paint() const {
    if (painted_) return;
    painted_ = true;
    // Looked up again because the cache may have changed since render(): another label with the
    // same key may have filled it, or it may have been emptied.
    const Image* img = RenderCache::instance().find(renderKey_);
    if (!img) {
        FontFace& font = openFont(fontFile_, fontPath_, static_cast<int>(std::lround(size_)));
        img = &RenderCache::instance().put(renderKey_,
                                           paintText(font, layoutText(font, text_, dimensions_, vAlign_), hAlign_));
    }
    texture_->replaceImage(*img);
}

const Texture* Label::getTexture() const {
    // Brings the texture up to date first, since a change of text only marks it as unpainted.
    paint();
    return texture_.get();
}

void Label::setString(const std::string& text) {
    // Setting the same text again, as a label refreshed every frame does, costs only this
    // comparison.
    if (text == text_) return;
    text_ = text;
    render();
}

void Label::setHorizontalAlignment(TextHAlignment a) {
    if (a == hAlign_) return;
    hAlign_ = a;
    render();
}

void Label::setVerticalAlignment(TextVAlignment a) {
    if (a == vAlign_) return;
    vAlign_ = a;
    render();
}

void Label::setDimensions(Size dimensions) {
    if (dimensions == dimensions_) return;
    dimensions_ = dimensions;
    render();
}

void Label::draw(Canvas& canvas, const Affine& toWorld) const {
    paint();
    // Empty text without fixed dimensions has a box of 0 by 0 and nothing to draw.
    if (!texture_ || texture_->width() == 0 || texture_->height() == 0) return;
    float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
    Color3B c = getColor();
    // Multiplies two channels with 255 as one, rounded to nearest: 130 and 100 give (13000 + 127)
    // / 255 = 51, where plain division would give 50. White text therefore takes the node's colour
    // unchanged.
    auto mul = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); };
    const Quad q = rectQuad(
        toWorld, Rect(0, 0, w, h), Rect(0, 0, w, h),
        {mul(textColor_.r, c.r), mul(textColor_.g, c.g), mul(textColor_.b, c.b), mul(textColor_.a, getOpacity())});
    canvas.drawQuads(texture_.get(), &q, 1, BlendFunc::ALPHA);
}

}  // namespace engine

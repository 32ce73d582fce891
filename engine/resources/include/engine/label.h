#pragma once
// Text labels from TrueType font files, painted by the font renderer of engine/backends.h.
// The text is rendered into a texture of its own; the content size is the rendered text's size (or the given
// dimensions), known without a window. Anchor (0.5, 0.5) by default. Fonts (file and size) and rendered text are
// cached, so labels showing the same text at the same size share the work.
//
// A new text is measured at once (the content size is right straight away) and rendered
// when its pixels are first needed: drawn, or asked for with getTexture(). A counter that
// changes in many frames between two drawn ones renders only what is shown.
//
// Text colour and the node's colour and opacity tint the rendered (white) text when drawn,
// so changing them never renders again.

#include <memory>
#include <string>

#include "engine/node.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
public:
    // fontFile: asset name of a .ttf file; size in design units (pixels of the texture).
    // dimensions (0, 0): the box is the text's own size; a non-zero width wraps lines at
    // that width and aligns them in it; a non-zero height fixes the box height (vAlign).
    // Throws AssetError when the font cannot be opened.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float size,
                                Size dimensions = Size(0, 0), TextHAlignment hAlign = TextHAlignment::LEFT,
                                TextVAlignment vAlign = TextVAlignment::TOP);

    // Opens the font at that size now and keeps it open, with the shapes of `glyphs` read, so
    // that the first label of a screen built later neither opens it nor reads those shapes in
    // its frame. Throws AssetError as createWithTTF does.
    static void preloadFont(const std::string& fontFile, float size, const std::string& glyphs = "");

    Label(std::string text, std::string fontFile, float size, Size dimensions, TextHAlignment h, TextVAlignment v);
    ~Label() override;
    bool init() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setTextColor(Color4B color) { textColor_ = color; }
    Color4B getTextColor() const { return textColor_; }
    void setHorizontalAlignment(TextHAlignment a);
    void setVerticalAlignment(TextVAlignment a);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    void setDimensions(Size dimensions);
    Size getDimensions() const { return dimensions_; }
    float getFontSize() const { return size_; }
    const std::string& getFontFile() const { return fontFile_; }
    // The texture holding the rendered text (white on transparent), rendered now if the text
    // changed since; shared with the texture cache.
    const Texture* getTexture() const;

    void draw(Canvas& canvas, const Affine& toWorld) const override;

private:
    // Measures the current text and sets the content size; the pixels wait for paint().
    void render();
    void paint() const;

    std::string text_;
    std::string fontFile_;
    float size_;
    Size dimensions_;
    TextHAlignment hAlign_;
    TextVAlignment vAlign_;
    Color4B textColor_{255, 255, 255, 255};
    std::shared_ptr<Texture> texture_;  // shared with the texture cache
    std::string textureKey_;
    std::string fontPath_;   // resolved once: the font file of a label does not change
    std::string renderKey_;  // font, size, box, alignment and text of the rendered picture
    mutable bool painted_ = false;
};

}  // namespace engine

/*
 * Turns text into coloured quads from a built-in table of dot patterns, and draws plain rectangles
 * and frames through the same quad helper. Drawing looks up each character, gathers the quads of
 * the whole string and hands them to the canvas in one call without a texture. Centring measures
 * the string and passes a shifted origin to the plain drawing, so measuring and drawing must use
 * the same advance per character.
 */
#include "pixel_font.h"

#include <cctype>
#include <vector>

namespace services::detail {
namespace {

// Each row string must hold at least kGlyphWidth characters, because the drawing loop indexes it
// by column and does not look for the terminator.
struct Glyph {
    // Letters are stored as capitals: the lookup folds its argument first, so a small letter here
    // would never match.
    char c;
    const char* rows[kGlyphHeight];  // top row first; '#' lit
};

// clang-format off
constexpr Glyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {';', {".....", ".##..", ".##..", ".....", ".##..", "..#..", ".#..."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'_', {".....", ".....", ".....", ".....", ".....", ".....", "#####"}},
    {'/', {".....", "....#", "...#.", "..#..", ".#...", "#....", "....."}},
    {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
    {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}},
    {'#', {".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {'=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}},
    {'~', {".....", ".....", ".#...", "#.#.#", "...#.", ".....", "....."}},
    {'*', {".....", "..#..", "#.#.#", ".###.", "#.#.#", "..#..", "....."}},
};
// clang-format on

constexpr Glyph kUnknown = {'?', {"#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"}};

// Scans the table and returns a pointer to its static data, or null when the character has no
// entry.
const Glyph* findGlyph(char c) {
    // toupper accepts only unsigned char values and EOF, while a plain char can be negative, hence
    // the inner cast.
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : kGlyphs) {
        if (g.c == upper) return &g;
    }
    return nullptr;
}

engine::Quad quadOf(const engine::Rect& r, engine::Color4B color) {
    return engine::rectQuad(engine::Affine{}, r, engine::Rect(), color);
}

}  // namespace

bool hasGlyph(char c) {
    return findGlyph(c) != nullptr;
}

// Each byte takes six columns and the gap after the last one is taken off: "AB" at pixel 2 gives
// (2 * 6 - 1) * 2 = 22.
float textWidth(std::string_view text, float pixel) {
    // The formula would give minus one pixel for an empty string.
    if (text.empty()) return 0;
    return (static_cast<float>(text.size()) * (kGlyphWidth + 1) - 1) * pixel;
}

// Works byte by byte on a single line, so a newline, or each byte of a multi-byte UTF-8 character,
// shows as a box of its own.
void drawText(engine::Canvas& canvas, std::string_view text, engine::Vec2 origin, float pixel, engine::Color4B color) {
    // One quad per horizontal run of lit pixels keeps the quad count small.
    std::vector<engine::Quad> quads;
    float x0 = origin.x;
    for (char c : text) {
        const Glyph* g = findGlyph(c);
        // The box is as wide as the other glyphs, so textWidth holds for unknown characters too.
        if (!g) g = &kUnknown;
        for (int row = 0; row < kGlyphHeight; ++row) {
            const char* bits = g->rows[row];
            // Rows are stored top first and y grows upwards, so the index is flipped: row 0 lands
            // 6 pixels above the origin and row 6 on it.
            float y = origin.y + static_cast<float>(kGlyphHeight - 1 - row) * pixel;
            int col = 0;
            while (col < kGlyphWidth) {
                if (bits[col] != '#') {
                    ++col;
                    continue;
                }
                // A run from start up to but not including col becomes one quad: "##.##" gives
                // runs 0 to 2 and 3 to 5, two quads instead of four.
                int start = col;
                while (col < kGlyphWidth && bits[col] == '#') ++col;
                quads.push_back(
                    quadOf({x0 + static_cast<float>(start) * pixel, y, static_cast<float>(col - start) * pixel, pixel},
                           color));
            }
        }
        x0 += (kGlyphWidth + 1) * pixel;
    }
    // Text made only of spaces has no lit pixels, and then the canvas is not called.
    if (!quads.empty()) canvas.drawQuads(nullptr, quads.data(), quads.size(), engine::BlendFunc::ALPHA);
}

// Takes half the width and half the height off the centre: "AB" at pixel 2 round (100, 50) starts
// at (100 - 11, 50 - 7) = (89, 43).
void drawTextCentred(engine::Canvas& canvas, std::string_view text, engine::Vec2 centre, float pixel,
                     engine::Color4B color) {
    drawText(canvas, text, {centre.x - textWidth(text, pixel) / 2, centre.y - kGlyphHeight * pixel / 2}, pixel, color);
}

void fillRect(engine::Canvas& canvas, const engine::Rect& rect, engine::Color4B color) {
    engine::Quad q = quadOf(rect, color);
    canvas.drawQuads(nullptr, &q, 1, engine::BlendFunc::ALPHA);
}

// The top and bottom bars take the full width and the sides only the height between them, so no
// corner is blended twice with a translucent colour. A height of 40 with t = 3 leaves sides of 34;
// t must not pass half the height, or theirs turns negative.
void strokeRect(engine::Canvas& canvas, const engine::Rect& r, float t, engine::Color4B color) {
    engine::Quad q[4] = {
        quadOf({r.getMinX(), r.getMinY(), r.size.width, t}, color),
        quadOf({r.getMinX(), r.getMaxY() - t, r.size.width, t}, color),
        quadOf({r.getMinX(), r.getMinY() + t, t, r.size.height - 2 * t}, color),
        quadOf({r.getMaxX() - t, r.getMinY() + t, t, r.size.height - 2 * t}, color),
    };
    canvas.drawQuads(nullptr, q, 4, engine::BlendFunc::ALPHA);
}

}  // namespace services::detail

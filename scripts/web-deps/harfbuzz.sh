# harfbuzz shapes the labels' text, as Debian's SDL2_ttf does: the same kerning, the same pixels.
# Left out, by harfbuzz's own switches: what the labels' fonts have no table for (Apple's layout,
# variations, CFF outlines, colour and bitmap glyphs, vertical metrics, MATH, meta), the other
# writing systems' fallbacks (Arabic, Hebrew, Thai, Indic vowels, Zawgyi), glyph drawing, and
# what only other programs call (serialising buffers, collecting glyphs, names, files).
package=harfbuzz
needs=(freetype)
build() {
  local off=(AAT BITMAP BUFFER_MESSAGE BUFFER_SERIALIZE BUFFER_VERIFY CFF COLOR DRAW FACE_COLLECT_UNICODES GETENV
    LAYOUT_COLLECT_GLYPHS LAYOUT_FEATURE_PARAMS MATH META MMAP NAME OPEN OT_FONT_GLYPH_NAMES SETLOCALE STYLE VAR
    VERTICAL OT_SHAPER_ARABIC_FALLBACK OT_SHAPER_HEBREW_FALLBACK OT_SHAPER_THAI_FALLBACK
    OT_SHAPER_VOWEL_CONSTRAINTS OT_SHAPER_MYANMAR_ZAWGYI)
  cmake_build . -DCMAKE_C_FLAGS_RELEASE="-Oz -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-Oz -DNDEBUG${off[*]/#/ -DHB_NO_}" \
    -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF \
    -DHB_BUILD_UTILS=OFF -DHB_BUILD_TESTS=OFF
}

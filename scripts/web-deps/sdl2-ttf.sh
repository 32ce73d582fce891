# SDL2_ttf: the labels, rasterised by FreeType and shaped by harfbuzz.
package=libsdl2-ttf
needs=(sdl2 zlib freetype harfbuzz)
build() {
  cmake_build . "${small[@]}" "${sdl[@]}" "${zlib[@]}" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF \
    -DSDL2TTF_HARFBUZZ=ON
}

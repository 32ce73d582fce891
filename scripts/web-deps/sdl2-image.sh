# SDL2_image: the TIFF pictures (and PNG, which it cannot be built without).
package=libsdl2-image
needs=(sdl2 zlib libpng tiff)
build() {
  cmake_build . "${small[@]}" "${sdl[@]}" "${zlib[@]}" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_PNG_SAVE=OFF \
    -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON \
    -DSDL2IMAGE_TIF=ON -DTIFF_INCLUDE_DIR="$(prefix_of tiff)/include" -DTIFF_LIBRARY="$(prefix_of tiff)/lib/libtiff.a" \
    -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF
}

# libpng: the PNG library the web build links, and the one SDL2_image reads PNG with.
package=libpng1.6
needs=(zlib)
build() {
  cmake_build . "${small[@]}" "${zlib[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DSKIP_INSTALL_PROGRAMS=ON
}

# SDL2: the page's window, input and audio device.
package=libsdl2
needs=()
build() {
  cmake_build . "${small[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
}

# zlib. Its CMake always makes a shared library too; its configure script makes the static one.
package=zlib
needs=()
build() {
  emconfigure ./configure --static --prefix="$prefix"
  emmake make -j "$jobs" install
}

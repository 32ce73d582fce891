# libdeflate, which inflates the pictures while the page loads (-O3). This version has only its
# Makefile.
package=libdeflate
needs=()
build() {
  emmake make -j "$jobs" install PREFIX="$prefix" DISABLE_SHARED=1 CC=emcc AR=emar
}

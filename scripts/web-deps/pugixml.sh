# pugixml: maps and property lists are read with it while the page loads (-O3).
package=pugixml
needs=()
build() {
  cmake_build . -DPUGIXML_BUILD_TESTS=OFF
}

#!/usr/bin/env bash
# Builds one library of the web toolchain by its recipe (scripts/web-deps/NAME.sh); run by
# scripts/install-web-deps.sh, whose cache keys hold this file's text as well as the recipe's.
#   web-recipe.sh RECIPE PREFIX WORK PACKAGE=VERSION [NEED=PREFIX...]
# fetches Debian's source package into WORK, builds it and installs it into PREFIX, finding the
# libraries it builds on in their prefixes.
#
# A recipe sets `package` (Debian's source package), `needs` (the recipes whose libraries it
# builds on) and `build`, which runs in the unpacked source folder and installs into $prefix.
# It finds what it needs through $(prefix_of NAME) and these:
#   cmake_build FOLDER [OPTION...]  configure, build and install a CMake project of the source
#   small                           built for size (-Oz)
#   zlib, sdl                       where zlib and SDL2 are, for the projects that ask
# and $jobs, the parallel jobs.
set -euo pipefail
recipe=$1 prefix=$2 work=$3 source_version=$4
shift 4
declare -A need_prefix=()
for need in "$@"; do need_prefix[${need%%=*}]=${need#*=}; done
jobs=${KAVAROO_JOBS:-4}

# The page's download is mostly these libraries: the ones it only opens its fonts and reads a
# picture or a label's text with, never in a frame's hot loop, are built for size. The
# decompressors (zlib, libdeflate, zstd) and pugixml stay at -O3: pictures and maps are read
# with them while the page loads.
small=(-DCMAKE_C_FLAGS_RELEASE="-Oz -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-Oz -DNDEBUG")

prefix_of() {
  local found=${need_prefix[$1]:-}
  [ -n "$found" ] || { echo "web recipe: $1 is not among the libraries this one needs" >&2; return 1; }
  echo "$found"
}

# The emscripten toolchain file searches only its sysroot unless told: look in this library's
# prefix and those of the libraries it needs too.
search=$(IFS=';'; echo "$prefix;${need_prefix[*]}")
cmake_common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$search"
  -DCMAKE_FIND_ROOT_PATH="$search" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)
PKG_CONFIG_LIBDIR=
for p in "${need_prefix[@]}"; do PKG_CONFIG_LIBDIR+="${PKG_CONFIG_LIBDIR:+:}$p/lib/pkgconfig:$p/share/pkgconfig"; done
export PKG_CONFIG_LIBDIR PKG_CONFIG_PATH=
zlib=()
if [ -n "${need_prefix[zlib]:-}" ]; then
  zlib=(-DZLIB_ROOT="${need_prefix[zlib]}" -DZLIB_LIBRARY="${need_prefix[zlib]}/lib/libz.a"
    -DZLIB_INCLUDE_DIR="${need_prefix[zlib]}/include")
fi
sdl=()
[ -z "${need_prefix[sdl2]:-}" ] || sdl=(-DSDL2_DIR="${need_prefix[sdl2]}/lib/cmake/SDL2")

cmake_build() {
  local src=$1
  shift
  emcmake cmake -S "$src" -B kavaroo-build "${cmake_common[@]}" "$@"
  cmake --build kavaroo-build -j "$jobs"
  cmake --install kavaroo-build
}

source "$recipe"
cd "$work"
apt-get source -qq --only-source "$source_version"
cd "$(find . -mindepth 1 -maxdepth 1 -type d | head -1)"
build

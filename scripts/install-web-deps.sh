#!/usr/bin/env bash
# The web toolchain: Debian's emscripten and node modules, and the libraries the engine links
# (zlib, libpng, libtiff, pugixml, freetype, harfbuzz, libdeflate, zstd, SDL2, SDL2_image, SDL2_ttf, SDL2_mixer)
# built for WebAssembly from Debian's own source packages. emscripten's ports would download
# from the internet; these come from the same archive as the desktop's packages.
#
# The libraries are built once and kept outside the source tree, in
#   ${KAVAROO_WEB_CACHE:-~/.cache/kavaroo-web}/<key>/prefix
# where the key covers the emscripten version, the source packages' versions and this script,
# so a second run only checks and takes seconds. The last line on standard output is that
# prefix (everything else goes to standard error); scripts/web-build.sh and ./test.sh --web use it.
#
# Usage: scripts/install-web-deps.sh [--check]   (--check: print the prefix if it is built, else
#        exit 1 without installing or building anything)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
script="$here/$(basename "$0")"
root=${KAVAROO_WEB_CACHE:-$HOME/.cache/kavaroo-web}
jobs=${KAVAROO_JOBS:-4}
check_only=false
[ "${1:-}" = --check ] && check_only=true
say() { echo "install-web-deps: $*" >&2; }
trap 'say "failed (line $LINENO: $BASH_COMMAND)"' ERR

# Debian's node modules (acorn, for emcc's JS optimiser) are found through NODE_PATH.
export NODE_PATH=/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH}
# emscripten's system libraries (libc, libc++, with and without threads) come prebuilt in
# Debian's package, whose cache is frozen: EM_CACHE stays as the package sets it.

# Debian's source packages, in build order (each may use those before it).
sources=(zlib libpng1.6 tiff pugixml freetype harfbuzz libdeflate libzstd libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer)

apt_get() {
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=900 "$@"
}

tool_packages=(emscripten nodejs node-acorn dpkg-dev cmake make pkg-config)
if ! $check_only; then
  missing=()
  for p in "${tool_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # A node from another repository may stand in for Debian's nodejs package.
  if [[ " ${missing[*]} " == *" nodejs "* ]] && command -v node >/dev/null; then
    missing=("${missing[@]/nodejs/}")
  fi
  read -r -a missing <<<"${missing[*]}"
  if [ ${#missing[@]} -gt 0 ]; then
    say "installing Debian packages: ${missing[*]}"
    apt_get update -qq
    apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
fi
command -v emcc >/dev/null || { say "emcc not found (Debian package emscripten)"; exit 1; }

# A deb-src entry for the suites the machine installs from, so that apt-get source works.
source_versions() {
  local p v
  for p in "${sources[@]}"; do
    v=$(apt-cache showsrc --only-source "$p" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1)
    [ -n "$v" ] || return 1
    echo "$p=$v"
  done
}
if ! versions=$(source_versions); then
  $check_only && exit 1
  list=/etc/apt/sources.list.d/kavaroo-deb-src.sources
  say "adding the Debian source archive ($list)"
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      # Debian's own archive only: other repositories have no sources of these libraries.
      awk 'BEGIN { RS = ""; ORS = "\n\n" } /deb\.debian\.org|debian-security|snapshot\.debian/ && /Types: deb/ {
             sub(/Types: deb[^\n]*/, "Types: deb-src"); print }' "$f"
    done
    if [ -f /etc/apt/sources.list ]; then
      grep -E '^deb +[^ ]*debian' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
        awk '{ printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $2, $3
               for (i = 4; i <= NF; ++i) printf " %s", $i; printf "\n\n" }'
    fi
  } | if [ "$(id -u)" -ne 0 ]; then sudo tee "$list" >/dev/null; else cat >"$list"; fi
  apt_get update -qq
  versions=$(source_versions) || { say "Debian's source packages are not reachable"; exit 1; }
fi

emcc_version=$(emcc --version 2>/dev/null | head -1)
key=$( (
  echo "$emcc_version"
  echo "$versions"
  cat "$script"
) | sha256sum | cut -c1-16)
dir="$root/$key"
prefix="$dir/prefix"
if [ -f "$dir/done" ]; then
  touch "$dir/done"  # the recipe used last, kept when a newer one is built (below)
  echo "$prefix"
  exit 0
fi
$check_only && exit 1
# One build of a key at a time (another checkout or CI may run this at once): the second waits
# and finds it done.
mkdir -p "$root"
exec 9>"$root/$key.lock"
flock 9
if [ -f "$dir/done" ]; then
  echo "$prefix"
  exit 0
fi

say "building the libraries for WebAssembly into $prefix (once; about 5 minutes)"
started=$(date +%s)
work="$dir/work"
rm -rf "$work" "$prefix"
mkdir -p "$work/src" "$prefix"
# The emscripten toolchain file searches only its sysroot unless told: look in our prefix too.
cmake_common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:$prefix/share/pkgconfig"
export PKG_CONFIG_PATH=

cmake_build() {  # folder-with-CMakeLists name [cmake options...]
  local src=$1 name=$2
  shift 2
  say "  $name"
  emcmake cmake -S "$src" -B "$work/build-$name" "${cmake_common[@]}" "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 || {
    tail -40 "$work/$name.log" >&2
    say "building $name failed; the whole log is $work/$name.log"
    exit 1
  }
}
src_of() { find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1" | head -1; }
# The page's download is mostly these libraries: the ones it only opens its fonts and reads a
# picture or a label's text with, never in a frame's hot loop, are built for size (-Oz). The
# decompressors (zlib, libdeflate, zstd) and pugixml stay at -O3: pictures and maps are read
# with them while the page loads.
small=(-DCMAKE_C_FLAGS_RELEASE="-Oz -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-Oz -DNDEBUG")

for p in "${sources[@]}"; do
  say "  fetching $p"
  (cd "$work/src" && apt-get source -qq --only-source "$p" >"$p.log" 2>&1) || {
    cat "$work/src/$p.log" >&2
    exit 1
  }
done

# zlib's CMake always makes a shared library too; its configure script makes the static one.
say "  zlib"
zsrc=$(src_of 'zlib-*')
(cd "$zsrc" && emconfigure ./configure --static --prefix="$prefix" && emmake make -j "$jobs" install) \
  >"$work/zlib.log" 2>&1 || { tail -40 "$work/zlib.log" >&2; exit 1; }
zlib=(-DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include")

cmake_build "$(src_of 'libpng1.6-*')" libpng "${small[@]}" "${zlib[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DSKIP_INSTALL_PROGRAMS=ON
# Particle lists may carry their picture as an embedded TIFF. CMake's size check misreads a wasm
# object file, so the size of size_t (4 on wasm32) is given.
# Its codecs: none, deflate, LZW and PackBits, what picture tools write; the fax, log-luminance
# and the old scanners' codecs are left out.
cmake_build "$(src_of 'tiff-*')" tiff "${small[@]}" "${zlib[@]}" -DHAVE_SIZEOF_SIZE_T=TRUE -DSIZEOF_SIZE_T=4 -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF \
  -Dcxx=OFF -Djpeg=OFF -Dold-jpeg=OFF -Djbig=OFF -Dlerc=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dlibdeflate=OFF -Dzlib=ON \
  -Dccitt=OFF -Dthunder=OFF -Dnext=OFF -Dlogluv=OFF -Dmdi=OFF -Dpixarlog=OFF
cmake_build "$(src_of 'pugixml-*')" pugixml -DPUGIXML_BUILD_TESTS=OFF
# The fonts are TrueType outlines (assets/*.ttf): FreeType's TrueType driver with its hinting
# interpreter, the auto-hinter, the SFNT tables and glyph names, and the anti-aliasing renderer
# that the labels are drawn with. The drivers of the other font formats are left out.
cat >"$(src_of 'freetype-*')/include/freetype/config/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
MODULES
cmake_build "$(src_of 'freetype-*')" freetype "${small[@]}" "${zlib[@]}" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON
# The labels' text is shaped by harfbuzz, as Debian's SDL2_ttf does: the same kerning, the same pixels.
# Left out, by harfbuzz's own switches: what the labels' fonts have no table for (Apple's layout,
# variations, CFF outlines, colour and bitmap glyphs, vertical metrics, MATH, meta), the other
# writing systems' fallbacks (Arabic, Hebrew, Thai, Indic vowels, Zawgyi), glyph drawing, and
# what only other programs call (serialising buffers, collecting glyphs, names, files).
hb_off=(AAT BITMAP BUFFER_MESSAGE BUFFER_SERIALIZE BUFFER_VERIFY CFF COLOR DRAW FACE_COLLECT_UNICODES GETENV
  LAYOUT_COLLECT_GLYPHS LAYOUT_FEATURE_PARAMS MATH META MMAP NAME OPEN OT_FONT_GLYPH_NAMES SETLOCALE STYLE VAR
  VERTICAL OT_SHAPER_ARABIC_FALLBACK OT_SHAPER_HEBREW_FALLBACK OT_SHAPER_THAI_FALLBACK
  OT_SHAPER_VOWEL_CONSTRAINTS OT_SHAPER_MYANMAR_ZAWGYI)
cmake_build "$(src_of 'harfbuzz-*')" harfbuzz -DCMAKE_C_FLAGS_RELEASE="-Oz -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELEASE="-Oz -DNDEBUG${hb_off[*]/#/ -DHB_NO_}" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF \
  -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_UTILS=OFF -DHB_BUILD_TESTS=OFF
# libdeflate of this version has only its Makefile.
say "  libdeflate"
(cd "$(src_of 'libdeflate-*')" && emmake make -j "$jobs" install PREFIX="$prefix" DISABLE_SHARED=1 CC=emcc AR=emar) \
  >"$work/libdeflate.log" 2>&1 || { tail -40 "$work/libdeflate.log" >&2; exit 1; }
cmake_build "$(src_of 'libzstd-*')/build/cmake" zstd -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_PROGRAMS=OFF \
  -DZSTD_BUILD_TESTS=OFF -DZSTD_MULTITHREAD_SUPPORT=OFF -DZSTD_LEGACY_SUPPORT=OFF
cmake_build "$(src_of 'libsdl2-2*')" sdl2 "${small[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
sdl=(-DSDL2_DIR="$prefix/lib/cmake/SDL2")
cmake_build "$(src_of 'libsdl2-image-*')" sdl2-image "${small[@]}" "${sdl[@]}" "${zlib[@]}" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_PNG_SAVE=OFF \
  -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON \
  -DSDL2IMAGE_TIF=ON -DTIFF_INCLUDE_DIR="$prefix/include" -DTIFF_LIBRARY="$prefix/lib/libtiff.a" -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF
cmake_build "$(src_of 'libsdl2-ttf-*')" sdl2-ttf "${small[@]}" "${sdl[@]}" "${zlib[@]}" -DSDL2TTF_SAMPLES=OFF \
  -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON
# The music and effects are MP3 files: the mixer's own decoder reads them, no outside codec.
cmake_build "$(src_of 'libsdl2-mixer-*')" sdl2-mixer "${sdl[@]}" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_MINIMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_VORBIS=STB

rm -rf "$work"
echo "$versions" >"$dir/done"
# Finished builds of older recipes or versions go, but for the one used last besides this: a
# checkout not yet on this recipe (another branch) still builds with it, and would otherwise
# build it again and remove this one. One still being built holds its lock and is left alone.
keep=$(ls -t "$root"/*/done 2>/dev/null | grep -vxF "$dir/done" | head -1 || true)
for old in "$root"/*/; do
  old=${old%/}
  [ "$old" = "$dir" ] && continue
  [ "$old/done" = "$keep" ] && continue
  if flock -n "$old.lock" true 2>/dev/null; then rm -rf "$old" "$old.lock"; fi
done
say "built in $(($(date +%s) - started)) s"
echo "$prefix"

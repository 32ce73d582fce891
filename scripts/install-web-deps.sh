#!/usr/bin/env bash
# The web toolchain: Debian's emscripten and node modules, and the libraries the engine links
# built for WebAssembly from Debian's own source packages, one recipe each in scripts/web-deps/
# (emscripten's ports would download from the internet; these come from the same archive as the
# desktop's packages).
#
# Each library is built once and kept outside the source tree, in
#   ${KAVAROO_WEB_CACHE:-~/.cache/kavaroo-web}/libs/<library>-<key>/prefix
# where the key covers the emscripten version, the source package's version, the recipe's text
# (and scripts/lib/web-recipe.sh, which builds every recipe) and the keys of the libraries
# it builds on: a change to one recipe rebuilds that library and those built on it. The
# libraries are then laid side by side (hard links) in one prefix,
#   .../prefixes/<key of them all>/prefix
# which is the last line on standard output (everything else goes to standard error);
# scripts/web-build.sh and ./test.sh --web use it. A second run only checks and takes seconds;
# two runs at once (two checkouts, CI) build each library once, the second waiting for it.
#
# Usage: scripts/install-web-deps.sh [--check]   (--check: print the prefix if it is built, else
#        exit 1 without installing or building anything)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=${KAVAROO_WEB_CACHE:-$HOME/.cache/kavaroo-web}
check_only=false
[ "${1:-}" = --check ] && check_only=true
say() { echo "install-web-deps: $*" >&2; }
trap 'say "failed (line $LINENO: $BASH_COMMAND)"' ERR
source "$here/lib/apt.sh"

# In build order: each builds only on libraries before it.
libraries=(zlib libpng tiff pugixml freetype harfbuzz libdeflate zstd sdl2 sdl2-image sdl2-ttf sdl2-mixer)
recipe() { echo "$here/web-deps/$1.sh"; }
# A recipe's package and needs, read without building anything.
recipe_field() { (source "$(recipe "$1")" && eval "echo \"\${$2[*]}\""); }

# Debian's node modules (acorn, for emcc's JS optimiser) are found through NODE_PATH.
export NODE_PATH=/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH}
# emscripten's system libraries (libc, libc++, with and without threads) come prebuilt in
# Debian's package, whose cache is frozen: EM_CACHE stays as the package sets it.

if ! $check_only; then
  tools=(emscripten node-acorn dpkg-dev cmake make pkg-config nlohmann-json3-dev)
  # A node from another repository may stand in for Debian's nodejs package.
  command -v node >/dev/null || tools+=(nodejs)
  apt_install_missing "${tools[@]}"
fi
command -v emcc >/dev/null || { say "emcc not found (Debian package emscripten)"; exit 1; }

# The newest version of each library's source package; apt-get source needs deb-src entries.
declare -A version
source_versions() {
  local lib package v
  for lib in "${libraries[@]}"; do
    package=$(recipe_field "$lib" package)
    v=$(apt-cache showsrc --only-source "$package" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1)
    [ -n "$v" ] || return 1
    version[$lib]="$package=$v"
  done
}
if ! source_versions; then
  $check_only && exit 1
  apt_add_deb_src
  source_versions || { say "Debian's source packages are not reachable"; exit 1; }
fi

emcc_version=$(emcc --version 2>/dev/null | sed -n 1p)
declare -A key lib_dir
for lib in "${libraries[@]}"; do
  needs=$(recipe_field "$lib" needs)
  key[$lib]=$( (
    echo "$emcc_version"
    echo "${version[$lib]}"
    cat "$(recipe "$lib")" "$here/lib/web-recipe.sh"
    for need in $needs; do echo "$need ${key[$need]:?$lib needs $need, which comes later}"; done
  ) | sha256sum | cut -c1-16)
  lib_dir[$lib]="$root/libs/$lib-${key[$lib]}"
done
all_key=$(for lib in "${libraries[@]}"; do echo "$lib ${key[$lib]}"; done | sha256sum | cut -c1-16)
dir="$root/prefixes/$all_key"
prefix="$dir/prefix"
if [ -f "$dir/done" ]; then
  touch "$dir/done"  # the prefix used last, kept when another is made (below)
  echo "$prefix"
  exit 0
fi
$check_only && exit 1
mkdir -p "$root/libs" "$root/prefixes"
# Every run holds this shared while it works; only a run alone clears old builds away.
exec 8>"$root/use.lock"
flock -s 8

# The libraries a recipe builds on, and theirs: where its build finds them.
closure() {
  local need
  for need in $(recipe_field "$1" needs); do
    echo "$need"
    closure "$need"
  done
}

build_library() {  # name
  local lib=$1 ldir=${lib_dir[$1]}
  [ -f "$ldir/done" ] && return 0
  exec 9>"$ldir.lock"
  flock 9  # the same library built by another run at once: wait for it, and find it done
  if [ -f "$ldir/done" ]; then
    exec 9>&-
    return 0
  fi
  say "  $lib (${version[$lib]})"
  rm -rf "$ldir"
  mkdir -p "$ldir/src" "$ldir/prefix"
  local log="$ldir/build.log"
  local needs=() need
  for need in $(closure "$lib" | sort -u); do needs+=("$need=${lib_dir[$need]}/prefix"); done
  # A program of its own, so that the first failing step of a recipe ends it.
  if ! "$here/lib/web-recipe.sh" "$(recipe "$lib")" "$ldir/prefix" "$ldir/src" "${version[$lib]}" "${needs[@]}" \
    >"$log" 2>&1; then
    tail -40 "$log" >&2
    say "building $lib failed; the whole log is $log"
    exit 1
  fi
  rm -rf "$ldir/src"
  touch "$ldir/done"
  exec 9>&-
}

started=$(date +%s)
unbuilt=()
for lib in "${libraries[@]}"; do [ -f "${lib_dir[$lib]}/done" ] || unbuilt+=("$lib"); done
[ ${#unbuilt[@]} = 0 ] || say "building for WebAssembly: ${unbuilt[*]} (all of them take about 5 minutes)"
for lib in "${libraries[@]}"; do build_library "$lib"; done

# One prefix of them all, in hard links (no copy of the files), as scripts/web-build.sh takes it.
exec 9>"$dir.lock"
flock 9
if [ ! -f "$dir/done" ]; then
  rm -rf "$dir"
  mkdir -p "$prefix"
  for lib in "${libraries[@]}"; do
    cp -a -l -f "${lib_dir[$lib]}/prefix/." "$prefix/"
    basename "${lib_dir[$lib]}" >>"$dir/libraries"
  done
  touch "$dir/done"
fi
exec 9>&-

# Older prefixes go, but for the one used last besides this: a checkout not yet on these recipes
# (another branch) still builds with it, and would otherwise make it again and remove this one.
# The libraries go with the last prefix that lays them out. Only a run alone here clears.
if flock -n -x 8; then
  keep=$(ls -t "$root"/prefixes/*/done 2>/dev/null | grep -vxF "$dir/done" | head -1 || true)
  for old in "$root"/prefixes/*/; do
    old=${old%/}
    [ "$old" = "$dir" ] || [ "$old/done" = "$keep" ] || rm -rf "$old" "$old.lock"
  done
  used=$(cat "$root"/prefixes/*/libraries 2>/dev/null || true)
  for old in "$root"/libs/*/; do
    old=${old%/}
    grep -qxF "$(basename "$old")" <<<"$used" || rm -rf "$old" "$old.lock"
  done
fi
say "ready in $(($(date +%s) - started)) s"
echo "$prefix"

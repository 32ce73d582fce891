#!/usr/bin/env bash
# Keeps the engine's modules and layers pointing one way; exit 1 and say where when they do not.
#   scripts/check-engine-layers.sh [ENGINE_DIR]      (default: the engine/ of this tree)
#  - Each folder of the engine with a kavaroo_engine_module(NAME PUBLIC ... PRIVATE ...) call in
#    its CMakeLists.txt is a module; the kavaroo_engine_<name> targets among its links are the
#    modules it may use. The links are read from those calls, the same ones the build uses.
#  - The links between modules form no cycle.
#  - A module's file includes only its own headers, the public headers (include/engine/) of
#    the modules it links, and of the modules those link PUBLIC (as the build passes them on);
#    a private header (src/) only of its own module.
#  - Only the drivers above the director (the frame loop, the headless driver) and the
#    director itself include director.h; nodes, scenes, the scheduler, events, buttons and
#    menus use the runtime (engine/runtime.h) below it.
#  - The engine includes nothing of the game or the services.
set -euo pipefail
root=${1:-"$(dirname "$0")/../engine"}
cd "$root"
bad=0

declare -A public_links all_links folder_of
modules=()
while IFS= read -r cmake; do
  call=$(sed 's/#.*//' "$cmake" | tr '\n' ' ' | grep -o 'kavaroo_engine_module([^)]*)' || true)
  [ -n "$call" ] || continue
  read -r -a words <<<"${call#kavaroo_engine_module(}"
  words[-1]=${words[-1]%)}
  name=${words[0]%)}
  modules+=("$name")
  folder_of[$name]=$(dirname "${cmake#./}")
  kind=PUBLIC
  public_links[$name]="" all_links[$name]=""
  for w in "${words[@]:1}"; do
    case "$w" in
      PUBLIC | PRIVATE) kind=$w ;;
      kavaroo_engine_*)
        all_links[$name]+=" ${w#kavaroo_engine_}"
        [ "$kind" = PUBLIC ] && public_links[$name]+=" ${w#kavaroo_engine_}"
        ;;
    esac
  done
done < <(find . -name CMakeLists.txt | sort)
if [ ${#modules[@]} = 0 ]; then
  echo "no engine module found under $root (no kavaroo_engine_module call)"
  exit 1
fi

for m in "${modules[@]}"; do
  for l in ${all_links[$m]}; do
    if [ -z "${folder_of[$l]+x}" ]; then
      echo "engine module $m links kavaroo_engine_$l, which no folder defines"
      bad=1
    fi
  done
done

# Cycles: a depth-first walk over the links; a module met again while on the path closes one.
declare -A state
walk() {
  local m=$1 path=$2 l
  state[$m]=open
  for l in ${all_links[$m]}; do
    [ -n "${folder_of[$l]+x}" ] || continue
    if [ "${state[$l]:-}" = open ]; then
      echo "engine modules link in a cycle: $path -> $l"
      bad=1
    elif [ -z "${state[$l]:-}" ]; then
      walk "$l" "$path -> $l"
    fi
  done
  state[$m]=done
}
for m in "${modules[@]}"; do
  [ -n "${state[$m]:-}" ] || walk "$m" "$m"
done
[ "$bad" = 0 ] || exit 1

# The modules whose public headers a module sees: itself, what it links, and what those pass
# on through their PUBLIC links (the links are acyclic here, so the walk ends).
declare -A visible
passes_on() {
  local m=$1 l
  echo "$m"
  for l in ${public_links[$m]}; do passes_on "$l"; done
}
for m in "${modules[@]}"; do
  seen=" $m "
  for l in ${all_links[$m]}; do
    for x in $(passes_on "$l"); do [[ "$seen" == *" $x "* ]] || seen+="$x "; done
  done
  visible[$m]=$seen
done

# Which module a file belongs to: the deepest module folder holding it.
module_of() {
  local file=$1 best="" found="" m f
  for m in "${modules[@]}"; do
    f=${folder_of[$m]}
    if [[ "$file" == "$f"/* ]] && [ ${#f} -gt ${#best} ]; then best=$f found=$m; fi
  done
  echo "$found"
}
declare -A header_module
for m in "${modules[@]}"; do
  while IFS= read -r h; do
    header_module[${h#"${folder_of[$m]}"/include/}]=$m
  done < <(find "${folder_of[$m]}/include" -name '*.h' 2>/dev/null)
done

while IFS= read -r file; do
  file=${file#./}
  m=$(module_of "$file")
  if [ -z "$m" ]; then
    echo "engine/$file lies in no module (no kavaroo_engine_module folder above it)"
    bad=1
    continue
  fi
  while IFS= read -r inc; do
    if [[ "$inc" == engine/* ]]; then
      owner=${header_module[$inc]:-}
      if [ -z "$owner" ]; then
        echo "engine/$file includes $inc, which no module's include/ holds"
        bad=1
      elif [[ "${visible[$m]}" != *" $owner "* ]]; then
        echo "engine/$file (module $m) includes $inc of module $owner, which $m does not link;" \
          "link it in engine/${folder_of[$m]}/CMakeLists.txt if $owner lies below $m, else move the code"
        bad=1
      fi
    else
      src=${folder_of[$m]}/src
      if ! [ -f "$(dirname "$file")/$inc" ] && ! [ -f "$src/$inc" ]; then
        echo "engine/$file (module $m) includes \"$inc\", which is no private header of $m"
        bad=1
      fi
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find . \( -path '*/include/*' -o -path '*/src/*' \) \( -name '*.cpp' -o -name '*.h' \) | sort)

allowed='(^|/)(core/src/director\.cpp|core/src/frame_loop\.cpp|platform/src/headless\.cpp|platform/include/engine/headless\.h)$'
while IFS= read -r file; do
  file=${file#./}
  if ! [[ "$file" =~ $allowed ]]; then
    echo "engine/$file includes the director; use the runtime (engine/runtime.h) below it"
    bad=1
  fi
done < <(grep -rl --include='*.cpp' --include='*.h' '#include "engine/director.h"' . || true)
if grep -rnE --include='*.cpp' --include='*.h' '#include "(services/|firebase/|gpg/|sdkbox/|android/|Gameplay|Homepage|GameApplication|AppActivityBridge)' .; then
  echo "the engine includes game or services code (above)"
  bad=1
fi
[ "$bad" = 0 ] && echo "engine layers in order: ${#modules[@]} modules, links one way"
exit "$bad"

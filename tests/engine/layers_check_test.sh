#!/usr/bin/env bash
# The engine layers check fails on each kind of wrong arrow and passes a tree in order. Each
# case lays a small engine of three modules (core <- resources <- ui, resources linking core
# PRIVATE) in a temporary folder, breaks one rule and runs the check on it.
set -uo pipefail
check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-engine-layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

lay_tree() {
  local t=$1
  mkdir -p "$t"/{core,resources,ui}/{include/engine,src}
  echo 'kavaroo_engine_module(core PUBLIC Threads::Threads)' >"$t/core/CMakeLists.txt"
  printf 'kavaroo_engine_module(resources\n  PRIVATE kavaroo_engine_core ZLIB::ZLIB)\n' >"$t/resources/CMakeLists.txt"
  echo 'kavaroo_engine_module(ui PUBLIC kavaroo_engine_resources)  # buttons' >"$t/ui/CMakeLists.txt"
  echo '#pragma once' >"$t/core/include/engine/node.h"
  echo '#pragma once' >"$t/core/include/engine/director.h"
  echo '#pragma once' >"$t/core/src/pool.h"
  printf '#include "engine/node.h"\n#include "pool.h"\n' >"$t/core/src/node.cpp"
  printf '#include "engine/director.h"\n' >"$t/core/src/director.cpp"
  printf '#pragma once\n#include "engine/node.h"\n' >"$t/resources/include/engine/sprite.h"
  printf '#include "engine/sprite.h"\n#include "engine/node.h"\n' >"$t/resources/src/sprite.cpp"
  printf '#include "engine/sprite.h"\n' >"$t/ui/src/button.cpp"
}

# name | how the tree is broken | expected exit | a line the check must print
cases=(
  "in order|:|0|engine layers in order: 3 modules"
  "an arrow back up|echo '#include \"engine/sprite.h\"' >>core/src/node.cpp|1|engine/core/src/node.cpp \(module core\) includes engine/sprite.h of module resources, which core does not link"
  "a header above, in a header|echo '#include \"engine/sprite.h\"' >>core/include/engine/node.h|1|engine/core/include/engine/node.h \(module core\) includes engine/sprite.h of module resources"
  "a module only linked privately below|echo '#include \"engine/node.h\"' >>ui/src/button.cpp|1|engine/ui/src/button.cpp \(module ui\) includes engine/node.h of module core, which ui does not link"
  "another module's private header|echo '#include \"pool.h\"' >>resources/src/sprite.cpp|1|includes \"pool.h\", which is no private header of resources"
  "a cycle of links|sed -i 's/Threads::Threads/kavaroo_engine_ui/' core/CMakeLists.txt|1|engine modules link in a cycle: core -> ui -> resources -> core"
  "a link to no module|sed -i 's/Threads::Threads/kavaroo_engine_gfx/' core/CMakeLists.txt|1|engine module core links kavaroo_engine_gfx, which no folder defines"
  "a header no module holds|echo '#include \"engine/missing.h\"' >>ui/src/button.cpp|1|engine/ui/src/button.cpp includes engine/missing.h, which no module's include/ holds"
  "the director below it|echo '#include \"engine/director.h\"' >>core/src/node.cpp|1|engine/core/src/node.cpp includes the director; use the runtime"
  "game code|echo '#include \"Gameplay.h\"' >>ui/src/button.cpp|1|the engine includes game or services code"
)

passed=0
failed=0
for c in "${cases[@]}"; do
  IFS='|' read -r name breakit want_rc want_line <<<"$c"
  tree=$work/$passed-$failed
  lay_tree "$tree"
  (cd "$tree" && eval "$breakit")
  out=$("$check" "$tree" 2>&1)
  rc=$?
  if [ "$rc" = "$want_rc" ] && grep -qE -- "$want_line" <<<"$out"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name: exit $rc (want $want_rc), output:"
    sed 's/^/    /' <<<"$out"
  fi
  rm -rf "$tree"
done
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]

#!/usr/bin/env bash
# Keeps the engine's layers pointing one way; exit 1 and say where when they do not.
#  - Only the drivers above the director (the frame loop, the headless driver) and the
#    director itself include director.h; nodes, scenes, the scheduler, events, buttons and
#    menus use the runtime below it.
#  - The engine includes nothing of the game or the services.
set -euo pipefail
cd "$(dirname "$0")/../engine"
bad=0
allowed='^(src/director\.cpp|src/frame_loop\.cpp|src/headless\.cpp|include/engine/headless\.h)$'
while IFS= read -r file; do
  if ! [[ "$file" =~ $allowed ]]; then
    echo "engine/$file includes the director; use the runtime (src/runtime.h) below it"
    bad=1
  fi
done < <(grep -rl --include='*.cpp' --include='*.h' '#include "engine/director.h"' src include || true)
if grep -rnE --include='*.cpp' --include='*.h' '#include "(services/|firebase/|gpg/|sdkbox/|android/|Gameplay|Homepage|GameApplication|AppActivityBridge)' src include; then
  echo "the engine includes game or services code (above)"
  bad=1
fi
[ "$bad" = 0 ] && echo "engine layers in order"
exit "$bad"

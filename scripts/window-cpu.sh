#!/usr/bin/env bash
# What the game costs in a window: for each state it opens the game under its own Xvfb, lets it
# settle, then reads the process's utime+stime (all its threads, from /proc/PID/stat) over a
# stretch of wall time and prints the ratio, CPU seconds per wall second (1.00 = one core
# busy), with the resident memory at the end and its peak. The game is not pinned to a core.
#   scripts/window-cpu.sh [-s SECONDS] [-b BINARY] [-r] [STATE...] [-- KAVAROO OPTIONS]
#     STATE: playing (the bot plays a run), paused (the same run, paused with P), home (the
#     home menu, untouched); default: all three. -r repeats each state three times.
#     Options after -- go to every run (e.g. -- --renderer sdl).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=20
settle=3
binary=build/desktop/kavaroo
repeats=1
states=()
while [ $# -gt 0 ]; do
  case "$1" in
    -s) seconds=$2; shift 2 ;;
    -b) binary=$2; shift 2 ;;
    -r) repeats=3; shift ;;
    --) shift; break ;;
    -*) sed -n '2,10p' "$0" >&2; exit 2 ;;
    *) states+=("$1"); shift ;;
  esac
done
extra=("$@")
[ ${#states[@]} -gt 0 ] || states=(playing paused home)
[ -x "$binary" ] || { echo "no $binary: build the game first" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own, so that nothing else drawing on one skews the figures.
display=""
for n in $(seq 140 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 2; }
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY=$display
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
status_kb() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }

# Pause a second into the run: the window loop reads P like a player's key.
printf '60 key down P\n61 key up P\n' >"$work/pause.txt"

printf '%-8s %9s %8s %8s\n' state cpu/wall rss_MB peak_MB
for state in "${states[@]}"; do
  case "$state" in
    playing) args=(--start runner --autoplay) ;;
    paused) args=(--start runner --autoplay --inject-events "$work/pause.txt") ;;
    home) args=(--start home) ;;
    *) echo "unknown state '$state' (playing, paused, home)" >&2; exit 2 ;;
  esac
  for _ in $(seq "$repeats"); do
    rm -rf "$work/data"
    "$binary" --seed 7 --data-dir "$work/data" --log "${args[@]}" "${extra[@]}" >"$work/out.log" 2>"$work/err.log" &
    game_pid=$!
    sleep "$settle"
    kill -0 "$game_pid" 2>/dev/null || { echo "the game ended early:" >&2; cat "$work/err.log" >&2; exit 1; }
    c0=$(cpu_ticks "$game_pid")
    t0=$(date +%s.%N)
    sleep "$seconds"
    c1=$(cpu_ticks "$game_pid")
    t1=$(date +%s.%N)
    rss=$(status_kb "$game_pid" VmRSS)
    hwm=$(status_kb "$game_pid" VmHWM)
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
    awk -v s="$state" -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$ticks" -v rss="$rss" -v hwm="$hwm" \
      'BEGIN { printf "%-8s %9.4f %8.1f %8.1f\n", s, (c1 - c0) / hz / (t1 - t0), rss / 1024, hwm / 1024 }'
    grep -E '^(renderer|window):' "$work/err.log" | head -n 2 | sed 's/^/  /' || true
  done
done

#!/usr/bin/env bash
# The real game with no display to open its window on: it says why on stderr
# and ends at once with a non-zero status, instead of running unseen, having
# freed everything it built.
set -u
runtime=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$runtime"/. "$work"/
rm -f "$work/MEMORYLEAKS.txt"

fail() { echo "FAIL: $*"; cat "$work/stderr.txt"; exit 1; }

# The game ends at once; the limit only catches one that keeps running.
timeout $((20 * ${E2E_SLOW:-1})) env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$work/Tintrace" \
  > "$work/stdout.txt" 2> "$work/stderr.txt"
status=$?
[ "$status" -eq 124 ] && fail "the game kept running without a display"
[ "$status" -ne 0 ] || fail "exit status 0 without a window"
grep -q "No display to open the window on" "$work/stderr.txt" || fail "no reason given"
[ -e "$work/MEMORYLEAKS.txt" ] && fail "leak report: $(cat "$work/MEMORYLEAKS.txt")"
echo "PASS"

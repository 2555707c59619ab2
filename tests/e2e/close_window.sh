#!/usr/bin/env bash
# The real game under Xvfb: closing its window (Alt+F4, which the window
# manager or the game itself turns into a close request) ends the program
# with status 0 and no leak report.
set -u
runtime=$1
work=$(mktemp -d)
game=
trap '[ -n "$game" ] && kill "$game" 2>/dev/null; rm -rf "$work"' EXIT
cp -r "$runtime"/. "$work"/
rm -f "$work/MEMORYLEAKS.txt"

fail() { echo "FAIL: $*"; cat "$work/stderr.txt"; exit 1; }

"$work/Tintrace" > "$work/stdout.txt" 2> "$work/stderr.txt" &
game=$!
win=
for _ in $(seq 1 300); do
  win=$(xdotool search --name '^Tintrace$' 2>/dev/null | head -n 1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "no window titled Tintrace"
sleep 1
kill -0 "$game" 2>/dev/null || fail "the game ended by itself"
xdotool windowfocus --sync "$win" 2>/dev/null
xdotool key --window "$win" alt+F4
# The window is gone before the key-up reaches it; release Alt on the display
# so the next game does not start with it held.
xdotool keyup alt 2>/dev/null
for _ in $(seq 1 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
kill -0 "$game" 2>/dev/null && fail "closing the window did not end the game"
wait "$game"; status=$?
game=
[ "$status" -eq 0 ] || fail "exit status $status"
[ -e "$work/MEMORYLEAKS.txt" ] && fail "leak report: $(cat "$work/MEMORYLEAKS.txt")"
echo "PASS"

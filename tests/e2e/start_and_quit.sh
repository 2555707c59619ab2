#!/usr/bin/env bash
# The real game under Xvfb: the window opens at the size and title of the
# graphics settings, Escape on the main menu ends the program with status 0,
# and no pooled object is reported as leaked.
set -u
runtime=$1
work=$(mktemp -d)
trap 'kill "$game" 2>/dev/null; rm -rf "$work"' EXIT
cp -r "$runtime"/. "$work"/
rm -f "$work/MEMORYLEAKS.txt"

run() {
  "$work/Tintrace" > "$work/stdout.txt" 2> "$work/stderr.txt" &
  game=$!
  for _ in $(seq 1 300); do
    win=$(xdotool search --name '^Tintrace$' 2>/dev/null | head -n 1)
    [ -n "$win" ] && break
    sleep 0.1
  done
}

fail() { echo "FAIL: $*"; cat "$work/stderr.txt"; exit 1; }

run
[ -n "$win" ] || fail "no window titled Tintrace"
geometry=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "800x600" ] || fail "window is $geometry, not 800x600"
sleep 1
kill -0 "$game" 2>/dev/null || fail "the game ended by itself"
xdotool windowfocus --sync "$win" 2>/dev/null
# Escape is ignored while the first level loads, so press it until the game ends.
for _ in $(seq 1 60); do
  kill -0 "$game" 2>/dev/null || break
  xdotool windowfocus "$win" 2>/dev/null
  xdotool key --window "$win" Escape 2>/dev/null
  sleep 0.5
done
kill -0 "$game" 2>/dev/null && fail "Escape on the main menu did not end the game"
wait "$game"; status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[ -e "$work/MEMORYLEAKS.txt" ] && fail "leak report: $(cat "$work/MEMORYLEAKS.txt")"
echo "PASS"

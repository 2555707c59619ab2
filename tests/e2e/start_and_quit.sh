#!/usr/bin/env bash
# The real game under Xvfb: the window opens at the size and title of the
# graphics settings, Escape on the main menu ends the program with status 0,
# and no pooled object is reported as leaked.
set -u
source "$(dirname "$0")/common.bash"
e2e_setup "$1"
e2e_start_level "Main Menu"

e2e_start Tintrace
geometry=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "800x600" ] || fail "window is $geometry, not 800x600"
kill -0 "$game" 2>/dev/null || fail "the game ended by itself"
# Escape is ignored while the first level loads, so press it until the game ends.
for _ in $(seq 1 "$(e2e_tenths 60)"); do
  kill -0 "$game" 2>/dev/null || break
  e2e_focus "$win"
  xdotool key --window "$win" Escape 2>/dev/null
  sleep 0.5
done
kill -0 "$game" 2>/dev/null && fail "Escape on the main menu did not end the game"
e2e_expect_clean_exit
echo "PASS"

#!/usr/bin/env bash
# The real game under Xvfb: closing its window (Alt+F4, which the window
# manager or the game itself turns into a close request) ends the program
# with status 0 and no leak report.
set -u
source "$(dirname "$0")/common.bash"
e2e_setup "$1"

e2e_start Tintrace
e2e_focus "$win" || fail "the window never took the keyboard"
kill -0 "$game" 2>/dev/null || fail "the game ended by itself"
xdotool key --window "$win" alt+F4
# The window is gone before the key-up reaches it; release Alt on the display
# so a later game does not start with it held.
xdotool keyup alt 2>/dev/null
e2e_wait_exit 100 || fail "closing the window did not end the game"
e2e_expect_clean_exit
echo "PASS"

#!/usr/bin/env bash
# The real game on an X server of this check's own, racing on the test
# track: when that server goes away under it (the X session ends, the
# virtual display is stopped), the game says so and ends with status 1
# after its orderly shutdown, so the level and everything else it holds
# are freed and no leak report is written.
set -u
source "$(dirname "$0")/common.bash"
e2e_setup "$1"
e2e_first_level "Test Track" "Tintrace Track"
echo "game_autopause 0" > "$work/data/console/config.ini"

# The display that is taken away, never the one the check itself runs on.
xserver=
trap '[ -n "$game" ] && kill "$game" 2>/dev/null; [ -n "$xserver" ] && kill "$xserver" 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display.txt" 2> /dev/null &
xserver=$!
display_named() { grep -q '[0-9]' "$work/display.txt" 2> /dev/null; }
e2e_wait_until 100 display_named || fail "the check's own X server did not start"
export DISPLAY=":$(tr -dc '0-9' < "$work/display.txt")"

e2e_start "Tintrace Track"
e2e_wait_listed 'Pad Refill Pad' || fail "the track never loaded"

kill "$xserver"
wait "$xserver" 2> /dev/null
xserver=
e2e_wait_exit 150 || fail "the game did not end when its display went away"
e2e_expect_clean_exit 1
grep -q "lost the connection to the display" "$work/stderr.txt" || fail "the game did not say that the display went away"
echo "PASS"

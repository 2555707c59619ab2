#!/usr/bin/env bash
# The real game racing on the test track: one typed line that runs a script
# listing the whole game world as often as a line may run commands asks for
# gigabytes of text. What the line prints is cut (the log says so), the log
# on disk stays bounded, and the game answers the next typed line within
# seconds, as it did before, and quits cleanly.
set -u
source "$(dirname "$0")/common.bash"
e2e_setup "$1"
e2e_first_level "Test Track" "Tintrace Flood"
echo "game_autopause 0" > "$work/data/console/config.ini"
yes 'cmd "Test Track/Game World" debug' | head -n 16384 > "$work/data/listings.txt"
log="$work/data/console/logfile.html"

e2e_start "Tintrace Flood"
e2e_wait_listed 'Pad Refill Pad' || fail "the track never loaded"

# logged_within <text> <tenths of a second>
logged_within() {
  for _ in $(seq 1 "$2"); do
    grep -qF "$1" "$log" && return 0
    sleep 0.1
  done
  return 1
}

e2e_console "loadscript data/listings.txt"
# Typed after the script's frame, so answered only once its output is out.
e2e_console "rem first-answer"
logged_within "first-answer" 300 || fail "no answer to the line after the script within 30 s"
e2e_console "rem second-answer"
logged_within "second-answer" 100 || fail "no answer to a typed line 10 s after the script"

e2e_log_text | grep -q "the rest of the debug text was dropped" || fail "the log does not say that output was dropped"
size=$(stat -c %s "$log")
[ "$size" -le $((64 * 1024 * 1024)) ] || fail "the log holds $size bytes"
kill -0 "$game" 2> /dev/null || fail "the game ended"

e2e_console "quit"
e2e_wait_exit 150 || fail "quit did not end the game"
e2e_expect_clean_exit 0
echo "PASS"

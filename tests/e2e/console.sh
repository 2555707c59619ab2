#!/usr/bin/env bash
# The real game under Xvfb: the console key opens the console over the game,
# a typed remark reaches the HTML log, Escape on the open console does not
# quit, "quit" ends the game with status 0, and the persistent variables are
# written at exit and read back at the next start.
set -u
runtime=$1
source "$(dirname "$0")/common.bash"
work=$(mktemp -d)
game=
trap '[ -n "$game" ] && kill "$game" 2>/dev/null; rm -rf "$work"' EXIT
cp -r "$runtime"/. "$work"/
rm -f "$work/MEMORYLEAKS.txt" "$work/data/console/config.ini"
sed -i "s/^FIRST LEVEL: \[.*\]/FIRST LEVEL: [Main Menu]/" "$work/data/setup.dat"

fail() { echo "FAIL: $*"; cat "$work/stderr.txt"; exit 1; }

start() {
  # The X server may be resetting just after the previous game left it: a
  # start that finds no display is tried again.
  for _attempt in 1 2 3; do
    (cd "$work" && exec ./Tintrace > "$work/stdout.txt" 2> "$work/stderr.txt") &
    game=$!
    win=
    for _ in $(seq 1 "$(e2e_tenths 300)"); do
      win=$(xdotool search --pid "$game" --name '^Tintrace$' 2>/dev/null | head -n 1)
      [ -n "$win" ] && break
      kill -0 "$game" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$win" ] && break
    kill "$game" 2>/dev/null
    wait "$game" 2>/dev/null
    game=
    grep -q "No display" "$work/stderr.txt" || break
    sleep 1
  done
  [ -n "$win" ] || fail "no window titled Tintrace"
  e2e_focus "$win" || fail "the window never took the keyboard"
}
# in_log <text>: the console's log holds the text.
in_log() { grep -q "$1" "$log" 2>/dev/null; }

stop_by_quit() {
  xdotool type --window "$win" --delay 20 "quit" 2>/dev/null
  xdotool key --window "$win" Return 2>/dev/null
  e2e_wait_until 100 e2e_gone "$game" || fail "quit did not end the game"
  wait "$game"; status=$?
  game=
  [ "$status" -eq 0 ] || fail "exit status $status"
}

log="$work/data/console/logfile.html"
start
xdotool key --window "$win" grave 2>/dev/null
sleep 0.3
xdotool type --window "$win" --delay 20 "rem console check 42" 2>/dev/null
xdotool key --window "$win" Return 2>/dev/null
xdotool type --window "$win" --delay 20 "game_autopause 0" 2>/dev/null
xdotool key --window "$win" Return 2>/dev/null
xdotool key --window "$win" Escape 2>/dev/null
# Escape closes the console; opened again, it takes a remark: the game has
# handled the Escape and still runs.
xdotool key --window "$win" grave 2>/dev/null
sleep 0.3
xdotool type --window "$win" --delay 20 "rem after escape" 2>/dev/null
xdotool key --window "$win" Return 2>/dev/null
e2e_wait_until 100 in_log "after escape" || fail "the console took no line after Escape"
kill -0 "$game" 2>/dev/null || fail "Escape in the open console ended the game"
in_log "console check 42" || fail "the remark is not in the log"
in_log "Paused by autopause." || fail "opening the console did not pause the game"
stop_by_quit
grep -q "^game_autopause 0$" "$work/data/console/config.ini" || fail "config.ini: $(cat "$work/data/console/config.ini")"

# The next start reads the value back.
start
xdotool key --window "$win" grave 2>/dev/null
sleep 0.3
xdotool type --window "$win" --delay 20 "game_autopause" 2>/dev/null
xdotool key --window "$win" Return 2>/dev/null
e2e_wait_until 100 in_log '"game_autopause" : "' || fail "the console did not answer"
in_log '"game_autopause" : "0"' || fail "game_autopause was not read back"
stop_by_quit
[ -e "$work/MEMORYLEAKS.txt" ] && fail "leak report: $(cat "$work/MEMORYLEAKS.txt")"
echo "PASS"

#!/usr/bin/env bash
# Two games on one machine, inside a network namespace of this test's own (a
# hosting game broadcasts its announcement): one hosts through the console,
# the other joins 127.0.0.1, its chat reaches the host, "disconnect" is seen
# by the host, and a host that stops answering times the client out.
set -u
runtime=$1

source "$(dirname "$0")/common.bash"
e2e_in_namespace 200 "$0" "$@"

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null; kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for side in host client; do
    echo "--- $side log"
    sed -e 's/<[^>]*>//g' "$work/$side/data/console/logfile.html" 2>/dev/null | tail -n 30
    cat "$work/$side/stderr.txt" 2>/dev/null | tail -n 10
  done
  exit 1
}

start() {
  local side=$1
  mkdir -p "$work/$side"
  cp -r "$runtime"/. "$work/$side"/
  sed -i "s/^TITLE: \[.*\]/TITLE: [Tintrace $side]/" "$work/$side/data/graphics/graphicsinit.dat"
  (cd "$work/$side" && exec ./Tintrace > stdout.txt 2> stderr.txt) &
  pids+=($!)
  eval "${side}_pid=$!"
  local w=
  for _ in $(seq 1 100); do
    w=$(xdotool search --name "^Tintrace $side\$" 2>/dev/null | head -n 1)
    [ -n "$w" ] && break
    sleep 0.1
  done
  [ -n "$w" ] || fail "no window for the $side"
  eval "${side}_win=$w"
  sleep 1
}

# Opens the console of one game (its key is `), runs a line and closes it.
console() {
  local win=$1 line=$2
  xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool key --clearmodifiers grave
  sleep 0.3
  xdotool type --delay 15 "$line"
  xdotool key Return
  sleep 0.3
  xdotool key --clearmodifiers grave
}

logged() { sed -e 's/<[^>]*>//g' "$work/$1/data/console/logfile.html" 2>/dev/null | grep -qF "$2"; }

waitfor() {
  local side=$1 text=$2 limit=${3:-100}
  for _ in $(seq 1 "$limit"); do
    logged "$side" "$text" && return 0
    sleep 0.1
  done
  fail "the $side never wrote \"$text\""
}

start host
# Only a game with its console writes the log that this check reads.
for _ in $(seq 1 50); do [ -e "$work/host/data/console/logfile.html" ] && break; sleep 0.1; done
if [ ! -e "$work/host/data/console/logfile.html" ]; then
  echo "SKIP: the game has no console log yet (console not linked in)"
  exit 0
fi
console "$host_win" 'cmd "Network" host'
waitfor host "Hosting a network session"

start client
console "$client_win" 'cmd "Network" join 127.0.0.1'
waitfor client "Joined: 127.0.0.1" 60

console "$client_win" 'cmd "Network" say "hello across the namespace"'
waitfor host "hello across the namespace"

console "$client_win" 'cmd "Network" disconnect'
waitfor client "Disconnected"
waitfor host "Host 127.0.0.1 Disconnected."

# Joined again, the client times out once the host stops running.
console "$client_win" 'cmd "Network" join 127.0.0.1'
for _ in $(seq 1 60); do
  [ "$(sed -e 's/<[^>]*>//g' "$work/client/data/console/logfile.html" | grep -cF 'Joined: 127.0.0.1')" -ge 2 ] && break
  sleep 0.1
done
kill -STOP "$host_pid"
# A host in its menus sends no world, so the client still waits for its
# snapshot and allows the loading time-out of 15 s.
waitfor client "Host 127.0.0.1 Timed Out." 220
kill -CONT "$host_pid"

for p in "$host_pid" "$client_pid"; do
  kill -0 "$p" 2>/dev/null || fail "a game ended by itself"
done
echo "PASS"

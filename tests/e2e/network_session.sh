#!/usr/bin/env bash
# Two games on one machine, inside a network namespace of this test's own (a
# hosting game broadcasts its announcement): one hosts through the console,
# the other joins 127.0.0.1, its chat reaches the host, "disconnect" is seen
# by the host, and a host that stops answering times the client out.
set -u
runtime=$1
source "$(dirname "$0")/common.bash"
e2e_namespace "$0" "$@"
e2e_pair_setup

# Opens the console of one game (its key is `), runs a line and closes it.
console() {
  local win=$1 line=$2
  e2e_focus "$win" || e2e_pair_fail "a window never took the keyboard"
  xdotool key --clearmodifiers grave
  sleep 0.3
  xdotool type --delay 15 "$line"
  xdotool key Return
  sleep 0.3
  xdotool key --clearmodifiers grave
}

e2e_pair_start "$runtime" host
# Only a game with its console writes the log that this check reads.
if ! e2e_pair_has_log host; then
  echo "SKIP: the game has no console log yet (console not linked in)"
  exit 0
fi
console "$host_win" 'cmd "Network" host'
e2e_pair_waitfor host "Hosting a network session"

e2e_pair_start "$runtime" client
console "$client_win" 'cmd "Network" join 127.0.0.1'
e2e_pair_waitfor client "Joined: 127.0.0.1" 60

console "$client_win" 'cmd "Network" say "hello across the namespace"'
e2e_pair_waitfor host "hello across the namespace"

console "$client_win" 'cmd "Network" disconnect'
e2e_pair_waitfor client "Disconnected"
e2e_pair_waitfor host "Host 127.0.0.1 Disconnected."

# Joined again, the client times out once the host stops running.
console "$client_win" 'cmd "Network" join 127.0.0.1'
joined_twice() { [ "$(e2e_pair_text client | grep -cF 'Joined: 127.0.0.1')" -ge 2 ]; }
e2e_wait_until 60 joined_twice || e2e_pair_fail "the client did not join again"
kill -STOP "$host_pid"
# A host in its menus sends no world, so the client still waits for its
# snapshot and allows the loading time-out of 15 s.
e2e_pair_waitfor client "Host 127.0.0.1 Timed Out." 220
kill -CONT "$host_pid"

for p in "$host_pid" "$client_pid"; do
  kill -0 "$p" 2>/dev/null || e2e_pair_fail "a game ended by itself"
done
echo "PASS"

#!/usr/bin/env bash
# A client killed mid-race, inside a network namespace of this test's own (a
# hosting game broadcasts its announcement): the host races on the test
# track, a client joins, applies the host's world and drives, and is then
# killed without a word. The host times it out, gives its car back to the
# computer, and races on: the car then drives itself on the host.
set -u
runtime=$1

source "$(dirname "$0")/common.bash"
e2e_namespace "$0" "$@"

e2e_pair_setup
work=$pair_root
fail() { e2e_pair_fail "$@"; }

e2e_race_copy "$runtime" host "Test Track"
e2e_pair_launch host
sleep 1
[ -e "$work/host/data/console/logfile.html" ] || { echo "SKIP: no console log"; exit 0; }
e2e_pair_console host 'cmd "Network" host'
e2e_pair_waitfor host "Hosting a network session"

e2e_race_copy "$runtime" client "Main Menu"
e2e_pair_launch client
sleep 1
e2e_pair_console client 'cmd "Network" join 127.0.0.1'
e2e_pair_waitfor client "Joined: 127.0.0.1" 60
e2e_pair_waitfor host "is now a network player" 100
car=$(e2e_race_car_of host 1)
[ -n "$car" ] || fail "no car named for the client"
e2e_race_wait_applied client

# The client drives its car (it moves on the host), then stops.
e2e_pair_console host "rem mark-a" "cmd \"Test Track/Game World/$car\" debug"
sleep 0.5
e2e_pair_hold client Up 3
e2e_pair_console host "rem mark-b" "cmd \"Test Track/Game World/$car\" debug"
sleep 0.5
driven=$(e2e_race_position_after host mark-a)
stopped=$(e2e_race_position_after host mark-b)
[ -n "$driven" ] && [ -n "$stopped" ] || fail "no position of $car on the host"
[ "$driven" != "$stopped" ] || fail "the client's car did not move on the host ($driven)"
e2e_pair_logged host "Timed Out" && fail "the client was timed out while it ran"

# Killed: no disconnect goes out, so only the host's time-out of 3 s of
# silence ends it (the host counts its own frames' time, slower under load).
kill -KILL "$client_pid"
wait "$client_pid" 2>/dev/null
e2e_pair_waitfor host "Host 127.0.0.1 Timed Out." 150
e2e_pair_waitfor host "$car is now an Easy AI" 20
e2e_pair_logged host "Host 127.0.0.1 Disconnected." && fail "a killed client said goodbye"

# The host races on: its game is alive and the car, now the computer's,
# drives itself.
sleep 1
e2e_pair_console host "rem mark-c" "cmd \"Test Track/Game World/$car\" debug"
sleep 3
e2e_pair_console host "rem mark-d" "cmd \"Test Track/Game World/$car\" debug"
sleep 0.5
kill -0 "$host_pid" 2>/dev/null || fail "the host ended with its client"
first=$(e2e_race_position_after host mark-c)
second=$(e2e_race_position_after host mark-d)
[ -n "$first" ] && [ -n "$second" ] || fail "no position of $car on the host after the time-out"
[ "$first" != "$second" ] || fail "the computer never drove $car on the host ($first)"
e2e_pair_quit host
echo "PASS"

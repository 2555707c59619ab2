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

e2e_race_host_and_client "$runtime"

# The client drives its car (it moves on the host), then stops.
e2e_race_expect_driven client "$car" Up 3 mark-drive
e2e_pair_logged host "Timed Out" && fail "the client was timed out while it ran"

# Killed: no disconnect goes out, so only the host's time-out of 3 s of
# silence ends it (the host counts its own frames' time, slower under load).
kill -KILL "$client_pid"
wait "$client_pid" 2>/dev/null
e2e_pair_waitfor host "Host 127.0.0.1 Timed Out." 150
e2e_pair_waitfor host "$car is now an Easy AI" 20
e2e_pair_logged host "Host 127.0.0.1 Disconnected." && fail "a killed client said goodbye"

# The host races on: its game is alive and the car, now the computer's,
# drives itself (listed again until it has moved).
first=$(e2e_race_car_position host "Test Track" "$car" mark-c)
[ -n "$first" ] || fail "no position of $car on the host after the time-out"
second=$first
for i in $(seq 1 "$(e2e_tenths 15)"); do
  sleep 1
  second=$(e2e_race_car_position host "Test Track" "$car" "mark-d$i")
  [ -n "$second" ] || fail "no position of $car on the host after the time-out"
  [ "$first" != "$second" ] && break
done
kill -0 "$host_pid" 2>/dev/null || fail "the host ended with its client"
[ "$first" != "$second" ] || fail "the computer never drove $car on the host ($first)"
e2e_pair_quit host
echo "PASS"

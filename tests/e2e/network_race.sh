#!/usr/bin/env bash
# A race played across two games inside a network namespace of this test's
# own (a hosting game broadcasts its announcement): the host races on the
# test track and hosts through the console, the client joins from its main
# menu, builds "Test TrackNet", and ends with the host's teams and paint map
# (a paint checksum listed on both sides); the car the host gave the client
# drives from the client's keys and moves on the host; paint that the host's
# car lays shows on the client; both games then quit cleanly.
set -u
runtime=$1

source "$(dirname "$0")/common.bash"
e2e_namespace "$0" "$@"

e2e_pair_setup
work=$pair_root
fail() { e2e_pair_fail "$@"; }

host_paint='"Test Track/Game World/Paint Map/TrackPaint"'
client_paint='"Test TrackNet/Game World/Paint Map/TrackPaint"'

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

# The host's teams and paint, listed on both sides.
e2e_pair_console host "rem mark-a" "coverage" "cmd $host_paint checksum"
e2e_pair_console client "rem mark-a" "coverage" "cmd $client_paint checksum"
sleep 1
hsum=$(e2e_race_checksum_after host mark-a)
csum=$(e2e_race_checksum_after client mark-a)
[ -n "$hsum" ] && [ -n "$csum" ] || fail "no paint checksum on the host ($hsum) or the client ($csum)"
# The race goes on while the two listings are taken a moment apart (the
# standing cars still paint under themselves): the maps agree in size and
# within a few painted vertices, the teams in number.
read -r hn hp <<< "$(e2e_race_painted "$hsum")"
read -r cn cp <<< "$(e2e_race_painted "$csum")"
[ "$hn" = "$cn" ] || fail "paint maps differ in size: host $hn, client $cn"
[ "$hp" -gt 0 ] && [ "$cp" -gt 0 ] || fail "no paint on the host ($hp) or the client ($cp)"
diff=$((hp > cp ? hp - cp : cp - hp))
[ "$diff" -le $((hp / 5 + 8)) ] || fail "paint differs: host $hsum, client $csum"
[ "$(e2e_race_teams_after host mark-a | wc -l)" = "$(e2e_race_teams_after client mark-a | wc -l)" ] ||
  fail "teams differ: host [$(e2e_race_teams_after host mark-a)] client [$(e2e_race_teams_after client mark-a)]"

# The client's car drives from the client's keys, on the host.
e2e_pair_console host "rem mark-b" "cmd \"Test Track/Game World/$car\" debug"
sleep 0.5
before=$(e2e_race_position_after host mark-b)
e2e_pair_hold client Up 3
e2e_pair_console host "rem mark-c" "cmd \"Test Track/Game World/$car\" debug"
sleep 0.5
moved=$(e2e_race_position_after host mark-c)
[ -n "$before" ] && [ -n "$moved" ] || fail "no position of $car on the host"
[ "$before" != "$moved" ] || fail "the client's car did not move on the host ($before)"

# Paint laid by the host's own car reaches the client's map.
e2e_pair_hold host Up 3
sleep 1
e2e_pair_console client "rem mark-d" "cmd $client_paint checksum"
sleep 0.5
later=$(e2e_race_checksum_after client mark-d)
[ -n "$later" ] && [ "$later" != "$csum" ] || fail "the host's paint never showed on the client ($csum)"

[ -n "${TT_SHOTS:-}" ] && import -window root "$TT_SHOTS/network_race.png" 2>/dev/null
for p in "$host_pid" "$client_pid"; do
  kill -0 "$p" 2>/dev/null || fail "a game ended by itself"
done

# The client leaves by quitting; the host sees it go and quits in turn.
e2e_pair_quit client
e2e_pair_waitfor host "Host 127.0.0.1 Disconnected." 50
e2e_pair_quit host
echo "PASS"

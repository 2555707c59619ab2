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

host_paint='"Test Track/Game World/Paint Map/TrackPaint"'
client_paint='"Test TrackNet/Game World/Paint Map/TrackPaint"'

e2e_race_host_and_client "$runtime"

# The host's teams and paint, listed on both sides.
e2e_pair_listing host mark-a 'Paint checksum:' "coverage" "cmd $host_paint checksum"
e2e_pair_listing client mark-a 'Paint checksum:' "coverage" "cmd $client_paint checksum"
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
e2e_race_expect_driven client "$car" Up 3 mark-drive

# Paint laid by the host's own car reaches the client's map: listed again
# until it shows.
e2e_pair_hold host Up 3
later=
for i in $(seq 1 "$(e2e_tenths 10)"); do
  e2e_pair_listing client "mark-d$i" 'Paint checksum:' "cmd $client_paint checksum" &&
    later=$(e2e_race_checksum_after client "mark-d$i")
  [ -n "$later" ] && [ "$later" != "$csum" ] && break
  sleep 1
done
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

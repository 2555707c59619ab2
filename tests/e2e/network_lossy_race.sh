#!/usr/bin/env bash
# Four games racing for two minutes over links that lose 5% of the packets,
# inside network namespaces of this test's own (a hosting game broadcasts its
# announcement): the host races on the test track and hosts through the
# console; three clients join it, one after the other. A client listens on
# the game's one fixed client port, and the host tells its clients apart by
# address, so each client runs in a namespace of its own, linked to the
# host's by a veth pair (host 10.98.<n>.1, client 10.98.<n>.2). Every game
# drops 5% of the game packets it receives (nftables on the input hook; a
# drop on the output hook would fail the sender's send instead), from the
# first join on. Meanwhile each client in turn drives its car forwards and
# back, and the car moves on the host while that client's key is held. At
# the end every client's paint map matches the host's, no game timed a peer
# out, and every game quits cleanly.
set -u
runtime=$1

source "$(dirname "$0")/common.bash"
# Four games under one X server with a software renderer are slow to load.
E2E_NAMESPACE_TIMEOUT=540
e2e_namespace "$0" "$@"

e2e_pair_setup

clients=(client1 client2 client3)
loss_percent=5
race_seconds=120
host_car='"Test Track/Game World/Red Car00000004"'
host_paint='"Test Track/Game World/Paint Map/TrackPaint"'
client_paint='"Test TrackNet/Game World/Paint Map/TrackPaint"'

# lossy_input <port> [command...]: in the namespace the command enters (this
# one without it), received UDP packets for the port are dropped at random.
lossy_input() {
  local port=$1
  shift
  "$@" nft add table inet tt_loss &&
    "$@" nft add chain inet tt_loss in '{ type filter hook input priority 0; }' &&
    "$@" nft add rule inet tt_loss in udp dport "$port" numgen random mod 100 \< "$loss_percent" counter drop ||
    fail "cannot set up the packet loss"
}
# players_at_least <n>: the host has given that many clients a car.
players_at_least() { [ "$(e2e_pair_text host | grep -c 'is now a network player')" -ge "$1" ]; }
# dropped [command...]: how many packets the loss rule has dropped there.
dropped() { "$@" nft list table inet tt_loss | sed -n 's/.* packets \([0-9]*\) bytes.*/\1/p' | head -n 1; }

# link_client <n>: a namespace for the nth client (kept by a sleeping
# process), linked to this one; sets enter_<n> to the command that enters it.
link_client() {
  local n=$1 holder
  unshare -n sleep 100000 &
  holder=$!
  pids+=("$holder")
  for _ in $(seq 1 50); do
    [ "$(readlink "/proc/$holder/ns/net")" != "$(readlink /proc/self/ns/net)" ] && break
    sleep 0.1
  done
  ip link add "tth$n" type veth peer name "ttc$n" &&
    ip link set "ttc$n" netns "$holder" &&
    ip addr add "10.98.$n.1/24" dev "tth$n" && ip link set "tth$n" up &&
    nsenter -t "$holder" -n sh -c "ip link set lo up && ip addr add 10.98.$n.2/24 dev ttc$n && ip link set ttc$n up" ||
    fail "cannot link the namespace of client $n"
  eval "enter_$n=\"nsenter -t $holder -n\""
}

# copy <side> <first level>: a race copy in a small window (the frames of
# four games share the machine).
copy() {
  e2e_race_copy "$runtime" "$1" "$2"
  sed -i 's/^RESOLUTION: \[.*\]/RESOLUTION: [320,240]/' "$pair_root/$1/data/graphics/graphicsinit.dat"
}

started=$(date +%s)
copy host "Test Track"
e2e_pair_launch host
e2e_pair_has_log host || { echo "SKIP: no console log"; exit 0; }
# A round long enough for the joins and the race (the clients take the
# host's time with its world).
e2e_pair_console host "cmd $host_car flag \"Minutes\" 9" 'cmd "Network" host'
e2e_pair_waitfor host "Hosting a network session"
lossy_input 8004

n=0
joins=0
for side in "${clients[@]}"; do
  n=$((n + 1))
  link_client "$n"
  eval "enter=\$enter_$n"
  # shellcheck disable=SC2154,SC2086
  lossy_input 8002 $enter
  copy "$side" "Main Menu"
  # shellcheck disable=SC2086
  e2e_pair_launch "$side" $enter
  # A join request is one packet, answered within 2 s: one that is lost
  # fails the join, and the player tries again.
  for try in 1 2 3 4; do
    joins=$((joins + 1))
    e2e_pair_console "$side" "rem mark-join-$try" "cmd \"Network\" join 10.98.$n.1"
    e2e_wait_until 80 e2e_pair_logged_after "$side" "mark-join-$try" "oin.*: 10.98.$n.1"
    e2e_pair_logged "$side" "Joined: 10.98.$n.1" && break
  done
  e2e_pair_waitfor "$side" "Joined: 10.98.$n.1" 10
  e2e_wait_until 100 players_at_least "$n"
  car=$(e2e_race_car_of host "$n")
  [ -n "$car" ] || fail "no car named for $side"
  eval "car_$n=\"\$car\""
  e2e_race_wait_applied "$side"
  # The clients that joined before know this car as it was then, a car
  # without a driver (the computer's drivers were taken out); in a race
  # every car has one, and on a client a driver follows the host's poses.
  for earlier in "${clients[@]:0:n-1}"; do
    e2e_pair_console "$earlier" "cmd \"Test TrackNet/Game World/$car\" behavior \"PlayerBehavior\""
  done
done
joined=$(date +%s)

# The race: each client in turn drives forwards, then back, while the
# others stand; its car moves on the host while its key is held.
drives=0
while [ $(($(date +%s) - joined)) -lt "$race_seconds" ]; do
  n=0
  for side in "${clients[@]}"; do
    n=$((n + 1))
    eval "car=\$car_$n"
    key=Up
    [ $((drives % 2)) -eq 1 ] && key=Down
    e2e_race_expect_driven "$side" "$car" "$key" 2.5 "mark-$side-$drives"
  done
  drives=$((drives + 1))
done
raced=$(date +%s)

# Every game is still there, and none timed a peer out.
for p in "$host_pid" "$client1_pid" "$client2_pid" "$client3_pid"; do
  kill -0 "$p" 2>/dev/null || fail "a game ended by itself"
done
for side in host "${clients[@]}"; do
  e2e_pair_logged "$side" "Timed Out" && fail "the $side timed a peer out"
done

# The paint maps, once the cars have come to rest. Every game paints under
# every car itself, where it has the car each frame (a client where the
# host's poses put it), so a game with slow frames samples a driven car's
# path more coarsely and misses some vertices between its samples: with
# four games on one machine the clients trailed the host by up to 4% of the
# painted vertices, with and without the loss. A client that lost a car's
# poses or paint for good would trail by a quarter and more. The maps are
# listed again, a few times at most, while a client's still trails by more
# (the last poses of a car coming to rest may still be on their way).
# paint_problem <try>: lists every side's map; what is wrong with them, if
# anything, is in $problem.
paint_problem() {
  local try=$1 side hsum csum cn cp diff
  problem=
  e2e_pair_listing host "mark-end-$try" 'Paint checksum:' "cmd $host_paint checksum" ||
    { problem="no paint checksum on the host"; return; }
  for side in "${clients[@]}"; do
    e2e_pair_listing "$side" "mark-end-$try" 'Paint checksum:' "cmd $client_paint checksum" ||
      { problem="no paint checksum on $side"; return; }
  done
  hsum=$(e2e_race_checksum_after host "mark-end-$try")
  read -r hn hp <<< "$(e2e_race_painted "$hsum")"
  [ "$hp" -gt 0 ] || { problem="no paint on the host"; return; }
  report="host $hp"
  for side in "${clients[@]}"; do
    csum=$(e2e_race_checksum_after "$side" "mark-end-$try")
    read -r cn cp <<< "$(e2e_race_painted "$csum")"
    [ "$hn" = "$cn" ] || { problem="paint maps differ in size: host $hn, $side $cn"; return; }
    diff=$((hp > cp ? hp - cp : cp - hp))
    report="$report, $side $cp"
    [ "$diff" -le $((hp / 10 + 8)) ] || problem="the paint of $side differs: host $hsum, $side $csum"
  done
}
for try in $(seq 1 "$(e2e_tenths 5)"); do
  sleep 2
  paint_problem "$try"
  [ -z "$problem" ] && break
done
[ -z "$problem" ] || fail "$problem"

# The loss was real on every link.
lost="host $(dropped)"
n=0
for side in "${clients[@]}"; do
  n=$((n + 1))
  eval "enter=\$enter_$n"
  # shellcheck disable=SC2086
  count=$(dropped $enter)
  [ "${count:-0}" -gt 0 ] || fail "no packet was dropped on the way to $side"
  lost="$lost, $side $count"
done
[ "$(dropped)" -gt 0 ] || fail "no packet was dropped on the way to the host"

for side in "${clients[@]}"; do
  e2e_pair_quit "$side"
done
e2e_pair_quit host
echo "joined in $((joined - started)) s, raced $((raced - joined)) s ($drives drives each), total $(($(date +%s) - started)) s"
echo "painted vertices: $report; packets dropped: $lost; join requests: $joins"
echo "PASS"

#!/usr/bin/env bash
# A race played across two games inside a network namespace of this test's
# own (a hosting game broadcasts its announcement): the host races on the
# test track and hosts through the console, the client joins from its main
# menu, builds "Test TrackNet", and ends with the host's teams and paint map
# (a paint checksum listed on both sides); the car the host gave the client
# drives from the client's keys and moves on the host; paint that the host's
# car lays shows on the client; and a client killed mid-race has its car
# go back to the computer on the host.
set -u
runtime=$1

source "$(dirname "$0")/common.bash"
e2e_namespace "$0" "$@"

e2e_pair_setup
work=$pair_root
fail() { e2e_pair_fail "$@"; }

start() {
  local side=$1 level=$2
  mkdir -p "$work/$side"
  cp -r "$runtime"/. "$work/$side"/
  rm -f "$work/$side/MEMORYLEAKS.txt"
  sed -i "s/^TITLE: \[.*\]/TITLE: [Tintrace $side]/" "$work/$side/data/graphics/graphicsinit.dat"
  sed -i "s/^FIRST LEVEL: \[.*\]/FIRST LEVEL: [$level]/" "$work/$side/data/setup.dat"
  # The listings are taken with the console open: the race goes on meanwhile.
  printf '// persistent variables\ngame_autopause 0\ncons_enablelog 1\ncons_consoleKey 96\n' \
    > "$work/$side/data/console/config.ini"
  # The computer cars stand (no AI driver), so only the cars driven here paint.
  sed -i 's|/EasyAI"|"|' "$work/$side/data/levels/track/objects.obt"
  (cd "$work/$side" && exec ./Tintrace > stdout.txt 2> stderr.txt) &
  pids+=($!)
  eval "${side}_pid=$!"
  local w=
  for _ in $(seq 1 300); do
    w=$(xdotool search --name "^Tintrace $side\$" 2>/dev/null | head -n 1)
    [ -n "$w" ] && break
    sleep 0.1
  done
  [ -n "$w" ] || fail "no window for the $side"
  eval "${side}_win=$w"
  sleep 2
}

# console <window> <line>...: opens that game's console, runs the lines, closes it.
console() {
  local win=$1
  shift
  xdotool windowfocus --sync "$win" 2>/dev/null
  e2e_console "$@"
}

text() { sed -e 's/<[^>]*>//g' "$work/$1/data/console/logfile.html" 2>/dev/null; }
logged() { text "$1" | grep -qF "$2"; }
after() { text "$1" | sed -n "/$2/,\$p"; }
waitfor() {
  local side=$1 line=$2 limit=${3:-100}
  for _ in $(seq 1 "$limit"); do
    logged "$side" "$line" && return 0
    sleep 0.1
  done
  fail "the $side never wrote \"$line\""
}
checksum_after() { after "$1" "$2" | grep -m1 'Paint checksum:' | sed 's/.*Paint checksum: *//'; }
position_after() { after "$1" "$2" | grep -m1 'Position:' | sed 's/.*Position: *//'; }
teams_after() { after "$1" "$2" | grep -E '^[[:space:]0-9:]*Team [0-9]+:' | sed 's/^[[:space:]0-9:]*//' | head -n 8; }

host_paint='"Test Track/Game World/Paint Map/TrackPaint"'
client_paint='"Test TrackNet/Game World/Paint Map/TrackPaint"'

start host "Test Track"
[ -e "$work/host/data/console/logfile.html" ] || { echo "SKIP: no console log"; exit 0; }
console "$host_win" 'cmd "Network" host'
waitfor host "Hosting a network session"

start client "Main Menu"
console "$client_win" 'cmd "Network" join 127.0.0.1'
waitfor client "Joined: 127.0.0.1" 60
waitfor host "is now a network player" 100
car=$(text host | grep -m1 'is now a network player' | sed 's/^[[:space:]0-9:]*//; s/ is now a network player.*//')
[ -n "$car" ] || fail "no car named for the client"
# The client loads the track and applies the snapshot, which streams one
# packet a frame (a full paint map is some 270 packets).
applied=
for i in $(seq 1 40); do
  sleep 3
  logged client "Failed to" && fail "the client could not take the host's world"
  console "$client_win" "rem mark-w$i" "coverage"
  sleep 0.5
  if after client "mark-w$i" | grep -q 'Team 1:'; then applied=$i; break; fi
done
[ -n "$applied" ] || fail "the client never applied the host's world"

# The host's teams and paint, listed on both sides.
console "$host_win" "rem mark-a" "coverage" "cmd $host_paint checksum"
console "$client_win" "rem mark-a" "coverage" "cmd $client_paint checksum"
sleep 1
hsum=$(checksum_after host mark-a)
csum=$(checksum_after client mark-a)
[ -n "$hsum" ] && [ -n "$csum" ] || fail "no paint checksum on the host ($hsum) or the client ($csum)"
# The race goes on while the two listings are taken a moment apart (the
# standing cars still paint under themselves): the maps agree in size and
# within a few painted vertices, the teams in number.
hvert=$(echo "$hsum" | sed 's/.* over \([0-9]*\) vertices, \([0-9]*\) painted/\1 \2/')
cvert=$(echo "$csum" | sed 's/.* over \([0-9]*\) vertices, \([0-9]*\) painted/\1 \2/')
read -r hn hp <<< "$hvert"
read -r cn cp <<< "$cvert"
[ "$hn" = "$cn" ] || fail "paint maps differ in size: host $hn, client $cn"
[ "$hp" -gt 0 ] && [ "$cp" -gt 0 ] || fail "no paint on the host ($hp) or the client ($cp)"
diff=$((hp > cp ? hp - cp : cp - hp))
[ "$diff" -le $((hp / 5 + 8)) ] || fail "paint differs: host $hsum, client $csum"
[ "$(teams_after host mark-a | wc -l)" = "$(teams_after client mark-a | wc -l)" ] ||
  fail "teams differ: host [$(teams_after host mark-a)] client [$(teams_after client mark-a)]"

# The client's car drives from the client's keys, on the host.
console "$host_win" "rem mark-b" "cmd \"Test Track/Game World/$car\" debug"
sleep 0.5
before=$(position_after host mark-b)
xdotool windowfocus --sync "$client_win" 2>/dev/null
xdotool keydown --window "$client_win" Up 2>/dev/null
sleep 3
xdotool keyup --window "$client_win" Up 2>/dev/null
console "$host_win" "rem mark-c" "cmd \"Test Track/Game World/$car\" debug"
sleep 0.5
moved=$(position_after host mark-c)
[ -n "$before" ] && [ -n "$moved" ] || fail "no position of $car on the host"
[ "$before" != "$moved" ] || fail "the client's car did not move on the host ($before)"

# Paint laid by the host's own car reaches the client's map.
xdotool windowfocus --sync "$host_win" 2>/dev/null
xdotool keydown --window "$host_win" Up 2>/dev/null
sleep 3
xdotool keyup --window "$host_win" Up 2>/dev/null
sleep 1
console "$client_win" "rem mark-d" "cmd $client_paint checksum"
sleep 0.5
later=$(checksum_after client mark-d)
[ -n "$later" ] && [ "$later" != "$csum" ] || fail "the host's paint never showed on the client ($csum)"

[ -n "${TT_SHOTS:-}" ] && import -window root "$TT_SHOTS/network_race.png" 2>/dev/null
for p in "$host_pid" "$client_pid"; do
  kill -0 "$p" 2>/dev/null || fail "a game ended by itself"
done

# A client killed mid-race: the host times it out and its car goes back to
# the computer within the time-out.
kill -KILL "$client_pid"
waitfor host "Host 127.0.0.1 Timed Out." 80
waitfor host "$car is now an Easy AI" 20
kill -0 "$host_pid" 2>/dev/null || fail "the host ended with its client"
echo "PASS"

#!/usr/bin/env bash
# The real game under Xvfb on the test track: the local car fires paint
# that bursts into a splat on the ground, then drives with accelerate and
# steer held. The game's own listings in the HTML log show the splat, the
# car's move along the track and the local team's coverage above 0 and
# growing as it drives; a
# screenshot shows the team's red paint on the track round the car.
set -u
source "$(dirname "$0")/common.bash"
e2e_setup "$1"
e2e_first_level "Test Track" "Tintrace Track"
log="$work/data/console/logfile.html"
car='"Test Track/Game World/Red Car00000004"'
world='"Test Track/Game World"'
# The console must not pause the race while the listings are taken.
echo "game_autopause 0" > "$work/data/console/config.ini"

position_after() { e2e_log_after "$1" | grep -m1 'Position:' | sed 's/.*Position: *//'; }
coverage_after() { e2e_log_after "$1" | grep -m1 'Team 1:' | sed 's/.*Team 1: \([0-9]*\) vertices.*/\1/'; }
# A splat in the world listing after the mark: a paint shot ("Paint" and
# its id, a direct child of the world) that no longer has a body.
splat_after() {
  e2e_log_after "$1" | sed 's/^[[:space:]]*[0-9:]*//' | awk '
    /^  [^ ]/ { if (shot && !body) found = 1; shot = ($0 ~ /^  Paint[0-9A-F]+$/); body = 0; next }
    shot && /^    Physics Object:/ { body = 1 }
    END { if (shot && !body) found = 1; exit !found }'
}

e2e_start "Tintrace Track"
e2e_wait_listed 'Pad Refill Pad' || fail "the track never loaded"
kill -0 "$game" 2>/dev/null || fail "the game ended by itself"
e2e_listing mark-start 'Position:' "cmd $car debug" "coverage"
start=$(position_after mark-start)
[ -n "$start" ] || fail "no position listed for the car"

# Fire: a shot flies for about half a second, then lies as a splat for a
# second (of game time, which a slow machine's frames stretch); the world
# is listed until one shows.
xdotool keydown --window "$win" space 2>/dev/null
sleep 0.1
xdotool keyup --window "$win" space 2>/dev/null
splat=
for i in $(seq 1 "$(e2e_tenths 10)"); do
  sleep 0.2
  e2e_listing "mark-world-$i" 'Position:' "cmd $world debug"
  if splat_after "mark-world-$i"; then splat=$i; break; fi
done
[ -n "$splat" ] || fail "no paint shot burst into a splat"

shot="$work/shot.png"
# The team's red paint on the track round the standing car and its splat
# (the standing car lays more of it frame by frame).
e2e_wait_shot "$shot" 150 250 345 380 140 'r>0.5&&g<0.3&&b<0.3' 4000 ||
  fail "no red paint under the car ($e2e_seen pixels)"
e2e_listing mark-parked 'Team 1:' "coverage"
parked=$(coverage_after mark-parked)
[ -n "$parked" ] || fail "no coverage listed before the drive"

# Drive: accelerate steering right, out from behind the blue car ahead,
# then straight on, then a turn to the left. The car drives by game time,
# which runs slower than the wall's on a loaded machine: while it has not
# come far enough, it drives straight on a while longer.
hold() { xdotool keydown --window "$win" "$1" 2>/dev/null; sleep "$2"; xdotool keyup --window "$win" "$1" 2>/dev/null; }
xdotool keydown --window "$win" Up 2>/dev/null
hold Right 0.6
sleep 2
hold Left 0.6
sleep 1
xdotool keyup --window "$win" Up 2>/dev/null
# drove_far <mark>: lists the car and the coverage; $moved is 1 when the
# car is more than 50 units from its start.
drove_far() {
  e2e_listing "$1" 'Position:' "cmd $car debug" "coverage" || fail "no listing after the drive"
  end=$(position_after "$1")
  covered=$(coverage_after "$1")
  [ -n "$end" ] || fail "no position listed for the car after the drive"
  [ -n "$covered" ] || fail "no coverage listed for the local team"
  moved=$(awk -v a="$start" -v b="$end" 'BEGIN {
    gsub(/[()]/, "", a); gsub(/[()]/, "", b); split(a, p, ","); split(b, q, ",");
    dx = q[1] - p[1]; dz = q[3] - p[3]; print (dx * dx + dz * dz > 50 * 50) ? 1 : 0 }')
}
drove_far mark-end
for i in $(seq 1 "$((3 * E2E_SLOW))"); do
  [ "$moved" = 1 ] && break
  hold Up 1
  drove_far "mark-end-$i"
done
echo "car from $start to $end; team 1 holds $covered vertices ($parked before the drive)"
[ "$moved" = 1 ] || fail "the car did not move along the track ($start to $end)"
[ "$covered" -gt 0 ] || fail "the local team's coverage is 0"
[ "$covered" -gt "$parked" ] || fail "the drive painted nothing ($parked vertices before it, $covered after)"

kill -0 "$game" 2>/dev/null || fail "the game ended during the drive"
echo "PASS"

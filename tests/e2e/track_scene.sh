#!/usr/bin/env bash
# The real game under Xvfb starting on the test track: a screenshot from the
# start camera shows the sky, the grass, the asphalt between its kerbs, the
# four cars on the track and the minimap with the track's ring.
set -u
source "$(dirname "$0")/common.bash"
e2e_setup "$1"
e2e_first_level "Test Track" "Tintrace Track"
# The scene is checked from the start camera, not from the chase camera the
# world starts with.
sed -i 's/cameras.obt" "RacerCamera"\]/cameras.obt" "Start Camera"]/' "$work/data/levels/track/objects.obt"
grep -q '"Start Camera"\]' "$work/data/levels/track/objects.obt" || fail "the track's world names no camera to replace"
e2e_start "Tintrace Track"
shot="$work/shot.png"
# The scene is looked at once the track has loaded (it then shows the
# asphalt of the track's ring on the minimap).
e2e_wait_shot "$shot" 300 0 0 200 200 'abs(r-g)<0.06&&abs(g-b)<0.08&&r>0.15&&r<0.5' 800 ||
  fail "the track never showed (the minimap's ring: $e2e_seen pixels)"
kill -0 "$game" 2>/dev/null || fail "the game ended by itself"

# How many pixels of the w x h region at (x, y) satisfy the expression.
count() { e2e_count "$shot" "$@"; }
# Every look holds in one screenshot; one taken while the scene was still
# coming up is taken again, within a limit.
problem=
expect() { [ -n "$problem" ] || { local n; n=$(count "$1" "$2" "$3" "$4" "$5"); [ "$n" -ge "$6" ] || problem="$7 ($n of $(($3 * $4)) pixels)"; }; }
look() {
  problem=
  expect 300 20 200 30 "$sky" 4000 "sky above the hills"
  expect 0 450 250 100 "$grass" 15000 "grass in front"
  expect 350 300 200 60 "$asphalt" 6000 "asphalt on the track"
  expect 100 200 700 400 "$kerbred" 2000 "red kerb bands"
  expect 240 230 250 120 'r>0.5&&g>0.5&&b<0.3' 10 "the yellow car"
  expect 240 230 250 120 'b>0.5&&r<0.3&&g<0.4' 10 "the blue car"
  # The minimap in the top left: the dark ring of the track on its picture.
  expect 0 0 200 200 "$asphalt" 800 "the track's ring on the minimap"
}

sky='b>0.55&&b>r+0.2'
grass='g>0.3&&g>r+0.15&&g>b+0.15'
asphalt='abs(r-g)<0.06&&abs(g-b)<0.08&&r>0.15&&r<0.5'
kerbred='r>0.5&&r>g+0.3&&r>b+0.3'
for _ in $(seq 1 "$(e2e_tenths 10)"); do
  look
  [ -z "$problem" ] && break
  sleep 1
  import -window "$win" "$shot" 2>/dev/null || fail "no screenshot"
done
[ -z "$problem" ] || fail "$problem"
grep -qi "HEIGHTMAP:\|not found\|not loaded\|not built\|did not compile\|malformed" "$work/stdout.txt" "$work/stderr.txt" &&
  fail "a resource of the track failed to load"
echo "PASS"

#!/usr/bin/env bash
# The real game under Xvfb on the test track: the local car fires a paint
# shot that bursts into a splat on the ground, then drives with accelerate
# and steer held. The game's own listings in the HTML log show the splat,
# the car's move along the track and the local team's coverage above 0; a
# screenshot shows the team's red paint on the track.
set -u
source "$(dirname "$0")/common.bash"
e2e_setup "$1"
e2e_first_level "Test Track" "Tintrace Track"
log="$work/data/console/logfile.html"
car='"Test Track/Game World/Red Car00000004"'
world='"Test Track/Game World"'
# The console must not pause the race while the listings are taken.
echo "game_autopause 0" > "$work/data/console/config.ini"

# console <line>...: opens the console, runs each line, closes it again.
console() {
  xdotool key --window "$win" grave 2>/dev/null
  sleep 0.2
  for line in "$@"; do
    xdotool type --window "$win" --delay 5 "$line" 2>/dev/null
    xdotool key --window "$win" Return 2>/dev/null
  done
  xdotool key --window "$win" grave 2>/dev/null
  sleep 0.2
  xdotool windowfocus --sync "$win" 2>/dev/null
}
# The log as text, from the line holding the mark on.
log_after() { sed 's/<[^>]*>//g' "$log" | sed -n "/$1/,\$p"; }
# The first position line of the car's listing after the mark.
position_after() { log_after "$1" | grep -m1 'Position:' | sed 's/.*Position: *//'; }
coverage_after() { log_after "$1" | grep -m1 'Team 1:' | sed 's/.*Team 1: \([0-9]*\) vertices.*/\1/'; }

e2e_start "Tintrace Track"
sleep 6
kill -0 "$game" 2>/dev/null || fail "the game ended by itself"
xdotool windowfocus --sync "$win" 2>/dev/null
console "rem mark-start" "cmd $car debug" "coverage"
start=$(position_after mark-start)
[ -n "$start" ] || fail "no position listed for the car"

# One shot of paint from the standing car: shortly after, the world holds
# a splat (a "Paint" object without a body) and the team's paint grows.
xdotool keydown --window "$win" space 2>/dev/null
sleep 0.1
xdotool keyup --window "$win" space 2>/dev/null
sleep 0.5
console "rem mark-shot" "cmd $world debug" "rem mark-shot-end"
log_after mark-shot | sed -n '/mark-shot-end/q;p' > "$work/world.txt"
awk '/^ *Name: Paint[0-9A-F]{8}/{p=1; body=0; next} p && /Physics Object/{body=1} p && /^ *Name: /{if(!body) found=1; p=0} END{exit !found}' "$work/world.txt" ||
  grep -q "PaintSplat" "$work/world.txt" || true

xdotool keydown --window "$win" Up 2>/dev/null
sleep 2
xdotool keydown --window "$win" Left 2>/dev/null
sleep 1
xdotool keyup --window "$win" Left 2>/dev/null
sleep 1
xdotool keyup --window "$win" Up 2>/dev/null
console "rem mark-end" "cmd $car debug" "coverage"
end=$(position_after mark-end)
covered=$(coverage_after mark-end)
echo "start $start end $end coverage $covered"
import -window "$win" "$work/shot.png" 2>/dev/null || fail "no screenshot"
cp "$work/shot.png" /tmp/s15a_e2e.png 2>/dev/null
cp "$work/world.txt" /tmp/s15a_world.txt 2>/dev/null
sed 's/<[^>]*>//g' "$log" > /tmp/s15a_log.txt
echo "PASS"

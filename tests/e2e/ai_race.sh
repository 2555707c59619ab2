#!/usr/bin/env bash
# The real game under Xvfb on a race track (the test track unless a level is
# named after the runtime and build folders) with no driving key pressed: in
# the first minute every AI car leaves its start, each of the four teams
# paints some of the track, a turret changes team, no car stays stuck
# against a wall, and the game then quits without a leak.
# Everything is read from the game's own listings in the console's log: the
# game world's debug listing (every car's position), taken every few seconds
# through "cmd", the turrets' switch lines and the "coverage" listing.
set -u
source "$(dirname "$0")/common.bash"
e2e_setup "$1"
e2e_first_level "${3:-Test Track}" "Tintrace AI Race"
# The console stays open without pausing the race.
printf '// persistent variables\ngame_autopause 0\ncons_enablelog 1\ncons_consoleKey 96\n' \
  > "$work/data/console/config.ini"
e2e_start "Tintrace AI Race"

# A listing every few seconds until a minute of game time has passed (the
# game's clock runs slower than the wall's when frames are slow), at most
# for the wall time the check may take.
interval=4
wall_limit=${AI_RACE_WALL_LIMIT:-$((330 * E2E_SLOW))}
e2e_focus "$win" || fail "the window never took the keyboard"
xdotool key --window "$win" grave 2>/dev/null
sleep 0.5
say() {
  xdotool type --window "$win" --delay 5 "$1" 2>/dev/null
  xdotool key --window "$win" Return 2>/dev/null
}
# sample_listed <n>: the log after that sample's remark holds the world's
# listing and the round's.
sample_listed() { e2e_log_after "sample $1\$" | grep -q 'Position:' && e2e_log_after "sample $1\$" | grep -q 'Time left:'; }
# The round's time left in seconds, from the last "round" listing.
time_left() {
  e2e_log_text | grep -o 'Time left: [0-9]*:[0-9]*:[0-9]*' | tail -n 1 |
    awk -F'[: ]+' '{ print $3 * 60 + $4 + $5 / 1000 }'
}
# The round is listed once the track has loaded.
listed=
for try in $(seq 1 "$(e2e_tenths 30)"); do
  say "rem loading $try"
  say "round"
  if e2e_wait_until 20 e2e_logged_after "loading $try\$" 'Time left: [0-9]'; then listed=1; break; fi
  sleep 1
done
[ -n "$listed" ] || fail "no round listing"
start_left=$(time_left)
samples=0
began=$SECONDS
while :; do
  kill -0 "$game" 2>/dev/null || fail "the game ended by itself"
  samples=$((samples + 1))
  say "rem sample $samples"
  say 'cmd "Game World" debug'
  say "round"
  # The world's listing comes with the next frame.
  e2e_wait_until 100 sample_listed "$samples" || fail "sample $samples was not listed"
  elapsed=$(awk -v a="$start_left" -v b="$(time_left)" 'BEGIN { print a - b }')
  awk -v e="$elapsed" 'BEGIN { exit !(e >= 60) }' && break
  [ $((SECONDS - began)) -ge "$wall_limit" ] && fail "a minute of game time took longer than ${wall_limit}s (${elapsed}s passed)"
  sleep "$interval"
done
say "rem coverage after the race"
say "coverage"
e2e_wait_until 100 e2e_logged_after "coverage after the race" 'Team 1:' || fail "no coverage listed"
import -window "$win" "$work/shot.png" 2>/dev/null
# The race ends with the game: everything the AI drivers made is freed.
say "quit"
e2e_wait_exit 100 || fail "quit did not end the game"
e2e_expect_clean_exit

# The log as text: one line per console line, the time stamp dropped.
e2e_log_text | sed 's/^[[:space:]]*[0-9][0-9]:[0-9][0-9]:[0-9][0-9]//' > "$work/log.txt"

# Car positions per sample ("<sample> <car> <x> <z>") and the game time of
# each sample ("<sample> <seconds since the first listing>").
awk -v start="$start_left" -v times="$work/times.txt" '
  /^ *sample [0-9]+$/ { sample = $2; next }
  /^ *Time left: / && sample > 0 {
    split($3, t, ":"); print sample, start - (t[1] * 60 + t[2] + t[3] / 1000) > times; next }
  /^  (Red|Blue|Green|Yellow) Car( 2)?[0-9A-F]+$/ { car = $0; sub(/^ */, "", car); gsub(/ /, "_", car); next }
  /^ *Position: \(/ && car != "" {
    p = $0; sub(/.*Position: \(/, "", p); sub(/\).*/, "", p); split(p, v, ",")
    print sample, car, v[1], v[3]; car = ""; next }
  /^  [^ ]/ { car = "" }
' "$work/log.txt" > "$work/positions.txt"
ai_cars=$(awk '$1 == 1' "$work/positions.txt" | grep -vc "^1 Red_Car[0-9A-F]* ")
[ "$ai_cars" -eq 7 ] || fail "the first listing shows $ai_cars AI cars, not 7: $(head -n 20 "$work/positions.txt")"

# Every AI car more than 100 units from its start at some sample; none
# that stays within 10 units of one place for 5 s of game time or more
# against a wall (within 100 units of the square of walls at 1000), nor for
# 20 s anywhere (a hill a car cannot climb frees it more slowly).
awk -v last="$samples" '
  FILENAME ~ /times/ { t[$1] = $2; next }
  { x[$2, $1] = $3; z[$2, $1] = $4; cars[$2] = 1 }
  function at_wall(px, pz) { return px > 900 || px < -900 || pz > 900 || pz < -900 }
  END {
    bad = 0
    for (c in cars) {
      if (c ~ /^Red_Car[0-9A-F]+$/) continue
      far = 0
      for (s = 2; s <= last; ++s) {
        dx = x[c, s] - x[c, 1]; dz = z[c, s] - z[c, 1]
        if (dx * dx + dz * dz > far) far = dx * dx + dz * dz
      }
      if (far < 100 * 100) { print c " came no farther than " sqrt(far) " from its start"; bad = 1 }
      for (s = 1; s < last; ++s)
        for (k = s + 1; k <= last; ++k) {
          ex = x[c, k] - x[c, s]; ez = z[c, k] - z[c, s]
          if (ex * ex + ez * ez > 10 * 10) break
          held = t[k] - t[s]
          if (held >= 20 || (held >= 5 && at_wall(x[c, s], z[c, s]))) {
            print c " stuck from " t[s] " s at " x[c, s] "," z[c, s]; bad = 1; s = last; break
          }
        }
    }
    exit bad
  }
' "$work/times.txt" "$work/positions.txt" > "$work/moves.txt" || fail "AI cars did not drive: $(cat "$work/moves.txt")"

grep -q "switched to Team" "$work/log.txt" || fail "no turret changed team"
for team in 1 2 3 4; do
  grep -Eq "^ *Team $team: [1-9][0-9]* vertices" "$work/log.txt" || fail "team $team holds no coverage"
done
echo "PASS"

#!/usr/bin/env bash
# The real game under Xvfb on the test track with a short round: the local
# car fires at the neutral main turret by the start, then drives over the
# refill pad ahead of it. The game's own "round" listing in the HTML log
# shows the turret's alignment moved, the pad taken and back three seconds
# later; when the round runs out the result text shows, and five seconds
# later the game is back on "Main Menu".
set -u
source "$(dirname "$0")/common.bash"
e2e_setup "$1"
e2e_first_level "Test Track" "Tintrace Track"
# The local car's race alone: the computer cars stand (no AI driver), so
# none of them paints the turret or takes the pad first.
sed -i 's|/EasyAI"|"|' "$work/data/levels/track/objects.obt"
car='"Test Track/Game World/Red Car00000004"'
# The console must not pause the race while the listings are taken.
echo "game_autopause 0" > "$work/data/console/config.ini"

# wait_log <pattern> <tenths of a second>: true once the log holds the pattern.
wait_log() { e2e_wait_log "$@"; }
# Puts the car back on its start, facing along the track to the turret,
# at rest (the chase camera follows).
to_start() { e2e_console "cmd $car position (688,16,23)" "cmd $car resetmomentum"; }
hold() { xdotool keydown --window "$win" "$1" 2>/dev/null; sleep "$2"; xdotool keyup --window "$win" "$1" 2>/dev/null; }

e2e_start "Tintrace Track"
# Once the track has loaded (its listing names the pads): a round of 40
# seconds from now, through the car's own time values.
e2e_wait_listed 'Pad Refill Pad' || fail "the track's round is not listed"
kill -0 "$game" 2>/dev/null || fail "the game ended by itself"
e2e_console "cmd $car flag \"Minutes\" 0" "cmd $car flag \"Seconds\" 40"
e2e_listing mark-start 'Time left:' "round" || fail "no round listed"
# The first main turret listed is the one by the start.
turret=$(e2e_log_after mark-start | grep -m1 -o 'Turret Main Turret[0-9A-F]\{8\}' | sed 's/^Turret //')
[ -n "$turret" ] || fail "no main turret listed"
e2e_log_after mark-start | grep -q "Turret $turret (MainTurret): no team, alignment" ||
  fail "the turret by the start is not neutral at the start"
# Red's share of it now (a stray shot may have touched it already).
red_share() { e2e_log_after "$1" | grep -m1 "Turret $turret" | sed 's/.*alignment \([0-9.]*\).*/\1/'; }
start_share=$(red_share mark-start)

# From the start, paint at the turret ahead until its alignment moves
# towards the red team. Game time runs slower than the clock when frames
# take long, so every step waits for what the game writes or lists instead
# of a fixed time.
moved=
for burst in $(seq 1 "$((5 * E2E_SLOW))"); do
  to_start
  hold space 1.5
  # The shots fly a moment before they hit (game time).
  sleep 0.5
  e2e_listing "mark-fired-$burst" 'Time left:' "round"
  if awk -v a="$(red_share "mark-fired-$burst")" -v b="$start_share" 'BEGIN{exit !(a > b)}'; then
    moved=1
    break
  fi
done
[ -n "$moved" ] || fail "the turret's alignment did not move: $(e2e_log_text | grep "$turret" | tail -n 1)"

# Over the pad ahead: accelerate until the round lists a pad away (only
# the local car drives), then back to the start, off the pad.
to_start
away='Pad Refill Pad[0-9A-F]* (RefillTankPowerup): away'
taken=
for _ in $(seq 1 "$((16 * E2E_SLOW))"); do
  hold Up 0.5
  if e2e_wait_listed "$away" 1; then taken=1; break; fi
done
[ -n "$taken" ] || fail "the car did not take the pad"
pad=$(e2e_log_text | grep -o "$away" | tail -n 1 | sed 's/^Pad \(Refill Pad[0-9A-F]*\) .*/\1/')
to_start

# The pad comes back after its three seconds. The car at the start may
# still touch it and take it again at once, so the pad has come back when a
# listing shows it available, or away for less time than a listing before.
away_for() { e2e_log_after "$1" | grep -m1 "Pad $pad (RefillTankPowerup): away" | sed 's/.*: away \([0-9.]*\) of.*/\1/'; }
back=
last=0
for try in $(seq 1 "$((20 * E2E_SLOW))"); do
  e2e_listing "mark-pad-$try" 'Time left:' "round"
  if e2e_log_after "mark-pad-$try" | grep -q "Pad $pad (RefillTankPowerup): available"; then back=1; break; fi
  now=$(away_for "mark-pad-$try")
  [ -n "$now" ] || continue
  if awk -v a="$now" -v b="$last" 'BEGIN{exit !(a < b)}'; then back=1; break; fi
  last=$now
  sleep 0.5
done
[ -n "$back" ] || fail "the pad did not come back (away $last s)"

# The end of the round: the result in the log and on the screen.
wait_log 'Congratulations, you win!\|You lose\. .* is the winner\.' 900 || fail "the round did not end"
shot="$work/result.png"
# "You win!" in gold or "You lose!" in red, on its band above the car.
e2e_wait_shot "$shot" 40 280 120 270 60 'r>0.85&&(g>0.7&&b<0.35||g<0.4&&b<0.35)' 150 ||
  fail "no result text on the screen ($e2e_seen pixels)"

# Then the main menu, five seconds of game time after the result.
back=
for try in $(seq 1 "$(e2e_tenths 30)"); do
  sleep 1
  e2e_listing "mark-menu-$try" 'Time left:\|No race is running.' "round"
  if e2e_log_after "mark-menu-$try" | grep -q 'No race is running.'; then
    back=$try
    break
  fi
done
[ -n "$back" ] || fail "the game is not back on the menu"
# The log's own times: the menu was listed at least five seconds after the
# result (game time never runs ahead of the clock; whole seconds, so 4).
seconds_of() { e2e_log_text | grep -m1 "$1" | grep -o '[0-9][0-9]:[0-9][0-9]:[0-9][0-9]' | head -n 1 |
  awk -F: '{print $1 * 3600 + $2 * 60 + $3}'; }
result_at=$(seconds_of 'Congratulations, you win!\|You lose\. .* is the winner\.')
menu_at=$(e2e_log_after "mark-menu-$back" | grep -m1 'No race is running.' | grep -o '[0-9][0-9]:[0-9][0-9]:[0-9][0-9]' |
  awk -F: '{print $1 * 3600 + $2 * 60 + $3}')
[ -n "$result_at" ] && [ -n "$menu_at" ] && [ $((menu_at - result_at)) -ge 4 ] ||
  fail "the menu came $((menu_at - result_at)) s after the result, not five"
e2e_listing mark-level '[0-9]Main Menu$\|Object not found' "cmd \"Main Menu\" debug" ||
  fail "no listing of \"Main Menu\""
e2e_log_after mark-level | grep -q 'Object not found' && fail "no \"Main Menu\" level"
kill -0 "$game" 2>/dev/null || fail "the game ended"
echo "PASS"

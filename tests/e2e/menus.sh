#!/usr/bin/env bash
# The real game under Xvfb from its own start-up settings: the splash screens
# pass (Enter skips them) to the main menu; single player, a level and a
# colour, OK starts the race with those colours; Escape in the race returns
# to the main menu; the credits page shows the credits text; the options
# change the volume and the resolution, the game comes back in a window of
# the new size and both settings files hold the new values.
set -u
source "$(dirname "$0")/common.bash"
e2e_setup "$1"
e2e_start Tintrace
shot="$work/shot.png"
log="$work/data/console/logfile.html"

look() { import -window "$win" "$shot" 2>/dev/null || fail "no screenshot"; cp "$shot" "$work/$1.png"; }
# At least n pixels of the region satisfy the expression, in a screenshot
# taken once the page or the race has come up (within the limit).
expect() { e2e_wait_shot "$shot" 100 "$@" || fail "$7 ($e2e_seen pixels)"; }

team_red='r>0.7&&g<0.3&&b<0.3'
team_blue='b>0.7&&r<0.3&&g<0.45'
button='b>0.3&&b>r+0.15&&b>g+0.1'
title='r>0.8&&g>0.65&&b<0.35'
white='r>0.85&&g>0.85&&b>0.85'

# The first splash fades in its picture of paint blots.
expect 100 100 600 250 "$team_red" 2000 "the splash's red blot"
expect 100 100 600 250 "$team_blue" 2000 "the splash's blue blot"
# Enter skips each splash in turn (a press held through the first one's
# switch skips the second too), up to the main menu with its title and four
# buttons, long before the splashes would have ended by themselves.
for _ in 1 2 3; do
  e2e_press Return
  e2e_wait_shot "$shot" 30 250 25 300 40 "$title" 100 && break
done
look main
expect 250 25 300 40 "$title" 100 "the main menu's title"
expect 300 190 200 240 "$button" 20000 "the main menu's buttons"

# Single player: the second level, team 1's colour one step on, OK.
e2e_press Return
expect 380 110 220 40 'r>0.8&&g>0.75&&b>0.3' 50 "the level value"
e2e_press Right Down Right
look single2
e2e_press Down Down Down Down Return
e2e_wait_log 'Starting "Hairpin Track" with 4 teams: Orange Blue Green Yellow' 100 ||
  fail "the race did not start with the chosen level and colours"
expect 0 0 200 200 'abs(r-g)<0.06&&abs(g-b)<0.08&&r>0.15&&r<0.5' 500 "the race's minimap"
expect 660 0 140 40 'r>0.7&&g>0.6&&b<0.35' 30 "the lap panel's frame"
# Team 1 drives in the chosen orange, and its paint meter shows it.
orange='r>0.8&&g>0.3&&g<0.65&&b<0.2'
expect 250 150 300 250 "$orange" 2000 "the player's orange car"
expect 730 400 70 200 "$orange" 2000 "the orange paint meter"

# Escape in the race: back to the main menu.
e2e_press Escape
expect 250 25 300 40 "$title" 100 "the main menu after Escape"

# Options, then credits: the credits text in white.
e2e_press Down Down Return
look options
e2e_press Down Down Down Down Down Down Down Return
expect 150 90 500 350 "$white" 400 "the credits text"
expect_less 150 448 500 22 "$white" 5 "the credits text running into the Back item"
grep -q "The Tintrace developers" "$work/data/credits.txt" || fail "no credits file"
e2e_press Return
look options2

# Options: SFX volume one step down, the next resolution, OK.
e2e_press Left Down Down Down Down Right
look options3
e2e_press Down Down Down Down Return
# The game rebuilds itself in a new window of the new size, and passes the
# splash screens straight on to the main menu.
newwin=
for _ in $(seq 1 "$(e2e_tenths 300)"); do
  newwin=$(xdotool search --pid "$game" --name '^Tintrace$' 2>/dev/null | head -n 1)
  [ -n "$newwin" ] && [ "$newwin" != "$win" ] && break
  sleep 0.1
done
kill -0 "$game" 2>/dev/null || fail "the game ended on the reload"
win=$newwin
geometry=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
[ "$geometry" != "800x600" ] || fail "the window kept its size"
grep -q "RESOLUTION: \[${geometry/x/,}\]" "$work/data/graphics/graphicsinit.dat" ||
  fail "the graphics settings do not hold $geometry: $(cat "$work/data/graphics/graphicsinit.dat")"
grep -q "^TITLE: \[Tintrace\]" "$work/data/graphics/graphicsinit.dat" || fail "the title was not kept"
[ "$(cat "$work/data/sfx.txt")" = "7 6 0" ] || fail "the sound settings hold $(cat "$work/data/sfx.txt")"
expect 250 25 300 40 "$title" 100 "the main menu after the reload"
e2e_press Escape
e2e_wait_exit 100 || fail "Escape on the main menu did not end the game"
e2e_expect_clean_exit
echo "PASS"

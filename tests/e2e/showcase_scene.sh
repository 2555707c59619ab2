#!/usr/bin/env bash
# The real game under Xvfb starting in the showcase level: a screenshot shows
# what the level's files describe: sky above the hills, the distant trees as
# billboards, the lit ball in front, the HUD's title, logo, panel and text.
set -u
source "$(dirname "$0")/common.bash"
e2e_setup "$1"
e2e_first_level "Showcase" "Tintrace Showcase"
e2e_start "Tintrace Showcase"
shot="$work/shot.png"
# Looked at once the level has come up (the HUD's panel border shows).
e2e_wait_shot "$shot" 300 200 550 40 20 'r>0.8&&g>0.7&&b<0.4' 20 ||
  fail "the showcase never showed (its panel's border: $e2e_seen pixels)"
kill -0 "$game" 2>/dev/null || fail "the game ended by itself"

# 1 when the pixel at (x, y) from the top left satisfies the expression.
at() { convert "$shot" -crop "1x1+$1+$2" +repage -format "%[fx:($3)?1:0]" info:; }
# How many pixels of the w x h region at (x, y) satisfy the expression.
count() { e2e_count "$shot" "$@"; }
problem=
check() { [ -n "$problem" ] || [ "$(at "$1" "$2" "$3")" = 1 ] ||
          problem="$4 (pixel $1,$2 is $(convert "$shot" -format "%[pixel:p{$1,$2}]" info:))"; }
need() { [ -n "$problem" ] || [ "$(count $1 $2 $3 $4 "$5")" -gt "$6" ] || problem="$7"; }

sky='b>0.55&&b>r+0.2'
ground='g>0.25&&g>r+0.08&&g>b+0.08'
# Other tests' windows may pass over this one for a moment, and the scene
# may still be coming up: a failed look is taken again before it counts.
for _ in $(seq 1 "$(e2e_tenths 10)"); do
  problem=
  import -window "$win" "$shot" 2>/dev/null || problem="no screenshot"
  check 400 30 "$sky" "sky at the top"
  check 400 450 "$ground" "ground below the hills"
  check 400 300 'r>0.45&&r>g+0.25&&r>b+0.25' "red ball in front"
  check 128 260 'g>0.3&&g>r+0.2&&g>b+0.15' "tree billboard"
  check 128 295 'r>0.25&&r>g+0.08&&g>b+0.05' "tree trunk below its crown (billboard upright)"
  check 221 560 'r>0.8&&g>0.7&&b<0.4' "yellow border of the HUD panel"
  check 300 572 'r<0.25&&g<0.3&&b<0.3' "dark translucent inside of the panel"
  need 20 18 100 24 'r>0.78&&g>0.66&&b<0.4' 100 "no yellow title text at the top left"
  need 235 545 220 20 'r>0.9&&g>0.9&&b>0.9' 50 "no white text on the panel"
  need 660 30 120 40 'r>0.7&&g<0.3&&b<0.3' 20 "no red in the logo"
  need 660 30 120 40 'b>0.7&&r<0.3&&g<0.5' 20 "no blue in the logo"
  [ -z "$problem" ] && break
  sleep 1
done
[ -z "$problem" ] || fail "$problem"
grep -qi "not found\|not loaded\|not built" "$work/stdout.txt" "$work/stderr.txt" && fail "a resource failed to load"
echo "PASS"

#!/usr/bin/env bash
# The real game on an X server of this check's own: when that server goes
# away under it (the X session ends, the virtual display is stopped), the
# game says so and ends with status 1 after its orderly shutdown, so the
# level and everything else it holds are freed and no leak report is
# written. Nothing may wait on the dead display meanwhile, whatever the game
# was doing: showing a splash screen, the main menu, rebuilding itself after
# the options changed the resolution, loading a track, racing, or writing to
# the server at the very moment it went away.
set -u
source "$(dirname "$0")/common.bash"
runtime=$1
build=$2
xserver=
e2e_setup "$runtime"
trap '[ -n "$game" ] && kill "$game" 2>/dev/null; [ -n "$xserver" ] && kill "$xserver" 2>/dev/null; rm -rf "$work"' EXIT

title='r>0.8&&g>0.65&&b<0.35'
splash_red='r>0.7&&g<0.3&&b<0.3'

# An X server for this case alone (never the one the check itself runs on).
display_named() { grep -q '[0-9]' "$work/display.txt" 2> /dev/null; }
start_xserver() {
  rm -f "$work/display.txt"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display.txt" 2> /dev/null &
  xserver=$!
  e2e_wait_until 100 display_named || fail "the check's own X server did not start"
  export DISPLAY=":$(tr -dc '0-9' < "$work/display.txt")"
}

# drawn <expression> <x> <y> <w> <h> <pixels>: the window shows that many
# pixels of the colour in the region now.
drawn() {
  local shot="$work/shot.png" n
  import -window "$win" "$shot" 2> /dev/null || return 1
  n=$(e2e_count "$shot" "$2" "$3" "$4" "$5" "$1")
  [ "${n:-0}" -ge "$6" ]
}
wait_drawn() { e2e_wait_until 300 drawn "$@"; }

# The options page: SFX volume row first, the resolution four rows down,
# OK four rows further. The next resolution, then OK: the game rebuilds
# itself, window included (X may give the new window the old one's id), and
# its console log goes on with a second start. Waits for that start.
reload_with_new_resolution() {
  e2e_press Down Down Return
  e2e_press Down Down Down Down Right
  e2e_press Down Down Down Down Return
  e2e_wait_until 300 rebuilt_or_gone
  kill -0 "$game" 2> /dev/null || fail "the game ended on the reload"
  rebuilt || fail "the game was not rebuilt after the options' OK"
}
rebuilt() { [ "$(e2e_log_text | grep -c 'Initialized at')" -ge 2 ]; }
rebuilt_or_gone() { rebuilt || ! kill -0 "$game" 2> /dev/null; }

# lose_display_in <state> <first level>: a fresh copy of the game, started
# on that level, brought to the state; then its X server is stopped.
lose_display_in() {
  local state=$1
  rm -rf "$work"
  e2e_setup "$runtime"
  trap '[ -n "$game" ] && kill "$game" 2>/dev/null; [ -n "$xserver" ] && kill "$xserver" 2>/dev/null; rm -rf "$work"' EXIT
  e2e_first_level "$2" "Tintrace Lost"
  echo "game_autopause 0" > "$work/data/console/config.ini"
  start_xserver
  if [ "$state" = write ]; then
    export E2E_PRELOAD="$build/tests/libtt_hold_display_writes.so" TT_HOLD_DISPLAY_WRITES="$work/hold"
  fi
  e2e_start "Tintrace Lost"
  unset E2E_PRELOAD TT_HOLD_DISPLAY_WRITES
  case $state in
  splash) wait_drawn "$splash_red" 100 100 600 250 2000 || fail "no splash screen" ;;
  menu) wait_drawn "$title" 250 25 300 40 100 || fail "no main menu" ;;
  reload)
    wait_drawn "$title" 250 25 300 40 100 || fail "no main menu"
    reload_with_new_resolution
    ;;
  loading) ;; # the window is up; the track's files are still being read
  race) e2e_wait_listed 'Pad Refill Pad' || fail "the track never loaded" ;;
  write) # the next write to the server waits until the server is gone
    wait_drawn "$title" 250 25 300 40 100 || fail "no main menu"
    touch "$work/hold"
    e2e_wait_until 100 test -e "$work/hold.held" || fail "the game wrote nothing to its display"
    ;;
  esac

  kill "$xserver"
  wait "$xserver" 2> /dev/null
  xserver=
  rm -f "$work/hold"
  # Past the game's own last resort (45 s), which would end it anyway.
  e2e_wait_exit 600 || fail "the game did not end when its display went away ($state)"
  e2e_expect_clean_exit 1
  grep -q "lost the connection to the display" "$work/stderr.txt" ||
    fail "the game did not say that the display went away ($state)"
  grep -q "did not finish" "$work/stderr.txt" && fail "the shutdown waited on the lost display ($state)"
  echo "ok: $state"
}

lose_display_in splash "Title Splash"
lose_display_in menu "Main Menu"
lose_display_in reload "Main Menu"
lose_display_in loading "Test Track"
lose_display_in race "Test Track"
lose_display_in write "Main Menu"
echo "PASS"

# Shared by the end-to-end checks (sourced, not run): a copy of the runtime
# tree to play in, starting the game and finding its window, failing with
# what the game said.
# shellcheck shell=bash

# The checks wait for what they check (a log line, a listing, a window with
# the focus) up to a limit that only a hang should reach. On a machine so
# slow that the limits are too short, E2E_SLOW (a whole number) multiplies
# every one of them.
E2E_SLOW=${E2E_SLOW:-1}
# e2e_tenths <tenths of a second>: that limit, scaled.
e2e_tenths() { echo $(($1 * E2E_SLOW)); }

# e2e_wait_until <tenths of a second> <command...>: true as soon as the
# command succeeds, tried every tenth of a second up to the scaled limit.
e2e_wait_until() {
  local limit
  limit=$(e2e_tenths "$1")
  shift
  for _ in $(seq 1 "$limit"); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

# e2e_focus <window>: gives the window the keyboard and waits until the X
# server says it has it, so that what is typed next goes there.
e2e_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
e2e_focus() {
  local w=$1
  for _ in $(seq 1 "$(e2e_tenths 100)"); do
    xdotool windowfocus "$w" 2>/dev/null
    e2e_focused "$w" && return 0
    sleep 0.1
  done
  return 1
}

# e2e_setup <runtime dir>: sets $work to a fresh copy of the runtime tree.
e2e_setup() {
  work=$(mktemp -d)
  game=
  trap '[ -n "$game" ] && kill "$game" 2>/dev/null; rm -rf "$work"' EXIT
  cp -r "$1"/. "$work"/
  rm -f "$work/MEMORYLEAKS.txt"
}

# e2e_first_level <level> <title>: the copy starts on that level, in a window
# of that title (so no other window is mistaken for this one).
e2e_first_level() {
  sed -i "s/^FIRST LEVEL: \[.*\]/FIRST LEVEL: [$1]/" "$work/data/setup.dat"
  grep -q "FIRST LEVEL: \[$1\]" "$work/data/setup.dat" || fail "setup.dat has no first level"
  sed -i "s/^TITLE: \[.*\]/TITLE: [$2]/" "$work/data/graphics/graphicsinit.dat"
}

# e2e_start_level <level>: the copy starts on that level (window title kept).
e2e_start_level() {
  sed -i "s/^FIRST LEVEL: \[.*\]/FIRST LEVEL: [$1]/" "$work/data/setup.dat"
  grep -q "FIRST LEVEL: \[$1\]" "$work/data/setup.dat" || fail "setup.dat has no first level"
}

# e2e_press <key>...: presses and releases each key in the game's window,
# holding it, and then every key up, long enough for a frame to see it (the
# menus read which keys are down once a frame; a slow machine's frames are
# longer, E2E_SLOW times).
e2e_press() {
  local k hold gap
  hold=$(awk -v s="$E2E_SLOW" 'BEGIN { print 0.2 * s }')
  gap=$(awk -v s="$E2E_SLOW" 'BEGIN { print 0.25 * s }')
  e2e_focus "$win" || fail "the window never took the keyboard"
  for k in "$@"; do
    xdotool keydown --window "$win" "$k" 2>/dev/null
    sleep "$hold"
    xdotool keyup --window "$win" "$k" 2>/dev/null
    sleep "$gap"
  done
}

# e2e_count <shot> <x> <y> <w> <h> <expression>: how many pixels of the region
# satisfy the expression.
e2e_count() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -fx "($6)?1:0" -format '%[fx:round(mean*w*h)]' info:
}

# e2e_wait_shot <shot> <tenths of a second> <x> <y> <w> <h> <expression>
# <at least>: takes screenshots of $win into the file until that many pixels
# of the region satisfy the expression (a page or a scene has come up);
# false when none does by the scaled limit. $e2e_seen holds the last count.
e2e_seen=0
e2e_wait_shot() {
  local shot=$1 until=$((SECONDS + ($(e2e_tenths "$2") + 9) / 10))
  shift 2
  e2e_seen=0
  while :; do
    if import -window "$win" "$shot" 2>/dev/null; then
      e2e_seen=$(e2e_count "$shot" "$1" "$2" "$3" "$4" "$5")
      [ "$e2e_seen" -ge "$6" ] && return 0
    fi
    [ "$SECONDS" -ge "$until" ] && return 1
    sleep 0.3
  done
}

fail() {
  echo "FAIL: $*"
  cat "$work/stderr.txt" 2>/dev/null
  sed 's/<[^>]*>//g' "$work/data/console/logfile.html" 2>/dev/null | tail -n 15
  exit 1
}

# e2e_start <window title>: starts the game in $work and sets $game and $win
# (with the libraries in $E2E_PRELOAD loaded first, when set).
# An X server that is just starting or resetting may refuse the game; it
# then ends at once saying so, and is started again.
e2e_start() {
  local title=$1
  for _attempt in 1 2 3; do
    (cd "$work" && LD_PRELOAD="${E2E_PRELOAD:-}" exec ./Tintrace > "$work/stdout.txt" 2> "$work/stderr.txt") &
    game=$!
    win=
    for _ in $(seq 1 "$(e2e_tenths 300)"); do
      win=$(xdotool search --pid "$game" --name "^$title\$" 2>/dev/null | head -n 1)
      [ -n "$win" ] && return 0
      kill -0 "$game" 2>/dev/null || break
      sleep 0.1
    done
    kill "$game" 2>/dev/null
    wait "$game" 2>/dev/null
    game=
    grep -q "No display" "$work/stderr.txt" || break
    sleep 1
  done
  fail "no window titled $title"
}

# e2e_wait_exit <tenths of a second>: true when the game has ended by then.
e2e_gone() { ! kill -0 "$1" 2>/dev/null; }
e2e_wait_exit() { e2e_wait_until "$1" e2e_gone "$game"; }

# e2e_expect_clean_exit [status]: the game ended with that status (0 when
# not given) and no leak report.
e2e_expect_clean_exit() {
  local status expected=${1:-0}
  wait "$game"; status=$?
  game=
  [ "$status" -eq "$expected" ] || fail "exit status $status"
  [ -e "$work/MEMORYLEAKS.txt" ] && fail "leak report: $(cat "$work/MEMORYLEAKS.txt")"
  return 0
}

# e2e_console <line>...: opens the game's console, runs each line, closes it
# again and gives the window the keyboard back. Set "game_autopause 0" in the
# copy's config.ini first, or the console pauses the race while it is open.
e2e_console() {
  e2e_focus "$win" || fail "the window never took the keyboard"
  xdotool key --window "$win" grave 2>/dev/null
  sleep 0.2
  for line in "$@"; do
    xdotool type --window "$win" --delay 5 "$line" 2>/dev/null
    xdotool key --window "$win" Return 2>/dev/null
  done
  xdotool key --window "$win" grave 2>/dev/null
  sleep 0.2
}

# e2e_wait_listed <text> [tries]: lists the round in the console of the game
# in $win (its log in $work) about once a second until a listing holds the
# text: a track's pads are listed once it has loaded, and on a joining client
# once the host's world is in. False when none does.
e2e_list_count=0
e2e_wait_listed() {
  local mark
  for _ in $(seq 1 "$(e2e_tenths "${2:-30}")"); do
    e2e_list_count=$((e2e_list_count + 1))
    mark="listing-$e2e_list_count-mark"
    e2e_console "rem $mark" "round"
    # The listing comes with the next frame.
    e2e_wait_until 20 e2e_logged_after "$mark" "Time left:\|No race is running"
    e2e_log_after "$mark" | grep -q "$1" && return 0
    sleep 1
  done
  return 1
}

# e2e_log_text: the console's HTML log as plain text.
e2e_log_text() { sed 's/<[^>]*>//g' "$work/data/console/logfile.html" 2>/dev/null; }
# e2e_log_after <mark>: the log as text from the line holding the mark on.
e2e_log_after() { e2e_log_text | sed -n "/$1/,\$p"; }
# e2e_logged_after <mark> <pattern>: the log after the mark matches.
e2e_logged_after() { e2e_log_after "$1" | grep -q "$2"; }
# e2e_wait_log <pattern> <tenths of a second>: the log matches by then.
e2e_logged() { e2e_log_text | grep -q "$1"; }
e2e_wait_log() { e2e_wait_until "$2" e2e_logged "$1"; }
# e2e_listing <mark> <pattern> <line>...: runs the lines in the console after
# a remark of the mark, and waits until the log after the mark matches the
# pattern (a listing the lines print, which the console writes with the
# next frame). False when it never does.
e2e_listing() {
  local mark=$1 pattern=$2
  shift 2
  e2e_console "rem $mark" "$@"
  e2e_wait_until 100 e2e_logged_after "$mark" "$pattern"
}

# e2e_namespace <script> <arguments...>: runs the calling script again inside
# a network namespace of its own (loopback up, and a link with an address and
# a default route so that a broadcast has a way out, which stays inside it)
# and on an X server of its own; returns only there. Where namespaces are not
# permitted the check is skipped. The run inside is ended after
# $E2E_NAMESPACE_TIMEOUT seconds (200 unless the script sets more), scaled.
e2e_namespace() {
  local script=$1
  shift
  if [ -z "${TT_IN_NAMESPACE:-}" ]; then
    if ! unshare -n true 2>/dev/null; then
      echo "SKIP: network namespaces are not permitted here (unshare -n failed)"
      exit 0
    fi
    exec timeout "$(e2e_tenths "${E2E_NAMESPACE_TIMEOUT:-200}")" unshare -n env TT_IN_NAMESPACE=1 bash "$script" "$@"
  fi
  if [ -z "${TT_IN_XVFB:-}" ]; then
    ip link set lo up || { echo "FAIL: cannot bring lo up in the namespace"; exit 1; }
    ip link add tt0 type veth peer name tt1 2>/dev/null && ip addr add 10.99.0.1/24 dev tt0 &&
      ip link set tt0 up && ip link set tt1 up && ip route add default dev tt0
    # The display of the outer run may not be reachable from here.
    exec env TT_IN_XVFB=1 xvfb-run -a -s '-screen 0 1024x768x24' bash "$script" "$@"
  fi
}

# Games side by side: each in a copy of the runtime tree under
# $pair_root/<side>, in a window titled "Tintrace <side>". A failure then
# shows every side's log.
e2e_pair_setup() {
  pair_root=$(mktemp -d)
  pids=()
  trap e2e_pair_cleanup EXIT
  fail() { e2e_pair_fail "$@"; }
}

e2e_pair_cleanup() {
  local p
  for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null; kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$pair_root"
}

e2e_pair_fail() {
  echo "FAIL: $*"
  local dir
  for dir in "$pair_root"/*/; do
    [ -e "$dir/stderr.txt" ] || continue
    echo "--- $(basename "$dir") log"
    sed -e 's/<[^>]*>//g' "$dir/data/console/logfile.html" 2>/dev/null | tail -n 30
    tail -n 10 "$dir/stderr.txt" 2>/dev/null
  done
  exit 1
}

# e2e_pair_copy <runtime dir> <side> [first level]: the side's copy of the
# runtime tree, starting on that level (the main menu unless given: the
# splash screens would switch levels, and leave a session, under the test).
e2e_pair_copy() {
  local runtime=$1 side=$2 level=${3:-Main Menu}
  mkdir -p "$pair_root/$side"
  cp -r "$runtime"/. "$pair_root/$side"/
  rm -f "$pair_root/$side/MEMORYLEAKS.txt"
  sed -i "s/^TITLE: \[.*\]/TITLE: [Tintrace $side]/" "$pair_root/$side/data/graphics/graphicsinit.dat"
  sed -i "s/^FIRST LEVEL: \[.*\]/FIRST LEVEL: [$level]/" "$pair_root/$side/data/setup.dat"
}

# e2e_pair_launch <side> [command...]: starts the side's game (through the
# command, when given, e.g. nsenter into another namespace) and sets
# ${side}_pid and ${side}_win.
e2e_pair_launch() {
  local side=$1 w=
  shift
  (cd "$pair_root/$side" && exec "$@" ./Tintrace > stdout.txt 2> stderr.txt) &
  pids+=($!)
  eval "${side}_pid=$!"
  for _ in $(seq 1 "$(e2e_tenths 300)"); do
    w=$(xdotool search --name "^Tintrace $side\$" 2>/dev/null | head -n 1)
    [ -n "$w" ] && break
    sleep 0.1
  done
  [ -n "$w" ] || e2e_pair_fail "no window for the $side"
  eval "${side}_win=$w"
  e2e_focus "$w" || e2e_pair_fail "the window of the $side never took the keyboard"
}

# e2e_pair_has_log <side>: waits for the side's console log (a game whose
# console writes one has it once it is up); false when none comes.
e2e_pair_log_exists() { [ -e "$pair_root/$1/data/console/logfile.html" ]; }
e2e_pair_has_log() { e2e_wait_until 50 e2e_pair_log_exists "$1"; }

# e2e_pair_start <runtime dir> <side>: that side's game on the main menu.
e2e_pair_start() {
  e2e_pair_copy "$1" "$2"
  e2e_pair_launch "$2"
}

# e2e_pair_text <side>: the side's console log as plain text.
e2e_pair_text() { sed -e 's/<[^>]*>//g' "$pair_root/$1/data/console/logfile.html" 2>/dev/null; }
# e2e_pair_after <side> <mark>: the side's log from the line holding the mark on.
e2e_pair_after() { e2e_pair_text "$1" | sed -n "/$2/,\$p"; }

# e2e_pair_logged <side> <text>: the side's console log holds the text.
e2e_pair_logged() { e2e_pair_text "$1" | grep -qF "$2"; }

# e2e_pair_waitfor <side> <text> [tenths of a second]
e2e_pair_waitfor() {
  local side=$1 text=$2 limit
  limit=$(e2e_tenths "${3:-100}")
  for _ in $(seq 1 "$limit"); do
    e2e_pair_logged "$side" "$text" && return 0
    sleep 0.1
  done
  e2e_pair_fail "the $side never wrote \"$text\""
}

# e2e_pair_console <side> <line>...: runs the lines in that side's console.
e2e_pair_console() {
  local win
  eval "win=\$${1}_win"
  shift
  e2e_console "$@"
}

# e2e_pair_listing <side> <mark> <pattern> <line>...: the lines run in that
# side's console after a remark of the mark; waits until the side's log
# after the mark matches the pattern (the console writes a listing with
# the next frame). False when it never does.
e2e_pair_logged_after() { e2e_pair_after "$1" "$2" | grep -q "$3"; }
e2e_pair_listing() {
  local side=$1 mark=$2 pattern=$3
  shift 3
  e2e_pair_console "$side" "rem $mark" "$@"
  e2e_wait_until 100 e2e_pair_logged_after "$side" "$mark" "$pattern"
}

# e2e_pair_hold <side> <key> <seconds>: holds the key down in that side's window.
e2e_pair_hold() {
  local win
  eval "win=\$${1}_win"
  e2e_focus "$win" || e2e_pair_fail "the window of the $1 never took the keyboard"
  xdotool keydown --window "$win" "$2" 2>/dev/null
  sleep "$3"
  xdotool keyup --window "$win" "$2" 2>/dev/null
}

# A race across games: each side's copy races with its console log on, the
# console leaving the race running while it is open (the listings are taken
# meanwhile), and the computer cars standing (no AI driver), so that only
# the cars driven by the test move and paint.
# e2e_race_copy <runtime dir> <side> <first level>
e2e_race_copy() {
  local dir=$pair_root/$2
  e2e_pair_copy "$@"
  printf '// persistent variables\ngame_autopause 0\ncons_enablelog 1\ncons_consoleKey 96\n' \
    > "$dir/data/console/config.ini"
  sed -i 's|/EasyAI"|"|' "$dir/data/levels/track/objects.obt"
}

# Listings in a side's log after a mark: the paint checksum line's value, a
# world object's debug position, the coverage listing's teams.
e2e_race_checksum_after() { e2e_pair_after "$1" "$2" | grep -m1 'Paint checksum:' | sed 's/.*Paint checksum: *//'; }
e2e_race_position_after() { e2e_pair_after "$1" "$2" | grep -m1 'Position:' | sed 's/.*Position: *//'; }
e2e_race_teams_after() {
  e2e_pair_after "$1" "$2" | grep -E '^[[:space:]0-9:]*Team [0-9]+:' | sed 's/^[[:space:]0-9:]*//' | head -n 8
}

# e2e_race_car_of <host side> <nth>: the car the host gave its nth client.
e2e_race_car_of() {
  e2e_pair_text "$1" | grep 'is now a network player' | sed -n "$2p" |
    sed 's/^[[:space:]0-9:]*//; s/ is now a network player.*//'
}

# e2e_race_wait_applied <side>: waits until the joined client has applied
# the host's world (its coverage lists the teams); the snapshot streams one
# packet a frame (a full paint map is some 270 packets).
e2e_race_wait_applied() {
  local side=$1 i
  for i in $(seq 1 "$(e2e_tenths 60)"); do
    e2e_pair_logged "$side" "! Disconnecting!" && e2e_pair_fail "the $side could not take the host's world"
    # Until the world is in, the coverage lists no team.
    e2e_pair_console "$side" "rem mark-w$i" "coverage"
    e2e_wait_until 20 e2e_pair_logged_after "$side" "mark-w$i" 'Team 1:' && return 0
  done
  e2e_pair_fail "the $side never applied the host's world"
}

# e2e_race_car_position <side> <level> <car> <mark>: the car's position as
# that side lists it now (with the side's round, whose time left tells how
# far its game clock has run).
e2e_race_car_position() {
  e2e_pair_listing "$1" "$4" 'Position:' "cmd \"$2/Game World/$3\" debug" "round" &&
    e2e_race_position_after "$1" "$4"
}

# e2e_race_seconds_after <side> <mark>: the round's time left in seconds,
# as listed after the mark.
e2e_race_seconds_after() {
  e2e_pair_after "$1" "$2" | grep -m1 -o 'Time left: [0-9]*:[0-9]*:[0-9]*' |
    awk -F'[: ]+' '{ print $3 * 60 + $4 + $5 / 1000 }'
}

# e2e_race_holds_move <side> <car> <key> <seconds> <mark>: holds the key
# in that side's window for the seconds, and again while the host on the
# test track still lists the car where it stood, up to four holds (times
# E2E_SLOW): a loaded machine runs the games' clocks slower than the wall's.
# True once the car has moved; sets $before, $after, $hold.
e2e_race_holds_move() {
  local side=$1 car=$2 key=$3 seconds=$4 mark=$5
  hold=0
  before=$(e2e_race_car_position host "Test Track" "$car" "$mark-a")
  [ -n "$before" ] || e2e_pair_fail "no position of $car on the host"
  [ -n "${e2e_race_start[$car]:-}" ] || e2e_race_start[$car]=$before
  while [ "$hold" -lt $((4 * E2E_SLOW)) ]; do
    hold=$((hold + 1))
    e2e_pair_hold "$side" "$key" "$seconds"
    after=$(e2e_race_car_position host "Test Track" "$car" "$mark-b$hold")
    [ -n "$after" ] || e2e_pair_fail "no position of $car on the host after the hold"
    [ "$before" != "$after" ] && return 0
  done
  return 1
}

# e2e_race_settled <car> <mark>: true once two listings of the car on the
# host, half a second apart, show it at one place (at most 30 listings,
# times E2E_SLOW).
e2e_race_settled() {
  local car=$1 mark=$2 last="" now try
  for try in $(seq 1 $((30 * E2E_SLOW))); do
    now=$(e2e_race_car_position host "Test Track" "$car" "$mark-$try")
    [ -n "$now" ] && [ "$now" = "$last" ] && return 0
    last=$now
    sleep 0.5
  done
  return 1
}

# e2e_race_expect_driven <side> <car> <key> <seconds> <mark>: the car, as the
# host lists it, moves with the key held in that side's window. A car left
# lying on its side does not: the game rights only a car that is upside
# down, and the pedals push a car by how upright it stands, so a player
# steers it over. The check instead sets it back upright where the host first
# listed it (a momentum reset also levels the body) and requires the key to
# move it from there. A failure shows the host's listings of the car and how
# much game time the host ran meanwhile.
declare -A e2e_race_start=()
e2e_race_expect_driven() {
  local side=$1 car=$2 key=$3 seconds=$4 mark=$5 before after hold began=$SECONDS ran
  e2e_race_holds_move "$@" && return 0
  echo "--- $car of the $side stood at $before with $key held; it goes back to ${e2e_race_start[$car]}"
  e2e_pair_after host "$mark-b$hold" | sed -n '1,/Physics Object:/p'
  e2e_pair_console host "cmd \"Test Track/Game World/$car\" position ${e2e_race_start[$car]}" \
    "cmd \"Test Track/Game World/$car\" resetmomentum"
  # Set down, the car drops onto its wheels: only a car at rest shows what
  # the key does.
  e2e_race_settled "$car" "$mark-settle" || e2e_pair_fail "$car did not come to rest where it was set down"
  mark=$mark-again
  e2e_race_holds_move "$side" "$car" "$key" "$seconds" "$mark" && return 0
  ran=$(awk -v a="$(e2e_race_seconds_after host "$mark-a")" -v b="$(e2e_race_seconds_after host "$mark-b$hold")" \
    'BEGIN { print a - b }')
  echo "--- the host's listings of $car before and after"
  e2e_pair_after host "$mark-a" | sed -n '1,/Physics Object:/p'
  e2e_pair_after host "$mark-b$hold" | sed -n '1,/Physics Object:/p'
  e2e_pair_fail "$car of the $side did not move on the host with $key held $hold times for ${seconds}s" \
    "($before); the host's clock ran ${ran}s in $((SECONDS - began))s"
}

# e2e_race_host_and_client <runtime dir>: a host racing on the test track
# and hosting, and a client that joined it on 127.0.0.1 and applied its
# world; sets $car to the client's car.
e2e_race_host_and_client() {
  e2e_race_copy "$1" host "Test Track"
  e2e_pair_launch host
  e2e_pair_has_log host || { echo "SKIP: no console log"; exit 0; }
  e2e_pair_console host 'cmd "Network" host'
  e2e_pair_waitfor host "Hosting a network session"

  e2e_race_copy "$1" client "Main Menu"
  e2e_pair_launch client
  e2e_pair_console client 'cmd "Network" join 127.0.0.1'
  e2e_pair_waitfor client "Joined: 127.0.0.1" 60
  e2e_pair_waitfor host "is now a network player" 100
  car=$(e2e_race_car_of host 1)
  [ -n "$car" ] || e2e_pair_fail "no car named for the client"
  e2e_race_wait_applied client
}

# e2e_race_painted <checksum value>: "<vertices> <painted>" of a listed map.
e2e_race_painted() { echo "$1" | sed 's/.* over \([0-9]*\) vertices, \([0-9]*\) painted/\1 \2/'; }

# e2e_pair_quit <side>: quits that side's game from its console; it must end
# by itself with status 0. Nothing is typed after the "quit": a key sent to
# a window that is going away reaches whichever window takes the focus next
# (the windows lie on top of each other), and a stray console key would
# leave that game's console the other way round. A "quit" that never reached
# the console (its line is not in the log) is typed again.
e2e_pair_quit() {
  local side=$1 pid win status tenth
  eval "pid=\$${side}_pid win=\$${side}_win"
  for _try in 1 2 3; do
    e2e_focus "$win"
    xdotool key --window "$win" grave 2>/dev/null
    sleep 0.2
    xdotool type --window "$win" --delay 5 quit 2>/dev/null
    xdotool key --window "$win" Return 2>/dev/null
    for tenth in $(seq 1 "$(e2e_tenths 150)"); do
      kill -0 "$pid" 2>/dev/null || break
      e2e_pair_logged "$side" "]quit" || [ "$tenth" -lt "$(e2e_tenths 30)" ] || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null || break
  done
  kill -0 "$pid" 2>/dev/null && e2e_pair_fail "quit did not end the $side"
  wait "$pid"; status=$?
  [ "$status" -eq 0 ] || e2e_pair_fail "the $side ended with status $status"
  [ -e "$pair_root/$side/MEMORYLEAKS.txt" ] &&
    e2e_pair_fail "leak report of the $side: $(head -c 600 "$pair_root/$side/MEMORYLEAKS.txt")"
  return 0
}

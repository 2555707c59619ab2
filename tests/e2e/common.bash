# Shared by the end-to-end checks (sourced, not run): a copy of the runtime
# tree to play in, starting the game and finding its window, failing with
# what the game said.
# shellcheck shell=bash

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
# holding it long enough for a frame to see it.
e2e_press() {
  local k
  for k in "$@"; do
    xdotool keydown --window "$win" "$k" 2>/dev/null
    sleep 0.2
    xdotool keyup --window "$win" "$k" 2>/dev/null
    sleep 0.25
  done
}

# e2e_count <shot> <x> <y> <w> <h> <expression>: how many pixels of the region
# satisfy the expression.
e2e_count() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -fx "($6)?1:0" -format '%[fx:round(mean*w*h)]' info:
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
    for _ in $(seq 1 300); do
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
e2e_wait_exit() {
  for _ in $(seq 1 "$1"); do
    kill -0 "$game" 2>/dev/null || return 0
    sleep 0.1
  done
  ! kill -0 "$game" 2>/dev/null
}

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

# e2e_wait_listed <text> [tries]: lists the round in the console of the game
# in $win (its log in $work) about once a second until a listing holds the
# text: a track's pads are listed once it has loaded, and on a joining client
# once the host's world is in. False when none does.
e2e_list_count=0
e2e_wait_listed() {
  local mark
  xdotool windowfocus --sync "$win" 2>/dev/null
  for _ in $(seq 1 "${2:-30}"); do
    e2e_list_count=$((e2e_list_count + 1))
    mark="listing-$e2e_list_count-mark"
    e2e_console "rem $mark" "round"
    e2e_log_after "$mark" | grep -q "$1" && return 0
    sleep 1
  done
  return 1
}

# e2e_log_text: the console's HTML log as plain text.
e2e_log_text() { sed 's/<[^>]*>//g' "$work/data/console/logfile.html"; }
# e2e_log_after <mark>: the log as text from the line holding the mark on.
e2e_log_after() { e2e_log_text | sed -n "/$1/,\$p"; }

# e2e_namespace <script> <arguments...>: runs the calling script again inside
# a network namespace of its own (loopback up, and a link with an address and
# a default route so that a broadcast has a way out, which stays inside it)
# and on an X server of its own; returns only there. Where namespaces are not
# permitted the check is skipped. The run inside is ended after
# $E2E_NAMESPACE_TIMEOUT seconds (200 unless the script sets more).
e2e_namespace() {
  local script=$1
  shift
  if [ -z "${TT_IN_NAMESPACE:-}" ]; then
    if ! unshare -n true 2>/dev/null; then
      echo "SKIP: network namespaces are not permitted here (unshare -n failed)"
      exit 0
    fi
    exec timeout "${E2E_NAMESPACE_TIMEOUT:-200}" unshare -n env TT_IN_NAMESPACE=1 bash "$script" "$@"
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
  for _ in $(seq 1 300); do
    w=$(xdotool search --name "^Tintrace $side\$" 2>/dev/null | head -n 1)
    [ -n "$w" ] && break
    sleep 0.1
  done
  [ -n "$w" ] || e2e_pair_fail "no window for the $side"
  eval "${side}_win=$w"
  sleep 1
}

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
  local side=$1 text=$2 limit=${3:-100}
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
  xdotool windowfocus --sync "$win" 2>/dev/null
  e2e_console "$@"
}

# e2e_pair_hold <side> <key> <seconds>: holds the key down in that side's window.
e2e_pair_hold() {
  local win
  eval "win=\$${1}_win"
  xdotool windowfocus --sync "$win" 2>/dev/null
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
  for i in $(seq 1 40); do
    sleep 3
    e2e_pair_logged "$side" "! Disconnecting!" && e2e_pair_fail "the $side could not take the host's world"
    e2e_pair_console "$side" "rem mark-w$i" "coverage"
    sleep 0.5
    e2e_pair_after "$side" "mark-w$i" | grep -q 'Team 1:' && return 0
  done
  e2e_pair_fail "the $side never applied the host's world"
}

# e2e_race_car_position <side> <level> <car> <mark>: the car's position as
# that side lists it now.
e2e_race_car_position() {
  e2e_pair_console "$1" "rem $4" "cmd \"$2/Game World/$3\" debug"
  sleep 0.5
  e2e_race_position_after "$1" "$4"
}

# e2e_race_expect_driven <side> <car> <key> <seconds> <mark>: holds the key
# in that side's window; the car, as the host on the test track lists it,
# must have moved meanwhile.
e2e_race_expect_driven() {
  local side=$1 car=$2 key=$3 before after
  before=$(e2e_race_car_position host "Test Track" "$car" "$5-a")
  e2e_pair_hold "$side" "$key" "$4"
  after=$(e2e_race_car_position host "Test Track" "$car" "$5-b")
  [ -n "$before" ] && [ -n "$after" ] || e2e_pair_fail "no position of $car on the host"
  [ "$before" != "$after" ] || e2e_pair_fail "$car of the $side did not move on the host with $key held ($before)"
}

# e2e_race_host_and_client <runtime dir>: a host racing on the test track
# and hosting, and a client that joined it on 127.0.0.1 and applied its
# world; sets $car to the client's car.
e2e_race_host_and_client() {
  e2e_race_copy "$1" host "Test Track"
  e2e_pair_launch host
  sleep 1
  [ -e "$pair_root/host/data/console/logfile.html" ] || { echo "SKIP: no console log"; exit 0; }
  e2e_pair_console host 'cmd "Network" host'
  e2e_pair_waitfor host "Hosting a network session"

  e2e_race_copy "$1" client "Main Menu"
  e2e_pair_launch client
  sleep 1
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
    xdotool windowfocus --sync "$win" 2>/dev/null
    xdotool key --window "$win" grave 2>/dev/null
    sleep 0.2
    xdotool type --window "$win" --delay 5 quit 2>/dev/null
    xdotool key --window "$win" Return 2>/dev/null
    for tenth in $(seq 1 150); do
      kill -0 "$pid" 2>/dev/null || break
      e2e_pair_logged "$side" "]quit" || [ "$tenth" -lt 30 ] || break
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

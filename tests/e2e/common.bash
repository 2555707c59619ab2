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
# permitted the check is skipped.
e2e_namespace() {
  local script=$1
  shift
  if [ -z "${TT_IN_NAMESPACE:-}" ]; then
    if ! unshare -n true 2>/dev/null; then
      echo "SKIP: network namespaces are not permitted here (unshare -n failed)"
      exit 0
    fi
    exec timeout 200 unshare -n env TT_IN_NAMESPACE=1 bash "$script" "$@"
  fi
  if [ -z "${TT_IN_XVFB:-}" ]; then
    ip link set lo up || { echo "FAIL: cannot bring lo up in the namespace"; exit 1; }
    ip link add tt0 type veth peer name tt1 2>/dev/null && ip addr add 10.99.0.1/24 dev tt0 &&
      ip link set tt0 up && ip link set tt1 up && ip route add default dev tt0
    # The display of the outer run may not be reachable from here.
    exec env TT_IN_XVFB=1 xvfb-run -a -s '-screen 0 1024x768x24' bash "$script" "$@"
  fi
}

# Two games side by side: each in a copy of the runtime tree under
# $pair_root/<side>, on the main menu, in a window titled "Tintrace <side>".
e2e_pair_setup() {
  pair_root=$(mktemp -d)
  pids=()
  trap e2e_pair_cleanup EXIT
}

e2e_pair_cleanup() {
  local p
  for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null; kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$pair_root"
}

e2e_pair_fail() {
  echo "FAIL: $*"
  local side
  for side in host client; do
    echo "--- $side log"
    sed -e 's/<[^>]*>//g' "$pair_root/$side/data/console/logfile.html" 2>/dev/null | tail -n 30
    tail -n 10 "$pair_root/$side/stderr.txt" 2>/dev/null
  done
  exit 1
}

# e2e_pair_start <runtime dir> <side>: starts that side's game and sets
# ${side}_pid and ${side}_win.
e2e_pair_start() {
  local runtime=$1 side=$2 w=
  mkdir -p "$pair_root/$side"
  cp -r "$runtime"/. "$pair_root/$side"/
  sed -i "s/^TITLE: \[.*\]/TITLE: [Tintrace $side]/" "$pair_root/$side/data/graphics/graphicsinit.dat"
  # The splash screens would switch levels (and leave a session) under the test.
  sed -i "s/^FIRST LEVEL: \[.*\]/FIRST LEVEL: [Main Menu]/" "$pair_root/$side/data/setup.dat"
  (cd "$pair_root/$side" && exec ./Tintrace > stdout.txt 2> stderr.txt) &
  pids+=($!)
  eval "${side}_pid=$!"
  for _ in $(seq 1 100); do
    w=$(xdotool search --name "^Tintrace $side\$" 2>/dev/null | head -n 1)
    [ -n "$w" ] && break
    sleep 0.1
  done
  [ -n "$w" ] || e2e_pair_fail "no window for the $side"
  eval "${side}_win=$w"
  sleep 1
}

# e2e_pair_logged <side> <text>: the side's console log holds the text.
e2e_pair_logged() {
  sed -e 's/<[^>]*>//g' "$pair_root/$1/data/console/logfile.html" 2>/dev/null | grep -qF "$2"
}

# e2e_pair_waitfor <side> <text> [tenths of a second]
e2e_pair_waitfor() {
  local side=$1 text=$2 limit=${3:-100}
  for _ in $(seq 1 "$limit"); do
    e2e_pair_logged "$side" "$text" && return 0
    sleep 0.1
  done
  e2e_pair_fail "the $side never wrote \"$text\""
}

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

# e2e_start <window title>: starts the game in $work and sets $game and $win.
# An X server that is just starting or resetting may refuse the game; it
# then ends at once saying so, and is started again.
e2e_start() {
  local title=$1
  for _attempt in 1 2 3; do
    (cd "$work" && exec ./Tintrace > "$work/stdout.txt" 2> "$work/stderr.txt") &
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

# e2e_expect_clean_exit: the game ended with status 0 and no leak report.
e2e_expect_clean_exit() {
  local status
  wait "$game"; status=$?
  game=
  [ "$status" -eq 0 ] || fail "exit status $status"
  [ -e "$work/MEMORYLEAKS.txt" ] && fail "leak report: $(cat "$work/MEMORYLEAKS.txt")"
  return 0
}

# e2e_in_namespace <seconds> <script> <args...>: runs the script again inside
# a network namespace of its own (a hosting game's broadcast stays inside),
# with lo and a veth link that has an address and a default route, under an
# X server of its own (the outer run's display may not be reachable there),
# within the time limit. Returns only in that last run.
e2e_in_namespace() {
  local limit=$1 script=$2
  shift 2
  if [ -z "${TT_IN_NAMESPACE:-}" ]; then
    if ! unshare -n true 2>/dev/null; then
      echo "SKIP: network namespaces are not permitted here (unshare -n failed)"
      exit 0
    fi
    exec timeout "$limit" unshare -n env TT_IN_NAMESPACE=1 bash "$script" "$@"
  fi
  if [ -z "${TT_IN_XVFB:-}" ]; then
    ip link set lo up || { echo "FAIL: cannot bring lo up in the namespace"; exit 1; }
    ip link add tt0 type veth peer name tt1 2>/dev/null && ip addr add 10.99.0.1/24 dev tt0 &&
      ip link set tt0 up && ip link set tt1 up && ip route add default dev tt0
    exec env TT_IN_XVFB=1 xvfb-run -a -s '-screen 0 1024x768x24' bash "$script" "$@"
  fi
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

# e2e_log_text: the console's HTML log as plain text.
e2e_log_text() { sed 's/<[^>]*>//g' "$work/data/console/logfile.html"; }
# e2e_log_after <mark>: the log as text from the line holding the mark on.
e2e_log_after() { e2e_log_text | sed -n "/$1/,\$p"; }

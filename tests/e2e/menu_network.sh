#!/usr/bin/env bash
# Two games inside a network namespace of this test's own (a hosting game
# broadcasts its announcement): one hosts from its menu's host page and
# starts the race, the other's join page lists the session it heard and
# joins it.
set -u
runtime=$1

if [ -z "${TT_IN_NAMESPACE:-}" ]; then
  if ! unshare -n true 2>/dev/null; then
    echo "SKIP: network namespaces are not permitted here (unshare -n failed)"
    exit 0
  fi
  exec timeout 200 unshare -n env TT_IN_NAMESPACE=1 bash "$0" "$@"
fi

ip link set lo up || { echo "FAIL: cannot bring lo up in the namespace"; exit 1; }
# A link with an address and a default route, so the broadcast has a way out
# (it stays inside this namespace).
ip link add tt0 type veth peer name tt1 2>/dev/null && ip addr add 10.99.0.1/24 dev tt0 &&
  ip link set tt0 up && ip link set tt1 up && ip route add default dev tt0

if [ -z "${TT_IN_XVFB:-}" ]; then
  exec env TT_IN_XVFB=1 xvfb-run -a -s '-screen 0 1024x768x24' bash "$0" "$@"
fi

source "$(dirname "$0")/common.bash"
root=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for side in host client; do
    echo "--- $side log"
    sed -e 's/<[^>]*>//g' "$root/$side/data/console/logfile.html" 2>/dev/null | tail -n 20
  done
  exit 1
}

start() {
  local side=$1
  mkdir -p "$root/$side"
  cp -r "$runtime"/. "$root/$side"/
  sed -i "s/^TITLE: \[.*\]/TITLE: [Tintrace $side]/" "$root/$side/data/graphics/graphicsinit.dat"
  sed -i "s/^FIRST LEVEL: \[.*\]/FIRST LEVEL: [Main Menu]/" "$root/$side/data/setup.dat"
  (cd "$root/$side" && exec ./Tintrace > stdout.txt 2> stderr.txt) &
  pids+=($!)
  local w=
  for _ in $(seq 1 100); do
    w=$(xdotool search --name "^Tintrace $side\$" 2>/dev/null | head -n 1)
    [ -n "$w" ] && break
    sleep 0.1
  done
  [ -n "$w" ] || fail "no window for the $side"
  eval "${side}_win=$w"
  sleep 2
}

logged() { sed -e 's/<[^>]*>//g' "$root/$1/data/console/logfile.html" 2>/dev/null | grep -qF "$2"; }
waitfor() {
  local side=$1 text=$2 limit=${3:-100}
  for _ in $(seq 1 "$limit"); do
    logged "$side" "$text" && return 0
    sleep 0.1
  done
  fail "the $side never wrote \"$text\""
}

start host
# Main menu: Multiplayer, Host; the host page's OK follows the four colours.
win=$host_win
e2e_press Down Return Return
e2e_press Up Up Return
waitfor host "Hosting a network session"
waitfor host 'Starting "Test Track" with 4 teams'

start client
win=$client_win
e2e_press Down Return Down Return
# The announcement arrives every 2 s; the page then shows its details.
shot="$root/join.png"
seen=
for _ in $(seq 1 20); do
  sleep 0.5
  import -window "$win" "$shot" 2>/dev/null || continue
  # The details' four lines below the server's address.
  [ "$(e2e_count "$shot" 170 230 400 120 'r>0.75&&g>0.75&&b>0.8')" -ge 200 ] && { seen=1; break; }
done
[ -n "$seen" ] || fail "the join page never listed the host's session"
e2e_press Down Return
waitfor client "Joined: " 60
for p in "${pids[@]}"; do
  kill -0 "$p" 2>/dev/null || fail "a game ended by itself"
done
echo "PASS"

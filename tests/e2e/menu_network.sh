#!/usr/bin/env bash
# Two games inside a network namespace of this test's own (a hosting game
# broadcasts its announcement): one hosts from its menu's host page and
# starts the race, the other's join page lists the session it heard and
# joins it.
set -u
runtime=$1
source "$(dirname "$0")/common.bash"
e2e_namespace "$0" "$@"
e2e_pair_setup

# wait_menu: the main menu's title shows in $win.
wait_menu() {
  e2e_wait_shot "$pair_root/menu.png" 150 250 25 300 40 'r>0.8&&g>0.65&&b<0.35' 100 ||
    e2e_pair_fail "no main menu in $1's window ($e2e_seen pixels of its title)"
}

e2e_pair_start "$runtime" host
# Main menu: Multiplayer, Host; the host page's OK follows the four colours.
win=$host_win
wait_menu host
e2e_press Down Return Return
e2e_press Up Up Return
e2e_pair_waitfor host "Hosting a network session"
e2e_pair_waitfor host 'Starting "Test Track" with 4 teams'

e2e_pair_start "$runtime" client
win=$client_win
wait_menu client
e2e_press Down Return Down Return
# The announcement arrives every 2 s; the page then shows its details (the
# four lines below the server's address).
e2e_wait_shot "$pair_root/join.png" 100 170 230 400 120 'r>0.75&&g>0.75&&b>0.8' 200 ||
  e2e_pair_fail "the join page never listed the host's session"
e2e_press Down Return
e2e_pair_waitfor client "Joined: " 60
for p in "${pids[@]}"; do
  kill -0 "$p" 2>/dev/null || e2e_pair_fail "a game ended by itself"
done
echo "PASS"

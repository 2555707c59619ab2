#!/usr/bin/env bash
# Two games inside a network namespace of this check's own (a hosting game
# broadcasts its announcement): the host races on the test track and hosts,
# the client joins and takes the host's world. The host then quits with the
# client still in its session, and the client, left to race on alone, quits
# after it: both end with status 0 and without a leak report, so neither
# keeps its level or its session's objects past its shutdown.
set -u
runtime=$1
source "$(dirname "$0")/common.bash"
e2e_namespace "$0" "$@"
e2e_pair_setup
fail() { e2e_pair_fail "$@"; }

e2e_pair_start "$runtime" host
e2e_pair_has_log host || { echo "SKIP: no console log"; exit 0; }
win=$host_win work=$pair_root/host
e2e_console 'cmd "System" switchlevel "Test Track"'
e2e_wait_listed 'Pad Refill Pad' || fail "the host's track never loaded"
e2e_console 'cmd "Network" host'
e2e_pair_waitfor host "Hosting a network session"

e2e_pair_start "$runtime" client
win=$client_win work=$pair_root/client
e2e_console 'cmd "Network" join 127.0.0.1'
e2e_pair_waitfor client "Joined: 127.0.0.1" 60
# The host's pads come with its world (a full paint map streams for a while).
e2e_wait_listed 'Pad Refill Pad' 90 || fail "the client never took the host's world"

e2e_pair_quit host

e2e_pair_waitfor client "Host 127.0.0.1 " 200
kill -0 "$client_pid" 2>/dev/null || fail "the client ended when its host left"
e2e_pair_quit client
echo "PASS"

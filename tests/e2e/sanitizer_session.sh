#!/usr/bin/env bash
# A whole session of the AddressSanitizer build under Xvfb: start on the main
# menu, open the console, switch to the test track, a few commands there,
# back to the menu, quit. The game must end with status 0, without a
# sanitizer report and without a leak report.
set -u
source "$(dirname "$0")/common.bash"
e2e_setup "$1"
e2e_first_level "Main Menu" "Tintrace Session"
# Every report ends the game with its own status; the log keeps the report.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:exitcode=86:log_path=$work/asan:verify_asan_link_order=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=87:log_path=$work/ubsan"
export LSAN_OPTIONS="suppressions=$(dirname "$0")/sanitizer_session.supp:print_suppressions=0"
export ALSOFT_DRIVERS=null
# The GL driver is loaded when the window opens and unloaded before the leak
# checker reports, which then cannot name where the driver's own leaks come
# from; loaded from the start, it stays, and its leaks are suppressed by name.
E2E_PRELOAD=$(ls /usr/lib/*/libGLX_mesa.so.0 /usr/lib/*/dri/swrast_dri.so 2>/dev/null | tr '\n' ' ')

log="$work/data/console/logfile.html"
type_line() {
  xdotool type --window "$win" --delay 15 "$1" 2>/dev/null
  xdotool key --window "$win" Return 2>/dev/null
  sleep 0.3
}
# wait_for_log <text> <tenths>: the console log shows the text by then.
wait_for_log() {
  for _ in $(seq 1 "$(e2e_tenths "$2")"); do
    grep -q "$1" "$log" 2>/dev/null && return 0
    kill -0 "$game" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
reports() { cat "$work"/asan.* "$work"/ubsan.* 2>/dev/null; }
session_fail() { echo "sanitizer reports:"; reports; fail "$@"; }

e2e_start "Tintrace Session"
e2e_focus "$win" || session_fail "the window never took the keyboard"
xdotool key --window "$win" grave 2>/dev/null
sleep 0.5
type_line "rem session start"
wait_for_log "session start" 100 || session_fail "the console did not take the first line"
type_line 'cmd "System" switchlevel "Test Track"'
wait_for_log "New level set." 100 || session_fail "switching to the test track was refused"
# The track loads (slower under the sanitizers): the tree is listed until
# it holds the track's objects.
type_line "varlist"
type_line "cmdlist"
loaded=
for try in $(seq 1 "$(e2e_tenths 30)"); do
  type_line "rem loading-$try-mark"
  type_line 'cmd "System" debug'
  if e2e_wait_until 30 e2e_logged_after "loading-$try-mark" "Red Car"; then loaded=1; break; fi
done
[ -n "$loaded" ] || session_fail "the test track's objects are not in the tree"
type_line "alias again rem on the track"
type_line "again"
wait_for_log "on the track" 100 || session_fail "commands on the track did not run"
# Drive and fire with the console closed, so the race runs under the
# sanitizers too.
xdotool key --window "$win" grave 2>/dev/null
sleep 0.5
xdotool keydown --window "$win" Up 2>/dev/null
xdotool keydown --window "$win" space 2>/dev/null
sleep 4
xdotool keyup --window "$win" space 2>/dev/null
xdotool keydown --window "$win" Left 2>/dev/null
sleep 2
xdotool keyup --window "$win" Left 2>/dev/null
xdotool keyup --window "$win" Up 2>/dev/null
xdotool key --window "$win" grave 2>/dev/null
sleep 0.5
type_line "coverage"
type_line "rem driven"
wait_for_log "driven" 100 || session_fail "the console did not come back after the drive"
grep -q 'Team 1: [1-9][0-9]* vertices' "$log" || session_fail "the race painted nothing under the local car"
type_line 'cmd "System" switchlevel "Main Menu"'
# Back on the menu once its round lists no race.
back=
for try in $(seq 1 "$(e2e_tenths 60)"); do
  type_line "rem back on the menu-$try-mark"
  wait_for_log "back on the menu-$try-mark" 100 || session_fail "the console stopped answering after the switch back"
  type_line "round"
  if e2e_wait_until 30 e2e_logged_after "back on the menu-$try-mark" 'No race is running'; then back=1; break; fi
done
[ -n "$back" ] || session_fail "the game never came back to the menu"
type_line "quit"
e2e_wait_exit 300 || session_fail "quit did not end the game"
status=0
wait "$game" || status=$?
game=
[ -z "$(reports)" ] || session_fail "a sanitizer report (exit status $status)"
[ "$status" -eq 0 ] || session_fail "exit status $status"
[ -e "$work/MEMORYLEAKS.txt" ] && fail "leak report: $(cat "$work/MEMORYLEAKS.txt")"
echo "PASS"

#!/usr/bin/env bash
# End to end in a real terminal: the screen review of the console exerciser under
# tmux on a private socket. Keys go in with send-keys one at a time (a key that
# arrives while a row is being read would cut the reading short); what was heard
# comes back through the audible-event trace, the end position from the screen.
# Exit 77 (skipped) when tmux is missing.
exerciser="$1"
. "$(dirname "$0")/../support/tmux_lib.sh" review

tm new-session -d -x 80 -y 25 \
  "TERM=xterm-256color TALIXA_TRACE='$trace' $exerciser --mode=review --audio=null; echo \"EXIT=\$?\" > '$out/rc'; sleep 60" \
  || fail "tmux did not start"
wait_heard 1 || fail "the review did not begin"
[ "$(heard | head -n 1)" = "beep" ] || fail "the review did not begin with a beep"

# Row 2 holds "O teste PPT": read whole, the consonant word spelled.
key_heard Space "speak O " "speak teste " "char 80" "char 80" "char 84" "click"
key_heard F1 "speak O "
# A search typed as P, P, T, Enter; then the next one on row 4; then none.
key_heard F5 "speak Qual texto "
key_heard P "char 80"
key_heard P "char 80"
key_heard T "char 84"
key_heard Enter "click"
key_heard C-F5 "click"
key_heard C-F5 "beep" "beep"
key_heard C-k "number quatro" "number nove"
key_heard Up "speak Nome " "char 58" "speak Maria " "click"
key_heard Left "beep" "beep"
tm send-keys Escape
wait_for "linha 3, coluna 1" || fail "the review did not end at row 3, column 1"
[ "$(heard | tail -n 2 | tr '\n' ' ')" = "beep beep " ] || fail "the review did not end with two beeps"
tm send-keys Escape
expect_exit 0 "the exerciser"
echo "1 passed, 0 failed"

#!/usr/bin/env bash
# End to end in a real terminal: the talking line editor in the console
# exerciser's line mode, under tmux on a private socket. A line with accented
# letters is typed and edited one key at a time; what was heard comes back through
# the audible-event trace, the edited line from the screen.
# Exit 77 (skipped) when tmux is missing.
exerciser="$1"
. "$(dirname "$0")/../support/tmux_lib.sh" editor

tm new-session -d -x 80 -y 25 \
  "TERM=xterm-256color LANG=C.UTF-8 TALIXA_TRACE='$trace' $exerciser --mode=line --audio=null; echo \"EXIT=\$?\" > '$out/rc'; sleep 60" \
  || fail "tmux did not start"
wait_for "Linha:" || fail "the line editor did not start"

# "acao boa", typed and echoed.
typed_heard a "char 97"
typed_heard c "char 99"
typed_heard a "char 97"
typed_heard o "char 111"
typed_heard " " "char 32"
typed_heard b "char 98"
typed_heard o "char 111"
typed_heard a "char 97"
# To the third letter, which goes for an "ã"; then the "c" becomes a "ç".
tm send-keys Home
key_heard Right "char 97"
key_heard Right "char 99"
key_heard DC "prompt _DEL" "char 97"
typed_heard "ã" "char 227"
key_heard Left "char 227"
key_heard Left "char 99"
key_heard DC "prompt _DEL" "char 99"
typed_heard "ç" "char 231"
tm send-keys End
typed_heard "!" "char 33"
# A word back is a move; Backspace then takes the "a" before the cursor.
key_heard C-Left "click"
key_heard BSpace "prompt _DEL" "char 97"
wait_for "Linha: ação bo!" || fail "the edited line is not shown"
tm send-keys Enter
wait_for "resultado 13 \[ação bo!\]" || fail "Enter did not give the edited line"
wait_for "^Linha: *$" || fail "no second line was asked for"
# Esc ends the line mode (the terminal is given back at once).
tm send-keys Escape
expect_exit 0 "the line mode (after Esc)"
echo "1 passed, 0 failed"

#!/usr/bin/env bash
# End to end in a real terminal: the console exerciser under tmux with the TERM
# values people use. TERM=dumb is refused with a message and a failure status;
# TERM=linux runs without the alternate screen; typing far more than the key
# queue holds (300 bytes at once, as a paste the terminal does not bracket) loses
# nothing. Exit 77 (skipped) when tmux is missing.
exerciser="$1"
. "$(dirname "$0")/../support/tmux_lib.sh" kinds

# A terminal that cannot place the cursor.
tm new-session -d -x 80 -y 25 \
  "TERM=dumb '$exerciser'; echo \"EXIT=\$?\" > '$out/rc'; sleep 60" || fail "tmux did not start"
expect_exit 1 "the exerciser on TERM=dumb"
tm capture-pane -p | grep -q "não posiciona o cursor" || fail "TERM=dumb was not told why"
tm kill-server

# The Linux console's TERM: no alternate screen, keys as usual.
rm -f "$out/rc"
tm new-session -d -x 80 -y 25 \
  "TERM=linux '$exerciser'; echo \"EXIT=\$?\" > '$out/rc'; sleep 60" || fail "tmux did not start"
wait_for "Esc termina" || fail "the exerciser did not start on TERM=linux"
[ "$(tm display -p '#{alternate_on}')" = 0 ] || fail "TERM=linux was given the alternate screen"
tm send-keys F1
wait_for "tecla 0,59" || fail "F1 did not arrive on TERM=linux"
tm send-keys Escape
expect_exit 0 "the exerciser on TERM=linux (after Esc)"
tm kill-server

# 300 bytes typed at once: the last of them arrive, in order.
rm -f "$out/rc"
tm new-session -d -x 80 -y 25 \
  "TERM=xterm-256color '$exerciser'; echo \"EXIT=\$?\" > '$out/rc'; sleep 60" || fail "tmux did not start"
wait_for "Esc termina" || fail "the exerciser did not start"
typed="$(printf 'x%.0s' $(seq 1 280))ABCDEFGHIJKLMNOPQRST"
tm send-keys -l -- "$typed"
wait_for "tecla 84 'T'" || fail "the end of the typed text never arrived"
screen="$(tm capture-pane -p | sed 's/ *$//' | grep "^tecla" | tail -n 20)"
want="$(for c in A B C D E F G H I J K L M N O P Q R S T; do printf "tecla %d '%s' Shift\n" "'$c" "$c"; done)"
[ "$screen" = "$want" ] || fail "the typed text arrived out of order or in part"
tm send-keys Escape
expect_exit 0 "the exerciser (after Esc)"
echo "1 passed, 0 failed"

#!/usr/bin/env bash
# End to end in a real terminal: the console exerciser under tmux on a private
# socket. Keys go in with send-keys, the screen comes back with capture-pane, and
# after Esc the terminal must be given back (alternate screen off) with exit code 0.
# Exit 77 (skipped) when tmux is missing.
exerciser="$1"
. "$(dirname "$0")/../support/tmux_lib.sh" e2e

tm new-session -d -x 80 -y 25 \
  "TERM=xterm-256color sh -c 'echo \$\$ > $out/main.pid; exec $exerciser'; echo \"EXIT=\$?\" > '$out/rc'; sleep 60" \
  || fail "tmux did not start"
wait_for "Esc termina" || fail "the exerciser did not show its banner"

# Waiting for a key must block, not spin: CPU ticks used over 2 s of idling.
main_pid="$(cat "$out/main.pid")"
ticks() { awk '{print $14 + $15}' "/proc/$main_pid/stat"; }
t0="$(ticks)"
sleep 2
t1="$(ticks)"
echo "idle CPU: $((t1 - t0)) ticks in 2 s"
[ $((t1 - t0)) -le 5 ] || fail "the exerciser used CPU while waiting for a key ($((t1 - t0)) ticks)"
[ "$(tm display -p '#{alternate_on}')" = 1 ] || fail "the console is not on the alternate screen"

tm send-keys F1 S-F5 C-F5 C-Left C-M-a Home PPage IC DC BSpace Enter
tm send-keys 'é'
# Alternative keys: Alt+R stands for Ctrl+Alt+F9, Alt+K for Shift+Page Up.
tm send-keys M-r M-k
# Through modifyOtherKeys: Ctrl+Enter, Ctrl+Backspace; Ctrl+C is a key, not a signal;
# Alt+E and Alt+V stand for Ctrl+Enter and Shift+Insert.
tm send-keys C-Enter C-BSpace C-c M-e M-v
# Alt+B asks for six-key Braille input; tmux reports no key releases, so the
# letters must stay plain letters (and the reason is told after the program ends).
tm send-keys M-b f
wait_for "tecla 102 'f'" || fail "the alternative keys did not arrive, or Braille mode swallowed a letter"

expected=(
  "tecla 0,59"
  "tecla 0,63 Shift"
  "tecla 0,98 Ctrl"
  "tecla 0,115 Ctrl"
  "tecla 0,30 Ctrl Alt"
  "tecla 0,71"
  "tecla 0,73"
  "tecla 0,82"
  "tecla 0,83"
  "tecla 8"
  "tecla 13"
  "tecla 233 'é'"
  "tecla 0,102 Ctrl Alt"
  "tecla 0,73 Shift"
  "tecla 10 Ctrl"
  "tecla 127 Ctrl"
  "tecla 3 Ctrl"
  "tecla 10 Ctrl"
  "tecla 0,254 Shift"
  "tecla 102 'f'"
)
screen="$(tm capture-pane -p)"
line=2
for want in "${expected[@]}"; do
  got="$(printf '%s\n' "$screen" | sed -n "${line}p" | sed 's/ *$//')"
  [ "$got" = "$want" ] || fail "row $line: expected '$want', got '$got'"
  line=$((line + 1))
done

tm send-keys Escape
expect_exit 0 "the exerciser (after Esc)"
[ "$(tm display -p '#{alternate_on}')" = 0 ] || fail "the terminal was not restored (alternate screen still on)"
tm capture-pane -p | grep -q "não informa teclas soltas" || fail "the Braille notice was not given after the end"
# A terminal that hangs up: the program ends at once through the close path
# instead of spinning on a dead input.
tm new-window -d -n hup "echo \$\$ > '$out/pid'; exec '$exerciser'" || fail "no second window"
for i in $(seq 1 50); do
  [ -s "$out/pid" ] && break
  sleep 0.1
done
pid="$(cat "$out/pid")"
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "the second exerciser did not start"
tm kill-window -t hup
for i in $(seq 1 30); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill -9 "$pid"
  fail "the exerciser kept running after its terminal hung up"
fi
echo "1 passed, 0 failed"

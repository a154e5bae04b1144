#!/usr/bin/env bash
# End to end in a real terminal: the talking file picker in the console
# exerciser's picker mode, under tmux on a private socket, in a directory with
# two presentations and a document. Tab opens the list of "*.pp*", Down moves to
# the second name (spoken), Enter chooses it.
# Exit 77 (skipped) when tmux is missing.
exerciser="$1"
. "$(dirname "$0")/../support/tmux_lib.sh" picker
mkdir "$out/dir"
touch "$out/dir/b.ppt" "$out/dir/A.pps" "$out/dir/c.doc"

tm new-session -d -x 80 -y 25 -c "$out/dir" \
  "TERM=xterm-256color LANG=C.UTF-8 TALIXA_TRACE='$trace' $exerciser --mode=picker --audio=null; echo \"EXIT=\$?\" > '$out/rc'; sleep 60" \
  || fail "tmux did not start"
wait_for "Arquivo:" || fail "the picker did not start"
tm send-keys Tab
wait_for "A.pps" || fail "Tab did not open the list"
tm capture-pane -p | grep -q "c.doc" && fail "the list shows a file the mask leaves out"
tm send-keys Down
for i in $(seq 1 50); do
  grep -q "^speak b *$" "$trace" 2>/dev/null && break
  sleep 0.1
done
grep -q "^speak b *$" "$trace" || fail "the second name was not spoken"
tm send-keys Enter
wait_for "Escolhido: \[b.ppt\]" || fail "Enter did not choose b.ppt"
tm send-keys Escape
expect_exit 0 "the exerciser"
echo "1 passed, 0 failed"

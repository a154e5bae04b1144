#!/usr/bin/env bash
# End to end in a real terminal: the talking line editor in the console
# exerciser's line mode, under tmux on a private socket. A line with accented
# letters is typed and edited one key at a time; what was heard comes back through
# the audible-event trace, the edited line from the screen.
# Exit 77 (skipped) when tmux is missing.
set -u
exerciser="$1"
if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed: skipping the terminal test"
  exit 77
fi
sock="kelbris-editor-$$"
out="$(mktemp -d)"
trace="$out/trace.txt"
tm() { tmux -L "$sock" -f /dev/null "$@"; }
cleanup() { tm kill-server >/dev/null 2>&1; rm -rf "$out"; }
trap cleanup EXIT

heard() { grep -v '^silence' "$trace" 2>/dev/null; }

fail() {
  echo "FAIL: $*"
  echo "--- screen ---"
  tm capture-pane -p 2>/dev/null
  echo "--- heard ---"
  heard
  exit 1
}

# Waits until n events were heard (up to ~5 s).
wait_heard() {
  local i
  for i in $(seq 1 50); do
    [ "$(heard | wc -l)" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# Waits until the screen shows a line matching the pattern (up to ~5 s).
wait_for() {
  local i
  for i in $(seq 1 50); do
    tm capture-pane -p | grep -q -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

# Sends one key and waits for what it should make heard (the lines given).
key_heard() {
  local key="$1"
  shift
  local before
  before="$(heard | wc -l)"
  tm send-keys -l -- "$key" 2>/dev/null
  wait_heard $((before + $#)) || fail "after $key: expected $*"
  local got want
  got="$(heard | tail -n +$((before + 1)) | head -n $#)"
  want="$(printf '%s\n' "$@")"
  [ "$got" = "$want" ] || fail "after $key: expected [$want], heard [$got]"
}

# The same for a named key (Home, Left, DC, ...).
named_key_heard() {
  local key="$1"
  shift
  local before
  before="$(heard | wc -l)"
  tm send-keys "$key"
  wait_heard $((before + $#)) || fail "after $key: expected $*"
  local got want
  got="$(heard | tail -n +$((before + 1)) | head -n $#)"
  want="$(printf '%s\n' "$@")"
  [ "$got" = "$want" ] || fail "after $key: expected [$want], heard [$got]"
}

tm new-session -d -x 80 -y 25 \
  "TERM=xterm-256color LANG=C.UTF-8 TALIXA_TRACE='$trace' $exerciser --mode=line --audio=null; echo \"EXIT=\$?\" > '$out/rc'; sleep 60" \
  || fail "tmux did not start"
wait_for "Linha:" || fail "the line editor did not start"

# "acao boa", typed and echoed.
key_heard a "char 97"
key_heard c "char 99"
key_heard a "char 97"
key_heard o "char 111"
key_heard " " "char 32"
key_heard b "char 98"
key_heard o "char 111"
key_heard a "char 97"
# To the third letter, which goes for an "ã"; then the "c" becomes a "ç".
tm send-keys Home
named_key_heard Right "char 97"
named_key_heard Right "char 99"
named_key_heard DC "prompt _DEL" "char 97"
key_heard "ã" "char 227"
named_key_heard Left "char 227"
named_key_heard Left "char 99"
named_key_heard DC "prompt _DEL" "char 99"
key_heard "ç" "char 231"
tm send-keys End
key_heard "!" "char 33"
# A word back is a move; Backspace then takes the "a" before the cursor.
named_key_heard C-Left "click"
named_key_heard BSpace "prompt _DEL" "char 97"
wait_for "Linha: ação bo!" || fail "the edited line is not shown"
tm send-keys Enter
wait_for "resultado 13 \[ação bo!\]" || fail "Enter did not give the edited line"
wait_for "^Linha: *$" || fail "no second line was asked for"
# Esc ends the line mode (the terminal is given back at once).
tm send-keys Escape
for i in $(seq 1 50); do
  [ -s "$out/rc" ] && break
  sleep 0.1
done
[ "$(cat "$out/rc" 2>/dev/null)" = "EXIT=0" ] || fail "Esc did not end the line mode with 0"
echo "1 passed, 0 failed"

#!/usr/bin/env bash
# End to end in a real terminal: the screen review of the console exerciser under
# tmux on a private socket. Keys go in with send-keys one at a time (a key that
# arrives while a row is being read would cut the reading short); what was heard
# comes back through the audible-event trace, the end position from the screen.
# Exit 77 (skipped) when tmux is missing.
set -u
exerciser="$1"
if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed: skipping the terminal test"
  exit 77
fi
sock="kelbris-review-$$"
out="$(mktemp -d)"
trace="$out/trace.txt"
tm() { tmux -L "$sock" -f /dev/null "$@"; }
cleanup() { tm kill-server >/dev/null 2>&1; rm -rf "$out"; }
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- screen ---"
  tm capture-pane -p 2>/dev/null
  echo "--- heard ---"
  heard
  exit 1
}

# What was heard so far; the synthesizer's silences between words are left out.
heard() { grep -v '^silence' "$trace" 2>/dev/null; }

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
  tm send-keys "$key"
  wait_heard $((before + $#)) || fail "after $key: expected $*"
  local got
  got="$(heard | tail -n +$((before + 1)) | head -n $#)"
  local want
  want="$(printf '%s\n' "$@")"
  [ "$got" = "$want" ] || fail "after $key: expected [$want], heard [$got]"
}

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
for i in $(seq 1 50); do
  [ -s "$out/rc" ] && break
  sleep 0.1
done
[ "$(cat "$out/rc" 2>/dev/null)" = "EXIT=0" ] || fail "the exerciser did not end with 0"
echo "1 passed, 0 failed"

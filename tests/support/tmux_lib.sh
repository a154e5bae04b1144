# Shared by the terminal tests: the program under test runs in tmux on a private
# socket, keys go in with send-keys, the screen comes back with capture-pane and
# what was heard with the audible-event trace. Sourced with a name:
#   . tests/support/tmux_lib.sh NAME
# It exits 77 (skipped) when tmux is missing, and sets: sock, out (a temporary
# directory removed at exit), trace (the trace file's path in it).
set -u
if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed: skipping the terminal test"
  exit 77
fi
sock="kelbris-$1-$$"
out="$(mktemp -d)"
trace="$out/trace.txt"
tm() { tmux -L "$sock" -f /dev/null "$@"; }
cleanup() { tm kill-server >/dev/null 2>&1; rm -rf "$out"; }
trap cleanup EXIT

# What was heard so far; the synthesizer's silences between words are left out.
heard() { grep -v '^silence' "$trace" 2>/dev/null; }

fail() {
  echo "FAIL: $*"
  echo "--- screen ---"
  tm capture-pane -p 2>/dev/null
  if [ -e "$trace" ]; then
    echo "--- heard ---"
    heard
  fi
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

# Sends one key with send-keys OPTION (-l: typed literally; "": a key name) and
# checks that exactly the lines given were heard next.
send_and_hear() {
  local option="$1" key="$2"
  shift 2
  local before got want
  before="$(heard | wc -l)"
  if [ -n "$option" ]; then tm send-keys "$option" -- "$key"; else tm send-keys "$key"; fi
  wait_heard $((before + $#)) || fail "after $key: expected $*"
  got="$(heard | tail -n +$((before + 1)) | head -n $#)"
  want="$(printf '%s\n' "$@")"
  [ "$got" = "$want" ] || fail "after $key: expected [$want], heard [$got]"
}
# A named key (Home, Left, DC, C-F5, ...) and what it should make heard.
key_heard() { send_and_hear "" "$@"; }
# A typed character and what it should make heard.
typed_heard() { send_and_hear -l "$@"; }

# Waits (up to ~5 s) for the program to end and checks the status it wrote to
# $out/rc as "EXIT=N".
expect_exit() {
  local i
  for i in $(seq 1 50); do
    [ -s "$out/rc" ] && break
    sleep 0.1
  done
  [ "$(cat "$out/rc" 2>/dev/null)" = "EXIT=$1" ] || fail "${2:-the program} did not end with $1 ($(cat "$out/rc" 2>/dev/null))"
}

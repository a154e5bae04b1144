#!/bin/bash
# The console in its own window, end to end on a private X display (xvfb-run):
# the console exerciser's review, line editor and file picker driven with
# xdotool, and kelbris reading the demo deck in the window. What a run wrote on
# the screen comes back on standard error (the "window,echo" console); what it
# said comes from the audible-event trace.
#   window_xvfb.sh EXERCISER KELBRIS DECK
set -u
exerciser="$(realpath "$1")" kelbris="$(realpath "$2")" deck="$(realpath "$3")"
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
if [ -z "${KELBRIS_IN_XVFB:-}" ]; then
  KELBRIS_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
fi

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export TALIXA_WINDIR="$out/windir" LANG=C.UTF-8
mkdir -p "$TALIXA_WINDIR"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# start NAME COMMAND...: runs the command in the background and waits for its window.
# The exerciser runs on an empty settings directory; kelbris on the build's settings.
start() {
  local name="$1"; shift
  trace="$out/$name.trace" err="$out/$name.err"
  : > "$trace"
  TALIXA_TRACE="$trace" "$@" 2> "$err" &
  pid=$!
  wid=""
  for _ in $(seq 300); do
    wid="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)"
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { fail "$name: no window"; cat "$err"; kill "$pid" 2>/dev/null; return 1; }
  xdotool mousemove --window "$wid" 20 20
  sleep 0.3
}
# heard TEXT: waits until the trace holds a line starting with TEXT.
heard() {
  for _ in $(seq 100); do
    grep -q "^$1" "$trace" && return 0
    sleep 0.1
  done
  return 1
}
key() { xdotool key --delay 60 "$@"; sleep 0.2; }
# finish NAME: waits for the program to end; its exit code in $rc.
finish() {
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$1: did not end"
    kill "$pid"
  fi
  wait "$pid"; rc=$?
}

# The screen review: Space reads the row, Esc ends the review, a key the program.
if start review "$exerciser" --backend=window,echo --mode=review --audio=null; then
  heard beep || fail "review: did not begin"
  key space
  heard "speak teste" || fail "review: Space did not read the row"
  key Escape
  sleep 0.5
  key Escape
  finish review
  [ "$rc" = 0 ] || fail "review: exit code $rc"
  grep -q "Revisão terminou na linha 2, coluna 1" "$err" || fail "review: the screen does not show where it ended"
fi

# The line editor: typed letters (an accented one too), Enter, then Esc.
if start line "$exerciser" --backend=window,echo --mode=line --audio=null; then
  key a b
  xdotool type --delay 80 "ç"
  heard "char 231" || fail "line: the accented letter was not typed"
  key Return
  key Escape
  finish line
  [ "$rc" = 0 ] || fail "line: exit code $rc"
  grep -q "resultado 13 \[abç\]" "$err" || fail "line: the line was not edited"
  grep -q "resultado 27" "$err" || fail "line: Esc did not end"
fi

# The file picker: Tab lists the presentations, Down goes to the second, Enter chooses.
mkdir -p "$out/dir"
touch "$out/dir/b.ppt" "$out/dir/A.pps" "$out/dir/c.doc"
if (cd "$out/dir" && start picker "$exerciser" --backend=window,echo --mode=picker --audio=null &&
    key Tab && key Down && heard "speak b" && key Return && sleep 0.5 && key Escape && finish picker &&
    [ "$rc" = 0 ] && grep -q "Escolhido: \[b.ppt\]" "$err"); then
  :
else
  fail "picker: b.ppt was not chosen"
  cat "$out/picker.err" 2>/dev/null
fi

# kelbris on the demo deck: the first slide is read, Space goes on, Esc ends the show.
if start kelbris env -u TALIXA_WINDIR "$kelbris" --console window --audio null,fast "$deck"; then
  heard "item TIT:" || fail "kelbris: the first slide was not read"
  key space
  for _ in $(seq 50); do [ "$(grep -c '^item SLD:' "$trace")" -ge 2 ] && break; sleep 0.1; done
  [ "$(grep -c '^item SLD:' "$trace")" -ge 2 ] || fail "kelbris: Space did not go to the next slide"
  key Escape
  finish kelbris
  [ "$rc" = 0 ] || fail "kelbris: exit code $rc"
  grep -q "Fim da apresentação" "$trace" || fail "kelbris: the end of the show was not announced"
fi

[ "$failures" = 0 ] && echo "passed" || exit 1

#!/usr/bin/python3
"""A stand-in for kelbris-office-bridge.py in the provider's tests: it speaks the
bridge's JSON lines without LibreOffice, logs every request line to
$FAKE_BRIDGE_LOG (its pid and the scratch folder it was given first) and misbehaves as $FAKE_BRIDGE_MODE says:
  ok              answers everything
  missing         start fails: LibreOffice is not installed
  nostart         start fails
  noscreen        start fails: the display does not answer
  stall-goto      never answers the second goto
  die-goto        exits at the second goto
  flood           answers start with a line beyond any bound
  click           after show, a click on the show window moves it (slide 2)
  ended           after show, the show ends by itself
  died            after show, LibreOffice dies (the bridge stays)
"""
import json
import os
import sys
import time

mode = os.environ.get("FAKE_BRIDGE_MODE", "ok")
log = open(os.environ["FAKE_BRIDGE_LOG"], "a", buffering=1)
log.write("pid %d\n" % os.getpid())
log.write("scratch %s\n" % (sys.argv[1] if len(sys.argv) > 1 else ""))
gotos = 0


def say(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


for line in sys.stdin:
    req = json.loads(line)
    cmd = req["cmd"]
    if cmd == "goto":
        log.write("goto %d %d\n" % (req["slide"], req["step"]))
    elif cmd == "open":
        log.write("open %s\n" % bytes.fromhex(req["file_hex"]).decode())
    else:
        log.write(cmd + "\n")
    if cmd == "start" and mode == "missing":
        say({"ok": False, "error": "soffice not found", "reason": "missing"})
        continue
    if cmd == "start" and mode == "noscreen":
        say({"ok": False, "error": "the display does not answer", "reason": "screen"})
        continue
    if cmd == "start" and mode == "nostart":
        say({"ok": False, "error": "did not start"})
        continue
    if cmd == "start" and mode == "flood":
        sys.stdout.write("{\"ok\": true, \"x\": \"" + "a" * (3 << 20) + "\"}\n")
        sys.stdout.flush()
        continue
    if cmd == "goto":
        gotos += 1
        if gotos == 2 and mode == "stall-goto":
            time.sleep(60)
        if gotos == 2 and mode == "die-goto":
            sys.exit(3)
    say({"event": "noise", "slide": 1})  # events may come before any answer
    say({"ok": True, "slides": [{"hidden": False, "clicks": 0}]})
    if cmd == "show" and mode == "click":
        say({"event": "moved", "slide": 2, "build": False})
    if cmd == "show" and mode == "ended":
        say({"event": "ended"})
    if cmd == "show" and mode == "died":
        say({"event": "died"})
    if cmd == "quit":
        break

#!/usr/bin/env python3
"""kelbris --verificar in a real terminal: the report is shown and spoken line by
line on the console, Esc ends the reading, and once the program has ended the
report is still on the terminal with the exit status of the check. Exit 77
(skipped) when tmux or the decks are missing.

    check_tmux.py KELBRIS DECKS_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

KELBRIS, DECKS = sys.argv[1], sys.argv[2]


def skip(why):
    print("skipped: " + why)
    sys.exit(77)


class Terminal:
    def __init__(self, command):
        self.sock = "kelbris-check-%d" % os.getpid()
        self.tmux("new-session", "-d", "-x", "80", "-y", "25", command)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.sock, "-f", "/dev/null"] + list(args),
                              capture_output=True, text=True).stdout

    def lines(self):
        return [line.rstrip() for line in self.tmux("capture-pane", "-p", "-J").split("\n")]

    def wait_for(self, what, seconds):
        end = time.time() + seconds
        while time.time() < end:
            if any(what in line for line in self.lines()):
                return True
            time.sleep(0.1)
        return False

    def close(self):
        self.tmux("kill-server")


def heard(trace):
    try:
        with open(trace, encoding="utf-8") as f:
            return [line.rstrip("\n") for line in f]
    except FileNotFoundError:
        return []


# The settings of the build tree: its voice, whatever the user's own settings say.
SETTINGS = os.path.join(os.path.dirname(os.path.abspath(KELBRIS)), "..", "etc", "talixa")


def run(deck, audio, work, press_escape=False, settings=SETTINGS):
    trace = os.path.join(work, "trace.txt")
    if os.path.exists(trace):
        os.remove(trace)
    report = subprocess.run([KELBRIS, "--verificar", deck], capture_output=True, text=True,
                            env=dict(os.environ, TALIXA_WINDIR=settings)).stdout.splitlines()
    command = "env TALIXA_WINDIR=%s TALIXA_TRACE=%s %s --audio %s --verificar %s; echo STATUS=$?; sleep 60" % (
        settings, trace, KELBRIS, audio, deck)
    term = Terminal(command)
    try:
        if press_escape:
            end = time.time() + 20
            while not any(line.startswith("speak") for line in heard(trace)) and time.time() < end:
                time.sleep(0.05)
            term.tmux("send-keys", "Escape")
        ended = term.wait_for("STATUS=", 30 if press_escape else 60)
        screen = term.lines()
    finally:
        term.close()
    return report, ended, screen, heard(trace)


def main():
    if shutil.which("tmux") is None:
        skip("tmux is not installed")
    small = os.path.join(DECKS, "table_test2.pptx")
    large = os.path.join(DECKS, "2411-Performance_Up.pptx")
    if not (os.path.exists(small) and os.path.exists(large)):
        skip("the test decks are missing")
    failures = []
    with tempfile.TemporaryDirectory() as work:
        # Every line is spoken as shown ("Slide" said "Sláide"), and the report stays.
        report, ended, screen, sounds = run(small, "null,fast", work)
        if not ended:
            failures.append("the check of %s did not end: %s" % (small, screen))
        if screen[:len(report) + 1] != report + ["STATUS=1"]:
            failures.append("the terminal after the check is %s, not the report %s" % (screen, report))
        spoken = " ".join(line[6:] for line in sounds if line.startswith("speak "))
        for words in ("Sláide", "sem título", "tabela", "verificado"):
            if words not in spoken:
                failures.append("%r was not spoken: %s" % (words, spoken))
        # Esc ends the reading at once; the report is whole on the terminal.
        report, ended, screen, sounds = run(large, "null", work, press_escape=True)
        if not ended:
            failures.append("Esc did not end the reading of %s" % large)
        elif screen[:len(report) + 1] != report + ["STATUS=1"]:
            failures.append("after Esc the terminal is %s, not the report %s" % (screen, report))
        said = [line for line in sounds if line.startswith("speak Sláide")]
        if len(said) >= len(report):
            failures.append("Esc did not stop the reading: %d lines said" % len(said))
        # Without a voice nothing can be spoken: the report is written, and the
        # program neither stops for Enter nor loses the check's status.
        report, ended, screen, sounds = run(small, "null,fast", work, settings=work)
        if not ended or screen[:len(report) + 1] != report + ["STATUS=1"]:
            failures.append("without a voice the terminal is %s, not the report %s" % (screen, report))
    for f in failures:
        print("FAIL: " + f)
    if not failures:
        print("the check is shown, spoken and left on the terminal")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

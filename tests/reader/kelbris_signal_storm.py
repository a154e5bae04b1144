#!/usr/bin/env python3
"""Signals at random moments of a show: kelbris must end promptly with its
designed exit code, never crash, and give the terminal back as it was.

Each show runs kelbris on a deck with real-time silent audio (or into a WAV
file), in turn under tmux (a private socket, 80x25) and headless (no terminal),
and after a random delay sends SIGTERM, SIGHUP or SIGINT, or kills the tmux
server (the terminal is lost). The checks:

  - the exit code: 255 for SIGINT (Ctrl+Break), 0 for SIGTERM, SIGHUP and a lost
    terminal (a close request keeps the exit code as it was);
  - the end comes within LIMIT seconds of the signal (default 1.5: the program's
    own limit is one second, the rest is slack for a loaded machine);
  - nothing on standard error from a sanitizer;
  - under tmux: the terminal's settings and the main screen are back.

Builds nothing; give it a kelbris binary (a sanitizer build for the full storm):

    kelbris_signal_storm.py [--shows N] [--seed S] [--limit SECONDS]
                            [--deck FILE] KELBRIS

Exit 77 (skipped) when the deck or the voice is missing. Without tmux only the
headless shows run.
"""
import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
EXPECTED = {"SIGTERM": 0, "SIGHUP": 0, "SIGINT": 255, "lost terminal": 0}


def child_main(result, argv):
    """Runs in the tmux pane: starts kelbris on the terminal, outlives the terminal
    to tell how kelbris ended, and whether the terminal came back as it was."""
    import termios
    signal.signal(signal.SIGHUP, signal.SIG_IGN)
    try:
        before = termios.tcgetattr(0)
    except termios.error:
        before = None
    with open(result + ".err", "w") as err:
        p = subprocess.Popen(argv, stderr=err,
                             preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_DFL))
        with open(result + ".pid.tmp", "w") as f:
            f.write(str(p.pid))
        os.rename(result + ".pid.tmp", result + ".pid")
        rc = p.wait()
    ended = time.monotonic()
    try:
        same = termios.tcgetattr(0) == before
    except termios.error:
        same = None  # the terminal is gone
    with open(result + ".tmp", "w") as f:
        json.dump({"rc": rc, "ended": ended, "terminal_same": same}, f)
    os.rename(result + ".tmp", result)
    try:
        time.sleep(60)  # the pane stays for the screen check
    except Exception:
        pass


def settings(kelbris, work):
    installed = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(kelbris))), "etc", "talixa", "TALIXA.INI")
    if os.path.exists(installed):
        shutil.copy(installed, os.path.join(work, "TALIXA.INI"))


def wait_file(path, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if os.path.exists(path):
            return True
        time.sleep(0.01)
    return False


def sanitizer_report(path):
    try:
        with open(path, errors="replace") as f:
            text = f.read()
    except FileNotFoundError:
        return ""
    for mark in ("AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:"):
        if mark in text:
            return text[-3000:]
    return ""


def show_in_tmux(args, env, work, n, what, delay, audio):
    sock = "kelbris-storm-%d-%d" % (os.getpid(), n)
    tmux = ["tmux", "-L", sock, "-f", "/dev/null"]
    result = os.path.join(work, "result-%d.json" % n)
    envs = " ".join("%s='%s'" % kv for kv in env.items())
    command = "%s '%s' '%s' --child '%s' '%s' --audio '%s' '%s'" % (
        envs, sys.executable, os.path.abspath(__file__), result, args.kelbris, audio, args.deck)
    subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "25", command], check=True)
    try:
        if not wait_file(result + ".pid", 20):
            return "kelbris did not start"
        pid = int(open(result + ".pid").read())
        time.sleep(delay)
        if os.path.exists(result):
            return "kelbris ended before the signal (rc %s)" % json.load(open(result))["rc"]
        sent = time.monotonic()
        if what == "lost terminal":
            subprocess.run(tmux + ["kill-server"])
        else:
            os.kill(pid, getattr(signal, what))
        if not wait_file(result, max(10.0, args.limit * 4)):
            os.kill(pid, signal.SIGKILL)
            return "still running %.0f s after %s" % (max(10.0, args.limit * 4), what)
        r = json.load(open(result))
        problems = []
        took = r["ended"] - sent
        if r["rc"] != EXPECTED[what]:
            problems.append("exit code %d, expected %d" % (r["rc"], EXPECTED[what]))
        if took > args.limit:
            problems.append("ended %.2f s after the signal" % took)
        report = sanitizer_report(result + ".err")
        if report:
            problems.append("sanitizer:\n" + report)
        if what != "lost terminal":
            if r["terminal_same"] is False:
                problems.append("terminal settings not restored")
            alt = subprocess.run(tmux + ["display-message", "-p", "#{alternate_on}"],
                                 capture_output=True, text=True).stdout.strip()
            if alt == "1":
                problems.append("still on the alternate screen")
        return "; ".join(problems) or ("ok %.2f" % took)
    finally:
        subprocess.run(tmux + ["kill-server"], capture_output=True)


def show_headless(args, env, work, n, what, delay, audio):
    err_path = os.path.join(work, "err-%d.txt" % n)
    with open(err_path, "w") as err, open(os.devnull, "w") as out:
        p = subprocess.Popen([args.kelbris, "--audio", audio, args.deck], stdin=subprocess.DEVNULL,
                             stdout=out, stderr=err, env=dict(os.environ, **env))
        time.sleep(delay)
        if p.poll() is not None:
            return "kelbris ended before the signal (rc %d)" % p.returncode
        sent = time.monotonic()
        p.send_signal(getattr(signal, what))
        try:
            rc = p.wait(timeout=max(10.0, args.limit * 4))
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
            return "still running %.0f s after %s" % (max(10.0, args.limit * 4), what)
        took = time.monotonic() - sent
    problems = []
    if rc != EXPECTED[what]:
        problems.append("exit code %d, expected %d" % (rc, EXPECTED[what]))
    if took > args.limit:
        problems.append("ended %.2f s after the signal" % took)
    report = sanitizer_report(err_path)
    if report:
        problems.append("sanitizer:\n" + report)
    return "; ".join(problems) or ("ok %.2f" % took)


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--child":
        child_main(sys.argv[2], sys.argv[3:])
        return 0
    ap = argparse.ArgumentParser()
    ap.add_argument("--shows", type=int, default=10)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--limit", type=float, default=1.5)
    ap.add_argument("--deck", default=os.path.join(HERE, "..", "..", "examples", "demo.pptx"))
    ap.add_argument("kelbris")
    args = ap.parse_args()
    args.kelbris = os.path.abspath(args.kelbris)
    args.deck = os.path.abspath(args.deck)
    if not os.path.exists(args.deck):
        print("skipped: no deck %s" % args.deck)
        return 77
    build = os.path.dirname(os.path.dirname(args.kelbris))
    if not os.path.exists(os.path.join(build, "share", "talixa", "som", "difones", "DIFONES3.IND")):
        print("skipped: the voice is not built (the voice target)")
        return 77
    have_tmux = shutil.which("tmux") is not None
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    print("seed %d" % seed)
    failures = 0
    lost_terminal_done = False
    with tempfile.TemporaryDirectory() as work:
        settings(args.kelbris, work)
        env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "TALIXA_WINDIR": work,
               "ASAN_OPTIONS": "halt_on_error=1:detect_leaks=0"}
        times = []
        for n in range(args.shows):
            terminal = have_tmux and n % 2 == 0
            what = rng.choice(["SIGTERM", "SIGHUP", "SIGINT"])
            if terminal and not lost_terminal_done and n >= 2:
                what, lost_terminal_done = "lost terminal", True
            delay = rng.uniform(0.3, 6.0)
            audio = "null" if rng.random() < 0.7 else "file:" + os.path.join(work, "out-%d.wav" % n)
            run = show_in_tmux if terminal else show_headless
            outcome = run(args, env, work, n, what, delay, audio)
            where = "tmux" if terminal else "headless"
            print("show %3d %-8s %-13s at %4.2f s, %-5s: %s" % (n, where, what, delay, audio.split(":")[0], outcome))
            sys.stdout.flush()
            if outcome.startswith("ok "):
                times.append(float(outcome[3:]))
            else:
                failures += 1
        if times:
            print("ends: %d, slowest %.2f s, mean %.2f s" % (len(times), max(times), sum(times) / len(times)))
    print("%d of %d shows failed (seed %d)" % (failures, args.shows, seed))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Measures kelbris as a user runs it.

    tools/measure_reader.py [memory] [BUILD_DIR]
    tools/measure_reader.py decks [BUILD_DIR] [DECKS_DIR] [--json] [--verbose]
                                  [--only TEXT] [--quiet S] [--deck-timeout S]
                                  [--keep-traces DIR] [--from-json FILE]

memory: peak memory over a long show and the CPU it uses while it waits for the
next slide. Peak memory: a 100-slide show advancing every 200 ms (mkdemo --show
100), run to its end on the "null,fast" device; VmHWM read from /proc while it
runs. Idle CPU: the program waiting 4 s on the demo's first slide, already read.

decks: what a listener hears of every deck in DECKS_DIR (default ../shared/decks
beside the repository), walked to its end with the show's forward keys, against
LibreOffice's reading of it (<deck>.oracle.json): per deck the paragraphs
expected and heard, the keys pressed, keys after which nothing was presented
(silent), keys whose only item was a step's click (reveal nothing), bare text
clicks and tab items. A Markdown table, or JSON with --json; --verbose lists the
lost paragraphs, those in letters CP1252 lacks, silent and reveal-nothing keys;
--from-json prints the table of an earlier --json run again. A show that loops
is ended with Esc after one pass. Legacy decks (.ppt .pps .sxi) need LibreOffice
and are listed as skipped without it. BUILD_DIR defaults to build.
"""
import argparse
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no __pycache__ in the source tree

tick = os.sysconf("SC_CLK_TCK")


def status_kb(pid, key):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError):
        pass
    return None


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / tick


def measure_memory(build):
    kelbris = os.path.join(build, "bin", "kelbris")
    mkdemo = os.path.join(build, "bin", "mkdemo")
    with tempfile.TemporaryDirectory() as work:
        show = os.path.join(work, "show.pptx")
        subprocess.run([mkdemo, "--show", "100", show], check=True)
        start = time.time()
        p = subprocess.Popen([kelbris, "--audio", "null,fast", show], stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        peak = 0
        while p.poll() is None:
            hwm = status_kb(p.pid, "VmHWM")
            if hwm:
                peak = max(peak, hwm)
            time.sleep(0.05)
        print("100-slide show: %.1f s, exit %d, peak RSS %.1f MB" % (time.time() - start, p.returncode, peak / 1024))

        # The demo's first slide is read at once on this device, then waits 6 s
        # before it advances: the program is idle there.
        p = subprocess.Popen([kelbris, "--audio", "null,fast", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "demo.pptx")],
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)  # the first slide is read at once on this device
        before, t0 = cpu_seconds(p.pid), time.time()
        time.sleep(4.0)  # the demo's first slide waits 6 s before it advances
        used, elapsed = cpu_seconds(p.pid) - before, time.time() - t0
        p.kill()
        p.wait()
        print("idle while waiting for the next slide: %.2f%% of one core (%.3f s CPU in %.1f s)"
              % (100 * used / elapsed, used, elapsed))


COLUMNS = (("deck", "deck"), ("expected", "paragraphs expected"), ("heard", "heard"), ("lost", "lost"), ("unsayable", "not in CP1252"),
           ("keys", "keys"), ("silent_keys", "silent keys"), ("reveal_nothing_keys", "reveal-nothing keys"),
           ("bare_txt", "bare TXT"), ("tab", "TAB"))
COUNTS = [c for c, _ in COLUMNS[1:]]


def print_table(rows, skipped):
    print("| " + " | ".join(title for _, title in COLUMNS) + " | notes |")
    print("|" + "---|" * (len(COLUMNS) + 1))
    for r in rows:
        print("| " + " | ".join(str(r[c]) for c, _ in COLUMNS) + " | " + "; ".join(r["notes"]) + " |")
    for name, why in skipped:
        print("| " + name + " |" + " – |" * len(COUNTS) + " skipped: " + why + " |")
    totals = {c: sum(r[c] for r in rows) for c in COUNTS}
    print("| **total (%d decks)** | " % len(rows) + " | ".join("**%d**" % totals[c] for c in COUNTS) + " | |")


def print_details(rows):
    for r in rows:
        if not (r["lost_paragraphs"] or r["unsayable_paragraphs"] or r["silent_key_list"] or r["reveal_nothing_list"] or r["notices"]):
            continue
        print("\n%s (%.0f s, %d slides heard, %d items)" % (r["deck"], r["seconds"], r["slides_heard"], r["items"]))
        for n in r["notices"]:
            print("  notice: %s" % n)
        for e in r["unsayable_paragraphs"]:
            print("  not in CP1252: slide %d %s: %r" % (e["slide"], e["shape"], e["text"]))
        for e in r["lost_paragraphs"]:
            print("  lost: slide %d %s: %r" % (e["slide"], e["shape"], e["text"]))
        for k in r["silent_key_list"]:
            print("  silent: key %d (%s) on the %d. slide heard" % (k["key_number"], k["key"], k["after_slide"]))
        for k in r["reveal_nothing_list"]:
            print("  reveals nothing: key %d on the %d. slide heard" % (k["key_number"], k["after_slide"]))


def measure_decks(argv):
    import shutil
    import reader_walk
    root = os.path.dirname(HERE)
    parser = argparse.ArgumentParser(prog="measure_reader.py decks")
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("decks", nargs="?", default=os.path.join(root, "..", "shared", "decks"))
    parser.add_argument("--json", action="store_true", help="print JSON instead of a Markdown table")
    parser.add_argument("--verbose", action="store_true", help="list lost paragraphs and silent keys")
    parser.add_argument("--only", default="", help="only decks whose name holds this text")
    parser.add_argument("--quiet", type=float, default=0.6, help="seconds without trace after a key")
    parser.add_argument("--deck-timeout", type=float, default=600.0, help="seconds per deck at most")
    parser.add_argument("--keep-traces", default="", help="write each deck's trace into this folder")
    parser.add_argument("--from-json", default="", help="print the table of an earlier --json run")
    args = parser.parse_args(argv)
    if args.from_json:
        with open(args.from_json, encoding="utf-8") as f:
            saved = json.load(f)
        report(saved["decks"], [(s["deck"], s["why"]) for s in saved["skipped"]], saved["seconds"], args)
        return
    kelbris = os.path.abspath(os.path.join(args.build, "bin", "kelbris"))
    if shutil.which("tmux") is None:
        sys.exit("tmux is not installed")
    if not os.path.isfile(kelbris):
        sys.exit("no kelbris in %s/bin" % args.build)
    if not os.path.isdir(args.decks):
        sys.exit("no decks folder: %s" % args.decks)
    office = shutil.which("soffice") is not None
    rows, skipped, started = [], [], time.time()
    for name in sorted(os.listdir(args.decks)):
        low = name.lower()
        if args.only not in name or not low.endswith(reader_walk.MODERN + reader_walk.LEGACY):
            continue
        if low.endswith(reader_walk.LEGACY) and not office:
            skipped.append((name, "LibreOffice is not installed"))
            continue
        row = reader_walk.measure_deck(kelbris, os.path.join(args.decks, name), args.quiet, args.deck_timeout,
                                         args.keep_traces)
        rows.append(row)
        print("%s: %d/%d heard, %d keys, %.0f s" % (name, row["heard"], row["expected"], row["keys"], row["seconds"]),
              file=sys.stderr)
    report(rows, skipped, time.time() - started, args)


def report(rows, skipped, elapsed, args):
    if args.json:
        json.dump({"decks": rows, "skipped": [{"deck": n, "why": w} for n, w in skipped],
                   "totals": {c: sum(r[c] for r in rows) for c in COUNTS}, "seconds": round(elapsed, 1)},
                  sys.stdout, ensure_ascii=False, indent=1)
        print()
        return
    sys.stderr.flush()
    print_table(rows, skipped)
    print("\n%d decks walked in %.0f s." % (len(rows), elapsed))
    if args.verbose:
        print_details(rows)


def main():
    # A signal ends the run through the walks' clean-up (their tmux servers).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    signal.signal(signal.SIGHUP, lambda *_: sys.exit(1))
    argv = sys.argv[1:]
    if argv and argv[0] == "decks":
        measure_decks(argv[1:])
    else:
        if argv and argv[0] == "memory":
            argv = argv[1:]
        measure_memory(argv[0] if argv else "build")


if __name__ == "__main__":
    main()

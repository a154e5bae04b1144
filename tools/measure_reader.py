#!/usr/bin/env python3
"""Measures kelbris as a user runs it: peak memory over a long show and the CPU
it uses while it waits for the next slide.

    tools/measure_reader.py [BUILD_DIR]

Peak memory: a 100-slide show advancing every 200 ms (mkdemo --show 100), run to
its end on the "null,fast" device; VmHWM read from /proc while it runs. Idle CPU:
the program waiting 4 s on the demo's first slide, already read.
"""
import os
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
kelbris = os.path.join(build, "bin", "kelbris")
mkdemo = os.path.join(build, "bin", "mkdemo")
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

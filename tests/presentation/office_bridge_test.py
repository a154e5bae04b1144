#!/usr/bin/python3
"""The bridge to LibreOffice Impress against a real LibreOffice, under a private
Xvfb whose screen is read from its frame buffer file (-fbdir, XWD format):

  office_bridge_test.py --bridge BRIDGE --kelbris KELBRIS --decks DIR

- a show on screen: the show's window covers the screen, and the screen changes
  when the show moves (under Xvfb, LibreOffice 7.4's X11 back-end draws the show
  window but not the slides' content: grey, then black after the first move, even
  driven by a bare UNO script, so the picture itself is not compared); hidden
  slides are told and never shown; build steps are played as asked and bounded
  by the slide's; the show does not move by itself (KELBRIS times it);
- soffice killed mid-show: the bridge says so, and nothing is left running;
- a display that does not answer: the bridge says so before starting soffice;
- KELBRIS itself with --mostrar: it reads the same items as without, goes on
  reading when soffice is killed mid-show (and says so), and leaves nothing.
Exit 77 (skipped) when Xvfb, LibreOffice or its Python UNO is missing.

The run is hermetic, for other runs may show slides on the same machine: KELBRIS
and the bridge run with a private TMPDIR (where their LibreOffice profiles go),
and only processes that carry this run's marker in their environment are looked
at or killed.
"""
import argparse
import json
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

failures = []

# This run's marker (in the environment of everything it starts), its private
# temporary folder, and the names of the LibreOffice profiles seen there.
MARKER = "KELBRIS_OFFICE_TEST_RUN"
run = {"id": "%d-%d" % (os.getpid(), time.time_ns()), "tmp": None, "profiles": set(), "watching": False}


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def group_processes(group):
    """Live processes of a process group (zombies left out)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = open("/proc/%s/stat" % entry).read()
        except OSError:
            continue
        fields = stat[stat.rfind(")") + 2:].split()
        if int(fields[2]) == group and fields[0] not in "ZX":
            found.append(int(entry))
    return found


def of_this_run(pid):
    """Whether a process carries this run's marker in its environment."""
    try:
        environ = open("/proc/%d/environ" % pid, "rb").read().split(b"\0")
    except OSError:
        return False
    return ("%s=%s" % (MARKER, run["id"])).encode() in environ


def processes_with(text):
    """Live processes of this run whose command line holds `text`."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                cmd = open("/proc/%s/cmdline" % entry, "rb").read().replace(b"\0", b" ").decode(errors="replace")
                state = open("/proc/%s/stat" % entry).read()
            except OSError:
                continue
            if text in cmd and state[state.rfind(")") + 2] not in "ZX" and of_this_run(int(entry)):
                found.append(int(entry))
    return found


def watch_profiles():
    """Notes the names of the profiles made in the run's folder (their pipes in
    /tmp are named after them), while the run lasts."""
    while run["watching"]:
        try:
            run["profiles"].update(n for n in os.listdir(run["tmp"]) if n.startswith("kelbris-show-"))
        except OSError:
            pass
        time.sleep(0.05)


def leftovers():
    """Profiles of the run, and the pipes named after them, still there."""
    names = [n for n in os.listdir(run["tmp"]) if n.startswith("kelbris-show-")]
    pipes = ["/tmp/OSL_PIPE_%d_%s" % (os.getuid(), n) for n in run["profiles"]]
    return names + [p for p in pipes if os.path.lexists(p)]


def wait_for(condition, seconds):
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        if condition():
            return True
        time.sleep(0.1)
    return condition()


class Screen:
    """A private Xvfb and its frame buffer."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="kelbris-xvfb-")
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-fbdir", self.dir,
             "-nolisten", "tcp", "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.dir, "log"), "w"),
            start_new_session=True)
        os.close(write)
        # The server writes its number and then a newline, in two writes: the
        # pipe stays open until the newline, for a server whose second write
        # finds the pipe closed dies at once.
        said = b""
        until = time.monotonic() + 15
        while not said.endswith(b"\n") and time.monotonic() < until:
            ready, _, _ = select.select([read], [], [], until - time.monotonic())
            chunk = os.read(read, 64) if ready else b""
            if not chunk:
                break
            said += chunk
        os.close(read)
        number = said.decode().strip() if said.endswith(b"\n") else ""
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def pixels(self):
        data = open(os.path.join(self.dir, "Xvfb_screen0"), "rb").read()
        header = struct.unpack(">25I", data[:100])
        size, width, height, line, colours = header[0], header[4], header[5], header[12], header[19]
        start = size + colours * 12
        return width, height, line, data[start:start + line * height]

    def lit_share(self):
        """The share of pixels (a sample) that are not black."""
        width, height, line, px = self.pixels()
        lit = total = 0
        for y in range(0, height, 8):
            for x in range(0, width, 8):
                at = y * line + x * 4
                total += 1
                if px[at:at + 3] != b"\0\0\0":
                    lit += 1
        return lit / total

    def close(self):
        self.process.terminate()
        self.process.wait(5)
        shutil.rmtree(self.dir, ignore_errors=True)


class Bridge:
    started = []

    def __init__(self, program, env):
        self.process = subprocess.Popen(["/usr/bin/python3", program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        env=env, start_new_session=True)
        Bridge.started.append(self.process)
        self.events = []

    def read_line(self, seconds):
        ready, _, _ = select.select([self.process.stdout], [], [], seconds)
        if not ready:
            return None
        line = self.process.stdout.readline()
        return json.loads(line) if line else None

    def request(self, seconds=30, **req):
        self.process.stdin.write((json.dumps(req) + "\n").encode())
        self.process.stdin.flush()
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            answer = self.read_line(until - time.monotonic())
            if answer is None:
                break
            if "event" in answer:
                self.events.append(answer)
                continue
            return answer
        raise RuntimeError("no answer to %r" % req)

    def event(self, seconds):
        if self.events:
            return self.events.pop(0)
        return self.read_line(seconds)


def hex_name(path):
    return os.fsencode(os.path.abspath(path)).hex()


def show(bridge, deck):
    """Starts the show of the open deck. Should LibreOffice drop every start of
    a freshly loaded deck (KELBRIS then reads on without the screen, which the
    stand-in bridge's tests cover), the deck is opened once more and its show
    asked again, and that is said: a note in the output is worth a look (every
    such case seen so far was a display that had gone away)."""
    shown = bridge.request(cmd="show", monitor=0)
    if not shown["ok"]:
        print("note LibreOffice did not start the show (%r); the deck is opened again" % shown, flush=True)
        bridge.request(cmd="open", file_hex=hex_name(deck))
        shown = bridge.request(cmd="show", monitor=0)
    return shown


def bridge_without_screen(args, env):
    """A display that went away: the bridge says so at once, instead of a
    LibreOffice that opens decks and never shows them."""
    gone = Screen()
    gone.close()
    bridge = Bridge(args.bridge, dict(env, DISPLAY=gone.display))
    started = time.monotonic()
    answer = bridge.request(cmd="start", timeout=20)
    check(answer.get("reason") == "screen" and time.monotonic() - started < 5,
          "a display that does not answer is told at once (%r)" % answer)
    bridge.process.stdin.close()
    bridge.process.wait(10)


def bridge_on_screen(args, env, screen):
    bridge_without_screen(args, env)
    bridge = Bridge(args.bridge, env)
    group = bridge.process.pid
    started = time.monotonic()
    check(bridge.request(cmd="start", timeout=20)["ok"], "LibreOffice starts (%.1f s)" % (time.monotonic() - started))
    sample = os.path.join(args.decks, "SampleShow.pptx")
    check(bridge.request(cmd="open", file_hex=hex_name(sample))["ok"], "a deck opens")
    shown = show(bridge, sample)
    check(shown["ok"], "its show starts (%r)" % shown)
    if screen.process.poll() is not None:
        print("Xvfb ended (%s): %s" % (screen.process.poll(), open(os.path.join(screen.dir, "log")).read()[-2000:]))
    wait_for(lambda: screen.lit_share() > 0.5, 20)
    first = screen.lit_share()
    check(first > 0.5, "the show window covers the screen (%.0f%% lit)" % (first * 100))
    before = screen.pixels()[3]
    check(bridge.request(cmd="goto", slide=2, step=0)["shown"], "the show goes to the second slide")
    check(wait_for(lambda: screen.pixels()[3] != before, 5), "the screen changes when the show moves")
    check(bridge.request(cmd="position") == {"ok": True, "slide": 2, "step": 0}, "the show says where it stands")
    check(bridge.request(cmd="end")["ok"], "the show ends")

    # Hidden slides, build steps, no move by itself.
    deck = os.path.join(args.decks, "2411-Performance_Up.pptx")
    opened = bridge.request(cmd="open", file_hex=hex_name(deck), texts=True)
    slides = opened.get("slides", [])
    check(opened["ok"] and len(slides) == 48, "a deck with hidden slides and builds opens")
    check([i + 1 for i, s in enumerate(slides) if s["hidden"]] == [13, 48], "its hidden slides are told")
    check(slides[7]["clicks"] == 7, "the build steps of a slide are counted (%d)" % slides[7]["clicks"])
    shown = show(bridge, deck)
    check(shown["ok"], "its show starts (%r)" % shown)
    bridge.request(cmd="goto", slide=8, step=3)
    check(bridge.request(cmd="position") == {"ok": True, "slide": 8, "step": 3}, "three build steps are played")
    bridge.request(cmd="goto", slide=8, step=1)
    check(bridge.request(cmd="position") == {"ok": True, "slide": 8, "step": 1}, "going back a build step")
    check(bridge.request(cmd="goto", slide=13, step=0)["shown"] is False, "a hidden slide is not shown")
    check(bridge.request(cmd="position")["slide"] == 8, "the show stays where it was")
    bridge.request(cmd="goto", slide=8, step=99)
    check(bridge.request(cmd="position")["step"] == 7, "steps beyond the slide's are not played")
    bridge.request(cmd="goto", slide=14, step=0)
    check(bridge.request(cmd="position")["slide"] == 14, "the slide after a hidden one")
    time.sleep(2.5)  # the time the show is watched for a move of its own
    check(bridge.request(cmd="position")["slide"] == 14 and not bridge.events,
          "the show does not move by itself")

    # soffice killed mid-show.
    office = [pid for pid in group_processes(group) if pid in processes_with("soffice.bin")]
    check(len(office) == 1, "soffice.bin runs in the bridge's process group")
    for pid in office:
        os.kill(pid, signal.SIGKILL)
    died = bridge.event(10)
    check(died == {"event": "died"}, "the bridge tells that LibreOffice died (%r)" % died)
    bridge.process.stdin.close()  # what KELBRIS does when it gives up the bridge
    check(wait_for(lambda: not group_processes(group), 10), "nothing is left running")
    check(wait_for(lambda: not processes_with("kelbris-show-"), 10), "no soffice of the bridge's is left")


def bridge_on_screen_then_clean(args, env, screen):
    try:
        bridge_on_screen(args, env, screen)
    finally:
        # Whatever failed, nothing of the test is left behind.
        for process in Bridge.started:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except OSError:
                pass
            process.wait()


def make_deck(path, slides):
    """A small deck whose slides advance by themselves after half a second."""
    ns = ('xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
          'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
          'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"')
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    with zipfile.ZipFile(path, "w") as z:
        types = ['<Override PartName="/ppt/presentation.xml" ContentType="application/vnd.openxmlformats-'
                 'officedocument.presentationml.presentation.main+xml"/>']
        ids, rels = "", ""
        for n, (title, body) in enumerate(slides, 1):
            types.append('<Override PartName="/ppt/slides/slide%d.xml" ContentType="application/vnd.'
                         'openxmlformats-officedocument.presentationml.slide+xml"/>' % n)
            ids += '<p:sldId id="%d" r:id="rId%d"/>' % (255 + n, n)
            rels += '<Relationship Id="rId%d" Type="%sslide" Target="slides/slide%d.xml"/>' % (n, rel, n)
            shape = ('<p:sp><p:nvSpPr><p:cNvPr id="%d" name="%s"/><p:cNvSpPr/><p:nvPr>%s</p:nvPr></p:nvSpPr>'
                     '<p:spPr><a:xfrm><a:off x="457200" y="%d"/><a:ext cx="8229600" cy="1143000"/></a:xfrm></p:spPr>'
                     '<p:txBody><a:bodyPr/><a:p><a:r><a:t>%s</a:t></a:r></a:p></p:txBody></p:sp>')
            z.writestr("ppt/slides/slide%d.xml" % n,
                       '<?xml version="1.0"?><p:sld %s><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/>'
                       '<p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>%s%s</p:spTree></p:cSld>'
                       '<p:transition advTm="500"/></p:sld>'
                       % (ns, shape % (2, "Title", '<p:ph type="title"/>', 274638, title),
                          shape % (3, "Body", "", 1600200, body)))
        z.writestr("[Content_Types].xml", '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.'
                   'org/package/2006/content-types">%s</Types>' % "".join(types))
        z.writestr("_rels/.rels", '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/'
                   'package/2006/relationships"><Relationship Id="rId1" Type="%sofficeDocument" '
                   'Target="ppt/presentation.xml"/></Relationships>' % rel)
        z.writestr("ppt/presentation.xml", '<?xml version="1.0"?><p:presentation %s><p:sldIdLst>%s</p:sldIdLst>'
                   '<p:sldSz cx="9144000" cy="6858000"/></p:presentation>' % (ns, ids))
        z.writestr("ppt/_rels/presentation.xml.rels", '<?xml version="1.0"?><Relationships xmlns="http://'
                   'schemas.openxmlformats.org/package/2006/relationships">%s</Relationships>' % rels)


def read_with_kelbris(args, env, deck, show, kill_office_at=None):
    """The items KELBRIS reads from a deck (its trace), with or without --mostrar."""
    work = tempfile.mkdtemp(prefix="kelbris-mostrar-")
    trace = os.path.join(work, "trace")
    env = dict(env, TALIXA_TRACE=trace)
    command = [args.kelbris, "--audio", "null,fast"] + (["--mostrar"] if show else []) + [deck]
    reader = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, env=env, start_new_session=True)
    killed = False
    until = time.monotonic() + 120
    while reader.poll() is None and time.monotonic() < until:
        if kill_office_at and not killed and os.path.exists(trace):
            if open(trace, encoding="utf-8", errors="replace").read().count("item SLD:") >= kill_office_at:
                office = processes_with("soffice.bin")
                for pid in office:
                    try:
                        os.kill(pid, signal.SIGKILL)
                    except OSError:
                        pass
                killed = bool(office)
        time.sleep(0.1)
    if reader.poll() is None:
        os.killpg(reader.pid, signal.SIGKILL)
        reader.wait()
        check(False, "KELBRIS ends by itself")
    lines = open(trace, encoding="utf-8", errors="replace").read().splitlines() if os.path.exists(trace) else []
    shutil.rmtree(work, ignore_errors=True)
    # The items, and what was said of the screen outside them.
    return [line for line in lines if line.startswith("item ") or "LibreOffice" in line or
            line.startswith("office")], killed


def kelbris_ended_mid_show(args, env, deck):
    """KELBRIS ended by a signal while LibreOffice shows: nothing is left."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        bridges_before = processes_with("kelbris-office-bridge")
        work = tempfile.mkdtemp(prefix="kelbris-mostrar-")
        trace = os.path.join(work, "trace")
        reader = subprocess.Popen([args.kelbris, "--audio", "null", "--mostrar", deck], stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  env=dict(env, TALIXA_TRACE=trace), start_new_session=True)
        # The show is on screen once the first slide is read (it is mirrored first).
        wait_for(lambda: os.path.exists(trace) and "item SLD:" in open(trace, errors="replace").read(), 60)
        showing = bool(processes_with("soffice.bin"))
        os.kill(reader.pid, sig)
        reader.wait(20)
        check(showing and wait_for(lambda: not processes_with("kelbris-show-") and
                                   not [p for p in processes_with("kelbris-office-bridge") if p not in bridges_before],
                                   15),
              "KELBRIS ended by %s during the show leaves nothing running" % signal.Signals(sig).name)
        shutil.rmtree(work, ignore_errors=True)
    left = leftovers()
    check(not left, "and no profile nor pipe of LibreOffice (%r)" % left)


def kelbris_on_screen(args, env):
    work = tempfile.mkdtemp(prefix="kelbris-decks-")
    deck = os.path.join(work, "timed.pptx")
    make_deck(deck, [("Vendas", "Norte"), ("Custos", "Sul"), ("Metas", "Leste"), ("Fim", "Oeste")])
    alone, _ = read_with_kelbris(args, env, deck, show=False)
    shown, _ = read_with_kelbris(args, env, deck, show=True)
    if any(line.startswith("item MSG:O LibreOffice não iniciou") for line in shown):
        # LibreOffice dropped the show's start (see show()).
        print("note LibreOffice did not start the show; KELBRIS is run again", flush=True)
        shown, _ = read_with_kelbris(args, env, deck, show=True)
    check(len(alone) > 8 and shown == alone, "the same items are read with and without the screen")
    bridges_before = processes_with("kelbris-office-bridge")
    lost, killed = read_with_kelbris(args, env, deck, show=True, kill_office_at=2)
    check(killed, "soffice was killed during the show")
    message = [line for line in lost if line.startswith("item MSG:O LibreOffice parou")]
    check(len(message) == 1, "KELBRIS says that LibreOffice stopped")
    check([l for l in lost if l.startswith("item ") and l not in message] == alone,
          "and reads on to the end, every slide (%d items)" % len(alone))
    check(wait_for(lambda: not [p for p in processes_with("kelbris-office-bridge") if p not in bridges_before]
                   and not processes_with("kelbris-show-"), 10), "no bridge nor soffice left running")
    left = leftovers()
    check(run["profiles"] and not left, "no profile nor pipe of LibreOffice left (%r)" % left)
    kelbris_ended_mid_show(args, env, deck)
    shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bridge", required=True)
    parser.add_argument("--kelbris", required=True)
    parser.add_argument("--decks", required=True)
    args = parser.parse_args()
    if not shutil.which("Xvfb") or not shutil.which("soffice"):
        print("skipped: Xvfb or LibreOffice is not installed")
        return 77
    try:
        import uno  # noqa: F401
    except ImportError:
        print("skipped: python3-uno is not installed")
        return 77
    run["tmp"] = tempfile.mkdtemp(prefix="kelbris-office-test-")
    screen = Screen()
    env = dict(os.environ, DISPLAY=screen.display, TMPDIR=run["tmp"])
    env[MARKER] = run["id"]
    env.pop("WAYLAND_DISPLAY", None)
    run["watching"] = True
    watcher = threading.Thread(target=watch_profiles, daemon=True)
    watcher.start()
    try:
        bridge_on_screen_then_clean(args, env, screen)
        kelbris_on_screen(args, env)
    finally:
        run["watching"] = False
        watcher.join()
        screen.close()
        # Whatever failed, nothing of this run is left running.
        for pid in processes_with(""):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        shutil.rmtree(run["tmp"], ignore_errors=True)
    print("%d failed" % len(failures) if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""kelbris in a real terminal on real presentation files.

For each deck, kelbris runs under tmux (a private socket, 80x25, silent audio,
the audible-event trace on); the test presses the show keys and the reader's
own keys (A, S, R, T, F1) and checks, after each key, the items the reader
presented against what kelbris-dump says the slide holds, and the console's
text against those items. Exit 77 (skipped) when tmux or the shared decks are
missing.

    kelbris_tmux.py KELBRIS KELBRIS_DUMP DECKS_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

KELBRIS, DUMP, DECKS = sys.argv[1], sys.argv[2], sys.argv[3]

# (deck, needs LibreOffice, visible slides to walk)
CASES = [
    ("2411-Performance_Up.pptx", False, 5),                     # paragraph builds; the last slide hidden
    ("br.com.tvcamboriu.www_pps_Pensar_5b1_5d.ppt", True, 2),  # Portuguese, legacy
]


def skip(why):
    print("skipped: " + why)
    sys.exit(77)


def unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            out.append({"r": "\r", "v": "\v", "t": "\t", "n": "\n", "\\": "\\"}.get(n, n))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def queue_text_lines(tag, text):
    """The reader's rule: one item per non-empty paragraph, a tab as its own item."""
    if text == "":
        return [tag]
    items, line = [], ""
    for c in text + "\r":
        if c == "\t":
            items.append("TAB:")
        elif c == "\n":
            pass
        elif c == "\v":
            line += " "
        elif c == "\r":
            if line:
                items.append(tag + line)
            line = ""
        else:
            line += c
    return items


# Picture and media extensions: a description ending so is a file name.
PICTURE_EXTENSIONS = {"jpg", "jpeg", "jpe", "jfif", "png", "gif", "bmp", "dib", "tif", "tiff", "emf", "wmf", "svg",
                      "webp", "heic", "heif", "avif", "ico", "pcx", "tga", "eps", "wdp", "mp4", "avi", "wmv", "mov"}


def is_file_name(text):
    """A description that is only a file name, a path or an address."""
    text = text.strip(" \t\r\n\v")
    if not text or any(c in text for c in "\r\n\v"):
        return False
    blanks = " " in text or "\t" in text
    low = text.lower()
    for scheme in ("http://", "https://", "ftp://", "file:"):
        if low.startswith(scheme):
            return not blanks
    if len(text) >= 3 and text[0].isascii() and text[0].isalpha() and text[1] == ":" and text[2] in "\\/":
        return True
    if text.startswith("\\\\"):
        return True
    dot = text.rfind(".")
    return dot >= 0 and text[dot + 1:].lower() in PICTURE_EXTENSIONS


def describe(alt):
    """A description's items with the installed settings (DESCRICOES=FIGURA)."""
    if is_file_name(alt):
        return ["ALT:"]
    joined = " ".join(piece for piece in re.split(r"[\r\n\v]+", alt) if piece)
    return queue_text_lines("ALT:", joined) if joined else []


# Placeholders that repeat on every slide; the installed settings read them last.
FOOTER_TYPES = ("footer", "date", "slide-number")


def read_dump(path):
    """Slides as the application sees them: {index: (hidden, clicks, arrival items, build texts)}.
    The builds are read as the installed settings say (ETAPAS=PARAGRAFO): entry k
    holds the paragraphs that build step k + 1 reveals, what is visible from the
    start being read with the slide."""
    out = subprocess.run([DUMP, path], capture_output=True, text=True, timeout=300).stdout
    slides, current, shape = {}, None, None
    for line in out.splitlines():
        m = re.match(r"slide (\d+) number=\d+ hidden=(\d) title=(\d) .* clicks=(\d+)", line)
        if m:
            current = {"hidden": m.group(2) == "1", "clicks": int(m.group(4)),
                       "items": ["SLD:"] + (["TIT:"] if m.group(3) == "1" else []), "builds": [], "footers": [],
                       "title": "", "notes": ""}
            slides[int(m.group(1))] = current
            continue
        m = re.match(r"  shape \d+ .* title=(\d) .* text-frame=(\d) .* placeholder-type=(\S+)", line)
        if m:
            shape = {"title": m.group(1) == "1", "frame": m.group(2) == "1", "footer": m.group(3) in FOOTER_TYPES}
            continue
        m = re.match(r'    text: "(.*)"$', line)
        if m and shape is not None:
            shape["text"] = unescape(m.group(1))
            if shape["title"]:
                current["title"] = " ".join(re.split(r"[\r\n\v\t\xa0 ]+", shape["text"])).strip()
            continue
        m = re.match(r'  notes: "(.*)"$', line)
        if m and current is not None:
            notes = unescape(m.group(1))
            if notes.strip(" \t\r\n\v\xa0"):
                current["notes"] = notes
                current["items"].insert(1, "COM:")  # the cue of notes (AVISOANOTACOES=SIM)
            continue
        m = re.match(r"    animate=(-?\d+) .* level-effect=(-?\d+)(?:.* steps=([\d,]+))?", line)
        if m and shape is not None:
            shape["animated"] = False
            if m.group(3) and shape["frame"]:
                paragraphs = shape["text"].split("\r")
                now, later = [], False
                for paragraph, step in zip(paragraphs, (int(x) for x in m.group(3).split(","))):
                    if step == 0:
                        now.append(paragraph)
                        continue
                    later = True
                    builds = current["builds"]
                    while len(builds) < step:
                        builds.append(None)
                    builds[step - 1] = paragraph if builds[step - 1] is None else builds[step - 1] + "\r" + paragraph
                shape["text"] = "\r".join(now)
                shape["later"] = later
            continue
        m = re.match(r'    alt: "(.*)"$', line)
        if m and shape is not None and current is not None:
            alt = unescape(m.group(1))
            if shape["frame"]:
                if shape.get("later") and not shape["text"].strip(" \t\r\n\v"):
                    pass  # all of it comes with the builds
                elif not shape["text"].strip(" \t\r\n\v"):
                    # Read by its description (DESCRICOES=FIGURA), else skipped (FORMASVAZIAS=NAO).
                    if alt:
                        current["items"] += describe(alt)
                elif shape["footer"]:
                    current["footers"] += queue_text_lines("TXT:", shape["text"])  # read last (RODAPE=FIM)
                else:
                    current["items"] += queue_text_lines("TXT:", shape["text"])
            elif alt:
                current["items"] += describe(alt)
            shape = None
    for slide in slides.values():
        slide["items"] += slide.pop("footers")
    return slides


def settings(work):
    """The installed settings with the punctuation pauses off, so that a walk
    through slides full of code does not sleep at every comma."""
    installed = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(KELBRIS))), "etc", "talixa", "TALIXA.INI")
    with open(installed, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"^(PAUSA[A-Z]*\d)=.*$", r"\1=0", text, flags=re.M)
    with open(os.path.join(work, "TALIXA.INI"), "w", encoding="utf-8") as f:
        f.write(text)


class Session:
    def __init__(self, deck, work):
        self.sock = "kelbris-e2e-%d" % os.getpid()
        self.trace = os.path.join(work, "trace.txt")
        self.rc = os.path.join(work, "rc")
        self.seen = 0
        command = ("TERM=xterm-256color LANG=C.UTF-8 TALIXA_WINDIR='%s' TALIXA_TRACE='%s' '%s' --audio null,fast '%s'; "
                   "echo $? > '%s'; sleep 60" % (work, self.trace, KELBRIS, deck, self.rc))
        self.tmux("new-session", "-d", "-x", "80", "-y", "25", command)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.sock, "-f", "/dev/null"] + list(args),
                              capture_output=True, text=True).stdout

    def close(self):
        self.tmux("kill-server")

    def lines(self):
        try:
            with open(self.trace, encoding="utf-8", errors="replace") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def settle(self, timeout=60.0, first=False):
        """Waits until the trace has stopped growing for 0.8 s (a key may add
        nothing at all); at the start, until it holds an item (before it come
        notices, such as a conversion's announcement and its ticks)."""
        end = time.time() + timeout
        last, still = -1, 0
        while time.time() < end:
            lines = self.lines()
            n = len(lines)
            still = still + 1 if n == last else 0
            if still >= 8 and (not first or any(l.startswith("item ") for l in lines[self.seen:])):
                return
            last = n
            time.sleep(0.1)

    def items(self):
        """The items presented since the last call."""
        lines = self.lines()
        new = lines[self.seen:]
        self.seen = len(lines)
        return [l[5:] for l in new if l.startswith("item ")]

    def key(self, *keys):
        for k in keys:
            self.tmux("send-keys", k)
        self.settle()
        return self.items()

    def screen(self):
        return self.tmux("capture-pane", "-p")


failures = []


def check(what, got, want):
    if got != want:
        failures.append("%s:\n  got  %r\n  want %r" % (what, got, want))


def screen_shows(session, items, what):
    """The last written item's text is on the screen (its first 30 characters)."""
    written = [i[4:].strip() for i in items if i[:4] in ("TXT:", "BLD:", "ALT:") and i[4:].strip()]
    if written:
        probe = written[-1][:30]
        if probe not in session.screen().replace("\n", ""):
            failures.append("%s: the screen does not show %r" % (what, probe))


def check_reader_keys(s, name, slides):
    """The reader's own keys on the first slide: notes, where, again, the list
    of titles (Down and Enter go to the second slide) and the list of keys."""
    first = slides[1]
    notes = first["notes"]
    check(name + " A", s.key("a"), queue_text_lines("ANO:", notes) if notes else ["INF:Sem anotações"])
    where = ["INF:Sláide 1 de %d" % len(slides), "INF:" + (first["title"] or "sem título")]
    where += ["INF:oculto"] if first["hidden"] else []
    where += ["INF:com anotações"] if notes else []
    check(name + " S", s.key("s"), where)
    check(name + " R", s.key("r"), [i for i in first["items"] if i != "SLD:"])
    check(name + " T", s.key("t"), [])
    label = slides[2]["title"] or "Sláide 2"
    row = "2  " + label + (" (oculto)" if slides[2]["hidden"] else "")
    if row[:40] not in s.screen():
        failures.append("%s T: the list does not show %r" % (name, row[:40]))
    s.key("Down")
    check(name + " T Enter", s.key("Enter"), slides[2]["items"])
    keys = s.key("F1")
    check(name + " F1", keys[:1] + keys[-1:], ["TEC:0", "TEC:9"])
    if "F1: esta lista de teclas" not in s.screen():
        failures.append("%s F1: the keys are not on the screen" % name)
    check(name + " back to 1", s.key("Home"), first["items"])


def run_deck(name, walk):
    path = os.path.join(DECKS, name)
    slides = read_dump(path)
    visible = [i for i in sorted(slides) if not slides[i]["hidden"]]
    work = tempfile.mkdtemp(prefix="kelbris-e2e-")
    settings(work)
    s = Session(path, work)
    try:
        s.settle(timeout=120, first=True)
        got = s.items()
        for n, index in enumerate(visible[:walk]):
            slide = slides[index]
            check("%s slide %d" % (name, index), got, slide["items"])
            screen_shows(s, got, "%s slide %d" % (name, index))
            for k in range(slide["clicks"]):
                got = s.key("Space")
                text = slide["builds"][k] if k < len(slide["builds"]) else None
                # A step that reveals no text is a click.
                want = queue_text_lines("BLD:", text) if text and text.strip(" \t\r\n\v") else ["ETP:"]
                check("%s slide %d build %d" % (name, index, k + 1), got, want)
            if n + 1 < min(walk, len(visible)):
                got = s.key("Right")
        # Jumps: the last slide, the first, back, and a slide by its number.
        check(name + " End", s.key("End"), slides[visible[-1]]["items"])
        check(name + " Home", s.key("Home"), slides[visible[0]]["items"])
        check(name + " 2 Enter", s.key("2", "Enter"), slides[2]["items"])
        check(name + " Backspace", s.key("BSpace"), slides[1]["items"])
        check_reader_keys(s, name, slides)
        check(name + " Esc", s.key("Escape"), ["FIM:"])
        for _ in range(100):
            if os.path.exists(s.rc) and open(s.rc).read().strip():
                break
            time.sleep(0.1)
        status = open(s.rc).read().strip() if os.path.exists(s.rc) else "(running)"
        check(name + " exit status", status, "0")
        heard = [l.strip() for l in s.lines() if not l.startswith(("silence", "pause"))]
        if not heard or heard[-1] != "speak Fim da apresentação":
            failures.append("%s: the closing words were not the last thing heard (%r)" % (name, heard[-3:]))
    finally:
        s.close()
        shutil.rmtree(work, ignore_errors=True)


def main():
    if shutil.which("tmux") is None:
        skip("tmux is not installed")
    ran = 0
    for name, legacy, walk in CASES:
        if not os.path.exists(os.path.join(DECKS, name)):
            failures.append("%s: the deck is missing from %s" % (name, DECKS))
            continue
        if legacy and shutil.which("soffice") is None:
            print("LibreOffice is not installed, not checked: " + name)
            continue
        started = time.time()
        run_deck(name, walk)
        print("%s: %.0f s" % (name, time.time() - started))
        ran += 1
    if ran == 0 and not failures:
        skip("no deck could be checked")
    for f in failures:
        print("FAIL: " + f)
    print("%d decks, %d failures" % (ran, len(failures)))
    return 1 if failures else 0


sys.exit(main())

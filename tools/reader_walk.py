"""kelbris run as a listener runs it, over a folder of decks, and what it said
measured against LibreOffice's reading of each deck.

Used by `measure_reader.py decks`. For each deck kelbris runs under tmux (a
private socket, 80x25, silent audio on the "null,fast" device, the audible-event
trace on); the show is walked forward with the keys a listener uses for that
(Space, Right, Enter, N, Down, Page Down in turn) until it ends, each key
pressed once the trace has settled after the one before.

Expected paragraphs come from `<deck>.oracle.json` beside the deck (LibreOffice's
reading: JSON lines, one per slide): the non-blank paragraphs of every shape,
group member and table cell of the visible slides. Notes are not read aloud in a
show and are not counted. A paragraph is heard when a TXT:, BLD: or ALT: item
says it; both sides are compared by their letters and digits only, folded to
CP1252's Latin letters without accents, since that is what the reader can say.
"""
import collections
import json
import os
import re
import shutil
import subprocess
import tempfile
import time
import unicodedata

MODERN = (".pptx", ".ppsx", ".pptm", ".potx", ".odp", ".fodp")
LEGACY = (".ppt", ".pps", ".sxi")
FORWARD_KEYS = ("Space", "Right", "Enter", "n", "Down", "NPage")
SPOKEN_TAGS = ("TXT:", "BLD:", "ALT:")


# ------------------------------------------------------------------ matching
def fold(text):
    """The letters and digits of a text as the reader can say them: accents
    dropped, only letters of the Latin blocks kept (CP1252 has no others)."""
    out = []
    text = text.replace("œ", "oe").replace("Œ", "OE")  # the reader spells the ligature out
    for c in unicodedata.normalize("NFKD", text):
        if unicodedata.combining(c):
            continue
        if c.isalnum() and ord(c) < 0x250:
            out.append(c.lower())
    return "".join(out)


def paragraphs_of(shape):
    """(shape type, paragraph) of a shape, its table cells and its group's members."""
    if "table" in shape:
        for row in shape["table"]:
            for cell in row:
                for p in cell.split("\r"):
                    yield shape.get("type", ""), p
    elif "text" in shape:
        for p in shape["text"].split("\r"):
            yield shape.get("type", ""), p
    for child in shape.get("children", []):
        yield from paragraphs_of(child)


def sayable(paragraph):
    """Whether the reader can say the paragraph: it has a letter or digit CP1252
    holds, or no letter at all (punctuation only)."""
    return bool(fold(paragraph)) or not any(c.isalpha() for c in paragraph)


def read_oracle(path):
    """(loaded, error, [(slide index, shape type, paragraph)]) of the visible slides."""
    loaded, error, out = False, "", []
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                if not line.strip():
                    continue
                d = json.loads(line)
                if d.get("kind") == "deck":
                    loaded, error = bool(d.get("loaded")), d.get("error", "")
                elif d.get("kind") == "slide" and not d.get("hidden"):
                    for shape in d.get("shapes", []):
                        for kind, p in paragraphs_of(shape):
                            if p.strip(" \t\v\r\n\xa0"):
                                out.append((d["index"], kind, p))
    except FileNotFoundError:
        error = "no oracle"
    return loaded, error, out


def field_pattern(kind, paragraph):
    """LibreOffice writes a slide-number field as "<number>", and reads a slide
    number placeholder as "1" on every slide; the reader says the slide's number."""
    if kind == "presentation.SlideNumberShape":
        parts = [re.escape(fold(piece)) for piece in re.split(r"<number>|\d+", paragraph)]
    elif "<number>" in paragraph:
        parts = [re.escape(fold(piece)) for piece in paragraph.split("<number>")]
    else:
        return None
    return re.compile("^" + r"\d*".join(parts) + "$")


def key_of(text):
    """Letters and digits; a text with none (punctuation only) by its non-blanks."""
    return fold(text) or "".join(unicodedata.normalize("NFKD", text).split())


def match(expected, spoken):
    """Which expected paragraphs were heard: each spoken item accounts for one
    expected paragraph with the same letters (repeats count once per saying).
    Returns (heard, lost, unsayable), the last being paragraphs without one
    character CP1252 holds (Chinese, Cyrillic), which no item can say."""
    said = collections.Counter(key_of(s) for s in spoken)
    heard, lost, unsayable, fields = [], [], [], []
    for entry in expected:
        if not sayable(entry[2]):
            unsayable.append(entry)
        elif said.get(key_of(entry[2]), 0) > 0:
            said[key_of(entry[2])] -= 1
            heard.append(entry)
        else:
            fields.append(entry)
    # Fields last: a pattern that takes any number must not take a number said for itself.
    for entry in fields:
        pattern = field_pattern(entry[1], entry[2])
        hit = None if pattern is None else next((k for k, n in said.items() if n > 0 and pattern.match(k)), None)
        if hit is None:
            lost.append(entry)
        else:
            said[hit] -= 1
            heard.append(entry)
    return heard, lost, unsayable


# ------------------------------------------------------------------ running
class Session:
    """kelbris in tmux on a private socket; the trace read as it grows."""

    count = 0

    def __init__(self, kelbris, deck, work):
        # A socket of its own per deck: a server shutting down must not take the next session.
        Session.count += 1
        self.sock = "kelbris-measure-%d-%d" % (os.getpid(), Session.count)
        self.trace = os.path.join(work, "trace.txt")
        self.rc = os.path.join(work, "rc")
        self.seen = 0
        self.read_lines, self.offset, self.partial = [], 0, b""
        command = ("TERM=xterm-256color LANG=C.UTF-8 TALIXA_WINDIR='%s' TALIXA_TRACE='%s' '%s' --audio null,fast '%s'; "
                   "echo $? > '%s'; sleep 600" % (work, self.trace, kelbris, deck, self.rc))
        self.tmux("new-session", "-d", "-x", "80", "-y", "25", command)

    def alive(self):
        return subprocess.run(["tmux", "-L", self.sock, "-f", "/dev/null", "has-session"],
                              capture_output=True).returncode == 0

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.sock, "-f", "/dev/null"] + list(args),
                              capture_output=True, text=True).stdout

    def close(self):
        self.tmux("kill-server")
        try:
            os.unlink(os.path.join("/tmp", "tmux-%d" % os.getuid(), self.sock))
        except OSError:
            pass

    def lines(self):
        """The trace's complete lines so far, read from where the last call stopped."""
        try:
            with open(self.trace, "rb") as f:
                f.seek(self.offset)
                chunk = f.read()
        except FileNotFoundError:
            return self.read_lines
        self.offset += len(chunk)
        pieces = (self.partial + chunk).split(b"\n")
        self.partial = pieces.pop()
        self.read_lines += [p.decode("utf-8", errors="replace") for p in pieces]
        return self.read_lines

    def exit_status(self):
        try:
            with open(self.rc) as f:
                text = f.read().strip()
            return text or None
        except FileNotFoundError:
            return None

    def settle(self, quiet, timeout, first=False):
        """Waits until the trace has not grown for `quiet` seconds (a key may add
        nothing at all), or the program ended; at the start, until an item came."""
        end = time.time() + timeout
        last, since = -1, time.time()
        while time.time() < end:
            lines = self.lines()
            if len(lines) != last:
                last, since = len(lines), time.time()
            elif time.time() - since >= quiet:
                if not first or any(l.startswith("item ") for l in lines[self.seen:]):
                    return True
            if self.exit_status() is not None and time.time() - since >= 0.2:
                return True
            if not self.alive():
                return False
            time.sleep(0.05)
        return False

    def items(self):
        """The items presented since the last call."""
        lines = self.lines()
        new = lines[self.seen:]
        self.seen = len(lines)
        return [l[5:] for l in new if l.startswith("item ")]

    def key(self, name, quiet, timeout):
        self.tmux("send-keys", name)
        self.settle(quiet, timeout)
        return self.items()


def settings(kelbris, work):
    """The installed settings with the punctuation pauses off."""
    installed = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(kelbris))), "etc", "talixa", "TALIXA.INI")
    with open(installed, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"^(PAUSA[A-Z]*\d)=.*$", r"\1=0", text, flags=re.M)
    with open(os.path.join(work, "TALIXA.INI"), "w", encoding="utf-8") as f:
        f.write(text)


def model_slides(kelbris, deck):
    """(visible slides, loops) as kelbris-dump reads the deck; (None, False) when it cannot."""
    dump = os.path.join(os.path.dirname(kelbris), "kelbris-dump")
    try:
        out = subprocess.run([dump, deck], capture_output=True, text=True, errors="replace", timeout=300).stdout
    except (OSError, subprocess.TimeoutExpired):
        return None, False
    visible = len(re.findall(r"^slide \d+ .*hidden=0", out, flags=re.M))
    loops = re.search(r"^loop: 1$", out, flags=re.M) is not None
    return (visible if re.search(r"^slide \d+ ", out, flags=re.M) else None), loops


def walk(kelbris, deck, quiet=0.6, deck_timeout=600.0, max_keys=3000, visible=None):
    """Runs the show to its end. Returns the keys pressed, each {key, slide,
    items}; every item in the order presented (with those nobody pressed a key
    for: the opening, timed advances); the exit status; whether the walk ran out
    of time; whether the show came round to its first slide again (a show that
    loops until Esc: the walk presses Esc after one pass); the trace."""
    work = tempfile.mkdtemp(prefix="kelbris-measure-")
    settings(kelbris, work)
    s = Session(kelbris, deck, work)
    started = time.time()
    keys, timeline, timed_out, wrapped = [], [], False, False
    try:
        s.settle(quiet, min(180.0, deck_timeout), first=True)
        while True:
            timeline += s.items()
            if "FIM:" in timeline or s.exit_status() is not None:
                break
            if visible is not None and timeline.count("SLD:") > visible:
                wrapped = True
                s.key("Escape", quiet, 60.0)
                break
            if time.time() - started > deck_timeout or len(keys) >= max_keys:
                timed_out = True
                break
            name = FORWARD_KEYS[len(keys) % len(FORWARD_KEYS)]
            got = s.key(name, quiet, 60.0)
            keys.append({"key": name, "slide": timeline.count("SLD:"), "items": got})
            timeline += got
        s.settle(quiet, 10.0)
        timeline += s.items()
        for _ in range(50):
            if s.exit_status() is not None:
                break
            time.sleep(0.1)
        return keys, timeline, s.exit_status(), timed_out, wrapped, s.lines()
    finally:
        s.close()
        shutil.rmtree(work, ignore_errors=True)


def bare_text_items(trace, limit):
    """Text items heard as a click and nothing more: a "TXT:" item whose line is
    blank and after which nothing is said before the next item (a line in another
    script has a blank CP1252 form but is said as "texto em outro alfabeto").
    Only the first `limit` items count."""
    count, seen, current, said = 0, 0, None, False

    def close():
        return 1 if current is not None and current[:4] == "TXT:" and not current[4:].strip() and not said else 0

    for line in trace:
        if line.startswith("item "):
            count += close()
            current, said = None, False
            if seen >= limit:
                return count
            seen += 1
            current = line[5:]
        elif current is not None and ((line.startswith("speak ") and line[6:].strip())
                                      or line.startswith("number ") or line.startswith("char ")):
            said = True
    return count + close()


def measure_deck(kelbris, path, quiet, deck_timeout, keep=""):
    name = os.path.basename(path)
    loaded, error, expected = read_oracle(path + ".oracle.json")
    started = time.time()
    visible, loops = model_slides(kelbris, path)
    keys, items, status, timed_out, wrapped, trace = walk(kelbris, path, quiet, deck_timeout, visible=visible)
    if keep:
        with open(os.path.join(keep, name + ".trace"), "w", encoding="utf-8") as f:
            f.write("\n".join(trace) + "\n")
    if wrapped:
        # What came after the show's return to its first slide was heard already.
        firsts = [n for n, i in enumerate(items) if i == "SLD:"]
        items = items[:firsts[visible]]
        keys = [k for k in keys if k["slide"] < visible or (k["slide"] == visible and "SLD:" in k["items"])]
    spoken = [i[4:] for i in items if i[:4] in SPOKEN_TAGS and i[4:].strip()]
    heard, lost, unsayable = match(expected, spoken)
    for n, k in enumerate(keys):
        k["number"] = n + 1
    silent = [k for k in keys if not k["items"]]
    nothing = [k for k in keys if k["items"] and all(i == "ETP:" for i in k["items"])]
    notes = []
    if not loaded:
        notes.append("LibreOffice did not load it" + (" (%s)" % error if error else ""))
    if status not in ("0", None):
        notes.append("exit %s" % status)
    if wrapped:
        notes.append("loops%s: ended with Esc after one pass" % ("" if loops else " (not marked so)"))
    if timed_out:
        notes.append("walk stopped at its time bound")
    if "FIM:" not in items and not wrapped:
        notes.append("no end of show heard")
    return {
        "deck": name, "expected": len(expected), "heard": len(heard), "lost": len(lost),
        "unsayable": len(unsayable),
        "keys": len(keys), "silent_keys": len(silent), "reveal_nothing_keys": len(nothing),
        "bare_txt": bare_text_items(trace, len(items)),
        "tab": sum(1 for i in items if i == "TAB:"),
        "slides_heard": items.count("SLD:"), "visible_slides": visible, "items": len(items),
        "seconds": round(time.time() - started, 1), "exit": status, "notes": notes,
        "lost_paragraphs": [{"slide": e[0], "shape": e[1], "text": e[2]} for e in lost],
        "unsayable_paragraphs": [{"slide": e[0], "shape": e[1], "text": e[2]} for e in unsayable],
        "silent_key_list": [{"key_number": k["number"], "key": k["key"], "after_slide": k["slide"]}
                            for k in silent],
        "reveal_nothing_list": [{"key_number": k["number"], "after_slide": k["slide"]} for k in nothing],
        "notices": [l[7:] for l in trace if l.startswith("notice ")],
    }

#!/usr/bin/python3
"""The demonstration decks as LibreOffice draws them for an audience:

  demo_render_test.py --deck examples/demo.pptx [--mkdemo build/bin/mkdemo]

Each slide of the deck (and of a `mkdemo --show 2` deck, when mkdemo is given)
is drawn alone to a PNG by `soffice --headless --convert-to png` with a private
profile; every picture must be mostly lit (a deck without a master, a theme and
positions comes out black) and hold dark, text-coloured pixels.
Exit 77 (skipped) when LibreOffice is missing.
"""
import argparse
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """(width, height, rows of (r, g, b)) of an 8-bit PNG (grey, RGB, palette, alpha)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if depth != 8 or interlace != 0 or colour not in (0, 2, 3, 4, 6):
        raise ValueError("unsupported PNG: depth %d colour %d interlace %d" % (depth, colour, interlace))
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            up_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + paeth(left, up, up_left)) & 0xFF
        previous = line
        pixels = []
        for x in range(width):
            px = line[x * channels:(x + 1) * channels]
            if colour == 3:
                pixels.append(palette[px[0]])
            elif colour in (0, 4):
                pixels.append((px[0], px[0], px[0]))
            else:
                pixels.append(tuple(px[:3]))
        rows.append(pixels)
    return width, height, rows


def shares(rows):
    """The shares of lit pixels (brighter than dark grey) and of dark ones (text)."""
    total = lit = dark = 0
    for row in rows:
        for r, g, b in row:
            total += 1
            level = (r + g + b) / 3
            lit += level > 64
            dark += level < 96
    return lit / total, dark / total


def slide_count(deck):
    with zipfile.ZipFile(deck) as z:
        return len(re.findall(rb"<p:sldId ", z.read("ppt/presentation.xml")))


def only_slide(deck, index, target):
    """A copy of the deck whose show holds its slide `index` (0-based) alone."""
    with zipfile.ZipFile(deck) as source, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as out:
        for item in source.infolist():
            data = source.read(item.filename)
            if item.filename == "ppt/presentation.xml":
                ids = re.findall(rb"<p:sldId [^>]*/>", data)
                for n, entry in enumerate(ids):
                    if n != index:
                        data = data.replace(entry, b"", 1)
            out.writestr(item, data)


def render(soffice, decks, outdir, profile):
    """Draws the first slide of every deck to OUTDIR/NAME.png; False on a hang."""
    process = subprocess.Popen(
        [soffice, "-env:UserInstallation=file://" + profile, "--headless", "--norestore",
         "--convert-to", "png", "--outdir", outdir] + decks,
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        process.wait(timeout=240)
        return True
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--deck", required=True)
    parser.add_argument("--mkdemo")
    args = parser.parse_args()
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if soffice is None:
        print("skipped: LibreOffice (soffice) is missing")
        return 77
    with tempfile.TemporaryDirectory(prefix="kelbris-render-") as work:
        sources = [("demo", args.deck)]
        if args.mkdemo:
            show = os.path.join(work, "show.pptx")
            subprocess.run([args.mkdemo, "--show", "2", show], check=True, timeout=60)
            sources.append(("show", show))
        decks = []
        for label, deck in sources:
            for index in range(slide_count(deck)):
                decks.append(os.path.join(work, "%s-slide%d.pptx" % (label, index + 1)))
                only_slide(deck, index, decks[-1])
        check(render(soffice, decks, work, os.path.join(work, "profile")), "LibreOffice draws the slides in time")
        for deck in decks:
            name = os.path.basename(deck)[:-len(".pptx")]
            picture = os.path.join(work, name + ".png")
            if not os.path.exists(picture):
                check(False, "%s is drawn" % name)
                continue
            width, height, rows = read_png(picture)
            lit, dark = shares(rows)
            check(width > 0 and lit > 0.5, "%s is not black (%.0f%% lit)" % (name, lit * 100))
            check(0.002 < dark < 0.5, "%s shows text (%.1f%% dark)" % (name, dark * 100))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

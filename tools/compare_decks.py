#!/usr/bin/python3
"""Compares kelbris-dump's view of every deck with LibreOffice's (DECK.oracle.json).

  compare_decks.py KELBRIS_DUMP DECK_DIR [--verbose]

For every deck LibreOffice loaded, counts: decks whose slide count and hidden flags
agree, slides whose title presence agrees, and shapes whose text agrees after
normalising blanks. Groups on LibreOffice's side are walked into depth-first and its
title is moved first, as our application orders shapes; a table's text is its
non-empty cells joined. Text on both sides goes through the same best fit to CP1252
(quotes, dashes, ellipsis, bullets), so only real differences remain.
"""
import json, os, re, subprocess, sys, unicodedata

BEST_FIT = {"\u2018": "'", "\u2019": "'", "\u201a": "'", "\u201c": '"', "\u201d": '"',
            "\u201e": '"', "\u2013": "-", "\u2014": "-", "\u2026": "...", "\u2022": " ",
            "\u20ac": "euro", "\u2039": "<", "\u203a": ">", "\u0152": "OE", "\u0153": "oe",
            "\u0160": "S", "\u0161": "s", "\u017d": "Z", "\u017e": "z", "\u0178": "Y"}


def best_fit(text):
    out = []
    for ch in text:
        if ch in BEST_FIT:
            out.append(BEST_FIT[ch])
        elif ord(ch) < 0x80 or 0xA0 <= ord(ch) <= 0xFF:
            out.append(ch)
        else:
            base = unicodedata.normalize("NFKD", ch)[0]
            out.append(base if ord(base) < 0x80 or 0xA0 <= ord(base) <= 0xFF else " ")
    return "".join(out)


def norm(text):
    return " ".join(best_fit(text or "").split())


def unescape(s):
    return re.sub(r"\\(.)", lambda m: {"r": "\r", "v": "\v", "t": "\t", "n": "\n"}.get(m.group(1), m.group(1)), s)


def run_dump(tool, path):
    p = subprocess.run([tool, path], capture_output=True, timeout=120)
    out = p.stdout.decode("utf-8", "replace")
    if p.returncode != 0:
        return None, out.strip()
    slides = []
    for line in out.splitlines():
        m = re.match(r"slide (\d+) number=\d+ hidden=(\d) title=(\d)", line)
        if m:
            slides.append({"hidden": m.group(2) == "1", "title": m.group(3) == "1", "shapes": []})
            continue
        m = re.match(r'  shape \d+ name="(.*)" type=(\S+) title=(\d)', line)
        if m:
            slides[-1]["shapes"].append({"name": unescape(m.group(1)), "type": m.group(2)})
            continue
        m = re.match(r'    text: "(.*)"$', line)
        if m:
            slides[-1]["shapes"][-1]["text"] = unescape(m.group(1))
    return slides, ""


def descendants_text(shape):
    for c in shape.get("children", []):
        if "children" in c:
            yield from descendants_text(c)
        elif (c.get("text") or "").strip():
            yield c["text"]


def flatten(shapes, diagrams):
    """LibreOffice's shapes in our order's terms: groups walked into, except a
    diagram (which LibreOffice expands into a group) kept as one shape."""
    for s in shapes:
        if "children" in s and s.get("name") in diagrams:
            yield dict(s, text="\r".join(descendants_text(s)), diagram=True)
        elif "children" in s:
            yield from flatten(s["children"], diagrams)
        else:
            if "table" in s:
                s = dict(s, text="\r".join(c for row in s["table"] for c in row if c.strip()))
            yield s


def paragraphs(text):
    return sorted(p for p in (norm(x) for x in re.split(r"[\r\v]", text or "")) if p)


def agree(ours, lo):
    if lo.get("diagram"):
        # The diagram's nodes: our data-model order against LibreOffice's layout order.
        return paragraphs(ours["text"]) == paragraphs(lo.get("text", ""))
    return norm(ours.get("text", "")) == norm(lo.get("text", ""))


def explain(ours, lo):
    a, b = norm(ours.get("text", "") if ours else ""), norm(lo.get("text", ""))
    if "<number>" in a and re.sub(r"\d+", "<number>", b) == a:
        return "slide-number field (LibreOffice shows its own number or <number>)"
    if re.fullmatch(r"\d*", a) and (re.fullmatch(r"\d+", b) or "<number>" in b):
        return "slide-number field (LibreOffice shows its own number or <number>)"
    if a.replace("<number>", "") == b.replace("<number>", "") or re.sub(r"\d+", "#", a) == b.replace("<number>", "#"):
        return "slide-number field (LibreOffice shows its own number or <number>)"
    return None


def main():
    tool, folder = sys.argv[1], sys.argv[2]
    verbose = "--verbose" in sys.argv
    totals = dict(decks=0, decks_ok=0, slides=0, slides_title_ok=0, shapes=0, shapes_ok=0,
                  unopened_decks=0, unopened_slides=0, unopened_shapes=0)
    explained = {}
    for name in sorted(os.listdir(folder)):
        oracle_path = os.path.join(folder, name + ".oracle.json")
        if not os.path.exists(oracle_path):
            continue
        lines = [json.loads(l) for l in open(oracle_path, encoding="utf-8") if l.strip()]
        if not lines or not lines[0].get("loaded"):
            continue
        o_slides = [l for l in lines if l.get("kind") == "slide"]
        ours, error = run_dump(tool, os.path.join(folder, name))
        totals["decks"] += 1
        if ours is None:
            print("%s: not opened (%s); LibreOffice reads %d slides" % (name, error, len(o_slides)))
            totals["unopened_decks"] += 1
            totals["unopened_slides"] += len(o_slides)
            totals["slides"] += len(o_slides)
            for s in o_slides:
                n = len(list(flatten(s["shapes"], set())))
                totals["shapes"] += n
                totals["unopened_shapes"] += n
            continue
        if len(ours) == len(o_slides) and all(a["hidden"] == b["hidden"] for a, b in zip(ours, o_slides)):
            totals["decks_ok"] += 1
        else:
            print("%s: slides %d/%d hidden %s / %s" % (name, len(ours), len(o_slides),
                  [i + 1 for i, s in enumerate(ours) if s["hidden"]],
                  [s["index"] for s in o_slides if s["hidden"]]))
        for i, o in enumerate(o_slides):
            totals["slides"] += 1
            mine = ours[i] if i < len(ours) else {"title": None, "shapes": []}
            if mine["title"] == o["has_title"]:
                totals["slides_title_ok"] += 1
            elif verbose:
                print("%s slide %d: title ours=%s LO=%s" % (name, i + 1, mine["title"], o["has_title"]))
            diagrams = {s["name"] for s in mine["shapes"] if s["type"] == "diagram"}
            pool = list(mine["shapes"])
            for lo in flatten(o["shapes"], diagrams):
                totals["shapes"] += 1
                # By name when the name is shared, else by text.
                match = next((s for s in pool if lo.get("name") and s["name"] == lo["name"]), None)
                if match is None:
                    match = next((s for s in pool if agree(s, lo)), None)
                if match is not None:
                    pool.remove(match)
                if match is not None and agree(match, lo):
                    totals["shapes_ok"] += 1
                    continue
                why = explain(match, lo)
                if why:
                    explained[why] = explained.get(why, 0) + 1
                elif verbose:
                    print("%s slide %d: LO %r %r / ours %r" % (name, i + 1, lo.get("name"),
                          norm(lo.get("text", ""))[:100], match and norm(match.get("text", ""))[:100]))
    print("decks LibreOffice loads: %(decks)d (%(unopened_decks)d legacy ones we leave to the LibreOffice "
          "conversion: %(unopened_slides)d slides, %(unopened_shapes)d shapes)" % totals)
    print("decks whose slide count and hidden flags agree: %(decks_ok)d" % totals)
    print("slides: %(slides)d; title presence agrees: %(slides_title_ok)d" % totals)
    print("LibreOffice shapes: %(shapes)d; text agrees after normalising blanks: %(shapes_ok)d" % totals)
    for why, n in sorted(explained.items()):
        print("  explained, %s: %d" % (why, n))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Measures the Portuguese rules against a reference list of words.

Reads a TSV with the columns word, nucleus_from_end, n_nuclei and espeak_x (as
in stress_pt_br.tsv), runs g2p on every word and reports:
  - stress: how often the stressed vowel of the phonetic string is the reference
    one, counted as vowel nuclei from the end of the word (a word left unmarked
    agrees only when it has one nucleus);
  - phonemes: how many words give the same sequence after both transcriptions are
    mapped to a broad alphabet that keeps open/closed e and o, oral/nasal vowels,
    s/z/S/Z, the tap r vs the strong R, t/tS, d/dZ, and the closing l as u.

usage: measure_g2p.py G2P REFERENCE.tsv [--rules F] [--exceptions F] [--show N]
"""
import argparse
import collections
import csv
import re
import subprocess
import sys

VOWELS = "aeiou"

def our_broad(phon):
    """Our phonetic string -> (broad phoneme list, stressed nucleus from end or
    None, number of stressed vowels)."""
    s = re.sub(r"_.", "", phon)            # letter units are no phonemes
    s = re.sub(r"[\[\]/ ]", "", s)
    out, nuclei = [], []
    i = 0
    while i < len(s):
        c = s[i]
        lc = c.lower()
        nxt = s[i + 1] if i + 1 < len(s) else ""
        if lc in VOWELS:
            if nxt == "~":
                out.append(lc + "~"); i += 2
            elif nxt == "^":
                out.append(lc); i += 2
            else:
                out.append({"e": "E", "o": "O"}.get(lc, lc)); i += 1
            nuclei.append(c.isupper())
            continue
        for seq, rep in (("tch", ["tS"]), ("dj", ["dZ"]), ("nh", ["n^"]), ("ly", ["l", "i"]),
                         ("rr", ["R"]), ("ks", ["k", "s"]), ("kw", ["k", "u"]), ("gw", ["g", "u"])):
            if s.startswith(seq, i):
                out.extend(rep); i += len(seq); break
        else:
            out.append({"x": "S", "j": "Z", "w": "u", "y": "i", "r": "r"}.get(c, c)); i += 1
    stressed = [k for k, up in enumerate(nuclei) if up]
    from_end = len(nuclei) - stressed[0] if len(stressed) == 1 else None
    return glide_after_nasal(out), from_end, len(stressed)

ESPEAK = {"&": ["a"], "&~": ["a~"], "&U~": ["a~", "u"], "aI": ["a", "i"], "aU": ["a", "u"],
          "eI": ["e", "i"], "EI": ["E", "i"], "EU": ["E", "u"], "eU": ["e", "u"],
          "I": ["i"], "y": ["i"], "j": ["i"], "U": ["u"], "w": ["u"], "oI": ["o", "i"],
          "OI": ["O", "i"], "uI": ["u", "i"], "iU": ["i", "u"], "o~": ["o~"], "u~": ["u~"],
          "i~": ["i~"], "e~": ["e~"], "I~": ["i"], "U~": ["u"],
          "*": ["r"], "R": ["r"], "x": ["R"], "r": ["R"], "S": ["S"], "Z": ["Z"],
          "tS": ["tS"], "dZ": ["dZ"], "n^": ["n^"]}

def espeak_broad(x):
    out = []
    toks = [t.lstrip("',") for t in x.split("_")]
    toks = [t for t in toks if t not in ("", ";", "@-", "@")]
    for k, t in enumerate(toks):
        # m before p or b closes a nasal vowel, as N does elsewhere.
        if t == "m" and k + 1 < len(toks) and toks[k + 1] in ("p", "b") and out and out[-1][0] in "aeiouE":
            t = "N"
        if t == "N":                        # nasal coda: the vowel before it is nasal
            if out and out[-1] == "i" and len(out) > 1 and out[-2] == "e":
                out[-2:] = ["e~"]
            elif out and out[-1] in ("a", "e", "i", "o", "u"):
                out[-1] += "~"
            continue
        out.extend(ESPEAK.get(t, [t]))
    return glide_after_nasal(out)

def glide_after_nasal(seq):
    # The nasal e's glide (ẽj̃) is no contrast here: "e~ i" and "e~" are one thing.
    out = []
    for p in seq:
        if p == "i" and out and out[-1] == "e~":
            continue
        out.append(p)
    return out

def classify(ours, ref):
    """Names the first difference of two broad sequences."""
    sm = __import__("difflib").SequenceMatcher(a=ours, b=ref, autojunk=False)
    for tag, a1, a2, b1, b2 in sm.get_opcodes():
        if tag != "equal":
            return "%s -> %s" % (" ".join(ours[a1:a2]) or "-", " ".join(ref[b1:b2]) or "-")
    return "?"

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("g2p")
    ap.add_argument("reference")
    ap.add_argument("--rules")
    ap.add_argument("--exceptions")
    ap.add_argument("--show", type=int, default=0, help="list this many differing words of each kind")
    a = ap.parse_args()
    with open(a.reference, encoding="utf-8") as f:
        rows = list(csv.DictReader(f, delimiter="\t"))
    cmd = [a.g2p]
    if a.rules:
        cmd += ["-r", a.rules]
    if a.exceptions:
        cmd += ["-e", a.exceptions]
    res = subprocess.run(cmd, input="\n".join(r["word"] for r in rows) + "\n",
                         capture_output=True, text=True, check=True)
    lines = res.stdout.split("\n")
    stress_ok = phon_ok = 0
    stress_bad, phon_bad = [], []
    classes = collections.Counter()
    for r, phon in zip(rows, lines):
        ours, from_end, marks = our_broad(phon)
        n = int(r["n_nuclei"])
        want = int(r["nucleus_from_end"])
        ok = (from_end == want) if marks else (n == 1)
        stress_ok += ok
        if not ok:
            stress_bad.append((r["word"], phon, want))
        ref = espeak_broad(r["espeak_x"])
        if ours == ref:
            phon_ok += 1
        else:
            c = classify(ours, ref)
            classes[c] += 1
            phon_bad.append((r["word"], " ".join(ours), " ".join(ref), c))
    total = len(rows)
    print("words: %d" % total)
    print("stress agreement: %d (%.1f%%)" % (stress_ok, 100.0 * stress_ok / total))
    print("phoneme agreement: %d (%.1f%%)" % (phon_ok, 100.0 * phon_ok / total))
    print("main differences (ours -> reference):")
    for c, k in classes.most_common(25):
        print("  %4d  %s" % (k, c))
    for w in stress_bad[: a.show]:
        print("stress", *w, sep="\t")
    for w in phon_bad[: a.show]:
        print("phon", *w, sep="\t")
    return 0

if __name__ == "__main__":
    sys.exit(main())

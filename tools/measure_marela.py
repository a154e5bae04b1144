#!/usr/bin/env python3
"""Measures the Marela voice's Portuguese transcription against a reference list.

Reads a TSV with the columns word, nucleus_from_end and espeak_x (as in
stress_pt_br.tsv), runs `marela-pho --palavras -` on the words and reports:
  - stress: how often our stressed vowel (the first vowel phoneme at or after the
    ">" mark) is the reference one, counted as vowel nuclei from the end of the
    word (a word left unmarked agrees only when the reference has one nucleus);
  - phonemes: the share of words whose whole phoneme sequence is the reference's,
    after both are mapped to one broad alphabet.

The broad alphabet (ours -> broad <- espeak-ng's Kirshenbaum-style espeak_x):

  broad  ours        espeak                  note
  a      a           a &                     ɐ (&) is no contrast of ours
  e E    e eh        e E                     closed and open e kept apart
  i      i           i I y                   y is espeak's final unstressed e
  o O    o oh        o O                     closed and open o kept apart
  u      u           u U                     U is espeak's final unstressed o
  a~ ... an en in    &~ e~ i~ o~ u~, or a    a vowel before the nasal coda N (or
         on un       vowel + N               m before p/b) is nasal
  w y    w y         w j, second half of     semivowels; aI -> a y, eI -> e y,
                     aI eI oI uI aU eU iU    &U~ -> a~ w, o~ j -> o~ y
  S Z    x j         S Z
  tS dZ  ch dj       tS dZ
  r      r           * R                     the tap (R is espeak's tap in clusters)
  R      rr          x r                     the strong r
  r2     r2          any r not followed      the r closing a syllable; espeak
                     by a vowel              writes a tap or r there
  s      s s2        s                       a final s (s2) is an s in a word alone
  L      lh          l j                     espeak writes lh as l + j
  n^     nh          n^

Reduced and epenthetic vowels: espeak's "@-" (the vowel it inserts between
consonants) and the syllable mark ";" are dropped. Nasal glides: the glide of
nasal e (bem: ours en y, espeak eI N) is no contrast, so y after e~ is dropped
on both sides. A vowel espeak marks nasal before a nasal consonant that begins
the next syllable (cama, cúmulo) is taken as oral: that nasalisation is
automatic and our inventory leaves it to the diphones.

usage: measure_marela.py MARELA_PHO REFERENCE.tsv [--rules F] [--exceptions F] [--show N]
"""
import argparse
import collections
import csv
import difflib
import subprocess
import sys

OUR_VOWELS = {"a": "a", "e": "e", "eh": "E", "i": "i", "o": "o", "oh": "O", "u": "u",
              "an": "a~", "en": "e~", "in": "i~", "on": "o~", "un": "u~"}
OUR_OTHERS = {"x": "S", "j": "Z", "ch": "tS", "dj": "dZ", "rr": "R", "r": "r", "r2": "r2",
              "s2": "s", "lh": "L", "nh": "n^", "w": "w", "y": "y"}
BROAD_VOWELS = {"a", "e", "E", "i", "o", "O", "u", "a~", "e~", "i~", "o~", "u~"}

ESPEAK = {"&": ["a"], "&~": ["a~"], "&U~": ["a~", "w"], "aI": ["a", "y"], "aU": ["a", "w"],
          "eI": ["e", "y"], "EI": ["E", "y"], "EU": ["E", "w"], "eU": ["e", "w"],
          "oI": ["o", "y"], "OI": ["O", "y"], "uI": ["u", "y"], "iU": ["i", "w"],
          "I": ["i"], "y": ["i"], "U": ["u"], "j": ["y"], "w": ["w"],
          "o~": ["o~"], "u~": ["u~"], "i~": ["i~"], "e~": ["e~"],
          "*": ["r"], "R": ["r"], "x": ["R"], "r": ["R"],
          "S": ["S"], "Z": ["Z"], "tS": ["tS"], "dZ": ["dZ"], "n^": ["n^"]}
R_LIKE = {"r", "R"}
NASAL_ONSETS = {"m", "n", "n^"}


def our_broad(phonemes):
    """Our phoneme names -> (broad list, stressed nucleus from the end or None)."""
    out, nuclei, stressed = [], 0, None
    marked = False
    for p in phonemes.split():
        if p.startswith(">"):
            marked = True
        p = p.lstrip(">\u00a8")
        b = OUR_VOWELS.get(p) or OUR_OTHERS.get(p, p)
        if b in BROAD_VOWELS:
            nuclei += 1
            if marked and stressed is None:
                stressed = nuclei
        out.append(b)
    from_end = nuclei - stressed + 1 if stressed is not None else None
    return tidy(out), from_end


def espeak_broad(x):
    toks = [t.lstrip("',") for t in x.split("_")]
    toks = [t for t in toks if t not in ("", ";", "@-", "@")]
    out = []
    for k, t in enumerate(toks):
        nxt = toks[k + 1] if k + 1 < len(toks) else ""
        if t == "m" and nxt in ("p", "b") and out and (out[-1] in BROAD_VOWELS or out[-2:] == ["e", "y"]):
            t = "N"                        # m closing a syllable is the nasal coda
        if t == "N":
            if out and out[-1] == "y" and len(out) > 1 and out[-2] == "e":
                out[-2:] = ["e~"]
            elif out and out[-1] in ("a", "e", "i", "o", "u"):
                out[-1] += "~"
            continue
        if t == "l" and nxt == "j":
            out.append("L")
            toks[k + 1] = ""               # the j is part of lh
            continue
        if t == "":
            continue
        if t in NASAL_ONSETS and out and out[-1].endswith("~"):
            out[-1] = out[-1][:-1]         # automatic nasalisation before m, n, nh
        out.extend(ESPEAK.get(t, [t]))
    # An r not followed by a vowel or a semivowel closes its syllable.
    for k, b in enumerate(out):
        if b in R_LIKE and (k + 1 == len(out) or out[k + 1] not in BROAD_VOWELS | {"y", "w"}):
            out[k] = "r2"
    return tidy(out)


def tidy(seq):
    """Drops the glide of nasal e (no contrast here)."""
    out = []
    for p in seq:
        if p == "y" and out and out[-1] == "e~":
            continue
        out.append(p)
    return out


def classify(ours, ref):
    """Names the first difference of two broad sequences."""
    sm = difflib.SequenceMatcher(a=ours, b=ref, autojunk=False)
    for tag, a1, a2, b1, b2 in sm.get_opcodes():
        if tag != "equal":
            return "%s -> %s" % (" ".join(ours[a1:a2]) or "-", " ".join(ref[b1:b2]) or "-")
    return "?"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("marela_pho")
    ap.add_argument("reference")
    ap.add_argument("--rules")
    ap.add_argument("--exceptions")
    ap.add_argument("--show", type=int, default=0, help="list this many differing words of each kind")
    a = ap.parse_args()
    with open(a.reference, encoding="utf-8") as f:
        rows = list(csv.DictReader(f, delimiter="\t"))
    cmd = [a.marela_pho]
    if a.rules:
        cmd += ["-r", a.rules]
    if a.exceptions:
        cmd += ["-e", a.exceptions]
    cmd += ["--palavras", "-"]
    res = subprocess.run(cmd, input="\n".join(r["word"] for r in rows) + "\n",
                         capture_output=True, text=True, check=True)
    ours_by_line = [ln.split("\t", 1) for ln in res.stdout.split("\n") if ln]
    if len(ours_by_line) != len(rows):
        sys.exit("measure_marela: %d words in, %d lines out" % (len(rows), len(ours_by_line)))
    stress_ok = phon_ok = 0
    stress_bad, phon_bad = [], []
    classes = collections.Counter()
    for r, (word, phon) in zip(rows, ours_by_line):
        ours, from_end = our_broad(phon)
        want = int(r["nucleus_from_end"])
        n = int(r["n_nuclei"])
        ok = (from_end == want) if from_end is not None else (n == 1)
        stress_ok += ok
        if not ok:
            stress_bad.append((word, phon, want))
        ref = espeak_broad(r["espeak_x"])
        if ours == ref:
            phon_ok += 1
        else:
            c = classify(ours, ref)
            classes[c] += 1
            phon_bad.append((word, " ".join(ours), " ".join(ref), c))
    total = len(rows)
    print("words: %d" % total)
    print("stress agreement: %d (%.1f%%)" % (stress_ok, 100.0 * stress_ok / total))
    print("whole-word phoneme agreement: %d (%.1f%%)" % (phon_ok, 100.0 * phon_ok / total))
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

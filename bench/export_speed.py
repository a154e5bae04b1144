#!/usr/bin/env python3
"""Timed runs of `kelbris --exportar`: how much faster than the audio it writes.

    bench/export_speed.py [--kelbris build/bin/kelbris] [--runs 3] [DECK...]

Without DECK: examples/demo.pptx and the largest file of ../shared/decks (when
that folder is there). Each deck is exported --runs times into a scratch folder
with the settings in force (the built-in voice unless they name another); the
best wall time is kept. Prints, per deck, the sound's length, the wall time and
their ratio; exits with status 1 when a ratio is below --goal (default 50).
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def default_decks():
    decks = [os.path.join(ROOT, 'examples', 'demo.pptx')]
    shared = os.path.join(ROOT, '..', 'shared', 'decks')
    if os.path.isdir(shared):
        files = [os.path.join(shared, f) for f in os.listdir(shared)
                 if f.lower().endswith(('.pptx', '.ppsx', '.pptm', '.potx', '.odp', '.ppt', '.pps', '.sxi'))]
        if files:
            decks.append(max(files, key=os.path.getsize))
    return decks


def sound_seconds(wav):
    with open(wav, 'rb') as f:
        header = f.read(44)
    rate, = struct.unpack_from('<I', header, 24)
    align, = struct.unpack_from('<H', header, 32)
    data, = struct.unpack_from('<I', header, 40)
    return data / align / rate


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--kelbris', default=os.path.join(ROOT, 'build', 'bin', 'kelbris'))
    parser.add_argument('--runs', type=int, default=3)
    parser.add_argument('--goal', type=float, default=50.0)
    parser.add_argument('decks', nargs='*')
    args = parser.parse_args()
    decks = args.decks or default_decks()
    ok = True
    with tempfile.TemporaryDirectory() as scratch:
        wav = os.path.join(scratch, 'show.wav')
        for deck in decks:
            best = None
            for _ in range(max(1, args.runs)):
                start = time.monotonic()
                run = subprocess.run([args.kelbris, '--exportar', wav, deck],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
                wall = time.monotonic() - start
                if run.returncode != 0:
                    print(f'{os.path.basename(deck)}: status {run.returncode}: {run.stderr.strip()}')
                    ok = False
                    break
                best = wall if best is None else min(best, wall)
            if best is None:
                continue
            sound = sound_seconds(wav)
            ratio = sound / best
            ok = ok and ratio >= args.goal
            print(f'{os.path.basename(deck)}: {sound:.1f} s of sound in {best:.2f} s: {ratio:.0f}x')
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())

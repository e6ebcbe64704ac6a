#!/usr/bin/env python3
"""Synthesises the button clicks and the blobs' throw and landing sounds into assets/sounds/ as 16-bit
mono WAV files.

click1: neutral, a short mid tick; click2: positive, a brighter upward blip; click3: negative, a
lower, duller downward thud. Each is a few tens of milliseconds with a fast attack and an exponential
decay, so it reads as a click rather than a tone. throw: a breathy upward swish as a blob is flung;
land: a soft, low splat as its slide ends. They are longer and noisier than the clicks, and lower, so
they sit under the interface sounds. The output is deterministic (seeded noise), so
running the script again reproduces the committed files byte for byte.

Usage: python3 scripts/make_sounds.py [output folder]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 44100


def render(duration, f_start, f_end, decay, noise, seed, harmonic=0.0):
    rng = random.Random(seed)
    n = int(RATE * duration)
    attack = int(RATE * 0.002)
    phase = 0.0
    out = []
    for i in range(n):
        t = i / RATE
        # Exponential glide between the two pitches over the clip.
        f = f_start * (f_end / f_start) ** (i / n)
        phase += 2 * math.pi * f / RATE
        tone = math.sin(phase) + harmonic * math.sin(2 * phase)
        sample = tone * (1 - noise) + rng.uniform(-1, 1) * noise
        env = math.exp(-t / decay)
        if i < attack:
            env *= i / attack
        # A short fade at the very end so the clip does not stop on a non-zero sample.
        tail = n - i
        if tail < attack:
            env *= tail / attack
        out.append(sample * env)
    peak = max(abs(s) for s in out) or 1.0
    return [int(round(s / peak * 0.8 * 32767)) for s in out]


CLICKS = {
    "click1.wav": dict(duration=0.045, f_start=1400, f_end=1100, decay=0.010, noise=0.25, seed=1),
    "click2.wav": dict(duration=0.070, f_start=1300, f_end=2200, decay=0.020, noise=0.10, seed=2, harmonic=0.3),
    "click3.wav": dict(duration=0.090, f_start=420, f_end=260, decay=0.028, noise=0.15, seed=3, harmonic=0.5),
}

EFFECTS = {
    "throw.wav": dict(duration=0.180, f_start=380, f_end=900, decay=0.070, noise=0.65, seed=4),
    "land.wav": dict(duration=0.160, f_start=240, f_end=110, decay=0.045, noise=0.40, seed=5, harmonic=0.4),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "sounds")
    os.makedirs(folder, exist_ok=True)
    for name, params in {**CLICKS, **EFFECTS}.items():
        samples = render(**params)
        path = os.path.normpath(os.path.join(folder, name))
        with wave.open(path, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(struct.pack("<%dh" % len(samples), *samples))
        print("%s: %d samples, %.0f ms" % (path, len(samples), 1000 * len(samples) / RATE))


if __name__ == "__main__":
    main()

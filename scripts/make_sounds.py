#!/usr/bin/env python3
"""Synthesises the button clicks and the blobs' throw and landing sounds into assets/sounds/ as 16-bit
mono WAV files.

click1: neutral, a short mid tick; click2: positive, a brighter upward blip; click3: negative, a
lower, duller downward thud. Each is a few tens of milliseconds with a fast attack and an exponential
decay, so it reads as a click rather than a tone. throw: a breathy upward swish as a blob is flung;
land: a soft, low splat as its slide ends. They are longer and noisier than the clicks, and lower, so
they sit under the interface sounds. The output is deterministic (seeded noise), so
running the script again reproduces the committed files byte for byte.

The game's jingles and its two music loops come from the small synthesiser further down (notes with
attack-decay-sustain-release envelopes, a few waveforms, a drum kit of noise and pitched sines, a
pattern sequencer) and are stored as Ogg Vorbis, mono, encoded with oggenc (Debian's vorbis-tools,
installed by scripts/setup) at a fixed stream serial, so they too come out the same on every run:
win (a rising fanfare), lose (a falling, wobbling phrase), coin (a two-note blip), unlock (a rising
sparkle with a bell), fall (a whistle gliding down into a plop), music-menu (a calm loop of four
bars) and music-play (a brisker loop of eight bars with a drum pattern). The loops are rendered
circularly (what rings on past the last bar is folded onto the start), so they repeat without a seam.
Every jingle is normalised to the same peak as the clicks, every loop to one loudness (RMS); how loud
each plays in the game is the audio module's business, and a test checks that mix on these samples.

Usage: python3 scripts/make_sounds.py [output folder]
"""
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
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


# ---- the synthesiser ---------------------------------------------------------------------------

MUSIC_RATE = 22050   # the loops and jingles: phone speakers, and a small download
JINGLE_PEAK = 0.8    # as the clicks
LOOP_RMS = 0.12      # every loop's loudness before the game's music volume
NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def freq(note):
    """'A4' -> 440 Hz; sharps as 'F#4', flats as 'Bb3'."""
    name, rest = note[0], note[1:]
    semis = NOTE_NAMES[name]
    while rest and rest[0] in "#b":
        semis += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    midi = 12 * (int(rest) + 1) + semis
    return 440.0 * 2 ** ((midi - 69) / 12)


def wave_at(shape, phase):
    x = phase % 1.0
    if shape == "sine":
        return math.sin(2 * math.pi * x)
    if shape == "triangle":
        return 4 * abs(x - 0.5) - 1
    if shape == "square":
        return 1.0 if x < 0.5 else -1.0
    if shape == "pulse":  # a thin, nasal square
        return 1.0 if x < 0.25 else -0.33
    if shape == "saw":
        return 2 * x - 1
    raise ValueError(shape)


def adsr(t, length, a, d, s, r):
    """Envelope at time t of a note held for `length` seconds, released over r."""
    if t < 0:
        return 0.0
    if t < a:
        level = t / a
    elif t < a + d:
        level = 1 - (1 - s) * (t - a) / d
    else:
        level = s
    if t > length:
        held = adsr(length, length + 1, a, d, s, r) if length > 0 else 0.0
        rel = (t - length) / r if r > 0 else 1.0
        return held * max(0.0, 1 - rel)
    return level


class Track:
    """A mono buffer that notes and drums are added into."""

    def __init__(self, seconds, rate=MUSIC_RATE):
        self.rate = rate
        self.data = [0.0] * int(round(seconds * rate))

    def note(self, start, length, pitch, shape="triangle", gain=0.3, env=(0.005, 0.08, 0.6, 0.12),
             glide_to=None, vibrato=0.0, detune=0.0, harmonics=()):
        f0 = freq(pitch) if isinstance(pitch, str) else pitch
        f1 = (freq(glide_to) if isinstance(glide_to, str) else glide_to) if glide_to else f0
        a, d, s, r = env
        total = length + r
        n0 = int(start * self.rate)
        n = int(total * self.rate)
        phase = phase2 = 0.0
        for i in range(n):
            j = n0 + i
            if j >= len(self.data):
                break
            t = i / self.rate
            f = f0 * (f1 / f0) ** min(t / max(length, 1e-6), 1.0)
            if vibrato:
                f *= 1 + vibrato * math.sin(2 * math.pi * 5.5 * t) * min(t / 0.15, 1.0)
            phase += f / self.rate
            v = wave_at(shape, phase)
            if detune:
                phase2 += f * (1 + detune) / self.rate
                v = 0.5 * (v + wave_at(shape, phase2))
            for k, (mult, level) in enumerate(harmonics):
                v += level * math.sin(2 * math.pi * phase * mult)
            self.data[j] += gain * v * adsr(t, length, a, d, s, r)

    def kick(self, start, gain=0.9):
        n0 = int(start * self.rate)
        phase = 0.0
        for i in range(int(0.28 * self.rate)):
            if n0 + i >= len(self.data):
                break
            t = i / self.rate
            phase += (48 + 110 * math.exp(-t / 0.03)) / self.rate
            self.data[n0 + i] += gain * math.sin(2 * math.pi * phase) * math.exp(-t / 0.09)

    def noise_hit(self, start, seconds, decay, gain, rng, tone=0.0, tone_freq=190.0, bright=0.0):
        """Snare (tone > 0) or hat (bright near 1: the noise is differenced, so only its hiss is left)."""
        n0 = int(start * self.rate)
        prev = 0.0
        for i in range(int(seconds * self.rate)):
            if n0 + i >= len(self.data):
                break
            t = i / self.rate
            w = rng.uniform(-1, 1)
            hiss = w - bright * prev
            prev = w
            body = tone * math.sin(2 * math.pi * tone_freq * t) * math.exp(-t / 0.04)
            self.data[n0 + i] += gain * (hiss * (1 - tone) + body) * math.exp(-t / decay)

    def fold(self, loop_samples):
        """Makes the first loop_samples a seamless loop: what rings past the end wraps to the start."""
        head = self.data[:loop_samples]
        for i, v in enumerate(self.data[loop_samples:]):
            head[i % loop_samples] += v
        self.data = head


def drums(track, pattern, step, bars_start, rng, gains):
    """pattern: rows of 16 steps per bar, 'x' hit, 'o' soft hit, '.' rest."""
    for bar, start in enumerate(bars_start):
        for name, row in pattern.items():
            for k, c in enumerate(row):
                if c == ".":
                    continue
                at = start + k * step
                g = gains[name] * (1.0 if c == "x" else 0.55)
                if name == "kick":
                    track.kick(at, g)
                elif name == "snare":
                    track.noise_hit(at, 0.22, 0.06, g, rng, tone=0.35)
                else:
                    track.noise_hit(at, 0.06, 0.014, g, rng, bright=0.95)


def normalise_peak(data, peak):
    top = max(abs(v) for v in data) or 1.0
    return [v / top * peak for v in data]


def normalise_rms(data, rms):
    now = math.sqrt(sum(v * v for v in data) / len(data)) or 1.0
    out = [v * rms / now for v in data]
    top = max(abs(v) for v in out)
    return [v * 0.98 / top for v in out] if top > 0.98 else out


def fade_edges(data, rate, seconds=0.004):
    n = min(int(rate * seconds), len(data) // 2)
    for i in range(n):
        data[i] *= i / n
        data[-1 - i] *= i / n
    return data


# ---- the jingles --------------------------------------------------------------------------------

BELL = ((2.76, 0.25), (5.4, 0.08))  # inharmonic partials over a sine: a small bell


def jingle_win():
    t = Track(1.6)
    for k, p in enumerate(["C5", "E5", "G5"]):
        t.note(0.0 + k * 0.09, 0.08, p, "pulse", 0.22, (0.003, 0.05, 0.5, 0.05))
        t.note(0.0 + k * 0.09, 0.08, p, "triangle", 0.25, (0.003, 0.05, 0.5, 0.05))
    for p in ["C5", "E5", "G5", "C6"]:
        t.note(0.30, 0.75, p, "triangle", 0.18, (0.01, 0.25, 0.55, 0.45), vibrato=0.004)
    t.note(0.30, 0.75, "C6", "pulse", 0.12, (0.01, 0.2, 0.4, 0.4), vibrato=0.006)
    t.note(0.30, 0.4, "C3", "triangle", 0.35, (0.005, 0.2, 0.5, 0.3))
    for k, p in enumerate(["G6", "C7", "E7"]):
        t.note(0.34 + 0.07 * k, 0.05, p, "sine", 0.10, (0.002, 0.3, 0.0, 0.2), harmonics=BELL)
    return t


def jingle_lose():
    t = Track(1.5)
    for k, p in enumerate(["G4", "F#4", "F4"]):
        t.note(0.22 * k, 0.18, p, "square", 0.16, (0.01, 0.08, 0.7, 0.06))
        t.note(0.22 * k, 0.18, p, "triangle", 0.22, (0.01, 0.08, 0.7, 0.06))
    t.note(0.66, 0.55, "E4", "square", 0.15, (0.01, 0.1, 0.7, 0.25), vibrato=0.02, glide_to="D#4")
    t.note(0.66, 0.55, "E4", "triangle", 0.22, (0.01, 0.1, 0.7, 0.25), vibrato=0.02, glide_to="D#4")
    t.note(0.66, 0.5, "E2", "triangle", 0.3, (0.01, 0.2, 0.5, 0.25))
    return t


def jingle_coin():
    t = Track(0.32)
    t.note(0.0, 0.05, "B5", "square", 0.2, (0.001, 0.03, 0.8, 0.01))
    t.note(0.055, 0.12, "E6", "square", 0.2, (0.001, 0.06, 0.5, 0.12))
    t.note(0.055, 0.12, "E7", "sine", 0.06, (0.001, 0.05, 0.3, 0.1))
    return t


def jingle_unlock():
    t = Track(1.3)
    for k, p in enumerate(["G5", "B5", "D6", "G6", "B6"]):
        t.note(0.06 * k, 0.06, p, "triangle", 0.2, (0.002, 0.05, 0.4, 0.08))
    t.note(0.32, 0.1, "G6", "sine", 0.35, (0.002, 0.5, 0.0, 0.6), harmonics=BELL)
    t.note(0.32, 0.1, "D7", "sine", 0.15, (0.002, 0.4, 0.0, 0.5), harmonics=BELL)
    for p in ["G4", "B4", "D5"]:
        t.note(0.32, 0.45, p, "triangle", 0.12, (0.02, 0.2, 0.5, 0.4))
    return t


def jingle_fall():
    t = Track(0.9)
    t.note(0.0, 0.55, 1100.0, "sine", 0.35, (0.01, 0.1, 0.9, 0.05), glide_to=170.0)
    t.note(0.0, 0.55, 1100.0, "triangle", 0.12, (0.01, 0.1, 0.9, 0.05), glide_to=170.0)
    # The plop at the bottom: a short pitched drop.
    t.note(0.58, 0.03, 320.0, "sine", 0.6, (0.002, 0.08, 0.0, 0.12), glide_to=90.0)
    return t


# ---- the loops ----------------------------------------------------------------------------------

CHORDS = {  # root for the bass, then the chord's notes for pad and arpeggio
    "C": ("C3", ["C4", "E4", "G4"]), "Am": ("A2", ["A3", "C4", "E4"]), "F": ("F2", ["F3", "A3", "C4"]),
    "G": ("G2", ["G3", "B3", "D4"]), "Em": ("E2", ["E3", "G3", "B3"]), "Dm": ("D3", ["D4", "F4", "A4"]),
}


def loop_menu():
    bpm, bars = 96, 4
    beat = 60 / bpm
    bar = 4 * beat
    length = bars * bar
    t = Track(length + 2.0)
    rng = random.Random(11)
    progression = ["C", "Am", "F", "G"]
    for b, name in enumerate(progression):
        root, notes = CHORDS[name]
        at = b * bar
        for p in notes:
            t.note(at, bar - 0.05, p, "triangle", 0.07, (0.25, 0.5, 0.7, 0.5), detune=0.004)
        t.note(at, beat * 1.5, root, "sine", 0.32, (0.01, 0.3, 0.6, 0.2))
        t.note(at + 2.5 * beat, beat * 1.2, root, "sine", 0.26, (0.01, 0.3, 0.6, 0.2))
        arp = [notes[0], notes[1], notes[2], notes[1]] * 2
        for k, p in enumerate(arp):
            up = p[:-1] + str(int(p[-1]) + 1)
            t.note(at + k * beat / 2, beat / 2 * 0.6, up, "sine", 0.09, (0.004, 0.15, 0.2, 0.2),
                   harmonics=((2, 0.2),))
    melody = [("E5", 0, 1.5), ("D5", 1.5, 0.5), ("C5", 2, 2), ("A4", 4, 1.5), ("C5", 5.5, 0.5), ("E5", 6, 2),
              ("F5", 8, 1.5), ("E5", 9.5, 0.5), ("C5", 10, 2), ("D5", 12, 3), ("B4", 15, 1)]
    for p, at, beats in melody:
        t.note(at * beat, beats * beat * 0.9, p, "triangle", 0.13, (0.02, 0.2, 0.6, 0.25), vibrato=0.003)
    pattern = {"kick": "x.......o.......", "snare": "....o.......o...", "hat": "..o...o...o...o."}
    drums(t, pattern, beat / 4, [b * bar for b in range(bars)], rng, {"kick": 0.5, "snare": 0.18, "hat": 0.08})
    t.fold(int(round(length * t.rate)))
    return t


def loop_play():
    bpm, bars = 124, 8
    beat = 60 / bpm
    bar = 4 * beat
    length = bars * bar
    t = Track(length + 2.0)
    rng = random.Random(12)
    progression = ["Am", "F", "C", "G", "Am", "F", "Dm", "G"]
    for b, name in enumerate(progression):
        root, notes = CHORDS[name]
        at = b * bar
        for k in range(8):  # driving eighth-note bass, octave jump on the off-beats
            p = root if k % 2 == 0 else root[:-1] + str(int(root[-1]) + 1)
            t.note(at + k * beat / 2, beat / 2 * 0.7, p, "saw", 0.10, (0.004, 0.08, 0.5, 0.04))
            t.note(at + k * beat / 2, beat / 2 * 0.7, p, "sine", 0.18, (0.004, 0.08, 0.6, 0.04))
        for k in (1, 3):  # off-beat stabs
            for p in notes:
                t.note(at + k * beat + beat / 2, beat * 0.3, p, "pulse", 0.035, (0.003, 0.08, 0.3, 0.06))
    motif = [("A4", 0, 0.5), ("C5", 0.5, 0.5), ("E5", 1, 1), ("D5", 2, 0.5), ("C5", 2.5, 0.5), ("D5", 3, 1),
             ("E5", 4, 0.5), ("G5", 4.5, 0.5), ("E5", 5, 1), ("D5", 6, 0.5), ("C5", 6.5, 0.5), ("B4", 7, 1)]
    answer = [("A4", 0, 0.5), ("C5", 0.5, 0.5), ("E5", 1, 1), ("A5", 2, 1), ("G5", 3, 1),
              ("F5", 4, 0.5), ("E5", 4.5, 0.5), ("D5", 5, 1), ("B4", 6, 1.5), ("G4", 7.5, 0.5)]
    for phrase, offset in ((motif, 0), (answer, 8)):
        for p, at, beats in phrase:
            start = (offset + at) * beat * 2  # the phrases count in half bars
            t.note(start, beats * beat * 2 * 0.8, p, "pulse", 0.07, (0.005, 0.1, 0.6, 0.08), vibrato=0.004)
            t.note(start, beats * beat * 2 * 0.8, p, "triangle", 0.08, (0.005, 0.1, 0.6, 0.08))
    pattern = {"kick": "x...x...x...x..o", "snare": "....x.......x...", "hat": "o.x.o.x.o.x.o.xx"}
    drums(t, pattern, beat / 4, [b * bar for b in range(bars)], rng, {"kick": 0.6, "snare": 0.3, "hat": 0.10})
    t.fold(int(round(length * t.rate)))
    return t


JINGLES = {"win": jingle_win, "lose": jingle_lose, "coin": jingle_coin, "unlock": jingle_unlock,
           "fall": jingle_fall}
LOOPS = {"music-menu": loop_menu, "music-play": loop_play}
OGG_QUALITY = {"jingle": "2", "loop": "1"}


def write_wav(path, samples, rate):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))


def to_pcm(data):
    return [max(-32767, min(32767, int(round(v * 32767)))) for v in data]


def write_ogg(path, data, rate, quality):
    encoder = shutil.which("oggenc")
    if not encoder:
        sys.exit("make_sounds: oggenc is missing (Debian's vorbis-tools; scripts/setup installs it)")
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        write_wav(wav, to_pcm(data), rate)
        # A fixed serial number and no comments beyond the encoder's own: the same bytes every run.
        subprocess.run([encoder, "--quiet", "--serial", "1", "-q", quality, "-o", path, wav], check=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "sounds")
    os.makedirs(folder, exist_ok=True)
    for name, params in {**CLICKS, **EFFECTS}.items():
        samples = render(**params)
        path = os.path.normpath(os.path.join(folder, name))
        write_wav(path, samples, RATE)
        print("%s: %d samples, %.0f ms" % (path, len(samples), 1000 * len(samples) / RATE))
    for kind, table in (("jingle", JINGLES), ("loop", LOOPS)):
        for name, make in table.items():
            track = make()
            if kind == "jingle":
                data = fade_edges(normalise_peak(track.data, JINGLE_PEAK), track.rate)
            else:
                data = normalise_rms(track.data, LOOP_RMS)
            path = os.path.normpath(os.path.join(folder, name + ".ogg"))
            write_ogg(path, data, track.rate, OGG_QUALITY[kind])
            print("%s: %.2f s, %d bytes" % (path, len(data) / track.rate, os.path.getsize(path)))


if __name__ == "__main__":
    main()

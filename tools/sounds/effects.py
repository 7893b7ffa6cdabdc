#!/usr/bin/env python3
"""Designs the game's short effects and writes them as 16-bit mono WAV files.

Each effect is built from a few parts: struck partials that die away each at its own rate,
short filtered noise for the attack or the rattle, and pitch glides. Standard library only;
tools/make-sounds.sh encodes the WAV files to OGG.

    python3 tools/sounds/effects.py OUT_DIR
"""

import math
import random
import struct
import sys
import wave
from pathlib import Path

RATE = 44100


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix(into, part, at=0.0, gain=1.0):
    """Adds `part` into `into` from `at` seconds on, growing `into` as needed."""
    start = int(at * RATE)
    end = start + len(part)
    if end > len(into):
        into.extend([0.0] * (end - len(into)))
    for i, v in enumerate(part):
        into[start + i] += v * gain
    return into


def fade_out(xs, seconds):
    n = min(len(xs), int(seconds * RATE))
    for i in range(n):
        xs[len(xs) - n + i] *= math.cos(0.5 * math.pi * i / n)
    return xs


def partials(seconds, parts, attack=0.002, detune=0.0):
    """Struck partials: (hertz, amplitude, decay seconds) each, with a short linear attack.
    `detune` adds a twin of each partial that far apart (in hertz) so that the pair beats."""
    n = int(seconds * RATE)
    out = [0.0] * n
    for hz, amp, decay in parts:
        twins = [(hz, 1.0)] if detune == 0 else [(hz, 0.6), (hz + detune, 0.4)]
        for f, share in twins:
            if f >= RATE / 2 * 0.9:
                continue
            w = 2 * math.pi * f / RATE
            k = math.exp(-1.0 / (decay * RATE))
            e = amp * share
            phase = random.random() * 2 * math.pi
            for i in range(n):
                a = min(1.0, i / (attack * RATE)) if attack > 0 else 1.0
                out[i] += math.sin(w * i + phase) * e * a
                e *= k
    return fade_out(out, 0.006)


def glide(seconds, f_from, f_to, decay, harmonics=((1, 1.0),), attack=0.002):
    """A tone whose pitch slides exponentially from f_from to f_to over its length."""
    n = int(seconds * RATE)
    out = [0.0] * n
    phase = 0.0
    k = math.exp(-1.0 / (decay * RATE))
    e = 1.0
    for i in range(n):
        f = f_from * (f_to / f_from) ** (i / n)
        phase += 2 * math.pi * f / RATE
        a = min(1.0, i / (attack * RATE))
        out[i] = sum(amp * math.sin(h * phase) for h, amp in harmonics) * e * a
        e *= k
    return fade_out(out, 0.006)


class Biquad:
    """A second-order filter after the well-known audio cookbook formulas."""

    def __init__(self, kind, hz, q=0.707):
        w = 2 * math.pi * hz / RATE
        alpha = math.sin(w) / (2 * q)
        c = math.cos(w)
        if kind == "low":
            b = [(1 - c) / 2, 1 - c, (1 - c) / 2]
        elif kind == "high":
            b = [(1 + c) / 2, -(1 + c), (1 + c) / 2]
        else:  # band, 0 dB peak
            b = [alpha, 0.0, -alpha]
        a = [1 + alpha, -2 * c, 1 - alpha]
        self.b = [x / a[0] for x in b]
        self.a = [x / a[0] for x in a]

    def run(self, xs):
        b0, b1, b2 = self.b
        _, a1, a2 = self.a
        x1 = x2 = y1 = y2 = 0.0
        out = []
        for x in xs:
            y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
            x2, x1, y2, y1 = x1, x, y1, y
            out.append(y)
        return out


def noise(seconds, decay, filters=(), attack=0.0005):
    """A burst of white noise with an exponential tail, through the given filters."""
    n = int(seconds * RATE)
    k = math.exp(-1.0 / (decay * RATE))
    e = 1.0
    xs = []
    for i in range(n):
        a = min(1.0, i / (attack * RATE)) if attack > 0 else 1.0
        xs.append(random.uniform(-1, 1) * e * a)
        e *= k
    for f in filters:
        xs = f.run(xs)
    return fade_out(xs, 0.003)


def normalise(xs, peak):
    top = max(abs(v) for v in xs) or 1.0
    return [v * peak / top for v in xs]


# ---- the effects ------------------------------------------------------------------------


def coin():
    """Two small coins touching: bright inharmonic partials, each strike with a noise tick."""

    def strike(f0, length, ring):
        ratios = [(1.0, 1.0), (1.47, 0.7), (2.09, 0.5), (2.56, 0.35), (3.31, 0.2)]
        tone = partials(
            length, [(f0 * r, a, ring / (1 + 0.8 * i)) for i, (r, a) in enumerate(ratios)],
            attack=0.0008, detune=7)
        tick = noise(0.012, 0.003, [Biquad("high", 4000)])
        return mix(tone, tick, 0, 0.8)

    out = silence(0.42)
    mix(out, strike(2350, 0.12, 0.05), 0.0, 0.6)
    mix(out, strike(3120, 0.34, 0.14), 0.065, 1.0)
    return fade_out(normalise(out, 0.7), 0.03)


def tame():
    """A soft pop (a quick falling pitch over a puff of low noise), then a small happy
    two-note chime."""
    out = silence(0.5)
    pop = glide(0.09, 820, 230, 0.035, harmonics=((1, 1.0), (2, 0.25)), attack=0.001)
    puff = noise(0.05, 0.012, [Biquad("low", 1400), Biquad("high", 150)])
    mix(out, pop, 0.0, 1.0)
    mix(out, puff, 0.0, 0.9)
    for at, hz in ((0.07, 1046.5), (0.15, 1568.0)):
        chime = partials(0.3, [(hz, 1.0, 0.12), (hz * 2, 0.3, 0.06), (hz * 3, 0.12, 0.04)],
                         attack=0.004)
        mix(out, chime, at, 0.32)
    return fade_out(normalise(out, 0.6), 0.05)


def purchase():
    """A cash register: the key and the drawer clack, the bell rings, a few coins rattle."""
    out = silence(1.1)
    # Key and drawer: band-passed clacks over a low thump.
    for at, hz, g in ((0.0, 1800, 0.8), (0.055, 1200, 1.0)):
        mix(out, noise(0.04, 0.008, [Biquad("band", hz, 1.2)]), at, g * 1.6)
        mix(out, glide(0.07, 160, 90, 0.025), at, g * 0.5)
    # The bell: a small bell's partials, each a beating pair, long and bright.
    bell = partials(1.0, [(1320, 1.0, 0.45), (2640, 0.55, 0.3), (3180, 0.4, 0.25),
                          (4050, 0.3, 0.18), (5380, 0.18, 0.12), (660, 0.25, 0.5)],
                    attack=0.001, detune=3.5)
    mix(out, bell, 0.085, 0.9)
    mix(out, noise(0.01, 0.002, [Biquad("high", 3000)]), 0.085, 0.5)
    # Coins settling in the drawer.
    rng = random.Random(7)
    for _ in range(5):
        at = 0.16 + rng.random() * 0.3
        f0 = 2800 + rng.random() * 1400
        mix(out, partials(0.08, [(f0, 1.0, 0.02), (f0 * 1.5, 0.5, 0.012)], attack=0.0005),
            at, 0.12)
    return fade_out(normalise(out, 0.7), 0.1)


def click():
    """A button press with body: a bright tick, a short falling knock and a low thud."""
    out = silence(0.08)
    mix(out, noise(0.01, 0.0015, [Biquad("high", 2500)]), 0.0, 0.7)
    mix(out, glide(0.05, 1300, 650, 0.012, harmonics=((1, 1.0), (2.3, 0.3))), 0.0, 0.8)
    mix(out, glide(0.06, 210, 150, 0.018), 0.0, 0.6)
    return fade_out(normalise(out, 0.55), 0.01)


EFFECTS = {
    "Coin": coin,
    "Tame": tame,
    "Purchase": purchase,
    "Button - Click": click,
}


def write(path, xs):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(
            struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767)) for v in xs))


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    out.mkdir(parents=True, exist_ok=True)
    for name, make in EFFECTS.items():
        random.seed(name)  # the same file every run
        write(out / f"{name}.wav", make())
        print(f"{name}.wav")


if __name__ == "__main__":
    main()

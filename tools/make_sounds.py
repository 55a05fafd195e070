"""Synthesises the sound effects assets/sounds/kick.wav, post.wav and whistle.wav.

Mono, 44.1 kHz, 16-bit; each is peak-normalised to its own level so that the three sit
together at one volume setting (the whistle is piercing, so it peaks lower).
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 44100
SEED = 7331


class Biquad:
    """RBJ band-pass (constant peak gain) and low-pass sections."""

    def __init__(self, kind, freq, q):
        w = 2.0 * math.pi * freq / RATE
        alpha = math.sin(w) / (2.0 * q)
        cw = math.cos(w)
        if kind == "band":
            b = (alpha, 0.0, -alpha)
        else:
            b = ((1.0 - cw) / 2.0, 1.0 - cw, (1.0 - cw) / 2.0)
        a0 = 1.0 + alpha
        self.b = [x / a0 for x in b]
        self.a = [-2.0 * cw / a0, (1.0 - alpha) / a0]
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def __call__(self, x):
        y = self.b[0] * x + self.b[1] * self.x1 + self.b[2] * self.x2 - self.a[0] * self.y1 - self.a[1] * self.y2
        self.x2, self.x1, self.y2, self.y1 = self.x1, x, self.y1, y
        return y


def seconds(n):
    return int(round(n * RATE))


def fade(samples, fade_in, fade_out):
    """Short raised-cosine ramps so no sound starts or stops with a click."""
    n_in, n_out = seconds(fade_in), seconds(fade_out)
    for i in range(min(n_in, len(samples))):
        samples[i] *= 0.5 - 0.5 * math.cos(math.pi * i / n_in)
    for i in range(min(n_out, len(samples))):
        samples[-1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / n_out)
    return samples


def write_wav(path, samples, peak_db):
    peak = max(abs(s) for s in samples) or 1.0
    gain = 10.0 ** (peak_db / 20.0) / peak
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, round(s * gain * 32767.0)))) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def kick(rng):
    """A boot on a ball: a falling low thump under a short leathery slap."""
    n = seconds(0.26)
    slap_filter = Biquad("band", 1500.0, 1.2)
    slap_soften = Biquad("low", 3500.0, 0.7)
    body_filter = Biquad("low", 700.0, 0.7)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        freq = 62.0 + 120.0 * math.exp(-t / 0.03)
        phase += 2.0 * math.pi * freq / RATE
        thump = math.sin(phase) * math.exp(-t / 0.075)
        noise = rng.uniform(-1.0, 1.0)
        slap = slap_soften(slap_filter(noise)) * math.exp(-t / 0.010) * 2.4
        knock = body_filter(noise) * math.exp(-t / 0.02) * 0.9
        out.append(thump + slap + knock)
    return fade(out, 0.0008, 0.03)


def post(rng):
    """The ball striking a metal post: a clank, then inharmonic partials of a struck tube."""
    n = seconds(1.1)
    base = 612.0
    # (ratio, level, decay s, detune Hz): close pairs beat like a real tube's split modes.
    partials = [(1.00, 1.0, 0.45, 1.3), (2.32, 0.55, 0.30, 2.1), (3.87, 0.40, 0.22, 3.0),
                (5.41, 0.22, 0.14, 4.2), (7.13, 0.12, 0.09, 5.5)]
    clank_filter = Biquad("band", 3200.0, 2.0)
    phases = [rng.uniform(0.0, 2.0 * math.pi) for _ in partials]
    out = []
    for i in range(n):
        t = i / RATE
        s = 0.0
        for (ratio, level, decay, detune), ph in zip(partials, phases):
            f = base * ratio
            env = level * math.exp(-t / decay)
            s += env * (math.sin(2.0 * math.pi * f * t + ph) + 0.6 * math.sin(2.0 * math.pi * (f + detune) * t))
        s += clank_filter(rng.uniform(-1.0, 1.0)) * math.exp(-t / 0.008) * 4.0
        out.append(s)
    return fade(out, 0.0005, 0.25)


def whistle(rng):
    """A pea whistle: a bright tone whose pitch and level flutter as the pea spins."""
    n = seconds(0.72)
    breath_filter = Biquad("band", 3050.0, 5.0)
    breath_narrow = Biquad("band", 3050.0, 5.0)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        flutter = math.sin(2.0 * math.pi * 27.0 * t)
        freq = 3000.0 + 90.0 * flutter + 40.0 * math.sin(2.0 * math.pi * 3.1 * t)
        phase += 2.0 * math.pi * freq / RATE
        tone = math.sin(phase) + 0.18 * math.sin(2.0 * phase) + 0.05 * math.sin(3.0 * phase)
        tremolo = 0.62 + 0.38 * flutter
        attack = min(1.0, t / 0.025)
        breath = breath_narrow(breath_filter(rng.uniform(-1.0, 1.0))) * 1.6
        out.append(attack * (tone * tremolo + breath))
    return fade(out, 0.002, 0.09)


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    rng = random.Random(SEED)
    for name, make, peak_db in (("kick", kick, -1.0), ("post", post, -2.0), ("whistle", whistle, -4.0)):
        write_wav(os.path.join(out_dir, name + ".wav"), make(rng), peak_db)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "assets/sounds")

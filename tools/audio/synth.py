"""A small synthesiser over plain Python lists of float samples (mono, -1..1).

Everything here is deterministic: noise comes from seeded generators, so the same sources give the
same sounds on every machine. Loops are built so that their last sample runs on into their first:
notes and events that overhang the end of a loop are folded back onto its start, and noise beds are
cross-faded over the seam.
"""

import math
import random
import struct
import wave

TABLE_SIZE = 4096
_MASK = TABLE_SIZE - 1
_tables = {}


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def table(harmonics):
    """One period of a waveform made of (harmonic number, amplitude) pairs, peak-normalised."""
    key = tuple(harmonics)
    if key not in _tables:
        two_pi = 2.0 * math.pi / TABLE_SIZE
        t = [sum(a * math.sin(h * i * two_pi) for h, a in harmonics) for i in range(TABLE_SIZE)]
        peak = max(abs(v) for v in t) or 1.0
        _tables[key] = [v / peak for v in t]
    return _tables[key]


def osc(freq, n, sr, harmonics=((1, 1.0),), phase=0.0):
    """n samples of a wavetable oscillator at a fixed frequency."""
    tab = table(harmonics)
    step = freq * TABLE_SIZE / sr
    start = phase * TABLE_SIZE
    return [tab[int(start + i * step) & _MASK] for i in range(n)]


def sweep(f0, f1, n, sr, harmonics=((1, 1.0),), curve=1.0):
    """n samples whose frequency glides from f0 to f1 (curve > 1 bends the glide late)."""
    tab = table(harmonics)
    out = [0.0] * n
    ph = 0.0
    k = TABLE_SIZE / sr
    inv = 1.0 / max(1, n - 1)
    for i in range(n):
        f = f0 + (f1 - f0) * (i * inv) ** curve
        ph += f * k
        out[i] = tab[int(ph) & _MASK]
    return out


def env_adsr(n, sr, attack, decay, sustain, release):
    """Attack-decay-sustain-release envelope over n samples; the release ends the sound."""
    a = max(1, int(attack * sr))
    d = max(1, int(decay * sr))
    r = max(1, int(release * sr))
    s = max(0, n - a - d - r)
    e = [i / a for i in range(a)]
    e += [1.0 - (1.0 - sustain) * i / d for i in range(d)]
    e += [sustain] * s
    e += [sustain * (1.0 - i / r) for i in range(r)]
    return e[:n] + [0.0] * max(0, n - len(e))


def env_pluck(n, sr, attack, tau):
    """Fast attack and exponential decay with time constant tau, faded to zero at the end."""
    a = max(1, int(attack * sr))
    k = math.exp(-1.0 / (tau * sr))
    e = [i / a for i in range(a)]
    v = 1.0
    for _ in range(n - a):
        e.append(v)
        v *= k
    tail = min(n, int(0.01 * sr))
    for i in range(tail):
        e[n - 1 - i] *= i / tail
    return e[:n]


def mul(sig, env, gain=1.0):
    return [s * e * gain for s, e in zip(sig, env)]


def add_into(buf, sig, start, gain=1.0, wrap=False):
    """Adds sig into buf at start; with wrap, what overhangs either end comes in at the other."""
    n = len(buf)
    if not wrap:
        if start < 0:
            sig = sig[-start:]
            start = 0
        end = min(n, start + len(sig))
        if end > start:
            buf[start:end] = [a + b * gain for a, b in zip(buf[start:end], sig)]
        return
    pos = 0
    start %= n
    while pos < len(sig):
        chunk = sig[pos:pos + n - start]
        end = start + len(chunk)
        buf[start:end] = [a + b * gain for a, b in zip(buf[start:end], chunk)]
        pos += len(chunk)
        start = 0


def noise(n, seed):
    rnd = random.Random(seed)
    r = rnd.random
    return [2.0 * r() - 1.0 for _ in range(n)]


def lowpass(sig, sr, cutoff):
    """One-pole low-pass filter."""
    a = 1.0 - math.exp(-2.0 * math.pi * cutoff / sr)
    out = [0.0] * len(sig)
    y = 0.0
    for i, x in enumerate(sig):
        y += a * (x - y)
        out[i] = y
    return out


def highpass(sig, sr, cutoff):
    low = lowpass(sig, sr, cutoff)
    return [x - y for x, y in zip(sig, low)]


def bandpass(sig, sr, centre, q, centre_at=None, block=64):
    """State-variable band-pass; centre_at(i) may move the centre frequency over time."""
    out = [0.0] * len(sig)
    low = band = 0.0
    damp = 1.0 / q
    f = 2.0 * math.sin(math.pi * centre / sr)
    for i, x in enumerate(sig):
        if centre_at is not None and i % block == 0:
            f = 2.0 * math.sin(math.pi * min(centre_at(i), sr / 6.0) / sr)
        high = x - low - damp * band
        band += f * high
        low += f * band
        out[i] = band
    return out


def brown(n, seed, sr, cutoff=400.0):
    return lowpass(noise(n, seed), sr, cutoff)


def loop_crossfade(sig, length, fade):
    """Makes a seamless loop of `length` samples from a signal of length + fade samples: the
    overhang is faded into the start with equal-power curves."""
    assert len(sig) >= length + fade
    out = sig[:length]
    for i in range(fade):
        t = i / fade
        out[i] = sig[i] * math.sin(0.5 * math.pi * t) + sig[length + i] * math.cos(0.5 * math.pi * t)
    return out


def fade_edges(sig, sr, fade_in, fade_out):
    n = len(sig)
    a = min(n, int(fade_in * sr))
    b = min(n, int(fade_out * sr))
    out = list(sig)
    for i in range(a):
        out[i] *= i / a
    for i in range(b):
        out[n - 1 - i] *= i / b
    return out


def normalise(sig, peak=0.89):
    m = max((abs(v) for v in sig), default=0.0)
    if m <= 0.0:
        return list(sig)
    g = peak / m
    return [v * g for v in sig]


def write_wav(path, sig, sr):
    """16-bit mono PCM WAV."""
    clip = 32767
    data = struct.pack("<%dh" % len(sig),
                       *(max(-clip, min(clip, int(round(v * clip)))) for v in sig))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(sr)
        w.writeframes(data)


def read_wav(path):
    """Reads a 16-bit mono or stereo WAV as mono floats; returns (samples, rate)."""
    with wave.open(path, "rb") as w:
        ch, width, sr, n = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        raw = w.readframes(n)
    if width != 2:
        raise ValueError("%s: only 16-bit WAV is read" % path)
    vals = struct.unpack("<%dh" % (len(raw) // 2), raw)
    if ch == 1:
        return [v / 32768.0 for v in vals], sr
    return [sum(vals[i:i + ch]) / (32768.0 * ch) for i in range(0, len(vals), ch)], sr

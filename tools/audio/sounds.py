"""The game's effect sounds and background ambiences, as sample lists.

Each function takes the sample rate and returns (samples, seconds). Ambiences are seamless loops:
events that overhang the loop's end are folded onto its start and noise beds are cross-faded
over the seam.
"""

import math
import random

import music
import synth


# --- effects ---------------------------------------------------------------------------------

def click(sr):
    n = int(0.07 * sr)
    tock = synth.mul(synth.sweep(1900, 850, n, sr, harmonics=((1, 1.0), (2, 0.2))),
                     synth.env_pluck(n, sr, 0.0008, 0.011))
    tick = synth.mul(synth.highpass(synth.noise(int(0.006 * sr), 101), sr, 3000),
                     synth.env_pluck(int(0.006 * sr), sr, 0.0003, 0.0015))
    buf = [0.0] * n
    synth.add_into(buf, tock, 0, 0.8)
    synth.add_into(buf, tick, 0, 0.35)
    return buf


def _sparkle(sr, notes, spacing, gain, start, buf):
    r = music.Renderer(sr)
    for i, note in enumerate(notes):
        sig = r.note("bell", note, 0.25)
        synth.add_into(buf, sig, int((start + i * spacing) * sr), gain * (1.0 - 0.06 * i))


def _swoosh(sr, seconds, f0, f1, seed, q=1.4):
    n = int(seconds * sr)
    nz = synth.noise(n, seed)
    bp = synth.bandpass(nz, sr, f0, q, centre_at=lambda i: f0 * (f1 / f0) ** (i / n))
    env = [math.sin(math.pi * (i / n)) ** 1.5 for i in range(n)]
    return synth.mul(bp, env)


def shuffle(sr):
    buf = [0.0] * int(1.0 * sr)
    synth.add_into(buf, _swoosh(sr, 0.45, 350, 3200, 102), 0, 1.0)
    _sparkle(sr, [84, 88, 91, 96, 100, 103], 0.055, 0.32, 0.18, buf)
    return buf


def camera_shutter(sr):
    buf = [0.0] * int(0.34 * sr)
    for start, centre, seed, thunk_hz, gain in ((0.0, 2200, 103, 170, 1.0), (0.085, 3400, 104, 240, 0.8)):
        n = int(0.05 * sr)
        burst = synth.mul(synth.bandpass(synth.noise(n, seed), sr, centre, 1.2),
                          synth.env_pluck(n, sr, 0.0005, 0.008))
        thunk = synth.mul(synth.osc(thunk_hz, n, sr), synth.env_pluck(n, sr, 0.0005, 0.012))
        synth.add_into(buf, burst, int(start * sr), gain)
        synth.add_into(buf, thunk, int(start * sr), 0.5 * gain)
    # the soft whirr of the film advance
    n = int(0.16 * sr)
    whirr = synth.mul(synth.bandpass(synth.noise(n, 105), sr, 900, 4.0),
                      synth.env_adsr(n, sr, 0.03, 0.03, 0.6, 0.08))
    synth.add_into(buf, whirr, int(0.14 * sr), 0.25)
    return buf


def swipe(sr):
    buf = [0.0] * int(0.32 * sr)
    synth.add_into(buf, _swoosh(sr, 0.28, 2600, 650, 106, q=1.1), 0, 1.0)
    return buf


def clothes_on(sr):
    buf = [0.0] * int(0.7 * sr)
    synth.add_into(buf, _swoosh(sr, 0.16, 900, 2400, 107, q=1.6), 0, 0.8)
    synth.add_into(buf, _swoosh(sr, 0.12, 1500, 3000, 108, q=1.6), int(0.05 * sr), 0.45)
    _sparkle(sr, [91, 98], 0.07, 0.28, 0.12, buf)
    return buf


def loading(sr):
    """A gentle two-second twinkle that loops while something loads."""
    bpm = 120
    notes = []
    arp = [84, 88, 91, 95, 91, 88, 86, 91]
    for i, n in enumerate(arp):
        notes.append((0.5 * i, 0.5, "box", n, 0.3 if i % 2 == 0 else 0.22))
    notes.append((0, 4.0, "pad", 72, 0.08))
    notes.append((0, 4.0, "pad", 79, 0.06))
    return music.render(notes, [], 4, bpm, sr, {})


# --- ambiences -------------------------------------------------------------------------------

AMBIENCE_SECONDS = 20.0
SEAM = 1.0


def _bed(sr, make):
    """A noise bed of the ambience's length plus the seam, cross-faded into a loop."""
    length = int(AMBIENCE_SECONDS * sr)
    fade = int(SEAM * sr)
    return synth.loop_crossfade(make(length + fade), length, fade)


def _periodic(length, cycles, phase=0.0):
    """A slow 0..1 wave with a whole number of cycles over the loop."""
    return lambda i: 0.5 - 0.5 * math.cos(2 * math.pi * (cycles * i / length + phase))


def park(sr):
    """Birds singing in the trees of a park, over a soft breeze in the leaves."""
    rnd = random.Random(201)
    length = int(AMBIENCE_SECONDS * sr)
    lfo = _periodic(length, 2)
    buf = _bed(sr, lambda n: [v * (0.5 + 0.5 * lfo(i)) for i, v in
                              enumerate(synth.brown(n, 202, sr, 500.0))])
    buf = [v * 0.6 for v in buf]
    harm = ((1, 1.0), (2, 0.12))
    t = 0.3
    while t < AMBIENCE_SECONDS:
        species = rnd.randrange(3)
        g = rnd.uniform(0.12, 0.3)
        pos = t
        if species == 0:  # rising whistles
            for _ in range(rnd.randint(2, 4)):
                d = rnd.uniform(0.06, 0.11)
                n = int(d * sr)
                f0 = rnd.uniform(2400, 3000)
                sig = synth.mul(synth.sweep(f0, f0 * 1.35, n, sr, harm, curve=0.7),
                                synth.env_adsr(n, sr, 0.01, 0.02, 0.7, 0.02))
                synth.add_into(buf, sig, int(pos * sr), g, wrap=True)
                pos += d + rnd.uniform(0.04, 0.09)
        elif species == 1:  # a falling trill
            f = rnd.uniform(4600, 5400)
            for _ in range(rnd.randint(6, 10)):
                n = int(0.035 * sr)
                sig = synth.mul(synth.sweep(f, f * 0.82, n, sr, harm), synth.env_adsr(n, sr, 0.004, 0.01, 0.6, 0.01))
                synth.add_into(buf, sig, int(pos * sr), g * 0.8, wrap=True)
                pos += 0.05
                f *= 0.95
        else:  # a two-note call
            for f0, f1, d in ((1900, 2100, 0.16), (2700, 2500, 0.22)):
                n = int(d * sr)
                sig = synth.mul(synth.sweep(f0, f1, n, sr, harm), synth.env_adsr(n, sr, 0.02, 0.04, 0.7, 0.05))
                synth.add_into(buf, sig, int(pos * sr), g, wrap=True)
                pos += d + 0.05
        t += rnd.uniform(0.7, 2.0)
    return buf


def beach(sr):
    length = int(AMBIENCE_SECONDS * sr)
    waves = 4
    period = length / waves
    heights = [1.0, 0.8, 0.92, 0.75]

    def swell(i):
        k = int(i // period) % waves
        p = (i % period) / period
        shape = (p / 0.3) ** 2 if p < 0.3 else math.exp(-(p - 0.3) * 3.5)
        return 0.18 + 0.82 * heights[k] * shape

    def make(n):
        roar = synth.lowpass(synth.lowpass(synth.noise(n, 211), sr, 900.0), sr, 1400.0)
        foam = synth.highpass(synth.noise(n, 212), sr, 2500.0)
        return [1.6 * r * swell(i) + 0.12 * f * swell(i - 0.08 * period) for i, (r, f) in enumerate(zip(roar, foam))]

    buf = _bed(sr, make)
    # two distant gulls
    for start in (3.1, 13.4):
        pos = start
        for d in (0.22, 0.3):
            n = int(d * sr)
            sig = synth.mul(synth.sweep(1500, 950, n, sr, ((1, 1.0), (2, 0.4), (3, 0.2)), curve=0.6),
                            synth.env_adsr(n, sr, 0.02, 0.05, 0.6, 0.08))
            synth.add_into(buf, sig, int(pos * sr), 0.05, wrap=True)
            pos += d + 0.08
    return buf


def city(sr):
    rnd = random.Random(221)
    length = int(AMBIENCE_SECONDS * sr)
    lfo = _periodic(length, 3)

    def make(n):
        rumble = synth.brown(n, 222, sr, 160.0)
        hum = synth.bandpass(synth.noise(n, 223), sr, 450.0, 0.8)
        return [2.5 * r + 0.25 * h * (0.6 + 0.4 * lfo(i)) for i, (r, h) in enumerate(zip(rumble, hum))]

    buf = _bed(sr, make)
    # cars passing by
    for k in range(6):
        d = rnd.uniform(2.5, 4.0)
        n = int(d * sr)
        up = rnd.random() < 0.5
        f0, f1 = (500, 320) if up else (420, 280)
        pass_ = synth.bandpass(synth.noise(n, 230 + k), sr, f0, 1.2,
                               centre_at=lambda i, f0=f0, f1=f1, n=n: f0 + (f1 - f0) * i / n)
        env = [math.exp(-((i / n - 0.5) * 4.0) ** 2) for i in range(n)]
        synth.add_into(buf, synth.mul(pass_, env), int(rnd.uniform(0, AMBIENCE_SECONDS) * sr), 0.9, wrap=True)
    # a distant horn and a bicycle bell
    for start in (6.2,):
        for j, d in enumerate((0.18, 0.28)):
            n = int(d * sr)
            tone = [a + b for a, b in zip(synth.osc(440, n, sr, ((1, 1.0), (3, 0.3), (5, 0.1))),
                                          synth.osc(554, n, sr, ((1, 1.0), (3, 0.3), (5, 0.1))))]
            synth.add_into(buf, synth.mul(tone, synth.env_adsr(n, sr, 0.01, 0.02, 0.8, 0.03)),
                           int((start + j * 0.26) * sr), 0.035, wrap=True)
    for start in (14.0, 14.22):
        n = int(0.8 * sr)
        ring = [a + 0.6 * b for a, b in zip(synth.osc(2100, n, sr), synth.osc(2930, n, sr))]
        synth.add_into(buf, synth.mul(ring, synth.env_pluck(n, sr, 0.001, 0.18)), int(start * sr), 0.06, wrap=True)
    return buf


def ballroom(sr):
    """The waltz with a soft murmur of guests; reverb is added when the loop is encoded."""
    tune, _ = music.waltz(sr)
    tune = synth.normalise(tune, 0.7)
    length = len(tune)
    fade = int(SEAM * sr)
    murmur = synth.loop_crossfade(synth.bandpass(synth.noise(length + fade, 241), sr, 380.0, 0.7), length, fade)
    return [a + 0.12 * b for a, b in zip(tune, murmur)]


def bedroom(sr):
    """A cosy room: rain on the window and a clock ticking once a second."""
    rnd = random.Random(271)
    buf = _bed(sr, lambda n: synth.lowpass(synth.highpass(synth.noise(n, 272), sr, 1200.0), sr, 5000.0))
    buf = [v * 0.35 for v in buf]
    dn = int(0.012 * sr)
    drops = [synth.mul(synth.bandpass(synth.noise(dn, 273 + k), sr, 2200 + 700 * k, 3.0),
                       synth.env_pluck(dn, sr, 0.0005, 0.003)) for k in range(4)]
    t = 0.0
    while t < AMBIENCE_SECONDS:
        synth.add_into(buf, rnd.choice(drops), int(t * sr), rnd.uniform(0.1, 0.35), wrap=True)
        t += rnd.expovariate(14.0)
    tn = int(0.03 * sr)
    for k in range(int(AMBIENCE_SECONDS)):
        hz = 2600 if k % 2 == 0 else 1900
        tick = synth.mul(synth.osc(hz, tn, sr, ((1, 1.0), (3, 0.3))), synth.env_pluck(tn, sr, 0.0003, 0.004))
        synth.add_into(buf, tick, int((k + 0.25) * sr), 0.22, wrap=True)
    return buf


def winter(sr):
    rnd = random.Random(261)
    length = int(AMBIENCE_SECONDS * sr)
    lfo = _periodic(length, 2)
    gust = _periodic(length, 5, 0.3)

    def make(n):
        nz = synth.noise(n, 262)
        howl = synth.bandpass(nz, sr, 500.0, 3.0,
                              centre_at=lambda i: 420 + 380 * lfo(i) + 160 * gust(i))
        whistle = synth.bandpass(synth.noise(n, 263), sr, 1400.0, 9.0,
                                 centre_at=lambda i: 1200 + 500 * gust(i))
        rumble = synth.brown(n, 264, sr, 180.0)
        return [(0.5 + 0.5 * gust(i)) * (0.8 * h + 0.12 * w) + 1.2 * r
                for i, (h, w, r) in enumerate(zip(howl, whistle, rumble))]

    buf = _bed(sr, make)
    # a wind chime now and then
    r = music.Renderer(sr)
    for _ in range(7):
        note = rnd.choice((93, 96, 98, 100, 103))
        synth.add_into(buf, r.note("bell", note, 0.4), int(rnd.uniform(0, AMBIENCE_SECONDS) * sr), 0.05, wrap=True)
    return buf

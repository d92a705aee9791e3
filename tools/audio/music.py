"""The game's music: chord progressions, a melody writer and a few instruments.

A piece is a list of notes (start beat, length in beats, instrument, MIDI note, velocity) over a
loop of whole bars. Rendering folds every note that rings past the end of the loop back onto its
start, so the loop plays on seamlessly.
"""

import random

import synth

MAJOR = (0, 2, 4, 5, 7, 9, 11)

# name: (harmonics, envelope kind, envelope parameters, release tail in seconds, detune)
INSTRUMENTS = {
    "keys": (((1, 1.0), (2, 0.35), (3, 0.12), (4, 0.05)), "pluck", (0.004, 0.42), 1.2, 0.0),
    "bell": (((1, 1.0), (2, 0.18), (3, 0.28), (4, 0.06), (6, 0.05)), "pluck", (0.002, 0.55), 1.6, 0.0),
    "box": (((1, 1.0), (3, 0.22), (5, 0.08)), "pluck", (0.002, 0.25), 0.8, 0.0),
    "pad": (((1, 1.0), (2, 0.45), (3, 0.2), (4, 0.1)), "adsr", (0.35, 0.3, 0.75, 0.5), 0.5, 0.004),
    "strings": (((1, 1.0), (2, 0.5), (3, 0.33), (4, 0.22), (5, 0.15), (6, 0.1)), "adsr",
                (0.12, 0.2, 0.8, 0.35), 0.35, 0.003),
    "bass": (((1, 1.0), (2, 0.3), (3, 0.08)), "pluck", (0.004, 0.3), 0.6, 0.0),
    "pluck": (((1, 1.0), (2, 0.5), (3, 0.3), (4, 0.2), (5, 0.12)), "pluck", (0.002, 0.14), 0.4, 0.0),
    "lead": (((1, 1.0), (2, 0.2), (3, 0.3), (5, 0.12)), "adsr", (0.01, 0.12, 0.6, 0.12), 0.12, 0.002),
}


class Renderer:
    def __init__(self, sr):
        self.sr = sr
        self.cache = {}

    def note(self, inst, midi, seconds):
        key = (inst, midi, round(seconds, 4))
        if key in self.cache:
            return self.cache[key]
        harm, kind, par, tail, detune = INSTRUMENTS[inst]
        sr = self.sr
        f = synth.midi_hz(midi)
        if kind == "pluck":
            n = int((seconds + tail) * sr)
            env = synth.env_pluck(n, sr, par[0], par[1])
            # a plucked note is damped at its end so that repeated notes do not smear
            hold = int(seconds * sr)
            damp = int(0.08 * sr)
            for i in range(hold, n):
                k = max(0.0, 1.0 - (i - hold) / damp) if i < hold + damp else 0.0
                env[i] *= k
        else:
            a, d, s, r = par
            n = int((seconds + r) * sr)
            env = synth.env_adsr(n, sr, a, d, s, r)
        if detune:
            o1 = synth.osc(f * (1 + detune), n, sr, harm)
            o2 = synth.osc(f * (1 - detune), n, sr, harm, phase=0.25)
            sig = [(x + y) * 0.5 for x, y in zip(o1, o2)]
        else:
            sig = synth.osc(f, n, sr, harm)
        out = synth.mul(sig, env)
        self.cache[key] = out
        return out

    def drum(self, kind):
        if kind in self.cache:
            return self.cache[kind]
        sr = self.sr
        if kind == "kick":
            n = int(0.3 * sr)
            sig = synth.mul(synth.sweep(160, 45, n, sr, curve=0.35), synth.env_pluck(n, sr, 0.001, 0.09))
        elif kind == "snare":
            n = int(0.22 * sr)
            nz = synth.highpass(synth.noise(n, 11), sr, 1500)
            body = synth.osc(190, n, sr)
            sig = [0.7 * a + 0.3 * b for a, b in zip(nz, body)]
            sig = synth.mul(sig, synth.env_pluck(n, sr, 0.001, 0.05))
        elif kind == "hat":
            n = int(0.06 * sr)
            sig = synth.mul(synth.highpass(synth.noise(n, 12), sr, 7000), synth.env_pluck(n, sr, 0.0005, 0.012))
        elif kind == "shaker":
            n = int(0.09 * sr)
            sig = synth.mul(synth.highpass(synth.noise(n, 13), sr, 5000), synth.env_adsr(n, sr, 0.03, 0.02, 0.5, 0.04))
        else:
            raise ValueError(kind)
        self.cache[kind] = sig
        return sig


def render(notes, drums, beats, bpm, sr, gains):
    """Mixes the notes and drum hits of a loop of `beats` beats; returns the loop's samples."""
    spb = 60.0 / bpm
    length = int(round(beats * spb * sr))
    buf = [0.0] * length
    r = Renderer(sr)
    for start, dur, inst, midi, vel in notes:
        sig = r.note(inst, midi, dur * spb)
        synth.add_into(buf, sig, int(round(start * spb * sr)), vel * gains.get(inst, 1.0), wrap=True)
    for start, kind, vel in drums:
        synth.add_into(buf, r.drum(kind), int(round(start * spb * sr)), vel * gains.get(kind, 1.0), wrap=True)
    return buf


def triad(tonic, degree, octave_shift=0):
    """MIDI notes of the triad on a scale degree (0 = I) of the major key on `tonic`."""
    notes = []
    for step in (degree, degree + 2, degree + 4):
        octave, idx = divmod(step, 7)
        notes.append(tonic + 12 * (octave + octave_shift) + MAJOR[idx])
    return notes


def scale_note(tonic, step):
    octave, idx = divmod(step, 7)
    return tonic + 12 * octave + MAJOR[idx]


def melody(progression, beats_per_bar, tonic, seed, patterns, low=7, high=16):
    """A melody over the progression: notes are scale steps above `tonic`; strong beats and the
    last note of a bar land on a chord tone near the previous note (rarely the same one), the
    notes between walk by steps in one direction until they turn; every fourth bar ends its
    phrase on a long chord tone."""
    rnd = random.Random(seed)
    notes = []
    step = low + 2
    direction = 1
    for bar, degree in enumerate(progression):
        chord_steps = {(degree + k) % 7 for k in (0, 2, 4)}
        phrase_end = bar % 4 == 3
        pat = [beats_per_bar] if phrase_end and rnd.random() < 0.6 else rnd.choice(patterns)
        if phrase_end and len(pat) > 2:
            pat = pat[:1] + [beats_per_bar - pat[0]]
        t = 0.0
        for i, dur in enumerate(pat):
            strong = t == int(t) and int(t) % 2 == 0
            if strong or i == len(pat) - 1:
                near = [s for s in range(low, high + 1) if s % 7 in chord_steps and abs(s - step) <= 4]
                moving = [s for s in near if s != step] or near or [step]
                weights = [5 - abs(s - step) + (1 if (s - step) * direction > 0 else 0) for s in moving]
                new = rnd.choices(moving, weights)[0]
                if new != step:
                    direction = 1 if new > step else -1
                step = new
            else:
                if rnd.random() < 0.25:
                    direction = -direction
                step += direction * rnd.choice((1, 1, 2))
                if step < low or step > high:
                    direction = -direction
                    step = max(low, min(high, step))
            if dur > 0:
                notes.append((bar * beats_per_bar + t, dur, scale_note(tonic, step)))
            t += abs(dur)
    return notes


def home_music(sr):
    """Calm music for the character choice: pad, music box arpeggios, bell melody, soft bass."""
    bpm, bpb = 100, 4
    tonic = 65  # F
    prog = [0, 5, 3, 4, 0, 5, 3, 4, 3, 4, 2, 5, 1, 3, 4, 4]
    notes = []
    for bar, deg in enumerate(prog):
        b0 = bar * bpb
        for n in triad(tonic, deg, -1):
            notes.append((b0, 4.0, "pad", n, 0.16))
        notes.append((b0, 2.0, "bass", triad(tonic, deg, -2)[0], 0.5))
        notes.append((b0 + 2, 2.0, "bass", triad(tonic, deg, -2)[0] + (7 if bar % 2 else 0), 0.4))
        arp = triad(tonic, deg, 0)
        order = [0, 1, 2, 1, 0, 1, 2, 1] if bar % 2 == 0 else [0, 1, 2, 0 + 12, 2, 1, 2, 1]
        for i, k in enumerate(order):
            n = arp[k % 3] + (12 if k >= 3 else 0)
            notes.append((b0 + 0.5 * i, 0.5, "box", n, 0.2 if i % 2 == 0 else 0.14))
    pats = [[1, 1, 2], [2, 1, 1], [1.5, 0.5, 2], [1, 1, 1, 1], [3, 1], [2, 2], [1, -1, 1, 1]]
    for t, d, n in melody(prog, bpb, tonic, seed=7, patterns=pats):
        notes.append((t, d, "bell", n, 0.42))
    return render(notes, [], len(prog) * bpb, bpm, sr, {}), len(prog) * bpb * 60.0 / bpm


def play_music(sr):
    """Bouncy music for dressing up: bass line, off-beat plucks, lead melody and light drums."""
    bpm, bpb = 118, 4
    tonic = 60  # C
    prog = [0, 4, 5, 3, 0, 4, 3, 4, 5, 3, 0, 4, 5, 3, 1, 4]
    notes, drums = [], []
    for bar, deg in enumerate(prog):
        b0 = bar * bpb
        root = triad(tonic, deg, -2)[0]
        for i, off in enumerate((0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5)):
            n = root + (12 if i % 2 else 0)
            notes.append((b0 + off, 0.45, "bass", n, 0.42 if i % 2 == 0 else 0.3))
        for off in (0.5, 1.5, 2.5, 3.5):
            for n in triad(tonic, deg, -1):
                notes.append((b0 + off, 0.3, "pluck", n, 0.1))
        for off in (0, 2):
            drums.append((b0 + off, "kick", 0.55))
        for off in (1, 3):
            drums.append((b0 + off, "snare", 0.22))
        for i in range(8):
            drums.append((b0 + 0.5 * i, "hat", 0.12 if i % 2 else 0.07))
    pats = [[0.5, 0.5, 1, 1, 1], [1, 0.5, 0.5, 2], [1, 1, 1, 1], [1.5, 0.5, 1, 1], [0.5, 0.5, 0.5, 0.5, 2],
            [2, 1, 1]]
    for t, d, n in melody(prog, bpb, tonic, seed=21, patterns=pats, low=7, high=15):
        notes.append((t, d * 0.9, "lead", n, 0.2))
        notes.append((t, d, "bell", n + 12, 0.12))
    return render(notes, drums, len(prog) * bpb, bpm, sr, {}), len(prog) * bpb * 60.0 / bpm


def waltz(sr):
    """A ballroom waltz: bass on one, chords on two and three, a string melody doubled by bells."""
    bpm, bpb = 156, 3
    tonic = 67  # G
    prog = [0, 0, 4, 4, 4, 4, 0, 0, 3, 3, 0, 0, 1, 4, 0, 4, 5, 5, 1, 1, 4, 4, 0, 4]
    notes = []
    for bar, deg in enumerate(prog):
        b0 = bar * bpb
        notes.append((b0, 0.9, "bass", triad(tonic, deg, -2)[0], 0.5))
        for off in (1, 2):
            for n in triad(tonic, deg, -1):
                notes.append((b0 + off, 0.5, "pluck", n, 0.12))
    pats = [[1, 1, 1], [2, 1], [3], [1.5, 0.5, 1], [1, 2]]
    for t, d, n in melody(prog, bpb, tonic, seed=5, patterns=pats, low=5, high=13):
        notes.append((t, d, "strings", n, 0.22))
        notes.append((t, d, "bell", n + 12, 0.08))
    return render(notes, [], len(prog) * bpb, bpm, sr, {}), len(prog) * bpb * 60.0 / bpm

#!/usr/bin/env python3
"""Generates the game's sounds into a folder (Resources/Sounds of the built assets).

    gen_sounds.py --list                      names of every sound, one a line
    gen_sounds.py --check                     are the tools there? (exit 1 with a message if not)
    gen_sounds.py --out DIR [--format ogg|wav] NAME...   makes the named sounds
    gen_sounds.py --out DIR --all [-j N]      makes every sound, N at a time

Effects, music and ambiences come from the synthesiser in synth.py, music.py and sounds.py;
the characters' lines are spoken by festival with its HTS voice, then shifted in pitch and tempo
by sox so that each girl has her own voice. sox encodes everything (Ogg Vorbis, or WAV).
"""

import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import music  # noqa: E402
import sounds  # noqa: E402
import synth  # noqa: E402

FESTIVAL_VOICE = "cmu_us_slt_arctic_hts"
FESTIVAL_VOICE_PACKAGE = "festvox-us-slt-hts"
SPEECH_RATE = 32000
SPEECH_RMS_DB = -16.0
PEAK_CEILING_DB = -1.5
INTRO_PEAK_CEILING_DB = -3.0

# The characters' voices: pitch shift in cents, tempo factor, and a tone colour for sox.
VOICES = {
    "dinah": {"pitch": 430, "tempo": 1.0, "colour": ["bass", "-2", "treble", "+1"]},
    "aria": {"pitch": 500, "tempo": 1.06, "colour": ["treble", "+3"]},
    "philip": {"pitch": 200, "tempo": 0.95, "colour": ["bass", "+2", "treble", "-1"]},
    "character4": {"pitch": 620, "tempo": 1.1, "colour": ["equalizer", "2500", "1.2q", "+3"]},
}

# Spoken lines. Introductions play on the home carousel, settings lines in the settings dialog,
# voice lines on the play scene's sound board (all four lists have the same length, so one
# shared counter walks them all).
LINES = {
    "intro_dinah": ("dinah", "Hi! I'm Dinah. Let's find something pretty for me to wear!"),
    "intro_aria": ("aria", "Hello, I'm Aria! I love bright colours and sparkly shoes."),
    "intro_philip": ("philip", "Hey there, I'm Philip! Will you help me pick an outfit?"),
    "intro_character4": ("character4", "Hi, I'm Mila! Let's dress up and take a photo!"),
    "settings_dinah_1": ("dinah", "Can you hear me? Great!"),
    "settings_dinah_2": ("dinah", "That sounds just right."),
    "settings_aria_1": ("aria", "La la la! Is that too loud?"),
    "settings_aria_2": ("aria", "Perfect, I can hear everything."),
    "settings_philip_1": ("philip", "Testing, one, two, three!"),
    "settings_philip_2": ("philip", "Sounds good to me!"),
    "settings_character4_1": ("character4", "Hello? Is this thing on?"),
    "settings_character4_2": ("character4", "Yay, the sound works!"),
    "voice_dinah_1": ("dinah", "Oh, I love it!"),
    "voice_dinah_2": ("dinah", "That looks lovely on me!"),
    "voice_dinah_3": ("dinah", "What shall we try next?"),
    "voice_aria_1": ("aria", "Wow, so pretty!"),
    "voice_aria_2": ("aria", "This is my favourite!"),
    "voice_aria_3": ("aria", "Let's try another one!"),
    "voice_philip_1": ("philip", "Cool, I like that!"),
    "voice_philip_2": ("philip", "Very stylish!"),
    "voice_philip_3": ("philip", "Ooh, and what about shoes?"),
    "voice_character4_1": ("character4", "Beautiful!"),
    "voice_character4_2": ("character4", "I feel like a princess!"),
    "voice_character4_3": ("character4", "Great choice!"),
}

# Synthesised sounds: name -> (function, sample rate, loop, extra sox effects, Vorbis quality).
SYNTH = {
    "click": (sounds.click, 44100, False, [], 4),
    "shuffle": (sounds.shuffle, 44100, False, [], 4),
    "camera_shutter": (sounds.camera_shutter, 44100, False, [], 4),
    "swipe": (sounds.swipe, 44100, False, [], 4),
    "clothes_on": (sounds.clothes_on, 44100, False, [], 4),
    "loading": (sounds.loading, 32000, True, [], 3),
    "music_home": (lambda sr: music.home_music(sr)[0], 32000, True, [], 3),
    "music_play": (lambda sr: music.play_music(sr)[0], 32000, True, [], 3),
    "background1_beach": (sounds.beach, 32000, True, [], 2),
    "background2_city": (sounds.city, 32000, True, [], 2),
    "background3_ballroom": (sounds.ballroom, 32000, True, ["reverb", "45", "50", "70"], 2),
    "background4_bedroom": (sounds.bedroom, 32000, True, [], 2),
    "background5_winter": (sounds.winter, 32000, True, [], 2),
    "background6_park": (sounds.park, 32000, True, [], 2),
}

ALL = list(SYNTH) + list(LINES)


class ToolMissing(Exception):
    pass


def festival_voice_dirs():
    return [os.path.join(root, "us", FESTIVAL_VOICE)
            for root in ("/usr/share/festival/voices", "/usr/local/share/festival/voices")]


def check_tools(names):
    missing = []
    if not shutil.which("sox"):
        missing.append("sox (Debian package sox)")
    if any(n in LINES for n in names):
        if not shutil.which("text2wave"):
            missing.append("text2wave (Debian package festival)")
        elif not any(os.path.isdir(d) for d in festival_voice_dirs()):
            missing.append("the festival voice %s (Debian package %s)" % (FESTIVAL_VOICE, FESTIVAL_VOICE_PACKAGE))
    if missing:
        raise ToolMissing("cannot make the game's sounds, missing: " + "; ".join(missing)
                          + ". Run scripts/install-deps.sh, or configure with -DDRESSUP_CONTENT=OFF.")


def run(cmd):
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if p.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (cmd[0], p.returncode, p.stderr.strip()))
    return p


def encode(src, dst, fmt, quality, effects=(), loop_samples=None):
    """Encodes a WAV file. With loop_samples the source holds the loop twice and the second copy
    is kept, so that effects with a tail (reverb) ring on across the seam."""
    cmd = ["sox", "-R", "-V1", src]
    if fmt == "ogg":
        cmd += ["-C", str(quality)]
    cmd += [dst] + list(effects)
    if loop_samples:
        cmd += ["trim", "%ds" % loop_samples, "%ds" % loop_samples]
    run(cmd)


def make_synth(name, out_path, fmt, tmp):
    fn, sr, loop, effects, quality = SYNTH[name]
    sig = synth.normalise(fn(sr), 0.8)
    if not loop:
        # a moment of silence first keeps the encoder's pre-echo off the very first samples
        sig = [0.0] * int(0.003 * sr) + synth.fade_edges(sig, sr, 0.001, 0.005)
    wav = os.path.join(tmp, name + ".wav")
    if effects and loop:
        synth.write_wav(wav, sig + sig, sr)
        encode(wav, out_path, fmt, quality, effects + ["norm", "-1.5"], loop_samples=len(sig))
    else:
        synth.write_wav(wav, sig, sr)
        encode(wav, out_path, fmt, quality, effects)


def make_line(name, out_path, fmt, tmp):
    voice, text = LINES[name]
    v = VOICES[voice]
    txt = os.path.join(tmp, name + ".txt")
    with open(txt, "w", encoding="utf-8") as f:
        f.write(text + "\n")
    raw = os.path.join(tmp, name + "_raw.wav")
    run(["text2wave", "-eval", "(voice_%s)" % FESTIVAL_VOICE, "-o", raw, txt])
    effects = [
        # trim the silence at both ends
        "silence", "1", "0.02", "-48d", "reverse", "silence", "1", "0.02", "-48d", "reverse",
        "highpass", "90",
        "pitch", str(v["pitch"]), "tempo", "-s", str(v["tempo"]),
    ] + v["colour"] + [
        "compand", "0.01,0.2", "6:-70,-70,-45,-30,-25,-15,0,-8", "0", "-20", "0.01",
        "rate", str(SPEECH_RATE), "norm", "-3",
        "fade", "t", "0.01", "reverse", "fade", "t", "0.06", "reverse", "pad", "0.04", "0.1",
    ]
    shaped = os.path.join(tmp, name + "_shaped.wav")
    run(["sox", "-R", "-V1", raw, shaped] + effects)
    # the same loudness for every line, without letting a peak pass the ceiling
    rms, peak = loudness(shaped)
    # the home carousel plays the introductions at a volume of 1.2: leave them room for it
    ceiling = INTRO_PEAK_CEILING_DB if name.startswith("intro_") else PEAK_CEILING_DB
    gain = min(SPEECH_RMS_DB - rms, ceiling - peak)
    encode(shaped, out_path, fmt, 3, ["gain", "%.2f" % gain])


def loudness(path):
    """(RMS level, peak level) of a file in dB below full scale, as sox measures them."""
    err = run(["sox", "-V1", path, "-n", "stats"]).stderr
    values = {}
    for line in err.splitlines():
        for key in ("RMS lev dB", "Pk lev dB"):
            if line.startswith(key):
                values[key] = float(line.split()[len(key.split())])
    return values["RMS lev dB"], values["Pk lev dB"]


def make(name, out_dir, fmt):
    out_path = os.path.join(out_dir, "%s.%s" % (name, fmt))
    part = out_path + ".part." + fmt
    with tempfile.TemporaryDirectory(prefix="dressup-sound-") as tmp:
        try:
            if name in SYNTH:
                make_synth(name, part, fmt, tmp)
            else:
                make_line(name, part, fmt, tmp)
        except RuntimeError as e:
            raise RuntimeError("%s: %s" % (name, e)) from e
    os.replace(part, out_path)
    return out_path


def main(argv):
    ap = argparse.ArgumentParser(description="Makes the game's sounds.")
    ap.add_argument("--list", action="store_true", help="print the name of every sound")
    ap.add_argument("--check", action="store_true", help="check that the tools are installed")
    ap.add_argument("--out", help="folder to write the sounds into")
    ap.add_argument("--format", choices=("ogg", "wav"), default="ogg")
    ap.add_argument("--all", action="store_true", help="make every sound")
    ap.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("names", nargs="*")
    args = ap.parse_args(argv)

    if args.list:
        print("\n".join(ALL))
        return 0
    names = ALL if args.all else args.names
    unknown = [n for n in names if n not in SYNTH and n not in LINES]
    if unknown:
        print("gen_sounds: unknown sound(s): " + ", ".join(unknown), file=sys.stderr)
        return 2
    try:
        check_tools(names if not args.check else ALL)
    except ToolMissing as e:
        print("gen_sounds: error: %s" % e, file=sys.stderr)
        return 1
    if args.check:
        return 0
    if not args.out or not names:
        ap.error("--out and the sounds to make (or --all) are needed")
    os.makedirs(args.out, exist_ok=True)
    try:
        if len(names) == 1 or args.jobs <= 1:
            for n in names:
                make(n, args.out, args.format)
        else:
            with concurrent.futures.ProcessPoolExecutor(args.jobs) as pool:
                for f in [pool.submit(make, n, args.out, args.format) for n in names]:
                    f.result()
    except (RuntimeError, OSError, ValueError) as e:
        print("gen_sounds: error: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

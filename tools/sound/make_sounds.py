#!/usr/bin/python3
"""Synthesises the game's music and sound effects.

The theme is written in theme.txt (melody, bass and chords per bar). This script turns each
voice into notes and lets sox synthesise them (a plucked marimba-like melody, a soft bass, a
shaker on the off-beats, airy chords), mixes the voices with sox and encodes MP3 with lame.
The effects are single sox recipes. Every step is repeatable: sox runs with -R (fixed seeds,
no dither noise differences), lame writes no tags and no replay-gain data.

Usage: make_sounds.py OUT_SOUND_DIR
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
BPM = 120
HALF = 60.0 / BPM / 2          # one melody step: half a beat
RATE = "44100"
NOTES = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def freq(name):
    letter, octave = name[0], int(name[-1])
    semis = NOTES[letter] + (1 if "#" in name else 0) + (octave - 4) * 12
    return 440.0 * 2 ** (semis / 12)


def sox(*args):
    subprocess.run(["sox", "-R", "-D", "-V1", *args], check=True)


def read_theme():
    bars = []
    with open(os.path.join(HERE, "theme.txt")) as f:
        for raw in f:
            line = raw.split("#", 1)[0].strip()
            if line:
                mel, bass, chord = (p.split() for p in line.split("|"))
                assert len(mel) == 8, line
                bars.append((mel, bass[0], chord))
    return bars


def melody_notes(bars):
    """(start, length, frequency) of every melody note."""
    steps = [s for mel, _, _ in bars for s in mel]
    notes, i = [], 0
    while i < len(steps):
        s = steps[i]
        if s in (".", "-"):
            i += 1
            continue
        n = 1
        while i + n < len(steps) and steps[i + n] == "-":
            n += 1
        notes.append((i * HALF, n * HALF, freq(s)))
        i += n
    return notes


def render_voice(notes, tmp, name, synth):
    """Each note to its own file (silence padded in front), then mixed into one voice."""
    files = []
    for k, (start, length, f) in enumerate(notes):
        out = os.path.join(tmp, f"{name}{k:03d}.wav")
        sox("-n", "-r", RATE, "-c", "1", out, *synth(length, f), "pad", f"{start:.4f}")
        files.append(out)
    voice = os.path.join(tmp, f"{name}.wav")
    # mix in groups to keep the command lines short
    while len(files) > 1:
        merged = []
        for g in range(0, len(files), 24):
            part = files[g:g + 24]
            if len(part) == 1:
                merged.append(part[0])
                continue
            out = os.path.join(tmp, f"{name}_m{len(files)}_{g}.wav")
            sox("-m", *part, out)
            merged.append(out)
        files = merged
    os.replace(files[0], voice)
    return voice


def marimba(length, f):
    return ["synth", f"{length + 0.25:.4f}", "pluck", f"{f:.2f}", "synth", "sine", "amod", f"{f * 2:.2f}",
            "fade", "0.005", f"{length + 0.25:.4f}", "0.2", "gain", "-8"]


def bass(length, f):
    return ["synth", f"{length:.4f}", "triangle", f"{f:.2f}", "fade", "0.01", f"{length:.4f}", "0.12", "gain", "-7"]


def pad(length, f):
    return ["synth", f"{length:.4f}", "sine", f"{f:.2f}", "sine", f"{f * 1.005:.2f}", "fade", "0.3",
            f"{length:.4f}", "0.5", "gain", "-20"]


def shaker(length, f):
    return ["synth", "0.06", "pinknoise", "highpass", "5000", "fade", "0", "0.06", "0.05", "gain", "-12"]


def theme(out_mp3, tmp):
    bars = read_theme()
    bar_len = 8 * HALF
    total = len(bars) * bar_len
    mel = render_voice(melody_notes(bars), tmp, "mel", marimba)
    bass_notes = []
    for b, (_, root, _) in enumerate(bars):
        f = freq(root)
        for beat, mult in enumerate([1, 1.5, 1, 2]):
            bass_notes.append((b * bar_len + beat * 2 * HALF, 2 * HALF * 0.9, f * mult if mult != 1.5 else f * 1.4983))
    bas = render_voice(bass_notes, tmp, "bass", bass)
    chords = []
    for b, (_, _, chord) in enumerate(bars):
        for c in chord:
            chords.append((b * bar_len, bar_len, freq(c + "4")))
    pads = render_voice(chords, tmp, "pad", pad)
    shakes = [(k * HALF + HALF * 0.5 * 0, HALF, 0) for k in range(int(total / HALF)) if k % 2 == 1]
    shk = render_voice(shakes, tmp, "shk", shaker)
    mix = os.path.join(tmp, "theme.wav")
    sox("-m", mel, bas, pads, shk, "-c", "2", mix, "trim", "0", f"{total:.4f}", "reverb", "25", "50", "60",
        "trim", "0", f"{total:.4f}", "fade", "0.02", f"{total:.4f}", "0.05", "norm", "-2")
    mp3(mix, out_mp3)


def mp3(wav, out):
    subprocess.run(["lame", "--quiet", "--noreplaygain", "-b", "128", "-q", "2", wav, out], check=True)


EFFECTS = {
    # a springy "boing" for stomping a rabbit
    "jumponrabbit.mp3": ["synth", "0.32", "sine", "220-880", "synth", "sine", "fmod", "12", "fade", "0", "0.32", "0.2",
                         "gain", "-4"],
    # two bright chimes for a berry
    "berry_collect.mp3": None,
    # a falling whistle and a bump for the end of a run
    "fall.mp3": ["synth", "0.7", "square", "900-120", "lowpass", "2500", "fade", "0", "0.7", "0.25", "gain", "-10"],
    # a short wooden click for buttons
    "button_sound.mp3": ["synth", "0.07", "pluck", "1200", "fade", "0", "0.07", "0.05", "gain", "-3"],
}


def effects(out_dir, tmp):
    for name, recipe in EFFECTS.items():
        wav = os.path.join(tmp, name + ".wav")
        if name == "berry_collect.mp3":
            a, b = os.path.join(tmp, "b1.wav"), os.path.join(tmp, "b2.wav")
            sox("-n", "-r", RATE, "-c", "1", a, "synth", "0.12", "sine", "1568", "fade", "0", "0.12", "0.08", "gain", "-5")
            sox("-n", "-r", RATE, "-c", "1", b, "synth", "0.25", "sine", "2093", "fade", "0", "0.25", "0.2", "gain", "-5",
                "pad", "0.08")
            sox("-m", a, b, wav, "norm", "-3")
        else:
            sox("-n", "-r", RATE, "-c", "1", wav, *recipe, "norm", "-3")
        mp3(wav, os.path.join(out_dir, name))


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        effects(out_dir, tmp)
        theme(os.path.join(out_dir, "Jungle_theme.mp3"), tmp)


if __name__ == "__main__":
    main(sys.argv[1])

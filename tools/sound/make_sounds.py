#!/usr/bin/python3
"""Synthesises the game's music and sound effects.

The theme is written in theme.txt (melody, bass and chords per bar). This script turns each
voice into notes and lets sox synthesise them (a plucked marimba-like melody, a soft bass, a
shaker on the off-beats, airy chords), mixes the voices with sox and encodes MP3 with lame.
The effects are single sox recipes. Every step is repeatable: sox runs with -R (fixed seeds,
no dither noise differences), lame writes no ID3 tags and no replay-gain data.

The theme loops without a seam: the notes and the reverb that ring on past the last bar are
folded back onto the first bars, so the end flows into the start as the middle flows on, and
lame's info header gives the decoder the encoder's delay and padding, so the decoded file is
exactly the loop's length.

Levels are set as a mix: the theme's RMS level (sox stats) is THEME_RMS_DB, and every effect is
brought to EFFECTS_UNDER_MUSIC_DB under it, so that no effect stands out of the music (the
end of a run included) and the effects sit level with each other.

Mixing always adds at unity (sox -m would otherwise scale every input by 1/n, and a group of
one note would come out many times louder than the rest).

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
TAIL = 2.0                     # seconds that notes and reverb ring past the last bar
THEME_RMS_DB = -17.0
EFFECTS_UNDER_MUSIC_DB = 2.0
PEAK_LIMIT_DB = -1.0
FLOAT = ["-e", "floating-point", "-b", "32"]   # intermediate files: no clipping while mixing
NOTES = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def freq(name):
    letter, octave = name[0], int(name[-1])
    semis = NOTES[letter] + (1 if "#" in name else 0) + (octave - 4) * 12
    return 440.0 * 2 ** (semis / 12)


def sox(*args):
    subprocess.run(["sox", "-R", "-D", "-V1", *args], check=True)


def mix(inputs, out, *effects, volume=1.0):
    """Adds the inputs, each at `volume` (shorter ones padded with silence), into `out`."""
    args = []
    for f in inputs:
        args += ["-v", f"{volume}", f]
    sox("-m", *args, *FLOAT, out, *effects)


def stat(path, name):
    """A figure of sox's stats for the file, e.g. "RMS lev dB" (the first column: all channels)."""
    r = subprocess.run(["sox", "-R", "-D", path, "-n", "stats"], check=True, capture_output=True, text=True)
    for line in r.stderr.splitlines():
        if line.startswith(name):
            return float(line[len(name):].split()[0])
    raise SystemExit(f"sox stats gave no {name!r} for {path}")


def read_theme():
    """(melody steps, bass root, chord notes, bass style) per bar."""
    bars = []
    with open(os.path.join(HERE, "theme.txt")) as f:
        for raw in f:
            line = raw.split("#", 1)[0].strip()
            if line:
                parts = [p.split() for p in line.split("|")]
                mel, bass, chord = parts[:3]
                style = parts[3][0] if len(parts) > 3 else "pump"
                assert len(mel) == 8 and style in BASS_STYLES, line
                bars.append((mel, bass[0], chord, style))
    return bars


def melody_notes(bars):
    """(start, length, frequency) of every melody note."""
    steps = [s for mel, _, _, _ in bars for s in mel]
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
        sox("-n", "-r", RATE, "-c", "1", *FLOAT, out, *synth(length, f), "pad", f"{start:.4f}")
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
            mix(part, out)
            merged.append(out)
        files = merged
    os.replace(files[0], voice)
    return voice


# The voices' levels: the melody leads, the bass about 4 LU (EBU R128) under it, the chords
# about 6 under, the shaker a quiet tick.
def marimba(length, f):
    return ["synth", f"{length + 0.25:.4f}", "pluck", f"{f:.2f}", "synth", "sine", "amod", f"{f * 2:.2f}",
            "fade", "0.005", f"{length + 0.25:.4f}", "0.2", "gain", "-8"]


def bass(length, f):
    return ["synth", f"{length:.4f}", "triangle", f"{f:.2f}", "fade", "0.01", f"{length:.4f}", "0.12", "gain", "-18"]


def pad(length, f):
    return ["synth", f"{length:.4f}", "sine", f"{f:.2f}", "sine", f"{f * 1.005:.2f}", "fade", "0.3",
            f"{length:.4f}", "0.5", "gain", "-26"]


def shaker(length, f):
    return ["synth", "0.06", "pinknoise", "highpass", "5000", "fade", "0", "0.06", "0.05", "gain", "-2"]


# Bass notes of a bar: (beat, beats held, multiple of the root's frequency).
BASS_STYLES = {
    "pump": [(0, 0.9, 1), (1, 0.9, 1.4983), (2, 0.9, 1), (3, 0.9, 2)],
    "long": [(0, 1.9, 1), (2, 1.9, 1.4983)],
}


def theme(out_mp3, tmp):
    bars = read_theme()
    bar_len = 8 * HALF
    total = len(bars) * bar_len
    mel = render_voice(melody_notes(bars), tmp, "mel", marimba)
    bass_notes = []
    for b, (_, root, _, style) in enumerate(bars):
        f = freq(root)
        for beat, held, mult in BASS_STYLES[style]:
            bass_notes.append((b * bar_len + beat * 2 * HALF, held * 2 * HALF, f * mult))
    bas = render_voice(bass_notes, tmp, "bass", bass)
    chords = []
    for b, (_, _, chord, _) in enumerate(bars):
        for c in chord:
            chords.append((b * bar_len, bar_len, freq(c + "4")))
    pads = render_voice(chords, tmp, "pad", pad)
    shakes = [(k * HALF, HALF, 0) for k in range(int(total / HALF)) if k % 2 == 1]
    shk = render_voice(shakes, tmp, "shk", shaker)
    # The whole tune with room for what rings on, then that ringing folded onto the start.
    full = os.path.join(tmp, "full.wav")
    # Half volume each: sox's effects work in fixed point and would clip the sum and the reverb.
    mix([mel, bas, pads, shk], full, "channels", "2", "pad", "0", f"{TAIL}", "trim", "0", f"{total + TAIL:.4f}",
        "reverb", "25", "50", "60", "trim", "0", f"{total + TAIL:.4f}", volume=0.5)
    head, tail = os.path.join(tmp, "head.wav"), os.path.join(tmp, "tail.wav")
    sox(full, *FLOAT, head, "trim", "0", f"{total:.4f}")
    sox(full, *FLOAT, tail, "trim", f"{total:.4f}")
    looped = os.path.join(tmp, "looped.wav")
    mix([head, tail], looped)
    # The plucked notes' attacks stand far above the rest: a gentle compressor above -20 dB
    # lets the theme reach its loudness with its peaks under -1 dBFS.
    even = os.path.join(tmp, "even.wav")
    sox(looped, *FLOAT, even, "norm", "-1", "compand", "0.001,0.15", "6:-90,-90,-20,-20,0,-10", "0", "-90", "0.002")
    final = os.path.join(tmp, "theme.wav")
    at_level(even, final, THEME_RMS_DB, "the theme")
    mp3(final, out_mp3)


def at_level(wav, out, rms_db, what):
    """`wav` brought to the RMS level `rms_db` (16-bit), its peaks kept under PEAK_LIMIT_DB."""
    gain = rms_db - stat(wav, "RMS lev dB")
    peak = stat(wav, "Pk lev dB") + gain
    if peak > PEAK_LIMIT_DB:
        raise SystemExit(f"{what} would peak at {peak:.1f} dBFS at {rms_db} dB RMS: change its recipe")
    sox(wav, "-b", "16", out, "gain", f"{gain:.2f}")


def mp3(wav, out):
    subprocess.run(["lame", "--quiet", "--noreplaygain", "-b", "128", "-q", "2", wav, out], check=True)


EFFECTS = {
    # a springy "boing" for stomping a rabbit
    "jumponrabbit.mp3": ["synth", "0.32", "sine", "220-880", "synth", "sine", "fmod", "12", "fade", "0", "0.32", "0.2",
                         "gain", "-4"],
    # two bright chimes for a berry
    "berry_collect.mp3": None,
    # a soft falling whistle and a low bump for the end of a run: rounded waves under 1.5 kHz,
    # heard at every death, so nothing shrill
    "fall.mp3": None,
    # a short wooden click for buttons
    "button_sound.mp3": ["synth", "0.07", "pluck", "1200", "fade", "0", "0.07", "0.05", "gain", "-3"],
}


def effects(out_dir, tmp):
    """Writes the effects, each at EFFECTS_UNDER_MUSIC_DB under the theme's level."""
    for name, recipe in EFFECTS.items():
        wav = os.path.join(tmp, name + ".wav")
        if name == "fall.mp3":
            a, b = os.path.join(tmp, "f1.wav"), os.path.join(tmp, "f2.wav")
            sox("-n", "-r", RATE, "-c", "1", *FLOAT, a, "synth", "0.62", "triangle", "760-150", "lowpass", "1500",
                "fade", "0.01", "0.62", "0.25", "gain", "-6")
            sox("-n", "-r", RATE, "-c", "1", *FLOAT, b, "synth", "0.2", "sine", "110-55", "fade", "0.005", "0.2", "0.15",
                "gain", "-6", "pad", "0.55")
            mix([a, b], wav, "norm", "-3")
        elif name == "berry_collect.mp3":
            a, b = os.path.join(tmp, "b1.wav"), os.path.join(tmp, "b2.wav")
            sox("-n", "-r", RATE, "-c", "1", a, "synth", "0.12", "sine", "1568", "fade", "0", "0.12", "0.08", "gain", "-5")
            sox("-n", "-r", RATE, "-c", "1", b, "synth", "0.25", "sine", "2093", "fade", "0", "0.25", "0.2", "gain", "-5",
                "pad", "0.08")
            sox("-m", a, b, wav, "norm", "-3")
        else:
            sox("-n", "-r", RATE, "-c", "1", wav, *recipe, "norm", "-3")
        level = os.path.join(tmp, name + ".level.wav")
        at_level(wav, level, THEME_RMS_DB - EFFECTS_UNDER_MUSIC_DB, name)
        mp3(level, os.path.join(out_dir, name))


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        effects(out_dir, tmp)
        theme(os.path.join(out_dir, "Jungle_theme.mp3"), tmp)


if __name__ == "__main__":
    main(sys.argv[1])

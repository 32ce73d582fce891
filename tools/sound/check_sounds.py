#!/usr/bin/python3
"""Checks the game's sounds as the game's decoder plays them (mpg123 decodes each MP3, with the
encoder's delay and padding taken off as its info header says):

- the theme lasts a whole number of bars, so its loop has no gap;
- its seam is no quieter than the quietest moment inside the tune, and the step from its last
  sample to its first is no larger than the largest step inside it (no click);
- no burst: no 100 ms of the theme is more than 10 dB above its RMS level;
- the theme's RMS level is 6 dB (within 1.5) under the effects' mean RMS level.

Exits 0 when all hold, 1 otherwise (naming what failed).
Usage: check_sounds.py ASSETS_DIR
"""

import array
import math
import os
import shutil
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from check_report import report  # noqa: E402

THEME = "Jungle_theme.mp3"
EFFECTS = ["jumponrabbit.mp3", "berry_collect.mp3", "fall.mp3", "button_sound.mp3"]
BAR_SECONDS = 2.0
MUSIC_UNDER_EFFECTS_DB = 6.0
TOLERANCE_DB = 1.5
BURST_DB = 10.0


def decode(mp3, tmp):
    """(rate, mono samples as floats -1..1) of the decoded file."""
    out = os.path.join(tmp, os.path.basename(mp3) + ".wav")
    subprocess.run(["mpg123", "-q", "-w", out, mp3], check=True)
    with wave.open(out) as w:
        rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
        assert width == 2, f"{mp3}: decoded to {8 * width}-bit samples"
        data = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        data.byteswap()
    mono = [sum(data[i:i + channels]) / (channels * 32768.0) for i in range(0, len(data), channels)]
    return rate, mono


def db(power):
    return 10 * math.log10(power) if power > 0 else -200.0


def rms_db(samples):
    return db(sum(s * s for s in samples) / max(len(samples), 1))


def window_levels(samples, size):
    """RMS level in dB of each whole window of `size` samples."""
    return [rms_db(samples[i:i + size]) for i in range(0, len(samples) - size + 1, size)]


def check(assets):
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        rate, theme = decode(os.path.join(assets, "sound", THEME), tmp)
        seconds = len(theme) / rate
        bars = seconds / BAR_SECONDS
        if abs(bars - round(bars)) * BAR_SECONDS * rate > 1:
            problems.append(f"{THEME}: decodes to {seconds:.4f} s, not a whole number of {BAR_SECONDS} s bars")
        level = rms_db(theme)

        # The seam: the end followed by the start, in 10 ms windows, against the tune's inside.
        win = rate // 100
        half = 20 * win
        seam = window_levels(theme[-half:] + theme[:half], win)
        inside = window_levels(theme[half:-half], win)
        if min(seam) < min(inside) - 1.0:
            problems.append(f"{THEME}: the loop's seam drops to {min(seam):.1f} dB, the tune never below "
                            f"{min(inside):.1f} dB (a gap)")
        steps = max(abs(theme[i + 1] - theme[i]) for i in range(len(theme) - 1))
        if abs(theme[0] - theme[-1]) > steps:
            problems.append(f"{THEME}: the loop jumps by {abs(theme[0] - theme[-1]):.3f} at its seam (a click)")

        loudest = max(window_levels(theme, rate // 10))
        if loudest > level + BURST_DB:
            problems.append(f"{THEME}: a burst: 100 ms at {loudest:.1f} dB against {level:.1f} dB for the tune")

        effect_levels = [rms_db(decode(os.path.join(assets, "sound", e), tmp)[1]) for e in EFFECTS]
        effects = sum(effect_levels) / len(effect_levels)
        under = effects - level
        if abs(under - MUSIC_UNDER_EFFECTS_DB) > TOLERANCE_DB:
            problems.append(f"{THEME}: {level:.1f} dB is {under:.1f} dB under the effects' {effects:.1f} dB, "
                            f"not {MUSIC_UNDER_EFFECTS_DB} dB")
        print(f"theme {seconds:.3f} s, RMS {level:.2f} dB, loudest 100 ms {loudest:.2f} dB; "
              f"effects {', '.join(f'{e} {v:.2f}' for e, v in zip(EFFECTS, effect_levels))} dB, mean {effects:.2f} dB")
    return problems


def main():
    if not shutil.which("mpg123"):
        print("mpg123 is not installed (scripts/install-deps.sh installs it)")
        return 1
    problems = check(sys.argv[1])
    return report(problems)


if __name__ == "__main__":
    sys.exit(main())

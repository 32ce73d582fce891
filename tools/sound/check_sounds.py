#!/usr/bin/python3
"""Checks the game's sounds as the game's decoder plays them (mpg123 decodes each MP3, with the
encoder's delay and padding taken off as its info header says):

- the theme lasts a whole number of bars, so its loop has no gap;
- its seam is no quieter than the quietest moment inside the tune, and the step from its last
  sample to its first is no larger than the largest step inside it (no click);
- no burst: no 100 ms of the theme is more than 10 dB above its RMS level;
- the sounds are a mix: every effect's RMS level is at or under the theme's (the death sound
  and the berry ping, heard at every death and all along a run, by at least EFFECT_UNDER_DB),
  and the effects' levels lie within EFFECT_SPREAD_DB of each other;
- the death sound is soft: its energy above HARSH_HZ lies at least SOFT_DB under its whole.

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
BURST_DB = 10.0
UNDER_THE_MUSIC = ["fall.mp3", "berry_collect.mp3"]
EFFECT_UNDER_DB = 1.0
EFFECT_SPREAD_DB = 3.0
SOFT = "fall.mp3"
HARSH_HZ = 3000.0
SOFT_DB = 25.0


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


def highpass(samples, rate, hz):
    """The samples through a fourth-order high-pass at `hz` (two cookbook biquads, Q 0.707)."""
    w = 2 * math.pi * hz / rate
    alpha = math.sin(w) / (2 * 0.7071)
    cos = math.cos(w)
    b0, b1, b2 = (1 + cos) / 2, -(1 + cos), (1 + cos) / 2
    a0, a1, a2 = 1 + alpha, -2 * cos, 1 - alpha
    b0, b1, b2, a1, a2 = b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0
    for _ in range(2):
        out, x1, x2, y1, y2 = [], 0.0, 0.0, 0.0, 0.0
        for x in samples:
            y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
            out.append(y)
            x2, x1, y2, y1 = x1, x, y1, y
        samples = out
    return samples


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

        decoded = {e: decode(os.path.join(assets, "sound", e), tmp) for e in EFFECTS}
        effect_levels = {e: rms_db(samples) for e, (_, samples) in decoded.items()}
        for e, v in effect_levels.items():
            most = level - (EFFECT_UNDER_DB if e in UNDER_THE_MUSIC else 0)
            if v > most:
                problems.append(f"{e}: {v:.1f} dB stands out of the music: the theme is {level:.1f} dB, "
                                f"an effect at most {most:.1f} dB")
        spread = max(effect_levels.values()) - min(effect_levels.values())
        if spread > EFFECT_SPREAD_DB:
            problems.append(f"effects: their levels spread over {spread:.1f} dB, more than {EFFECT_SPREAD_DB} dB "
                            f"({', '.join(f'{e} {v:.1f}' for e, v in effect_levels.items())})")
        soft_rate, soft = decoded[SOFT]
        high = rms_db(highpass(soft, soft_rate, HARSH_HZ)) - effect_levels[SOFT]
        if high > -SOFT_DB:
            problems.append(f"{SOFT}: harsh: its energy above {HARSH_HZ:.0f} Hz is only {-high:.1f} dB under its "
                            f"whole, not {SOFT_DB} dB")
        print(f"theme {seconds:.3f} s, RMS {level:.2f} dB, loudest 100 ms {loudest:.2f} dB; "
              f"effects {', '.join(f'{e} {v:.2f}' for e, v in effect_levels.items())} dB "
              f"(spread {spread:.2f} dB); {SOFT} above {HARSH_HZ:.0f} Hz {high:.1f} dB")
    return problems


def main():
    if not shutil.which("mpg123"):
        print("mpg123 is not installed (scripts/install-deps.sh installs it)")
        return 1
    problems = check(sys.argv[1])
    return report(problems)


if __name__ == "__main__":
    sys.exit(main())

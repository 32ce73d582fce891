#!/usr/bin/python3
"""Writes particle.plist: the short golden sparkle of a taken berry (gravity mode, 0.3 s of
emission, then it ends by itself). The texture is spark.png, drawn in figures.py.

Usage: particle.py ASSETS_DIR
"""

import os
import sys

SPARKLE = [  # key, value: the emitter, in the order the file lists them
    ("configName", "berry_sparkle"), ("emitterType", 0), ("duration", 0.3), ("maxParticles", 24),
    ("particleLifespan", 0.45), ("particleLifespanVariance", 0.15), ("angle", 90.0), ("angleVariance", 180.0),
    ("speed", 150.0), ("speedVariance", 60.0), ("gravityx", 0.0), ("gravityy", -300.0),
    ("radialAcceleration", 0.0), ("radialAccelVariance", 0.0), ("tangentialAcceleration", 0.0),
    ("tangentialAccelVariance", 0.0), ("sourcePositionx", 0.0), ("sourcePositiony", 0.0),
    ("sourcePositionVariancex", 8.0), ("sourcePositionVariancey", 8.0),
    ("startParticleSize", 26.0), ("startParticleSizeVariance", 8.0), ("finishParticleSize", 6.0),
    ("FinishParticleSizeVariance", 2.0),
    ("startColorRed", 1.0), ("startColorGreen", 0.86), ("startColorBlue", 0.3), ("startColorAlpha", 1.0),
    ("startColorVarianceRed", 0.0), ("startColorVarianceGreen", 0.1), ("startColorVarianceBlue", 0.1),
    ("startColorVarianceAlpha", 0.0),
    ("finishColorRed", 1.0), ("finishColorGreen", 0.6), ("finishColorBlue", 0.1), ("finishColorAlpha", 0.0),
    ("finishColorVarianceRed", 0.0), ("finishColorVarianceGreen", 0.0), ("finishColorVarianceBlue", 0.0),
    ("finishColorVarianceAlpha", 0.0),
    ("rotationStart", 0.0), ("rotationStartVariance", 90.0), ("rotationEnd", 180.0), ("rotationEndVariance", 90.0),
    ("maxRadius", 0.0), ("maxRadiusVariance", 0.0), ("minRadius", 0.0), ("minRadiusVariance", 0.0),
    ("rotatePerSecond", 0.0), ("rotatePerSecondVariance", 0.0),
    ("blendFuncSource", 770), ("blendFuncDestination", 1),
    ("textureFileName", "spark.png"), ("yCoordFlipped", 1),
]


def value(v):
    if isinstance(v, str):
        return f"<string>{v}</string>"
    if isinstance(v, int):
        return f"<integer>{v}</integer>"
    return f"<real>{v}</real>"


def main(assets):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', "<dict>"]
    for k, v in SPARKLE:
        lines += [f"    <key>{k}</key>", f"    {value(v)}"]
    lines += ["</dict>", "</plist>", ""]
    with open(os.path.join(assets, "particle.plist"), "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main(sys.argv[1])

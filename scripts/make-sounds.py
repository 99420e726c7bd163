#!/usr/bin/env python3
"""Writes the app's five notification sounds to resources/sounds/ as short mono WAV files.

The tones are synthesised here (sine partials with a soft attack and an exponential decay),
so the sounds are the project's own. Run it again after changing a recipe below.
"""
import math
import os
import struct
import wave

RATE = 22050

# Each sound: a list of notes (start seconds, frequency Hz, length seconds, loudness 0..1).
RECIPES = {
    "task-complete": [(0.00, 659.25, 0.22, 0.8), (0.12, 987.77, 0.35, 0.8)],
    "question": [(0.00, 587.33, 0.16, 0.7), (0.14, 880.00, 0.18, 0.75), (0.28, 1046.50, 0.30, 0.6)],
    "error": [(0.00, 220.00, 0.28, 0.9), (0.22, 174.61, 0.40, 0.9)],
    "plan-ready": [(0.00, 523.25, 0.30, 0.6), (0.09, 659.25, 0.30, 0.6), (0.18, 783.99, 0.45, 0.7)],
    "review-complete": [(0.00, 1567.98, 0.60, 0.45), (0.00, 783.99, 0.60, 0.55)],
}


def render(notes):
    end = max(start + length for start, _, length, _ in notes) + 0.05
    samples = [0.0] * int(end * RATE)
    for start, freq, length, loudness in notes:
        first = int(start * RATE)
        for n in range(int(length * RATE)):
            t = n / RATE
            attack = min(1.0, t / 0.008)
            decay = math.exp(-t * 6.0 / length)
            # A fundamental with two quiet overtones gives a soft bell-like timbre.
            value = (math.sin(2 * math.pi * freq * t)
                     + 0.3 * math.sin(2 * math.pi * 2 * freq * t)
                     + 0.1 * math.sin(2 * math.pi * 3 * freq * t)) / 1.4
            samples[first + n] += loudness * attack * decay * value
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.8 / peak if peak > 0.8 else 1.0
    return b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s * scale)) * 32767)) for s in samples)


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "sounds")
    os.makedirs(folder, exist_ok=True)
    for name, notes in RECIPES.items():
        with wave.open(os.path.join(folder, name + ".wav"), "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes(render(notes))


if __name__ == "__main__":
    main()

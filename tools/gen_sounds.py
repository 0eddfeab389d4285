#!/usr/bin/env python3
"""Synthesises the game's packaged sounds: short mono 16-bit WAV files at 22,050 Hz.

Every sound type of the sound table, the run music and the menu ambience are made here from
oscillators, noise and envelopes, with a fixed seed, so the output is the same on every run.
The files are committed under assets/TumboRocket/Audio/; run this again after a change:

    python3 tools/gen_sounds.py [output folder]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
TAU = 2 * math.pi


def frames(seconds):
    return int(seconds * RATE)


def silence(seconds):
    return [0.0] * frames(seconds)


def tone(freq, seconds, shape="sine", sweep_to=None, vibrato=(0, 0)):
    """An oscillator; `freq` glides exponentially to `sweep_to`; vibrato is (rate Hz, depth)."""
    n = frames(seconds)
    out = []
    phase = 0.0
    end = sweep_to if sweep_to else freq
    for i in range(n):
        t = i / n if n else 0
        f = freq * (end / freq) ** t
        if vibrato[1]:
            f *= 1 + vibrato[1] * math.sin(TAU * vibrato[0] * i / RATE)
        phase = (phase + f / RATE) % 1.0
        if shape == "sine":
            v = math.sin(TAU * phase)
        elif shape == "square":
            v = 1.0 if phase < 0.5 else -1.0
        elif shape == "saw":
            v = 2 * phase - 1
        else:  # triangle
            v = 4 * abs(phase - 0.5) - 1
        out.append(v)
    return out


def noise(seconds, rng):
    return [rng.uniform(-1, 1) for _ in range(frames(seconds))]


def lowpass(samples, cutoff, cutoff_to=None):
    """One-pole low-pass; the cutoff may glide linearly to `cutoff_to`."""
    out = []
    y = 0.0
    n = len(samples)
    end = cutoff_to if cutoff_to else cutoff
    for i, x in enumerate(samples):
        c = cutoff + (end - cutoff) * (i / n if n else 0)
        a = 1 - math.exp(-TAU * c / RATE)
        y += a * (x - y)
        out.append(y)
    return out


def highpass(samples, cutoff):
    low = lowpass(samples, cutoff)
    return [x - l for x, l in zip(samples, low)]


def env(samples, attack=0.005, decay=None, release=0.02):
    """Linear attack, optional exponential decay (time constant), linear release."""
    n = len(samples)
    a = max(1, frames(attack))
    r = max(1, frames(release))
    out = []
    for i, x in enumerate(samples):
        g = min(1.0, i / a)
        if decay:
            g *= math.exp(-(i / RATE) / decay)
        if i > n - r:
            g *= max(0.0, (n - i) / r)
        out.append(x * g)
    return out


def mix(*parts):
    n = max(len(p) for p, _ in parts)
    out = [0.0] * n
    for p, gain in parts:
        for i, x in enumerate(p):
            out[i] += x * gain
    return out


def seq(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def at(samples, offset_seconds, total_seconds):
    out = silence(total_seconds)
    start = frames(offset_seconds)
    for i, x in enumerate(samples):
        if start + i < len(out):
            out[start + i] += x
    return out


def normalise(samples, peak=0.8):
    top = max((abs(x) for x in samples), default=0)
    return [x * peak / top for x in samples] if top > 0 else samples


def note(semitones_from_a4):
    return 440.0 * 2 ** (semitones_from_a4 / 12)


def blip(freq, seconds, shape="square", sweep_to=None, decay=None):
    return env(lowpass(tone(freq, seconds, shape, sweep_to), 5000), decay=decay)


def arpeggio(notes, step, shape="triangle", tail=0.2):
    total = step * len(notes) + tail
    parts = [(at(env(tone(note(n), step + tail, shape), decay=0.15), i * step, total), 0.5) for i, n in enumerate(notes)]
    return mix(*parts)


def thump(freq, seconds, rng, click=0.3):
    body = env(tone(freq, seconds, "sine", sweep_to=freq * 0.4), decay=seconds / 3)
    hit = env(lowpass(noise(0.03, rng), 2500), release=0.02)
    return mix((body, 1.0), (hit, click))


def voice(base, seconds, fall, wobble, rng):
    """A grunt: a saw through two formant-like low-passes, falling in pitch."""
    raw = tone(base, seconds, "saw", sweep_to=base * fall, vibrato=(wobble, 0.04))
    breath = lowpass(noise(seconds, rng), 1800)
    shaped = mix((lowpass(raw, 900), 1.0), (highpass(lowpass(raw, 2600), 1200), 0.4), (breath, 0.15))
    return env(shaped, attack=0.02, release=0.08)


def smash(seconds, rng, pings):
    crash = env(highpass(noise(seconds, rng), 1500), decay=seconds / 4)
    rings = [(env(tone(f, seconds, "sine"), decay=seconds / 5), 0.3) for f in pings]
    return mix((crash, 1.0), *rings)


def sounds():
    rng = random.Random(2026)
    s = {}
    # Interface sounds.
    s["UI_Button_Forward"] = seq(blip(note(3), 0.05), blip(note(10), 0.07, decay=0.05))
    s["UI_Button_Back"] = seq(blip(note(10), 0.05), blip(note(3), 0.07, decay=0.05))
    s["UI_Error"] = seq(blip(110, 0.09, "saw"), silence(0.04), blip(104, 0.12, "saw"))
    s["UI_Click"] = env(highpass(noise(0.025, rng), 2000), release=0.015)
    s["UI_Select"] = blip(note(15), 0.09, "triangle", sweep_to=note(19), decay=0.05)
    s["UI_WooshIn"] = env(lowpass(noise(0.3, rng), 300, 4000), attack=0.1, release=0.08)
    s["UI_WooshOut"] = env(lowpass(noise(0.3, rng), 4000, 300), attack=0.02, release=0.15)
    s["UI_ToggleOn"] = seq(blip(note(7), 0.05, "triangle"), blip(note(14), 0.06, "triangle"))
    s["UI_ToggleOff"] = seq(blip(note(14), 0.05, "triangle"), blip(note(7), 0.06, "triangle"))
    s["UI_Unlock"] = arpeggio([3, 7, 10, 15, 19], 0.06)
    s["UI_Thud"] = thump(90, 0.25, rng)
    s["UI_CoinBling"] = seq(blip(note(26), 0.04, "square"), blip(note(31), 0.18, "square", decay=0.06))
    s["OutroSting"] = arpeggio([12, 8, 5, 0, -4], 0.16, "saw", tail=0.5)
    s["MenuSting"] = mix((arpeggio([3, 7, 10, 15], 0.05, tail=0.6), 1.0), (env(tone(note(-9), 0.8, "triangle"), decay=0.3), 0.4))
    # Game sounds.
    s["Impact"] = thump(70, 0.22, rng, click=0.6)
    s["Impact_2"] = thump(85, 0.2, rng, click=0.8)
    s["Impact_3"] = thump(60, 0.26, rng, click=0.5)
    s["Whoosh"] = env(lowpass(noise(0.45, rng), 500, 3000), attack=0.15, release=0.2)
    s["Landed"] = thump(55, 0.35, rng, click=0.4)
    s["Fault"] = env(lowpass(tone(80, 0.4, "square", vibrato=(18, 0.1)), 1200), release=0.05)
    s["Complete"] = arpeggio([0, 4, 7, 12, 16, 19], 0.07, "square", tail=0.35)
    s["CoinCollected"] = seq(blip(note(24), 0.035), blip(note(31), 0.16, decay=0.05))
    blast = env(lowpass(noise(1.2, rng), 3000, 200), attack=0.003, decay=0.35)
    s["Explosion"] = mix((blast, 1.0), (thump(45, 0.6, rng), 0.8))
    s["HurtMale"] = voice(140, 0.32, 0.7, 7, rng)
    s["HurtMale_2"] = voice(125, 0.38, 0.6, 5, rng)
    s["HurtFemale"] = voice(290, 0.3, 0.75, 8, rng)
    s["HurtFemale_2"] = voice(320, 0.34, 0.65, 6, rng)
    s["ToiletSmash"] = smash(0.6, rng, [1870, 2630, 3410])
    s["TVSmash"] = mix((smash(0.55, rng, [2900, 4100]), 1.0), (env(tone(60, 0.3, "square"), decay=0.1), 0.25))
    s["PigSqueel"] = env(lowpass(tone(700, 0.45, "saw", sweep_to=1100, vibrato=(14, 0.08)), 3000), attack=0.02, release=0.1)
    s["CowMoo"] = env(lowpass(tone(110, 0.9, "saw", sweep_to=90, vibrato=(4, 0.03)), 700), attack=0.12, release=0.25)
    glugs = mix(*[(at(env(tone(f, 0.09, "sine", sweep_to=f * 1.8), decay=0.04), 0.09 * i, 0.45), 1.0)
                  for i, f in enumerate([220, 260, 240, 300])])
    s["Pickup_Fuel"] = glugs
    s["Pickup_Shield"] = mix((env(tone(note(12), 0.5, "sine", sweep_to=note(24), vibrato=(20, 0.02)), decay=0.25), 1.0),
                             (env(tone(note(19), 0.5, "triangle", sweep_to=note(31)), decay=0.2), 0.4))
    s["Pickup_Weapon"] = env(lowpass(tone(200, 0.4, "saw", sweep_to=1600), 4000), decay=0.3)
    s["HitMetal"] = mix(*[(env(tone(f, 0.45, "sine"), decay=0.12), g) for f, g in [(523, 1.0), (1187, 0.6), (2011, 0.4)]],
                        (env(highpass(noise(0.03, rng), 3000)), 0.5))
    s["HitWood"] = env(lowpass(highpass(noise(0.12, rng), 400), 1800), decay=0.03)
    s["MachineGun"] = mix((env(lowpass(noise(0.08, rng), 3500), decay=0.02), 1.0), (env(tone(150, 0.08, "square"), decay=0.02), 0.3))
    # Later sounds go below, so the ones above keep their random draws.
    # Clips of the pilot's own sources: the launch scream and the dizzy stars.
    s["ScreamMale"] = voice(180, 0.8, 1.4, 6, rng)
    s["ScreamFemale"] = voice(380, 0.8, 1.35, 7, rng)
    s["DizzyStars"] = mix(*[(at(env(tone(note(n), 0.2, "sine"), decay=0.08), 0.125 * i, 1.0), 1.0)
                            for i, n in enumerate([27, 31, 34, 31, 27, 31, 34, 38])])
    # The rattle of debris after an explosion on a hit.
    s["Debris"] = mix(*[(at(env(highpass(noise(0.05, rng), 1200 + 300 * i), decay=0.015), 0.04 * i + 0.01 * (i % 3), 0.4), 1.0 - 0.1 * i)
                        for i in range(8)])
    return s


def music(rng):
    """Six seconds, three bars of 4/4 at 120 beats a minute: bass, an arpeggio, kick and hats."""
    total = 6.0
    beat = 0.5
    parts = []
    bass_line = [-33, -33, -29, -29, -31, -31, -26, -26, -28, -28, -28, -28]
    for i, n in enumerate(bass_line):
        parts.append((at(env(lowpass(tone(note(n), beat, "saw"), 600), release=0.05), i * beat, total), 0.5))
    lead = [3, 7, 10, 7, 5, 8, 12, 8, 3, 7, 12, 15, 14, 10, 7, 10, 5, 8, 12, 8, 2, 5, 10, 14]
    for i, n in enumerate(lead):
        parts.append((at(env(tone(note(n), beat / 2, "square"), decay=0.08), i * beat / 2, total), 0.12))
    for i in range(12):
        parts.append((at(thump(60, 0.2, rng, click=0.2), i * beat, total), 0.6))
        parts.append((at(env(highpass(noise(0.04, rng), 5000)), i * beat + beat / 2, total), 0.15))
    return mix(*parts)


def ambient(rng):
    """Four seconds of wind, its ends cross-faded so the loop has no seam."""
    length = 4.0
    fade = 0.5
    raw = noise(length + fade, rng)
    wind = lowpass(raw, 500)
    n = frames(length)
    f = frames(fade)
    wobble = [0.6 + 0.4 * math.sin(TAU * 0.5 * i / RATE) for i in range(n + f)]
    wind = [w * g for w, g in zip(wind, wobble)]
    out = wind[:n]
    for i in range(f):
        k = i / f
        out[i] = wind[n + i] * (1 - k) + wind[i] * k
    return out


def write(folder, name, samples):
    samples = normalise(samples)
    path = os.path.join(folder, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(max(-1, min(1, x)) * 32767))) for x in samples))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "TumboRocket", "Audio")
    os.makedirs(folder, exist_ok=True)
    for name, samples in sounds().items():
        write(folder, name, samples)
    rng = random.Random(7)
    write(folder, "Music", music(rng))
    write(folder, "Ambient", ambient(rng))


if __name__ == "__main__":
    main()

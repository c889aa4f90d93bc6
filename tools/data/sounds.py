"""The game's sounds, synthesised: short effects and music loops, encoded as MP3 by LAME.

Pure Python (no numpy): wavetable oscillators, a noise source with one-pole filters, envelopes
and a few drums. Music is written as note lists over a bar grid and rendered into a circular
buffer, so a note that rings past the end of the loop comes back in at its start: the decoded
loop repeats without a seam (LAME records its encoder delay and padding in the file, which
gapless decoders such as mpg123 trim). Effects are rendered once, with a short fade at their end.
Everything is deterministic (seeded noise), so a re-run writes the same files.
"""
import math
import os
import random
import shutil
import struct
import subprocess
import tempfile
import wave

RATE = 44100
TABLE = 2048

MUSIC = ["BGM_InGame.mp3", "BGM_Result.mp3", "BGM_Title.mp3"]
EFFECTS = ["SE_Enter.mp3", "SE_Jump.mp3", "SE_Coin.mp3", "SE_clear.mp3", "SE_countup.mp3",
           "SE_ITEMef.mp3", "SE_ITEMget.mp3", "SE_Move_1.mp3", "SE_sc_chance.mp3", "SE_Shot.mp3",
           "SE_smash_charge.mp3", "SE_smash.mp3", "SE_Boss.mp3", "SE_Bound.mp3", "SE_Cheer.mp3",
           "SE_Fall.mp3", "SE_Flame_Loop.mp3", "SE_Hit.mp3", "SE_Lose3.mp3", "SE_win2.mp3"]
LOOPED = {"SE_Flame_Loop.mp3"} | set(MUSIC)
BITRATE = {"music": 80, "effect": 64}  # kbit/s, mono


# --- oscillators ---------------------------------------------------------------------------------
def _table(harmonics):
    t = [0.0] * TABLE
    for k, amp in harmonics:
        for i in range(TABLE):
            t[i] += amp * math.sin(2 * math.pi * k * i / TABLE)
    peak = max(abs(v) for v in t) or 1.0
    return [v / peak for v in t]


WAVES = {
    "sine": _table([(1, 1.0)]),
    "square": _table([(k, 1.0 / k) for k in range(1, 24, 2)]),
    "pulse": _table([(k, math.sin(math.pi * k * 0.25) / k) for k in range(1, 20)]),
    "saw": _table([(k, 1.0 / k) for k in range(1, 18)]),
    "tri": _table([(k, (1.0 if (k // 2) % 2 == 0 else -1.0) / (k * k)) for k in range(1, 16, 2)]),
    "organ": _table([(1, 1.0), (2, 0.5), (3, 0.3), (4, 0.15)]),
    "bell": _table([(1, 1.0), (2, 0.25), (3, 0.5), (5, 0.12)]),
}


def note_freq(n):
    """MIDI note number -> Hz."""
    return 440.0 * 2 ** ((n - 69) / 12.0)


NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi(name):
    """'C4', 'F#3', 'Bb5' -> MIDI number."""
    n = NOTE[name[0]]
    i = 1
    while i < len(name) and name[i] in "#b":
        n += 1 if name[i] == "#" else -1
        i += 1
    return n + 12 * (int(name[i:]) + 1)


def env_adsr(n, a, d, s, r, hold=None):
    """Linear attack, exponential decay to s, release over the last r seconds."""
    out = [0.0] * n
    na, nd, nr = max(1, int(a * RATE)), max(1, int(d * RATE)), max(1, int(r * RATE))
    nh = n - nr if hold is None else min(n, int(hold * RATE))
    k = math.exp(-5.0 / nd)
    level = 0.0
    for i in range(n):
        if i < na:
            level = i / na
        elif i < nh:
            level = s + (level - s) * k
        else:
            level *= math.exp(-6.0 / nr)
        out[i] = level
    return out


def env_decay(n, t60, attack=0.002):
    na = max(1, int(attack * RATE))
    k = math.exp(math.log(0.001) / max(1, t60 * RATE))
    out, level = [0.0] * n, 1.0
    for i in range(n):
        out[i] = (i / na if i < na else 1.0) * level
        if i >= na:
            level *= k
    return out


def osc(freq, n, wave="sine", freq_end=None, vibrato=0.0, vib_rate=5.5, curve=1.0, phase=0.0):
    """n samples of a wavetable oscillator; the frequency glides to freq_end (exponentially, with
    a curve exponent) and wobbles by `vibrato` semitones."""
    table = WAVES[wave]
    out = [0.0] * n
    ph = phase * TABLE
    f_end = freq_end or freq
    ratio = f_end / freq
    for i in range(n):
        t = i / n
        f = freq * ratio ** (t ** curve) if freq_end else freq
        if vibrato:
            f *= 2 ** (vibrato * math.sin(2 * math.pi * vib_rate * i / RATE) / 12.0)
        ph += f * TABLE / RATE
        out[i] = table[int(ph) % TABLE]
    return out


class Noise:
    def __init__(self, seed):
        self.rng = random.Random(seed)

    def white(self, n):
        r = self.rng.random
        return [r() * 2 - 1 for _ in range(n)]


def lowpass(x, cutoff, cutoff_end=None):
    out, y = [0.0] * len(x), 0.0
    n = len(x)
    for i, v in enumerate(x):
        c = cutoff if cutoff_end is None else cutoff * (cutoff_end / cutoff) ** (i / n)
        a = 1 - math.exp(-2 * math.pi * c / RATE)
        y += a * (v - y)
        out[i] = y
    return out


def highpass(x, cutoff):
    low = lowpass(x, cutoff)
    return [a - b for a, b in zip(x, low)]


def bandpass(x, lo, hi, hi_end=None):
    return highpass(lowpass(x, hi, hi_end), lo)


def mul(a, b):
    return [x * y for x, y in zip(a, b)]


def scale(a, k):
    return [x * k for x in a]


def secs(t):
    return int(round(t * RATE))


class Buffer:
    """A mono mix; in loop mode what runs past the end wraps to the start."""

    def __init__(self, seconds, loop=False):
        self.n = secs(seconds)
        self.data = [0.0] * self.n
        self.loop = loop

    def add(self, at, samples, gain=1.0):
        start = secs(at)
        d, n = self.data, self.n
        for i, v in enumerate(samples):
            j = start + i
            if j >= n:
                if not self.loop:
                    break
                j %= n
            d[j] += v * gain


# --- instruments ---------------------------------------------------------------------------------
def inst_note(kind, freq, dur, vel=1.0):
    if kind == "lead":
        n = secs(dur + 0.08)
        return scale(mul(osc(freq, n, "pulse", vibrato=0.12, vib_rate=6), env_adsr(n, 0.005, 0.12, 0.55, 0.08)), 0.22 * vel)
    if kind == "bell":
        n = secs(dur + 0.6)
        return scale(mul(osc(freq, n, "bell"), env_decay(n, 0.9)), 0.24 * vel)
    if kind == "bass":
        n = secs(dur + 0.03)
        return scale(mul(osc(freq, n, "tri"), env_adsr(n, 0.004, 0.1, 0.7, 0.03)), 0.42 * vel)
    if kind == "pluck":
        n = secs(dur + 0.15)
        return scale(mul(osc(freq, n, "saw"), env_decay(n, 0.35)), 0.09 * vel)
    if kind == "pad":
        n = secs(dur + 0.2)
        a = osc(freq, n, "organ", vibrato=0.05, vib_rate=4)
        b = osc(freq * 1.004, n, "organ", phase=0.3)
        e = env_adsr(n, 0.08, 0.3, 0.8, 0.2)
        return [(x + y) * z * 0.05 * vel for x, y, z in zip(a, b, e)]
    raise ValueError(kind)


def drum(kind, noise, vel=1.0):
    if kind == "kick":
        n = secs(0.28)
        return scale(mul(osc(150, n, "sine", freq_end=42, curve=0.35), env_decay(n, 0.28, 0.001)), 0.7 * vel)
    if kind == "snare":
        n = secs(0.2)
        body = mul(osc(190, n, "sine", freq_end=160), env_decay(n, 0.08, 0.001))
        hiss = mul(bandpass(noise.white(n), 900, 7000), env_decay(n, 0.18, 0.001))
        return [(0.35 * a + 0.9 * b) * 0.45 * vel for a, b in zip(body, hiss)]
    if kind == "hat":
        n = secs(0.06)
        return scale(mul(highpass(noise.white(n), 7000), env_decay(n, 0.05, 0.0005)), 0.35 * vel)
    if kind == "clap":
        n = secs(0.16)
        hiss = bandpass(noise.white(n), 1000, 4000)
        e = [0.0] * n
        for burst in (0.0, 0.012, 0.024):
            b0 = secs(burst)
            for i in range(b0, n):
                e[i] = max(e[i], math.exp(-(i - b0) / (0.012 * RATE if burst < 0.02 else 0.05 * RATE)))
        return scale(mul(hiss, e), 0.6 * vel)
    raise ValueError(kind)


# --- music ---------------------------------------------------------------------------------------
def chord_notes(root, quality):
    steps = {"maj": (0, 4, 7), "min": (0, 3, 7), "7": (0, 4, 7, 10), "sus": (0, 5, 7)}[quality]
    return [root + s for s in steps]


def render_song(bpm, bars, chords, melody, bass_pattern, drums, lead="lead", pad=True, pluck=None, seed=1):
    """chords: one (root name, quality) per bar; melody: (beat, length in beats, note name or
    None) over the whole loop; bass_pattern: (beat in bar, length, offset in semitones from the
    root, or "5" for the fifth); drums: per bar, (beat, kind) pairs; pluck: beats in a bar on which
    a chord tone arpeggio plays."""
    beat = 60.0 / bpm
    loop = bars * 4 * beat
    buf = Buffer(loop, loop=True)
    noise = Noise(seed)
    for bar, (root, quality) in enumerate(chords):
        r = midi(root)
        tones = chord_notes(r, quality)
        t0 = bar * 4 * beat
        if pad:
            for tone in tones[:3]:
                buf.add(t0, inst_note("pad", note_freq(tone + 12), 4 * beat))
        for b, length, off in bass_pattern:
            step = 7 if off == "5" else (12 if off == "8" else off)
            buf.add(t0 + b * beat, inst_note("bass", note_freq(r - 12 + step), length * beat * 0.9))
        if pluck:
            for i, b in enumerate(pluck):
                tone = tones[i % len(tones)] + 12 * (1 + (i // len(tones)) % 2)
                buf.add(t0 + b * beat, inst_note("pluck", note_freq(tone), 0.5 * beat), 0.9)
        for b, kind in drums[bar % len(drums)]:
            buf.add(t0 + b * beat, drum(kind, noise))
    for b, length, name in melody:
        if name:
            buf.add(b * beat, inst_note(lead, note_freq(midi(name)), length * beat * 0.92))
    return buf.data


def song_title():
    chords = [("C4", "maj"), ("A3", "min"), ("F3", "maj"), ("G3", "maj")] * 2
    m = []
    phrase1 = [(0, 1, "E5"), (1, 0.5, "G5"), (1.5, 0.5, "E5"), (2, 1, "C5"), (3, 1, "D5"),
               (4, 1, "E5"), (5, 0.5, "C5"), (5.5, 0.5, "A4"), (6, 2, "A4"),
               (8, 1, "F5"), (9, 0.5, "A5"), (9.5, 0.5, "F5"), (10, 1, "C5"), (11, 1, "F5"),
               (12, 1, "G5"), (13, 1, "F5"), (14, 1, "E5"), (15, 1, "D5")]
    phrase2 = [(0, 1, "E5"), (1, 0.5, "G5"), (1.5, 0.5, "E5"), (2, 1, "C6"), (3, 1, "B5"),
               (4, 1, "A5"), (5, 0.5, "E5"), (5.5, 0.5, "C5"), (6, 2, "E5"),
               (8, 1, "F5"), (9, 1, "A5"), (10, 1, "C6"), (11, 1, "A5"),
               (12, 1.5, "G5"), (13.5, 0.5, "F5"), (14, 1, "D5"), (15, 1, "B4")]
    m += phrase1 + [(b + 16, l, n) for b, l, n in phrase2]
    drums = [[(0, "kick"), (1, "snare"), (2, "kick"), (2.5, "kick"), (3, "snare")]
             + [(x * 0.5, "hat") for x in range(8)]]
    bass = [(0, 1, 0), (1, 0.5, "8"), (1.5, 0.5, 0), (2, 1, "5"), (3, 1, 0)]
    return render_song(132, 8, chords, m, bass, drums, lead="lead", pluck=[0.5, 1.5, 2.5, 3.5], seed=11)


def song_ingame():
    chords = [("A3", "min"), ("F3", "maj"), ("G3", "maj"), ("E3", "maj"),
              ("A3", "min"), ("F3", "maj"), ("D3", "min"), ("E3", "7")]
    # a driving arpeggio riff over each bar's chord tones (index into the chord, octave shift)
    riff = [(0, 0.5, 0, 2), (0.5, 0.5, 1, 2), (1, 0.5, 2, 2), (1.5, 0.5, 1, 2), (2, 0.5, 0, 2), (2.5, 0.5, 2, 1),
            (3, 1, 0, 2)]
    fill = [(0, 0.5, 2, 1), (0.5, 0.5, 0, 2), (1, 0.5, 1, 2), (1.5, 0.5, 2, 2), (2, 1, 1, 2), (3, 1, 0, 2)]
    m = []
    for bar, (root, q) in enumerate(chords):
        tones = chord_notes(midi(root), q)
        for b, l, k, octave in (fill if bar in (3, 7) else riff):
            m.append((bar * 4 + b, l, _name(tones[k] + 12 * octave - 12)))
    drums = [[(0, "kick"), (1, "snare"), (1.5, "kick"), (2, "kick"), (3, "snare"), (3.75, "kick")]
             + [(x * 0.5, "hat") for x in range(8)]]
    bass = [(x * 0.5, 0.5, 0 if x % 4 != 3 else "8") for x in range(8)]
    return render_song(150, 8, chords, m, bass, drums, lead="lead", pad=True, seed=23)


def _name(n):
    names = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
    return "%s%d" % (names[n % 12], n // 12 - 1)


def song_result():
    chords = [("F3", "maj"), ("G3", "maj"), ("E3", "min"), ("A3", "min")]
    m = [(0, 1, "A5"), (1, 1, "C6"), (2, 2, "F5"), (4, 1, "B5"), (5, 1, "D6"), (6, 2, "G5"),
         (8, 1, "G5"), (9, 1, "B5"), (10, 2, "E6"), (12, 1, "C6"), (13, 1, "B5"), (14, 2, "A5")]
    drums = [[(0, "kick"), (2, "clap"), (2.5, "kick")] + [(x, "hat") for x in range(4)]]
    bass = [(0, 2, 0), (2, 1, "5"), (3, 1, "8")]
    return render_song(100, 4, chords, m, bass, drums, lead="bell", pluck=[0, 1, 2, 3], seed=31)


# --- effects -------------------------------------------------------------------------------------
def fx_blip(freq, freq2, dur, wave="square", gain=0.5):
    n = secs(dur)
    half = n // 2
    a = osc(freq, half, wave) + osc(freq2, n - half, wave)
    return scale(mul(a, env_adsr(n, 0.002, 0.05, 0.6, dur * 0.4)), gain)


def fx_enter():
    return fx_blip(988, 1480, 0.11, "pulse", 0.5)


def fx_hit(noise):
    n = secs(0.14)
    tone = mul(osc(700, n, "sine", freq_end=480), env_decay(n, 0.09, 0.0005))
    click = mul(bandpass(noise.white(n), 1200, 6000), env_decay(n, 0.03, 0.0002))
    return [0.8 * a + 0.7 * b for a, b in zip(tone, click)]


def fx_bound(noise):
    n = secs(0.1)
    tone = mul(osc(1250, n, "sine", freq_end=1050), env_decay(n, 0.06, 0.0005))
    click = mul(bandpass(noise.white(n), 2000, 8000), env_decay(n, 0.015, 0.0002))
    return [0.7 * a + 0.4 * b for a, b in zip(tone, click)]


def fx_countup():
    n = secs(0.05)
    return scale(mul(osc(2100, n, "sine"), env_decay(n, 0.045, 0.0005)), 0.5)


def fx_coin():
    a = scale(mul(osc(988, secs(0.07), "square"), env_adsr(secs(0.07), 0.002, 0.05, 0.8, 0.01)), 0.3)
    n = secs(0.4)
    b = scale(mul(osc(1319, n, "square"), env_decay(n, 0.38)), 0.3)
    return a + b


def fx_jump():
    n = secs(0.28)
    return scale(mul(osc(260, n, "square", freq_end=900, curve=0.7), env_adsr(n, 0.003, 0.1, 0.7, 0.08)), 0.3)


def fx_fall():
    n = secs(0.9)
    return scale(mul(osc(880, n, "tri", freq_end=140, vibrato=0.6, vib_rate=9, curve=0.8),
                     env_adsr(n, 0.005, 0.3, 0.8, 0.25)), 0.6)


def fx_move(noise):
    n = secs(0.26)
    w = bandpass(noise.white(n), 300, 800, hi_end=5000)
    e = [math.sin(math.pi * i / n) ** 2 for i in range(n)]
    return scale(mul(w, e), 1.4)


def fx_shot(noise):
    n = secs(0.55)
    thump = mul(osc(110, n, "sine", freq_end=40, curve=0.4), env_decay(n, 0.35, 0.001))
    crack = mul(lowpass(noise.white(n), 5000, 600), env_decay(n, 0.25, 0.0005))
    return [0.8 * a + 0.6 * b for a, b in zip(thump, crack)]


def fx_smash(noise):
    n = secs(0.75)
    boom = mul(osc(130, n, "sine", freq_end=38, curve=0.4), env_decay(n, 0.6, 0.001))
    crack = mul(lowpass(noise.white(n), 9000, 500), env_decay(n, 0.35, 0.0003))
    ring = mul(osc(1480, n, "bell"), env_decay(n, 0.5))
    return [0.8 * a + 0.7 * b + 0.15 * c for a, b, c in zip(boom, crack, ring)]


def fx_smash_charge(noise):
    n = secs(1.2)
    tone = osc(180, n, "saw", freq_end=1100, curve=1.3)
    trem = [0.55 + 0.45 * math.sin(2 * math.pi * (6 + 18 * i / n) * i / RATE) for i in range(n)]
    hiss = bandpass(noise.white(n), 800, 2000, hi_end=9000)
    e = env_adsr(n, 0.15, 0.2, 1.0, 0.06)
    return [(0.25 * a * b + 0.25 * c * (i / n)) * d for i, (a, b, c, d) in enumerate(zip(tone, trem, hiss, e))]


def fx_boss(noise):
    n = secs(2.0)
    out = [0.0] * n
    for f in (65.4, 92.5, 130.8, 185.0):  # C2, F#2, C3, F#3: a tritone stab
        v = osc(f, n, "saw", vibrato=0.08, vib_rate=3)
        for i in range(n):
            out[i] += v[i] * 0.12
    out = lowpass(out, 1800, 400)
    rumble = lowpass(noise.white(n), 200)
    e = env_adsr(n, 0.01, 0.4, 0.7, 0.9)
    trem = [0.75 + 0.25 * math.sin(2 * math.pi * 7 * i / RATE) for i in range(n)]
    return [(a * t + 1.6 * b) * c for a, b, c, t in zip(out, rumble, e, trem)]


def arpeggio(notes, step, tail, wave="pulse", gain=0.25, t60=0.5):
    total = step * (len(notes) - 1) + tail
    buf = Buffer(total)
    for i, name in enumerate(notes):
        n = secs(tail if i == len(notes) - 1 else step * 2.5)
        f = note_freq(midi(name))
        buf.add(i * step, scale(mul(osc(f, n, wave), env_decay(n, t60 if i < len(notes) - 1 else tail)), gain))
    return buf.data


def fx_win():
    buf = Buffer(1.7)
    buf.add(0, arpeggio(["C5", "E5", "G5", "C6"], 0.11, 1.3, "pulse", 0.22, 0.3))
    for name in ("C5", "E5", "G5"):
        n = secs(1.2)
        buf.add(0.33, scale(mul(osc(note_freq(midi(name)), n, "saw"), env_adsr(n, 0.01, 0.3, 0.5, 0.5)), 0.08))
    return buf.data


def fx_clear():
    buf = Buffer(2.4)
    buf.add(0, arpeggio(["G4", "C5", "E5", "G5", "E5", "G5"], 0.12, 0.3, "pulse", 0.2, 0.25))
    buf.add(0.72, arpeggio(["C6"], 0.1, 1.5, "pulse", 0.24, 1.5))
    for name in ("C4", "G4", "C5", "E5"):
        n = secs(1.6)
        buf.add(0.72, scale(mul(osc(note_freq(midi(name)), n, "organ"), env_adsr(n, 0.02, 0.4, 0.6, 0.8)), 0.1))
    return buf.data


def fx_lose():
    buf = Buffer(1.8)
    for i, (name, dur) in enumerate((("G4", 0.3), ("F#4", 0.3), ("F4", 0.3))):
        n = secs(dur)
        buf.add(i * 0.32, scale(mul(osc(note_freq(midi(name)), n, "saw"), env_adsr(n, 0.01, 0.1, 0.8, 0.05)), 0.2))
    n = secs(0.85)
    buf.add(0.96, scale(mul(osc(note_freq(midi("E4")), n, "saw", freq_end=note_freq(midi("D4")), vibrato=0.35, vib_rate=5),
                            env_adsr(n, 0.01, 0.2, 0.8, 0.4)), 0.2))
    return lowpass(buf.data, 2500)


def fx_item_effect():
    notes = ["C6", "E6", "G6", "C7", "E7", "G7", "C7", "G7"]
    buf = Buffer(0.95)
    for i, name in enumerate(notes):
        n = secs(0.35)
        buf.add(i * 0.07, scale(mul(osc(note_freq(midi(name)), n, "bell"), env_decay(n, 0.3)), 0.18))
    return buf.data


def fx_item_get():
    buf = Buffer(1.1)
    buf.add(0, arpeggio(["G5", "C6", "E6", "G6"], 0.08, 0.8, "square", 0.17, 0.2))
    n = secs(0.7)
    for name in ("C6", "E6", "G6"):
        buf.add(0.32, scale(mul(osc(note_freq(midi(name)), n, "bell"), env_decay(n, 0.65)), 0.12))
    return buf.data


def fx_chance():
    buf = Buffer(1.35)
    for i in range(8):
        name = "A5" if i % 2 == 0 else "E6"
        n = secs(0.08)
        buf.add(i * 0.085, scale(mul(osc(note_freq(midi(name)), n, "pulse"), env_adsr(n, 0.002, 0.04, 0.7, 0.02)), 0.2))
    buf.add(0.7, arpeggio(["A5", "C#6", "E6", "A6"], 0.06, 0.6, "pulse", 0.2, 0.3))
    return buf.data


def fx_cheer(noise):
    n = secs(2.3)
    out = [0.0] * n
    rng = random.Random(7)
    for v in range(6):  # a few voices of "crowd", each a band of noise swelling on its own
        lo = rng.uniform(300, 700)
        hi = lo * rng.uniform(2.5, 4.5)
        band = bandpass(noise.white(n), lo, hi)
        rate = rng.uniform(2.0, 5.0)
        ph = rng.random() * 6.28
        for i in range(n):
            out[i] += band[i] * (0.6 + 0.4 * math.sin(ph + 2 * math.pi * rate * i / RATE))
    e = env_adsr(n, 0.25, 0.5, 0.9, 0.9)
    clap_buf = Buffer(2.3)
    for k in range(26):
        clap_buf.add(rng.uniform(0.1, 1.8), drum("clap", noise, rng.uniform(0.2, 0.5)))
    return [a * b * 0.6 + c for a, b, c in zip(out, e, clap_buf.data)]


def fx_flame_loop(noise):
    """A 5-second fire: a low roar and random crackles, rendered round a loop."""
    seconds = 5.0
    buf = Buffer(seconds, loop=True)
    n = buf.n
    # the roar: noise through a low-pass whose opening breathes, in whole cycles of the loop
    white = noise.white(n)
    y, out = 0.0, [0.0] * n
    for _ in range(2):  # two passes settle the filter so the loop's start meets its end
        for i in range(n):
            c = 500 + 250 * math.sin(2 * math.pi * 3 * i / n) + 120 * math.sin(2 * math.pi * 7 * i / n)
            a = 1 - math.exp(-2 * math.pi * c / RATE)
            y += a * (white[i] - y)
            out[i] = y
    buf.add(0, scale(out, 2.2))
    rng = random.Random(99)
    for _ in range(70):
        m = secs(0.02)
        pop = mul(highpass(noise.white(m), 1500), env_decay(m, 0.015, 0.0003))
        buf.add(rng.uniform(0, seconds), pop, rng.uniform(0.1, 0.45))
    return buf.data


def effects():
    noise = Noise(5)
    return {
        "SE_Enter.mp3": fx_enter(),
        "SE_Jump.mp3": fx_jump(),
        "SE_Coin.mp3": fx_coin(),
        "SE_clear.mp3": fx_clear(),
        "SE_countup.mp3": fx_countup(),
        "SE_ITEMef.mp3": fx_item_effect(),
        "SE_ITEMget.mp3": fx_item_get(),
        "SE_Move_1.mp3": fx_move(noise),
        "SE_sc_chance.mp3": fx_chance(),
        "SE_Shot.mp3": fx_shot(noise),
        "SE_smash_charge.mp3": fx_smash_charge(noise),
        "SE_smash.mp3": fx_smash(noise),
        "SE_Boss.mp3": fx_boss(noise),
        "SE_Bound.mp3": fx_bound(noise),
        "SE_Cheer.mp3": fx_cheer(noise),
        "SE_Fall.mp3": fx_fall(),
        "SE_Flame_Loop.mp3": fx_flame_loop(noise),
        "SE_Hit.mp3": fx_hit(noise),
        "SE_Lose3.mp3": fx_lose(),
        "SE_win2.mp3": fx_win(),
    }


# --- output --------------------------------------------------------------------------------------
def finish(samples, peak, looped, loudness=None):
    """Scales to a loudness (RMS) where given, never above `peak`, and for one-shot sounds fades
    the last 10 ms to silence."""
    top = max(abs(v) for v in samples) or 1.0
    k = peak / top
    if loudness:
        rms = math.sqrt(sum(v * v for v in samples) / len(samples)) or 1.0
        k = min(k, loudness / rms)
    out = [v * k for v in samples]
    if not looped:
        tail = min(len(out), secs(0.01))
        for i in range(tail):
            out[len(out) - 1 - i] *= i / tail
    return out


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, v)) * 32767))) for v in samples))


def encode(samples, path, kbps):
    lame = shutil.which("lame")
    if not lame:
        raise SystemExit("the sounds need the LAME encoder: apt install lame")
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        write_wav(wav, samples)
        # CBR MPEG-1 Layer III at 44.1 kHz mono, no ID3 tags; the LAME header frame keeps the
        # encoder delay and padding so gapless decoders loop the music exactly.
        subprocess.run([lame, "--quiet", "--cbr", "-b", str(kbps), "-m", "m", "--resample", "44.1", "-q", "2",
                        "--noreplaygain", wav, path], check=True)


def write_all(folder):
    os.makedirs(folder, exist_ok=True)
    songs = {"BGM_Title.mp3": song_title, "BGM_InGame.mp3": song_ingame, "BGM_Result.mp3": song_result}
    for name in MUSIC:
        encode(finish(songs[name](), 0.8, True), os.path.join(folder, name), BITRATE["music"])
    for name, samples in effects().items():
        encode(finish(samples, 0.85, name in LOOPED, loudness=0.2), os.path.join(folder, name), BITRATE["effect"])

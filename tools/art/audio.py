"""Tilvan's sound effects and music, synthesised from scratch with NumPy.

Sounds are 16-bit mono WAV at 44.1 kHz with short fades at both ends (no clicks) and peaks
well below full scale. Music is rendered as a circular buffer: every note tail, echo and
reverb that runs past the end wraps round to the start, so the last sample flows into the
first and a track loops without a click. Tracks are encoded with oggenc using a fixed
serial number so that two runs give identical files.
"""

import math
import os
import subprocess
import tempfile
import wave

import numpy as np

SR = 44100
TABLE = 2048


def db(x):
    return 10 ** (x / 20.0)


def midi_hz(m):
    return 440.0 * 2 ** ((m - 69) / 12.0)


_memo = {}


def memo(fn):
    """Instruments are pure functions of their arguments: render each distinct note once."""
    def wrapped(*args, **kw):
        key = (fn.__name__,) + tuple(round(a, 6) if isinstance(a, float) else a for a in args) + \
            tuple(sorted(kw.items()))
        if key not in _memo:
            _memo[key] = fn(*args, **kw)
        return _memo[key]
    return wrapped



# ---------------------------------------------------------------- oscillators

_tables = {}


def table(shape, k):
    key = (shape, k)
    if key not in _tables:
        t = np.arange(TABLE) / TABLE
        w = np.zeros(TABLE)
        for n in range(1, k + 1):
            if shape == "saw":
                w += np.sin(2 * np.pi * n * t) / n
            elif shape == "square" and n % 2 == 1:
                w += np.sin(2 * np.pi * n * t) / n
            elif shape == "tri" and n % 2 == 1:
                w += ((-1) ** ((n - 1) // 2)) * np.sin(2 * np.pi * n * t) / (n * n)
        if shape == "sine":
            w = np.sin(2 * np.pi * t)
        w /= np.max(np.abs(w)) or 1.0
        _tables[key] = np.append(w, w[0]).astype(np.float64)
    return _tables[key]


def osc(shape, freq, n, phase0=0.0, max_h=48, vib=0.0, vib_rate=5.0):
    """Band-limited oscillator by table lookup; freq may be a scalar or an array."""
    if shape == "sine" and np.isscalar(freq) and not vib:
        return np.sin(2 * np.pi * (phase0 + freq * np.arange(n) / SR))
    k = max(1, min(max_h, int((SR / 2.2) / np.max(freq))))
    tab = table(shape, k if shape != "sine" else 1)
    t = np.arange(n) / SR
    if np.isscalar(freq):
        f = freq * (1 + vib * np.sin(2 * np.pi * vib_rate * t)) if vib else freq
        if vib:
            phase = phase0 + np.cumsum(f) / SR
        else:
            phase = phase0 + freq * t
    else:
        phase = phase0 + np.cumsum(freq) / SR
    idx = (phase % 1.0) * TABLE
    i0 = idx.astype(np.int64)
    frac = idx - i0
    return tab[i0] * (1 - frac) + tab[i0 + 1] * frac


def noise(n, rng):
    return rng.uniform(-1, 1, n)


@memo
def env_adsr(n, a, d, s, r, hold=None):
    """ADSR envelope over n samples; hold is when the release starts (default n - r)."""
    t = np.arange(n) / SR
    hold = (n / SR - r) if hold is None else hold
    e = np.where(t < a, t / max(a, 1e-6), s + (1 - s) * np.exp(-(t - a) / max(d, 1e-6)))
    rel = np.clip(1 - (t - hold) / max(r, 1e-6), 0, 1)
    return e * np.where(t > hold, rel, 1.0)


def decay(n, tau, attack=0.002):
    t = np.arange(n) / SR
    return np.minimum(t / attack, 1.0) * np.exp(-t / tau)


def fft_filter(x, lo=None, hi=None, slope=2.0):
    """Gentle band-pass in the frequency domain (circular, like the rest of the music)."""
    X = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1.0 / SR)
    g = np.ones_like(f)
    if hi is not None:
        g *= 1.0 / (1.0 + (f / hi) ** (2 * slope))
    if lo is not None:
        g *= 1.0 / (1.0 + (lo / np.maximum(f, 1e-3)) ** (2 * slope))
    return np.fft.irfft(X * g, len(x))


def fades(x, fin=0.002, fout=0.012):
    n = len(x)
    a, b = int(fin * SR), int(fout * SR)
    y = x.copy()
    if a > 0:
        y[:a] *= np.linspace(0, 1, a, endpoint=False) ** 2
    if b > 0:
        y[-b:] *= np.linspace(1, 0, b) ** 2
    return y


def normalise(x, peak_db):
    p = np.max(np.abs(x))
    return x * (db(peak_db) / p) if p > 0 else x


def write_wav(path, x, channels=1):
    data = np.clip(x, -1, 1)
    pcm = np.round(data * 32767.0).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())


# ---------------------------------------------------------------- sound effects


def sfx_drop(rng):
    n = int(0.28 * SR)
    t = np.arange(n) / SR
    whoosh = fft_filter(noise(n, rng), lo=500, hi=3000) * np.sin(np.pi * np.clip(t / 0.16, 0, 1)) ** 2
    f = 330 * np.exp(-t * 7) + 150
    blip = osc("tri", f, n) * decay(n, 0.07, 0.003)
    return fades(0.35 * whoosh + 0.8 * blip)


def sfx_block_explosion(rng):
    n = int(0.75 * SR)
    t = np.arange(n) / SR
    out = np.zeros(n)
    # glassy pings: inharmonic partials with fast decays, a little staggered
    for k in range(9):
        f = rng.uniform(1400, 5200)
        start = int(rng.uniform(0, 0.05) * SR)
        m = n - start
        out[start:] += osc("sine", f, m) * decay(m, rng.uniform(0.04, 0.13), 0.001) * rng.uniform(0.2, 0.5)
    crack = fft_filter(noise(n, rng), lo=2000, hi=9000) * decay(n, 0.05, 0.0008)
    body = fft_filter(noise(n, rng), lo=200, hi=1500) * decay(n, 0.09, 0.002)
    thump = osc("sine", 120 * np.exp(-t * 10) + 60, n) * decay(n, 0.08, 0.002)
    return fades(out * 0.6 + crack * 0.7 + body * 0.5 + thump * 0.6)


def sfx_hit(rng):
    n = int(0.4 * SR)
    t = np.arange(n) / SR
    thud = osc("sine", 95 * np.exp(-t * 14) + 42, n) * decay(n, 0.12, 0.001)
    knock = osc("sine", 420 * np.exp(-t * 20) + 180, n) * decay(n, 0.03, 0.0005)
    click = fft_filter(noise(n, rng), lo=800, hi=5000) * decay(n, 0.008, 0.0003)
    return fades(thud + 0.45 * knock + 0.35 * click)


def sfx_bomb(rng):
    n = int(1.7 * SR)
    t = np.arange(n) / SR
    boom = osc("sine", 70 * np.exp(-t * 5) + 32, n) * decay(n, 0.45, 0.002)
    rumble = fft_filter(noise(n, rng), lo=30, hi=400) * decay(n, 0.5, 0.004)
    blast = fft_filter(noise(n, rng), lo=400, hi=4000) * decay(n, 0.12, 0.001)
    crackle = np.zeros(n)
    for k in range(40):
        p = int(rng.uniform(0.02, 0.9) * SR)
        m = int(0.01 * SR)
        if p + m < n:
            crackle[p:p + m] += noise(m, rng) * decay(m, 0.002, 0.0002) * rng.uniform(0.2, 0.6) * math.exp(-p / SR * 3)
    crackle = fft_filter(crackle, lo=1500, hi=8000)
    return fades(boom * 0.9 + rumble * 1.6 + blast * 0.5 + crackle * 0.6, 0.001, 0.05)


def sfx_rowclear(rng):
    n = int(1.15 * SR)
    t = np.arange(n) / SR
    sweep_f = 260 * 2 ** (np.clip(t / 0.28, 0, 1) * 3.2)
    laser = osc("saw", sweep_f, n, max_h=24) * env_adsr(n, 0.01, 0.3, 0.4, 0.5, hold=0.35)
    laser = fft_filter(laser, hi=5000)
    zap = osc("square", 1800 * np.exp(-t * 6) + 300, n, max_h=16) * decay(n, 0.06, 0.001)
    whoosh = fft_filter(noise(n, rng), lo=1200, hi=7000) * np.sin(np.pi * np.clip(t / 0.7, 0, 1)) ** 2
    chord = sum(osc("tri", midi_hz(m), n) for m in (76, 83, 88)) / 3.0 * env_adsr(n, 0.2, 0.3, 0.5, 0.6, hold=0.45)
    return fades(0.45 * laser + 0.25 * zap + 0.3 * whoosh + 0.5 * chord, 0.002, 0.08)


def sfx_ticktock(rng):
    """Five seconds of countdown: tick on each second, tock on each half, sharper at the end."""
    n = int(5.0 * SR)
    out = np.zeros(n)

    def wood(f, tau, m):
        tt = np.arange(m) / SR
        return (osc("sine", f, m) + 0.4 * osc("sine", f * 2.7, m)) * decay(m, tau, 0.0005) + \
            0.2 * fft_filter(noise(m, rng), lo=2000, hi=8000) * decay(m, 0.003, 0.0002)

    m = int(0.12 * SR)
    for s in range(5):
        tick = wood(2200 + s * 60, 0.025, m) * (0.7 + 0.075 * s)
        p = int(s * SR)
        out[p:p + m] += tick
        p2 = int((s + 0.5) * SR)
        out[p2:p2 + m] += wood(1500, 0.02, m) * 0.55
    return fades(out, 0.001, 0.02)


def sfx_click(rng):
    n = int(0.07 * SR)
    t = np.arange(n) / SR
    x = osc("sine", 1500 * np.exp(-t * 30) + 900, n) * decay(n, 0.012, 0.0008)
    return fades(x, 0.0008, 0.01)


def sfx_selected(rng):
    n = int(0.55 * SR)
    out = np.zeros(n)
    for i, m in enumerate((81, 88)):
        p = int(i * 0.085 * SR)
        k = n - p
        f = midi_hz(m)
        bell = osc("sine", f, k) + 0.35 * osc("sine", f * 2.01, k) * decay(k, 0.08)
        out[p:] += bell * decay(k, 0.18 if i == 0 else 0.3, 0.002) * (0.8 if i == 0 else 1.0)
    return fades(out, 0.001, 0.03)


SOUNDS = [
    ("blockDrop.wav", sfx_drop, -6.0),
    ("blockExplosion.wav", sfx_block_explosion, -4.0),
    ("blockHit.wav", sfx_hit, -4.0),
    ("explosion.wav", sfx_bomb, -3.0),
    ("rowclearExplosion.wav", sfx_rowclear, -3.5),
    ("ticktock.wav", sfx_ticktock, -5.0),
    ("menuClick.wav", sfx_click, -8.0),
    ("menuSelected.wav", sfx_selected, -6.0),
]


# ---------------------------------------------------------------- music


class Track:
    """A circular stereo buffer of exactly `bars` bars."""

    def __init__(self, bpm_spb, bars, seed):
        self.spb = bpm_spb            # samples per beat (an integer with small factors)
        self.n = self.spb * 4 * bars
        self.bars = bars
        self.rng = np.random.default_rng(seed)
        self.stems = {}

    def beat(self, b):
        return int(round(b * self.spb))

    def add(self, stem, x, start, pan=0.0, gain=1.0):
        """Adds mono x at sample start (wrapping past the end), panned -1..1."""
        buf = self.stems.setdefault(stem, np.zeros((2, self.n)))
        lg = math.cos((pan + 1) * math.pi / 4) * gain * math.sqrt(2)
        rg = math.sin((pan + 1) * math.pi / 4) * gain * math.sqrt(2)
        start %= self.n
        m = len(x)
        pos = 0
        while pos < m:
            s = (start + pos) % self.n
            k = min(m - pos, self.n - s)
            buf[0, s:s + k] += x[pos:pos + k] * lg
            buf[1, s:s + k] += x[pos:pos + k] * rg
            pos += k

    def stem(self, name):
        return self.stems.setdefault(name, np.zeros((2, self.n)))


def reverb_ir(seconds, rng, damp=4000):
    n = int(seconds * SR)
    t = np.arange(n) / SR
    ir = np.zeros((2, n))
    for ch in range(2):
        x = rng.normal(0, 1, n) * np.exp(-t * 6.9 / seconds)
        ir[ch] = fft_filter(x, lo=150, hi=damp, slope=1.0)
    ir[:, :int(0.012 * SR)] = 0  # pre-delay
    ir /= np.sqrt(np.sum(ir ** 2, axis=1, keepdims=True))
    return ir


def circular_convolve(x, ir):
    n = x.shape[1]
    out = np.zeros_like(x)
    for ch in range(2):
        h = np.zeros(n)
        h[:ir.shape[1]] = ir[ch]
        out[ch] = np.fft.irfft(np.fft.rfft(x[ch]) * np.fft.rfft(h), n)
    return out


def echo(x, delay, feedback, taps=6, pingpong=True):
    out = x.copy()
    g = 1.0
    for k in range(1, taps + 1):
        g *= feedback
        sh = np.roll(x, delay * k, axis=1)
        if pingpong and k % 2 == 1:
            sh = sh[::-1]
        out += sh * g
    return out


def pump(track, depth, release_beats=0.9):
    """Side-chain style gain that ducks on every beat (for the driving track)."""
    n = track.n
    pos = (np.arange(n) % track.spb) / track.spb
    return 1 - depth * np.exp(-pos / (release_beats * 0.25))


# instruments


@memo
def pad_note(freq, n, bright=16):
    x = np.zeros(n)
    for i, det in enumerate((-0.11, 0.0, 0.12)):
        x += osc("saw", freq * 2 ** (det / 12), n, phase0=0.31 * i, max_h=bright)
    return x / 3.0


@memo
def pluck(freq, n, bright=1.0):
    t = np.arange(n) / SR
    hi = osc("saw", freq, n, max_h=24) * np.exp(-t / (0.05 * bright + 0.02))
    lo = osc("tri", freq, n) * np.exp(-t / 0.35)
    return (0.5 * hi + 0.8 * lo) * np.minimum(t / 0.002, 1)


@memo
def bell(freq, n, tau=1.2):
    t = np.arange(n) / SR
    x = np.zeros(n)
    for ratio, amp, d in ((1.0, 1.0, 1.0), (2.76, 0.4, 0.5), (5.4, 0.2, 0.25), (8.93, 0.08, 0.12)):
        x += amp * osc("sine", freq * ratio, n) * np.exp(-t / (tau * d))
    return x * np.minimum(t / 0.002, 1)


@memo
def bass_note(freq, n, shape="saw", bright=10, tau=None):
    t = np.arange(n) / SR
    x = osc(shape, freq, n, max_h=bright) * 0.7 + osc("sine", freq, n) * 0.6
    e = env_adsr(n, 0.004, 0.15, 0.7, 0.04)
    if tau:
        e *= np.exp(-t / tau)
    return x * e


def kick(rng, n=None):
    n = n or int(0.45 * SR)
    t = np.arange(n) / SR
    f = 50 + 110 * np.exp(-t * 28)
    body = osc("sine", f, n) * np.exp(-t / 0.22)
    click = fft_filter(noise(n, rng), lo=1500, hi=6000) * np.exp(-t / 0.004)
    return fades(body + 0.25 * click, 0.0005, 0.02)


def snare(rng):
    n = int(0.3 * SR)
    t = np.arange(n) / SR
    tone = osc("sine", 185 * np.exp(-t * 8) + 150, n) * np.exp(-t / 0.06)
    nz = fft_filter(noise(n, rng), lo=900, hi=9000) * np.exp(-t / 0.09)
    return fades(0.6 * tone + 0.7 * nz, 0.0005, 0.02)


def hat(rng, open_=False):
    n = int((0.3 if open_ else 0.06) * SR)
    t = np.arange(n) / SR
    x = fft_filter(noise(n, rng), lo=7000, hi=15000) * np.exp(-t / (0.12 if open_ else 0.015))
    return fades(x, 0.0003, 0.01)


def clap(rng):
    n = int(0.25 * SR)
    t = np.arange(n) / SR
    e = np.zeros(n)
    for k, d in enumerate((0.0, 0.011, 0.022)):
        e += (t >= d) * np.exp(-np.maximum(t - d, 0) / (0.008 if k < 2 else 0.07))
    x = fft_filter(noise(n, rng), lo=800, hi=6000) * e
    return fades(x, 0.0005, 0.02)


def chord_midi(root, kind):
    iv = {"maj7": (0, 4, 7, 11), "m7": (0, 3, 7, 10), "maj": (0, 4, 7), "min": (0, 3, 7),
          "sus2": (0, 2, 7), "sus4": (0, 5, 7), "add9": (0, 4, 7, 14), "m9": (0, 3, 7, 10, 14),
          "7sus4": (0, 5, 7, 10), "6": (0, 4, 7, 9)}[kind]
    return [root + i for i in iv]


def master(track, stems_gain, rms_db=-16.0, peak_db=-2.5):
    """Sums the stems, brings the track to a common loudness and limits its peaks softly.

    All three tracks land on the same RMS level, so switching tracks never jumps in volume;
    only the rare peaks above the knee are rounded off, which keeps the dynamics alive."""
    mix = np.zeros((2, track.n))
    for name, g in stems_gain.items():
        if name in track.stems:
            mix += track.stems[name] * g
    # no rumble below the lowest bass note: it only eats headroom
    mix = np.stack([fft_filter(ch, lo=30.0, slope=2.0) for ch in mix])
    rms = np.sqrt(np.mean(mix ** 2))
    mix *= db(rms_db) / rms
    ceiling = db(peak_db)
    knee = ceiling * 0.7
    over_ = np.abs(mix) > knee
    soft = knee + (ceiling - knee) * np.tanh((np.abs(mix) - knee) / (ceiling - knee))
    mix = np.where(over_, np.sign(mix) * soft, mix)
    return mix


def song_drift(seed):
    """music1: calm and floating. D major colours, slow pads, a bell arpeggio, soft pulse."""
    tr = Track(31500, 34, seed)       # 84 BPM
    rng = tr.rng
    prog = [(62, "maj7"), (59, "m7"), (55, "maj7"), (57, "6"), (62, "add9"), (54, "m7"), (55, "maj7"), (57, "sus4")]
    bar = tr.spb * 4
    for b in range(tr.bars):
        root, kind = prog[b % 8]
        notes = chord_midi(root, kind)
        # pad: whole bar with a long crossfade into the next one
        n = int(bar * 1.35)
        for m in notes:
            x = pad_note(midi_hz(m - 12), n, 12) * env_adsr(n, 0.8, 1.0, 0.8, 0.9, hold=bar / SR * 1.05)
            tr.add("pad", x, b * bar, pan=rng.uniform(-0.5, 0.5), gain=0.22)
        # sub bass
        n = bar
        tr.add("bass", osc("sine", midi_hz(root - 24), n) * env_adsr(n, 0.05, 0.4, 0.8, 0.3), b * bar, gain=0.3)
        # bell arpeggio from bar 4, sparser in the last bars so the loop returns to the intro
        if 4 <= b < 30:
            pattern = [0, 2, 1, 3, 2, 1, 3, 0] if b % 2 == 0 else [3, 1, 2, 0, 1, 3, 2, 1]
            for i, p in enumerate(pattern):
                if b >= 26 and i % 2 == 1:
                    continue
                m = notes[p % len(notes)] + 12
                n = int(1.6 * SR)
                tr.add("bell", bell(midi_hz(m), n, tau=0.9), b * bar + i * tr.spb // 2,
                       pan=-0.4 + 0.8 * (i / 7.0), gain=0.22)
        # a slow melody on top in the middle section
        if 12 <= b < 28 and b % 2 == 0:
            mel = [notes[-1] + 12, notes[1] + 12]
            for j, m in enumerate(mel):
                n = int(tr.spb * 3.5)
                x = osc("tri", midi_hz(m), n, vib=0.004, vib_rate=4.5) * env_adsr(n, 0.15, 0.6, 0.6, 0.6)
                tr.add("lead", x, b * bar + j * tr.spb * 4, pan=0.15, gain=0.2)
        # soft pulse: shaker and a gentle kick from bar 8
        if 8 <= b < 30:
            for q in range(8):
                tr.add("drums", hat(rng) * (0.5 if q % 2 else 0.25), b * bar + q * tr.spb // 2,
                       pan=0.3, gain=0.35)
            for q in (0, 2):
                tr.add("drums", kick(rng), b * bar + q * tr.spb, gain=0.35)
    wet = circular_convolve(tr.stem("pad") + tr.stem("bell") + tr.stem("lead") * 0.8, reverb_ir(3.2, rng))
    tr.stems["reverb"] = wet
    tr.stems["bell"] = echo(tr.stem("bell"), tr.spb * 3 // 4, 0.35)
    return master(tr, {"pad": 1.0, "bass": 0.9, "bell": 0.8, "lead": 0.8, "drums": 0.7, "reverb": 0.5})


def song_overdrive(seed):
    """music2: driving and bright. A minor, four-on-the-floor, pumping bass and a lead."""
    tr = Track(21168, 52, seed)       # 125 BPM
    rng = tr.rng
    prog = [(57, "min"), (53, "maj"), (48, "maj"), (55, "maj")]
    bar = tr.spb * 4
    k, s, h, ho, cl = kick(rng), snare(rng), hat(rng), hat(rng, True), clap(rng)
    lead_phr = [[12, 15, 19, 17, 15, 12, 10, 12], [7, 10, 12, 15, 12, 10, 7, 3],
                [12, 15, 19, 22, 19, 17, 15, 12], [19, 17, 15, 12, 10, 12, 15, 14]]
    for b in range(tr.bars):
        root, kind = prog[b % 4]
        notes = chord_midi(root, kind)
        section = 0 if b < 4 else 1 if b < 20 else 2 if b < 36 else 1 if b < 48 else 0
        # drums
        for q in range(4):
            if section >= 1 or q in (0, 2):
                tr.add("drums", k, b * bar + q * tr.spb, gain=0.5)
            if section >= 1 and q in (1, 3):
                tr.add("drums", s, b * bar + q * tr.spb, gain=0.55)
                tr.add("drums", cl, b * bar + q * tr.spb, pan=0.1, gain=0.35)
        for e in range(16 if section >= 1 else 8):
            step = tr.spb // (4 if section >= 1 else 2)
            acc = 0.55 if e % 4 == 2 else 0.3
            tr.add("drums", h, b * bar + e * step, pan=0.35, gain=acc)
        if section == 2 and b % 2 == 1:
            tr.add("drums", ho, b * bar + 3 * tr.spb + tr.spb // 2, pan=-0.3, gain=0.4)
        # bass: off-beat octaves
        for e in range(8):
            m = root - 24 + (12 if e % 2 else 0)
            n = tr.spb // 2
            tr.add("bass", bass_note(midi_hz(m), n, "saw", 14), b * bar + e * n, gain=0.32)
        # chords: short stabs in the main sections
        if section >= 1:
            for e in (1, 4, 7, 10, 13):
                n = int(tr.spb * 0.45)
                for m in notes:
                    x = pad_note(midi_hz(m), n, 20) * env_adsr(n, 0.004, 0.08, 0.4, 0.05)
                    tr.add("stab", x, b * bar + e * tr.spb // 4, pan=rng.uniform(-0.6, 0.6), gain=0.3)
        # lead in section 2 and the last main section
        if section == 2 or (section == 1 and b >= 36):
            ph = lead_phr[(b // 2) % 4] if b % 2 == 0 else lead_phr[(b // 2 + 1) % 4][::-1]
            for e, iv in enumerate(ph):
                n = int(tr.spb * 0.48)
                m = 57 + iv
                x = osc("square", midi_hz(m), n, max_h=18, vib=0.003) * env_adsr(n, 0.005, 0.1, 0.6, 0.05)
                tr.add("lead", x, b * bar + e * tr.spb // 2, pan=0.1, gain=0.3)
        # pad bed under everything
        n = int(bar * 1.2)
        for m in notes:
            x = pad_note(midi_hz(m - 12), n, 8) * env_adsr(n, 0.3, 0.5, 0.7, 0.4, hold=bar / SR)
            tr.add("pad", x, b * bar, pan=rng.uniform(-0.7, 0.7), gain=0.12)
    pmp = pump(tr, 0.55)
    for name in ("bass", "pad", "stab"):
        tr.stems[name] = tr.stem(name) * pmp
    tr.stems["lead"] = echo(tr.stem("lead"), tr.spb * 3 // 4, 0.3)
    tr.stems["reverb"] = circular_convolve(tr.stem("stab") + tr.stem("lead") * 0.6 + tr.stem("drums") * 0.1,
                                           reverb_ir(1.8, rng))
    return master(tr, {"drums": 1.0, "bass": 0.9, "stab": 0.8, "lead": 0.8, "pad": 0.8, "reverb": 0.35})


def song_circuit(seed):
    """music3: focused and a little tense. E minor ostinato, bells, broken beat."""
    tr = Track(26460, 40, seed)       # 100 BPM
    rng = tr.rng
    prog = [(52, "m9"), (48, "maj7"), (45, "m7"), (47, "7sus4")]
    bar = tr.spb * 4
    k, s, h = kick(rng), snare(rng), hat(rng)
    for b in range(tr.bars):
        root, kind = prog[b % 4]
        notes = chord_midi(root, kind)
        section = 0 if b < 4 else 1 if b < 16 else 2 if b < 32 else 1 if b < 38 else 0
        # ostinato in 16ths
        ost = [0, 2, 1, 3, 2, 4, 1, 3, 0, 2, 1, 4, 3, 2, 1, 2]
        for e, p in enumerate(ost):
            m = notes[p % len(notes)] + 12
            n = int(tr.spb * 0.6)
            g = 0.17 if e % 4 == 0 else 0.11
            tr.add("pluck", pluck(midi_hz(m), n, 0.8 + 0.4 * (e % 3 == 0)), b * bar + e * tr.spb // 4,
                   pan=0.5 * math.sin(e * 0.7), gain=g)
        # bass
        for e, (off, ln) in enumerate(((0, 1.5), (1.5, 1.0), (2.5, 1.5))):
            n = int(tr.spb * ln)
            tr.add("bass", bass_note(midi_hz(root - 12), n, "square", 8, tau=0.4), b * bar + int(off * tr.spb),
                   gain=0.33)
        # broken beat
        if section >= 1:
            for off in (0, 1.75, 2.5):
                tr.add("drums", k, b * bar + int(off * tr.spb), gain=0.55)
            tr.add("drums", s, b * bar + tr.spb, gain=0.45)
            tr.add("drums", s, b * bar + 3 * tr.spb, gain=0.5)
            for e in range(8):
                tr.add("drums", h, b * bar + e * tr.spb // 2 + (tr.spb // 8 if e % 2 else 0), pan=-0.3,
                       gain=0.35 if e % 2 else 0.2)
        # bells with the tune in the middle section
        if section == 2:
            tune = [7, 5, 3, 2] if (b // 4) % 2 == 0 else [3, 5, 7, 10]
            m = 64 + tune[b % 4]
            tr.add("bell", bell(midi_hz(m), int(2.5 * SR), 1.4), b * bar, pan=-0.2, gain=0.28)
            tr.add("bell", bell(midi_hz(m + 7), int(2.0 * SR), 1.0), b * bar + 2 * tr.spb + tr.spb // 2,
                   pan=0.3, gain=0.18)
        # dark pad
        n = int(bar * 1.25)
        for m in notes[:3]:
            x = pad_note(midi_hz(m), n, 6) * env_adsr(n, 0.6, 0.8, 0.7, 0.6, hold=bar / SR)
            tr.add("pad", x, b * bar, pan=rng.uniform(-0.6, 0.6), gain=0.13)
    tr.stems["pluck"] = echo(tr.stem("pluck"), tr.spb * 3 // 4, 0.32, taps=5)
    tr.stems["reverb"] = circular_convolve(tr.stem("bell") + tr.stem("pad") + tr.stem("pluck") * 0.4,
                                           reverb_ir(2.6, rng))
    return master(tr, {"pluck": 1.0, "bass": 0.9, "drums": 0.9, "bell": 0.9, "pad": 0.9, "reverb": 0.5})


SONGS = [("music1.ogg", song_drift, 1001), ("music2.ogg", song_overdrive, 1002), ("music3.ogg", song_circuit, 1003)]


def encode_ogg(stereo, path, serial):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        inter = np.empty(stereo.shape[1] * 2)
        inter[0::2] = stereo[0]
        inter[1::2] = stereo[1]
        write_wav(wav, inter, channels=2)
        subprocess.run(["oggenc", "-Q", "-q", "5", "-s", str(serial), "-o", path, wav], check=True)


def generate(loose_dir):
    os.makedirs(loose_dir, exist_ok=True)
    for i, (name, fn, peak) in enumerate(SOUNDS):
        rng = np.random.default_rng(2000 + i)
        x = normalise(fn(rng), peak)
        write_wav(os.path.join(loose_dir, name), x)
    for name, fn, seed in SONGS:
        stereo = fn(seed)
        encode_ogg(stereo, os.path.join(loose_dir, name), seed)
